// The receive assembler and dispatcher: messages split across port events or packed into one, the buffer
// line, names, passwords and identity, checksum reports, bad headers, data outside the rows, read timeouts.

#include <QtTest>

#include "ReceiveSide.h"
#include "link/FrameAssembler.h"

using namespace sonexa;

namespace {

Bytes FromHex(const QByteArray& hex) {
  const QByteArray raw = QByteArray::fromHex(hex);
  return Bytes(raw.begin(), raw.end());
}

Bytes Frame(int address, const QByteArray& payloadHex) {
  return EncodeFrame(CmdWrite, address, FromHex(payloadHex));
}

Bytes Frame(int address, const std::string& payloadText) {
  return EncodeTextWrite(address, payloadText);
}

int NonZero(const ParameterImage::Rows& rows) {
  int n = 0;
  for (const auto& row : rows)
    for (int32_t v : row) n += v != 0;
  return n;
}

// The receive side as the link form wires it up.
struct Receiver : linktest::ReceiveSide<DiagnosticLines, LastDeviceIdentity> {
  void feed(const Bytes& bytes, int64_t ms = 0) { assembler.OnBytesReceived(bytes, ms); }
  void feedHex(const QByteArray& hex, int64_t ms = 0) { feed(FromHex(hex), ms); }
  QStringList lines() const {
    QStringList out;
    for (const auto& line : log.lines) out << QString::fromStdString(line);
    return out;
  }
};

const QByteArray kBlockFrame = "F5B10AB705030100020003 00BA";  // 1, 2, 3 into block 5 at indexes 3..5

void VerifyBlockFrameApplied(const Receiver& r) {
  QCOMPARE(r.image.device(5, 3), 1);
  QCOMPARE(r.image.device(5, 4), 2);
  QCOMPARE(r.image.device(5, 5), 3);
  QCOMPARE(NonZero(r.image.deviceRows()), 3);
  QCOMPARE(NonZero(r.image.viewRows()), 0);
}

}  // namespace

class TestFrameAssembler : public QObject {
  Q_OBJECT
 private slots:
  void shortFrame_data() {
    QTest::addColumn<QList<QByteArray>>("chunks");
    QTest::addColumn<bool>("acknowledged");
    QTest::newRow("noise then EE BB") << QList<QByteArray>{"0013EEBB"} << true;
    QTest::newRow("EE AA") << QList<QByteArray>{"EEAA"} << true;
    QTest::newRow("split over two chunks") << QList<QByteArray>{"EE", "BB"} << true;
    QTest::newRow("noise in chunks before") << QList<QByteArray>{"00", "13BBAA", "EE", "AA"} << true;
    QTest::newRow("wrong second byte") << QList<QByteArray>{"EE00"} << false;
    QTest::newRow("second bytes without EE") << QList<QByteArray>{"BBAA0013"} << false;
  }

  void shortFrame() {
    QFETCH(QList<QByteArray>, chunks);
    QFETCH(bool, acknowledged);
    Receiver r;
    for (qsizetype i = 0; i < chunks.size(); ++i) {
      QCOMPARE(r.link.AckReceived, false);  // nothing before the last byte of the acknowledgement
      r.feedHex(chunks[i]);
    }
    QCOMPARE(r.link.DeviceAnswered, acknowledged ? 1 : 0);
    QCOMPARE(r.link.AckReceived, acknowledged);
    QCOMPARE(r.link.SyncSignal, acknowledged ? 1 : 0);
    QCOMPARE(r.assembler.RxPhase(), 0);
    QCOMPARE(NonZero(r.image.deviceRows()), 0);
    QVERIFY(r.log.lines.empty());
  }

  void blockFrame() {
    Receiver r;
    r.feedHex(kBlockFrame);
    VerifyBlockFrameApplied(r);
    QCOMPARE(r.link.SyncSignal, 2);
    // The words it carried are marked for the download, nothing else.
    QCOMPARE(r.link.BlockWords[5].to_ullong(), 0b111000ull);
    QCOMPARE(r.link.AckReceived, false);
    QCOMPARE(r.link.DeviceAnswered, 0);
    QCOMPARE(r.lines(), QStringList{QStringLiteral("缓存长度K:C:L=13 13 9")});
  }

  // However the bytes are cut into chunks, the frame is applied once, when its last byte arrives.
  void blockFrameInAnyChunks() {
    const Bytes frame = FromHex(kBlockFrame);
    std::vector<std::vector<std::size_t>> cuts;
    for (std::size_t a = 1; a < frame.size(); ++a) {
      cuts.push_back({a});
      for (std::size_t b = a + 1; b < frame.size(); ++b) cuts.push_back({a, b});
    }
    std::vector<std::size_t> everyByte;
    for (std::size_t a = 1; a < frame.size(); ++a) everyByte.push_back(a);
    cuts.push_back(everyByte);

    for (const auto& cut : cuts) {
      Receiver r;
      std::size_t from = 0;
      std::vector<std::size_t> ends = cut;
      ends.push_back(frame.size());
      for (std::size_t to : ends) {
        QCOMPARE(r.link.SyncSignal, 0);
        r.feed(Bytes(frame.begin() + static_cast<std::ptrdiff_t>(from),
                     frame.begin() + static_cast<std::ptrdiff_t>(to)),
               static_cast<int64_t>(from));
        from = to;
      }
      QCOMPARE(r.link.SyncSignal, 2);
      VerifyBlockFrameApplied(r);
      QCOMPARE(r.log.lines.size(), std::size_t{1});
    }
  }

  // A header in one chunk and the body in a later one: the buffer line shows the later chunk's count.
  void bodyInLaterChunkLogsThatCount() {
    Receiver r;
    r.feedHex("F5B10AB7");
    QCOMPARE(r.assembler.RxPhase(), 2);
    QCOMPARE(r.assembler.RxExpected(), 9);
    r.feedHex("0503010002", 10);
    QVERIFY(r.log.lines.empty());
    r.feedHex("000300BA0000", 20);  // rest of the body and two bytes of noise
    VerifyBlockFrameApplied(r);
    QCOMPARE(r.lines(), QStringList{QStringLiteral("缓存长度K:C:L=11 11 9")});
  }

  void severalMessagesInOneChunk() {
    Receiver r;
    Bytes chunk = FromHex("EEBB");
    for (const Bytes& part :
         {FromHex(kBlockFrame), Frame(AdminModeRegister, QByteArray("0100")), FromHex("00EEAA")})
      chunk.insert(chunk.end(), part.begin(), part.end());
    r.feed(chunk);
    QCOMPARE(r.image.device(5, 3), 1);
    QCOMPARE(r.image.device(5, 5), 3);
    QCOMPARE(r.image.device(30, 8), 1);
    QCOMPARE(r.link.AckReceived, true);
    QCOMPARE(r.link.SyncSignal, 1);  // the last message was an acknowledgement
    QCOMPARE(r.lines(),
             (QStringList{QStringLiteral("缓存长度K:C:L=25 25 9"), QStringLiteral("缓存长度K:C:L=12 12 5")}));
  }

  void controlBlock_data() {
    QTest::addColumn<int>("address");
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<int>("expected");  // value of the register's cell; -1: the image stays empty
    QTest::newRow("admin mode") << 0x1E08 << QByteArray("0100") << 1;
    QTest::newRow("input select") << 0x1E14 << QByteArray("0201") << 0x0102;
    QTest::newRow("index 47") << 0x1E2F << QByteArray("0500") << 5;
    QTest::newRow("extra payload ignored") << 0x1E03 << QByteArray("07000900") << 7;
    QTest::newRow("link control") << 0x1E30 << QByteArray("1100") << -1;
    QTest::newRow("index 11") << 0x1E0B << QByteArray("0100") << -1;
    QTest::newRow("index 12") << 0x1E0C << QByteArray("0100") << -1;
    QTest::newRow("block write") << 0x1E0F << QByteArray("0100") << -1;
    QTest::newRow("block read") << 0x1E10 << QByteArray("0100") << -1;
    QTest::newRow("index 49") << 0x1E31 << QByteArray("0100") << -1;
    QTest::newRow("index 255") << 0x1EFF << QByteArray("0100") << -1;
    QTest::newRow("no word") << 0x1E03 << QByteArray("") << -1;
  }

  void controlBlock() {
    QFETCH(int, address);
    QFETCH(QByteArray, payload);
    QFETCH(int, expected);
    Receiver r;
    r.feed(Frame(address, payload));
    QCOMPARE(r.link.SyncSignal, 2);
    QCOMPARE(NonZero(r.image.deviceRows()), expected < 0 ? 0 : 1);
    if (expected >= 0) QCOMPARE(r.image.deviceAt(address), expected);
    QVERIFY(r.stores.PanelPassword.empty() && r.stores.SystemPassword.empty() && r.identity.identity.empty());
  }

  void presetName_data() {
    QTest::addColumn<int>("counter");
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QByteArray>("stored");  // empty: the slot keeps its old text
    QTest::newRow("8 bytes with control bytes")
        << 3 << QByteArray("Mode\x1D\x1E\x7F\x80", 8) << QByteArray("Mode?\x1E\x7F?");
    QTest::newRow("20 bytes") << 1 << QByteArray("ABCDEFGHIJKLMNOPQRST")
                              << QByteArray("ABCDEFGHIJKLMNOPQRST");
    QTest::newRow("22 bytes keep 20")
        << 1 << QByteArray("ABCDEFGHIJKLMNOPQRSTUV") << QByteArray("ABCDEFGHIJKLMNOPQRST");
    QTest::newRow("21 bytes dropped") << 1 << QByteArray("ABCDEFGHIJKLMNOPQRSTU") << QByteArray();
    QTest::newRow("last name") << 22 << QByteArray("MF6") << QByteArray("MF6");
    QTest::newRow("counter 0") << 0 << QByteArray("Lost") << QByteArray();
    QTest::newRow("counter past the names") << 23 << QByteArray("Lost") << QByteArray();
  }

  // A name lands in the slot before NameCounter (the number of the next request).
  void presetName() {
    QFETCH(int, counter);
    QFETCH(QByteArray, payload);
    QFETCH(QByteArray, stored);
    Receiver r;
    r.stores.PresetNames.fill("old");
    r.nameCounter = counter;
    r.feed(Frame(NameRegister, std::string(payload.constData(), static_cast<std::size_t>(payload.size()))));
    for (int i = 0; i < kPresetCount; ++i) {
      const bool target = !stored.isEmpty() && i == counter - 1;
      QCOMPARE(QByteArray::fromStdString(r.stores.PresetNames[static_cast<std::size_t>(i)]),
               target ? stored : QByteArray("old"));
    }
    QCOMPARE(NonZero(r.image.deviceRows()), 0);
  }

  void passwordsAndIdentity() {
    Receiver r;
    r.feed(Frame(PanelPasswordRegister, std::string("1234")));
    r.feed(Frame(SystemPasswordRegister, std::string("654321")));
    r.feed(Frame(DeviceIdRegister, QByteArray("0A1B2C3D")));
    QCOMPARE(QByteArray::fromStdString(r.stores.PanelPassword), QByteArray("1234"));
    QCOMPARE(QByteArray::fromStdString(r.stores.SystemPassword), QByteArray("654321"));
    QCOMPARE(QString::fromStdString(r.identity.identity), QStringLiteral("0A1B2C3D"));
    QCOMPARE(NonZero(r.image.deviceRows()), 0);
    // A short identity is not shown.
    r.feed(Frame(DeviceIdRegister, QByteArray("0102")));
    QCOMPARE(QString::fromStdString(r.identity.identity), QStringLiteral("0A1B2C3D"));
  }

  // A wrong checksum is reported in three lines and the frame is dropped: its bytes are not what the
  // processor sent, so nothing is stored and it does not count as an answer.
  void checksumMismatch() {
    Receiver r;
    r.feedHex("F5B10AB705030100020003 00BB");
    QCOMPARE(NonZero(r.image.deviceRows()), 0);
    QCOMPARE(r.link.SyncSignal, 0);
    QVERIFY(r.link.BlockWords[5].none());
    QCOMPARE(r.assembler.RxPhase(), 0);
    QCOMPARE(r.lines(),
             (QStringList{QStringLiteral("缓存长度K:C:L=13 13 9"), QStringLiteral("5********************"),
                          QStringLiteral("校验数据匹配不一致:186得到的验证数据：187"),
                          QStringLiteral("接收到的错误数据：F5 B1 0A B7 05 03 01 00 02 00 03 00 BB")}));
  }

  // The report of a password frame masks its payload, and the spoilt password is not taken.
  void checksumReportHidesPasswords_data() {
    QTest::addColumn<int>("address");
    QTest::newRow("panel") << PanelPasswordRegister;
    QTest::newRow("system") << SystemPasswordRegister;
  }

  void checksumReportHidesPasswords() {
    QFETCH(int, address);
    Receiver r;
    Bytes frame = Frame(address, std::string("987654"));
    frame.back() ^= 0x55;
    r.feed(frame);
    const QString expected = QStringLiteral("接收到的错误数据：F5 B1 0A B7 1E %1 ** ** ** ** ** ** %2")
                                 .arg(address & 0xFF, 2, 16, QLatin1Char('0'))
                                 .arg(frame.back(), 2, 16, QLatin1Char('0'))
                                 .toUpper();
    QCOMPARE(r.lines().size(), 4);
    QCOMPARE(r.lines().last(), expected);
    for (const QString& line : r.lines()) QVERIFY2(!line.contains(QStringLiteral("39 38")), qPrintable(line));
    const std::string& stored =
        address == PanelPasswordRegister ? r.stores.PanelPassword : r.stores.SystemPassword;
    QCOMPARE(QByteArray::fromStdString(stored), QByteArray());
    QCOMPARE(r.link.SyncSignal, 0);
  }

  // Headers that describe no frame are dropped; hunting goes on after them in the same chunk.
  void badHeader_data() {
    QTest::addColumn<QByteArray>("header");
    QTest::newRow("wrong second mark") << QByteArray("F5B206B7");
    QTest::newRow("wrong command") << QByteArray("F5B106B5");
    QTest::newRow("length 3") << QByteArray("F5B103B7");
    QTest::newRow("length 0") << QByteArray("F5B100B0");
  }

  void badHeader() {
    QFETCH(QByteArray, header);
    Receiver r;
    r.feedHex(header + "EEBB");
    QCOMPARE(r.link.SyncSignal, 1);
    QCOMPARE(r.link.AckReceived, true);
    QCOMPARE(r.assembler.RxPhase(), 0);
    QCOMPARE(NonZero(r.image.deviceRows()), 0);
    QVERIFY(r.log.lines.empty());
    r.feedHex(kBlockFrame);
    VerifyBlockFrameApplied(r);
  }

  // Data naming places the image lacks is cut at the row end or dropped; nothing lands outside the rows.
  void outsideTheRows_data() {
    QTest::addColumn<int>("block");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("words");
    QTest::addColumn<int>("stored");
    QTest::newRow("fits") << 29 << 155 << 10 << 10;
    QTest::newRow("runs past 164") << 29 << 160 << 10 << 5;
    QTest::newRow("starts past 164") << 0 << 200 << 3 << 0;
    QTest::newRow("index 255") << 7 << 255 << 1 << 0;
    QTest::newRow("block 31") << 31 << 0 << 4 << 0;
    QTest::newRow("block 255") << 255 << 0 << 4 << 0;
  }

  void outsideTheRows() {
    QFETCH(int, block);
    QFETCH(int, start);
    QFETCH(int, words);
    QFETCH(int, stored);
    Receiver r;
    QByteArray payload;
    for (int k = 0; k < words; ++k) payload += QByteArray::number(0x1100 + k, 16).right(2) + "11";
    r.feed(Frame(MakeAddress(block, start), payload));
    QCOMPARE(r.link.SyncSignal, 2);
    QCOMPARE(NonZero(r.image.deviceRows()), stored);
    QCOMPARE(NonZero(r.image.viewRows()), 0);
    for (int k = 0; k < stored; ++k) QCOMPARE(r.image.device(block, start + k), 0x1100 + k);
    QCOMPARE(r.lines().size(), stored == words ? 1 : 2);  // a cut or a drop leaves a line
  }

  // A partial message is dropped once it has waited longer than a read of its missing bytes may take
  // (1000 ms + 100 ms per byte); hunting then starts in the bytes that arrived late.
  void staleMessage_data() {
    QTest::addColumn<QByteArray>("first");
    QTest::addColumn<QByteArray>("rest");
    QTest::addColumn<int>("gap");
    QTest::addColumn<bool>("applied");
    QTest::newRow("body after 1900 ms")
        << QByteArray("F5B10AB7") << QByteArray("05030100020003 00BA") << 1900 << true;
    QTest::newRow("body after 1901 ms")
        << QByteArray("F5B10AB7") << QByteArray("05030100020003 00BA") << 1901 << false;
    QTest::newRow("header after 1200 ms")
        << QByteArray("F5B1") << QByteArray("0AB705030100020003 00BA") << 1200 << true;
    QTest::newRow("header after 1201 ms")
        << QByteArray("F5B1") << QByteArray("0AB705030100020003 00BA") << 1201 << false;
    QTest::newRow("half body after 1500 ms")
        << QByteArray("F5B10AB70503 01 00") << QByteArray("020003 00BA") << 1500 << true;
    QTest::newRow("half body after 1501 ms")
        << QByteArray("F5B10AB70503 01 00") << QByteArray("020003 00BA") << 1501 << false;
    QTest::newRow("short frame after 1100 ms") << QByteArray("EE") << QByteArray("BB") << 1100 << true;
    QTest::newRow("short frame after 1101 ms") << QByteArray("EE") << QByteArray("BB") << 1101 << false;
  }

  void staleMessage() {
    QFETCH(QByteArray, first);
    QFETCH(QByteArray, rest);
    QFETCH(int, gap);
    QFETCH(bool, applied);
    Receiver r;
    r.feedHex(first, 5000);
    r.feedHex(rest, 5000 + gap);
    QCOMPARE(r.link.SyncSignal != 0, applied);
    QCOMPARE(NonZero(r.image.deviceRows()) != 0, applied && r.link.SyncSignal == 2);
    QCOMPARE(r.assembler.RxPhase(), 0);
    QCOMPARE(r.assembler.PendingBytes(), std::size_t{0});
    if (!applied) {
      QCOMPARE(r.lines().size(), 1);
      QVERIFY2(r.lines().first().startsWith(QStringLiteral("incomplete message dropped after ")),
               qPrintable(r.lines().first()));
    }
  }

  // A stale partial message does not swallow the next whole frame.
  void staleMessageThenWholeFrame() {
    Receiver r;
    r.feedHex("F5B1FFB7", 0);  // a header promising 254 more bytes
    r.feedHex("00000000", 100);
    r.feedHex(kBlockFrame, 60000);
    VerifyBlockFrameApplied(r);
    QCOMPARE(r.link.SyncSignal, 2);
  }

  void resetDropsPartialMessage() {
    Receiver r;
    r.feedHex("F5B10AB7050301");
    QCOMPARE(r.assembler.RxPhase(), 2);
    r.assembler.Reset();
    QCOMPARE(r.assembler.RxPhase(), 0);
    QCOMPARE(r.assembler.PendingBytes(), std::size_t{0});
    QVERIFY(r.assembler.RxBuffer().empty());
    r.feedHex("00020003 00BA");
    QCOMPARE(NonZero(r.image.deviceRows()), 0);
    QCOMPARE(r.link.SyncSignal, 0);
    r.feedHex(kBlockFrame);
    VerifyBlockFrameApplied(r);
  }
};

QTEST_MAIN(TestFrameAssembler)
#include "tst_frameassembler.moc"
