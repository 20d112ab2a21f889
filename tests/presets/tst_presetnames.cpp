// Preset list texts: the numbering of user and factory modes, and finding a name again in an entry's text.

#include <QtTest>

#include "presets/PresetNames.h"

using namespace sonexa::presets;

// Checks the two directions of a preset list entry: PresetEntryText builds the text from a
// zero-based number and a name, and PresetNameFromEntry cuts the name out again. Qt Test pairs
// each test slot with the slot of the same name plus _data and runs it once per row, so the two
// must be renamed together.
class TestPresetNames : public QObject {
  Q_OBJECT

 private slots:
  void entryTexts_data() {
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::newRow("first user mode") << 0 << "POP"
                                     << "1-POP";
    QTest::newRow("user mode 3") << 2 << "KTV"
                                 << "3-KTV";
    QTest::newRow("last one-digit mode") << 8 << "A"
                                         << "9-A";
    QTest::newRow("first two-digit mode") << 9 << "B"
                                          << "10-B";
    QTest::newRow("empty name") << 12 << ""
                                << "13-";
    QTest::newRow("last user mode") << 15 << "USER"
                                    << "16-USER";
    // Numbers 0 to 15 show as number + 1; from 16 the factory count starts again at 1, so the
    // label is MF and number - 15: 16 gives MF1, 21 gives MF6.
    QTest::newRow("first factory mode") << 16 << "KTV"
                                        << "MF1-KTV";
    QTest::newRow("factory mode 2") << 17 << "DISCO"
                                    << "MF2-DISCO";
    QTest::newRow("last factory mode") << 21 << "DEFAULT"
                                       << "MF6-DEFAULT";
    // A name may hold the separator itself; cutting at the last dash would return FI instead of
    // HI-FI.
    QTest::newRow("name with a dash") << 4 << "HI-FI"
                                      << "5-HI-FI";
    QTest::newRow("chinese name") << 3 << QString::fromUtf8("流行") << QString::fromUtf8("4-流行");
    // Numbers outside 0 to 21 give an empty text, and the way back is then not tried, since X
    // could not be recovered.
    QTest::newRow("below the list") << -1 << "X"
                                    << "";
    QTest::newRow("above the list") << 22 << "X"
                                    << "";
  }

  void entryTexts() {
    QFETCH(int, number);
    QFETCH(QString, name);
    QFETCH(QString, text);
    const std::string entry = PresetEntryText(number, name.toStdString());
    QCOMPARE(QString::fromStdString(entry), text);
    // The name comes back out of every entry of the list.
    if (!entry.empty()) QCOMPARE(QString::fromStdString(PresetNameFromEntry(number, entry)), name);
  }

  void namesFromEntries_data() {
    QTest::addColumn<int>("entry");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("name");
    QTest::newRow("entry 2") << 2 << "3-KTV"
                             << "KTV";
    QTest::newRow("entry 17") << 17 << "MF2-DISCO"
                              << "DISCO";
    QTest::newRow("entry 12, empty name") << 12 << "13-"
                                          << "";
    // Entry 20 has the four-character prefix MF5-, longer than this text, so the result must be
    // empty.
    QTest::newRow("text shorter than the prefix") << 20 << "MF"
                                                  << "";
    QTest::newRow("empty text") << 0 << ""
                                << "";
    // Entry 9 has the prefix 10-, three characters, so 1-ABC loses 1-A and leaves BC.
    QTest::newRow("cut by the entry's prefix length, not by the dash") << 9 << "1-ABC"
                                                                       << "BC";
    QTest::newRow("entry outside the list") << 22 << "23-X"
                                            << "";
  }

  void namesFromEntries() {
    QFETCH(int, entry);
    QFETCH(QString, text);
    QFETCH(QString, name);
    QCOMPARE(QString::fromStdString(PresetNameFromEntry(entry, text.toStdString())), name);
  }
};

QTEST_APPLESS_MAIN(TestPresetNames)
#include "tst_presetnames.moc"
