#include "platform/text_fit.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

namespace calidarix {
namespace {

// A fixed-pitch face, so that widths are counted in characters.
QFontMetrics Mono() {
  static const QImage device(1, 1, QImage::Format_RGB32);
  QFont font(QStringLiteral("DejaVu Sans Mono"));
  font.setPixelSize(20);
  return QFontMetrics(font, &device);
}

TEST(TextFit, WidthIsTheAdvanceOrTheInkBeyondIt) {
  const QFontMetrics m = Mono();
  EXPECT_EQ(TextWidth(m, QString()), 0);
  EXPECT_EQ(TextWidth(m, QStringLiteral("12345")), m.horizontalAdvance(QStringLiteral("12345")));
  QFont italic(QStringLiteral("DejaVu Sans"));
  italic.setPixelSize(40);
  italic.setItalic(true);
  const QImage device(1, 1, QImage::Format_RGB32);
  const QFontMetrics slanted(italic, &device);
  // A slanted last glyph reaches past its advance.
  EXPECT_GT(TextWidth(slanted, QStringLiteral("f")), slanted.horizontalAdvance(QStringLiteral("f")));
}

TEST(TextFit, LinesBreakAtSpacesAndInsideAWordOnlyWhenItAloneIsTooWide) {
  const QFontMetrics m = Mono();
  const int c = m.horizontalAdvance(QLatin1Char('x')); // one character
  const struct {
    const char *text;
    int characters; // the width, in characters
    QStringList lines;
  } cases[] = {
      {"", 10, {""}},
      {"short", 10, {"short"}},
      {"exactly ten", 11, {"exactly ten"}},
      {"one two three four", 9, {"one two", "three", "four"}},
      {"one   two", 4, {"one", "two"}},                    // the spaces at a break are dropped
      {"abcdefghijkl mn", 5, {"abcde", "fghij", "kl mn"}}, // a word wider than a line is cut
      {"  indented", 20, {"  indented"}},
      {"ab", 0, {"a", "b"}}, // no width at all: one character a line
  };
  for (const auto &k : cases) {
    const QStringList lines = WrapText(QString::fromLatin1(k.text), m, k.characters * c);
    EXPECT_EQ(lines, k.lines) << k.text << " in " << k.characters << ": " << lines.join('|').toStdString();
    for (const QString &line : lines)
      EXPECT_TRUE(line.size() <= 1 || TextWidth(m, line) <= k.characters * c) << line.toStdString();
  }
}

TEST(TextFit, ACharacterOutsideTheBasicPlaneIsNeverCut) {
  const QFontMetrics m = Mono();
  const QString text = QStringLiteral("a\U0001D11Eb\U0001D11Ec"); // musical symbols: surrogate pairs
  for (int width : {0, 1, m.horizontalAdvance(QLatin1Char('a')) + 1}) {
    const QStringList lines = WrapText(text, m, width);
    EXPECT_EQ(lines.join(QString()), text);
    for (const QString &line : lines) {
      EXPECT_FALSE(line.front().isLowSurrogate()) << width;
      EXPECT_FALSE(line.back().isHighSurrogate()) << width;
    }
  }
}

// The columns of `picture` that carry ink (anything darker than white).
std::pair<int, int> InkColumns(const QImage &picture) {
  int first = picture.width();
  int last = -1;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x)
      if (qGray(picture.pixel(x, y)) < 255) {
        first = std::min(first, x);
        last = std::max(last, x);
      }
  return {first, last};
}

TEST(TextFit, ATextWiderThanItsRoomIsNarrowedIntoItAndAShorterOneKeepsItsSize) {
  QFont font(QStringLiteral("DejaVu Sans Mono"));
  font.setPixelSize(20);
  const struct {
    const char *text;
    int width;
  } cases[] = {{"-273.15", 40}, {"12", 40}, {"1234", 8}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    QImage picture(120, 30, QImage::Format_RGB32);
    picture.fill(Qt::white);
    const QString text = QString::fromLatin1(c.text);
    int natural = 0;
    {
      QPainter painter(&picture);
      painter.setFont(font);
      natural = TextWidth(painter.fontMetrics(), text);
      DrawTextInWidth(painter, 10, 2, text, c.width);
    }
    const auto [first, last] = InkColumns(picture);
    ASSERT_GE(last, first) << "nothing drawn";
    EXPECT_GE(first, 10);
    EXPECT_LE(last, 10 + c.width - 1) << "beyond its room";
    // Narrowed to its room, or at its own size when it fits: the ink spans nearly all of it.
    EXPECT_GE(last - first + 1, std::min(natural, c.width) - 4);
    // The height is kept: the digits reach from near the top of the line to the baseline.
    int top = picture.height();
    for (int y = 0; y < picture.height() && top == picture.height(); ++y)
      for (int x = 0; x < picture.width(); ++x)
        if (qGray(picture.pixel(x, y)) < 128) {
          top = y;
          break;
        }
    EXPECT_LE(top, 2 + QFontMetrics(font, &picture).ascent() - 12);
  }
  QImage none(40, 30, QImage::Format_RGB32);
  none.fill(Qt::white);
  {
    QPainter painter(&none);
    painter.setFont(font);
    DrawTextInWidth(painter, 0, 0, QStringLiteral("12"), 0);
  }
  EXPECT_GT(InkColumns(none).first, InkColumns(none).second) << "no room, nothing drawn";
}

} // namespace
} // namespace calidarix
