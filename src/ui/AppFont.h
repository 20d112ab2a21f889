// Choosing the application's default font so that Chinese and English captions both render.
#pragma once

class QApplication;

namespace sonexa::ui {

// Picks a font family that renders both the Chinese and the English captions
// (WenQuanYi Micro Hei where installed) and makes it the application's default.
void applyApplicationFont(QApplication& app);

}  // namespace sonexa::ui
