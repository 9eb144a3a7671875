#pragma once
// A calibration struct whose every value differs from its default and from any value a test sets by
// name: a copy or merge that leaves a value out then shows as a difference, even a value added to
// the struct after the test was written.

#include <cstring>
#include <type_traits>

namespace calidarix::test {

template <typename T> T EveryValueSet() {
  static_assert(std::is_trivially_copyable_v<T>, "set byte by byte");
  T value;
  // Every byte 1: a real becomes a tiny positive number, a flag true, a byte 1.
  std::memset(static_cast<void *>(&value), 1, sizeof value);
  return value;
}

} // namespace calidarix::test
