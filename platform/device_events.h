#pragma once
// Devices plugged in or removed, as the system reports them: the stand-in for the device-change
// broadcast a window receives on Windows. A source hands out a descriptor that becomes readable while
// reports wait; the owner watches it (a QSocketNotifier on the GUI thread) and takes the reports with
// ReadEvents. The real source is libudev's monitor; tests use one of their own.

#include <memory>
#include <string>
#include <vector>

namespace calidarix {

enum class TDeviceEventKind { Arrival, Removal };

struct TDeviceEvent {
  TDeviceEventKind Kind = TDeviceEventKind::Arrival;
  std::string Subsystem; // "tty", ...
  std::string Node;      // "/dev/ttyUSB0"; empty for a device without a node
};

class DeviceEventSource {
public:
  virtual ~DeviceEventSource() = default;
  // Readable while reports wait; it stays open as long as the source lives.
  virtual int Descriptor() const = 0;
  // The reports waiting now, oldest first, without blocking; none when nothing waits.
  virtual std::vector<TDeviceEvent> ReadEvents() = 0;
};

// libudev's monitor of serial ports (subsystem "tty"), the link a pan/tilt head is plugged in by. Null
// when udev cannot be reached (no netlink socket, as in some containers).
std::unique_ptr<DeviceEventSource> OpenUdevDeviceMonitor();

} // namespace calidarix
