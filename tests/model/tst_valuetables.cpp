// The value tables: sample rows, the frequency table following its 1/36-octave rule with its exceptions,
// accessors clamping, and the shape of the Q and small tables.

#include <QtTest>
#include <cmath>

#include "model/ValueTables.h"

using namespace sonexa;

namespace {

// Value of a table text read as a decimal number.
double textValue(const char* text) {
  return QString::fromLatin1(text).toDouble();
}

// Counts on the text, so trailing zeros count too: "1.00" has size 4 with its point at 1, giving 4
// - 1 - 1 = 2. A text without a point, such as "1020", gives 0.
int decimalsOf(const QString& text) {
  const qsizetype point = text.indexOf(QLatin1Char('.'));
  return point < 0 ? 0 : int(text.size() - point - 1);
}

}  // namespace

// Qt Test runs the private slots as tests; a slot ending in _data fills the rows for the test of
// the same name, which then runs once per row. Column names in addColumn and QFETCH must agree.
class TestValueTables : public QObject {
  Q_OBJECT

 private slots:
  void frequencyRows_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("text");
    QTest::newRow("first") << 0 << "19.7";
    QTest::newRow("second") << 1 << "20.1";
    QTest::newRow("third") << 2 << "20.5";
    // Index 24 lies 180 steps, five whole octaves, below index 204, so the rule gives 1000 / 32 =
    // 31.25, midway between 31.2 and 31.3.
    QTest::newRow("exact half rounds up") << 24 << "31.3";  // 31.25 Hz
    QTest::newRow("before exceptions") << 80 << "91.9";
    // For 81 to 84 the rule would round to 93.6, 95.5, 97.3 and 99.2, so these rows pin the stored
    // texts that the rule test below passes over.
    QTest::newRow("exception 81") << 81 << "94.0";
    QTest::newRow("exception 82") << 82 << "95.0";
    QTest::newRow("exception 83") << 83 << "97.0";
    QTest::newRow("exception 84") << 84 << "99.0";
    QTest::newRow("after exceptions") << 85 << "101.0";
    QTest::newRow("125 Hz") << 96 << "125.0";
    QTest::newRow("below 1 kHz") << 203 << "981.0";
    QTest::newRow("1 kHz") << 204 << "1000";
    QTest::newRow("above 1 kHz") << 205 << "1020";
    QTest::newRow("last but one") << 360 << "20200";
    QTest::newRow("last") << 361 << "20600";
  }
  void frequencyRows() {
    QFETCH(int, index);
    QFETCH(QString, text);
    QCOMPARE(QString::fromLatin1(FrequencyTable[size_t(index)].text), text);
    QCOMPARE(FrequencyTable[size_t(index)].value, text.toFloat());
  }

  // Every entry is the 1/36-octave step rounded to three significant digits (81..84 excepted), written
  // with one decimal below 1000 Hz and none above; the float equals the text.
  void frequencyTableFollowsItsRule() {
    QCOMPARE(int(FrequencyTable.size()), 362);
    for (int i = 0; i < kFrequencyCount; ++i) {
      const QString text = QString::fromLatin1(FrequencyTable[size_t(i)].text);
      const double v = textValue(FrequencyTable[size_t(i)].text);
      QCOMPARE(FrequencyTable[size_t(i)].value, float(v));
      QCOMPARE(decimalsOf(text), v < 1000 ? 1 : 0);
      if (i > 0) QVERIFY2(v > textValue(FrequencyTable[size_t(i - 1)].text), qPrintable(text));
      // The skip comes after the checks of value, decimals and rising order, so the four
      // exceptions still have to meet those.
      if (i >= 81 && i <= 84) continue;
      // Index 204 is the 1000 Hz anchor and 36 indexes make an octave: 240 gives 2000 Hz, 168
      // gives 500 Hz.
      const long double exact = 1000.0L * std::pow(2.0L, (i - 204) / 36.0L);
      // The unit is the place of the third significant digit: 31.25 has a log10 floor of 1, giving
      // 0.1, while 1020 has 3, giving 10.
      const long double unit = std::pow(10.0L, std::floor(std::log10(exact)) - 2);
      // Rounding may move a value by at most half a unit. Entry 24 sits right on that limit (31.3
      // against 31.25), and the 1e-9 absorbs the binary error of such decimals.
      QVERIFY2(std::fabs(double(v - exact)) <= double(unit / 2) + 1e-9, qPrintable(QString::number(i)));
    }
  }

  void frequencyAccessorsClamp() {
    QCOMPARE(QString::fromLatin1(frequencyText(-5)), QStringLiteral("19.7"));
    QCOMPARE(QString::fromLatin1(frequencyText(400)), QStringLiteral("20600"));
    QCOMPARE(frequencyHz(204), 1000.0f);
  }

  void qRows_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << 0 << "0.40";
    QTest::newRow("1") << 1 << "0.42";
    QTest::newRow("10") << 10 << "0.71";
    QTest::newRow("unity") << 16 << "1.00";
    QTest::newRow("21") << 21 << "1.30";
    QTest::newRow("shelf top") << 24 << "1.60";
    QTest::newRow("56") << 56 << "10.10";
    QTest::newRow("96") << 96 << "102.00";
    QTest::newRow("top") << 100 << "128.00";
  }
  void qRows() {
    QFETCH(int, index);
    QFETCH(QString, text);
    QCOMPARE(QString::fromLatin1(QTable[size_t(index)].text), text);
    QCOMPARE(qValue(index), text.toFloat());
  }

  void qTableShape() {
    QCOMPARE(int(QTable.size()), 101);
    for (int i = 0; i < kQCount; ++i) {
      QCOMPARE(decimalsOf(QString::fromLatin1(QTable[size_t(i)].text)), 2);
      QCOMPARE(QTable[size_t(i)].value, float(textValue(QTable[size_t(i)].text)));
      if (i > 0) QVERIFY(QTable[size_t(i)].value > QTable[size_t(i - 1)].value);
    }
    // One step outside either end must return the end entry, since the last valid index is 100.
    QCOMPARE(qValue(-1), 0.40f);
    QCOMPARE(qValue(101), 128.0f);
  }

  void smallTables_data() {
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("text");
    QTest::newRow("ratio first") << "ratio" << 0 << "1.0";
    QTest::newRow("ratio 26") << "ratio" << 26 << "11.4";
    QTest::newRow("ratio 27 whole") << "ratio" << 27 << "12";
    QTest::newRow("ratio last") << "ratio" << 40 << "100";
    QTest::newRow("attack first") << "attack" << 0 << "0.5";
    QTest::newRow("attack 8") << "attack" << 8 << "8.0";
    QTest::newRow("attack 9 whole") << "attack" << 9 << "11";
    QTest::newRow("attack last") << "attack" << 19 << "400";
    QTest::newRow("release first") << "release" << 0 << "Atk x 2";
    QTest::newRow("release 4") << "release" << 4 << "Atk x 12";
    QTest::newRow("release last") << "release" << 7 << "Atk x 32";
  }
  void smallTables() {
    QFETCH(QString, table);
    QFETCH(int, index);
    QFETCH(QString, text);
    const size_t i = size_t(index);
    if (table == "ratio") {
      QCOMPARE(QString::fromLatin1(RatioTable[i].text), text);
      QCOMPARE(RatioTable[i].value, text.toFloat());
    } else if (table == "attack") {
      QCOMPARE(QString::fromLatin1(AttackTable[i].text), text);
      QCOMPARE(AttackTable[i].value, text.toFloat());
    } else {
      // Release entries are plain texts relative to the attack time, with no number to compare.
      QCOMPARE(QString::fromLatin1(ReleaseTable[i]), text);
    }
  }

  void smallTablesShape() {
    QCOMPARE(int(RatioTable.size()), 41);
    QCOMPARE(int(AttackTable.size()), 20);
    QCOMPARE(int(ReleaseTable.size()), 8);
    // Starts at 1 because each entry is compared with the one before it; equal neighbours fail as
    // well.
    for (size_t i = 1; i < RatioTable.size(); ++i) QVERIFY(RatioTable[i].value > RatioTable[i - 1].value);
    for (size_t i = 1; i < AttackTable.size(); ++i) QVERIFY(AttackTable[i].value > AttackTable[i - 1].value);
  }
};

QTEST_MAIN(TestValueTables)
#include "tst_valuetables.moc"
