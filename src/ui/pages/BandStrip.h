// The band strip of an EQ page: one panel per band, built by one function for every page, with the row
// captions at the left and, where the page shows fewer bands than it has, a scroll bar under the panels.
#pragma once

#include <QRect>

#include "model/ParameterMap.h"

class QWidget;
class QScrollBar;

namespace sonexa::ui {

class ControlRegistry;

// One band panel, kBandPanelWidth pixels wide and `height` high, holding every control of one EQ band of
// `strip` (band from 0): its number label, type box, frequency, gain and Q edits with the Q spin buttons,
// the four type labels "BY" "P" "LS" "HS" down the left edge and the vertical gain bar beside them.
// Every page builds its bands with this function.
QWidget* buildBandPanel(ControlRegistry& registry, const sonexa::EqStripLayout& strip, int band,
                        QWidget* parent, int height);

// Top of each edit row inside a band panel, for captions placed beside a panel.
struct BandRows {
  static constexpr int kNumber = 0;
  static constexpr int kType = 18;
  static constexpr int kFrequency = 40;
  static constexpr int kGain = 62;
  static constexpr int kQ = 84;
  static constexpr int kRowHeight = 20;
  static constexpr int kTypeLabels = 108;  // first band-type label and top of the gain bar
};

// The row captions "类型" "频率" "增益" "Q值" in a column `width` wide at `origin` under parent, aligned with
// the rows of band panels whose top is origin.y(). `suffix` tells apart several columns of one page.
void buildBandRowCaptions(ControlRegistry& registry, const sonexa::EqStripLayout& strip, QWidget* parent,
                          QPoint origin, int width, const QString& suffix = {});

// A whole strip inside `area` of parent: the row captions at the left, then the band panels. When the strip
// has more bands than it shows, the panels sit in its scroll box and its scroll bar (under the panels)
// moves them by one panel per step. Returns the widget holding the panels and the scroll bar (nullptr when
// all bands are in view).
struct BandStripParts {
  QWidget* panels = nullptr;
  QScrollBar* scrollBar = nullptr;
};
BandStripParts buildBandStrip(ControlRegistry& registry, const sonexa::EqStripLayout& strip, QWidget* parent,
                              const QRect& area);

// Width of the row captions column of a strip.
inline constexpr int kRowCaptionWidth = 40;
// Height of a band-strip scroll bar.
inline constexpr int kStripScrollHeight = 14;

}  // namespace sonexa::ui
