// Parameter file format: the lines a device image becomes, their scrambling, and the refusal of every kind
// of damaged file without a single change to the image. Works on texts in memory; the disk is elsewhere.

#include <QtTest>
#include <random>

#include "model/Registers.h"
#include "presets/ParameterFile.h"
#include "presets/VariedImage.h"

using namespace sonexa;
using namespace sonexa::presets;

// Checks a text format in which lines are scrambled one by one and the two numbers of a data line
// are also XORed with that line's index. SerializeParameterFile gives finished text;
// BuildPlainLines gives the lines before scrambling, so a test can alter one and rebuild the text
// with StoredText. ParseParameterFile returns a verdict with entries and ApplyParameterFile writes
// those into an image. ParseAndApply runs both even after a refusal, which lets the tests compare
// the image before and after. Slots ending in _data supply the rows for the slot they are named
// after.
Q_DECLARE_METATYPE(sonexa::presets::FileError)

namespace {

// Stored text of a file whose plain lines are given, CR LF after each line.
std::string StoredText(const std::vector<std::string>& plain) {
  // Scrambling comes after the edit, so an altered plain line still arrives as proper hex and the
  // parser has to judge its content.
  std::string text;
  for (const std::string& line : plain) text += EncodeFileLine(line) + "\r\n";
  return text;
}

// Data line k as it would be written for address and value.
std::string DataLine(int address, int value, int k) {
  // k counts from the top of the file, both header lines included, so the first data line has k =
  // 2. XOR undoes itself: address 0 with value 7 is written there as "2 5", and XOR with 2 gives 0
  // and 7 back.
  return std::to_string(address ^ k) + " " + std::to_string(value ^ k);
}

QByteArray AsBytes(const std::string& text) {
  return QByteArray(text.data(), qsizetype(text.size()));
}

// Points into the byte array without copying, so the array must outlive the view. Passing the
// length keeps zero bytes, which would otherwise end the text early.
std::string_view View(const QByteArray& bytes) {
  return std::string_view(bytes.constData(), std::size_t(bytes.size()));
}

// Parses and, whatever the verdict, applies; the image must be unchanged whenever the file is refused.
ParsedFile ParseAndApply(std::string_view text, ParameterImage& image) {
  ParsedFile parsed = ParseParameterFile(text);
  ApplyParameterFile(parsed, image);
  return parsed;
}

}  // namespace

class TestParameterFile : public QObject {
  Q_OBJECT

 private slots:
  void fileHoldsBlocks0To24AndInputSelectBetweenHeaderAndCount() {
    ParameterImage image = VariedImage(1);
    image.setDeviceAt(0x0000, 7);
    image.setDeviceAt(InputSelectRegister, 3);
    const std::vector<std::string> lines = BuildPlainLines(image);

    // Two header lines, 1879 data lines, the count and the checksum: 2 + 1879 + 2 = 1883.
    QCOMPARE(lines.size(), std::size_t(1883));
    QVERIFY(lines[0].starts_with("W7 "));
    QCOMPARE(std::stoi(lines[0].substr(3)) ^ HeaderMask, 177);
    QVERIFY(lines[1].starts_with("Torvu "));
    QCOMPARE(std::stoi(lines[1].substr(6)) ^ HeaderMask, 1);
    QCOMPARE(lines[2], DataLine(0x0000, 7, 2));  // first data line: address 0 XOR 2 = 2
    QCOMPARE(lines[2].substr(0, 2), std::string("2 "));
    QCOMPARE(lines[1880], DataLine(InputSelectRegister, 3, 1880));
    // The count is the number of lines above it, headers included: 2 + 1879 = 1881, which is also
    // its own line index.
    QCOMPARE(lines[1881], std::string("Intoal: 1881"));
    QVERIFY(lines[1882].starts_with("CCCCK: "));

    // The last cell of each block is one past its transfer size; block 25 is not stored.
    const ParsedFile parsed = ParseParameterFile(SerializeParameterFile(image));
    QVERIFY2(parsed.ok(), parsed.diagnostic.c_str());
    QCOMPARE(parsed.entries.size(), std::size_t(1879));
    // Entries leave out the headers, so entry n comes from line n + 2. Block 0 holds indices 0 to
    // 164, which puts the start of block 1 at entry 165.
    QCOMPARE(parsed.entries[164].address, MakeAddress(0, 164));
    QCOMPARE(parsed.entries[165].address, MakeAddress(1, 0));
    QCOMPARE(parsed.entries[1877].address, MakeAddress(24, 48));
    QCOMPARE(parsed.entries[1878], (FileEntry{InputSelectRegister, 3}));
  }

  void storedTextIsUpperCaseHexWithCrLf() {
    const std::string text = SerializeParameterFile(VariedImage(2));
    QVERIFY(text.ends_with("\r\n"));
    std::size_t lines = 0;
    // Steps from one CR LF to the next. A last line without its line end would make find fail, so
    // the loop also proves that the text is terminated.
    for (std::size_t start = 0; start < text.size(); ++lines) {
      const std::size_t end = text.find("\r\n", start);
      QVERIFY(end != std::string::npos);
      const std::string line = text.substr(start, end - start);
      QVERIFY(!line.empty() && line.size() % 2 == 0);
      QVERIFY2(line.find_first_not_of("0123456789ABCDEF") == std::string::npos, line.c_str());
      start = end + 2;
    }
    QCOMPARE(lines, std::size_t(1883));
  }

  void checksum_data() {
    QTest::addColumn<qint64>("sum");
    QTest::addColumn<int>("expected");
    // The checksum is what brings the sum up to a multiple of 256: 300 + 212 = 512. A sum already
    // on a multiple gives 0, not 256, so the result stays within 0 to 255.
    QTest::newRow("300 gives 212") << qint64(300) << 212;
    QTest::newRow("a multiple of 256 gives 0") << qint64(256 * 77) << 0;
    QTest::newRow("zero gives 0") << qint64(0) << 0;
    QTest::newRow("255 gives 1") << qint64(255) << 1;
  }

  void checksum() {
    QFETCH(qint64, sum);
    QFETCH(int, expected);
    QCOMPARE(FileChecksum(sum), expected);
  }

  // 100 + 150 + 50 = 300 gives 212. Counting one of the 99s as well would make 399 and a checksum
  // of 113, so a cell wrongly included shows up.
  void checksumLineSumsStoredValuesOnly() {
    ParameterImage image;
    image.setDevice(0, 0, 100);
    image.setDevice(24, 48, 150);  // last stored cell of the last stored block
    image.setDeviceAt(InputSelectRegister, 50);
    image.setDevice(25, 0, 99);  // not in the file
    image.setView(0, 1, 99);     // not in the file
    QCOMPARE(BuildPlainLines(image).back(), std::string("CCCCK: 212"));
  }

  void lineScrambling_data() {
    QTest::addColumn<QByteArray>("plain");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("nine characters") << QByteArray("123 45678");
    QTest::newRow("longer than the key") << QByteArray("Intoal: 1881");
    QByteArray everyByte;
    // Covers the zero byte and the bytes above 127, which are negative where char is signed.
    for (int c = 0; c < 256; ++c) everyByte.append(char(c));
    QTest::newRow("every byte value") << everyByte;
  }

  void lineScrambling() {
    QFETCH(QByteArray, plain);
    const std::string stored = EncodeFileLine(View(plain));
    QCOMPARE(stored.size(), std::size_t(plain.size()) * 2);
    QVERIFY(stored.find_first_not_of("0123456789ABCDEF") == std::string::npos);
    QCOMPARE(DecodeFileLine(stored), std::optional<std::string>(plain.toStdString()));

    // Either letter case reads back; a last unpaired character is ignored.
    std::string lower = stored;
    // tolower is undefined for negative values other than EOF, hence the cast to unsigned char.
    for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
    QCOMPARE(DecodeFileLine(lower), std::optional<std::string>(plain.toStdString()));
    // Z is not a hex digit, so this also shows that the unpaired character is dropped without
    // being checked.
    QCOMPARE(DecodeFileLine(stored + "Z"), std::optional<std::string>(plain.toStdString()));
  }

  void keyRestartsOnEveryLine() {
    // Each stored line is its plain line scrambled on its own, so equal plain lines are stored as equal
    // texts.
    const ParameterImage image = VariedImage(9);
    const std::vector<std::string> plain = BuildPlainLines(image);
    QCOMPARE(SerializeParameterFile(image), StoredText(plain));
    // Equal characters at different positions of one line are scrambled differently.
    QVERIFY(EncodeFileLine("11").substr(0, 2) != EncodeFileLine("11").substr(2, 2));
  }

  // The rows have an even length, so the rule that ignores a last unpaired character cannot hide
  // the bad one. A sign or a blank matters because some number readers, strtol among them, would
  // skip or accept it.
  void nonHexPairIsRefused_data() {
    QTest::addColumn<QByteArray>("stored");
    QTest::newRow("letter beyond F") << QByteArray("0G");
    QTest::newRow("blank inside") << QByteArray("A 12");
    QTest::newRow("sign") << QByteArray("+1");
    QTest::newRow("high byte") << QByteArray("\xC3\xA4");
  }

  void nonHexPairIsRefused() {
    QFETCH(QByteArray, stored);
    QVERIFY(!DecodeFileLine(View(stored)).has_value());
  }

  void roundTripWritesOnlyStoredCellsOfTheDeviceImage() {
    const ParameterImage source = VariedImage(3);
    const ParameterImage before = VariedImage(4);
    ParameterImage target = before;
    const ParsedFile parsed = ParseAndApply(SerializeParameterFile(source), target);
    QVERIFY2(parsed.ok(), parsed.diagnostic.c_str());

    for (int b = 0; b < kBlockCount; ++b) {
      for (int i = 0; i < kRowCells; ++i) {
        // BlockSizeTable holds the last stored index rather than the cell count, hence <=. Testing
        // b < 25 first keeps the table from being read for blocks that are not stored. 0x1E14 is
        // the single stored cell outside those blocks, the input select.
        const bool stored = (b < 25 && i <= BlockSizeTable[std::size_t(b)]) || MakeAddress(b, i) == 0x1E14;
        QCOMPARE(target.device(b, i), stored ? source.device(b, i) : before.device(b, i));
      }
    }
    QVERIFY(target.viewRows() == before.viewRows());
  }

  void cellsKeepTheirLow16Bits() {
    ParameterImage image;
    // 65553 loses its bit 16 and comes back as 17; -1 has all its low 16 bits set and comes back
    // as 65535.
    image.setDevice(3, 3, 65536 + 17);
    image.setDevice(3, 4, -1);
    ParameterImage loaded;
    QVERIFY(ParseAndApply(SerializeParameterFile(image), loaded).ok());
    QCOMPARE(loaded.device(3, 3), 17);
    QCOMPARE(loaded.device(3, 4), 65535);
  }

  void acceptedVariants_data() {
    QTest::addColumn<QByteArray>("text");
    ParameterImage image = VariedImage(5);
    // A known value leaves room for the 512 added further down: 1512 still fits in 16 bits, which
    // a varied value near the top might not.
    image.setDevice(2, 10, 1000);
    std::vector<std::string> lines = BuildPlainLines(image);

    auto tags = lines;
    tags[0] = "XY " + tags[0].substr(3);
    tags[1] = "Format " + tags[1].substr(6);
    QTest::newRow("header tags altered, numbers intact") << AsBytes(StoredText(tags));

    auto shifted = lines;
    const std::size_t k = 2 + 165 + 61 + 10;  // block 2 index 10
    shifted[k] = DataLine(MakeAddress(2, 10), 1000 + 512, int(k));
    QTest::newRow("value changed by a multiple of 256") << AsBytes(StoredText(shifted));

    std::string lf = StoredText(lines);
    for (std::size_t p; (p = lf.find("\r\n")) != std::string::npos;) lf.erase(p, 1);
    QTest::newRow("LF line ends") << AsBytes(lf);

    std::string unterminated = StoredText(lines);
    unterminated.resize(unterminated.size() - 2);
    QTest::newRow("no line end after the last line") << AsBytes(unterminated);

    std::string lower = StoredText(lines);
    for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
    QTest::newRow("lower-case hex") << AsBytes(lower);

    // The smallest accepted file. The data line has index 2 and is written as "263 302"; three
    // lines stand above the count line, and the value 300 gives the checksum 212.
    std::vector<std::string> small = {lines[0], lines[1], DataLine(0x0105, 300, 2), "Intoal: 3",
                                      "CCCCK: 212"};
    QTest::newRow("a single data line") << AsBytes(StoredText(small));
  }

  void acceptedVariants() {
    QFETCH(QByteArray, text);
    ParameterImage image;
    const ParsedFile parsed = ParseAndApply(View(text), image);
    QVERIFY2(parsed.ok(), parsed.diagnostic.c_str());
    QVERIFY(!parsed.entries.empty());
  }

  // FormatError stands for a line that cannot be read or holds a number out of range, Corrupted
  // for readable lines that disagree with the count or the checksum. A new row needs the right one
  // of the two, since the test compares the exact verdict.
  void damagedFileChangesNothing_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<FileError>("error");
    const std::vector<std::string> lines = BuildPlainLines(VariedImage(6));
    const auto F = FileError::FormatError;
    const auto C = FileError::Corrupted;
    // Works on a copy, so a row carries just its own damage and the shared lines stay good for the
    // next one.
    auto with = [&](std::size_t k, const std::string& line) {
      auto copy = lines;
      copy[k] = line;
      return AsBytes(StoredText(copy));
    };
    auto without = [&](std::size_t k) {
      auto copy = lines;
      copy.erase(copy.begin() + std::ptrdiff_t(k));
      return AsBytes(StoredText(copy));
    };
    // Keeps the address field in its XORed form, since the changed line goes back to index 700.
    // The value is unmasked here, because flipping its lowest bit has to move the sum by exactly
    // one.
    const std::string valueKey = lines[700].substr(0, lines[700].find(' '));
    const int value700 = std::stoi(lines[700].substr(valueKey.size() + 1)) ^ 700;

    // The lines below a deleted one move up and would be unmasked with the wrong index. A line
    // moving from 1024 to 1023 has the low eleven bits of both numbers flipped, which can leave
    // the address out of range; the verdict must still be Corrupted.
    QTest::newRow("first data line deleted") << without(2) << C;
    QTest::newRow("a middle data line deleted") << without(900) << C;
    QTest::newRow("input-select line deleted") << without(1880) << C;
    // The old checksum line now stands where the count belongs. Its number is at most 255 and
    // cannot match the 1882 lines above it.
    QTest::newRow("a line added") << AsBytes(StoredText(lines) + EncodeFileLine(lines[5]) + "\r\n") << C;
    QTest::newRow("value changed by one")
        << with(700, valueKey + " " + std::to_string((value700 ^ 1) ^ 700)) << C;
    QTest::newRow("count off by one") << with(1881, "Intoal: 1880") << C;
    QTest::newRow("checksum off by one")
        << with(1882, "CCCCK: " + std::to_string((std::stoi(lines[1882].substr(7)) + 1) % 256)) << C;
    // 177 is written without the mask here, so unmasking it yields a different number.
    QTest::newRow("file mark altered") << with(0, "W7 " + std::to_string(177)) << F;
    QTest::newRow("format number altered") << with(1, "Torvu " + std::to_string(2 ^ HeaderMask)) << F;
    QTest::newRow("header without number") << with(0, "W7") << F;
    // DataLine masks with the line's own index 10, so the parser sees exactly the bad address or
    // value and not a chance result.
    QTest::newRow("block 31") << with(10, DataLine(MakeAddress(31, 0), 0, 10)) << F;
    QTest::newRow("index 165") << with(10, DataLine(MakeAddress(3, 165), 0, 10)) << F;
    QTest::newRow("negative address") << with(10, "-1 " + std::to_string(10)) << F;
    QTest::newRow("value 65536") << with(10, DataLine(0, 65536, 10)) << F;
    QTest::newRow("negative value") << with(10, std::to_string(10) + " -1") << F;
    // Read as 8 and 10, the fields would unmask to address 2 and value 0, a valid pair. The
    // notation alone is at fault here and in the plus-sign row.
    QTest::newRow("hexadecimal field") << with(10, "0x8 10") << F;
    QTest::newRow("plus sign") << with(10, "+8 10") << F;
    QTest::newRow("three fields") << with(10, "8 10 1") << F;
    QTest::newRow("two blanks") << with(10, "8  10") << F;
    QTest::newRow("empty data line") << with(10, "") << F;
    QTest::newRow("number too large for 64 bits") << with(10, "99999999999999999999 10") << F;
    QTest::newRow("count not a number") << with(1881, "Intoal: many") << F;
    QTest::newRow("checksum not a number") << with(1882, "CCCCK: 0x1") << F;

    QTest::newRow("empty file") << QByteArray() << F;
    // Five lines are as many as the smallest good file has, so the line count alone does not give
    // this one away.
    QTest::newRow("only line ends") << QByteArray("\r\n\r\n\r\n\r\n\r\n") << F;
    // The count matches the two headers and the checksum fits an empty sum; the file is refused
    // for having no data line.
    QTest::newRow("four lines") << AsBytes(StoredText({lines[0], lines[1], "Intoal: 2", "CCCCK: 0"})) << F;
    QTest::newRow("a line that is not hex") << AsBytes(StoredText(lines) + "HELLO\r\n") << F;
    QTest::newRow("plain text file") << QByteArray("W7 220\r\nTorvu 108\r\n2 2\r\nIntoal: 3\r\nCCCCK: 0\r\n")
                                     << F;
  }

  void damagedFileChangesNothing() {
    QFETCH(QByteArray, text);
    QFETCH(FileError, error);
    const ParameterImage before = VariedImage(7);
    ParameterImage image = before;
    const ParsedFile parsed = ParseAndApply(View(text), image);
    QCOMPARE(parsed.error, error);
    QVERIFY(!parsed.diagnostic.empty());
    QVERIFY(parsed.entries.empty());
    QVERIFY(image.deviceRows() == before.deviceRows());
    QVERIFY(image.viewRows() == before.viewRows());
  }

  void fileCutShortIsRefused() {
    // Zeros everywhere, and one cell holding its own line index: cut after that line, the last two lines
    // carry exactly the numbers a count line and a checksum line of the shorter file would.
    ParameterImage image;
    const int m = 1000;
    const ParsedFile full = ParseParameterFile(SerializeParameterFile(image));
    image.setDeviceAt(full.entries[m - 2].address, m);
    const std::string text = SerializeParameterFile(image);
    std::size_t keep = 0;
    // keep is the index of the line ending at end, so the cut text has keep + 1 lines. The whole
    // file has keep = 1882, which is no multiple of 17 and is therefore skipped; a step that
    // divides 1882 would test the good file and fail.
    for (std::size_t end = 0; (end = text.find('\n', end)) != std::string::npos; ++end, ++keep) {
      // Every cut near the trap, a sample of the others.
      if (keep % 17 != 0 && (keep < m - 3 || keep > m + 3)) continue;
      QVERIFY2(!ParseParameterFile(std::string_view(text).substr(0, end + 1)).ok(),
               qPrintable(QString("kept %1 lines").arg(keep + 1)));
    }
  }

  void arbitraryBytesAreRefusedSafely() {
    // Random edits to a good file, and random texts: the parser must neither crash nor read outside the
    // text (run under the sanitizer build to see the latter).
    const std::string good = SerializeParameterFile(VariedImage(8));
    std::mt19937 random(42);
    for (int round = 0; round < 300; ++round) {
      std::string text = good;
      const int edits = 1 + int(random() % 4);
      // An edit can put back the same byte or just change the case of a hex digit, so the file may
      // still be good. That is why the check below applies to refused files and does not demand a
      // refusal.
      for (int e = 0; e < edits; ++e) text[random() % text.size()] = char(random() % 256);
      ParameterImage image;
      const ParsedFile parsed = ParseAndApply(text, image);
      if (!parsed.ok()) QVERIFY(image.deviceRows() == ParameterImage().deviceRows());

      std::string noise(random() % 300, '\0');
      // The set has 19 characters: 16 digits, CR, LF and a blank. The modulus must follow its
      // length, or the string's closing zero would be picked as well.
      for (char& c : noise) c = "0123456789ABCDEF\r\n "[random() % 19];
      QVERIFY(!ParseParameterFile(noise).ok());
    }
  }
};

// The class with Q_OBJECT is defined in a .cpp file, so the moc output has to be included after
// it.
QTEST_APPLESS_MAIN(TestParameterFile)
#include "tst_parameterfile.moc"
