// The link over a real serial port: the link form with its QSerialPort and timers against the
// simulated processor on a pseudo-terminal.

#include "LinkRig.h"
#include "ui/MainWindow.h"
#include "ui/Program.h"

using namespace sonexa;
using namespace sonexa::link;
using linke2e::Rig;
using linke2e::SplitFrames;
using sonexa::device::SimulatorSettings;

// Each test builds its own Rig, so no link state carries over from one case to the next. A test
// first brings the link up, by a click on the link button or through Connect(), and then acts
// through the pipeline, the controller or the simulated processor's fault settings. The QTRY waits
// keep the event loop running, which the port and timers need to make progress. Results are read
// at both ends: the processor's words and counters and the frames captured in fromPc on one side,
// the image, labels, timers and messages on the other.
class TestLinkEndToEnd : public QObject {
  Q_OBJECT

 private slots:
  void downloadMirrorsTheProcessor() {
    SimulatorSettings settings;
    settings.systemPassword = "135790";
    settings.panelPassword = "2468";
    settings.adminMode = 1;
    settings.inputSelect = 2;
    Rig rig(settings);
    // Answers arrive in small pieces.
    rig.host->processor().faults().chunkMaxBytes = 16;
    // With pieces of at most 16 bytes and a gap between them, a longer answer spans several reads:
    // 40 bytes would come as 16, 16 and 8. The receiver has to join them before it can take the
    // frame.
    rig.host->processor().faults().chunkGapMs = 1;
    rig.linkBtn->click();
    QTRY_VERIFY_WITH_TIMEOUT(rig.dialog().isVisible(), 2000);
    // Either outcome ends the wait, so a failed connection shows its own message in the next check
    // instead of running into the 30-second limit.
    QTRY_VERIFY_WITH_TIMEOUT(rig.Online() || !rig.messages.isEmpty(), 30000);
    QVERIFY2(rig.Online(), rig.messages.isEmpty() ? "" : qPrintable(rig.messages[0].first));
    const auto& proc = rig.host->processor();
    for (int b = 0; b < kDataBlockCount; ++b)
      for (int i = 0; i < BlockSizeTable[static_cast<std::size_t>(b)]; ++i)
        QVERIFY2(rig.image().device(b, i) == proc.word(b, i),
                 qPrintable(QString("block %1 index %2").arg(b).arg(i)));
    for (int r : {1, 2, 3, 4, 8, 20})
      QCOMPARE(rig.image().device(kControlBlock, r), int(proc.word(kControlBlock, r)));
    // The loop above only shows that both ends agree. These two lines tie registers 8 and 20 to
    // the adminMode and inputSelect values set at the start.
    QCOMPARE(rig.image().device(kControlBlock, 8), 1);
    QCOMPARE(rig.image().device(kControlBlock, 20), 2);
    for (int k = 0; k < kPresetCount; ++k)
      QCOMPARE(rig.stores().PresetNames[static_cast<std::size_t>(k)], proc.preset(k).name);
    QCOMPARE(rig.stores().SystemPassword, std::string("135790"));
    QCOMPARE(rig.stores().PanelPassword, std::string("2468"));

    QCOMPARE(rig.linkLabel->text(), QStringLiteral("设备已连接"));
    QCOMPARE(rig.linkLabel->palette().color(QPalette::WindowText), QColor(0, 51, 153));
    QCOMPARE(rig.linkBtn->text(), QStringLiteral("断开"));
    QVERIFY(!rig.dialog().isVisible());
    // Once online, only the hold timer may run; a search or sequencer timer left active would go
    // on working on a link that is already up.
    QVERIFY(rig.form->holdTimer()->isActive());
    QVERIFY(!rig.form->searchTimer()->isActive());
    QVERIFY(!rig.form->sequencerTimer()->isActive());
    QVERIFY(rig.messages.isEmpty());
    QCOMPARE(proc.counters().protocolErrors(), 0);
    QVERIFY2(rig.form->ownLog().lines.size() < 100, "diagnostic log");
  }

  // The high byte of an address is the block and the low byte the index, so 0x0203 is block 2,
  // index 3.
  void editsReachTheProcessorInOrder() {
    Rig rig;
    rig.Connect();
    auto& pipeline = rig.form->pipeline();
    // Edits on a free line go out at once.
    pipeline.SetParameter(0x0203, 0x0123);
    // Block 2 addresses follow the selected microphone block: with 3 selected here, 0x0205 arrives
    // at block 3, index 5. The earlier write to 0x0203 stays in block 2.
    rig.selection().CurrentMicBlock = 3;
    pipeline.SetParameter(0x0205, 77);
    QTRY_COMPARE_WITH_TIMEOUT(int(rig.host->processor().word(3, 5)), 77, 5000);
    QCOMPARE(int(rig.host->processor().word(2, 3)), 0x0123);

    // A burst behind a paced write: the same parameter merges into the newest entry, others queue.
    rig.fromPc.clear();
    // The paced write occupies the line, so the edits after it have to queue. The ten values for
    // 0x0011 collapse into the last, 9. The later 42 gets its own entry because 0x0012 is by then
    // the newest; merging it into the older entry would change the order. Thirteen further edits
    // thus leave as four frames.
    pipeline.SetParameterPaced(0x0010, 1);
    for (int v = 0; v < 10; ++v) pipeline.SetParameter(0x0011, v);
    pipeline.SetParameter(0x0012, 5);
    pipeline.SetParameter(0x0011, 42);
    pipeline.SetParameter(0x0013, 6);
    // This is the last edit queued, so its arrival means the ones before it have gone out too.
    QTRY_COMPARE_WITH_TIMEOUT(int(rig.host->processor().word(0, 0x13)), 6, 5000);
    const std::vector<Bytes> expected{EncodeWordWrite(0x0010, 1), EncodeWordWrite(0x0011, 9),
                                      EncodeWordWrite(0x0012, 5), EncodeWordWrite(0x0011, 42),
                                      EncodeWordWrite(0x0013, 6)};
    QCOMPARE(rig.WordWrites(), expected);
    QCOMPARE(int(rig.host->processor().word(0, 0x11)), 42);
    QVERIFY(rig.Online());
    QCOMPARE(rig.host->processor().counters().protocolErrors(), 0);
  }

  // The first keep-alive may come at any point of the running second, so three of them guarantee
  // only two full gaps: 2 * 50 * 10 = 1000 ms.
  void keepAlivesFillTheQuiet() {
    Rig rig;
    rig.Connect();
    const int before = rig.host->processor().counters().keepAlives;
    QElapsedTimer clock;
    clock.start();
    QTRY_VERIFY_WITH_TIMEOUT(rig.host->processor().counters().keepAlives >= before + 3, 10000);
    // One keep-alive per quiet second: 50 hold ticks of 10 ms each, never sooner.
    QVERIFY2(clock.elapsed() >= 2 * 50 * 10, qPrintable(QString::number(clock.elapsed())));
    for (const Bytes& f : SplitFrames(rig.fromPc)) QCOMPARE(f, EncodeLinkControl(LinkKeepAlive));
    QVERIFY(rig.Online());
  }

  // Twelve frames are answered and the next request is not. The clock starts only when the
  // sequencer timer runs, which keeps the port search out of the measured time; at 25 ms a tick
  // the lower bound is 132 * 25 = 3300 ms.
  void silentProcessorMidDownloadFails() {
    Rig rig;
    rig.host->processor().faults().silentAfterFrames = 12;  // connect, then blocks 0..10
    QElapsedTimer clock;
    rig.linkBtn->click();
    QTRY_VERIFY_WITH_TIMEOUT(rig.form->sequencerTimer()->isActive(), 5000);
    clock.start();
    QTRY_VERIFY_WITH_TIMEOUT(!rig.messages.isEmpty(), 15000);
    // 132 sequencer ticks after the unanswered request (13.2 s at the real 100 ms).
    QVERIFY2(clock.elapsed() >= 132 * 25, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(rig.messages.size(), 1);
    QCOMPARE(rig.messages[0].first, QStringLiteral("连接失败!"));
    QCOMPARE(rig.linkLabel->text(), QStringLiteral("设备未连接"));
    QVERIFY(!rig.dialog().isVisible());
    QVERIFY(!rig.form->sequencerTimer()->isActive());
    QCOMPARE(rig.form->controller().LinkState(), 0);
    // The unanswered request was asked for once more before giving up.
    const std::vector<Bytes> frames = SplitFrames(rig.fromPc);
    // The check below reads the third frame from the end, so there must be at least three.
    QVERIFY(frames.size() > 2);
    QCOMPARE(std::count(frames.begin(), frames.end(), frames.back()), std::ptrdiff_t(2));
    // The last two frames are the same request, sent twice, so the third from the end is the one
    // before it. Its byte 6 must be one lower, which shows that the repeat asks for the stalled
    // step and skips nothing.
    QCOMPARE(frames.back()[6], frames[frames.size() - 3][6] + 1);
  }

  void deadFirstPortIsSkipped() {
    // Declared before the rig so that it is destroyed after it and stays open while the form may
    // still use the port.
    device::Pty dead;
    QVERIFY(dead.open());
    Rig rig;
    rig.form->serialPort().setExtraPorts({QString::fromStdString(dead.slavePath()), rig.host->slavePath()});
    rig.linkBtn->click();
    QTRY_VERIFY_WITH_TIMEOUT(rig.Online(), 30000);
    std::array<uint8_t, 64> buffer{};
    const long n = dead.readSome(buffer);
    // A failed read returns a negative count; clamping it to 0 gives an empty frame and a failed
    // comparison instead of an invalid range. Equality also means that the silent port got one
    // connect frame and nothing else.
    QCOMPARE(Bytes(buffer.begin(), buffer.begin() + std::max(0L, n)), EncodeLinkControl(LinkConnect));
    QVERIFY(rig.host->slavePath().endsWith(rig.form->serialPort().portName()));
    QVERIFY(rig.messages.isEmpty());
  }

  // The pattern makes misplaced words visible: modulo 65536, neighbouring indexes differ by 39193
  // and neighbouring blocks by 7919. Block 1, index 1 gives 112648 & 0xFFFF = 47112.
  void uploadLeavesTheProcessorEqualToTheImage() {
    Rig rig;
    rig.Connect();
    for (int b = 0; b < kDataBlockCount; ++b)
      for (int i = 0; i < BlockSizeTable[static_cast<std::size_t>(b)]; ++i)
        rig.image().setDevice(b, i, (b * 7919 + i * 104729) & 0xFFFF);
    rig.image().setDevice(kControlBlock, 20, 3);
    // What goes up; the pages shown afterwards may cut values beyond their controls' ranges.
    const ParameterImage uploaded = rig.image();
    // Counts whole-model refreshes; the upload must end in exactly one.
    int refreshes = 0;
    rig.model.Subscribe([&](const ModelChange& c) { refreshes += c.kind == ChangeKind::Everything; });
    rig.form->controller().UploadAll();
    QCOMPARE(rig.linkLabel->text(), QStringLiteral("下载数据..."));
    QTRY_VERIFY_WITH_TIMEOUT(rig.Online(), 20000);
    QCOMPARE(refreshes, 1);
    const auto& proc = rig.host->processor();
    for (int b = 0; b < kDataBlockCount; ++b)
      for (int i = 0; i < BlockSizeTable[static_cast<std::size_t>(b)]; ++i)
        QVERIFY2(uploaded.device(b, i) == proc.word(b, i),
                 qPrintable(QString("block %1 index %2").arg(b).arg(i)));
    QCOMPARE(int(proc.word(kControlBlock, 20)), 3);
    QCOMPARE(proc.counters().protocolErrors(), 0);
  }

  void presetLoadDownloadsEverythingAgain() {
    Rig rig;
    rig.Connect();
    int refreshes = 0;
    rig.model.Subscribe([&](const ModelChange& c) { refreshes += c.kind == ChangeKind::Everything; });
    const auto& proc = rig.host->processor();
    rig.form->pipeline().SetParameter(PresetRegister, 3);
    QCOMPARE(rig.linkLabel->text(), QStringLiteral("加载中..."));
    // The link must already be off line when SetParameter returns, or the wait below would pass at
    // once on the old state.
    QVERIFY(!rig.Online());
    QTRY_VERIFY_WITH_TIMEOUT(rig.Online(), 20000);
    QCOMPARE(refreshes, 1);
    QCOMPARE(proc.currentPreset(), 3);
    QCOMPARE(rig.image().device(kControlBlock, 2), 3);
    // Equal memories alone would not prove a reload. At least one word must also differ from the
    // pattern b * 1000 + i + 1, which gives 2004 for block 2, index 3.
    bool changed = false;
    for (int b = 0; b < kDataBlockCount; ++b)
      for (int i = 0; i < BlockSizeTable[static_cast<std::size_t>(b)]; ++i) {
        QVERIFY2(rig.image().device(b, i) == proc.word(b, i),
                 qPrintable(QString("block %1 index %2").arg(b).arg(i)));
        changed = changed || rig.image().device(b, i) != b * 1000 + i + 1;
      }
    QVERIFY2(changed, "the preset's memory was not downloaded");
    QVERIFY(rig.messages.isEmpty());
  }

  // Name and message are waited for separately, because the message can appear before the
  // processor has stored the name.
  void presetSaveNamesThePreset() {
    Rig rig;
    rig.Connect();
    rig.form->pipeline().SendPresetSave(5, "STAGE");
    QCOMPARE(rig.linkLabel->text(), QStringLiteral("保存中..."));
    QTRY_VERIFY_WITH_TIMEOUT(!rig.messages.isEmpty(), 5000);
    QCOMPARE(rig.messages[0].first, QStringLiteral("保存成功!"));
    // The success message does not wait for the processor's own answer to the save frame.
    QTRY_COMPARE_WITH_TIMEOUT(rig.host->processor().preset(5).name, std::string("STAGE"), 3000);
    QVERIFY(rig.Online());
    QCOMPARE(rig.linkLabel->text(), QStringLiteral("设备已连接"));
  }

  void unpluggedAdapterEndsTheLinkAtOnce() {
    Rig rig;
    rig.Connect();
    // Stopping the host closes the line under an open port. The 1500 ms limit lies below the 2.5 s
    // of the supervision, so only the port's own error can end the link in time.
    rig.host->stop();
    // Well before the silent-line supervision would notice (5 quiet seconds, 2.5 s here).
    QTRY_VERIFY_WITH_TIMEOUT(!rig.messages.isEmpty(), 1500);
    QCOMPARE(rig.messages.size(), 1);
    QCOMPARE(rig.messages[0].first, QStringLiteral("已断开连接!"));
    QVERIFY(!rig.form->serialPort().IsOpen());
    QVERIFY(!rig.form->holdTimer()->isActive());
    QCOMPARE(rig.linkLabel->text(), QStringLiteral("设备未连接"));
  }

  // The whole program runs here in place of the rig's form; the rig supplies the processor, the
  // capture and the message list. It is declared first and so outlives the program, whose message
  // sink refers to it.
  void closingTheWindowSaysGoodbye() {
    Rig rig;
    ui::ProgramOptions options;
    options.searchAtStart = true;
    ui::Program program(options);
    // Without the system's ports the search tries only the simulated one and leaves real devices
    // on the machine alone.
    program.link.serialPort().setListSystemPorts(false);
    program.setExtraPorts({rig.host->slavePath()});
    program.link.searchTimer()->setInterval(200);
    program.link.sequencerTimer()->setInterval(25);
    program.dialogs.informSink = [&rig](const QString& text, const QString& caption) {
      rig.messages.append({text, caption});
    };
    program.window.show();
    QTRY_VERIFY_WITH_TIMEOUT(program.link.controller().Online(), 30000);
    QCOMPARE(program.window.views().pageBar.linkLabel->text(), QStringLiteral("设备已连接"));
    rig.fromPc.clear();
    program.window.close();
    QTRY_COMPARE_WITH_TIMEOUT(rig.host->processor().counters().disconnects, 1, 3000);
    // Other frames may come before the goodbye, but nothing may follow it.
    QVERIFY(rig.fromPc.endsWith(QByteArray::fromHex("F5B106B71E30AA00A4")));
  }
};

// The class with Q_OBJECT is defined in this source file, so the moc output has to be included
// after it.
QTEST_MAIN(TestLinkEndToEnd)
#include "tst_link.moc"
