/*
 * Records drawn text through a paint engine that drops every other primitive. A QPainter begun on
 * a TextRecorder gets its Engine, and each drawTextItem call either appends a TRecordedText to the
 * engine's items or extends the last one; Items and Texts read that list back. The device reports
 * the size it was built with and the logical DPI of a one-pixel QImage, so font metrics measured
 * on it match the program's in-memory pictures. Two checks then test the recorded rectangles
 * against given boxes or against each other, reporting through Google Test.
 */
#include "tests/support/text_recorder.h"

#include <QFontMetricsF>
#include <QImage>
#include <QLineF>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

namespace calidarix::test {

// Every call but text is accepted and discarded, and begin and end always succeed, so a painting
// never fails on this device.
class TextRecorder::Engine : public QPaintEngine {
public:
  explicit Engine(const QPaintDevice *device) : QPaintEngine(QPaintEngine::AllFeatures), device_(device) {}
  bool begin(QPaintDevice *) override { return true; }
  bool end() override { return true; }
  void updateState(const QPaintEngineState &) override {}
  // Lines, rectangles and ellipses come here by default; the two polygon forms call each other.
  void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
  void drawPath(const QPainterPath &) override {}
  void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
  void drawImage(const QRectF &, const QImage &, const QRectF &, Qt::ImageConversionFlags) override {}
  void drawTextItem(const QPointF &p, const QTextItem &item) override {
    TRecordedText text;
    text.Text = item.text();
    text.Font = item.font();
    text.Pen = painter()->pen().color();
    // The engine takes every primitive untransformed: the painter's transformation is applied here.
    const QTransform transform = painter()->combinedTransform();
    const QFontMetricsF metrics(text.Font, device_);
    const QRectF glyphs = metrics.boundingRect(text.Text);
    const QRectF ink = metrics.tightBoundingRect(text.Text);
    const qreal advance = std::max<qreal>(item.width(), metrics.horizontalAdvance(text.Text));
    // Across, the rectangle runs from the leftmost of the origin, glyph box and ink to the
    // rightmost of advance, glyph box and ink; down, it covers only the ink. It is measured
    // relative to the baseline point p and then mapped through the transform.
    const QRectF taken(QPointF(std::min<qreal>({0.0, glyphs.left(), ink.left()}), ink.top()),
                       QPointF(std::max({advance, glyphs.right(), ink.right()}), ink.bottom()));
    text.Rect = transform.mapRect(taken.translated(p)).toAlignedRect();
    const QPointF start = transform.map(p);
    const QPointF end = transform.map(p + QPointF(item.width(), 0.0));
    // A text in several scripts comes as one run a script, each starting where the one before ended.
    if (!items.empty() && items.back().Font == text.Font && items.back().Pen == text.Pen &&
        QLineF(runEnd_, start).length() < 0.5) {
      items.back().Text += text.Text;
      items.back().Rect |= text.Rect;
    } else {
      items.push_back(text);
    }
    runEnd_ = end;
  }
  Type type() const override { return QPaintEngine::User; }

  std::vector<TRecordedText> items;

private:
  const QPaintDevice *device_;
  QPointF runEnd_{-1.0e9, -1.0e9};
};

TextRecorder::TextRecorder(QSize size)
    : size_(size), dpi_(QImage(1, 1, QImage::Format_RGB32).logicalDpiY()),
      engine_(std::make_unique<Engine>(this)) {}

TextRecorder::~TextRecorder() = default;

QPaintEngine *TextRecorder::paintEngine() const {
  return engine_.get();
}

const std::vector<TRecordedText> &TextRecorder::Items() const {
  return engine_->items;
}

QStringList TextRecorder::Texts() const {
  QStringList texts;
  for (const TRecordedText &item : engine_->items)
    texts << item.Text;
  return texts;
}

int TextRecorder::metric(PaintDeviceMetric metric) const {
  switch (metric) {
  case PdmWidth:
    return size_.width();
  case PdmHeight:
    return size_.height();
  case PdmWidthMM:
    // Pixels to millimetres at 25.4 mm an inch in integer arithmetic: 960 pixels at 96 dpi give
    // 960 * 254 / 960 = 254 mm.
    return size_.width() * 254 / (10 * dpi_);
  case PdmHeightMM:
    return size_.height() * 254 / (10 * dpi_);
  case PdmDpiX:
  case PdmDpiY:
  case PdmPhysicalDpiX:
  case PdmPhysicalDpiY:
    return dpi_;
  case PdmDepth:
    return 32;
  case PdmNumColors:
    return std::numeric_limits<int>::max();
  case PdmDevicePixelRatio:
    return 1;
  case PdmDevicePixelRatioScaled:
    return static_cast<int>(devicePixelRatioFScale());
  default:
    return QPaintDevice::metric(metric);
  }
}

namespace {

std::string Described(const TRecordedText &text) {
  const QRect &r = text.Rect;
  return QStringLiteral("\"%1\" at (%2, %3) .. (%4, %5)")
      .arg(text.Text)
      .arg(r.left())
      .arg(r.top())
      .arg(r.right())
      .arg(r.bottom())
      .toStdString();
}

} // namespace

void ExpectTextsWholeInBoxes(const std::vector<TRecordedText> &texts, const std::vector<QRect> &boxes,
                             const QString &what) {
  for (const TRecordedText &text : texts) {
    // Each text belongs to the first box that holds its rectangle's centre; the whole rectangle
    // must then lie in that box, edges included.
    const auto box = std::find_if(boxes.begin(), boxes.end(),
                                  [&](const QRect &b) { return b.contains(text.Rect.center()); });
    if (box == boxes.end()) {
      ADD_FAILURE() << what.toStdString() << ": " << Described(text) << " lies in none of its boxes";
      continue;
    }
    EXPECT_TRUE(box->contains(text.Rect))
        << what.toStdString() << ": " << Described(text) << " is not whole inside its box (" << box->left()
        << ", " << box->top() << ") .. (" << box->right() << ", " << box->bottom() << ")";
  }
}

void ExpectNoTextOverlaps(const std::vector<TRecordedText> &texts, const QString &what) {
  // Each unordered pair is tested once, so n texts take n(n-1)/2 comparisons and give one failure
  // per overlapping pair.
  for (std::size_t i = 0; i < texts.size(); ++i)
    for (std::size_t j = i + 1; j < texts.size(); ++j)
      EXPECT_FALSE(texts[i].Rect.intersects(texts[j].Rect))
          << what.toStdString() << ": " << Described(texts[i]) << " and " << Described(texts[j])
          << " overlap";
}

} // namespace calidarix::test
