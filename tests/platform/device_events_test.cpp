// udev's monitor, where this machine lets a program listen to it.

#include "platform/device_events.h"

#include <gtest/gtest.h>

namespace calidarix {
namespace {

// Taking reports while none waits returns at once with none: the window calls it on its own thread.
TEST(UdevDeviceMonitor, TakingReportsNeverWaits) {
  const std::unique_ptr<DeviceEventSource> monitor = OpenUdevDeviceMonitor();
  if (!monitor)
    GTEST_SKIP() << "udev's netlink socket cannot be opened here";
  EXPECT_GE(monitor->Descriptor(), 0);
  for (int i = 0; i < 3; ++i)
    for (const TDeviceEvent &event : monitor->ReadEvents())
      EXPECT_EQ(event.Subsystem, "tty");
}

} // namespace
} // namespace calidarix
