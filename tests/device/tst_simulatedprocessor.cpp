// The simulated processor's side of the protocol: link control, block, word, register, preset and
// password commands, rejection of frames the PC should never send, resynchronising after rubbish, each
// fault, and the factory memory.

#include <QtTest>

#include "DeviceAnswers.h"
#include "device/SimulatedProcessor.h"
#include "link/FrameCodec.h"
#include "model/ParameterImage.h"

using namespace sonexa;
using namespace sonexa::device;
using namespace sonexa::device::test;

namespace {

// Sends encoded PC frames into a SimulatedProcessor and checks what comes back, what its memory
// holds and which counters moved. Talk passes bytes to receive and splits the answer into data
// frames and an order string such as "AFF", one acknowledgement followed by two frames. No
// processor is shared between tests, but within a test the calls build on each other, as a preset
// load does on an earlier save. A refused frame shows as a missing answer plus a raised counter,
// so tests of refusals look at both. Settings, including the faults, are filled in before the
// processor is constructed.
DeviceAnswers Talk(SimulatedProcessor& p, std::span<const std::uint8_t> in) {
  return SplitAnswers(p.receive(in));
}

// Raises the last byte, the checksum, by one and leaves the rest readable. The cast wraps 0xFF to
// 0x00, so the result differs from the right checksum in that case too. The frame must not be
// empty.
Bytes Corrupted(Bytes frame) {
  frame.back() = static_cast<std::uint8_t>(frame.back() + 1);
  return frame;
}

// Joins the reported problems into one text, so a test can search for a word without knowing which
// entry holds it.
QString Problems(const SimulatedProcessor& p) {
  QStringList lines;
  for (const std::string& s : p.problems()) lines << QString::fromStdString(s);
  return lines.join('\n');
}

}  // namespace

class TestSimulatedProcessor : public QObject {
  Q_OBJECT

 private slots:
  // A keep-alive or a disconnect without a session is still acknowledged, but neither opens one.
  void linkControlIsAcknowledged_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("connectedAfter");
    QTest::newRow("connect") << int(LinkConnect) << true;
    QTest::newRow("keep-alive") << int(LinkKeepAlive) << false;
    QTest::newRow("disconnect") << int(LinkDisconnect) << false;
  }
  void linkControlIsAcknowledged() {
    QFETCH(int, code);
    QFETCH(bool, connectedAfter);
    SimulatedProcessor p;
    const DeviceAnswers a = Talk(p, EncodeLinkControl(static_cast<std::uint8_t>(code)));
    QVERIFY(a.wellFormed);
    QCOMPARE(a.order, std::string("A"));
    QCOMPARE(p.connected(), connectedAfter);
    QCOMPARE(p.counters().protocolErrors(), 0);
  }

  // Compares raw bytes because SplitAnswers takes both forms of acknowledgement as 'A' and would
  // not tell them apart.
  void acknowledgementUsesConfiguredSecondByte() {
    SimulatorSettings s;
    s.ackSecondByte = 0xAA;
    SimulatedProcessor p(s);
    const std::vector<std::uint8_t> out = p.receive(EncodeLinkControl(LinkConnect));
    QCOMPARE(out, (std::vector<std::uint8_t>{0xEE, 0xAA}));
  }

  // The counters show that each control frame was counted once, besides the change of the
  // connected flag.
  void disconnectEndsTheSession() {
    SimulatedProcessor p;
    p.receive(EncodeLinkControl(LinkConnect));
    QVERIFY(p.connected());
    p.receive(EncodeLinkControl(LinkDisconnect));
    QVERIFY(!p.connected());
    QCOMPARE(p.counters().connects, 1);
    QCOMPARE(p.counters().disconnects, 1);
  }

  void unknownLinkCodeIsRejected() {
    SimulatedProcessor p;
    const DeviceAnswers a = Talk(p, EncodeLinkControl(0x12));
    QCOMPARE(a.order, std::string());
    QCOMPARE(p.counters().malformedFrames, 1);
  }

  // Every block comes back whole, in frames of at most the configured words, each naming its start.
  void blockReadCoversTheBlock_data() {
    // The frame count is the block size divided by maxWords, rounded up. Block 28 has 37 words and
    // so needs 37 frames of one word; block 0 needs 17 frames of 10 words but two of 125.
    QTest::addColumn<int>("block");
    QTest::addColumn<int>("maxWords");
    QTest::addColumn<int>("frames");
    QTest::newRow("block 0 in two frames") << 0 << 125 << 2;
    QTest::newRow("block 2, one frame") << 2 << 125 << 1;
    QTest::newRow("block 29, one frame") << 29 << 125 << 1;
    QTest::newRow("block 0 in small frames") << 0 << 10 << 17;
    QTest::newRow("block 28 word by word") << 28 << 1 << 37;
  }
  void blockReadCoversTheBlock() {
    QFETCH(int, block);
    QFETCH(int, maxWords);
    QFETCH(int, frames);
    SimulatorSettings s;
    s.maxWordsPerFrame = maxWords;
    SimulatedProcessor p(s);
    // Fills the whole row, not just the block, with a pattern in which both bytes change: 7,
    // 0x0108, 0x0209 and so on. Swapped bytes or a shifted start therefore show up. The largest
    // value, 199 * 0x0101 + 7 = 51150, still fits a word.
    for (int i = 0; i < kRowCells; ++i)
      p.setWord(block, i, static_cast<std::uint16_t>(0x0101 * (i % 200) + 7));

    const DeviceAnswers a = Talk(p, EncodeBlockRead(block));
    QVERIFY(a.wellFormed);
    QCOMPARE(int(a.frames.size()), frames);
    // Holds the index at which the following frame must start. With 10 words per frame block 0
    // arrives at 0, 10, 20 and so on, so a gap, an overlap or a wrong order fails.
    int next = 0;
    for (const DeviceFrame& f : a.frames) {
      QVERIFY(f.checksumOk);
      QCOMPARE(f.block, block);
      QCOMPARE(f.index, next);
      const std::vector<int> w = f.words();
      QVERIFY(!w.empty() && int(w.size()) <= maxWords);
      // words() drops a lone last byte, so an odd payload would go unnoticed without this
      // comparison.
      QCOMPARE(int(f.payload.size()), 2 * int(w.size()));
      for (std::size_t k = 0; k < w.size(); ++k) QCOMPARE(w[k], int(p.word(block, next + int(k))));
      next += int(w.size());
    }
    // The frames together end exactly at the block size, although the cells behind it were filled
    // as well.
    QCOMPARE(next, BlockSizeTable[block]);
  }

  void blockReadOutsideTheParameterBlocksIsRejected_data() {
    QTest::addColumn<int>("block");
    QTest::newRow("control block") << 30;
    QTest::newRow("no such block") << 31;
  }
  void blockReadOutsideTheParameterBlocksIsRejected() {
    QFETCH(int, block);
    SimulatedProcessor p;
    QCOMPARE(p.receive(EncodeBlockRead(block)).size(), std::size_t(0));
    QCOMPARE(p.counters().malformedFrames, 1);
  }

  // The high byte of an address is the block and the low byte the index: 0x0018 is block 0, index
  // 24.
  void wordWriteStoresAndAcknowledges_data() {
    QTest::addColumn<int>("address");
    QTest::addColumn<int>("value");
    QTest::newRow("music EQ gain") << 0x0018 << 150;
    // Block 2, index 114: the cell lies outside what a block read returns and must take a write
    // all the same.
    QTest::newRow("shelf Q one past the block size") << 0x0272 << 12;
    // Addition binds tighter than <<, so the address column gets 0x150A and the value column
    // 0xBEEF. The value has its top bit set and must come back as a positive number.
    QTest::newRow("output delay, full word") << 0x1500 + 10 << 0xBEEF;
    QTest::newRow("admin mode register") << int(AdminModeRegister) << 1;
    QTest::newRow("input select register") << int(InputSelectRegister) << 3;
  }
  void wordWriteStoresAndAcknowledges() {
    QFETCH(int, address);
    QFETCH(int, value);
    SimulatedProcessor p;
    const DeviceAnswers a = Talk(p, EncodeWordWrite(address, value));
    QCOMPARE(a.order, std::string("A"));
    QCOMPARE(int(p.word(AddressBlock(address), AddressIndex(address))), value);
    QCOMPARE(p.counters().protocolErrors(), 0);
  }

  // Writes the PC has no business sending: not stored, not acknowledged, and counted.
  void badWordWriteIsRejected_data() {
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<int>("unknown");
    QTest::addColumn<int>("malformed");
    // Frames travel through the data table as QByteArray, a type Qt can store in a column without
    // registration.
    auto qb = [](const Bytes& b) {
      return QByteArray(reinterpret_cast<const char*>(b.data()), qsizetype(b.size()));
    };
    // The rows fall into two groups. An address the processor does not have counts as unknown; a
    // known address with a wrong value or payload length counts as malformed.
    QTest::newRow("past the end of block 29") << qb(EncodeWordWrite(0x1D0B, 1)) << 1 << 0;
    QTest::newRow("block 31") << qb(EncodeWordWrite(0x1F00, 1)) << 1 << 0;
    QTest::newRow("unknown register") << qb(EncodeWordWrite(0x1E0A, 1)) << 1 << 0;
    QTest::newRow("admin flag 2") << qb(EncodeWordWrite(AdminModeRegister, 2)) << 0 << 1;
    // Presets are numbered 0 to 21, so 22 is the first number out of range.
    QTest::newRow("preset 22") << qb(EncodeWordWrite(PresetRegister, 22)) << 0 << 1;
    const std::uint8_t three[3] = {1, 2, 3};
    QTest::newRow("three payload bytes") << qb(EncodeFrame(CmdWrite, 0x0005, three)) << 0 << 1;
  }
  void badWordWriteIsRejected() {
    QFETCH(QByteArray, frame);
    QFETCH(int, unknown);
    QFETCH(int, malformed);
    SimulatedProcessor p;
    // A full copy taken before the frame arrives, so the comparison below also catches a write
    // that landed in some other cell.
    const MemoryImage before = p.memory();
    const std::vector<std::uint8_t> out = p.receive(
        std::span(reinterpret_cast<const std::uint8_t*>(frame.constData()), std::size_t(frame.size())));
    QVERIFY(out.empty());
    QCOMPARE(p.counters().unknownAddresses, unknown);
    QCOMPARE(p.counters().malformedFrames, malformed);
    QVERIFY(p.memory() == before);
    // One bad frame leaves one report, not several for the same cause.
    QCOMPARE(p.problems().size(), std::size_t(1));
  }

  // The PC's own block write encoder: block 0 leaves as two frames and both are stored and acknowledged.
  void blockWriteStoresEveryFrame_data() {
    QTest::addColumn<int>("block");
    QTest::newRow("block 0") << 0;
    QTest::newRow("block 3") << 3;
    QTest::newRow("block 29") << 29;
  }
  void blockWriteStoresEveryFrame() {
    QFETCH(int, block);
    ParameterImage image;
    // Values run from 1 to 400 and do not repeat within a block, since 37 and 400 share no factor.
    // For block 3 they start 4, 41, 78, so a word stored in the wrong cell is noticed.
    for (int i = 0; i < BlockSizeTable[block]; ++i) image.setDevice(block, i, (i * 37 + block) % 400 + 1);
    SimulatedProcessor p;
    const std::vector<Bytes> frames = EncodeBlockWrite(block, image);
    // The encoder decides the split; the number of acknowledgements expected below follows from
    // it.
    QCOMPARE(int(frames.size()), block == 0 ? 2 : 1);
    std::string order;
    for (const Bytes& f : frames) order += Talk(p, f).order;
    QCOMPARE(order, std::string(frames.size(), 'A'));
    for (int i = 0; i < BlockSizeTable[block]; ++i) QCOMPARE(int(p.word(block, i)), image.device(block, i));
    QCOMPARE(p.counters().protocolErrors(), 0);
    // This counter goes by frames, not blocks: block 0 adds two.
    QCOMPARE(p.counters().blockWrites, int(frames.size()));
  }

  void blockWritePastTheBlockIsRejected() {
    SimulatedProcessor p;
    // The payload starts with the block number and the start position in bytes; the words follow,
    // low byte first. Eleven words from position 0 run past the end of block 29.
    std::vector<std::uint8_t> payload{29, 0};
    for (int i = 0; i < 11; ++i) payload.insert(payload.end(), {1, 0});
    QVERIFY(p.receive(EncodeFrame(CmdWrite, BlockWriteRegister, payload)).empty());
    payload = {2, 3, 1, 0};  // odd start byte
    QVERIFY(p.receive(EncodeFrame(CmdWrite, BlockWriteRegister, payload)).empty());
    QCOMPARE(p.counters().malformedFrames, 2);
    // Index 0 lies inside the block, so its factory value shows that the frame was refused as a
    // whole and not cut off at the end.
    QCOMPARE(int(p.word(29, 0)), int(FactoryMemory()[29][0]));
  }

  // A load overwrites the data blocks, here also the word changed just before. The password is not
  // part of a preset and stays.
  void presetLoadReplacesTheMemory() {
    SimulatedProcessor p;
    p.setWord(6, 0, 5);
    const std::string password = p.systemPassword();
    const DeviceAnswers a = Talk(p, EncodeWordWrite(PresetRegister, 17));
    QCOMPARE(a.order, std::string("A"));
    QCOMPARE(p.currentPreset(), 17);
    for (int b = 0; b < kDataBlockCount; ++b) QVERIFY(p.memory()[b] == p.preset(17).memory[b]);
    QCOMPARE(p.systemPassword(), password);
    QCOMPARE(int(p.word(kControlBlock, AddressIndex(AdminModeRegister))), 0);
    // The register read that follows a reload reports the new preset.
    const DeviceAnswers r = Talk(p, EncodeRegisterRead(PresetRegister));
    QCOMPARE(r.frames.size(), std::size_t(1));
    QCOMPARE(r.frames[0].words(), std::vector<int>{17});
  }

  // Writes 77 into block 4, saves it as preset 4, moves away and comes back. The write alone
  // changes live memory; the save is what makes it return.
  void presetSaveKeepsMemoryAndName() {
    SimulatedProcessor p;
    QCOMPARE(Talk(p, EncodeWordWrite(0x0400, 77)).acks, 1);
    const DeviceAnswers saved = Talk(p, EncodePresetSave(4, "ROCK"));
    QCOMPARE(saved.order, std::string("A"));
    QCOMPARE(p.preset(4).name, std::string("ROCK"));

    Talk(p, EncodeWordWrite(PresetRegister, 0));
    // Needed for the next check to mean anything: if preset 0 left 77 in place, loading preset 4
    // would prove nothing.
    QVERIFY(p.word(4, 0) != 77);
    Talk(p, EncodeWordWrite(PresetRegister, 4));
    QCOMPARE(int(p.word(4, 0)), 77);

    const DeviceAnswers name = Talk(p, EncodeNameRead(4));
    QCOMPARE(name.frames.size(), std::size_t(1));
    // A name answer is placed at index 0 of the control block and does not carry the preset
    // number, so the PC has to remember which name it asked for.
    QCOMPARE(name.frames[0].block, kControlBlock);
    QCOMPARE(name.frames[0].index, 0);
    QCOMPARE(name.frames[0].text(), std::string("ROCK"));
    QCOMPARE(p.counters().protocolErrors(), 0);
  }

  // 25 letters go in and the first 20, A to T, are kept. Preset 21 is the last one.
  void presetSaveKeepsTwentyCharacters() {
    SimulatedProcessor p;
    Talk(p, EncodePresetSave(21, "ABCDEFGHIJKLMNOPQRSTUVWXY"));
    QCOMPARE(p.preset(21).name, std::string("ABCDEFGHIJKLMNOPQRST"));
    Talk(p, EncodePresetSave(20, ""));
    QCOMPARE(p.preset(20).name, std::string());
    // An empty name is still answered, with a frame that has no payload. at() throws if that frame
    // is missing, where [] would read past the vector.
    QCOMPARE(Talk(p, EncodeNameRead(20)).frames.at(0).payload.size(), std::size_t(0));
  }

  void presetSaveWithWrongShapeIsRejected() {
    SimulatedProcessor p;
    const std::string before = p.preset(3).name;
    Bytes frame = EncodePresetSave(3, "X");
    // Skips the six header bytes and drops the checksum together with the last payload byte.
    // EncodeFrame then builds a frame around the rest, so the length of the payload is what is
    // wrong with it.
    std::vector<std::uint8_t> shortPayload(frame.begin() + 6, frame.end() - 2);  // 21 bytes
    QVERIFY(p.receive(EncodeFrame(CmdWrite, SavePresetRegister, shortPayload)).empty());
    QVERIFY(p.receive(EncodePresetSave(22, "X")).empty());
    QCOMPARE(p.counters().malformedFrames, 2);
    QCOMPARE(p.preset(3).name, before);
  }

  void namesOfAllPresets() {
    SimulatorSettings s;
    s.presetNames[17] = "DISCO";
    s.presetNames[12] = "";
    SimulatedProcessor p(s);
    // Three requests arrive in one piece and are answered in the order asked. The empty name in
    // the middle must keep its frame, or the third answer would be taken for the second.
    const DeviceAnswers a = Talk(p, Concat({EncodeNameRead(17), EncodeNameRead(12), EncodeNameRead(0)}));
    QCOMPARE(a.frames.size(), std::size_t(3));
    QCOMPARE(a.frames[0].text(), std::string("DISCO"));
    QCOMPARE(a.frames[1].text(), std::string());
    QCOMPARE(a.frames[2].text(), s.presetNames[0]);
  }

  void registerReadAnswersAtTheRegister_data() {
    QTest::addColumn<int>("address");
    QTest::addColumn<QByteArray>("payload");
    // The length is given because the payload contains a zero byte, at which the one-argument
    // constructor would stop. Numbers come low byte first, so 5 is 05 00.
    QTest::newRow("current preset") << int(PresetRegister) << QByteArray("\x05\x00", 2);
    QTest::newRow("input level") << int(InputLevelRegister) << QByteArray("\x02\x00", 2);
    QTest::newRow("panel lock") << int(PanelLockRegister) << QByteArray("\x01\x00", 2);
    QTest::newRow("admin mode") << int(AdminModeRegister) << QByteArray("\x01\x00", 2);
    QTest::newRow("input select") << int(InputSelectRegister) << QByteArray("\x03\x00", 2);
    // Nothing has been saved in this test, and the register then reads 0.
    QTest::newRow("last saved preset") << int(SavePresetRegister) << QByteArray("\x00\x00", 2);
    QTest::newRow("panel password") << int(PanelPasswordRegister) << QByteArray("4321");
    QTest::newRow("system password") << int(SystemPasswordRegister) << QByteArray("135790");
    QTest::newRow("device identity") << int(DeviceIdRegister) << QByteArray("\x0A\x1B\x2C\x3D");
    QTest::newRow("link control") << int(LinkControlRegister) << QByteArray("\x00\x00", 2);
  }
  void registerReadAnswersAtTheRegister() {
    QFETCH(int, address);
    QFETCH(QByteArray, payload);
    SimulatorSettings s;
    s.currentPreset = 5;
    s.inputLevel = 2;
    s.panelLock = 1;
    s.adminMode = 1;
    s.inputSelect = 3;
    s.panelPassword = "4321";
    s.systemPassword = "135790";
    s.deviceId = {0x0A, 0x1B, 0x2C, 0x3D};
    SimulatedProcessor p(s);
    const DeviceAnswers a = Talk(p, EncodeRegisterRead(address));
    QVERIFY(a.wellFormed);
    QCOMPARE(a.frames.size(), std::size_t(1));
    // The answer names the register it was read from, unlike a name answer, which comes at index
    // 0.
    QCOMPARE(a.frames[0].block, AddressBlock(address));
    QCOMPARE(a.frames[0].index, AddressIndex(address));
    QVERIFY(a.frames[0].checksumOk);
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(a.frames[0].payload.data()),
                        qsizetype(a.frames[0].payload.size())),
             payload);
  }

  void readsOutsideTheRegistersAreRejected() {
    SimulatedProcessor p;
    QVERIFY(p.receive(EncodeRegisterRead(0x1E41)).empty());        // no register there
    QVERIFY(p.receive(EncodeRegisterRead(0x0203)).empty());        // parameters come by block
    QVERIFY(p.receive(EncodeRegisterRead(NameRegister)).empty());  // a name needs its number
    // The name register exists, so asking it without a number is a malformed request; the other
    // two addresses are not readable registers and count as unknown.
    QCOMPARE(p.counters().unknownAddresses, 2);
    QCOMPARE(p.counters().malformedFrames, 1);
  }

  // The length must match exactly, six digits for the system and four for the panel, and letters
  // are refused.
  void passwordWrites_data() {
    QTest::addColumn<int>("address");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("system, 6 digits") << int(SystemPasswordRegister) << "246802" << true;
    QTest::newRow("panel, 4 digits") << int(PanelPasswordRegister) << "9753" << true;
    QTest::newRow("system, 5 digits") << int(SystemPasswordRegister) << "24680" << false;
    QTest::newRow("panel, 6 digits") << int(PanelPasswordRegister) << "975310" << false;
    QTest::newRow("panel, letter") << int(PanelPasswordRegister) << "97a3" << false;
  }
  void passwordWrites() {
    QFETCH(int, address);
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    SimulatedProcessor p;
    // The old values are copied first, because a refused write must leave both passwords as they
    // were and an accepted one must leave the other alone.
    const std::string oldSystem = p.systemPassword(), oldPanel = p.panelPassword();
    const DeviceAnswers a = Talk(p, EncodeTextWrite(address, text.toStdString()));
    QCOMPARE(a.acks, accepted ? 1 : 0);
    const bool system = address == SystemPasswordRegister;
    const std::string expected = accepted ? text.toStdString() : (system ? oldSystem : oldPanel);
    QCOMPARE(system ? p.systemPassword() : p.panelPassword(), expected);
    // Checks the password that was not addressed, which catches a write that goes to the wrong
    // register.
    QCOMPARE(system ? p.panelPassword() : p.systemPassword(), system ? oldPanel : oldSystem);
    const DeviceAnswers r = Talk(p, EncodeRegisterRead(address));
    QCOMPARE(r.frames.at(0).text(), expected);
    QCOMPARE(p.counters().malformedFrames, accepted ? 0 : 1);
  }

  // A frame with a wrong checksum is ignored as a whole; the next frame is understood again.
  void badChecksumIsIgnored() {
    SimulatedProcessor p;
    const DeviceAnswers a =
        Talk(p, Concat({Corrupted(EncodeWordWrite(0x0500, 99)), EncodeLinkControl(LinkKeepAlive)}));
    // Two frames went in and one acknowledgement came out; the keep-alive counter below shows
    // which frame it belongs to.
    QCOMPARE(a.order, std::string("A"));
    QVERIFY(p.word(5, 0) != 99);
    QCOMPARE(p.counters().checksumErrors, 1);
    QCOMPARE(p.counters().keepAlives, 1);
    QVERIFY(Problems(p).contains("checksum"));
  }

  // Rubbish between frames and headers that are no headers: each is reported once and every
  // well-formed frame around them is still answered.
  void resynchronisesAfterRubbish_data() {
    QTest::addColumn<QByteArray>("rubbish");
    QTest::addColumn<int>("stray");
    QTest::addColumn<int>("malformed");
    // None of these bytes is 0xF5, which starts a frame, so all four count as stray. An
    // acknowledgement sent by the PC has no meaning here.
    QTest::newRow("noise") << QByteArray("\x00\x13\xEE\xBB", 4) << 4 << 0;
    // After a false 0xF5 the whole header counts as one malformed frame, and the bytes behind it
    // are not counted again as stray.
    QTest::newRow("wrong second mark") << QByteArray("\xF5\xB2\x06\xB7", 4) << 0 << 1;
    QTest::newRow("unknown command") << QByteArray("\xF5\xB1\x06\xB5", 4) << 0 << 1;
    QTest::newRow("length below 4") << QByteArray("\xF5\xB1\x03\xB7", 4) << 0 << 1;
    // The first 0xF5 fails on its second mark. The second one has a right second mark, but takes
    // the first two bytes of the following keep-alive as its length and command and fails as well.
    // The search must therefore resume right behind a false start; skipping further would lose the
    // keep-alive.
    QTest::newRow("two false starts") << QByteArray("\xF5\xF5\xB1", 3) << 0 << 2;
  }
  void resynchronisesAfterRubbish() {
    QFETCH(QByteArray, rubbish);
    QFETCH(int, stray);
    QFETCH(int, malformed);
    SimulatedProcessor p;
    std::vector<std::uint8_t> in = EncodeLinkControl(LinkConnect);
    in.insert(in.end(), rubbish.begin(), rubbish.end());
    const Bytes keepAlive = EncodeLinkControl(LinkKeepAlive);
    in.insert(in.end(), keepAlive.begin(), keepAlive.end());
    const DeviceAnswers a = Talk(p, in);
    // One acknowledgement for the connect before the rubbish and one for the keep-alive after it.
    QCOMPARE(a.order, std::string("AA"));
    QCOMPARE(p.counters().strayBytes, stray);
    QCOMPARE(p.counters().malformedFrames, malformed);
    QCOMPARE(p.counters().keepAlives, 1);
  }

  // The answers do not depend on how the line cuts the PC's bytes.
  void byteByByteGivesTheSameAnswers() {
    const std::vector<std::uint8_t> in = Concat(
        {EncodeLinkControl(LinkConnect), EncodeBlockRead(0), EncodeNameRead(3),
         EncodeRegisterRead(SystemPasswordRegister), EncodeWordWrite(0x0102, 9), EncodePresetSave(2, "KTV")});
    // Both start from the same default state, so a difference in the answers can come only from
    // how the bytes were cut.
    SimulatedProcessor whole, pieces;
    const std::vector<std::uint8_t> expected = whole.receive(in);
    std::vector<std::uint8_t> got;
    for (std::uint8_t b : in) {
      const std::vector<std::uint8_t> out = pieces.receive(std::span(&b, 1));
      got.insert(got.end(), out.begin(), out.end());
    }
    QCOMPARE(got, expected);
    // Connect gives A, block 0 two frames, the name and the password one frame each, and the word
    // write and preset save one A each.
    QCOMPARE(SplitAnswers(got).order, std::string("AFFFFAA"));
  }

  // The PC's whole download sequence: blocks, each name twice, then the registers.
  void fullDownloadConversation() {
    SimulatedProcessor p;
    std::vector<std::uint8_t> in = EncodeLinkControl(LinkConnect);
    auto add = [&](const Bytes& b) { in.insert(in.end(), b.begin(), b.end()); };
    for (int b = 0; b < kDataBlockCount; ++b) add(EncodeBlockRead(b));
    for (int n = 0; n < kPresetCount; ++n) {
      add(EncodeNameRead(n));
      add(EncodeNameRead(n));
    }
    for (ParamAddress r :
         {SavePresetRegister, PresetRegister, InputLevelRegister, PanelLockRegister, AdminModeRegister,
          SystemPasswordRegister, PanelPasswordRegister, InputSelectRegister}) {
      add(EncodeRegisterRead(r));
    }
    const DeviceAnswers a = Talk(p, in);
    QVERIFY(a.wellFormed);
    // Reads are answered with data alone; the single acknowledgement belongs to the connect.
    QCOMPARE(a.acks, 1);
    // 30 data blocks make 31 frames because block 0 takes two, 22 names asked twice make 44, and
    // the 8 registers give one each.
    QCOMPARE(int(a.frames.size()), 31 + 44 + 8);
    for (const DeviceFrame& f : a.frames) QVERIFY(f.checksumOk);
    QCOMPARE(p.counters().protocolErrors(), 0);
    QCOMPARE(p.counters().framesAccepted, p.counters().framesReceived);
  }

  void dropsEveryNthAcknowledgement() {
    SimulatorSettings s;
    s.faults.dropAckEvery = 3;
    SimulatedProcessor p(s);
    std::string order;
    // The "|" closes each write's answer, so a dropped acknowledgement is visible as an empty
    // place: here the third and the sixth.
    for (int i = 0; i < 7; ++i) order += Talk(p, EncodeWordWrite(0x0000 + i, i)).order + "|";
    QCOMPARE(order, std::string("A|A||A|A||A|"));
    QCOMPARE(p.counters().acksDropped, 2);
    for (int i = 0; i < 7; ++i) QCOMPARE(int(p.word(0, i)), i);  // the writes themselves are stored
  }

  void corruptsEveryNthDataFrame() {
    SimulatorSettings s;
    s.faults.corruptEvery = 2;
    SimulatedProcessor p(s);
    // The count runs on across requests. Block 0 gives frames one and two, block 1 frame three and
    // the name frame four, so the second and fourth are damaged.
    const DeviceAnswers a = Talk(p, Concat({EncodeBlockRead(0), EncodeBlockRead(1), EncodeNameRead(0)}));
    QCOMPARE(a.frames.size(), std::size_t(4));
    QCOMPARE(a.frames[0].checksumOk, true);
    QCOMPARE(a.frames[1].checksumOk, false);
    QCOMPARE(a.frames[2].checksumOk, true);
    QCOMPARE(a.frames[3].checksumOk, false);
    QCOMPARE(p.counters().framesCorrupted, 2);
  }

  // A cable pulled mid-download: the first frames are answered, then nothing, whatever arrives.
  void goesSilentAfterNFrames() {
    SimulatorSettings s;
    s.faults.silentAfterFrames = 3;
    SimulatedProcessor p(s);
    // The connect gives A, block 0 two frames and block 1 one. The last request is answered in
    // full before the silence starts.
    QCOMPARE(Talk(p, Concat({EncodeLinkControl(LinkConnect), EncodeBlockRead(0), EncodeBlockRead(1)})).order,
             std::string("AFFF"));
    QVERIFY(p.silent());
    QVERIFY(
        p.receive(Concat({EncodeBlockRead(2), EncodeWordWrite(0x0500, 1), EncodeLinkControl(LinkKeepAlive)}))
            .empty());
    // Frames that arrive during the silence are counted but not carried out, so the write among
    // them changes nothing.
    QCOMPARE(p.counters().framesIgnoredSilent, 3);
    QVERIFY(p.word(5, 0) != 1);
  }

  // A port with no processor behind it, then the cable plugged in.
  void unpluggedAnswersNothingUntilPluggedIn() {
    SimulatedProcessor p;
    p.setUnplugged(true);
    QVERIFY(p.receive(Concat({EncodeLinkControl(LinkConnect), EncodeWordWrite(0x0500, 1)})).empty());
    QVERIFY(!p.connected());
    QVERIFY(p.word(5, 0) != 1);
    p.setUnplugged(false);
    QCOMPARE(Talk(p, EncodeLinkControl(LinkConnect)).order, std::string("A"));
    // The two frames sent while unplugged are counted; the connect after plugging in is not.
    QCOMPARE(p.counters().framesIgnoredSilent, 2);
  }

  // Factory memory: every EQ band of every block flat at its default, crossovers open, volumes
  // within their limits.
  void factoryMemoryIsFlatAndOpen() {
    const MemoryImage m = FactoryMemory();
    for (int b = 0; b < 28; ++b) {
      for (int band = 0; band < EqBandCountTable[b]; ++band) {
        // Reads one raw cell of a band: the block's base, the band number and the field give its
        // index. The values compared below are raw, not dB or Hz.
        const auto field = [&](int f) { return int(m[b][EqBandAddress(EqBaseTable[b], band, f)]); };
        // The loops have no data rows to name a failure, so the message carries the block and
        // band.
        QVERIFY2(
            field(kEqType) == 1 && field(kEqGain) == 120 && field(kEqPeakQ) == 16 && field(kEqShelfQ) == 10,
            qPrintable(QString("block %1 band %2").arg(b).arg(band)));
        // Bands must also rise strictly in frequency within a block, which the next check compares
        // with the band before.
        QVERIFY(field(kEqFrequency) >= 2 && field(kEqFrequency) <= 360);
        if (band > 0)
          QVERIFY(field(kEqFrequency) > int(m[b][EqBandAddress(EqBaseTable[b], band - 1, kEqFrequency)]));
      }
    }
    // Second music bank equals the first.
    for (int i = 10; i < 85; ++i) QCOMPARE(m[0][i + 75], m[0][i]);
    // Pairs of block and index. The low-pass cell is not at the same place everywhere: 7 in block
    // 0, 9 in block 5 and 12 in the others listed. 360 is also the upper end allowed for the EQ
    // frequencies above.
    const std::vector<std::pair<int, int>> lowPass{{0, 7}, {2, 12}, {3, 12}, {4, 12}, {24, 12}, {5, 9}};
    for (auto [b, i] : lowPass) QCOMPARE(int(m[b][i]), 360);
    // These 18 blocks share one layout, so the same three indexes are checked in each.
    for (int b = 6; b <= 23; ++b) {
      QCOMPARE(int(m[b][19]), 360);
      QCOMPARE(int(m[b][17]), 0);
      QCOMPARE(int(m[b][11]), 0);  // not muted
    }
    QCOMPARE(int(m[0][161]), 0);
    for (int source = 0; source < 3; ++source) {
      // Block 29 holds the three current volumes first, then a start and maximum pair for each
      // source: cells 3 and 4, 5 and 6, 7 and 8.
      const int current = m[29][source], start = m[29][3 + 2 * source], max = m[29][4 + 2 * source];
      QVERIFY(current > 0 && start <= max && current <= max && max <= 84);
    }
  }

  // The live data blocks must equal those of the chosen preset, as if it had just been loaded, and
  // a name from the settings is cut to 20 characters like a saved one.
  void initialStateFollowsTheSettings() {
    SimulatorSettings s;
    s.currentPreset = 18;
    s.presetNames[18] = "A NAME LONGER THAN TWENTY";
    const ProcessorState st = InitialState(s);
    QCOMPARE(int(st.memory[kControlBlock][AddressIndex(PresetRegister)]), 18);
    QCOMPARE(st.presets[18].name, std::string("A NAME LONGER THAN T"));
    for (int b = 0; b < kDataBlockCount; ++b) QVERIFY(st.memory[b] == st.presets[18].memory[b]);
    // With equal presets, a load that did nothing could pass the preset tests.
    QVERIFY(st.presets[0].memory != st.presets[1].memory);  // presets are told apart
  }
};

QTEST_MAIN(TestSimulatedProcessor)
#include "tst_simulatedprocessor.moc"
