#include "tests/support/test_schedule.h"

#include <cstdlib>

namespace calidarix::test {
namespace {

bool runsAlone = false;

} // namespace

void NoteRunsAlone() {
  runsAlone = true;
}

bool SharesTheMachine() {
  const char *display = std::getenv("CTEST_RESOURCE_GROUP_0_DISPLAYS");
  return !runsAlone && display != nullptr && *display != '\0';
}

} // namespace calidarix::test
