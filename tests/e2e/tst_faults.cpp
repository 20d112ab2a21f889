// The program against a simulated processor that misbehaves: lost acknowledgements, spoilt frames, answers
// dribbling in byte by byte, silence, a line that vanishes, a burst of edits and a preset load left
// unanswered. Each case ends as the user would see it: the download complete or the loss reported, the
// window still answering and every setting the user made still in the PC's image.

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSlider>
#include <QTimer>
#include <QtTest>
#include <algorithm>
#include <memory>

#include "ProgramRig.h"
#include "model/EqDefaults.h"

using namespace sonexa;
using e2e::ProgramRig;

namespace {

using Write = QPair<int, int>;  // device address, raw value

// The first few places where the PC's device image and stores differ from the processor (data blocks,
// the registers a download reads, preset names, passwords); empty when they agree.
QString Differences(const ParameterImage& image, const DeviceStores& stores,
                    const device::SimulatedProcessor& proc) {
  QStringList out;
  for (int b = 0; b < kDataBlockCount; ++b)
    for (int i = 0; i < BlockSizeTable[static_cast<std::size_t>(b)]; ++i)
      if (image.device(b, i) != proc.word(b, i))
        out << QStringLiteral("block %1 index %2: PC %3, processor %4")
                   .arg(b)
                   .arg(i)
                   .arg(image.device(b, i))
                   .arg(proc.word(b, i));
  for (int r : {1, 2, 3, 4, 8, 20})
    if (image.device(kControlBlock, r) != proc.word(kControlBlock, r))
      out << QStringLiteral("register %1: PC %2, processor %3")
                 .arg(r)
                 .arg(image.device(kControlBlock, r))
                 .arg(proc.word(kControlBlock, r));
  for (int k = 0; k < kPresetCount; ++k)
    if (stores.PresetNames[static_cast<std::size_t>(k)] != proc.preset(k).name)
      out << QStringLiteral("preset name %1: PC \"%2\", processor \"%3\"")
                 .arg(k)
                 .arg(QString::fromStdString(stores.PresetNames[static_cast<std::size_t>(k)]),
                      QString::fromStdString(proc.preset(k).name));
  if (stores.SystemPassword != proc.systemPassword() || stores.PanelPassword != proc.panelPassword())
    out << QStringLiteral("passwords");
  if (out.size() > 5) out = out.mid(0, 5) << QStringLiteral("...");
  return out.join(QStringLiteral("; "));
}

QString StartFailure(ProgramRig& rig) {
  const auto& c = rig.processor().counters();
  return rig.messages.join(QLatin1Char(';')) +
         QStringLiteral(" connects %1 acks %2 frames %3 port %4 open %5")
             .arg(c.connects)
             .arg(c.acksSent)
             .arg(c.framesReceived)
             .arg(rig.program->link.serialPort().portName())
             .arg(rig.program->link.serialPort().IsOpen());
}

// An EQ reset stores its EQ as one group and writes every word of it, changed or not: the words it will
// send, in order, for the EQ the page shows.
void ExpectReset(QList<Write>& edits, const ParameterModel& model) {
  const SelectionState& s = model.selection();
  int block = model.page().PageBlock;
  if (block == 2) block = s.CurrentMicBlock;
  if (block == 4) block = s.CurrentEffectBlock;
  if (block == 6) block = s.CurrentOutputBlock;
  if (block == 25) block = s.CurrentHiddenBlock;
  for (const WordValue& w : EqResetWords(block, s)) edits.append({w.at, w.value});
}

QString Differences(ProgramRig& rig) {
  return Differences(rig.program->model.image(), rig.program->model.stores(), rig.processor());
}

// Every write the program makes through its write path, as the device address and value stored.
class EditLog {
 public:
  explicit EditLog(ParameterModel& model) : model_(model) {
    id_ = model.Subscribe([this](const ModelChange& c) {
      if (c.kind == ChangeKind::Parameter)
        edits.append({DeviceAddress(c.address, model_.selection()), c.value});
    });
  }
  ~EditLog() { model_.Unsubscribe(id_); }
  EditLog(const EditLog&) = delete;
  EditLog& operator=(const EditLog&) = delete;

  QList<Write> edits;

 private:
  ParameterModel& model_;
  int id_ = 0;
};

// The writes with immediate repeats of the same frame (a write sent again for a lost acknowledgement)
// left out.
QList<Write> WithoutRepeats(const QList<Write>& writes) {
  QList<Write> out;
  for (const Write& w : writes)
    if (out.isEmpty() || out.last() != w) out.append(w);
  return out;
}

// The music page's EQ gain bars, band 1 first.
QList<QSlider*> GainBars(ProgramRig& rig) {
  rig.press("FormMusTabBtn");
  QList<QSlider*> bars;
  const QRegularExpression name(QStringLiteral("^MusEQGainBar(\\d+)$"));
  for (QSlider* bar : rig.program->window.findChildren<QSlider*>())
    if (name.match(bar->objectName()).hasMatch()) bars.append(bar);
  std::sort(bars.begin(), bars.end(), [&](QSlider* a, QSlider* b) {
    return name.match(a->objectName()).captured(1).toInt() < name.match(b->objectName()).captured(1).toInt();
  });
  return bars;
}

// Drags the music gain bars `count` times, band after band, each time to a value the bar does not hold.
void DragGainBars(const QList<QSlider*>& bars, int count) {
  for (int k = 0; k < count; ++k) {
    QSlider* bar = bars[k % bars.size()];
    const int span = bar->maximum() - bar->minimum() + 1;
    int value = bar->minimum() + (k * 37 + 11) % span;
    if (value == bar->value()) value = bar->minimum() + (value - bar->minimum() + 1) % span;
    bar->setValue(value);
  }
}

// What the window showed when the first message box came up: the message, the status label and whether
// the link still counted as online.
struct LossReport {
  QString message;
  QString label;
  bool online = true;
};

// Records the first message box of the program together with the state around it.
std::shared_ptr<LossReport> WatchFirstMessage(ProgramRig& rig) {
  auto report = std::make_shared<LossReport>();
  auto* label = rig.find<QLabel>("LinkLabel");
  rig.program->dialogs.informSink = [&rig, report, label](const QString& text, const QString&) {
    if (rig.messages.isEmpty()) *report = {text, label->text(), rig.online()};
    rig.messages.append(text);
  };
  return report;
}

// How the processor is lost: it falls silent, or its line (the pseudo-terminal) goes away.
enum class Fault { Silence, LineClosed };

// Makes the processor fall silent, or closes its line, once it has taken `frames` more frames from now.
void StrikeAfter(ProgramRig& rig, Fault fault, int frames) {
  device::SimulatorHost* host = rig.host.get();
  const int at = host->processor().counters().framesReceived + frames;
  if (fault == Fault::Silence) {
    host->processor().faults().silentAfterFrames = at;
    return;
  }
  auto done = std::make_shared<bool>(false);
  QObject::connect(host, &device::SimulatorHost::bytesReceived, host, [host, at, done] {
    if (*done || host->processor().counters().framesReceived < at) return;
    *done = true;
    // Not from inside the host's own read handler.
    QTimer::singleShot(0, host, [host] { host->stop(); });
  });
}

}  // namespace

Q_DECLARE_METATYPE(Fault)

class FaultsEndToEnd : public QObject {
  Q_OBJECT

 private slots:
  // Frames spoilt on the line during the download are dropped and their blocks asked for again; the
  // download completes with the PC holding exactly what the processor holds.
  void spoiltFramesMidDownload_data() {
    QTest::addColumn<int>("every");
    QTest::addColumn<int>("wordsPerFrame");
    QTest::newRow("every 5th data frame spoilt") << 5 << 125;
    // Every block then comes in two to five frames, and a spoilt one may be any of them.
    QTest::newRow("every 13th spoilt, blocks in frames of 40 words") << 13 << 40;
  }
  void spoiltFramesMidDownload() {
    QFETCH(int, every);
    QFETCH(int, wordsPerFrame);
    device::SimulatorSettings settings;
    settings.faults.corruptEvery = every;
    settings.maxWordsPerFrame = wordsPerFrame;
    linke2e::Rig rig(settings);
    rig.linkBtn->click();
    QTRY_VERIFY_WITH_TIMEOUT(rig.Online() || !rig.messages.isEmpty(), 60000);
    QCOMPARE(rig.messages.size(), 0);
    const auto& proc = rig.host->processor();
    QVERIFY(proc.counters().framesCorrupted > 0);
    QVERIFY2(proc.counters().blockReads > kDataBlockCount, "no block was asked for again");
    QCOMPARE(Differences(rig.image(), rig.stores(), proc), QString());
    QCOMPARE(rig.linkLabel->text(), QStringLiteral("设备已连接"));
    QCOMPARE(proc.counters().protocolErrors(), 0);
  }

  // Answers that reach the PC one byte at a time, with pauses, on the sequencer's own pace.
  void answersInOneBytePieces() {
    device::SimulatorSettings settings;
    settings.faults.chunkMaxBytes = 1;
    settings.faults.chunkGapMs = 2;
    linke2e::Rig rig(settings);
    rig.form->sequencerTimer()->setInterval(kSequencerIntervalMs);
    rig.linkBtn->click();
    QTRY_VERIFY_WITH_TIMEOUT(rig.Online() || !rig.messages.isEmpty(), 60000);
    QCOMPARE(rig.messages.size(), 0);
    QCOMPARE(Differences(rig.image(), rig.stores(), rig.host->processor()), QString());
    // Edits are acknowledged the same way and all of them land.
    for (int v = 0; v < 20; ++v) rig.form->pipeline().SetParameterPaced(MakeAddress(0, v % 7), 100 + v);
    QTRY_COMPARE_WITH_TIMEOUT(int(rig.host->processor().word(0, 19 % 7)), 119, 10000);
    QCOMPARE(Differences(rig.image(), rig.stores(), rig.host->processor()), QString());
    QVERIFY(rig.Online());
  }

  // Lost acknowledgements while a run of writes waits: the unacknowledged write is sent again, the run
  // goes on in order and the processor ends with every last value.
  void droppedAcknowledgementsOnline_data() {
    QTest::addColumn<int>("every");
    QTest::newRow("every 3rd acknowledgement lost") << 3;
    QTest::newRow("every 7th acknowledgement lost") << 7;
  }
  void droppedAcknowledgementsOnline() {
    QFETCH(int, every);
    ProgramRig rig;
    QVERIFY2(rig.start(), qPrintable(StartFailure(rig)));
    rig.program->link.holdTimer()->setInterval(4);
    rig.press("FormEFFTabBtn");
    EditLog log(rig.program->model);
    rig.processor().faults().dropAckEvery = every;
    ExpectReset(log.edits, rig.program->model);
    rig.press("EQResetBtn");  // 35 writes, one per acknowledgement
    QCOMPARE(log.edits.size(), 35);
    QTRY_VERIFY_WITH_TIMEOUT(WithoutRepeats(rig.writes()).size() == log.edits.size(), 30000);
    QVERIFY(rig.settle());
    const QList<Write> writes = rig.writes();
    QCOMPARE(WithoutRepeats(writes), log.edits);
    QVERIFY2(writes.size() > log.edits.size(), "no write was sent again");
    QVERIFY(rig.processor().counters().acksDropped > 0);
    QCOMPARE(Differences(rig), QString());
    QVERIFY(rig.online());
    QCOMPARE(rig.messages, QStringList());
  }

  // 200 drags of the gain bars in one burst: every one reaches the processor, in order, and afterwards
  // the processor holds what the PC holds.
  void burstOfEdits_data() {
    QTest::addColumn<bool>("behindReset");
    QTest::addColumn<int>("dropAckEvery");
    QTest::addColumn<int>("pieceBytes");
    QTest::newRow("on a free line") << false << 0 << 0;
    QTest::newRow("queued behind an EQ reset") << true << 0 << 0;
    QTest::newRow("queued, every 25th acknowledgement lost") << true << 25 << 0;
    QTest::newRow("queued, acknowledgements in 1-byte pieces") << true << 0 << 1;
  }
  void burstOfEdits() {
    QFETCH(bool, behindReset);
    QFETCH(int, dropAckEvery);
    QFETCH(int, pieceBytes);
    ProgramRig rig;
    QVERIFY2(rig.start(), qPrintable(StartFailure(rig)));
    rig.program->link.holdTimer()->setInterval(4);
    const QList<QSlider*> bars = GainBars(rig);
    QCOMPARE(bars.size(), EqBandCountTable[0]);
    rig.processor().faults().dropAckEvery = dropAckEvery;
    rig.processor().faults().chunkMaxBytes = pieceBytes;
    EditLog log(rig.program->model);
    if (behindReset) {
      ExpectReset(log.edits, rig.program->model);
      rig.press("EQResetBtn");
    }
    const int resetWrites = static_cast<int>(log.edits.size());
    DragGainBars(bars, 200);
    QCOMPARE(log.edits.size(), resetWrites + 200);
    QTRY_VERIFY_WITH_TIMEOUT(WithoutRepeats(rig.writes()).size() >= log.edits.size(), 60000);
    QVERIFY(rig.settle());
    QCOMPARE(WithoutRepeats(rig.writes()), log.edits);
    QCOMPARE(Differences(rig), QString());
    QVERIFY(rig.online());
    QCOMPARE(rig.messages, QStringList());
    QCOMPARE(rig.processor().counters().protocolErrors(), 0);
  }

  // The processor falls silent, or its line goes, part way through a download that follows the user's
  // edits: the loss is reported as a failed connection, the pages keep showing what they showed and the
  // PC's image keeps every edit.
  void lossMidDownload_data() {
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<int>("frames");
    // The download takes, after the connect frame, 30 block requests, 43 name requests and 9 register reads.
    QTest::newRow("silent in the blocks") << Fault::Silence << 11;
    QTest::newRow("silent in the names") << Fault::Silence << 41;
    QTest::newRow("silent in the registers") << Fault::Silence << 78;
    QTest::newRow("line closed in the blocks") << Fault::LineClosed << 11;
    QTest::newRow("line closed in the names") << Fault::LineClosed << 41;
  }
  void lossMidDownload() {
    QFETCH(Fault, fault);
    QFETCH(int, frames);
    ProgramRig rig;
    QVERIFY2(rig.start(), qPrintable(StartFailure(rig)));
    DragGainBars(GainBars(rig), 15);
    QVERIFY(rig.settle());
    QCOMPARE(Differences(rig), QString());
    const ParameterImage before = rig.program->model.image();
    const auto namesBefore = rig.program->model.stores().PresetNames;

    rig.program->link.LinkBtnClick();  // disconnect
    QVERIFY(!rig.online());
    const auto report = WatchFirstMessage(rig);
    const int framesBefore = rig.processor().counters().framesReceived;
    StrikeAfter(rig, fault, frames);
    rig.program->link.LinkBtnClick();  // search and download again
    QTRY_VERIFY_WITH_TIMEOUT(!rig.messages.isEmpty(), 30000);
    QCOMPARE(report->message, QStringLiteral("连接失败!"));
    QCOMPARE(report->label, QStringLiteral("设备未连接"));
    QVERIFY(!report->online);
    QVERIFY(rig.processor().counters().framesReceived >= framesBefore + frames);
    const ParameterImage& image = rig.program->model.image();
    QVERIFY(image.viewRows() == before.viewRows());
    QVERIFY(image.deviceRows() == before.deviceRows());
    QVERIFY(rig.program->model.stores().PresetNames == namesBefore);

    // The window still takes edits, into both images.
    QSlider* bar = GainBars(rig).first();
    const int value = bar->value() == bar->minimum() ? bar->minimum() + 1 : bar->minimum();
    const ParamAddress address = MakeAddress(0, EqBandAddress(EqBaseTable[0], 0, kEqGain));
    bar->setValue(value);
    QCOMPARE(image.viewAt(address), value);
    QCOMPARE(image.deviceAt(address), value);
  }

  // The processor falls silent, or its line goes, while a loaded parameter file is being uploaded: the
  // failure is reported and the file's values stay in the PC's image, nothing lost.
  void lossMidUpload_data() {
    QTest::addColumn<Fault>("fault");
    QTest::newRow("silent") << Fault::Silence;
    QTest::newRow("line closed") << Fault::LineClosed;
  }
  void lossMidUpload() {
    QFETCH(Fault, fault);
    ProgramRig rig;
    QVERIFY2(rig.start(), qPrintable(StartFailure(rig)));
    DragGainBars(GainBars(rig), 15);
    rig.find<QLineEdit>("FileEdit")->setText(QStringLiteral("show"));
    rig.press("RzBmpButton120");  // save the file
    QVERIFY(rig.messages.isEmpty());
    DragGainBars(GainBars(rig), 7);  // edits after the save, undone by the load
    QVERIFY(rig.settle());

    const auto report = WatchFirstMessage(rig);
    StrikeAfter(rig, fault, 12);
    rig.press("RzBmpButton119");  // load the file and upload it
    QCOMPARE(rig.find<QLabel>("LinkLabel")->text(), QStringLiteral("下载数据..."));
    const ParameterImage loaded = rig.program->model.image();
    QTRY_VERIFY_WITH_TIMEOUT(!rig.messages.isEmpty(), 30000);
    QCOMPARE(report->message, QStringLiteral("连接失败!"));
    QCOMPARE(report->label, QStringLiteral("设备未连接"));
    QVERIFY(!report->online);
    QVERIFY(rig.processor().counters().blockWrites > 0);
    QVERIFY(rig.program->model.image().deviceRows() == loaded.deviceRows());
    QVERIFY(rig.program->model.image().viewRows() == loaded.viewRows());
    // The file itself is still there to load again.
    rig.press("RzBmpButton119");
    QVERIFY(rig.program->model.image().deviceRows() == loaded.deviceRows());
  }

  // The processor falls silent, or its line goes, while the user edits: the link is reported lost and
  // every edit, including those made after the processor stopped listening, stays in the PC's image.
  void lossOnline_data() {
    QTest::addColumn<Fault>("fault");
    QTest::newRow("silent") << Fault::Silence;
    QTest::newRow("line closed") << Fault::LineClosed;
  }
  void lossOnline() {
    QFETCH(Fault, fault);
    ProgramRig rig;
    QVERIFY2(rig.start(), qPrintable(StartFailure(rig)));
    const QList<QSlider*> bars = GainBars(rig);
    QVERIFY(rig.settle());
    ParameterImage expected = rig.program->model.image();
    EditLog log(rig.program->model);
    const auto report = WatchFirstMessage(rig);
    StrikeAfter(rig, fault, 3);
    for (int k = 0; k < 6; ++k) {
      DragGainBars(bars, 2);
      QTest::qWait(50);
    }
    QTRY_VERIFY_WITH_TIMEOUT(!rig.messages.isEmpty(), 30000);
    QCOMPARE(report->message, QStringLiteral("已断开连接!"));
    QCOMPARE(report->label, QStringLiteral("设备未连接"));
    QVERIFY(!report->online);
    for (const Write& w : log.edits) expected.setDeviceAt(w.first, w.second);
    QCOMPARE(log.edits.size(), 12);
    QVERIFY(rig.program->model.image().deviceRows() == expected.deviceRows());
  }

  // A preset load the processor never acknowledges: the window waits "加载中..." through the quiet
  // seconds that would end an ordinary link, and reports the link lost after 51 seconds of hold ticks.
  void unacknowledgedPresetLoad() {
    ProgramRig rig;
    QVERIFY2(rig.start(), qPrintable(StartFailure(rig)));
    rig.program->link.holdTimer()->setInterval(2);
    auto* list = rig.find<QComboBox>("SysModeBox");
    list->setCurrentIndex(5);
    // The line must be free for the load to go out as a preset command: after a keep-alive's answer.
    QVERIFY(rig.settle());
    QTRY_VERIFY_WITH_TIMEOUT(rig.program->link.controller().linkSignals().AckReceived, 2000);
    const auto& counters = rig.processor().counters();
    rig.processor().faults().dropAckEvery = counters.acksSent + counters.acksDropped + 1;  // the next one
    const auto report = WatchFirstMessage(rig);
    int ticks = 0;
    int lossTick = -1;
    QString labelAtOnlineLimit;
    QObject scope;  // ends the counting before the counters go
    QObject::connect(rig.program->link.holdTimer(), &QTimer::timeout, &scope, [&] {
      ++ticks;
      if (ticks == 6 * kHoldTicksPerSecond) labelAtOnlineLimit = rig.find<QLabel>("LinkLabel")->text();
      if (lossTick < 0 && !rig.messages.isEmpty()) lossTick = ticks;
    });
    rig.press("SysLoadModeBtn");
    QCOMPARE(rig.find<QLabel>("LinkLabel")->text(), QStringLiteral("加载中..."));
    QTRY_COMPARE_WITH_TIMEOUT(rig.processor().currentPreset(), 5, 2000);
    QTRY_VERIFY_WITH_TIMEOUT(!rig.messages.isEmpty(), 60000);
    QCOMPARE(labelAtOnlineLimit, QStringLiteral("加载中..."));
    QCOMPARE(lossTick, (kPresetCommandSeconds + 1) * kHoldTicksPerSecond);
    QCOMPARE(report->message, QStringLiteral("已断开连接!"));
    QCOMPARE(report->label, QStringLiteral("设备未连接"));
    QVERIFY(!report->online);
    // The choice stays in the PC's image.
    QCOMPARE(rig.program->model.image().deviceAt(PresetRegister), 5);
    QCOMPARE(rig.processor().counters().acksDropped, 1);
  }
};

QTEST_MAIN(FaultsEndToEnd)
#include "tst_faults.moc"
