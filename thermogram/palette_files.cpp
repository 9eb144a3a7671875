#include "thermogram/palette_files.h"

#include "platform/atomic_file.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

namespace calidarix {

namespace {

// Reads the file's first bytes, at most `count` of them. A reader that needs a file of one size asks
// for a byte more, so that a larger file is seen as such without reading all of it.
IoResult ReadBytes(const QString &fileName, int count, std::vector<std::uint8_t> &bytes) {
  QFile file(fileName);
  if (!file.exists())
    return IoResult::Error(QStringLiteral("The palette file \"%1\" does not exist.").arg(fileName));
  if (!file.open(QIODevice::ReadOnly))
    return IoResult::Error(
        QStringLiteral("The palette file \"%1\" cannot be read: %2").arg(fileName, file.errorString()));
  const QByteArray data = file.read(count);
  if (file.error() != QFileDevice::NoError)
    return IoResult::Error(
        QStringLiteral("The palette file \"%1\" cannot be read: %2").arg(fileName, file.errorString()));
  bytes.assign(data.begin(), data.end());
  return IoResult::Ok();
}

void PutU32(std::vector<std::uint8_t> &b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i)
    b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void PutU16(std::vector<std::uint8_t> &b, std::uint16_t v) {
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}

void PutText(std::vector<std::uint8_t> &b, std::string_view text) {
  b.insert(b.end(), text.begin(), text.end());
}

IoResult WriteBytes(const QString &fileName, const std::vector<std::uint8_t> &bytes) {
  std::string error;
  const std::string_view content(reinterpret_cast<const char *>(bytes.data()), bytes.size());
  if (!WriteFileAtomically(QFileInfo(fileName).absoluteFilePath().toStdString(), content, &error))
    return IoResult::Error(QStringLiteral("The palette file \"%1\" could not be written: %2")
                               .arg(fileName, QString::fromStdString(error)));
  return IoResult::Ok();
}

constexpr char kRiffHeader[] = "RIFF";
constexpr char kPalForm[] = "PAL data";
constexpr std::uint32_t kRiffSize = kPalFileSize - 8;  // 1040
constexpr std::uint32_t kDataSize = kPalFileSize - 20; // 1028
constexpr std::uint16_t kPalVersion = 0x0300;

} // namespace

QString PaletteFileExtension(PaletteFileKind kind) {
  switch (kind) {
  case PaletteFileKind::Pal:
    return QStringLiteral(".PAL");
  case PaletteFileKind::Col:
    return QStringLiteral(".COL");
  case PaletteFileKind::Irp:
    break;
  }
  return QStringLiteral(".IRP");
}

QString PaletteFileNameFor(const QString &fileName, PaletteFileKind kind) {
  if (!QFileInfo(fileName).suffix().isEmpty())
    return fileName;
  // "name." ends with the dot already; the extension is not given a second one.
  const QString extension = PaletteFileExtension(kind);
  return fileName.endsWith(QLatin1Char('.')) ? fileName + extension.mid(1) : fileName + extension;
}

IoResult ReadIrpFile(const QString &fileName, std::vector<TPaletteRecord> &records) {
  // The records of the file's first 192 bytes, as many whole ones as it holds: a shorter file names
  // fewer nodes, a longer one carries bytes the editor never wrote, and neither is refused.
  std::vector<std::uint8_t> bytes;
  if (IoResult read = ReadBytes(fileName, kIrpFileSize, bytes); !read)
    return read;
  const std::size_t count = std::min<std::size_t>(bytes.size() / kIrpRecordSize, kIrpRecordCount);
  std::vector<TPaletteRecord> read;
  read.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t at = i * kIrpRecordSize;
    // The colour's top byte names no channel; only red, green and blue are used.
    TPaletteRecord record;
    record.Position = bytes[at];
    record.Visible = bytes[at + 1] != 0;
    record.Color = TRGB{bytes[at + 2], bytes[at + 3], bytes[at + 4]};
    read.push_back(record);
  }
  records = std::move(read);
  return IoResult::Ok();
}

std::vector<std::uint8_t> IrpFileBytes(const std::array<TPaletteRecord, kIrpRecordCount> &records) {
  std::vector<std::uint8_t> b;
  b.reserve(kIrpFileSize);
  for (const TPaletteRecord &r : records) {
    b.push_back(r.Position);
    b.push_back(r.Visible ? 1 : 0);
    PutU32(b, static_cast<std::uint32_t>(r.Color.R) | static_cast<std::uint32_t>(r.Color.G) << 8 |
                  static_cast<std::uint32_t>(r.Color.B) << 16);
  }
  return b;
}

std::vector<std::uint8_t> PalFileBytes(const TPaletteTable &table) {
  std::vector<std::uint8_t> b;
  b.reserve(kPalFileSize);
  PutText(b, "RIFF");
  PutU32(b, kRiffSize);
  PutText(b, "PAL data");
  PutU32(b, kDataSize);
  PutU16(b, kPalVersion);
  PutU16(b, 256);
  for (const TRGB &c : table) {
    b.push_back(c.R);
    b.push_back(c.G);
    b.push_back(c.B);
    b.push_back(0);
  }
  return b;
}

std::vector<std::uint8_t> ColFileBytes(const TPaletteTable &table) {
  std::vector<std::uint8_t> b;
  b.reserve(kColFileSize);
  for (const TRGB &c : table) {
    b.push_back(c.R);
    b.push_back(c.G);
    b.push_back(c.B);
  }
  return b;
}

IoResult WriteIrpFile(const QString &fileName, const std::array<TPaletteRecord, kIrpRecordCount> &records) {
  return WriteBytes(fileName, IrpFileBytes(records));
}

IoResult WritePalFile(const QString &fileName, const TPaletteTable &table) {
  return WriteBytes(fileName, PalFileBytes(table));
}

IoResult WriteColFile(const QString &fileName, const TPaletteTable &table) {
  return WriteBytes(fileName, ColFileBytes(table));
}

} // namespace calidarix
