#pragma once
// In-memory services for the main-window tests: they record what the shell asked for.

#include "acquisition/camera_state.h"
#include "mainwindow/ini_settings.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/shell_services.h"

#include <QCoreApplication>
#include <QMap>
#include <QStringList>
#include <functional>
#include <limits>
#include <optional>

namespace calidarix::test {

// Where the fakes note, in order, the calls that change something; null: not noted.
inline void Note(QStringList *journal, const QString &entry) {
  if (journal)
    *journal << entry;
}

// As the registry store does: a key that cannot be opened has no values and takes none, and a value
// holds 32 bits, so that a larger one is refused and nothing is written.
class FakeRegistry : public KeyValueStore {
public:
  bool OpenKey(const QString &key) override { return !unopenable.contains(key); }
  std::optional<std::int64_t> ReadInteger(const QString &key, const QString &name) override {
    auto it = values.find(key + "/" + name);
    return it == values.end() || !OpenKey(key) ? std::nullopt : std::optional<std::int64_t>(*it);
  }
  std::optional<QString> ReadString(const QString &key, const QString &name) override {
    auto it = strings.find(key + "/" + name);
    return it == strings.end() || !OpenKey(key) ? std::nullopt : std::optional<QString>(*it);
  }
  bool WriteInteger(const QString &key, const QString &name, std::int64_t value) override {
    writes << key + "/" + name + "=" + QString::number(value);
    Note(journal, "WriteInteger " + name);
    if (failWrites || !OpenKey(key) || value < std::numeric_limits<std::int32_t>::min() ||
        value > std::numeric_limits<std::int32_t>::max())
      return false;
    values[key + "/" + name] = value;
    return true;
  }
  QMap<QString, std::int64_t> values;
  QMap<QString, QString> strings;
  QStringList unopenable;
  QStringList writes;
  bool failWrites = false;
  QStringList *journal = nullptr;
};

class FakeSettings : public ProgramSettings {
public:
  std::optional<bool> LoadIniSettings(TCalidarix &) override { return cameraSection; }
  ServiceStatus RegisterFileAssociation(TCalidarix &) override { return ServiceStatus::Done; }
  ServiceStatus ParamsRestore(TCalidarix &window) override {
    if (restore)
      restore(window);
    return ServiceStatus::Done;
  }
  ServiceStatus ParamsRegister(const TCalidarix &) override {
    ++registered;
    Note(journal, "ParamsRegister");
    return registerStatus;
  }
  ServiceStatus RemoveHeadComPort() override {
    ++headPortsRemoved;
    return ServiceStatus::Done;
  }
  ServiceStatus StoreHeadComPort(int port) override {
    headPort = port;
    return ServiceStatus::Done;
  }
  int headPortsRemoved = 0;
  std::optional<int> headPort; // the head port stored last
  std::optional<bool> cameraSection = true;
  std::function<void(TCalidarix &)> restore;
  int registered = 0;
  ServiceStatus registerStatus = ServiceStatus::Done;
  QStringList *journal = nullptr;
};

class FakeView : public NullThermogramView {
public:
  ServiceStatus ChangeDTV(bool reload) override {
    calls << QString("ChangeDTV(%1,%2)").arg(reload).arg(FileName());
    if (!loadable)
      SetFileName(QString()); // a missing file gives the demo image, which has no name
    return ServiceStatus::Done;
  }
  ServiceStatus MakeDemoImage() override {
    calls << "MakeDemoImage";
    return ServiceStatus::Done;
  }
  std::optional<double> Aspect() const override { return aspect; }
  QStringList calls;
  bool loadable = true;
  std::optional<double> aspect;
};

// A flag of the camera state stood in: `= true` sets it, as the acquisition does, so that every part
// of the window sees it. The flag is cleared again when the stand-in goes, so that no later test
// inherits it.
class StandInFlag {
public:
  explicit StandInFlag(TShared<bool> &flag) : flag_(flag) {}
  StandInFlag(const StandInFlag &) = delete;
  StandInFlag &operator=(const StandInFlag &) = delete;
  ~StandInFlag() {
    if (set_)
      flag_.Set(false);
  }
  StandInFlag &operator=(bool on) {
    set_ = true;
    flag_.Set(on);
    return *this;
  }

private:
  TShared<bool> &flag_;
  bool set_ = false;
};

// A value of the camera state stood in for as long as the stand-in lives: it holds `standIn` from the
// start and then what the test or the window sets, and gets back the value it had before when the
// stand-in goes.
template <typename T> class StandInValue {
public:
  StandInValue(T &value, T standIn) : value_(value), saved_(value) { value_ = standIn; }
  StandInValue(const StandInValue &) = delete;
  StandInValue &operator=(const StandInValue &) = delete;
  ~StandInValue() { value_ = saved_; }
  StandInValue &operator=(T value) {
    value_ = value;
    return *this;
  }

private:
  T &value_;
  T saved_;
};

class FakeAcquisition : public NullAcquisition {
public:
  void SetCameraIP(const QString &address) override { ip = address; }
  ServiceStatus ScanSBClick() override {
    calls << "ScanSBClick";
    return ServiceStatus::Done;
  }
  // As the window's stop: a running acquisition stops, and a strip, a panorama of frames and a frame
  // timing end with it. A stop while nothing runs changes nothing.
  ServiceStatus StopScan() override {
    calls << "StopScan";
    Note(journal, "StopScan");
    if (!ScanRequests.ScanRunning.Get())
      return ServiceStatus::Done;
    ScanRequests.StripScanning.Set(false);
    ScanRequests.PanByFramesActive.Set(false);
    ScanRequests.LineModeTimingRequest.Set(false);
    ScanRequests.LineModeShotRequest.Set(false);
    ScanRequests.FrameTimingOn.Set(false);
    ScanRequests.ScanRunning.Set(false);
    return ServiceStatus::Done;
  }
  ServiceStatus RequestRange(int range) override {
    calls << QString("RequestRange(%1)").arg(range);
    return ServiceStatus::Done;
  }
  // As the camera's: the thread starts the film with its next frame.
  ServiceStatus RequestFilmStart() override {
    calls << "RequestFilmStart";
    grabFrame = true;
    return ServiceStatus::Done;
  }
  ServiceStatus RequestLevelRange(int level, int range) override {
    calls << QString("RequestLevelRange(%1, %2)").arg(level).arg(range);
    return ServiceStatus::Done;
  }
  void TakeIniCameraSettings(const IniCameraSettings &camera) override { iniCamera = camera; }
  std::optional<IniCameraSettings> iniCamera;
  QString ip;
  QStringList calls;
  // What the acquisition is doing, stood in on the camera state: the scan loop runs, a frame is timed,
  // a film is recorded.
  StandInFlag scanRunning{ScanRequests.ScanRunning};
  StandInFlag frameTiming{ScanRequests.FrameTimingOn};
  StandInFlag filmRecording{ScanRequests.FilmRecording};
  StandInFlag grabFrame{ScanRequests.GrabFrameRequest};
  // The camera's interface type, none chosen to begin with.
  StandInValue<std::int32_t> cameraType{ScanUnit.CameraInterfaceType, 0};
  QStringList *journal = nullptr;
};

class FakeJoystick : public Joystick {
public:
  ServiceStatus Capture(TCalidarix &, int) override { return ServiceStatus::Done; }
  void Release() override { Note(journal, "Release joystick"); }
  QStringList *journal = nullptr;
};

class FakeHead : public NullHeadLink {
public:
  // As the real link's search: it lets the application's events run while it waits for the head, and
  // a search asked for from inside it starts none of its own but answers what is known so far.
  ServiceStatus InitLink() override {
    ++inits;
    if (searching)
      return ServiceStatus::Done;
    searching = true;
    QCoreApplication::processEvents();
    searching = false;
    connected = present;
    return ServiceStatus::Done;
  }
  bool Connected() const override { return connected; }
  int ComPort() const override { return 3; }
  bool present = false;
  bool connected = false;
  bool searching = false;
  int inits = 0;
};

class FakeSibling : public SiblingLink {
public:
  std::int64_t PublishWindow(TCalidarix &) override { return handle; }
  ServiceStatus SendNotify(std::int64_t handle) override {
    sent << handle;
    return ServiceStatus::Done;
  }
  QList<std::int64_t> sent;
  std::int64_t handle = 9001;
};

// Services made of the fakes, with typed access to each.
struct FakeServices {
  FakeServices() { Make(); }
  FakeServices(const FakeServices &) = delete;
  FakeServices &operator=(const FakeServices &) = delete;
  // New fakes in place of these. The old ones go first, so that what they stood in on the camera state
  // is put back before the new ones stand theirs in.
  void Renew() {
    services = ShellServices();
    Make();
  }
  // Every fake that can note its calls notes them in `journal` (null: nowhere).
  void KeepJournal(QStringList *journal) {
    registry->journal = settings->journal = acquisition->journal = joystick->journal = journal;
  }
  ShellServices services;
  FakeRegistry *registry;
  FakeSettings *settings;
  FakeView *view;
  FakeAcquisition *acquisition;
  FakeHead *head;
  FakeSibling *sibling;
  FakeJoystick *joystick;

private:
  void Make() {
    services.registry.reset(registry = new FakeRegistry);
    services.settings.reset(settings = new FakeSettings);
    services.view.reset(view = new FakeView);
    services.acquisition.reset(acquisition = new FakeAcquisition);
    services.head.reset(head = new FakeHead);
    services.sibling.reset(sibling = new FakeSibling);
    services.joystick.reset(joystick = new FakeJoystick);
  }
};

} // namespace calidarix::test
