// The application's font: the captions' font built into the program holds every character of the
// program's texts, the whole window is drawn in both languages without the installed collection's file
// being read, and every text looks exactly as it does drawn from the installed WenQuanYi Micro Hei.

#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QRawFont>
#include <QTabWidget>
#include <QtTest>
#include <set>

#include "support/UiRig.h"
#include "ui/AppFont.h"
#include "ui/LanguageTable.h"
#include "ui/MainWindow.h"
#include "ui/Style.h"

using namespace sonexa::ui;

namespace {

const QString kWenQuanYi = QStringLiteral("WenQuanYi Micro Hei");

// Every text of the language table in both languages.
QStringList AllTableTexts() {
  QStringList texts;
  for (int i = 0; i < static_cast<int>(UiText::Count); ++i) {
    const TextPair& pair = textPair(static_cast<UiText>(i));
    texts << QString::fromUtf8(pair.chinese) << QString::fromUtf8(pair.english);
  }
  for (const ControlText& t : controlTexts()) texts << QString::fromUtf8(t.chinese) << QString::fromUtf8(t.english);
  for (const FixedText& t : fixedTexts()) texts << QString::fromUtf8(t.chinese) << QString::fromUtf8(t.english);
  return texts;
}

// Whether a file whose path contains `name` is mapped into this process.
bool Mapped(const QString& name) {
  QFile maps(QStringLiteral("/proc/self/maps"));
  if (!maps.open(QIODevice::ReadOnly)) return false;
  return QString::fromUtf8(maps.readAll()).contains(name);
}

QImage Draw(const QFont& font, const QString& text) {
  QImage image(360, 24, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setFont(font);
  painter.setPen(Qt::black);
  painter.drawText(QRect(2, 0, 356, 24), Qt::AlignVCenter | Qt::AlignLeft, text);
  return image;
}

QFont FontOf(const QString& family, bool bold) {
  QFont f;
  f.setFamilies({family});
  f.setPixelSize(12);
  f.setStyleName(QStringLiteral("Regular"));
  f.setBold(bold);
  return f;
}

}  // namespace

class AppFontTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    if (!QFontDatabase::families().contains(kWenQuanYi)) QSKIP("WenQuanYi Micro Hei is not installed");
    if (captionFontFamily().isEmpty()) QSKIP("this build has no captions' font");
    applyApplicationFont(*qApp);
    applyApplicationStyle(*qApp);
  }

  // First of all, while nothing has asked for the installed font: a character missing from the captions'
  // font, or a look whose families do not fall back to it, would load the collection.
  void windowNeverReadsTheCollection() {
    QCOMPARE(QFontInfo(QApplication::font()).family(), captionFontFamily());
    const QRawFont captions = QRawFont::fromFont(QApplication::font());
    QString missing;
    for (const QString& text : AllTableTexts())
      for (const QChar c : text)
        if (!c.isSpace() && !captions.supportsCharacter(c) && !missing.contains(c)) missing += c;
    QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("not in the captions' font: ") + missing));

    testsupport::UiRig rig;
    MainWindow& w = rig.window();
    // Looks of their own families (the title's, the value panes' monospace) showing Chinese.
    for (const char* role : {"title", "pane"}) {
      auto* label = new QLabel(QStringLiteral("模式 音乐"), &w);
      label->setProperty("role", QString::fromLatin1(role));
      label->show();
    }
    QTabWidget* pages = w.views().sheets.pages;
    for (int language : {1, 0}) {
      rig.program().languageSwitch.SwitchLanguage(language);
      for (int i = 0; i < pages->count(); ++i) {
        pages->setCurrentIndex(i);
        QVERIFY(!w.grab().isNull());
      }
    }
    QVERIFY2(!Mapped(QStringLiteral("wqy-microhei")), "the window read the installed collection");
  }

  void drawsAsTheInstalledFont_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("bold");
    QTest::newRow("chinese") << QStringLiteral("音乐 麦克风 效果 输出 高级均衡 动态均衡") << false;
    QTest::newRow("chinese bold") << QStringLiteral("压限启动电平 压缩比例 模式切换为") << true;
    QTest::newRow("english") << QStringLiteral("Music Microphone Output Limit Level Ratio") << false;
    QTest::newRow("figures and units") << QStringLiteral("-12.5dB 1.25kHz Q 4.30 100% ←→") << false;
    QTest::newRow("english bold") << QStringLiteral("Load Mode to MF2?") << true;
  }
  void drawsAsTheInstalledFont() {
    QFETCH(QString, text);
    QFETCH(bool, bold);
    const QImage cut = Draw(FontOf(captionFontFamily(), bold), text);
    const QImage installed = Draw(FontOf(kWenQuanYi, bold), text);
    QCOMPARE(QFontInfo(FontOf(kWenQuanYi, bold)).family(), kWenQuanYi);
    QVERIFY(cut != Draw(FontOf(captionFontFamily(), bold), QString()));  // something was drawn
    QCOMPARE(cut, installed);
  }
};

QTEST_MAIN(AppFontTest)
#include "tst_appfont.moc"
