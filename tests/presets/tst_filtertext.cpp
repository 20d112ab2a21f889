// Filter text: reading what measurement programs export, quantising it to the processor's steps,
// planning the writes that put it on an EQ page, and exporting a page so that it reads back unchanged.

#include <QtTest>
#include <set>

#include "model/ParameterMap.h"
#include "model/ValueTables.h"
#include "presets/EqImport.h"
#include "presets/FilterText.h"

using namespace sonexa;
using namespace sonexa::presets;

namespace {

// QCOMPARE prints both sides of a mismatch for QString, which is why std::string results are
// converted before they are compared.
QString qs(const std::string& s) {
  return QString::fromStdString(s);
}

// Writes as "0615=1 0616=60 ..." (hexadecimal page address = value), so a mismatch shows where.
QString writesText(const std::vector<EqWrite>& writes) {
  QStringList parts;
  for (const EqWrite& w : writes) {
    // The address is padded to four hexadecimal digits, block in the upper two and index in the
    // lower two, while the value stays decimal: 0x0615 with 1 becomes "0615=1".
    parts << QStringLiteral("%1=%2").arg(w.address, 4, 16, QLatin1Char('0')).arg(w.value);
  }
  return parts.join(' ');
}

// A read error is only printed here and does not end the calling test, which goes on with whatever
// filters were returned; the warning then explains the later mismatch.
FilterText mustRead(const QString& text) {
  const FilterTextRead read = ReadFilterText(text.toStdString());
  if (!read.ok()) qWarning("%s", DescribeError(*read.error).c_str());
  return read.text;
}

// Sets the view image of a page band.
void setBand(ParameterImage& image, const EqPage& page, int band, EqBand v) {
  // Both Q cells are filled whatever the type, so a test can give them different values and see
  // which one the code under test picks.
  image.setViewAt(page.bandAddress(band, kEqType), v.type);
  image.setViewAt(page.bandAddress(band, kEqFrequency), v.frequency);
  image.setViewAt(page.bandAddress(band, kEqGain), v.gain);
  image.setViewAt(page.bandAddress(band, kEqPeakQ), v.peakQ);
  image.setViewAt(page.bandAddress(band, kEqShelfQ), v.shelfQ);
}

// A page with every band in use except the last two (the last one on the three-band dynamic EQ), which
// are bypassed: peaking, low shelf and high shelf in turn, values spread over the ranges the page holds.
ParameterImage filledPage(const EqPage& page, int highPassType, int highPassFrequency, int lowPassType,
                          int lowPassFrequency) {
  ParameterImage image;
  const int bands = page.bandCount();
  // A ten-band page gets 8 bands in use, the three-band one 2. The bypassed bands must come last:
  // they are exported as OFF and skipped on import, and the planner hands out bands in sequence,
  // so a gap in the middle would shift the later filters down.
  const int inUse = bands > 3 ? bands - 2 : bands - 1;
  for (int b = 0; b < bands; ++b) {
    const int floor = page.gainFloor();
    EqBand v;
    // Types run 1, 2, 3, 1 and so on for peaking, low shelf and high shelf; 0 is bypass.
    v.type = b < inUse ? 1 + b % 3 : 0;
    v.frequency = (37 + 53 * b) % kFrequencyCount;
    // The remainder keeps the raw gain within floor to 180. With floor 60, band 2 gives 60 + 69 %
    // 121 = 129; with floor 0, band 6 gives 185 % 181 = 4.
    v.gain = floor + (11 + 29 * b) % (181 - floor);
    v.peakQ = (5 + 13 * b) % kQCount;
    // Shelves reach only Q index 24 (1.60), so the remainder is taken by 25 rather than kQCount:
    // band 4 gives 31 % 25 = 6. A larger index would be limited on the way and spoil the round
    // trip.
    v.shelfQ = (3 + 7 * b) % 25;
    setBand(image, page, b, v);
  }
  // A page without crossover slots ignores the four crossover arguments, so callers may pass zeros
  // for it.
  if (page.hasFilters()) {
    image.setView(page.block, page.highPassType, highPassType);
    image.setView(page.block, page.highPassFrequency, highPassFrequency);
    image.setView(page.block, page.lowPassType, lowPassType);
    image.setView(page.block, page.lowPassFrequency, lowPassFrequency);
  }
  return image;
}

}  // namespace

// The tests follow the path of the data: text to filters, numbers to table steps, filters to
// planned writes, page back to text, and finally the whole loop. Each builds its own image, so
// they share no state and can run in any order.
class TestFilterText : public QObject {
  Q_OBJECT

 private slots:
  void readsOneFilterLine_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("number");
    QTest::addColumn<bool>("on");
    QTest::addColumn<int>("kind");
    QTest::addColumn<double>("fc");
    QTest::addColumn<double>("gain");
    QTest::addColumn<double>("q");
    QTest::addColumn<bool>("qGiven");
    // The kinds travel through the data table as int, which needs no metatype registration for
    // FilterKind; the test casts the result the same way.
    const int pk = int(FilterKind::Peaking), ls = int(FilterKind::LowShelf), hs = int(FilterKind::HighShelf);
    const int hp = int(FilterKind::HighPass), lp = int(FilterKind::LowPass), none = int(FilterKind::None);
    QTest::newRow("measurement program columns")
        << "Filter  1: ON  PK       Fc   63.0 Hz  Gain  -3.5 dB  Q 4.000" << 1 << true << pk << 63.0 << -3.5
        << 4.0 << true;
    QTest::newRow("single spaces, lower case, whole numbers")
        << "filter 2: on peq fc 1000 hz gain 2 db q 1" << 2 << true << pk << 1000.0 << 2.0 << 1.0 << true;
    QTest::newRow("tabs, units glued to the numbers, plus sign")
        << "Filter\t3:\tON\tPK\tFc\t125.5Hz\tGain\t+1.5dB\tQ\t.7" << 3 << true << pk << 125.5 << 1.5 << 0.7
        << true;
    QTest::newRow("fields in another order")
        << "Filter 4: ON PK Q 2 Gain 1 dB Fc 50 Hz" << 4 << true << pk << 50.0 << 1.0 << 2.0 << true;
    // A shelf line may omit Q. The reader then fills in 0.707 but leaves qGiven false, which later
    // lets the description mark the value as a default.
    QTest::newRow("low shelf without Q takes 0.707")
        << "Filter 2: ON LS Fc 105 Hz Gain -6.6 dB" << 2 << true << ls << 105.0 << -6.6 << 0.707 << false;
    QTest::newRow("low shelf with Q")
        << "Filter 2: ON LSC Fc 105 Hz Gain -6.6 dB Q 0.9" << 2 << true << ls << 105.0 << -6.6 << 0.9 << true;
    QTest::newRow("high shelf without Q takes 0.707") << "Filter  3: ON  HS       Fc  10000 Hz  Gain   4.5 dB"
                                                      << 3 << true << hs << 10000.0 << 4.5 << 0.707 << false;
    QTest::newRow("HSC") << "Filter 3: ON HSC Fc 8000 Hz Gain -2 dB Q 1.2" << 3 << true << hs << 8000.0
                         << -2.0 << 1.2 << true;
    // Plain HP has no Q field to default, so q stays 0.0, unlike HPQ in the next row, where a
    // missing Q is read as 0.707.
    QTest::newRow("high-pass needs only Fc")
        << "Filter 9: ON HP Fc 80 Hz" << 9 << true << hp << 80.0 << 0.0 << 0.0 << false;
    QTest::newRow("HPQ without Q means 0.707")
        << "Filter 9: ON HPQ Fc 80 Hz" << 9 << true << hp << 80.0 << 0.0 << 0.707 << false;
    QTest::newRow("LPQ with Q") << "Filter 10: ON LPQ Fc 12000 Hz Q 0.5" << 10 << true << lp << 12000.0 << 0.0
                                << 0.5 << true;
    // Switching a filter off changes nothing in how its fields are read; it only clears the on
    // flag.
    QTest::newRow("OFF filter is read in full")
        << "Filter  5: OFF PK       Fc   1000 Hz  Gain   2.0 dB  Q 1.000" << 5 << false << pk << 1000.0 << 2.0
        << 1.0 << true;
    QTest::newRow("None") << "Filter  4: ON  None" << 4 << true << none << 0.0 << 0.0 << 0.0 << false;
    QTest::newRow("CRLF") << "Filter 1: ON PK Fc 63 Hz Gain -3.5 dB Q 4\r\n"
                          << 1 << true << pk << 63.0 << -3.5 << 4.0 << true;
    QTest::newRow("number glued to the word")
        << "Filter7: ON PK Fc 63 Hz Gain 1 dB Q 4" << 7 << true << pk << 63.0 << 1.0 << 4.0 << true;
  }
  void readsOneFilterLine() {
    QFETCH(QString, line);
    const FilterTextRead read = ReadFilterText(line.toStdString());
    // The message may be evaluated even when the check passes, so the condition is repeated to
    // keep an empty error from being dereferenced.
    QVERIFY2(read.ok(), read.ok() ? "" : DescribeError(*read.error).c_str());
    // Checked before filters[0] is taken, since a line passed over as ordinary text would leave
    // the list empty.
    QCOMPARE(read.text.filters.size(), std::size_t(1));
    const FilterLine& f = read.text.filters[0];
    // QTEST fetches the named column itself and compares it with the value, so these columns need
    // no QFETCH.
    QTEST(f.number, "number");
    QTEST(f.on, "on");
    QTEST(int(f.kind), "kind");
    QTEST(f.frequency, "fc");
    QTEST(f.gain, "gain");
    QTEST(f.q, "q");
    QTEST(f.qGiven, "qGiven");
    QCOMPARE(f.line, 1);
  }

  void readsAMeasurementProgramFile() {
    const std::string file =
        "\xEF\xBB\xBF"
        "Filter Settings file\r\n"
        "\r\n"
        "Room EQ V5.20.13\r\n"
        "Dated: 28-Aug-2022 22:29:10\r\n"
        "\r\n"
        "Notes:Left channel, filters: 5\r\n"
        "\r\n"
        "Equaliser: Generic\r\n"
        "Averages\r\n"
        "Preamp: -4.4 dB\r\n"
        "Filter  1: ON  PK       Fc   63.0 Hz  Gain  -3.5 dB  Q 4.000\r\n"
        "Filter  2: ON  LSC      Fc    105 Hz  Gain  -6.6 dB  Q 0.707\r\n"
        "Filter  3: ON  HS       Fc  10000 Hz  Gain   4.5 dB\r\n"
        "Filter  4: ON  None\r\n"
        "Filter  5: OFF PK       Fc   1000 Hz  Gain   2.0 dB  Q 1.000\r\n"
        "Filter:    ON  PK       Fc   2000 Hz  Gain   1.0 dB  Q 2.000\r\n";
    // The text starts with a UTF-8 byte order mark and uses CRLF ends. Its first line begins with
    // "Filter" and the notes contain "filters: 5", yet neither may be taken for a filter line or
    // refused as a bad one.
    const FilterTextRead read = ReadFilterText(file);
    QVERIFY2(read.ok(), read.ok() ? "" : DescribeError(*read.error).c_str());
    QCOMPARE(read.text.preampDb, std::optional<double>(-4.4));
    std::vector<int> numbers, lines, imported;
    for (const FilterLine& f : read.text.filters) {
      numbers.push_back(f.number);
      lines.push_back(f.line);
      // The flag is stored as 0 or 1 so that the whole result can be compared as one list of int.
      imported.push_back(f.imported());
    }
    // The last filter line carries no number of its own and is given 6, the one after the
    // preceding filter.
    QCOMPARE(numbers, (std::vector<int>{1, 2, 3, 4, 5, 6}));
    QCOMPARE(lines, (std::vector<int>{11, 12, 13, 14, 15, 16}));
    // Filter 4 is None and filter 5 is OFF: both are kept in the list but do not count as
    // imported.
    QCOMPARE(imported, (std::vector<int>{1, 1, 1, 0, 0, 1}));
  }

  void refusesABadFilterLine_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("problem");
    QTest::addColumn<QString>("detail");
    const QString ok = "Equaliser: Generic\nFilter 1: ON PK Fc 63 Hz Gain 1 dB Q 1\n";
    QTest::newRow("unknown type, third line")
        << ok + "Filter 2: ON XX Fc 100 Hz Gain 1 dB" << 3 << int(FilterTextProblem::UnknownType) << "XX";
    QTest::newRow("notch is not a type the processor has")
        << "Filter 1: ON NO Fc 100 Hz" << 1 << int(FilterTextProblem::UnknownType) << "NO";
    QTest::newRow("OFF line read as strictly")
        << ok + "Filter 2: OFF ZZ" << 3 << int(FilterTextProblem::UnknownType) << "ZZ";
    QTest::newRow("no type") << "Filter 1: ON" << 1 << int(FilterTextProblem::UnknownType) << "";
    QTest::newRow("missing Fc") << "Filter 1: ON PK Gain 1 dB Q 1" << 1 << int(FilterTextProblem::MissingFc)
                                << "";
    QTest::newRow("word instead of a number")
        << "Filter 1: ON PK Fc abc Hz Gain 1 dB Q 1" << 1 << int(FilterTextProblem::BadNumber) << "abc";
    // Number parsers in the style of strtod accept "nan", so a plain conversion would let it
    // through.
    QTest::newRow("nan is no number")
        << "Filter 1: ON PK Fc nan Hz Gain 1 dB Q 1" << 1 << int(FilterTextProblem::BadNumber) << "nan";
    QTest::newRow("Fc at the end without value")
        << "Filter 1: ON HP Fc" << 1 << int(FilterTextProblem::BadNumber) << "";
    // A comma has its own problem code instead of the general BadNumber, and the detail quotes the
    // whole number as written.
    QTest::newRow("decimal comma") << "Filter 1: ON PK Fc 63,5 Hz Gain 1 dB Q 1" << 1
                                   << int(FilterTextProblem::DecimalComma) << "63,5";
    QTest::newRow("peaking without Q")
        << "Filter 1: ON PK Fc 63 Hz Gain 1 dB" << 1 << int(FilterTextProblem::MissingQ) << "";
    QTest::newRow("shelf without gain")
        << "Filter 1: ON LS Fc 63 Hz" << 1 << int(FilterTextProblem::MissingGain) << "";
    QTest::newRow("neither ON nor OFF")
        << "Filter 1: PK Fc 63 Hz Gain 1 dB Q 1" << 1 << int(FilterTextProblem::MissingOnOff) << "";
    QTest::newRow("no colon") << "Filter 1 ON PK Fc 63 Hz Gain 1 dB Q 1" << 1
                              << int(FilterTextProblem::MissingColon) << "";
    // This line also lacks a Q, but the unknown field is what must be reported, as it tells the
    // user more than a missing Q would.
    QTest::newRow("bandwidth in octaves is not read") << "Filter 1: ON PK Fc 63 Hz Gain 1 dB BW Oct 0.3" << 1
                                                      << int(FilterTextProblem::UnknownField) << "BW";
    QTest::newRow("Fc twice") << "Filter 1: ON HP Fc 63 Hz Fc 64 Hz" << 1
                              << int(FilterTextProblem::RepeatedField) << "Fc";
    QTest::newRow("kilohertz") << "Filter 1: ON HP Fc 1 kHz" << 1 << int(FilterTextProblem::WrongUnit)
                               << "kHz";
    // For a number that is readable but not positive, the detail names the field rather than the
    // value.
    QTest::newRow("zero Fc") << "Filter 1: ON HP Fc 0 Hz" << 1 << int(FilterTextProblem::NotPositive) << "Fc";
    QTest::newRow("negative Q") << "Filter 1: ON PK Fc 50 Hz Gain 1 dB Q -1" << 1
                                << int(FilterTextProblem::NotPositive) << "Q";
    QTest::newRow("unreadable preamp") << ok + "Preamp: loud" << 3 << int(FilterTextProblem::BadPreamp) << "";
  }
  void refusesABadFilterLine() {
    QFETCH(QString, text);
    QFETCH(int, line);
    const FilterTextRead read = ReadFilterText(text.toStdString());
    QVERIFY(!read.ok());
    QCOMPARE(read.error->line, line);
    QTEST(int(read.error->problem), "problem");
    QTEST(qs(read.error->detail), "detail");
    // Line numbers start at 1 and list positions at 0, hence line - 1. The quoted line must match
    // without its newline.
    const QString lineText = text.split('\n').at(line - 1);
    QCOMPARE(qs(read.error->lineText), lineText);
    const QString message = qs(DescribeError(*read.error));
    // Only the common start of the message is compared, because the rest depends on the problem;
    // unknownTypeMessage checks one message in full.
    QVERIFY2(message.startsWith(QStringLiteral("Line %1 (\"%2\"): ").arg(line).arg(lineText)),
             qPrintable(message));
  }

  void unknownTypeMessage() {
    const FilterTextRead read = ReadFilterText("Notes\n\nFilter 3: ON XX Fc 100 Hz\n");
    QVERIFY(!read.ok());
    QCOMPARE(qs(DescribeError(*read.error)),
             "Line 3 (\"Filter 3: ON XX Fc 100 Hz\"): unknown filter type \"XX\"");
  }

  void quantisesFrequency_data() {
    QTest::addColumn<double>("hz");
    QTest::addColumn<QString>("held");
    QTest::addColumn<bool>("outside");
    QTest::newRow("1000 Hz is an entry") << 1000.0 << "1000" << false;
    QTest::newRow("63.0 Hz nearer 62.5 than 63.7") << 63.0 << "62.5" << false;
    // The neighbours 61.3 and 62.5 are both 0.6 Hz away, and the lower one has to win.
    QTest::newRow("61.9 Hz halfway goes to the lower 61.3") << 61.9 << "61.3" << false;
    // The distances are 100 Hz up to 10100 and 110 Hz down to 9890, so the value goes up.
    QTest::newRow("10000 Hz nearer 10100 than 9890") << 10000.0 << "10100" << false;
    QTest::newRow("lowest entry") << 19.7 << "19.7" << false;
    // A value beyond the table is still given an index, that of the end entry; the separate
    // outside flag is what reveals it.
    QTest::newRow("below the table") << 15.0 << "19.7" << true;
    QTest::newRow("20300 Hz is the top entry, inside") << 20300.0 << "20600" << false;
    QTest::newRow("highest entry") << 20600.0 << "20600" << false;
    QTest::newRow("above the table") << 24000.0 << "20600" << true;
  }
  void quantisesFrequency() {
    QFETCH(double, hz);
    // The index is turned back into its table text, so a row states the frequency held and a
    // failure shows hertz instead of an index.
    QTEST(QString(frequencyText(QuantiseFrequency(hz))), "held");
    QTEST(FrequencyOutsideTable(hz), "outside");
  }

  void quantisesGain_data() {
    QTest::addColumn<double>("db");
    QTest::addColumn<int>("floor");
    QTest::addColumn<int>("raw");
    // Raw gain runs in steps of 0.2 dB from 0 at -24 dB, with 120 at 0 dB and 180 at 12 dB, so raw
    // = 120 + 5 * dB.
    QTest::newRow("0 dB") << 0.0 << 0 << 120;
    // 120 - 17.5 = 102.5 lies between two steps, and the even raw value 102 is taken. In the next
    // row 103.5 becomes 104, so the tie goes to the even number and not always down.
    QTest::newRow("-3.5 dB halfway, to the even -3.6") << -3.5 << 0 << 102;
    QTest::newRow("-3.3 dB halfway, to the even -3.2") << -3.3 << 0 << 104;
    QTest::newRow("1.1 dB halfway, to the even 1.2") << 1.1 << 0 << 126;
    QTest::newRow("-6.6 dB is a step") << -6.6 << 0 << 87;
    QTest::newRow("-3.47 dB to the nearest step") << -3.47 << 0 << 103;
    QTest::newRow("12 dB top") << 12.0 << 0 << 180;
    QTest::newRow("15 dB clamped to 12") << 15.0 << 0 << 180;
    QTest::newRow("-30 dB clamped to -24") << -30.0 << 0 << 0;
    // The floor is a raw value: 60 stands for -12 dB. The gain of -20 dB would be raw 20 and is
    // raised to 60, while -11.8 dB is raw 61 and stays.
    QTest::newRow("dynamic EQ: -20 dB held at -12") << -20.0 << 60 << 60;
    QTest::newRow("dynamic EQ: -11.8 dB kept") << -11.8 << 60 << 61;
    QTest::newRow("dynamic EQ: 15 dB clamped to 12") << 15.0 << 60 << 180;
  }
  void quantisesGain() {
    QFETCH(double, db);
    QFETCH(int, floor);
    QTEST(QuantiseGain(db, floor), "raw");
  }

  void quantisesQ_data() {
    QTest::addColumn<double>("q");
    QTest::addColumn<int>("bandType");
    QTest::addColumn<QString>("held");
    QTest::newRow("peaking 4.000") << 4.0 << kBandPeaking << "4.00";
    // 5.171 is 0.129 from 5.30 and 0.171 from 5.00.
    QTest::newRow("peaking 5.171 nearer 5.30 than 5.00") << 5.171 << kBandPeaking << "5.30";
    QTest::newRow("peaking 0.707") << 0.707 << kBandPeaking << "0.71";
    // 1.28 lies 0.02 from both 1.26 and 1.30. Ties in Q go to the lower entry, unlike gain, where
    // the even raw value wins.
    QTest::newRow("peaking 1.28 halfway, to the lower 1.26") << 1.28 << kBandPeaking << "1.26";
    QTest::newRow("peaking 0.73 halfway, to the lower 0.71") << 0.73 << kBandPeaking << "0.71";
    QTest::newRow("peaking 200 held at 128") << 200.0 << kBandPeaking << "128.00";
    QTest::newRow("peaking 0.1 held at 0.40") << 0.1 << kBandPeaking << "0.40";
    QTest::newRow("low shelf 0.707") << 0.707 << kBandLowShelf << "0.71";
    // The band type decides the upper limit: the same Q of 5 would be within range for a peaking
    // band, but a shelf stops at 1.60.
    QTest::newRow("low shelf 5 held at 1.60") << 5.0 << kBandLowShelf << "1.60";
    QTest::newRow("high shelf 1.55 halfway, to the lower 1.50") << 1.55 << kBandHighShelf << "1.50";
    QTest::newRow("high shelf 1.9 held at 1.60") << 1.9 << kBandHighShelf << "1.60";
  }
  void quantisesQ() {
    QFETCH(double, q);
    QFETCH(int, bandType);
    QTEST(QString(QTable[QuantiseQ(q, bandType)].text), "held");
  }

  void crossoverTypeFromQ_data() {
    QTest::addColumn<double>("q");
    QTest::addColumn<int>("type");
    QTest::newRow("0.5 two first-order sections") << 0.5 << kCrossover12dbLinkRiley;
    QTest::newRow("0.54 still Link-Riley") << 0.54 << kCrossover12dbLinkRiley;
    QTest::newRow("0.577 Bessel") << 0.577 << kCrossover12dbBessel;
    // This row and the next pin the change from Bessel to Butterworth to between 0.639 and 0.64.
    // The change from Link-Riley is held less tightly, above 0.54 and no higher than 0.577.
    QTest::newRow("0.639 Bessel") << 0.639 << kCrossover12dbBessel;
    QTest::newRow("0.64 Butterworth") << 0.64 << kCrossover12dbButterworth;
    QTest::newRow("0.707 Butterworth") << 0.707 << kCrossover12dbButterworth;
    QTest::newRow("2.0 Butterworth") << 2.0 << kCrossover12dbButterworth;
  }
  void crossoverTypeFromQ() {
    QFETCH(double, q);
    QTEST(CrossoverTypeForQ(q), "type");
  }

  // The crossover slots of the page table are the ones the parameter map locates as the filter bands.
  void pageTableMatchesTheParameterMap() {
    for (const EqPage& page : EqPages()) {
      if (!page.hasFilters()) continue;
      const int bands = page.bandCount();
      // Crossovers are numbered after the EQ bands: on a page with ten bands, 0 to 9, the
      // high-pass is band 10 and the low-pass 11. Type and frequency cells must both lead to the
      // same band.
      for (int index : {page.highPassType, page.highPassFrequency}) {
        QCOMPARE(LocateBand(MakeAddress(page.block, index)).band, bands);
      }
      for (int index : {page.lowPassType, page.lowPassFrequency}) {
        QCOMPARE(LocateBand(MakeAddress(page.block, index)).band, bands + 1);
      }
    }
  }

  void plansTenFiltersOntoTheOutputs() {
    // Ten lines fill the ten output bands. A None line and an OFF line stand in between to show
    // that they use up no band, and the two crossovers come last in the text though their writes
    // come first.
    const FilterText text = mustRead(
        "Filter  1: ON  PK  Fc 63.0 Hz Gain -3.5 dB Q 4.000\n"
        "Filter  2: ON  LSC Fc 105 Hz Gain -6.6 dB Q 0.707\n"
        "Filter  3: ON  HS  Fc 10000 Hz Gain 4.5 dB\n"
        "Filter  4: ON  None\n"
        "Filter  5: OFF PK  Fc 1000 Hz Gain 2.0 dB Q 1.000\n"
        "Filter  6: ON  PK  Fc 1000 Hz Gain 2.0 dB Q 1.000\n"
        "Filter  7: ON  PK  Fc 250 Hz Gain -12 dB Q 2\n"
        "Filter  8: ON  PK  Fc 500 Hz Gain 12 dB Q 8\n"
        "Filter  9: ON  PK  Fc 2000 Hz Gain -24 dB Q 0.4\n"
        "Filter 10: ON  PK  Fc 4000 Hz Gain 0.2 dB Q 128\n"
        "Filter 11: ON  LS  Fc 39.4 Hz Gain 3 dB\n"
        "Filter 12: ON  HSC Fc 8000 Hz Gain -1 dB Q 1.6\n"
        "Filter 13: ON  HP  Fc 80 Hz\n"
        "Filter 14: ON  LPQ Fc 13700 Hz Q 0.577\n");
    ParameterImage image;
    const EqImportResult result = PlanEqImport(text.filters, 6, image);
    QVERIFY2(result.ok(), result.ok() ? "" : DescribeImportError(*result.error).c_str());
    // Crossovers at 16..19, then per band (from index 21, 5 apart): type, frequency, gain and the Q
    // field of the type (peaking Q at +3, shelf Q at +4).
    const std::vector<EqWrite> expected = {
        {0x0610, 3}, {0x0611, 73},  {0x0612, 2},   {0x0613, 340},  // HP 80.3, LP 13700
        {0x0615, 1}, {0x0616, 60},  {0x0617, 102}, {0x0618, 40},   // PK 62.5 -3.6 4.00
        {0x061A, 2}, {0x061B, 87},  {0x061C, 87},  {0x061E, 10},   // LS 105.0 -6.6 0.71
        {0x061F, 3}, {0x0620, 324}, {0x0621, 142}, {0x0623, 10},   // HS 10100 4.4 0.71
        {0x0624, 1}, {0x0625, 204}, {0x0626, 130}, {0x0627, 16},   // PK 1000 2.0 1.00
        {0x0629, 1}, {0x062A, 132}, {0x062B, 60},  {0x062C, 28},   // PK 250.0 -12.0 2.00
        {0x062E, 1}, {0x062F, 168}, {0x0630, 180}, {0x0631, 52},   // PK 500.0 12.0 8.00
        {0x0633, 1}, {0x0634, 240}, {0x0635, 0},   {0x0636, 0},    // PK 2000 -24.0 0.40
        {0x0638, 1}, {0x0639, 276}, {0x063A, 121}, {0x063B, 100},  // PK 4000 0.2 128.00
        {0x063D, 2}, {0x063E, 36},  {0x063F, 135}, {0x0641, 10},   // LS 39.4 3.0 0.71
        {0x0642, 3}, {0x0643, 312}, {0x0644, 115}, {0x0646, 24},   // HS 8000 -1.0 1.60
    };
    // Order counts here as well as content, since both lists are joined into one text. Band 9
    // starts at index 21 + 9 * 5 = 66, which is the 0x42 in 0x0642.
    QCOMPARE(writesText(result.plan.writes), writesText(expected));

    std::vector<int> bands;
    // A band of -1 means that the filter took no EQ band, which covers both skipped lines and
    // crossovers.
    for (const FilterOutcome& o : result.plan.filters) bands.push_back(o.band);
    QCOMPARE(bands, (std::vector<int>{0, 1, 2, -1, -1, 3, 4, 5, 6, 7, 8, 9, -1, -1}));
  }

  void refusesWhatThePageCannotHold_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("block");
    QTest::addColumn<int>("problem");
    QTest::addColumn<QString>("message");
    QString twelve;
    for (int i = 1; i <= 12; ++i)
      twelve += QStringLiteral("Filter %1: ON PK Fc 100 Hz Gain 1 dB Q 1\n").arg(i);
    QTest::newRow("12 filters onto the 10 output bands")
        << twelve << 6 << int(ImportProblem::TooManyFilters) << "12 filters, the page has 10 bands";
    // section with 0 and 3 takes the first four lines of the twelve, one more than the dynamic EQ
    // has bands.
    QTest::newRow("4 filters onto the 3 dynamic-EQ bands")
        << twelve.section('\n', 0, 3) << 1 << int(ImportProblem::TooManyFilters)
        << "4 filters, the page has 3 bands";
    QTest::newRow("high-pass on the hidden EQ")
        << "Filter 1: ON HP Fc 100 Hz" << 25 << int(ImportProblem::NoFilterSlots)
        << "1 high-pass or low-pass filters, the page has no crossover filters";
    // HP and HPQ compete for the same single slot, so one of each is already too many.
    QTest::newRow("two high-pass") << "Filter 1: ON HP Fc 100 Hz\nFilter 2: ON HPQ Fc 50 Hz Q 0.5" << 0
                                   << int(ImportProblem::TwoHighPass)
                                   << "2 high-pass filters, the page has one";
    QTest::newRow("two low-pass") << "Filter 1: ON LP Fc 10000 Hz\nFilter 2: ON LP Fc 9000 Hz" << 5
                                  << int(ImportProblem::TwoLowPass) << "2 low-pass filters, the page has one";
    QTest::newRow("microphone B has no page of its own")
        << "Filter 1: ON PK Fc 100 Hz Gain 1 dB Q 1" << 3 << int(ImportProblem::NotAnEqPage)
        << "block 3 is not an EQ page";
  }
  void refusesWhatThePageCannotHold() {
    QFETCH(QString, text);
    QFETCH(int, block);
    // Planning against an empty image shows that the refusal comes from the text and the page
    // alone, not from stored values.
    const EqImportResult result = PlanEqImport(mustRead(text).filters, block, ParameterImage{});
    QVERIFY(!result.ok());
    QTEST(int(result.error->problem), "problem");
    QTEST(qs(DescribeImportError(*result.error)), "message");
  }

  // OFF and None lines do not count, so a file with eleven lines fits ten bands when one is OFF, and an
  // OFF high-pass is no high-pass.
  void skippedFiltersDoNotCount() {
    QString text;
    for (int i = 1; i <= 10; ++i) text += QStringLiteral("Filter %1: ON PK Fc 100 Hz Gain 1 dB Q 1\n").arg(i);
    text += "Filter 11: OFF PK Fc 100 Hz Gain 1 dB Q 1\nFilter 12: ON None\nFilter 13: OFF HP Fc 80 Hz\n";
    const EqImportResult onOutputs = PlanEqImport(mustRead(text).filters, 6, ParameterImage{});
    QVERIFY(onOutputs.ok());
    // The last line is the OFF high-pass. It still has an outcome, so the list covers skipped
    // lines too.
    QCOMPARE(onOutputs.plan.filters.back().destination, FilterDestination::Skipped);
    // The hidden EQ has no crossover slots and refuses a high-pass that is on; switched off, the
    // same line has to pass.
    QVERIFY(PlanEqImport(mustRead("Filter 1: OFF HP Fc 80 Hz").filters, 25, ParameterImage{}).ok());
  }

  // Bands the text does not reach become peaking at 0 dB (type and gain only); a bypassed band is
  // already flat and keeps everything; crossovers the text does not name are not touched.
  void leftoverBandsBecomeFlat() {
    // The five bands start at index 1 and lie 5 apart. Each has its own frequency and Q values,
    // and band 0 starts as a high shelf, so its change to peaking shows.
    const EqPage& hidden = *FindEqPage(25);
    ParameterImage image;
    setBand(image, hidden, 0, {3, 100, 150, 20, 5});
    setBand(image, hidden, 1, {1, 110, 90, 30, 6});
    setBand(image, hidden, 2, {0, 120, 170, 40, 7});
    setBand(image, hidden, 3, {2, 130, 60, 50, 8});
    setBand(image, hidden, 4, {1, 140, 130, 60, 9});
    const EqImportResult result =
        PlanEqImport(mustRead("Filter 1: ON PK Fc 1000 Hz Gain -3 dB Q 2").filters, 25, image);
    QVERIFY(result.ok());
    // The imported band gets four writes, with the peaking Q at offset 3 and no shelf Q. Bands
    // made flat get offsets 0 and 2 only, so their frequency and Q survive, and nothing is written
    // from 0x190B to 0x190F.
    const std::vector<EqWrite> expected = {
        {0x1901, 1}, {0x1902, 204}, {0x1903, 105}, {0x1904, 28},  // band 1 from the text
        {0x1906, 1}, {0x1908, 120},                               // band 2 flat
        {0x1910, 1}, {0x1912, 120},                               // band 4 (shelf) flat
        {0x1915, 1}, {0x1917, 120},                               // band 5 flat; band 3 bypassed
    };
    QCOMPARE(writesText(result.plan.writes), writesText(expected));

    ParameterImage music;
    // Gives a cell of the music block a nonzero value; the loop below then requires that no
    // planned write lies below the index where the bands start, as the text names no crossover.
    music.setView(0, 4, 5);
    const EqImportResult onMusic =
        PlanEqImport(mustRead("Filter 1: ON PK Fc 100 Hz Gain 1 dB Q 1").filters, 0, music);
    for (const EqWrite& w : onMusic.plan.writes) QVERIFY(AddressIndex(w.address) >= EqBaseTable[0]);
  }

  // Dynamic-EQ bands lie 10 indexes apart from index 2 and hold no gain below -12 dB; the third band,
  // bypassed in an empty image, is left alone.
  void dynamicEqUsesItsLayoutAndFloor() {
    const EqImportResult result = PlanEqImport(
        mustRead("Filter 1: ON PK Fc 1000 Hz Gain 3 dB Q 1\nFilter 2: ON LS Fc 100 Hz Gain -20 dB").filters,
        1, ParameterImage{});
    QVERIFY(result.ok());
    // The frequency of 100 Hz is midway between the entries 99.0 and 101.0, so the lower one,
    // index 84, is expected. Gain 3 dB is 120 + 15 = 135.
    const std::vector<EqWrite> expected = {
        {0x0102, 1}, {0x0103, 204}, {0x0104, 135}, {0x0105, 16},  // band 1 at indexes 2..6
        {0x010C, 2}, {0x010D, 84},  {0x010E, 60},  {0x0110, 10},  // band 2 at 12..16, gain held at -12 dB
    };
    QCOMPARE(writesText(result.plan.writes), writesText(expected));
    // The limited gain must also be flagged in the outcome, since the written value 60 alone could
    // come from a filter that asked for -12 dB.
    QVERIFY(result.plan.filters[1].gainClamped);
  }

  void describesEachFilter_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("block");
    QTest::addColumn<QString>("description");
    // The description counts bands from 1, while the outcome holds them from 0. Each field shows
    // the value as read, then the value held as its table text.
    QTest::newRow("peaking rounded to the processor's steps")
        << "Filter 3: ON PK Fc 61.9 Hz Gain -3.5 dB Q 5.171" << 6
        << "Filter 3 (PK, band 1): 61.9 Hz → 61.3 Hz, Gain -3.5 dB → -3.6 dB, Q 5.171 → 5.30";
    QTest::newRow("shelf with the default Q")
        << "Filter 2: ON LS Fc 105 Hz Gain -6.6 dB" << 6
        << "Filter 2 (LS, band 1): 105 Hz → 105.0 Hz, Gain -6.6 dB → -6.6 dB, "
           "Q 0.707 (default) → 0.71";
    // The three fields leave their ranges at once: frequency is marked as lowest or highest, gain
    // and Q as limit. A value that is merely rounded gets no mark.
    QTest::newRow("everything beyond the ranges") << "Filter 1: ON PK Fc 15 Hz Gain -30 dB Q 200" << 6
                                                  << "Filter 1 (PK, band 1): 15 Hz → 19.7 Hz (lowest), Gain "
                                                     "-30 dB → -24.0 dB (limit), Q 200 → 128.00 (limit)";
    QTest::newRow("shelf Q beyond the shelf range, above the table")
        << "Filter 1: ON HSC Fc 30000 Hz Gain 1 dB Q 3" << 6
        << "Filter 1 (HSC, band 1): 30000 Hz → 20600 Hz (highest), Gain 1 dB → 1.0 dB, Q 3 → 1.60 (limit)";
    QTest::newRow("dynamic EQ gain floor")
        << "Filter 1: ON PK Fc 1000 Hz Gain -15 dB Q 1" << 1
        << "Filter 1 (PK, band 1): 1000 Hz → 1000 Hz, Gain -15 dB → -12.0 dB "
           "(limit), Q 1 → 1.00";
    // A crossover has no Q cell, so the description names the filter type chosen for Q 0.5 instead
    // of a held Q.
    QTest::newRow("high-pass with a Q") << "Filter 7: ON HPQ Fc 80 Hz Q 0.5" << 6
                                        << "Filter 7 (HPQ, high-pass): 80 Hz → 80.3 Hz, 12dB Link-Riley";
    QTest::newRow("low-pass") << "Filter 8: ON LP Fc 12000 Hz" << 0
                              << "Filter 8 (LP, low-pass): 12000 Hz → 12000 Hz, 12dB Butterworth";
    QTest::newRow("OFF") << "Filter 5: OFF PK Fc 1000 Hz Gain 2 dB Q 1" << 6
                         << "Filter 5 (PK, OFF): not imported";
    QTest::newRow("None") << "Filter 4: ON None" << 6 << "Filter 4 (None): not imported";
  }
  void describesEachFilter() {
    QFETCH(QString, line);
    QFETCH(int, block);
    const EqImportResult result = PlanEqImport(mustRead(line).filters, block, ParameterImage{});
    QVERIFY(result.ok());
    // One line gives one outcome, even if it is OFF or None; the check guards the access to
    // filters[0] below.
    QCOMPARE(result.plan.filters.size(), std::size_t(1));
    QTEST(qs(DescribeOutcome(result.plan.filters[0])), "description");
  }

  void writesMeasurementProgramColumns() {
    std::vector<HeldFilter> filters(6);
    // The members are on, kind, frequency index, raw gain, Q index and crossover type. Here 61 is
    // 63.7 Hz, 102 is -3.6 dB and 40 is Q 4.00.
    filters[0] = {true, FilterKind::Peaking, 61, 102, 40, 0};
    filters[1] = {true, FilterKind::LowShelf, 87, 87, 10, 0};
    filters[2] = {false, FilterKind::Peaking, 204, 130, 16, 0};
    filters[3] = {true, FilterKind::None, 0, 0, 0, 0};
    // Bessel is written as HPQ with Q 0.577, so that reading it back selects Bessel again.
    // Butterworth needs no Q and becomes plain LP, because a crossover without one is read as
    // Butterworth.
    filters[4] = {true, FilterKind::HighPass, 73, 0, 0, kCrossover12dbBessel};
    filters[5] = {true, FilterKind::LowPass, 340, 0, 0, kCrossover12dbButterworth};
    QCOMPARE(qs(WriteFilterText(filters, -4.4)),
             "Preamp: -4.4 dB\n"
             "Filter  1: ON  PK       Fc   63.7 Hz  Gain  -3.6 dB  Q 4.00\n"
             "Filter  2: ON  LSC      Fc  105.0 Hz  Gain  -6.6 dB  Q 0.71\n"
             "Filter  3: OFF PK       Fc   1000 Hz  Gain   2.0 dB  Q 1.00\n"
             "Filter  4: ON  None\n"
             "Filter  5: ON  HPQ      Fc   80.3 Hz  Q 0.577\n"
             "Filter  6: ON  LP       Fc  13700 Hz\n");
  }

  void exportsAPage() {
    const EqPage& reverb = *FindEqPage(5);
    ParameterImage image;
    setBand(image, reverb, 0, {1, 204, 102, 40, 3});
    // The two Q cells differ on purpose: peaking Q 50 must not appear, and shelf Q 10 gives the
    // 0.71 in the text.
    setBand(image, reverb, 1, {2, 87, 87, 50, 10});
    setBand(image, reverb, 2, {3, 300, 150, 60, 24});
    // A bypassed band is exported as OFF PK with its stored values. Bands 6 and 7 are never set
    // here, so their zeros come out as 19.7 Hz, -24.0 dB and Q 0.40.
    setBand(image, reverb, 3, {0, 168, 130, 16, 2});
    // Type 9 is shown as a high shelf and raw gain 200 as 12.0 dB. The Q comes from the shelf
    // cell, index 1 or 0.42, so the peaking Q of 120 plays no part.
    setBand(image, reverb, 4, {9, 361, 200, 120, 1});  // beyond every range: shown as the page shows it
    image.setView(5, 6, kCrossover12dbLinkRiley);
    image.setView(5, 7, 60);
    image.setView(5, 8, kCrossoverBypass);
    image.setView(5, 9, 300);
    // No preamp is passed, and the expected text accordingly has no Preamp line.
    QCOMPARE(qs(WriteFilterText(ExportPageEq(5, image))),
             "Filter  1: ON  PK       Fc   1000 Hz  Gain  -3.6 dB  Q 4.00\n"
             "Filter  2: ON  LSC      Fc  105.0 Hz  Gain  -6.6 dB  Q 0.71\n"
             "Filter  3: ON  HSC      Fc   6350 Hz  Gain   6.0 dB  Q 1.60\n"
             "Filter  4: OFF PK       Fc  500.0 Hz  Gain   2.0 dB  Q 1.00\n"
             "Filter  5: ON  HSC      Fc  20600 Hz  Gain  12.0 dB  Q 0.42\n"
             "Filter  6: OFF PK       Fc   19.7 Hz  Gain -24.0 dB  Q 0.40\n"
             "Filter  7: OFF PK       Fc   19.7 Hz  Gain -24.0 dB  Q 0.40\n"
             "Filter  8: ON  HPQ      Fc   62.5 Hz  Q 0.500\n"
             "Filter  9: OFF LP       Fc   6350 Hz\n");
    // Block 3 has no EQ page, and exporting it gives an empty list rather than an error.
    QVERIFY(ExportPageEq(3, image).empty());
  }

  void exportedCrossoverOnlyWhenItFilters() {
    const EqPage& outputs = *FindEqPage(6);
    ParameterImage image;
    image.setView(6, outputs.highPassType, kCrossover12dbButterworth);
    image.setView(6, outputs.highPassFrequency, 0);  // at the bottom: passes everything
    image.setView(6, outputs.lowPassType, kCrossover12dbButterworth);
    image.setView(6, outputs.lowPassFrequency, kFrequencyMaxIndex);  // at the top: passes everything
    const std::vector<HeldFilter> filters = ExportPageEq(6, image);
    // Ten bands come first, then the high-pass at position 10 and the low-pass at 11. The size is
    // checked before those positions are read.
    QCOMPARE(filters.size(), std::size_t(12));
    QVERIFY(!filters[10].on);
    QVERIFY(!filters[11].on);
    // One step away from the end is enough for a crossover to count as filtering, so these two
    // lines test the exact limit.
    image.setView(6, outputs.highPassFrequency, 1);
    image.setView(6, outputs.lowPassFrequency, kFrequencyMaxIndex - 1);
    QVERIFY(ExportPageEq(6, image)[10].on);
    QVERIFY(ExportPageEq(6, image)[11].on);
  }

  // Export, write, read and plan onto the same page: every planned value is the stored one, and every
  // band in use and every crossover that is on is among the writes.
  void roundTripLeavesThePageUnchanged_data() {
    QTest::addColumn<int>("block");
    QTest::addColumn<int>("hpType");
    QTest::addColumn<int>("hpFrequency");
    QTest::addColumn<int>("lpType");
    QTest::addColumn<int>("lpFrequency");
    QTest::newRow("music, Butterworth and Bessel")
        << 0 << kCrossover12dbButterworth << 40 << kCrossover12dbBessel << 330;
    QTest::newRow("dynamic EQ") << 1 << 0 << 0 << 0 << 0;
    QTest::newRow("microphone, Link-Riley, low-pass off")
        << 2 << kCrossover12dbLinkRiley << 90 << kCrossoverBypass << 200;
    // The high-pass has a type but sits at index 0, so it is exported as OFF and the import must
    // not write it.
    QTest::newRow("echo, high-pass at the bottom")
        << 4 << kCrossover12dbBessel << 0 << kCrossover12dbLinkRiley << 280;
    QTest::newRow("reverb") << 5 << kCrossover12dbBessel << 100 << kCrossover12dbButterworth << 300;
    QTest::newRow("outputs, low-pass at the top")
        << 6 << kCrossover12dbButterworth << 20 << kCrossover12dbBessel << kFrequencyMaxIndex;
    QTest::newRow("hidden EQ") << 25 << 0 << 0 << 0 << 0;
  }
  void roundTripLeavesThePageUnchanged() {
    QFETCH(int, block);
    QFETCH(int, hpType);
    QFETCH(int, hpFrequency);
    QFETCH(int, lpType);
    QFETCH(int, lpFrequency);
    const EqPage& page = *FindEqPage(block);
    const ParameterImage image = filledPage(page, hpType, hpFrequency, lpType, lpFrequency);

    const std::string text = WriteFilterText(ExportPageEq(block, image));
    const FilterTextRead read = ReadFilterText(text);
    QVERIFY2(read.ok(), read.ok() ? "" : DescribeError(*read.error).c_str());
    // The plan is made against the image the text came from, so a write that differs from the
    // stored value is a change caused by the round trip itself.
    const EqImportResult result = PlanEqImport(read.text.filters, block, image);
    QVERIFY2(result.ok(), result.ok() ? "" : DescribeImportError(*result.error).c_str());

    std::set<ParamAddress> written;
    for (const EqWrite& w : result.plan.writes) {
      // Fails on the first changed cell and prints the exported text with it, which shows the line
      // that led to the wrong value.
      QVERIFY2(image.viewAt(w.address) == w.value, qPrintable(QStringLiteral("%1 planned %2, stored %3\n%4")
                                                                  .arg(w.address, 4, 16, QLatin1Char('0'))
                                                                  .arg(w.value)
                                                                  .arg(image.viewAt(w.address))
                                                                  .arg(qs(text))));
      written.insert(w.address);
    }
    for (int band = 0; band < page.bandCount(); ++band) {
      const EqBand stored = ViewEqBand(image, block, band);
      // A bypassed band was exported as OFF and is left alone by the planner, so no writes are
      // expected for it.
      if (stored.type == kBandBypass) continue;
      // Both shelf types lie at or above kBandLowShelf and use the shelf Q cell; peaking uses its
      // own.
      const int qField = stored.type >= kBandLowShelf ? kEqShelfQ : kEqPeakQ;
      // The casts give the enumerators and qField one common type, which a braced list in a
      // range-based for needs.
      for (int field : {int(kEqType), int(kEqFrequency), int(kEqGain), qField}) {
        QVERIFY(written.count(page.bandAddress(band, field)));
      }
    }
    if (!page.hasFilters()) return;
    // A set holds an address once or not at all, so count is 0 or 1 and can be compared with the
    // condition. The type is left out because the data rows for pages with crossovers all use an
    // active high-pass.
    QCOMPARE(written.count(MakeAddress(block, page.highPassFrequency)), std::size_t(hpFrequency != 0));
    // The low-pass has two ways to be inactive, bypassed type or top frequency, and the rows cover
    // both: microphone with the type, outputs with the frequency.
    QCOMPARE(written.count(MakeAddress(block, page.lowPassFrequency)),
             std::size_t(lpType != 0 && lpFrequency != kFrequencyMaxIndex));
  }
};

// These tests need no window system, so the main function creates a QCoreApplication only. The moc
// file included next supplies the meta-object code for a Q_OBJECT class declared in a source file.
QTEST_GUILESS_MAIN(TestFilterText)
#include "tst_filtertext.moc"
