/*
 * Lets a remote TCP client drive and read the main window: start and stop scanning, toggle frame
 * recording, and read progress, marker temperatures, the cursor, the current area and the image
 * size. Each TMainWindowRemoteHost method works directly on window_ and on CurrentDTV, and returns
 * an empty result when no thermogram exists. BuildRemoteControl creates the host first and then
 * the server that uses it.
 */
#include "acquisition/ui/main_window_remote.h"

#include "acquisition/scan_thread.h"
#include "acquisition/tcp_remote_server.h"
#include "acquisition/ui/acquisition_state.h"
#include "mainwindow/ui/main_window.h"
#include "thermogram/thermogram_globals.h"

#include <QToolButton>

#include <memory>

namespace calidarix {

void TMainWindowRemoteHost::RemoteStart(const QString &fileName) {
  // The file name is stored before the scan starts and before the frame toggle, so both can see
  // it.
  window_.FAcquisition.FTcpFileName = fileName;
  if (!AcquisitionRunning())
    window_.StartScan();
  QToolButton *frame = window_.FAcquisition.FrameSB;
  // Setting the check state from code does not emit clicked, so the handler is called directly;
  // each call flips the Frame button's state.
  frame->setChecked(!frame->isChecked());
  window_.FrameSBClick();
}

void TMainWindowRemoteHost::RemoteStop() {
  if (AcquisitionRunning())
    window_.StopScan();
}

std::optional<std::pair<std::int32_t, std::int32_t>> TMainWindowRemoteHost::RemoteScanProgress() {
  if (!AcquisitionRunning() || !CurrentDTV)
    return std::nullopt;
  // The pair is the frame count and the current scan line; the line is 0 when no Scan object
  // exists.
  return std::pair<std::int32_t, std::int32_t>(CurrentDTV->FHeader.FrameCount, Scan ? Scan->LineNumber() : 0);
}

std::vector<double> TMainWindowRemoteHost::RemotePointTemperatures() {
  std::vector<double> temperatures;
  // Gives one value per marker, in FPoints order, with duplicates included.
  for (const TPointRecord &point : window_.FMarkers.FPoints)
    temperatures.push_back(window_.T_XY(point.X, point.Y));
  return temperatures;
}

std::optional<TRemoteCursor> TMainWindowRemoteHost::RemoteCursor() {
  if (!window_.FMouseInImage)
    return std::nullopt;
  TRemoteCursor cursor;
  // The mouse position is in screen coordinates and is mapped to image pixels before the
  // temperature lookup.
  cursor.X = window_.GetRealX(window_.FMeasure.Gesture.FMousePos.X);
  cursor.Y = window_.GetRealY(window_.FMeasure.Gesture.FMousePos.Y);
  cursor.Temperature = window_.T_XY(cursor.X, cursor.Y);
  return cursor;
}

TRemoteArea TMainWindowRemoteHost::RemoteArea() {
  if (!CurrentDTV)
    return {};
  const TDTV &dtv = *CurrentDTV;
  const TAreaRecord &area = window_.FMarkers.FCurrentArea;
  // With no area selected, the whole frame is reported, using the thermogram's raw statistics.
  if (area.IsEmpty())
    return WholeFrameArea(dtv.Width(), dtv.Height(), dtv.RawToTemperature(dtv.FRawMin),
                          dtv.RawToTemperature(dtv.FRawMax), dtv.RawToTemperature(dtv.FRawMean));
  const TMeasureState &m = window_.FMeasure;
  return {area.Left,
          area.Top,
          area.Right,
          area.Bottom,
          dtv.RawToTemperature(m.FAreaRawMin),
          dtv.RawToTemperature(m.FAreaRawMax),
          dtv.RawToTemperature(m.FAreaRawAvg)};
}

std::pair<std::int32_t, std::int32_t> TMainWindowRemoteHost::RemoteImageSize() {
  if (!CurrentDTV)
    return {0, 0};
  return {CurrentDTV->Width(), CurrentDTV->Height()};
}

void TMainWindowRemoteHost::RemoteAddPoint(std::int32_t x, std::int32_t y, std::int32_t direction) {
  // Every point the client sets is a marker of its own, also on a pixel that has one: the client
  // reads back one temperature per point it set.
  std::vector<TPointRecord> &points = window_.FMarkers.FPoints;
  TPointRecord point;
  point.X = x;
  point.Y = y;
  // The direction is narrowed to 8 bits, so 257 becomes 1.
  point.Direction = static_cast<std::uint8_t>(direction);
  points.push_back(point);
  // Repaints so the new marker shows at once.
  window_.ImagePB->update();
}

void TCalidarix::BuildRemoteControl() {
  TAcquisitionState &a = FAcquisition;
  a.TcpRemoteHost = std::make_unique<TMainWindowRemoteHost>(*this);
  // The server keeps a reference to the host, so the host must already exist.
  a.TcpServer1 = std::make_unique<TRemoteServer>(*a.TcpRemoteHost);
  a.TcpServer1->setObjectName(QStringLiteral("TcpServer1"));
  a.ActivateTCPServerBtn = new QToolButton(centralWidget());
  a.ActivateTCPServerBtn->setObjectName(QStringLiteral("ActivateTCPServerBtn"));
  a.ActivateTCPServerBtn->setFocusPolicy(Qt::NoFocus);
  a.ActivateTCPServerBtn->hide();
  connect(a.ActivateTCPServerBtn, &QToolButton::clicked, this, &TCalidarix::ActivateTCPServerBtnClick);
}

void TCalidarix::ActivateTCPServerBtnClick() {
  // The server stays inactive: nothing in the program gives it an address and a port to listen on.
}

} // namespace calidarix
