// The whole program reconnecting by itself against simulated processors: one vanishes while online, another
// appears behind the same symbolic link, and the program downloads from it without a click; either
// button ends the quiet search; edits made offline lead to one question whose answer decides whose
// settings the processor ends up with, and a switch to the other A/B setup made offline is one of them.

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>

#include "ProgramRig.h"

using namespace sonexa;
using e2e::ProgramRig;

namespace {

// A port name that is a symbolic link, re-pointed at another device node as udev does when an adapter
// comes back (/dev/serial/by-id/...).
class PortLink {
 public:
  QString path() const { return dir_.filePath(QStringLiteral("processor")); }
  bool pointTo(const QString& target) {
    QFile::remove(path());
    return QFile::link(target, path());
  }

 private:
  QTemporaryDir dir_;
};

const QString kLost = QStringLiteral("已断开连接!");
const QString kSearching = QStringLiteral("正在搜索设备...");

// The rig online with its processor behind `link`.
bool StartBehind(ProgramRig& rig, PortLink& link) {
  if (!link.pointTo(rig.host->slavePath())) return false;
  rig.program->setExtraPorts({link.path()});
  return rig.start();
}

QString LinkLabel(ProgramRig& rig) {
  return rig.find<QLabel>("LinkLabel")->text();
}

// Pulls the rig's processor: its pseudo-terminal closes while the program is online. Returns once the
// loss shows and the quiet search has begun.
bool PullProcessor(ProgramRig& rig) {
  // The label as the message shows (the quiet search changes it a tick later).
  QString labelWithMessage;
  const auto record = rig.program->dialogs.informSink;
  rig.program->dialogs.informSink = [&rig, &labelWithMessage, record](const QString& text,
                                                                      const QString& caption) {
    record(text, caption);
    labelWithMessage = LinkLabel(rig);
  };
  rig.host->stop();
  const bool shown = QTest::qWaitFor([&] { return !rig.messages.isEmpty(); }, 3000);
  rig.program->dialogs.informSink = record;
  if (!shown || rig.messages != QStringList{kLost} || labelWithMessage != QStringLiteral("设备未连接"))
    return false;
  return QTest::qWaitFor([&] { return LinkLabel(rig) == kSearching; }, 3000);
}

// Makes `next` the rig's processor behind `link`.
bool PlugIn(ProgramRig& rig, PortLink& link, std::unique_ptr<device::SimulatorHost> next) {
  rig.host = std::move(next);
  return link.pointTo(rig.host->slavePath());
}

}  // namespace

class TestReconnectEndToEnd : public QObject {
  Q_OBJECT

 private slots:
  void processorBehindTheSameLinkIsDownloadedWithoutAClick() {
    ProgramRig rig;
    PortLink link;
    QVERIFY(StartBehind(rig, link));
    // The returning processor holds other settings than the one that left.
    auto next = rig.startProcessor();
    QVERIFY(next->slavePath() != rig.host->slavePath());
    next->processor().setWord(0, 16, 100);
    next->processor().setWord(3, 17, 135);

    QVERIFY(PullProcessor(rig));
    QCOMPARE(rig.find<QPushButton>("LinkBtn")->text(), QStringLiteral("断开"));
    QVERIFY(!rig.program->statusDialog.isVisible());
    QVERIFY(PlugIn(rig, link, std::move(next)));
    QTRY_VERIFY_WITH_TIMEOUT(rig.online(), 10000);
    QCOMPARE(LinkLabel(rig), QStringLiteral("设备已连接"));
    QCOMPARE(rig.program->model.image().device(0, 16), 100);
    QCOMPARE(rig.program->model.image().device(3, 17), 135);
    QCOMPARE(rig.messages, QStringList{kLost});
    QVERIFY(rig.questions.isEmpty());
    QCOMPARE(rig.processor().counters().protocolErrors(), 0);
  }

  void eitherButtonEndsTheQuietSearch_data() {
    QTest::addColumn<QString>("button");
    QTest::newRow("connect button reading 断开") << "LinkBtn";
    QTest::newRow("unlink button") << "UnLinkBtn";
  }
  void eitherButtonEndsTheQuietSearch() {
    QFETCH(QString, button);
    ProgramRig rig;
    PortLink link;
    QVERIFY(StartBehind(rig, link));
    QVERIFY(PullProcessor(rig));
    rig.press(qPrintable(button));
    QCOMPARE(LinkLabel(rig), QStringLiteral("设备未连接"));
    QCOMPARE(rig.find<QPushButton>("LinkBtn")->text(), QStringLiteral("联机"));
    // Nothing drives the link any more.
    for (QTimer* timer :
         {rig.program->link.searchTimer(), rig.program->link.sequencerTimer(), rig.program->link.holdTimer()})
      QVERIFY(!timer->isActive());
    QVERIFY(!rig.program->link.controller().Reconnecting());

    // 联机 searches at once, and finds the processor that came back meanwhile.
    QVERIFY(PlugIn(rig, link, rig.startProcessor()));
    QCOMPARE(rig.processor().counters().connects, 0);
    rig.press("LinkBtn");
    QCOMPARE(LinkLabel(rig), QStringLiteral("设备搜索..."));
    QTRY_VERIFY_WITH_TIMEOUT(rig.online(), 10000);
    QCOMPARE(rig.messages, QStringList{kLost});
  }

  // Edits made offline stay in the PC's image; the returning processor brings one question, and the
  // processor ends up with the settings the answer chose.
  void offlineEditsLeadToTheQuestion_data() {
    QTest::addColumn<bool>("upload");
    QTest::newRow("write the PC's settings to the processor") << true;
    QTest::newRow("take the processor's settings") << false;
  }
  void offlineEditsLeadToTheQuestion() {
    QFETCH(bool, upload);
    ProgramRig rig;
    PortLink link;
    QVERIFY(StartBehind(rig, link));
    auto next = rig.startProcessor();
    device::SimulatedProcessor& returning = next->processor();
    returning.setWord(0, 16, 100);
    returning.setWord(0, 5, 80);
    const int theirs = rig.word(0, 31) + 3;  // a word nobody edits, different on the two processors
    returning.setWord(0, 31, static_cast<std::uint16_t>(theirs));
    QVERIFY(PullProcessor(rig));

    // Band 2 frequency typed (index 16) and the high-pass bar moved (index 5), both offline.
    rig.type("MusFreEdit2", QStringLiteral("1000"));
    rig.find<QSlider>("MusHPFREBar")->setValue(150);
    const ParameterImage& image = rig.program->model.image();
    QCOMPARE(image.device(0, 16), 204);
    QCOMPARE(image.device(0, 5), 150);
    QVERIFY(rig.program->model.UnsentChanges());
    const ParameterImage offline = image;

    rig.answer = upload;
    QVERIFY(PlugIn(rig, link, std::move(next)));
    QTRY_VERIFY_WITH_TIMEOUT(rig.online(), 15000);
    QCOMPARE(rig.questions.size(), 1);
    QVERIFY2(rig.questions[0].startsWith(QStringLiteral("设备已重新连接。")), qPrintable(rig.questions[0]));
    QCOMPARE(rig.messages, QStringList{kLost});
    QVERIFY(!rig.program->model.UnsentChanges());
    if (upload) {
      for (int b = 0; b < kDataBlockCount; ++b)
        for (int i = 0; i < BlockSizeTable[static_cast<std::size_t>(b)]; ++i)
          QVERIFY2(returning.word(b, i) == offline.device(b, i),
                   qPrintable(QString("block %1 index %2").arg(b).arg(i)));
      QCOMPARE(int(returning.word(0, 16)), 204);
      QCOMPARE(int(returning.word(0, 5)), 150);
      QCOMPARE(int(returning.word(0, 31)), offline.device(0, 31));
    } else {
      QCOMPARE(int(returning.word(0, 16)), 100);
      QCOMPARE(int(returning.word(0, 5)), 80);
      QCOMPARE(returning.counters().blockWrites, 0);
      QCOMPARE(returning.counters().wordWrites, 0);
    }
    // Either way the PC now shows what the processor holds.
    for (int index : {5, 16, 31}) QCOMPARE(image.device(0, index), int(returning.word(0, index)));
    QCOMPARE(returning.counters().protocolErrors(), 0);
  }

  // A switch to the other setup made while the processor is away shows at once, is kept as an unsent
  // change, and reaches the returning processor when the question is answered with an upload.
  void offlineSetupSwitchReachesTheReturningProcessor() {
    ProgramRig rig;
    PortLink link;
    QVERIFY(StartBehind(rig, link));
    rig.press("SetupABtn");  // A holds the processor's setup
    rig.press("SetupBBtn");  // B starts as the same, then takes two edits
    rig.type("MusGainEdit1", QStringLiteral("4"));
    rig.type("MusFreEdit2", QStringLiteral("1000"));
    const ParameterImage& image = rig.program->model.image();
    QTRY_VERIFY_WITH_TIMEOUT(rig.word(0, 16) == 204, 10000);
    QVERIFY(rig.settle());
    const ParameterImage b = image;

    auto next = rig.startProcessor();
    device::SimulatedProcessor& returning = next->processor();
    QVERIFY(PullProcessor(rig));
    QCOMPARE(rig.find<QLineEdit>("MusFreEdit2")->text(), QStringLiteral("1000Hz"));

    rig.press("SetupABtn");
    QCOMPARE(rig.program->setups.setupSlots().active(), kSlotA);
    QVERIFY(rig.find<QLineEdit>("MusFreEdit2")->text() != QStringLiteral("1000Hz"));
    QVERIFY(image.device(0, 16) != b.device(0, 16));
    QVERIFY(rig.program->model.UnsentChanges());
    const ParameterImage a = image;

    rig.answer = true;  // write the PC's settings to the processor
    QVERIFY(PlugIn(rig, link, std::move(next)));
    QTRY_VERIFY_WITH_TIMEOUT(rig.online(), 15000);
    QCOMPARE(rig.questions.size(), 1);
    for (int block = 0; block < kDataBlockCount; ++block)
      for (int index = 0; index < BlockSizeTable[static_cast<std::size_t>(block)]; ++index)
        QVERIFY2(returning.word(block, index) == a.device(block, index),
                 qPrintable(QString("block %1 index %2").arg(block).arg(index)));
    QCOMPARE(rig.program->setups.setupSlots().active(), kSlotA);
    QCOMPARE(returning.counters().protocolErrors(), 0);
  }
};

QTEST_MAIN(TestReconnectEndToEnd)
#include "tst_reconnect.moc"
