#pragma once
// The palette files of the palette editor: the ".IRP" node file (32 records of 6 bytes: position,
// shown flag, colour R + G x 256 + B x 65536 as a little-endian u32), the ".PAL" RIFF palette of 256
// entries and the ".COL" file of 256 raw R, G, B triples. Files are untrusted: a reader checks the
// size and layout before it hands anything back, and on failure leaves its output untouched. Writers
// write the whole file to a temporary one and rename it over the target.

#include "thermogram/io_result.h"
#include "thermogram/tdtv.h"

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

namespace calidarix {

enum class PaletteFileKind { Irp, Pal, Col };

// The extension of each kind as the save dialog's filter names it: ".IRP", ".PAL", ".COL".
QString PaletteFileExtension(PaletteFileKind kind);
// The name a palette file of the kind is written under: a name given without an extension takes the
// kind's, so that the open dialog, which looks for that extension, finds the file again. A name with
// an extension keeps it, whichever it is: the kind written is chosen apart from the name.
QString PaletteFileNameFor(const QString &fileName, PaletteFileKind kind);

// One record of a ".IRP" file.
struct TPaletteRecord {
  std::uint8_t Position = 0;
  bool Visible = false;
  TRGB Color;
};

inline constexpr int kIrpRecordCount = 32;
inline constexpr int kIrpRecordSize = 6;
inline constexpr int kIrpFileSize = kIrpRecordCount * kIrpRecordSize; // 192
inline constexpr int kPalFileSize = 1048;
inline constexpr int kColFileSize = 768;

// Reads the records of a ".IRP" file: as many whole records as the file holds, at most 32, whatever
// its size (a file of fewer records has its last node as the right end node; bytes beyond the 32nd
// record are not read). Refused: only a missing or unreadable file.
IoResult ReadIrpFile(const QString &fileName, std::vector<TPaletteRecord> &records);

// The bytes of each file as written.
std::vector<std::uint8_t> IrpFileBytes(const std::array<TPaletteRecord, kIrpRecordCount> &records);
std::vector<std::uint8_t> PalFileBytes(const TPaletteTable &table);
std::vector<std::uint8_t> ColFileBytes(const TPaletteTable &table);

// Writes the file whole, replacing an existing one only once the new one is complete.
IoResult WriteIrpFile(const QString &fileName, const std::array<TPaletteRecord, kIrpRecordCount> &records);
IoResult WritePalFile(const QString &fileName, const TPaletteTable &table);
IoResult WriteColFile(const QString &fileName, const TPaletteTable &table);

} // namespace calidarix
