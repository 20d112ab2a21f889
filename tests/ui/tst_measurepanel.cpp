// The measurement panel as an installer uses it: MeasureBtn opens it beside the graph; imported files join
// the list and are drawn behind the EQ curve in their colour with a legend; a damaged file is refused
// with its line; measurements are renamed, hidden, saved and deleted; the texts follow the language; a
// sweep that the level check refuses says why and keeps nothing (on the private PulseAudio).

#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

#include "graph/qt/GraphArea.h"
#include "measure/MeasurementFile.h"
#include "support/UiRig.h"

using testsupport::UiRig;

namespace {

QString Write(const QTemporaryDir& dir, const QString& name, const QByteArray& text) {
  const QString path = dir.filePath(name);
  QFile f(path);
  f.open(QIODevice::WriteOnly);
  f.write(text);
  return path;
}

// A room response: a 6 dB bump around 100 Hz on a level of 80 dB.
QByteArray RoomFile() {
  QByteArray text = "* Measurement data\n* Freq(Hz) SPL(dB) Phase(degrees)\n";
  for (int i = 0; i <= 480; ++i) {
    const double f = 20 * std::exp2(i / 48.0);
    const double db = 80 + 6 * std::exp(-std::pow(std::log2(f / 100), 2) * 4);
    text += QByteArray::number(f, 'f', 3) + " " + QByteArray::number(db, 'f', 2) + " 0\n";
  }
  return text;
}

// Pixels near the colour (the curve is anti-aliased).
int CountColour(const QImage& image, const QColor& colour) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (const QColor c(image.pixel(x, y)); std::abs(c.red() - colour.red()) < 40 &&
                                             std::abs(c.green() - colour.green()) < 40 &&
                                             std::abs(c.blue() - colour.blue()) < 40)
        ++n;
  return n;
}

}  // namespace

class MeasurePanelTest : public QObject {
  Q_OBJECT

 private slots:
  void importShowRenameHideSaveDelete() {
    UiRig rig(true, false);
    QTemporaryDir dir;
    rig.press("MeasureBtn");
    QDialog* panel = rig.program().measure.panel();
    QVERIFY(panel && panel->isVisible());
    QCOMPARE(panel->windowTitle(), QStringLiteral("房间测量"));
    for (const char* name :
         {"MeasureOutputBox", "MeasureInputBox", "MeasureLengthBox", "MeasureLevelBox", "MeasureAveragesBox",
          "MeasureCalibrationBtn", "MeasureStartBtn", "MeasurePinkBtn", "MeasureAnalyserBtn",
          "MeasureKeepBtn", "MeasureSmoothingBox", "MeasureAlignBox", "MeasureList", "MeasureImportBtn",
          "MeasureSaveBtn", "MeasureDeleteBtn"})
      QVERIFY2(panel->findChild<QWidget*>(name), name);

    // Import: the list shows it and the graph draws it behind the curve, aligned to 0 dB at 500 Hz - 2 kHz.
    rig.chosenFile = Write(dir, "living room.txt", RoomFile());
    QTest::mouseClick(panel->findChild<QPushButton*>("MeasureImportBtn"), Qt::LeftButton);
    QCOMPARE(rig.program().measure.entries().size(), std::size_t(1));
    auto* list = panel->findChild<QTreeWidget*>("MeasureList");
    QCOMPARE(list->topLevelItem(0)->text(0), QStringLiteral("living room"));
    sonexa::graph::GraphArea* area = rig.program().window.views().graph.area;
    QCOMPARE(area->plot()->backgroundCurves().size(), 1);
    const auto& curve = area->plot()->backgroundCurves().front();
    QCOMPARE(curve.label, QStringLiteral("living room"));
    const auto near = [&](double hz) {
      for (const QPointF& p : curve.points)
        if (p.x() >= hz) return p.y();
      return 1e9;
    };
    QVERIFY2(std::fabs(near(1000)) < 0.2, qPrintable(QString::number(near(1000))));
    QVERIFY(near(100) > 4 && near(100) < 6.5);
    const QImage plot = area->RenderPlot();
    plot.save(QStringLiteral(SONEXA_TEST_OUTPUT "/measure-graph.png"));
    QVERIFY2(CountColour(plot, curve.colour) > 100,
             qPrintable(QString::number(CountColour(plot, curve.colour))));

    // A damaged file: a message with its line, nothing added.
    rig.chosenFile = Write(dir, "broken.txt", "100 1\n200 2\n150 3\n");
    QTest::mouseClick(panel->findChild<QPushButton*>("MeasureImportBtn"), Qt::LeftButton);
    QCOMPARE(rig.messages.size(), 1);
    QVERIFY2(
        rig.messages.last().contains("broken.txt") && rig.messages.last().contains(QStringLiteral("第3行")),
        qPrintable(rig.messages.last()));
    QCOMPARE(rig.program().measure.entries().size(), std::size_t(1));

    // Rename and hide.
    list->topLevelItem(0)->setText(0, QStringLiteral("seat 1"));
    QCOMPARE(rig.program().measure.entries()[0].measurement.name, std::string("seat 1"));
    QCOMPARE(area->plot()->backgroundCurves().front().label, QStringLiteral("seat 1"));
    list->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    QVERIFY(area->plot()->backgroundCurves().isEmpty());
    list->topLevelItem(0)->setCheckState(0, Qt::Checked);

    // Save: the text form, read back whole.
    list->setCurrentItem(list->topLevelItem(0));
    rig.chosenFile = dir.filePath("saved.txt");
    QTest::mouseClick(panel->findChild<QPushButton*>("MeasureSaveBtn"), Qt::LeftButton);
    const auto back = sonexa::measure::ReadMeasurementFile(rig.chosenFile.toStdString());
    QVERIFY(back.ok());
    QCOMPARE(back.measurement->frequencyHz.size(), std::size_t(481));

    // English, then the screenshot of the window with its panel.
    rig.program().languageSwitch.SwitchLanguage(0);
    QCOMPARE(panel->windowTitle(), QStringLiteral("Room measurement"));
    QCOMPARE(panel->findChild<QPushButton*>("MeasureStartBtn")->text(), QStringLiteral("Measure"));
    panel->adjustSize();
    panel->grab().save(QStringLiteral(SONEXA_TEST_OUTPUT "/measure-panel.png"));
    rig.window().grab().save(QStringLiteral(SONEXA_TEST_OUTPUT "/measure-window.png"));

    // Delete.
    QTest::mouseClick(panel->findChild<QPushButton*>("MeasureDeleteBtn"), Qt::LeftButton);
    QVERIFY(rig.program().measure.entries().empty());
    QVERIFY(area->plot()->backgroundCurves().isEmpty());
  }

  void sweepRefusedByTheLevelCheckKeepsNothing() {
    if (qEnvironmentVariableIsEmpty("PULSE_SERVER"))
      QSKIP("no PulseAudio server (scripts/test.sh starts one)");
    UiRig rig(true, false);
    rig.program().languageSwitch.SwitchLanguage(0);
    rig.press("MeasureBtn");
    QDialog* panel = rig.program().measure.panel();
    auto* output = panel->findChild<QComboBox*>("MeasureOutputBox");
    auto* input = panel->findChild<QComboBox*>("MeasureInputBox");
    output->setCurrentIndex(output->findData(QStringLiteral("sonexa_null")));
    input->setCurrentIndex(input->findData(QStringLiteral("sonexa_sine")));
    QVERIFY(output->currentIndex() > 0 && input->currentIndex() > 0);
    panel->findChild<QDoubleSpinBox*>("MeasureLengthBox")->setValue(1);
    QTest::mouseClick(panel->findChild<QPushButton*>("MeasureStartBtn"), Qt::LeftButton);
    // The sine source sounds the same before and during the sweep.
    QTRY_COMPARE_WITH_TIMEOUT(rig.messages.size(), 1, 15000);
    QVERIFY2(rig.messages.first().contains("within 10 dB of the noise floor"),
             qPrintable(rig.messages.first()));
    QVERIFY(rig.program().measure.entries().empty());
    QCOMPARE(panel->findChild<QPushButton*>("MeasureStartBtn")->text(), QStringLiteral("Measure"));
  }
};

QTEST_MAIN(MeasurePanelTest)
#include "tst_measurepanel.moc"
