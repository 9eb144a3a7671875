/*
 * Checks that a TBusyFlag keeps the bool it is given true for its scope and clears it on a normal
 * return or an exception.
 */
#include "platform/busy_flag.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace calidarix {
namespace {

TEST(BusyFlag, HeldForTheScopeAndClearedHoweverItEnds) {
  bool busy = false;
  const auto work = [&busy](bool fail) {
    TBusyFlag flag(busy);
    EXPECT_TRUE(busy);
    if (fail)
      throw std::runtime_error("failed");
  };
  work(false);
  EXPECT_FALSE(busy);
  EXPECT_THROW(work(true), std::runtime_error);
  EXPECT_FALSE(busy);
}

} // namespace
} // namespace calidarix
