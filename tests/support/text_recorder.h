#pragma once
// A paint device that draws nothing and keeps the texts written on it, each with its font, its pen and
// the device pixels it takes, so that a test reads what a painting wrote and where. It has the size it
// is given and the resolution of a picture made in memory (a QImage's), so that fonts sized in points
// come out as they do in the program's pictures.

#include <QColor>
#include <QFont>
#include <QPaintDevice>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QPaintEngine;

namespace calidarix::test {

struct TRecordedText {
  QString Text;
  QFont Font;
  QColor Pen;
  // Device pixels the text takes: across, its advance or its ink where a glyph reaches past it; down,
  // its ink (a font's line is taller than the rows a box gives a line of digits).
  QRect Rect;
};

class TextRecorder : public QPaintDevice {
public:
  explicit TextRecorder(QSize size);
  ~TextRecorder() override;
  TextRecorder(const TextRecorder &) = delete;
  TextRecorder &operator=(const TextRecorder &) = delete;

  QPaintEngine *paintEngine() const override;
  // In the order they were drawn, one entry a text: the runs a painter splits a text into (one a
  // script) are put back together.
  const std::vector<TRecordedText> &Items() const;
  QStringList Texts() const;

protected:
  int metric(PaintDeviceMetric metric) const override;

private:
  class Engine;
  QSize size_;
  int dpi_;
  std::unique_ptr<Engine> engine_;
};

// Each text stands whole inside the box its middle falls in (boxes in device pixels, edges included);
// a text whose middle is in no box fails too. `what` names the picture in the failures.
void ExpectTextsWholeInBoxes(const std::vector<TRecordedText> &texts, const std::vector<QRect> &boxes,
                             const QString &what);

// No two texts take a pixel in common: a text written over another is lost as surely as a cut one.
void ExpectNoTextOverlaps(const std::vector<TRecordedText> &texts, const QString &what);

} // namespace calidarix::test
