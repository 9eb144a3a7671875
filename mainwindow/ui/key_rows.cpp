#include "mainwindow/ui/key_rows.h"

#include <algorithm>
#include <tuple>
#include <vector>

namespace calidarix {

namespace {

std::vector<KeyCommandRow> OrderedRows() {
  std::vector<KeyCommandRow> rows;
  for (const std::span<const KeyCommandRow> part :
       {MainWindowKeyRows(), AnalysisKeyRows(), AcquisitionKeyRows(), HeadKeyRows()})
    rows.insert(rows.end(), part.begin(), part.end());
  std::stable_sort(rows.begin(), rows.end(), [](const KeyCommandRow &a, const KeyCommandRow &b) {
    return std::tuple(a.table, a.scan, KeyWhenRank(a.when)) <
           std::tuple(b.table, b.scan, KeyWhenRank(b.when));
  });
  return rows;
}

} // namespace

std::span<const KeyCommandRow> KeyCommandRows() {
  static const std::vector<KeyCommandRow> rows = OrderedRows();
  return rows;
}

std::optional<KeyCommandRow> FindKeyCommand(KeyTable table, ScanCode scanCode,
                                            const KeyConditions &conditions) {
  const std::uint8_t scan = KeyTableScan(scanCode);
  for (const KeyCommandRow &row : KeyCommandRows())
    if (row.table == table && row.scan == scan && KeyConditionHolds(row.when, conditions))
      return row;
  return std::nullopt;
}

} // namespace calidarix
