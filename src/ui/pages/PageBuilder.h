#pragma once

class QWidget;

namespace sonexa::ui {

// Fills the tab sheets of the main window's page control with their controls: the music, microphone,
// echo, reverb, output, hidden-EQ and dynamic-EQ pages, each with its band strip. The sheets are found by
// objectName under mainWindow; a missing sheet is skipped. Also creates the hidden placeholder edit
// "Example" and, when the window has none yet, the music page's input selectors. Call once.
void buildPageContents(QWidget* mainWindow);

// Places the output page's mute buttons: side by side while the right channel is shown (main and
// surround), the left one alone in the middle otherwise (centre and subwoofer).
void placeOutputMuteButtons(QWidget* mainWindow, bool rightChannelShown);

// Design size of the area each page fills inside its sheet.
inline constexpr int kPageWidth = 940;
inline constexpr int kPageHeight = 228;

}  // namespace sonexa::ui
