// Builds the page sheets' contents: the music, microphone, echo, reverb, output, hidden-EQ and dynamic-EQ
// pages, each with its band strip, every control registered as it is created. Returns the page parts
// that change with the tab beyond the bound parameter controls.
#pragma once

#include "ui/window/WindowViews.h"

class QWidget;

namespace sonexa::ui {

class ControlRegistry;

// Fills the sheets; also creates the hidden placeholder edit "Example" under `window`. The hidden-EQ page
// starts `hiddenPageLeft` pixels in, to leave room for its variant tabs. Call once.
PagesView buildPageContents(ControlRegistry& registry, const PageSheetsView& sheets, QWidget* window,
                            int hiddenPageLeft);

// Places the output page's mute buttons: side by side while the right channel is shown (main and
// surround), the left one alone in the middle otherwise (centre and subwoofer).
void placeOutputMuteButtons(const OutputPageView& output, bool rightChannelShown);

// Design size of the area each page fills inside its sheet.
inline constexpr int kPageWidth = 940;
inline constexpr int kPageHeight = 228;

}  // namespace sonexa::ui
