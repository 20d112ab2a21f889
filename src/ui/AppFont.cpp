// The font choice of AppFont.h: the first installed family of a fixed CJK list, at 12 pixels, its bold drawn
// from the regular face. When none of them is installed the application keeps Qt's default font.

#include "ui/AppFont.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QResource>

namespace sonexa::ui {

namespace {

constexpr char kWenQuanYi[] = "WenQuanYi Micro Hei";
constexpr char kCaptionFont[] = ":/sonexa/fonts/captions.ttf";

}  // namespace

QString captionFontFamily() {
  static const QString family = [] {
    const QResource resource(QString::fromLatin1(kCaptionFont));
    if (!resource.isValid()) return QString();
    // Built in uncompressed, the font is read where the program's image holds it rather than copied.
    const QByteArray data =
        resource.compressionAlgorithm() == QResource::NoCompression
            ? QByteArray::fromRawData(reinterpret_cast<const char*>(resource.data()), resource.size())
            : resource.uncompressedData();
    const int id = QFontDatabase::addApplicationFontFromData(data);
    return id < 0 ? QString() : QFontDatabase::applicationFontFamilies(id).value(0);
  }();
  return family;
}

void applyApplicationFont(QApplication& app) {
  // WenQuanYi Micro Hei first: a 5 MB TrueType collection against Noto Sans CJK's 19 MB of CFF outlines
  // and large layout tables, it leaves some 3 MB less of its file in memory and shapes and loads the
  // captions' glyphs quicker, for the same clear sans-serif look.
  static const char* const kPreferred[] = {kWenQuanYi, "Noto Sans CJK SC", "Noto Sans SC", "Source Han Sans SC",
                                           "Microsoft YaHei"};
  const QStringList families = QFontDatabase::families();
  for (const char* name : kPreferred) {
    if (families.contains(QString::fromUtf8(name))) {
      QStringList chosen{QString::fromUtf8(name)};
      // Where WenQuanYi is installed, the captions come from its cut built into the program: the same
      // glyphs and hinting, without touching some 3 MB of the collection's outlines (each glyph read from
      // the file maps its neighbours too). Any other character still comes from the collection.
      if (name == kWenQuanYi && !captionFontFamily().isEmpty()) chosen.prepend(captionFontFamily());
      QFont f;
      f.setFamilies(chosen);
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
