// The window buttons' pictures of WindowGlyphs.h: each is drawn on a 12 x 12 design square scaled to the
// rectangle asked for, anti-aliased, so it stays sharp at every pixel ratio; disabled buttons draw it dimmed.
#include "ui/window/WindowGlyphs.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>

namespace sonexa::ui {

namespace {

const QColor kStroke(0xe8, 0xe9, 0xeb);

class WindowGlyphEngine : public QIconEngine {
 public:
  explicit WindowGlyphEngine(WindowGlyph glyph) : glyph_(glyph) {}

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->translate(rect.topLeft());
    painter->scale(rect.width() / 12.0, rect.height() / 12.0);
    QColor colour = kStroke;
    if (mode == QIcon::Disabled) colour.setAlpha(110);
    QPen pen(colour, 1.3);
    switch (glyph_) {
      case WindowGlyph::Minimise:
        pen.setWidthF(1.4);
        pen.setCapStyle(Qt::RoundCap);
        painter->setPen(pen);
        painter->drawLine(QPointF(2, 6.5), QPointF(10, 6.5));
        break;
      case WindowGlyph::Maximise:
        painter->setPen(pen);
        painter->drawRoundedRect(QRectF(2.2, 2.2, 7.6, 7.6), 1, 1);
        break;
      case WindowGlyph::Restore: {
        painter->setPen(pen);
        painter->drawRoundedRect(QRectF(1.8, 3.8, 6.4, 6.4), 1, 1);
        // The window behind: its top and right edges with rounded corners.
        QPainterPath behind(QPointF(4, 3.6));
        behind.lineTo(4, 2.6);
        behind.arcTo(QRectF(4, 1.8, 1.6, 1.6), 180, -90);
        behind.lineTo(9.4, 1.8);
        behind.arcTo(QRectF(8.6, 1.8, 1.6, 1.6), 90, -90);
        behind.lineTo(10.2, 7.2);
        behind.arcTo(QRectF(8.6, 6.4, 1.6, 1.6), 0, -90);
        behind.lineTo(8.4, 8);
        painter->drawPath(behind);
        break;
      }
      case WindowGlyph::Close:
        pen.setWidthF(1.4);
        pen.setCapStyle(Qt::RoundCap);
        painter->setPen(pen);
        painter->drawLine(QPointF(2.5, 2.5), QPointF(9.5, 9.5));
        painter->drawLine(QPointF(9.5, 2.5), QPointF(2.5, 9.5));
        break;
    }
    painter->restore();
  }

  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    QPixmap picture(size);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    paint(&painter, QRect(QPoint(0, 0), size), mode, state);
    return picture;
  }

  QIconEngine* clone() const override { return new WindowGlyphEngine(glyph_); }

 private:
  WindowGlyph glyph_;
};

}  // namespace

QIcon windowGlyphIcon(WindowGlyph glyph) {
  return QIcon(new WindowGlyphEngine(glyph));
}

}  // namespace sonexa::ui
