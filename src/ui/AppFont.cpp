// The font choice of AppFont.h: the first installed family of a fixed CJK list, at 12 pixels, its bold drawn
// from the regular face. When none of them is installed the application keeps Qt's default font.

#include "ui/AppFont.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>

namespace sonexa::ui {

void applyApplicationFont(QApplication& app) {
  // WenQuanYi Micro Hei first: a 5 MB TrueType collection against Noto Sans CJK's 19 MB of CFF outlines
  // and large layout tables, it leaves some 3 MB less of its file in memory and shapes and loads the
  // captions' glyphs quicker, for the same clear sans-serif look.
  static const char* const kPreferred[] = {"WenQuanYi Micro Hei", "Noto Sans CJK SC", "Noto Sans SC",
                                           "Source Han Sans SC", "Microsoft YaHei"};
  const QStringList families = QFontDatabase::families();
  for (const char* name : kPreferred) {
    if (families.contains(QString::fromUtf8(name))) {
      QFont f(QString::fromUtf8(name));
      f.setPixelSize(12);
      // Bold text is the regular face emboldened: the bold face of these fonts would add some 3.5 MB of
      // font tables to the program for a slightly heavier stroke.
      f.setStyleName(QFontInfo(f).styleName());
      app.setFont(f);
      return;
    }
  }
}

}  // namespace sonexa::ui
