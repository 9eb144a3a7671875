#pragma once
// Counts how often a file is replaced by a rename into its name, the last step of every whole-file
// write, from the kernel's notifications on its folder (inotify). Start it before the writes. The
// renames out of the temporary names are watched as well: the kernel merges an event that repeats the
// one before it unread, and they stand between two renames into the same name.

#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/inotify.h>
#include <unistd.h>

namespace calidarix::test {

class FileRenames {
public:
  explicit FileRenames(const std::filesystem::path &file)
      : name_(file.filename().string()), fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (fd_ >= 0)
      watch_ = inotify_add_watch(fd_, file.parent_path().c_str(), IN_MOVED_FROM | IN_MOVED_TO);
  }
  ~FileRenames() {
    if (fd_ >= 0)
      close(fd_);
  }
  FileRenames(const FileRenames &) = delete;
  FileRenames &operator=(const FileRenames &) = delete;

  bool Watching() const { return fd_ >= 0 && watch_ >= 0; }

  // Renames onto the file since the last call.
  int Count() {
    alignas(inotify_event) char buffer[16 * (sizeof(inotify_event) + NAME_MAX + 1)];
    int count = 0;
    while (true) {
      const ssize_t got = read(fd_, buffer, sizeof buffer);
      if (got <= 0)
        return count;
      for (ssize_t at = 0; at < got;) {
        const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
        if ((event->mask & IN_MOVED_TO) && event->len > 0 && name_ == event->name)
          ++count;
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
  }

private:
  std::string name_;
  int fd_ = -1;
  int watch_ = -1;
};

} // namespace calidarix::test
