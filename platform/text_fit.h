#pragma once
// Texts measured and broken to fit their boxes in the graphs, the report pictures and the printed
// page. A text's width is what it takes on the device it is measured for: its advance, or its ink where
// a glyph reaches past the advance (an overhanging last glyph would otherwise be cut by the edge of its
// box).

#include <QFontMetrics>
#include <QString>
#include <QStringList>

class QPainter;

namespace calidarix {

// The columns `text` takes when written from a column x: x .. x + TextWidth - 1. Nothing for an empty text.
int TextWidth(const QFontMetrics &metrics, const QString &text);

// `text` broken into lines no wider than `width`: at spaces, and inside a word only where the word alone
// is wider than a line (every line holds at least one character, so a width too small for any character
// still ends). The spaces at a break are dropped. A text that fits, the empty one too, is one line.
QStringList WrapText(const QString &text, const QFontMetrics &metrics, int width);

// Draws `text` in the painter's font and pen with its left edge at column x and the top of its line at
// row y, taking no more than `width` columns: a text that is wider is drawn narrowed across to that width,
// its height and its place kept, so that a picture of a fixed size keeps every character of it. Nothing is
// drawn for a width below 1.
void DrawTextInWidth(QPainter &painter, int x, int y, const QString &text, int width);

} // namespace calidarix
