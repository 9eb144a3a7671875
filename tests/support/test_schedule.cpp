/*
 * Holds one flag that NoteRunsApart sets; SharesTheMachine is true only without it and with a
 * nonempty ctest display variable.
 */
#include "tests/support/test_schedule.h"

#include <cstdlib>

namespace calidarix::test {
namespace {

bool runsApart = false;

} // namespace

void NoteRunsApart() {
  runsApart = true;
}

bool SharesTheMachine() {
  const char *display = std::getenv("CTEST_RESOURCE_GROUP_0_DISPLAYS");
  return !runsApart && display != nullptr && *display != '\0';
}

} // namespace calidarix::test
