// Fuzz target of the palette node file reader: any bytes are read, never a crash, and the node list of
// any file loads into the editor's nodes.

#include "fuzz/fuzz_input.h"
#include "thermogram/palette_files.h"
#include "thermogram/palette_nodes.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const calidarix::fuzz::FuzzInput input = calidarix::fuzz::SplitInput(data, size, calidarix::kIrpFileSize);
  const QString name = calidarix::fuzz::WriteInputFile("palette.bin", input.File);

  // Every file that can be read gives one record per whole 6 bytes, at most 32.
  std::vector<calidarix::TPaletteRecord> records;
  if (!calidarix::ReadIrpFile(name, records) ||
      records.size() !=
          std::min<std::size_t>(input.File.size() / calidarix::kIrpRecordSize, calidarix::kIrpRecordCount))
    std::abort();
  calidarix::TPaletteNodes nodes;
  nodes.LoadRecords(records);
  if (!nodes.Visible(1) || !nodes.Visible(32))
    std::abort();
  return 0;
}
