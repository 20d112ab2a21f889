// Builds the page sheets' contents: the music, microphone, echo, reverb, output, hidden-EQ and dynamic-EQ
// pages, each with its band strip, every control registered as it is created, and the page parts that
// change with the tab beyond the bound parameter controls. The music page (shown at start) and the others
// are built by separate calls, so that the window can show before it builds the sheets nobody sees yet.
#pragma once

#include <QList>
#include <QSize>

#include "ui/window/WindowViews.h"

class QWidget;

namespace sonexa::ui {

class ControlRegistry;

// The sizes of the page control's sheets and of the effect sheets: the pages are laid out for the sizes
// the sheets had when the window was built, whenever they are built.
struct PageSheetSizes {
  QSize page;
  QSize effect;
};
PageSheetSizes pageSheetSizes(const PageSheetsView& sheets);

// The named controls one builder call created and registered, in creation order.
using BuiltControls = QList<QWidget*>;

// Fills the music sheet and creates the hidden placeholder edit "Example" under `window`. Call once.
// Returns what it built.
BuiltControls buildShownPageContents(ControlRegistry& registry, const PageSheetsView& sheets, QWidget* window,
                                     PagesView& view);
// Fills the other sheets and places the output page's mute buttons side by side. The hidden-EQ page
// starts `hiddenPageLeft` pixels in, to leave room for its variant tabs. Call once. Returns what it built.
BuiltControls buildOtherPageContents(ControlRegistry& registry, const PageSheetsView& sheets,
                                     int hiddenPageLeft, const PageSheetSizes& sizes, PagesView& view);

// Places the output page's mute buttons: side by side while the right channel is shown (main and
// surround), the left one alone in the middle otherwise (centre and subwoofer).
void placeOutputMuteButtons(const OutputPageView& output, bool rightChannelShown);

// Design size of the area each page fills inside its sheet.
inline constexpr int kPageWidth = 940;
inline constexpr int kPageHeight = 228;

}  // namespace sonexa::ui
