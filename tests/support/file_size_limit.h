#pragma once
// A drive that is full after a number of bytes, for the tests of what a write the system refuses says.
// No small file system can be mounted without privileges; the kernel's limit on the size of the files a
// process writes refuses a write on any folder the same way: a write that would take a file past the
// limit is cut short at it, and the next one fails (EFBIG, "File too large", where a full disk says
// ENOSPC). While the limit holds, the process ignores SIGXFSZ, which would otherwise end it; both are
// put back at the end of the scope. The limit is the whole process's: set it only around the write.

#include <cstdint>

#include <csignal>
#include <sys/resource.h>

namespace calidarix::test {

class FileSizeLimit {
public:
  explicit FileSizeLimit(std::uint64_t bytes) {
    held_ = getrlimit(RLIMIT_FSIZE, &old_) == 0;
    if (!held_)
      return;
    signal_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit lowered = old_;
    lowered.rlim_cur = static_cast<rlim_t>(bytes);
    held_ = setrlimit(RLIMIT_FSIZE, &lowered) == 0;
  }
  ~FileSizeLimit() {
    if (held_)
      setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, signal_);
  }
  FileSizeLimit(const FileSizeLimit &) = delete;
  FileSizeLimit &operator=(const FileSizeLimit &) = delete;

  // Whether the limit was set.
  bool Held() const { return held_; }

private:
  rlimit old_{};
  bool held_ = false;
  void (*signal_)(int) = SIG_DFL;
};

} // namespace calidarix::test
