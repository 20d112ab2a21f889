// Answer-paced transfers against the simulated processor at line speed (115200 baud, answers no faster
// than the line carries them): a download and a preset reload bring every word, name and register of
// the processor, with the classic timer intervals. The time each took and the time its bytes need on
// the line are printed; the goals on them are measured by scripts/measure.sh, not checked here.

#include <QElapsedTimer>

#include "LinkRig.h"

using namespace sonexa;
using namespace sonexa::link;
using linke2e::Rig;
using sonexa::device::SimulatorSettings;

namespace {

// Milliseconds `bytes` need on a 115200-baud line, 10 bits a byte.
double LineMs(qint64 bytes) {
  return static_cast<double>(bytes) * 10.0 * 1000.0 / 115200.0;
}

void ExpectImageMirrorsProcessor(Rig& rig) {
  const auto& proc = rig.host->processor();
  for (int b = 0; b < kDataBlockCount; ++b)
    for (int i = 0; i < BlockSizeTable[static_cast<std::size_t>(b)]; ++i)
      QVERIFY2(rig.image().device(b, i) == proc.word(b, i), qPrintable(QString("block %1 index %2").arg(b).arg(i)));
  for (int r : {1, 2, 3, 4, 8, 20}) QCOMPARE(rig.image().device(kControlBlock, r), int(proc.word(kControlBlock, r)));
  for (int k = 0; k < kPresetCount; ++k)
    QCOMPARE(rig.stores().PresetNames[static_cast<std::size_t>(k)], proc.preset(k).name);
  QCOMPARE(rig.stores().SystemPassword, proc.systemPassword());
  QCOMPARE(rig.stores().PanelPassword, proc.panelPassword());
  QCOMPARE(proc.counters().protocolErrors(), 0);
}

}  // namespace

class TestLineSpeed : public QObject {
  Q_OBJECT

 private slots:
  void downloadAndPresetReloadAtLineSpeed() {
    SimulatorSettings settings;
    settings.baud = 115200;
    settings.systemPassword = "135790";
    Rig rig(settings, /*fastTimers=*/false);
    rig.form->driver().setPacing(Pacing::Answer);
    qint64 bytesToPc = 0;
    QObject::connect(rig.host.get(), &device::SimulatorHost::bytesSent, rig.host.get(),
                     [&bytesToPc](int n) { bytesToPc += n; });

    QElapsedTimer clock;
    clock.start();
    rig.linkBtn->click();
    QTRY_VERIFY_WITH_TIMEOUT(rig.Online() || !rig.messages.isEmpty(), 30000);
    QVERIFY2(rig.Online(), rig.messages.isEmpty() ? "" : qPrintable(rig.messages[0].first));
    const qint64 downloadMs = clock.elapsed();
    QCOMPARE(rig.form->sequencerTimer()->interval(), 100);
    ExpectImageMirrorsProcessor(rig);
    qInfo("download: %lld ms for %lld bytes to the PC and %lld from it (%.0f ms on the line)", downloadMs,
          bytesToPc, qint64(rig.fromPc.size()), LineMs(bytesToPc + rig.fromPc.size()));

    // A preset load: its acknowledgement reloads the whole memory, answer-paced as well.
    rig.fromPc.clear();
    bytesToPc = 0;
    int refreshes = 0;
    rig.model.Subscribe([&](const ModelChange& c) { refreshes += c.kind == ChangeKind::Everything; });
    clock.restart();
    rig.form->pipeline().SetParameter(PresetRegister, 17);
    QVERIFY(!rig.Online());
    QTRY_VERIFY_WITH_TIMEOUT(rig.Online() || !rig.messages.isEmpty(), 30000);
    QVERIFY(rig.Online());
    const qint64 reloadMs = clock.elapsed();
    QCOMPARE(refreshes, 1);
    QCOMPARE(rig.host->processor().currentPreset(), 17);
    ExpectImageMirrorsProcessor(rig);
    qInfo("preset reload: %lld ms for %lld bytes (%.0f ms on the line)", reloadMs,
          bytesToPc + rig.fromPc.size(), LineMs(bytesToPc + rig.fromPc.size()));
    QVERIFY(rig.messages.isEmpty());
  }

  // The classic pacing still works against the same line.
  void classicPacingAtLineSpeed() {
    SimulatorSettings settings;
    settings.baud = 115200;
    Rig rig(settings);
    rig.form->driver().setPacing(Pacing::Tick);
    rig.Connect();
    ExpectImageMirrorsProcessor(rig);
  }
};

QTEST_MAIN(TestLineSpeed)
#include "tst_linespeed.moc"
