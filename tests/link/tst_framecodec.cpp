// The frames the PC sends: fixed requests, preset saves, block writes (block 0 in two frames), what the
// checksum covers, the payload limit and the hex dump.

#include <QtTest>

#include "link/FrameCodec.h"

using namespace sonexa;

namespace {

// Copies the encoder's bytes into a QByteArray, a type Qt Test can hold in a data column and print
// when a comparison fails.
QByteArray ToQt(const Bytes& bytes) {
  return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

// fromHex skips characters that are not hex digits, so expected frames can be written with spaces
// between their bytes.
QByteArray Hex(const char* text) {
  return QByteArray::fromHex(QByteArray(text));
}

// Decodes the words of a block write payload after its block and start bytes.
std::vector<int32_t> PayloadWords(const Bytes& frame) {
  std::vector<int32_t> words;
  // Bytes 0 to 7 are the two marks, the length, the command, two address bytes, the block and the
  // start byte. The condition i + 2 < size keeps the checksum out: in a 29-byte frame the last
  // word sits at 26 and 27, and byte 28 is left alone.
  for (std::size_t i = 8; i + 2 < frame.size(); i += 2) words.push_back(frame[i] + 256 * frame[i + 1]);
  return words;
}

}  // namespace

// Qt Test runs a slot once for each row that its _data slot adds. The fixed rows spell out
// complete frames, checksum included, so they also catch an error shared by the encoder and
// FrameChecksum, which the tests that compare against FrameChecksum cannot see.
class TestFrameCodec : public QObject {
  Q_OBJECT
 private slots:
  void fixedFrames_data() {
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QByteArray>("expected");
    // The length byte counts what follows it, checksum included: 06 covers B7 1E 30 11 00 0B. The
    // sum here is F5 + B7 + 1E + 30 + 11 + 00 = 0x20B, and its low byte 0B closes the frame.
    QTest::newRow("connect") << ToQt(EncodeLinkControl(LinkConnect)) << Hex("F5 B1 06 B7 1E 30 11 00 0B");
    QTest::newRow("keep-alive") << ToQt(EncodeLinkControl(LinkKeepAlive))
                                << Hex("F5 B1 06 B7 1E 30 66 00 60");
    QTest::newRow("disconnect") << ToQt(EncodeLinkControl(LinkDisconnect))
                                << Hex("F5 B1 06 B7 1E 30 AA 00 A4");
    QTest::newRow("block read 5") << ToQt(EncodeBlockRead(5)) << Hex("F5 B1 06 B0 1E 10 05 00 D8");
    QTest::newRow("register read 0x1E08")
        << ToQt(EncodeRegisterRead(AdminModeRegister)) << Hex("F5 B1 04 B0 1E 08 CB");
    QTest::newRow("name read 3") << ToQt(EncodeNameRead(3)) << Hex("F5 B1 06 B0 1E 00 03 00 C6");
    QTest::newRow("load preset 4") << ToQt(EncodeWordWrite(PresetRegister, 4))
                                   << Hex("F5 B1 06 B7 1E 02 04 00 D0");
    // Address and value use opposite byte orders: 0x0203 goes out high byte first as 02 03, 0x0123
    // low byte first as 23 01.
    QTest::newRow("word write") << ToQt(EncodeWordWrite(0x0203, 0x0123)) << Hex("F5 B1 06 B7 02 03 23 01 D5");
    QTest::newRow("word write 65535")
        << ToQt(EncodeWordWrite(0x1D09, 65535)) << Hex("F5 B1 06 B7 1D 09 FF FF D0");
    // Text travels as plain character codes without a terminator, so six characters give length 4
    // + 6 = 0x0A.
    QTest::newRow("text write") << ToQt(EncodeTextWrite(SystemPasswordRegister, "123456"))
                                << Hex("F5 B1 0A B7 1E 07 31 32 33 34 35 36 06");
    // Empty text still makes a frame: length 04 is the command, two address bytes and the
    // checksum.
    QTest::newRow("empty text") << ToQt(EncodeTextWrite(PanelPasswordRegister, ""))
                                << Hex("F5 B1 04 B7 1E 05 CF");
  }

  void fixedFrames() {
    QFETCH(QByteArray, frame);
    QFETCH(QByteArray, expected);
    // Comparing hex text instead of raw bytes makes a failure print readable frames.
    QCOMPARE(frame.toHex(' ').toUpper(), expected.toHex(' ').toUpper());
  }

  void presetSave_data() {
    QTest::addColumn<int>("number");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("expectedName");
    // The name field is exactly 20 bytes: KTV gains 17 spaces, and the 25 letters of the next row
    // lose U to Y.
    QTest::newRow("short name") << 4 << QByteArray("KTV") << QByteArray("KTV                 ");
    QTest::newRow("long name") << 21 << QByteArray("ABCDEFGHIJKLMNOPQRSTUVWXY")
                               << QByteArray("ABCDEFGHIJKLMNOPQRST");
    QTest::newRow("exactly 20") << 0 << QByteArray("01234567890123456789")
                                << QByteArray("01234567890123456789");
    QTest::newRow("empty") << 15 << QByteArray() << QByteArray(20, ' ');
  }

  void presetSave() {
    QFETCH(int, number);
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, expectedName);
    const Bytes frame = EncodePresetSave(number, std::string_view(name.constData(), name.size()));
    // 29 is the three leading bytes plus the 0x1A = 26 that the length byte counts: command 1,
    // address 2, number 2, name 20, checksum 1.
    QCOMPARE(frame.size(), std::size_t{29});
    const QByteArray head = ToQt(Bytes(frame.begin(), frame.begin() + 8));
    QCOMPARE(head, Hex("F5 B1 1A B7 1E 01") + char(number) + char(0));
    QCOMPARE(ToQt(Bytes(frame.begin() + 8, frame.end() - 1)), expectedName);
    QCOMPARE(frame.back(), FrameChecksum(frame));
  }

  void blockWrite_data() {
    QTest::addColumn<int>("block");
    QTest::addColumn<QList<int>>("lengths");
    // A length is twice the word count plus 6 for command, address, block, start and checksum. So
    // 230 means 112 words and 110 means 52, together the 164 words of block 0.
    QTest::newRow("music, two frames") << 0 << QList<int>{230, 110};
    QTest::newRow("dynamic EQ") << 1 << QList<int>{126};
    QTest::newRow("mic A") << 2 << QList<int>{234};
    QTest::newRow("mic B") << 3 << QList<int>{234};
    QTest::newRow("reverb") << 5 << QList<int>{96};
    QTest::newRow("subwoofer decode") << 23 << QList<int>{146};
    QTest::newRow("system volumes") << 29 << QList<int>{26};
    // For a block number outside the writable range, the encoder has to return no frames at all.
    QTest::newRow("control block") << 30 << QList<int>{};
    QTest::newRow("negative") << -1 << QList<int>{};
  }

  // Every frame carries the start byte and the device row's values in order, low byte first; the cell one
  // past the block size (a last band's shelf Q) is never sent.
  void blockWrite() {
    QFETCH(int, block);
    QFETCH(QList<int>, lengths);
    ParameterImage image;
    // 389 is odd, so the cells of a row get different values modulo 65536, and a skipped, repeated
    // or swapped word shows as a mismatch. Cell 112 of block 0 holds 43568 = 0xAA30, sent as 30
    // AA.
    for (int b = 0; b < kBlockCount; ++b)
      for (int i = 0; i < kRowCells; ++i) image.setDevice(b, i, (b * 977 + i * 389) % 65536);
    const std::vector<Bytes> frames = EncodeBlockWrite(block, image);
    QCOMPARE(static_cast<int>(frames.size()), static_cast<int>(lengths.size()));
    // Runs on across the frames, so a second frame has to begin exactly where the first one
    // stopped.
    int next = 0;
    for (std::size_t f = 0; f < frames.size(); ++f) {
      const Bytes& frame = frames[f];
      QCOMPARE(static_cast<int>(frame[2]), lengths[static_cast<qsizetype>(f)]);
      QCOMPARE(frame.size(), std::size_t{frame[2]} + 3);
      QCOMPARE(frame[3], CmdWrite);
      QCOMPARE((frame[4] << 8) | frame[5], BlockWriteRegister);
      QCOMPARE(static_cast<int>(frame[6]), block);
      QCOMPARE(static_cast<int>(frame[7]), 2 * next);  // start byte: 0, or 0xE0 for parameter 112
      QCOMPARE(frame.back(), FrameChecksum(frame));
      for (int32_t word : PayloadWords(frame)) QCOMPARE(word, image.device(block, next++));
    }
    // The guard also keeps block -1 from being cast to a huge table index.
    if (!frames.empty()) QCOMPARE(next, BlockSizeTable[static_cast<std::size_t>(block)]);
  }

  // The second mark and the length byte are outside the sum; every other byte counts, modulo 256.
  void checksumCoverage() {
    Bytes frame = EncodeWordWrite(0x0203, 0x0123);
    const uint8_t sum = FrameChecksum(frame);
    for (std::size_t pos : {std::size_t{1}, std::size_t{2}}) {
      Bytes changed = frame;
      changed[pos] ^= 0x5A;
      QCOMPARE(FrameChecksum(changed), sum);
    }
    for (std::size_t pos :
         {std::size_t{0}, std::size_t{3}, std::size_t{4}, std::size_t{5}, std::size_t{6}, std::size_t{7}}) {
      Bytes changed = frame;
      // Flipping the lowest bit moves the sum by exactly one, so modulo 256 it cannot come out the
      // same.
      changed[pos] ^= 0x01;
      QVERIFY2(FrameChecksum(changed) != sum, qPrintable(QStringLiteral("byte %1").arg(pos)));
    }
    // The checksum byte itself is not summed.
    frame.back() ^= 0xFF;
    QCOMPARE(FrameChecksum(frame), sum);
    // Wrap-around: F5 + B7 + 00 + 00 + FF FF FF = 0x4A9.
    QCOMPARE(FrameChecksum(EncodeTextWrite(0x0000, "\xFF\xFF\xFF")), uint8_t{0xA9});
  }

  void payloadLimit() {
    // The length byte counts the payload plus 4, so its ceiling of 255 allows 251 payload bytes in
    // a frame of 258. One byte more does not fit, and the result is an empty vector, not a
    // shortened frame.
    const Bytes largest(kMaxPayload, 0x41);
    const Bytes frame = EncodeFrame(CmdWrite, 0x1E07, largest);
    QCOMPARE(frame.size(), kMaxPayload + kFrameOverhead);
    QCOMPARE(frame[2], uint8_t{255});
    const Bytes tooLong(kMaxPayload + 1, 0x41);
    QVERIFY(EncodeFrame(CmdWrite, 0x1E07, tooLong).empty());
    QVERIFY(EncodeTextWrite(0x1E07, std::string(300, '1')).empty());
  }

  void hexDump_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty") << QByteArray() << QString();
    QTest::newRow("one") << Hex("0a") << QStringLiteral("0A");
    QTest::newRow("frame") << Hex("F5B106B71E3011000B") << QStringLiteral("F5 B1 06 B7 1E 30 11 00 0B");
    QTest::newRow("extremes") << Hex("00FF") << QStringLiteral("00 FF");
  }

  void hexDump() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.constData());
    QCOMPARE(QString::fromStdString(HexDump(std::span<const uint8_t>(data, bytes.size()))), expected);
  }
};

QTEST_MAIN(TestFrameCodec)
#include "tst_framecodec.moc"
