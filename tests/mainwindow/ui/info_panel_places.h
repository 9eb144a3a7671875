#pragma once
// What a test reads of the info panel's hand-placed labels: their boxes, and how far each value starts
// from the end of its caption's text.

#include "mainwindow/ui/main_window.h"

#include <QFontMetrics>
#include <QLabel>
#include <QRect>
#include <QString>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>

namespace calidarix::test {

// The boxes of the info panel's shown labels ("left,top widthxheight"), by name.
inline std::map<std::string, std::string> InfoLabelBoxes(const TCalidarix &w) {
  std::map<std::string, std::string> boxes;
  for (const QLabel *label : w.InfoPanel->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly))
    if (label->isVisible()) {
      const QRect box = label->geometry();
      boxes[label->objectName().toStdString()] = QStringLiteral("%1,%2 %3x%4")
                                                     .arg(box.left())
                                                     .arg(box.top())
                                                     .arg(box.width())
                                                     .arg(box.height())
                                                     .toStdString();
    }
  return boxes;
}

// Where each value starts after the end of its caption's text, by the value's name.
inline std::map<std::string, int> CaptionGaps(const TCalidarix &w) {
  static constexpr std::pair<const char *, const char *> kPairs[] = {
      {"XLab", "XLabel"},      {"YLab", "YLabel"},           {"TLab", "TemperatureLabel"},
      {"MaxLab", "MaxLabel"},  {"MinLab", "MinLabel"},       {"AvgLab", "AvgLabel"},
      {"PtsLab", "PtsLabel"},  {"FrsLab", "FramesLabel"},    {"FrmLab", "FrameLabel"},
      {"TimLab", "TimeLabel"}, {"FrtLab", "FrameTimeLabel"}, {"IsoLab", "AIsoLabel"},
  };
  std::map<std::string, int> gaps;
  for (auto [captionName, valueName] : kPairs) {
    const QLabel *caption = w.InfoPanel->findChild<QLabel *>(captionName);
    const QLabel *value = w.InfoPanel->findChild<QLabel *>(valueName);
    EXPECT_TRUE(caption && value) << captionName;
    if (caption && value)
      gaps[valueName] =
          value->x() - (caption->x() + caption->fontMetrics().horizontalAdvance(caption->text()));
  }
  return gaps;
}

// The least gap between a caption's text and its value: two spaces of the panel's face.
inline int TwoSpaces(const TCalidarix &w) {
  return 2 * w.InfoPanel->fontMetrics().horizontalAdvance(QLatin1Char(' '));
}

} // namespace calidarix::test
