#include "platform/text_fit.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace calidarix {

int TextWidth(const QFontMetrics &metrics, const QString &text) {
  if (text.isEmpty())
    return 0;
  return std::max(metrics.horizontalAdvance(text), metrics.boundingRect(text).right() + 1);
}

QStringList WrapText(const QString &text, const QFontMetrics &metrics, int width) {
  const auto fits = [&](const QString &t) { return TextWidth(metrics, t) <= width; };
  const qsizetype n = text.size();
  QStringList lines;
  QString line;
  qsizetype i = 0;
  while (i < n) {
    // The next piece: the spaces before the next word, and the word.
    qsizetype wordStart = i;
    while (wordStart < n && text[wordStart] == QLatin1Char(' '))
      ++wordStart;
    qsizetype wordEnd = wordStart;
    while (wordEnd < n && text[wordEnd] != QLatin1Char(' '))
      ++wordEnd;
    const QString piece = text.mid(i, wordEnd - i);
    if (fits(line + piece)) {
      line += piece;
      i = wordEnd;
      continue;
    }
    if (!line.isEmpty()) {
      // The word goes to the next line, without the spaces before it.
      lines << line;
      line.clear();
      i = wordStart;
      continue;
    }
    // Alone on a line and still too wide: as many of its characters as fit, at least one, never half
    // of a surrogate pair.
    qsizetype take = 1;
    while (take < piece.size() && fits(piece.left(take + 1)))
      ++take;
    if (take < piece.size() && piece[take].isLowSurrogate())
      take = take > 1 ? take - 1 : take + 1;
    lines << piece.left(take);
    i += take;
  }
  if (!line.isEmpty() || lines.isEmpty())
    lines << line;
  return lines;
}

void DrawTextInWidth(QPainter &painter, int x, int y, const QString &text, int width) {
  if (text.isEmpty() || width < 1)
    return;
  const QFontMetricsF metrics(painter.font(), painter.device());
  // What the text takes from its left edge: its advance, or its ink where a glyph reaches past it.
  const qreal taken = std::max({metrics.horizontalAdvance(text), metrics.boundingRect(text).right(),
                                metrics.tightBoundingRect(text).right()});
  const qreal baseline = y + metrics.ascent();
  if (taken <= width) {
    painter.drawText(QPointF(x, baseline), text);
    return;
  }
  painter.save();
  painter.translate(x, baseline);
  // A hair narrower than the width, so that the last column's edge is not rounded into the next.
  painter.scale((width - 0.25) / taken, 1.0);
  painter.drawText(QPointF(0.0, 0.0), text);
  painter.restore();
}

} // namespace calidarix
