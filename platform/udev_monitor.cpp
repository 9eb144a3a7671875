// The device reports of udev: a monitor on udev's netlink group, filtered to serial ports in the kernel,
// its socket non-blocking so that ReadEvents never waits.

#include "platform/device_events.h"

#include <libudev.h>

#include <cstring>
#include <fcntl.h>

namespace calidarix {

namespace {

class UdevDeviceMonitor : public DeviceEventSource {
public:
  UdevDeviceMonitor(udev *context, udev_monitor *monitor) : context_(context), monitor_(monitor) {}
  ~UdevDeviceMonitor() override {
    udev_monitor_unref(monitor_);
    udev_unref(context_);
  }
  UdevDeviceMonitor(const UdevDeviceMonitor &) = delete;
  UdevDeviceMonitor &operator=(const UdevDeviceMonitor &) = delete;

  int Descriptor() const override { return udev_monitor_get_fd(monitor_); }

  std::vector<TDeviceEvent> ReadEvents() override {
    std::vector<TDeviceEvent> events;
    // Each call takes one report; the socket is non-blocking, so none waiting ends the loop.
    while (udev_device *device = udev_monitor_receive_device(monitor_)) {
      const char *action = udev_device_get_action(device);
      const bool added = action && std::strcmp(action, "add") == 0;
      const bool removed = action && std::strcmp(action, "remove") == 0;
      if (added || removed) {
        const char *subsystem = udev_device_get_subsystem(device);
        const char *node = udev_device_get_devnode(device);
        events.push_back(TDeviceEvent{added ? TDeviceEventKind::Arrival : TDeviceEventKind::Removal,
                                      subsystem ? subsystem : "", node ? node : ""});
      }
      udev_device_unref(device);
    }
    return events;
  }

private:
  udev *context_;
  udev_monitor *monitor_;
};

} // namespace

std::unique_ptr<DeviceEventSource> OpenUdevDeviceMonitor() {
  udev *context = udev_new();
  if (!context)
    return nullptr;
  udev_monitor *monitor = udev_monitor_new_from_netlink(context, "udev");
  if (!monitor) {
    udev_unref(context);
    return nullptr;
  }
  if (udev_monitor_filter_add_match_subsystem_devtype(monitor, "tty", nullptr) < 0 ||
      udev_monitor_enable_receiving(monitor) < 0) {
    udev_monitor_unref(monitor);
    udev_unref(context);
    return nullptr;
  }
  // Taking reports must never wait, whatever the library's default.
  const int fd = udev_monitor_get_fd(monitor);
  if (const int flags = ::fcntl(fd, F_GETFL); flags >= 0)
    ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  return std::make_unique<UdevDeviceMonitor>(context, monitor);
}

} // namespace calidarix
