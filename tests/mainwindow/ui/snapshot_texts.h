#pragma once
// The texts of the window's snapshot, read where the snapshot writes them: the scale pane's (labels,
// temperatures, the scale's tick texts and its unit) and the info lines of "Image+Scale+Info". Each is
// recorded from the same painting, with the window's own request and painting functions, and checked
// to stand whole inside its box, to cover no other text and to be there in the picture the program made.
// Also thermograms whose snapshots write the widest texts their formats allow.

#include "mainwindow/snapshot_layout.h"
#include "mainwindow/ui/main_window.h"
#include "platform/codepage.h"
#include "platform/text_fit.h"
#include "tests/support/text_recorder.h"
#include "thermogram/tdtv.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QString>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace calidarix::test {

// The printable character of `candidates` that takes the most room in `font` on a picture, measured in
// a run of them as a text holds them.
inline QChar WidestCharacter(const QString &candidates, const QFont &font) {
  const QImage device(1, 1, QImage::Format_RGB32);
  const QFontMetrics metrics(font, &device);
  QChar widest = QLatin1Char(' ');
  for (const QChar c : candidates)
    if (c.isPrint() && TextWidth(metrics, QString(10, c)) > TextWidth(metrics, QString(10, widest)))
      widest = c;
  return widest;
}

// The face of the info lines at the default font size.
inline QFont InfoLineFace() {
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPointSize(14);
  return font;
}

// A 256 x 248 thermogram of low .. high degrees (its scale pane's temperatures and its scale's ticks
// follow from them), written under `path`.
inline bool WriteRangeThermogram(const std::filesystem::path &path, double low, double high,
                                 const QString &comment = QString()) {
  TDTV t;
  t.ResetHeader();
  t.FHeader.Width = 256;
  t.FHeader.Height = 248;
  t.FHeader.Offset = static_cast<float>(low);
  t.FHeader.Scale = static_cast<float>((high - low) / 65535.0);
  t.SetCommentText(comment);
  t.FRaw.resize(256 * 248);
  for (std::size_t i = 0; i < t.FRaw.size(); ++i)
    t.FRaw[i] = static_cast<std::uint16_t>(i % 65536);
  return static_cast<bool>(t.SaveDTV(QString::fromStdString(path.string())));
}

// A thermogram of -273.15 .. 655.35 degrees in `folder` whose name is as long as a file name may be (255
// bytes) and as wide as its characters can make it, with a comment of 64 characters, all the widest
// character of its code page. Returns its path, empty when it could not be written.
inline QString WriteWidestThermogram(const std::filesystem::path &folder) {
  std::string codePage;
  for (int byte = 0x20; byte <= 0xFF; ++byte)
    if (byte != 0x7F && byte != 0x98) // no control character, and 0x98 names none
      codePage += static_cast<char>(byte);
  const QString comment(64, WidestCharacter(Cp1251ToString(codePage), InfoLineFace()));
  QString nameCharacters;
  for (char c = '!'; c <= '~'; ++c)
    if (!QStringLiteral("/\\:*?\"<>|").contains(QLatin1Char(c))) // the characters every system allows
      nameCharacters += QLatin1Char(c);
  const std::string name =
      QString(251, WidestCharacter(nameCharacters, InfoLineFace())).toStdString() + ".dtv";
  // Written under a short name: the file is written beside its target under a longer one first.
  const std::filesystem::path shortName = folder / "widest.dtv";
  if (!WriteRangeThermogram(shortName, -273.15, 655.35, comment))
    return QString();
  std::error_code error;
  std::filesystem::rename(shortName, folder / name, error);
  return error ? QString() : QString::fromStdString((folder / name).string());
}

// Every pixel of `picture` inside r white?
inline bool AllWhite(const QImage &picture, const QRect &r) {
  for (int y = std::max(r.top(), 0); y <= std::min(r.bottom(), picture.height() - 1); ++y)
    for (int x = std::max(r.left(), 0); x <= std::min(r.right(), picture.width() - 1); ++x)
      if ((picture.pixel(x, y) & 0xFFFFFFu) != 0xFFFFFFu)
        return false;
  return true;
}

// The scale pane of the window's snapshot, as the picture `pane` (an unstretched "Scale Only" snapshot)
// shows it: every text of the pane whole inside its box (the upper and the lower value box and the
// scale's frame), none over another, each where the picture has its ink, the pane as wide as the
// snapshot lays it out, and the texts looked for all there.
inline void ExpectScalePaneTextsWholeInBoxes(TCalidarix &w, const QImage &pane) {
  const TSnapshotRequest request = w.SnapshotRequest();
  const TSnapshotPainters painters = w.SnapshotPainters(request);
  ASSERT_EQ(pane.height(), kScalePaneHeight);
  EXPECT_EQ(pane.width(), kScalePaneWidth) << "the pane's width follows no temperature";
  TextRecorder recorder(pane.size());
  {
    QPainter painter(&recorder);
    PaintScalePane(painter, request, painters);
  }
  const std::vector<TRecordedText> &texts = recorder.Items();
  const QStringList written = recorder.Texts();
  const QString what = request.LowerValue + QStringLiteral(" .. ") + request.UpperValue;
  for (const QString &text : {request.MaxLabel + QLatin1Char(':'), request.UpperValue,
                              request.MinLabel + QLatin1Char(':'), request.LowerValue, QStringLiteral("°C")})
    EXPECT_TRUE(written.contains(text)) << what.toStdString() << ": no \"" << text.toStdString() << "\" in "
                                        << written.join(QStringLiteral(" | ")).toStdString();
  EXPECT_GE(written.size(), 5 + 2) << what.toStdString() << ": the scale's tick texts";

  const int right = pane.width() - 1;
  // Inside the frames: the value boxes (0, 0) .. (right, 16) and (0, 417) .. (right, 433), the scale's
  // (16, 17) .. (right, 416).
  ExpectTextsWholeInBoxes(texts,
                          {QRect(QPoint(1, 1), QPoint(right - 1, 15)),
                           QRect(QPoint(17, 18), QPoint(right - 1, 415)),
                           QRect(QPoint(1, 418), QPoint(right - 1, 432))},
                          what);
  ExpectNoTextOverlaps(texts, what);
  for (const TRecordedText &text : texts)
    EXPECT_FALSE(AllWhite(pane, text.Rect))
        << what.toStdString() << ": \"" << text.Text.toStdString() << "\" is not in the picture";
}

// The info lines of the window's "Image+Scale+Info" snapshot `info`: every line whole inside the image's
// frame, the lines together the whole of the info texts (only the spaces where a line was broken left
// out), and each where `info` differs from the same snapshot without them (`plain`, "Image+Scale").
inline void ExpectInfoLinesWholeInTheImage(TCalidarix &w, const QImage &info, const QImage &plain) {
  const TSnapshotRequest request = w.SnapshotRequest();
  ASSERT_EQ(request.Look, TSnapshotLook::ImageScaleInfo);
  ASSERT_EQ(info.size(), plain.size());
  const int sw = request.Base.width();
  const int sh2 = request.Base.height() + 2;
  ASSERT_GE(info.height(), sh2);
  TextRecorder recorder(info.size());
  {
    QPainter painter(&recorder);
    PaintInfoLines(painter, request, sw);
  }
  ExpectTextsWholeInBoxes(recorder.Items(), {QRect(1, 1, sw - 2, sh2 - 2)}, QStringLiteral("info lines"));
  QString white;
  for (const TRecordedText &text : recorder.Items())
    if (text.Pen == QColor(Qt::white))
      white += text.Text;
  EXPECT_EQ(white.remove(QLatin1Char(' ')).toStdString(),
            request.InfoLines.join(QString()).remove(QLatin1Char(' ')).toStdString());
  for (const TRecordedText &text : recorder.Items()) {
    bool differs = false;
    const QRect r = text.Rect.intersected(info.rect());
    for (int y = r.top(); y <= r.bottom() && !differs; ++y)
      for (int x = r.left(); x <= r.right() && !differs; ++x)
        differs = info.pixel(x, y) != plain.pixel(x, y);
    EXPECT_TRUE(differs) << "\"" << text.Text.toStdString() << "\" is not in the picture";
  }
}

} // namespace calidarix::test
