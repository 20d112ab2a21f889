// The application's look as a Qt style: Fusion with the dark palette, and the regions, buttons, tabs, edit
// and combo boxes, track bars, scroll bars, group boxes and value panes drawn in the workspace's colours,
// chosen by control name and by the dynamic properties listed in Style.h. Unlike a style sheet, which
// keeps some 10 KB of rules and caches for every widget, a style costs nothing per widget; only the
// widgets whose text needs another colour or font get a palette or font of their own.
#pragma once

#include <QProxyStyle>

namespace sonexa::ui {

class SonexaStyle : public QProxyStyle {
  Q_OBJECT

 public:
  SonexaStyle();

  // Text colours, fonts and paddings of the widgets that have a look of their own; called again by
  // repolish() when a look property changes.
  void polish(QWidget* widget) override;
  using QProxyStyle::polish;

  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;
  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget) const override;
  void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                          const QWidget* widget) const override;
  QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                       const QWidget* widget) const override;
  QRect subElementRect(SubElement element, const QStyleOption* option, const QWidget* widget) const override;
  int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override;
  QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contentsSize,
                         const QWidget* widget) const override;
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returnData) const override;
};

}  // namespace sonexa::ui
