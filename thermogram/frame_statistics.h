#pragma once
// Minimum, maximum and sum of a frame's raw values in one pass that the compiler vectorises; and the
// same over the values that carry data, where raw 0 marks a pixel without any.

#include <cstddef>
#include <cstdint>

namespace calidarix {

struct RawSummary {
  std::uint16_t min = 65535;
  std::uint16_t max = 0;
  std::uint64_t sum = 0;
};

RawSummary SummariseRaw(const std::uint16_t *values, std::size_t count);
// The summary of the values that are not 0; `counted` receives how many there are. Without any, the
// summary is the empty one (min 65535, max 0, sum 0).
RawSummary SummariseData(const std::uint16_t *values, std::size_t count, std::size_t &counted);

} // namespace calidarix
