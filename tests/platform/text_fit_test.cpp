#include "platform/text_fit.h"

#include <QFont>
#include <QImage>
#include <gtest/gtest.h>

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

} // namespace
} // namespace calidarix
