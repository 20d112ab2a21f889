// The title strip's window buttons' pictures (minimise, maximise, restore, close), drawn by the program at
// whatever size and pixel ratio a button asks for, light strokes on the dark strip.
#pragma once

#include <QIcon>

namespace sonexa::ui {

enum class WindowGlyph { Minimise, Maximise, Restore, Close };

QIcon windowGlyphIcon(WindowGlyph glyph);

}  // namespace sonexa::ui
