// The builders hand back what they built: every control the parameter map names is among the controls
// the page builders returned (the page's own) or among those the window's builders registered (the
// panels' own), and nothing the map names is missing or built twice.

#include <QtTest>
#include <set>

#include "model/ParameterMap.h"
#include "ui/ControlRegistry.h"
#include "ui/MainWindow.h"

using namespace sonexa;

class BuildersTest : public QObject {
  Q_OBJECT

 private slots:
  // Missing names are collected first and reported together, so one run shows the whole gap.
  void everyControlOfTheMapWasBuilt() {
    ui::MainWindow window;
    std::set<QString> byPages;
    for (QWidget* w : window.pageBuilderControls()) byPages.insert(w->objectName());
    QStringList missing;
    for (const ControlInfo& info : ControlInfos()) {
      const QString name = QString::fromStdString(info.name);
      // A control owned by a page must come from the page builders. For other owners being
      // registered is not enough: the name must also be absent from the page set, or the map names
      // the wrong owner.
      const bool built = info.owner == ControlOwner::Page
                             ? byPages.count(name) > 0
                             : window.controls().named(name) != nullptr && !byPages.count(name);
      if (!built) missing << name;
    }
    // Walks the list ids by number and relies on FactoryPresets being the last one. A list id
    // added after it would be skipped until this bound is changed.
    for (int list = 0; list <= static_cast<int>(ControlListId::FactoryPresets); ++list)
      for (const std::string& name : ControlList(static_cast<ControlListId>(list)))
        if (!window.controls().named(QString::fromStdString(name))) missing << QString::fromStdString(name);
    QVERIFY2(missing.isEmpty(),
             qPrintable(QStringLiteral("not built: ") + missing.join(QStringLiteral(", "))));
    QCOMPARE(window.controls().duplicates(), QStringList());
  }

  void sheetsHandBackTheirControlsWhenBuiltLater() {
    // With true as the second argument the window leaves some sheets unbuilt, so the microphone
    // and dynamic-EQ controls are not registered yet.
    ui::MainWindow window(nullptr, true);
    const qsizetype shown = window.pageBuilderControls().size();
    QVERIFY(shown > 0);
    QVERIFY(!window.controls().named(QStringLiteral("MicFreEdit1")));
    window.buildSheet(kSheetMicrophone);
    QVERIFY(window.controls().named(QStringLiteral("MicFreEdit1")));
    QVERIFY(!window.controls().named(QStringLiteral("DEQRmsRatioBar3")));
    // Read before buildAllSheets, because the next build replaces the newest controls.
    const qsizetype microphone = window.newestSheetControls().size();
    window.buildAllSheets();
    std::set<QWidget*> handed(window.pageBuilderControls().begin(), window.pageBuilderControls().end());
    QVERIFY(handed.count(window.controls().named(QStringLiteral("MicFreEdit1"))));
    QVERIFY(handed.count(window.controls().named(QStringLiteral("DEQRmsRatioBar3"))));
    // The sizes must add up exactly. If buildAllSheets built the microphone sheet again, its
    // controls would be counted twice.
    QCOMPARE(window.pageBuilderControls().size(), shown + microphone + window.newestSheetControls().size());
  }
};

QTEST_MAIN(BuildersTest)
#include "tst_builders.moc"
