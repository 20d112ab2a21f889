// The automatic EQ section of the measurement panel as an installer uses it: a fit of the page shown on an
// imported measurement draws its prediction and the dashed target beside the measurement, lists the bands
// as the processor will hold them and reports the RMS error, while the model and the line stay untouched;
// Cancel drops it all. Bands in use and bands the user unticks are protected; Apply is one undoable step;
// a preview whose page or EQ changed is dropped; a fit that cannot run says why.

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

#include "autoeq/AutoEq.h"
#include "graph/qt/GraphArea.h"
#include "measure/MeasurementFile.h"
#include "model/PageSelection.h"
#include "model/ValueTables.h"
#include "presets/EqImport.h"
#include "support/UiRig.h"

using namespace sonexa;
using testsupport::UiRig;

namespace {

// A room: 80 dB with a 6 dB mode at 100 Hz and a 4 dB dip at 250 Hz.
double RoomDb(double hz) {
  return 80 + 6 * std::exp(-std::pow(std::log2(hz / 100), 2) * 8) -
         4 * std::exp(-std::pow(std::log2(hz / 250), 2) * 6);
}

measure::Measurement Room(const char* name = "living room") {
  measure::Measurement m;
  m.name = name;
  for (int i = 0; i <= 480; ++i) {
    const double f = 20 * std::exp2(i / 48.0);
    m.frequencyHz.push_back(f);
    m.magnitudeDb.push_back(RoomDb(f));
  }
  return m;
}

QString WriteRoomFile(const QTemporaryDir& dir) {
  const QString path = dir.filePath(QStringLiteral("living room.txt"));
  QFile f(path);
  f.open(QIODevice::WriteOnly);
  f.write("* Freq(Hz) SPL(dB)\n");
  const measure::Measurement m = Room();
  for (std::size_t i = 0; i < m.frequencyHz.size(); ++i)
    f.write(QByteArray::number(m.frequencyHz[i], 'f', 3) + " " +
            QByteArray::number(m.magnitudeDb[i], 'f', 3) + "\n");
  return path;
}

// Pixels near the colour (curves are anti-aliased).
int CountColour(const QImage& image, const QColor& colour) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (const QColor c(image.pixel(x, y)); std::abs(c.red() - colour.red()) < 30 &&
                                             std::abs(c.green() - colour.green()) < 30 &&
                                             std::abs(c.blue() - colour.blue()) < 30)
        ++n;
  return n;
}

// The level of a drawn curve at the first point at or above hz.
double LevelAt(const graph::BackgroundCurve& curve, double hz) {
  for (const QPointF& p : curve.points)
    if (p.x() >= hz) return p.y();
  return 1e9;
}

// The raw fields of band `band` of the page bound at `block` as the device image holds them.
EqBand DeviceBand(UiRig& rig, int block, int band) {
  const presets::EqPage* page = presets::FindEqPage(block);
  const auto word = [&](int field) {
    return rig.image().deviceAt(DeviceAddress(page->bandAddress(band, field), rig.selection()));
  };
  return {word(kEqType), word(kEqFrequency), word(kEqGain), word(kEqPeakQ), word(kEqShelfQ)};
}

// The panel of a rig, opened, with its auto EQ section.
struct Section {
  explicit Section(UiRig& r) : rig(r) {
    rig.press("MeasureBtn");
    panel = rig.program().measure.panel();
  }
  template <typename T = QWidget>
  T* find(const char* name) {
    T* widget = panel->findChild<T*>(QString::fromLatin1(name));
    if (!widget) qFatal("no control %s", name);
    return widget;
  }
  void click(const char* name) { QTest::mouseClick(find<QPushButton>(name), Qt::LeftButton); }
  // Starts the fit and waits for its preview (or refusal).
  bool fit() {
    QSignalSpy done(&rig.program().autoEq, &ui::AutoEqController::fitFinished);
    click("AutoEqBtn");
    return done.count() > 0 || done.wait(10000);
  }
  const QVector<graph::BackgroundCurve>& curves() {
    return rig.program().window.views().graph.area->plot()->backgroundCurves();
  }

  UiRig& rig;
  QDialog* panel = nullptr;
};

}  // namespace

class AutoEqPanelTest : public QObject {
  Q_OBJECT

 private slots:
  void fitPreviewThenCancelChangesNothing() {
    UiRig rig(true, false);
    rig.goOnline();
    QTemporaryDir dir;
    Section s(rig);
    for (const char* name :
         {"AutoEqBox", "AutoEqTargetBox", "AutoEqLowBox", "AutoEqHighBox", "AutoEqBoostBox",
          "AutoEqBandCountBox", "AutoEqShelvesBox", "AutoEqBandList", "AutoEqBtn", "AutoEqApplyBtn",
          "AutoEqCancelBtn", "AutoEqStatusLabel", "AutoEqResultList"})
      s.find(name);
    QCOMPARE(s.find<QSpinBox>("AutoEqLowBox")->value(), 20);
    QCOMPARE(s.find<QSpinBox>("AutoEqHighBox")->value(), 500);
    QCOMPARE(s.find<QDoubleSpinBox>("AutoEqBoostBox")->value(), 3.0);
    // The music page's fifteen bands, all flat after the start: all free.
    auto* bandList = s.find<QListWidget>("AutoEqBandList");
    QCOMPARE(bandList->count(), 15);
    for (int b = 0; b < bandList->count(); ++b) QCOMPARE(bandList->item(b)->checkState(), Qt::Checked);
    QVERIFY(!s.find<QPushButton>("AutoEqBtn")->isEnabled());  // no measurement yet

    rig.chosenFile = WriteRoomFile(dir);
    s.click("MeasureImportBtn");
    QVERIFY(s.find<QPushButton>("AutoEqBtn")->isEnabled());
    QCOMPARE(s.find<QLabel>("AutoEqMeasurementName")->text(), QStringLiteral("living room"));
    const ParameterImage before = rig.image();
    (void)rig.writes();

    QVERIFY(s.fit());
    const autoeq::FitResult* fit = rig.program().autoEq.preview();
    QVERIFY(fit);
    QVERIFY2(fit->rmsAfterDb < 0.5 && fit->rmsBeforeDb > 2.0,
             qPrintable(QStringLiteral("%1 -> %2").arg(fit->rmsBeforeDb).arg(fit->rmsAfterDb)));

    // The graph: the measurement, the dashed target and the prediction, on the measurement's levels: the
    // prediction follows the target where the measurement has its mode.
    QCOMPARE(s.curves().size(), 3);
    const graph::BackgroundCurve& measured = s.curves()[0];
    const graph::BackgroundCurve& target = s.curves()[1];
    const graph::BackgroundCurve& predicted = s.curves()[2];
    QCOMPARE(target.style, Qt::DashLine);
    QCOMPARE(predicted.style, Qt::SolidLine);
    QCOMPARE(predicted.label, QStringLiteral("预测: living room"));
    QVERIFY(predicted.points.size() > 48 * 4);  // 20 .. 500 Hz at 48 points per octave at least
    QVERIFY2(LevelAt(measured, 100) - LevelAt(target, 100) > 4.5,
             qPrintable(QString::number(LevelAt(measured, 100) - LevelAt(target, 100))));
    // The dip at 250 Hz is filled as far as the largest boost allows and the target follows the level the
    // EQ leaves, so it meets the target too; nowhere does the drawn prediction stray from the target by more
    // than the deviation reported.
    for (const double hz : {40.0, 100.0, 250.0, 400.0})
      QVERIFY2(std::fabs(LevelAt(predicted, hz) - LevelAt(target, hz)) < 1.0,
               qPrintable(QString::number(hz)));
    for (qsizetype i = 0; i < predicted.points.size(); ++i)
      QVERIFY(std::fabs(predicted.points[i].y() - target.points[i].y()) <=
              std::fabs(fit->maxDeviationDb) + 1e-6);
    QVERIFY2(fit->maxDeviationHz >= 20 && fit->maxDeviationHz <= 500,
             qPrintable(QString::number(fit->maxDeviationHz)));
    const QImage plot = rig.program().window.views().graph.area->RenderPlot();
    plot.save(QStringLiteral(SONEXA_TEST_OUTPUT "/autoeq-graph.png"));
    QVERIFY2(CountColour(plot, predicted.colour) > 80,
             qPrintable(QString::number(CountColour(plot, predicted.colour))));

    // The proposed bands as the processor will hold them, and the RMS report.
    auto* list = s.find<QTreeWidget>("AutoEqResultList");
    QCOMPARE(list->topLevelItemCount(), int(fit->fittedBands.size()));
    QVERIFY(!fit->fittedBands.empty());
    for (int row = 0; row < list->topLevelItemCount(); ++row) {
      const int b = fit->fittedBands[std::size_t(row)];
      const EqBand& band = fit->bands[std::size_t(b)];
      QCOMPARE(list->topLevelItem(row)->text(0), QString::number(b + 1));
      QCOMPARE(list->topLevelItem(row)->text(2), QString::fromLatin1(frequencyText(band.frequency)) + " Hz");
    }
    const QString status = s.find<QLabel>("AutoEqStatusLabel")->text();
    QVERIFY2(status.contains(QString::number(fit->rmsBeforeDb, 'f', 2)) &&
                 status.contains(QString::number(fit->rmsAfterDb, 'f', 2)),
             qPrintable(status));
    QVERIFY(s.find<QPushButton>("AutoEqApplyBtn")->isEnabled());

    // The fit touched neither the model nor the line.
    QVERIFY(rig.image() == before);
    QCOMPARE(rig.writes(), QList<testsupport::Write>());

    // English, and the pictures of the panel and the window.
    rig.program().languageSwitch.SwitchLanguage(0);
    QCOMPARE(s.find<QGroupBox>("AutoEqBox")->title(), QStringLiteral("Auto EQ"));
    QCOMPARE(s.curves()[2].label, QStringLiteral("Predicted: living room"));
    QVERIFY2(s.find<QLabel>("AutoEqStatusLabel")->text().startsWith(QStringLiteral("RMS error")),
             qPrintable(s.find<QLabel>("AutoEqStatusLabel")->text()));
    QCoreApplication::processEvents();
    s.panel->adjustSize();
    QCoreApplication::processEvents();
    s.panel->grab().save(QStringLiteral(SONEXA_TEST_OUTPUT "/autoeq-panel.png"));
    rig.window().grab().save(QStringLiteral(SONEXA_TEST_OUTPUT "/autoeq-window.png"));

    // Cancel: the preview goes, and still nothing was stored or sent.
    s.click("AutoEqCancelBtn");
    QVERIFY(!rig.program().autoEq.preview());
    QCOMPARE(s.curves().size(), 1);
    QCOMPARE(list->topLevelItemCount(), 0);
    QVERIFY(!s.find<QPushButton>("AutoEqApplyBtn")->isEnabled());
    QVERIFY(rig.image() == before);
    QCOMPARE(rig.writes(), QList<testsupport::Write>());
    QCOMPARE(rig.program().history.stack().count(), 0);
  }

  // A band in use starts protected, a band the user unticks stays protected, and neither changes.
  void bandsInUseAndUntickedBandsAreProtected() {
    UiRig rig(true, false);
    const presets::EqPage* page = presets::FindEqPage(0);
    // Band 3 of the music page in use: a peak at 1 kHz, -2 dB.
    const auto at = [&](int field) { return DeviceAddress(page->bandAddress(2, field), rig.selection()); };
    rig.model().storeGroup(
        std::vector<WordValue>{{at(kEqType), 1}, {at(kEqFrequency), 204}, {at(kEqGain), 110}},
        ChangeCause::Edit);
    Section s(rig);
    rig.program().measure.add(Room(), QStringLiteral("L"));
    auto* bandList = s.find<QListWidget>("AutoEqBandList");
    QCOMPARE(bandList->item(2)->checkState(), Qt::Unchecked);
    QCOMPARE(bandList->item(0)->checkState(), Qt::Checked);
    bandList->item(0)->setCheckState(Qt::Unchecked);
    const EqBand first = DeviceBand(rig, 0, 0);
    const EqBand third = DeviceBand(rig, 0, 2);

    QVERIFY(s.fit());
    const autoeq::FitResult* fit = rig.program().autoEq.preview();
    QVERIFY(fit);
    QVERIFY(!fit->fittedBands.empty());
    QVERIFY(fit->bands[0] == first);
    QVERIFY(fit->bands[2] == third);
    for (int b : fit->fittedBands) QVERIFY2(b != 0 && b != 2, qPrintable(QString::number(b)));
    // The user's choice outlasts the fit.
    QCOMPARE(bandList->item(0)->checkState(), Qt::Unchecked);
  }

  // Apply stores the changed words as one step of the history, sends them one by one, and Undo restores
  // the page as it was.
  void applyIsOneUndoableStep() {
    UiRig rig(true, false);
    rig.goOnline();
    Section s(rig);
    rig.program().measure.add(Room(), QStringLiteral("L"));
    QVERIFY(s.fit());
    const autoeq::FitResult fit = *rig.program().autoEq.preview();
    const ParameterImage before = rig.image();
    (void)rig.writes();

    s.click("AutoEqApplyBtn");
    QVERIFY(!rig.program().autoEq.preview());
    QCOMPARE(s.curves().size(), 1);
    QCOMPARE(rig.program().history.stack().count(), 1);
    QVERIFY2(rig.program().history.undoText().contains(QStringLiteral("自动均衡")),
             qPrintable(rig.program().history.undoText()));
    for (std::size_t b = 0; b < fit.bands.size(); ++b)
      QVERIFY2(DeviceBand(rig, 0, int(b)) == fit.bands[b], qPrintable(QString::number(b)));
    rig.holdTicks(400);
    const QList<testsupport::Write> sent = rig.writes();
    QVERIFY(!sent.isEmpty());
    for (const testsupport::Write& w : sent) QCOMPARE(rig.image().deviceAt(w.first), w.second);
    // The bands now in use are protected for the next fit.
    for (int b : fit.fittedBands)
      QCOMPARE(s.find<QListWidget>("AutoEqBandList")->item(b)->checkState(), Qt::Unchecked);

    rig.program().history.undo();
    QVERIFY(rig.image() == before);
    QCOMPARE(s.find<QListWidget>("AutoEqBandList")->item(fit.fittedBands.front())->checkState(), Qt::Checked);
  }

  // A preview that no longer matches the page is dropped, so Apply cannot write over other bands.
  void previewIsDroppedWhenThePageChanges_data() {
    QTest::addColumn<QString>("change");
    QTest::newRow("a band edited") << "edit";
    QTest::newRow("another page shown") << "page";
  }
  void previewIsDroppedWhenThePageChanges() {
    QFETCH(QString, change);
    UiRig rig(true, false);
    Section s(rig);
    rig.program().measure.add(Room(), QStringLiteral("L"));
    QVERIFY(s.fit());
    QVERIFY(rig.program().autoEq.preview());
    if (change == "edit") {
      const presets::EqPage* page = presets::FindEqPage(0);
      rig.model().store(page->bandAddress(14, kEqGain), 130);
    } else {
      rig.press("FormMICATabBtn");
    }
    QVERIFY(!rig.program().autoEq.preview());
    QCOMPARE(s.curves().size(), 1);
    QVERIFY(!s.find<QPushButton>("AutoEqApplyBtn")->isEnabled());
    QCOMPARE(s.find<QLabel>("AutoEqStatusLabel")->text(),
             rig.program().language.text(ui::UiText::AutoEqPageChanged));
  }

  // The target chosen is the dashed line: its shape (the fit levels it to the measurement) follows the
  // house curve's four numbers or the target file.
  void targetIsTheDashedLine_data() {
    QTest::addColumn<int>("kind");  // the AutoEqTargetBox entry
    QTest::newRow("flat") << int(autoeq::TargetKind::Flat);
    QTest::newRow("house curve: 8 dB below 80 Hz, 1 dB per octave above 200 Hz")
        << int(autoeq::TargetKind::House);
    QTest::newRow("target file") << int(autoeq::TargetKind::File);
  }
  void targetIsTheDashedLine() {
    QFETCH(int, kind);
    UiRig rig(true, false);
    QTemporaryDir dir;
    Section s(rig);
    rig.program().measure.add(Room(), QStringLiteral("L"));
    s.find<QSpinBox>("AutoEqHighBox")->setValue(2000);
    s.find<QComboBox>("AutoEqTargetBox")->setCurrentIndex(kind);
    autoeq::Target expected;
    expected.kind = autoeq::TargetKind(kind);
    if (expected.kind == autoeq::TargetKind::House) {
      s.find<QDoubleSpinBox>("AutoEqBassBox")->setValue(8);
      s.find<QSpinBox>("AutoEqBassHzBox")->setValue(80);
      s.find<QDoubleSpinBox>("AutoEqTrebleBox")->setValue(1);
      s.find<QSpinBox>("AutoEqTrebleHzBox")->setValue(200);
      expected.house = {8, 80, 1, 200};
    } else if (expected.kind == autoeq::TargetKind::File) {
      rig.chosenFile = dir.filePath(QStringLiteral("target.txt"));
      QFile f(rig.chosenFile);
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write("20 5\n50 5\n150 0\n1000 0\n4000 -3\n");
      f.close();
      s.click("AutoEqTargetFileBtn");
      QCOMPARE(s.find<QLabel>("AutoEqTargetFileName")->text(), QStringLiteral("target.txt"));
      expected.file = *measure::ReadMeasurementFile(rig.chosenFile.toStdString()).measurement;
    }
    QVERIFY(s.find<QWidget>("AutoEqHouseRow")->isVisibleTo(s.panel) ==
            (expected.kind == autoeq::TargetKind::House));
    QVERIFY(s.find<QWidget>("AutoEqFileRow")->isVisibleTo(s.panel) ==
            (expected.kind == autoeq::TargetKind::File));
    QVERIFY(s.fit());
    QVERIFY(rig.program().autoEq.preview());
    const graph::BackgroundCurve& target = s.curves()[1];
    QCOMPARE(target.style, Qt::DashLine);
    if (expected.kind == autoeq::TargetKind::House) {
      QCoreApplication::processEvents();
      s.panel->adjustSize();
      QCoreApplication::processEvents();
      s.panel->grab().save(QStringLiteral(SONEXA_TEST_OUTPUT "/autoeq-panel-house.png"));
    }
    for (const auto& [low, high] :
         {std::pair{30.0, 1500.0}, std::pair{60.0, 400.0}, std::pair{100.0, 1000.0}}) {
      const double drawn = LevelAt(target, low) - LevelAt(target, high);
      // The drawn point lies at or just above the frequency asked for.
      const auto shapeNear = [&](double hz) {
        for (const QPointF& p : target.points)
          if (p.x() >= hz) return autoeq::TargetShapeDb(expected, p.x());
        return 1e9;
      };
      QVERIFY2(std::fabs(drawn - (shapeNear(low) - shapeNear(high))) < 0.02,
               qPrintable(QStringLiteral("%1 .. %2 Hz: %3").arg(low).arg(high).arg(drawn)));
    }
  }

  // A fit the request does not allow says why in the status and leaves no preview.
  void fitProblemIsReported_data() {
    QTest::addColumn<int>("low");
    QTest::addColumn<int>("high");
    QTest::addColumn<double>("measuredUpTo");
    QTest::addColumn<int>("problem");
    QTest::newRow("low above high") << 500 << 100 << 20000.0 << int(ui::UiText::AutoEqProblemBadRange);
    QTest::newRow("range beyond the measurement")
        << 5000 << 20000 << 1000.0 << int(ui::UiText::AutoEqProblemRangeNotMeasured);
  }
  void fitProblemIsReported() {
    QFETCH(int, low);
    QFETCH(int, high);
    QFETCH(double, measuredUpTo);
    QFETCH(int, problem);
    UiRig rig(true, false);
    Section s(rig);
    measure::Measurement m = Room();
    while (m.frequencyHz.back() > measuredUpTo) {
      m.frequencyHz.pop_back();
      m.magnitudeDb.pop_back();
    }
    rig.program().measure.add(m, QStringLiteral("L"));
    s.find<QSpinBox>("AutoEqLowBox")->setValue(low);
    s.find<QSpinBox>("AutoEqHighBox")->setValue(high);
    QVERIFY(s.fit());
    QVERIFY(!rig.program().autoEq.preview());
    QCOMPARE(s.find<QLabel>("AutoEqStatusLabel")->text(), rig.program().language.text(ui::UiText(problem)));
    QVERIFY(!s.find<QPushButton>("AutoEqApplyBtn")->isEnabled());
    QVERIFY(s.find<QPushButton>("AutoEqBtn")->isEnabled());
    QCOMPARE(s.curves().size(), 1);
  }

  // AutoEqBtn is disabled while a fit cannot run, and the status says why.
  void fitIsRefusedWithAReason_data() {
    QTest::addColumn<QString>("setup");
    QTest::addColumn<int>("reason");
    QTest::newRow("no measurement chosen") << "none" << int(ui::UiText::AutoEqChooseMeasurement);
    QTest::newRow("outputs under automatic control")
        << "automatic" << int(ui::UiText::AutoEqOutputsAutomatic);
    QTest::newRow("every band protected") << "protected" << int(ui::UiText::AutoEqAllProtected);
    QTest::newRow("target file not chosen") << "file" << int(ui::UiText::AutoEqNoTargetFile);
  }
  void fitIsRefusedWithAReason() {
    QFETCH(QString, setup);
    QFETCH(int, reason);
    UiRig rig(true, false);
    Section s(rig);
    if (setup != "none") rig.program().measure.add(Room(), QStringLiteral("L"));
    if (setup == "automatic") rig.press("FormMAINTabBtn");
    if (setup == "protected") {
      auto* list = s.find<QListWidget>("AutoEqBandList");
      for (int b = 0; b < list->count(); ++b) list->item(b)->setCheckState(Qt::Unchecked);
    }
    if (setup == "file") s.find<QComboBox>("AutoEqTargetBox")->setCurrentIndex(2);
    const QString why = rig.program().language.text(ui::UiText(reason));
    QVERIFY(!s.find<QPushButton>("AutoEqBtn")->isEnabled());
    QCOMPARE(s.find<QLabel>("AutoEqStatusLabel")->text(), why);
    QCOMPARE(s.find<QPushButton>("AutoEqBtn")->toolTip(), why);
    // The fit does not start even when asked directly.
    rig.program().autoEq.fit();
    QVERIFY(!rig.program().autoEq.fitting());
    QVERIFY(!rig.program().autoEq.preview());
  }
};

QTEST_MAIN(AutoEqPanelTest)
#include "tst_autoeqpanel.moc"
