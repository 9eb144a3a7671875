#pragma once
// Texts measured and broken to fit their boxes in the graphs, the report pictures and the printed
// page. A text's width is what it takes on the device it is measured for: its advance, or its ink where
// a glyph reaches past the advance (an overhanging last glyph would otherwise be cut by the edge of its
// box).

#include <QFontMetrics>
#include <QString>
#include <QStringList>

namespace calidarix {

// The columns `text` takes when written from a column x: x .. x + TextWidth - 1. Nothing for an empty text.
int TextWidth(const QFontMetrics &metrics, const QString &text);

// `text` broken into lines no wider than `width`: at spaces, and inside a word only where the word alone
// is wider than a line (every line holds at least one character, so a width too small for any character
// still ends). The spaces at a break are dropped. A text that fits, the empty one too, is one line.
QStringList WrapText(const QString &text, const QFontMetrics &metrics, int width);

} // namespace calidarix
