// The font choice of AppFont.h: the first installed family of a fixed CJK list, at 12 pixels.
// When none of them is installed the application keeps Qt's default font.

#include "ui/AppFont.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>

namespace sonexa::ui {

void applyApplicationFont(QApplication& app) {
  static const char* const kPreferred[] = {"Noto Sans CJK SC", "Noto Sans SC", "WenQuanYi Micro Hei",
                                           "Source Han Sans SC", "Microsoft YaHei"};
  const QStringList families = QFontDatabase::families();
  for (const char* name : kPreferred) {
    if (families.contains(QString::fromUtf8(name))) {
      QFont f(QString::fromUtf8(name));
      f.setPixelSize(12);
      app.setFont(f);
      return;
    }
  }
}

}  // namespace sonexa::ui
