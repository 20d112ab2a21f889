// Choosing the application's default font so that Chinese and English captions both render.
#pragma once

#include <QString>

class QApplication;

namespace sonexa::ui {

// Picks a font family that renders both the Chinese and the English captions
// (WenQuanYi Micro Hei where installed) and makes it the application's default.
void applyApplicationFont(QApplication& app);

// The family of the captions' font built into the program: the glyphs of every character its own texts
// use, cut from WenQuanYi Micro Hei at build time and drawn exactly as from it. Registered on the first
// call; empty when the build has none.
QString captionFontFamily();

}  // namespace sonexa::ui
