// A whole download from the simulated processor through the program's own assembler and dispatcher, with
// answers whole, in small pieces or byte by byte: the image, names and passwords end up as on the device.

#include <QtTest>
#include <random>

#include "device/SimulatedProcessor.h"
#include "link/DiagnosticLog.h"
#include "link/FrameAssembler.h"
#include "link/FrameCodec.h"
#include "link/FrameDispatcher.h"
#include "model/ParameterModel.h"

using namespace sonexa;
using namespace sonexa::device;

// The program's own receive side reads everything the simulated processor answers during a whole
// download, however the line cuts the bytes, and ends up with the processor's memory.
class TestPcDownload : public QObject {
  Q_OBJECT

 private slots:
  void downloadFillsTheImage_data() {
    QTest::addColumn<int>("maxPiece");
    QTest::addColumn<int>("maxWords");
    QTest::newRow("whole answers") << 0 << 125;
    QTest::newRow("pieces of up to 7 bytes") << 7 << 125;
    QTest::newRow("single bytes, short frames") << 1 << 16;
  }
  void downloadFillsTheImage() {
    QFETCH(int, maxPiece);
    QFETCH(int, maxWords);
    SimulatorSettings s;
    s.maxWordsPerFrame = maxWords;
    s.currentPreset = 6;
    s.adminMode = 1;
    s.panelLock = 1;
    s.inputSelect = 2;
    s.presetNames[19] = "CONCERT HALL";
    SimulatedProcessor sim(s);
    // Something other than factory values in every block.
    for (int b = 0; b < kDataBlockCount; ++b) sim.setWord(b, BlockSizeTable[b] - 1, std::uint16_t(1000 + b));

    ParameterModel model;
    const ParameterImage& image = model.image();
    DeviceStores& stores = model.stores();
    LinkSignals linkSignals;
    DiagnosticLines dispatcherLog;
    LastDeviceIdentity identity;
    int nameCounter = 0;
    FrameDispatcher dispatcher(model);
    dispatcher.setNameCounter(&nameCounter);
    dispatcher.setDiagnosticLog(&dispatcherLog);
    dispatcher.setDeviceIdentitySink(&identity);
    FrameAssembler assembler(linkSignals, dispatcher);

    std::mt19937 random(7);
    std::int64_t now = 0;
    // Sends one request and hands the answer to the receive side; returns the sync signal it left.
    auto step = [&](const Bytes& request) {
      linkSignals.SyncSignal = 0;
      const std::vector<std::uint8_t> answer = sim.receive(request);
      std::size_t at = 0;
      while (at < answer.size()) {
        std::size_t n = answer.size() - at;
        if (maxPiece > 0)
          n = std::min<std::size_t>(n, std::uniform_int_distribution<int>(1, maxPiece)(random));
        assembler.OnBytesReceived(std::span(answer.data() + at, n), now += 2);
        at += n;
      }
      return linkSignals.SyncSignal;
    };

    QCOMPARE(step(EncodeLinkControl(LinkConnect)), 1);
    QVERIFY(linkSignals.AckReceived);
    for (int b = 0; b < kDataBlockCount; ++b) QCOMPARE(step(EncodeBlockRead(b)), 2);
    for (int n = 0; n < kPresetCount; ++n) {
      nameCounter = n + 1;  // the controller has counted the request it sends
      QCOMPARE(step(EncodeNameRead(n)), 2);
    }
    for (ParamAddress r :
         {SavePresetRegister, PresetRegister, InputLevelRegister, PanelLockRegister, AdminModeRegister,
          SystemPasswordRegister, PanelPasswordRegister, InputSelectRegister, DeviceIdRegister}) {
      QCOMPARE(step(EncodeRegisterRead(r)), 2);
    }

    for (int b = 0; b < kDataBlockCount; ++b) {
      for (int i = 0; i < BlockSizeTable[b]; ++i) QCOMPARE(image.device(b, i), int(sim.word(b, i)));
    }
    for (int n = 0; n < kPresetCount; ++n) QCOMPARE(stores.PresetNames[n], sim.preset(n).name);
    QCOMPARE(stores.PresetNames[19], std::string("CONCERT HALL"));
    QCOMPARE(stores.SystemPassword, s.systemPassword);
    QCOMPARE(stores.PanelPassword, s.panelPassword);
    QCOMPARE(image.deviceAt(PresetRegister), 6);
    QCOMPARE(image.deviceAt(AdminModeRegister), 1);
    QCOMPARE(image.deviceAt(PanelLockRegister), 1);
    QCOMPARE(image.deviceAt(InputSelectRegister), 2);
    QCOMPARE(identity.identity, std::string("50470471"));
    QCOMPARE(dispatcherLog.lines, std::vector<std::string>{});
    QCOMPARE(sim.counters().protocolErrors(), 0);
  }
};

QTEST_MAIN(TestPcDownload)
#include "tst_pcdownload.moc"
