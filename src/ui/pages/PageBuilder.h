// Builds the page sheets' contents: the music, microphone, echo, reverb, output, hidden-EQ and dynamic-EQ
// pages, each with its band strip, every control registered as it is created, and the page parts that
// change with the tab beyond the bound parameter controls. The music page (shown at start) and each other
// sheet are built by separate calls, so that the window can show, and a sheet nobody opens costs nothing.
#pragma once

#include <QList>
#include <QSize>

#include "model/PageSelection.h"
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
// Fills sheet `index` of the page control: the microphone, effect (echo and reverb), output, hidden-EQ
// or dynamic-EQ sheet; nothing for the music sheet or a sheet without contents. The output page's mute
// buttons start side by side; the hidden-EQ page starts `hiddenPageLeft` pixels in, to leave room for its
// variant tabs. Call once per sheet. Returns what it built.
BuiltControls buildSheetContents(ControlRegistry& registry, const PageSheetsView& sheets, int index,
                                 int hiddenPageLeft, const PageSheetSizes& sizes, PagesView& view);
// The sheets of the page control that buildSheetContents() fills.
inline constexpr int kSheetsBuiltWhenOpened[] = {kSheetMicrophone, kSheetEffect, kSheetOutput, kSheetHiddenEq,
                                                 kSheetDynamicEq};

// Places the output page's mute buttons: side by side while the right channel is shown (main and
// surround), the left one alone in the middle otherwise (centre and subwoofer).
void placeOutputMuteButtons(const OutputPageView& output, bool rightChannelShown);

// Design size of the area each page fills inside its sheet.
inline constexpr int kPageWidth = 940;
inline constexpr int kPageHeight = 228;

}  // namespace sonexa::ui
