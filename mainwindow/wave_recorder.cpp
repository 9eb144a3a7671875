/*
 * Records sound from a SoundDevice into a wave file, writing it under the target's temporary name
 * and renaming it over the target only once it is complete. Open must come before Start: Open
 * fixes the format and the bytes per buffer, and Start resets the write state and starts capture.
 * Capture calls WaveInCallback on the device's thread, and each buffer goes through ProcessBuffer,
 * which creates the file with its first buffer and appends to it. Stop ends capture before
 * FinishFile writes the final header and renames the file. FWriteMutex guards the stream, the byte
 * count and the failure flag shared by both threads.
 */
#include "mainwindow/wave_recorder.h"

#include "platform/atomic_file.h"
#include "platform/path_text.h"
#include "platform/paths.h"

#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace calidarix {

namespace {

// The design's texts of the recorder's failures.
const char *const kNoInputDevice = "Не найдено устройств, способных записывать звук";
const char *const kCannotOpen = "Не могу открыть входное устройство для записи: \r";
const char *const kHeaderNotPrepared = "Ошибка подготовки заголовка для записи: \r";
const char *const kCannotStart = "Ошибка начала записи wave: ";

// Writes until all `size` bytes are out, retrying on EINTR. A negative `at` appends at the file
// position; otherwise pwrite writes at `at` without moving that position. False on any other
// error, with errno left as the call set it.
bool WriteAll(int fd, const std::uint8_t *data, std::size_t size, off_t at) {
  while (size > 0) {
    const ssize_t n = at < 0 ? write(fd, data, size) : pwrite(fd, data, size, at);
    if (n < 0) {
      if (errno == EINTR)
        continue;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
    if (at >= 0)
      at += n;
  }
  return true;
}

QString SystemText(int code) {
  return QString::fromLocal8Bit(std::strerror(code));
}

} // namespace

// The path LocalPathFromWindows gives for that name when it gives one; otherwise the relative name
// rec.wav.
QString RecorderFileName() {
  const auto path = LocalPathFromWindows("c:\\rec.wav");
  return path ? QString::fromStdString(path->string()) : QStringLiteral("rec.wav");
}

// The buffer count is clamped to 1..kMaxBuffers, so 0 becomes 1. Without an input device FReady
// stays false, so every Open fails and FErrorText holds the reason.
TWaveRecorder::TWaveRecorder(int bufferSize, int bufferCount, SoundDevice &device, QString fileName)
    : FBufferSize(bufferSize), FBufferCount(std::clamp(bufferCount, 1, kMaxBuffers)), FDevice(device),
      FFileName(fileName.isEmpty() ? RecorderFileName() : std::move(fileName)) {
  FFormat = PcmFormat(1, 20000, 16);
  if (!FDevice.HasInput()) {
    FErrorText = QString::fromUtf8(kNoInputDevice);
    return;
  }
  FReady = true;
  FFirstBuffer = true;
}

TWaveRecorder::~TWaveRecorder() {
  Stop();
}

bool TWaveRecorder::Open() {
  if (!FReady)
    return false;
  // Counters are reset on each Open, so a recorder can be opened again after Stop.
  FNextIndex = 0;
  FQueuedCount = 0;
  FDoneCount = 0;
  FFormat = NormalisedPcm(FFormat);
  if (const QString problem = PcmFormatProblem(FFormat); !problem.isEmpty()) {
    FErrorText = QString::fromUtf8(kCannotOpen) + problem;
    return false;
  }
  // Rounds the buffer down to whole blocks: 4095 bytes with BlockAlign 2 gives 4094. A BlockAlign
  // of 0 counts as 1, and a buffer smaller than one block gives 0 and is refused.
  FBytesPerBuffer = FBufferSize - FBufferSize % std::max<int>(FFormat.BlockAlign, 1);
  if (FBytesPerBuffer <= 0) {
    FErrorText = QString::fromUtf8(kHeaderNotPrepared) +
                 QStringLiteral("a buffer of %1 bytes holds no sample").arg(FBufferSize);
    return false;
  }
  FOpened = true;
  return true;
}

bool TWaveRecorder::Start() {
  if (!FOpened) {
    FErrorText = QString::fromUtf8(kCannotStart) + QStringLiteral("the recorder is not open");
    return false;
  }
  if (FRecording)
    return true;
  {
    std::lock_guard lock(FWriteMutex);
    FFirstBuffer = true;
    FWriteFailed = false;
    FDataBytes = 0;
  }
  // Set before capture starts, because ProcessBuffer drops every buffer that arrives while this is
  // false.
  FRecording = true;
  QString error;
  const bool started = FDevice.StartCapture(
      FFormat, static_cast<std::size_t>(FBytesPerBuffer),
      [this](std::span<const std::uint8_t> data) { WaveInCallback(data); }, error);
  // A failed start also clears FOpened, so Open must be called again before the next Start.
  if (!started) {
    FRecording = false;
    FOpened = false;
    FErrorText = QString::fromUtf8(kCannotStart) + error;
    return false;
  }
  FQueuedCount = FBufferCount;
  return true;
}

void TWaveRecorder::WaveInCallback(std::span<const std::uint8_t> data) {
  ProcessBuffer(kWimData, data.data(), data.size());
  if (FRecording) {
    // The index wraps: with 4 buffers, index 3 is followed by 0.
    FNextIndex = (FNextIndex + 1) % FBufferCount;
    ++FQueuedCount;
    ++FDoneCount;
  }
}

// The file is created only when the first buffer arrives, so a recording that gets no data leaves
// no file. After a write failure, all data is ignored until the next Start.
void TWaveRecorder::ProcessBuffer(int message, const std::uint8_t *data, std::size_t size) {
  if (message != kWimData)
    return;
  std::lock_guard lock(FWriteMutex);
  if (!FRecording || FWriteFailed)
    return;
  if (FFirstBuffer) {
    FFirstBuffer = false;
    if (!CreateFile())
      return;
  }
  // FDataBytes never exceeds kMaxWaveDataBytes. Once it is full, room is 0 and later buffers add
  // nothing.
  const std::size_t room = kMaxWaveDataBytes - FDataBytes;
  size = std::min(size, room);
  if (!WriteAll(FStream, data, size, -1)) {
    Fail(QStringLiteral("The sound file \"%1\" could not be written: %2").arg(FFileName, SystemText(errno)));
    return;
  }
  FDataBytes += static_cast<std::uint32_t>(size);
}

bool TWaveRecorder::CreateFile() {
  // The target's one temporary name: what a recording cut off by a kill left there is taken over.
  const std::filesystem::path target = QtFileSystemPath(QFileInfo(FFileName).absoluteFilePath());
  FTemporary = TemporaryFileFor(target).string();
  // O_TRUNC discards whatever an earlier, interrupted recording left under the temporary name.
  FStream = open(FTemporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (FStream < 0) {
    Fail(QStringLiteral("The sound file \"%1\" could not be created: %2").arg(FFileName, SystemText(errno)));
    return false;
  }
  // The header first records no data. FinishFile rewrites it at offset 0 with the real size.
  const auto header = WaveHeader(FFormat, 0);
  if (!WriteAll(FStream, header.data(), header.size(), -1)) {
    Fail(QStringLiteral("The sound file \"%1\" could not be written: %2").arg(FFileName, SystemText(errno)));
    return false;
  }
  return true;
}

// Called with FWriteMutex held. It removes the temporary file, so the target is never touched, and
// FWriteFailed makes ProcessBuffer skip the rest of the recording.
void TWaveRecorder::Fail(const QString &text) {
  FWriteFailed = true;
  FErrorText = text;
  if (FStream >= 0) {
    close(FStream);
    unlink(FTemporary.c_str());
    FStream = -1;
  }
}

void TWaveRecorder::Stop() {
  // The exchange makes a second Stop, including the one from the destructor, skip FinishFile.
  const bool wasRecording = FRecording.exchange(false);
  // Returns only when the device's thread is out of ProcessBuffer: nothing is written after this.
  FDevice.StopCapture();
  if (wasRecording)
    FinishFile();
  FOpened = false;
}

void TWaveRecorder::FinishFile() {
  std::lock_guard lock(FWriteMutex);
  if (FStream < 0)
    return;
  const std::uint8_t pad = 0;
  const auto header = WaveHeader(FFormat, FDataBytes);
  // An odd data size is padded with one zero byte, since RIFF chunks are word-aligned. fsync runs
  // before the rename, so the target is either the old file or the complete new one.
  bool ok = ((FDataBytes & 1u) == 0 || WriteAll(FStream, &pad, 1, -1)) &&
            WriteAll(FStream, header.data(), header.size(), 0) && fsync(FStream) == 0;
  // errno is taken before close can overwrite it.
  int code = ok ? 0 : errno;
  if (close(FStream) != 0 && ok) {
    ok = false;
    code = errno;
  }
  FStream = -1;
  const std::string target = QtFileSystemPath(QFileInfo(FFileName).absoluteFilePath()).string();
  if (ok && rename(FTemporary.c_str(), target.c_str()) != 0) {
    ok = false;
    code = errno;
  }
  if (!ok) {
    unlink(FTemporary.c_str());
    FErrorText =
        QStringLiteral("The sound file \"%1\" could not be written: %2").arg(FFileName, SystemText(code));
  }
}

} // namespace calidarix
