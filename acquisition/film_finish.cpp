/*
 * Finishes a film recording by moving the temporary film files from the drive folder into the
 * database's dated day folder under a free time-stamped name, then patching each file's header
 * with its signal range and comment. A move renames without replacing; across file systems it
 * copies to a .part file, flushes it, renames it and only then deletes the source. A film that
 * cannot reach the database is renamed aside as UnsavedFilm_... in the drive folder, or else left
 * in place, and each problem is collected as text. With video on, the recorded video frames are
 * moved into a folder named after the first film that reached the database.
 */
#include "acquisition/film_finish.h"

#include "acquisition/film_recording.h"
#include "platform/datetime.h"
#include "platform/error_text.h"

#include <QStringList>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace calidarix {

namespace {

namespace fs = std::filesystem;

QString Text(const fs::path &p) {
  return QString::fromStdString(p.string());
}

bool Exists(const fs::path &p) {
  std::error_code ec;
  // symlink_status does not follow links, so a dangling link still counts as taken and its name is
  // never reused.
  return fs::exists(fs::symlink_status(p, ec));
}

// What the recording wrote at a temporary path is a plain file; anything else there (a folder or a
// link in the recording's way, which made its write fail) is no film to finish.
bool IsFilm(const fs::path &p) {
  std::error_code ec;
  return fs::is_regular_file(fs::symlink_status(p, ec));
}

bool WriteAll(int fd, const char *data, std::size_t length) {
  // write may take fewer bytes than asked; the loop resumes after the part already written and
  // retries when a signal interrupts it.
  while (length > 0) {
    const ssize_t n = write(fd, data, length);
    if (n < 0) {
      if (errno == EINTR)
        continue;
      return false;
    }
    data += n;
    length -= static_cast<std::size_t>(n);
  }
  return true;
}

// Copies `from` into a new file `to` (which must not exist) and flushes it to the disk.
bool CopyDurably(const fs::path &from, const fs::path &to, QString *error) {
  const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) {
    *error = SystemErrorText(errno);
    return false;
  }
  // O_EXCL makes the open fail when to already exists, so an existing file is never overwritten.
  const int out = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (out < 0) {
    *error = SystemErrorText(errno);
    close(in);
    return false;
  }
  bool ok = true;
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = read(in, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0 || (n > 0 && !WriteAll(out, buffer, static_cast<std::size_t>(n)))) {
      ok = false;
      break;
    }
    // A read of 0 is end of file, reached only after every byte read so far has been written.
    if (n == 0)
      break;
  }
  if (ok && fsync(out) != 0)
    ok = false;
  if (!ok)
    *error = SystemErrorText(errno);
  close(out);
  close(in);
  // A failed copy leaves no partial target behind.
  if (!ok)
    unlink(to.c_str());
  return ok;
}

// Renames without ever replacing an existing target. 0 or the errno.
int RenameNoReplace(const fs::path &from, const fs::path &to) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
    return 0;
  // EINVAL or ENOSYS means RENAME_NOREPLACE is not supported here; any other error is final.
  if (errno != EINVAL && errno != ENOSYS)
    return errno;
  // A file system without the flag: a hard link cannot replace either.
  if (link(from.c_str(), to.c_str()) != 0)
    return errno;
  // The film now has both names; removing the old one completes the move.
  unlink(from.c_str());
  return 0;
}

// hh_mm_ss, then hh_mm_ss_1, hh_mm_ss_2, ... until every name of the film is free.
fs::path FreeBase(const fs::path &folder, const QString &stem, const QStringList &suffixes) {
  for (int n = 0;; ++n) {
    const QString base = n == 0 ? stem : stem + QStringLiteral("_%1").arg(n);
    bool free = true;
    for (const QString &suffix : suffixes)
      free = free && !Exists(folder / (base + suffix + QStringLiteral(".dtv")).toStdString());
    if (free)
      return folder / base.toStdString();
  }
}

fs::path WithSuffix(const fs::path &base, const QString &suffix) {
  return fs::path(base.string() + suffix.toStdString() + ".dtv");
}

} // namespace

TFilmHeaderPatch FilmHeaderPatch(double filmMin, double filmMax, const std::array<char, 64> &comment) {
  TFilmHeaderPatch p;
  // The 16-bit codes span filmMin to filmMax: filmMin 20 and filmMax 85.535 give a scale of 65.535
  // / 65535 = 0.001 per code and an offset of 20.
  p.Scale = static_cast<float>((filmMax - filmMin) / 65535.0);
  p.Offset = static_cast<float>(filmMin);
  p.Comment = comment;
  return p;
}

fs::path DatabaseDayFolder(const fs::path &driveFolder, const QDateTime &now) {
  return driveFolder / kDatabaseFolder /
         (FormatDateTime(QStringLiteral("yy-mm-dd"), now) + QStringLiteral(".KVD")).toStdString();
}

bool MoveFileSafely(const fs::path &from, const fs::path &to, QString *error, bool forceCopy) {
  QString reason;
  if (!forceCopy) {
    const int e = RenameNoReplace(from, to);
    if (e == 0)
      return true;
    // EXDEV means a different file system; only then is a copy tried, and other errors fail at
    // once.
    if (e != EXDEV) {
      if (error)
        *error = SystemErrorText(e);
      return false;
    }
  }
  // Another file system: a whole copy under a temporary name first, so the target never exists
  // half-written, and the original goes only once the copy is on the disk.
  const fs::path part = fs::path(to.string() + ".part");
  // A .part left by an earlier attempt would make the exclusive create in CopyDurably fail.
  unlink(part.c_str());
  if (!CopyDurably(from, part, &reason)) {
    if (error)
      *error = reason;
    return false;
  }
  const int e = RenameNoReplace(part, to);
  if (e != 0) {
    unlink(part.c_str());
    if (error)
      *error = SystemErrorText(e);
    return false;
  }
  // Flushing the folder records the new name on disk before the original is removed.
  if (const int dir = open(to.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
    fsync(dir);
    close(dir);
  }
  unlink(from.c_str());
  return true;
}

bool PatchFilmHeader(const fs::path &film, const TFilmHeaderPatch &patch, QString *error) {
  const int fd = open(film.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) {
    if (error)
      *error = SystemErrorText(errno);
    return false;
  }
  // Little-endian floats at 34 and 38, bytes 42-43 repeating 40-41, the comment at 46.
  std::array<std::uint8_t, 12> range{};
  std::uint32_t scale = 0;
  std::uint32_t offset = 0;
  std::memcpy(&scale, &patch.Scale, 4);
  std::memcpy(&offset, &patch.Offset, 4);
  for (int i = 0; i < 4; ++i) {
    range[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(scale >> (8 * i));
    range[static_cast<std::size_t>(4 + i)] = static_cast<std::uint8_t>(offset >> (8 * i));
  }
  // Bytes 42-43 receive the offset's upper two bytes, which land at file bytes 40-41.
  range[8] = range[6];
  range[9] = range[7];
  std::array<std::uint8_t, 2> elevation{};
  // The 12-byte write covers bytes 34 to 45, so bytes 44-45 are read first and written back
  // unchanged; a failed read stops every write.
  bool ok = pread(fd, elevation.data(), 2, 44) == 2;
  range[10] = elevation[0];
  range[11] = elevation[1];
  ok = ok && pwrite(fd, range.data(), range.size(), 34) == static_cast<ssize_t>(range.size());
  ok = ok && pwrite(fd, patch.Comment.data(), patch.Comment.size(), 46) ==
                 static_cast<ssize_t>(patch.Comment.size());
  ok = ok && fsync(fd) == 0;
  if (!ok && error)
    *error = SystemErrorText(errno);
  close(fd);
  return ok;
}

TFilmFinishResult FinishFilm(const TFilmFinishInput &in) {
  TFilmFinishResult result;
  struct Part {
    const char *Temporary;
    QString Suffix;
    const TFilmHeaderPatch *Patch;
  };
  std::vector<Part> parts;
  if (in.DualBand)
    parts = {{kFilmTemp35Name, QStringLiteral("_35"), &in.Band35},
             {kFilmTemp812Name, QStringLiteral("_812"), &in.Band812}};
  else
    parts = {{kFilmTempName, QString(), &in.Single}};
  QStringList suffixes;
  bool any = false;
  for (const Part &p : parts) {
    suffixes << p.Suffix;
    any = any || IsFilm(in.DriveFolder / p.Temporary);
  }
  if (!any)
    return result; // nothing was recorded

  const fs::path day = DatabaseDayFolder(in.DriveFolder, in.Now);
  std::error_code ec;
  fs::create_directories(day, ec);
  QString folderProblem;
  // With no day folder, base stays empty and every film goes straight to the aside path with this
  // reason.
  if (ec)
    folderProblem = QStringLiteral("Cannot create the folder %1: %2")
                        .arg(Text(day), QString::fromStdString(ec.message()));
  const QString stem = FormatDateTime(QStringLiteral("hh_mm_ss"), in.Now);
  const fs::path base = folderProblem.isEmpty() ? FreeBase(day, stem, suffixes) : fs::path();
  // The aside name is chosen up front, so all bands of one film share it.
  const fs::path asideBase = FreeBase(
      in.DriveFolder,
      QStringLiteral("UnsavedFilm_%1_%2").arg(FormatDateTime(QStringLiteral("yy-mm-dd"), in.Now), stem),
      suffixes);

  for (const Part &p : parts) {
    const fs::path temporary = in.DriveFolder / p.Temporary;
    if (!IsFilm(temporary))
      continue;
    TFinishedFilm film;
    film.Temporary = temporary;
    QString why = folderProblem;
    if (why.isEmpty()) {
      film.Target = WithSuffix(base, p.Suffix);
      film.InDatabase = MoveFileSafely(temporary, film.Target, &why, in.ForceCopy);
    }
    if (!film.InDatabase) {
      const fs::path aside = WithSuffix(asideBase, p.Suffix);
      QString asideWhy;
      // Both paths lie in the drive folder, so a plain rename suffices, without the copy fallback.
      if (RenameNoReplace(temporary, aside) == 0) {
        film.Target = aside;
        result.Problems << QStringLiteral(
                               "The film could not be moved into the database (%1); it was kept as %2")
                               .arg(why, Text(aside));
      } else {
        film.Target = temporary;
        result.Problems << QStringLiteral(
                               "The film could not be moved into the database (%1) nor set aside; it "
                               "is still %2 and the next recording would replace it")
                               .arg(why, Text(temporary));
      }
    }
    QString patchWhy;
    // The header is patched wherever the film ended up: in the database, set aside, or still at
    // its temporary path.
    film.HeaderPatched = PatchFilmHeader(film.Target, *p.Patch, &patchWhy);
    if (!film.HeaderPatched)
      result.Problems
          << QStringLiteral("The range of the film %1 was not written: %2").arg(Text(film.Target), patchWhy);
    // MainFilm is the first band that reached the database; when none did, the video frames stay
    // where they are.
    if (result.MainFilm.empty() && film.InDatabase)
      result.MainFilm = film.Target;
    result.Films.push_back(film);
  }

  if (in.VideoOn && !result.MainFilm.empty()) {
    fs::path folder = result.MainFilm;
    // Example: .../12_00_00_35.dtv gives the folder .../12_00_00_35.
    folder.replace_extension();
    fs::create_directories(folder, ec);
    const fs::path videos = in.DriveFolder / kVideoTempFolder;
    for (int k = 1; k <= in.VideoFrames; ++k) {
      const std::string name = VideoFrameName(k);
      const fs::path from = videos / name;
      if (!Exists(from))
        continue;
      const fs::path to = folder / name;
      fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
      if (ec) {
        result.Problems << QStringLiteral("The video frame %1 was not copied: %2")
                               .arg(Text(from), QString::fromStdString(ec.message()));
        continue; // the frame stays where it was
      }
      fs::remove(from, ec);
      ++result.VideoFramesMoved;
    }
    fs::remove(videos, ec); // only when empty: frames that could not be copied stay
  }
  return result;
}

} // namespace calidarix
