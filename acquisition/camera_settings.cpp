/*
 * Keeps the window's camera settings and the acquisition thread's copy in step. ForEachSetting is
 * the one list of settings that copying, comparing and three-way merging all walk, and Same treats
 * NaN as equal to NaN, so an unset value does not count as a change. The window publishes through
 * TCameraSettingsChannel, which stores a fresh immutable copy and advances a version only when the
 * settings differ. The thread reads the latest copy and merges what changed against the copy it
 * took before.
 */
#include "acquisition/camera_settings.h"

#include "acquisition/camera_state.h"

#include <cmath>

namespace calidarix {

namespace {

// Calls visit(field of each unit...) for every setting, so that copying, comparing and merging walk
// the same list.
template <typename Visit, typename... Units> void ForEachSetting(Visit visit, Units &...u) {
  // Geometry of the frame requests.
  visit(u.ScanWidth...);
  visit(u.ScanHeight...);
  visit(u.Sectors...);
  visit(u.SectorsExtended...);
  visit(u.Sinus...);
  visit(u.Delay...);
  visit(u.Edge...);
  visit(u.Center...);
  visit(u.Set...);
  // The calibration sets.
  ForEachCurveValue(visit, u.Curves...);
  visit(u.Band1Coefficients...);
  visit(u.Band2Coefficients...);
  visit(u.AmplificationBand1...);
  visit(u.AmplificationBand2...);
  // The working values of the selected range (TwoCurves among them) and the band the form edits.
  ForEachWorkingValue(visit, u.Working...);
  visit(u.CalibrationBand...);
  // Conditions of the calibration and the body temperature's offset.
  visit(u.Emissivity...);
  visit(u.Ambient...);
  visit(u.RefPoint...);
  visit(u.isRefPoint...);
  visit(u.AddTermoDelta...);
  visit(u.TermoDelta...);
}

template <typename T> bool Same(const T &a, const T &b) {
  return a == b;
}
// Plain == would make a NaN setting differ from itself, so every publish would look new and every
// merge would overwrite it.
bool Same(double a, double b) {
  return a == b || (std::isnan(a) && std::isnan(b));
}
bool Same(float a, float b) {
  return a == b || (std::isnan(a) && std::isnan(b));
}
// Compared field by field rather than with the defaulted ==, so that NaN coefficients count as
// unchanged.
bool Same(const TCalibrationSet &a, const TCalibrationSet &b) {
  return Same(a.Exp1A, b.Exp1A) && Same(a.Exp1B, b.Exp1B) && Same(a.Exp2A, b.Exp2A) &&
         Same(a.Exp2B, b.Exp2B) && Same(a.Exp3A, b.Exp3A) && Same(a.Exp3B, b.Exp3B) &&
         Same(a.Signal10, b.Signal10) && Same(a.Signal20, b.Signal20) && Same(a.Signal30, b.Signal30);
}

} // namespace

void CopyCameraSettings(TScanUnit &to, const TScanUnit &from) {
  ForEachSetting([](auto &t, const auto &f) { t = f; }, to, from);
}

bool SameCameraSettings(const TScanUnit &a, const TScanUnit &b) {
  bool same = true;
  ForEachSetting([&same](const auto &x, const auto &y) { same = same && Same(x, y); }, a, b);
  return same;
}

void MergeCameraSettings(TScanUnit &thread, const TScanUnit &published, const TScanUnit &base) {
  ForEachSetting(
      [](auto &t, const auto &p, const auto &b) {
        // Example: if base Sectors is 4 and published is 8, the thread takes 8; if published is
        // still 4 but the thread holds 6, it keeps its 6.
        if (!Same(p, b))
          t = p;
      },
      thread, published, base);
}

void RequestCalibrationRange(TScanRequests &requests, const TScanUnit &window, std::uint8_t range) {
  requests.CameraSettings.Publish(window);
  requests.PendingRange.Set(range);
}

void TCameraSettingsChannel::Publish(const TScanUnit &unit) {
  const std::lock_guard lock(mutex_);
  // An unchanged publication neither replaces the copy nor advances the version, so the thread
  // sees nothing new.
  if (latest_ && SameCameraSettings(*latest_, unit))
    return;
  // A new object each time, so a reader still holding the previous pointer keeps an unchanged
  // snapshot.
  auto copy = std::make_shared<TScanUnit>();
  CopyCameraSettings(*copy, unit);
  latest_ = std::move(copy);
  version_.fetch_add(1, std::memory_order_acq_rel);
}

std::shared_ptr<const TScanUnit> TCameraSettingsChannel::Latest(std::uint64_t *version) const {
  const std::lock_guard lock(mutex_);
  if (version)
    *version = version_.load(std::memory_order_acquire);
  return latest_;
}

void TCameraSettingsChannel::Clear() {
  const std::lock_guard lock(mutex_);
  latest_.reset();
}

} // namespace calidarix
