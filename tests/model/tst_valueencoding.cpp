// Value encoding: typed numbers to raw values, raw values to text, kind ranges, typing end to end, values
// shown from the image and in panes, the follow-up actions of a change, and Q edits following band type.

#include <QtTest>
#include <optional>

#include "model/ValueEncoding.h"

using namespace sonexa;

// Qt Test keeps every table cell as a type-erased value identified by its metatype, so both enums
// used as column types below are registered. The macro belongs at global scope, which is why it
// stands outside the anonymous namespace and uses the qualified name.
Q_DECLARE_METATYPE(sonexa::CommitAction)
Q_DECLARE_METATYPE(sonexa::ShowTarget)

namespace {

// Page addresses used below: music band 1 (frequency, gain, peaking Q, shelf Q), the music input gain,
// band 1 of the dynamic EQ (gain), the output page's music and microphone levels.
constexpr int kMusFreq = 0x000B;
constexpr int kMusGain = 0x000C;
// Each band keeps two Qs in neighbouring words, so changing the band type need not overwrite the
// other type's Q. The band's type word lies three below this one, at 0x000A, and four below the
// shelf Q; qEditFollowsBandType relies on that spacing.
constexpr int kMusPeakQ = 0x000D;
constexpr int kMusShelfQ = 0x000E;
constexpr int kMusInputGain = 0x0000;
// Same kind as the music gain, but the address moves the lower limit: raw 60 (-12.0 dB) here
// against raw 0 (-24.0 dB) there.
constexpr int kDeqGain = 0x0104;
// Shown as a doubled percentage when the current output block is 21, 22 or 23; the microphone
// level below stays undoubled for block 21.
constexpr int kOutMusicLevel = 0x0600;
constexpr int kOutMicLevel = 0x0602;

// QCOMPARE wants the same type on both sides, and the expected texts in the tables are QStrings.
QString qs(const std::string& s) {
  return QString::fromStdString(s);
}

// What the ui does when the user commits typed text: the commit rules, then ShowValue for a user change.
struct Typed {
  CommitPlan commit;
  // Filled in only when the commit action is Show; after Restore or ReportError it holds defaults
  // and says nothing about the control.
  ShowPlan shown;
};
// Chains the two planners. The text is converted first, then the step is applied to the raw value,
// and the limit comes last: "1.6dB" becomes 128, step 1 makes it 129, shown as "1.8dB"; "12.0dB"
// with step 1 would be 181 and ends at 180.
Typed typeInto(int kind, int address, int bandType, const QString& text, int step) {
  Typed t;
  t.commit = planCommitEditText(text.toStdString(), kind);
  if (t.commit.action == CommitAction::Show) {
    // The image flag and the refresh flag are not set, since this stands for a user change; a
    // request from the image would suppress the write that typing() expects.
    ShowRequest r;
    r.kind = kind;
    r.address = address;
    r.bandType = bandType;
    r.step = step;
    r.raw = t.commit.raw;
    t.shown = planShowValue(r);
  }
  return t;
}

}  // namespace

// A slot ending in _data fills the table for the slot of the same name, which then runs once per
// row. QFETCH finds a column by the variable's name and checks its type, so renaming or retyping a
// column means changing both slots together.
class TestValueEncoding : public QObject {
  Q_OBJECT

 private slots:
  // The raw column is a double because TextToRaw neither limits every kind to its range nor rounds
  // every kind, as the -30 and 42.7 rows show.
  void textToRaw_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<double>("number");
    QTest::addColumn<double>("raw");
    QTest::newRow("freq 1000") << 2 << 1000.0 << 204.0;
    QTest::newRow("freq 999.5 nearer 1000") << 2 << 999.5 << 204.0;
    // Frequencies go to the nearest table entry, and an exact tie takes the lower one. Raw 1 is
    // 20.1 Hz, so 20.3 lies halfway to 20.5 and stays at 1; 1010 lies halfway between 1000 (204)
    // and 1020 (205) and stays at 204, while 1010.01 moves up.
    QTest::newRow("freq tie 20.3 goes lower") << 2 << 20.3 << 1.0;
    QTest::newRow("freq tie 990.5 goes lower") << 2 << 990.5 << 203.0;
    QTest::newRow("freq tie 1010 goes lower") << 2 << 1010.0 << 204.0;
    QTest::newRow("freq just above tie") << 2 << 1010.01 << 205.0;
    // At the top, 20200 still gives 360 and 20201 gives the last entry, 361. Unlike gain,
    // frequency is already held to its table here: 1e12 also gives 361, and 5 or -3 gives 0.
    QTest::newRow("freq 20200") << 2 << 20200.0 << 360.0;
    QTest::newRow("freq above 20200") << 2 << 20201.0 << 361.0;
    QTest::newRow("freq 20300") << 2 << 20300.0 << 361.0;
    QTest::newRow("freq far above") << 2 << 1e12 << 361.0;
    QTest::newRow("freq 5") << 2 << 5.0 << 0.0;
    QTest::newRow("freq negative") << 2 << -3.0 << 0.0;
    QTest::newRow("freq 19.95") << 2 << 19.95 << 1.0;
    // Gain is 5 * dB + 120, so -30 dB gives -30, below the lowest raw value. The limit is applied
    // later, in planShowValue, because it depends on the address, which TextToRaw does not
    // receive.
    QTest::newRow("gain -30 unclamped") << 3 << -30.0 << -30.0;
    // 1.1 dB works out at 125.5 and goes to the even 126; 0.1 dB works out at 120.5 and goes to
    // the even 120. Plain half-up rounding would give 121 for the second, so the two rows together
    // pin the rule.
    QTest::newRow("gain 1.1 half to even up") << 3 << 1.1 << 126.0;
    QTest::newRow("gain 0.1 half to even down") << 3 << 0.1 << 120.0;
    QTest::newRow("gain 0.3") << 3 << 0.3 << 122.0;
    QTest::newRow("gain 12") << 3 << 12.0 << 180.0;
    QTest::newRow("q 0.41") << 4 << 0.41 << 1.0;
    QTest::newRow("q exactly 0.42") << 4 << 0.42 << 1.0;
    QTest::newRow("q below table") << 4 << 0.1 << 0.0;
    QTest::newRow("q 10.1") << 4 << 10.1 << 56.0;
    QTest::newRow("q 128") << 4 << 128.0 << 100.0;
    // A number past the last Q, 128 at raw 100, gives 101, one beyond the table. That is a valid
    // result at this stage; the range limit later brings it down to 100 for a peaking band or 24
    // for a shelf.
    QTest::newRow("q above 128") << 4 << 128.01 << 101.0;
    QTest::newRow("q 200") << 4 << 200.0 << 101.0;
    // Input gain is 2 * dB + 20: 3.3 gives 26.6 and so 27. The ties 3.25 (26.5) and 3.75 (27.5) go
    // to the even neighbours 26 and 28.
    QTest::newRow("input 3.3") << 5 << 3.3 << 27.0;
    QTest::newRow("input 3.25 half to even") << 5 << 3.25 << 26.0;
    QTest::newRow("input 3.75 half to even") << 5 << 3.75 << 28.0;
    QTest::newRow("other kinds unchanged") << 8 << 42.7 << 42.7;
  }
  // For doubles QCOMPARE is a relative comparison, so tiny rounding differences pass, but a row
  // expecting 0.0 needs an exact zero.
  void textToRaw() {
    QFETCH(int, kind);
    QFETCH(double, number);
    QFETCH(double, raw);
    QCOMPARE(TextToRaw(kind, number), raw);
  }

  void rawToText_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("raw");
    QTest::addColumn<bool>("doubled");
    QTest::addColumn<QString>("text");
    QTest::newRow("1 type") << 1 << 2 << false << "2";
    // A raw value outside the kind's range is shown as the nearest valid one, not as an empty
    // text; the clamped rows of kinds 2 and 8 hold the same rule.
    QTest::newRow("1 type clamped") << 1 << 9 << false << "3";
    QTest::newRow("2 lowest") << 2 << 0 << false << "19.7Hz";
    QTest::newRow("2 1k") << 2 << 204 << false << "1000Hz";
    QTest::newRow("2 top") << 2 << 361 << false << "20600Hz";
    QTest::newRow("2 clamped") << 2 << 400 << false << "20600Hz";
    QTest::newRow("3 bottom") << 3 << 0 << false << "-24.0dB";
    QTest::newRow("3 dyn floor") << 3 << 60 << false << "-12.0dB";
    QTest::newRow("3 small negative") << 3 << 119 << false << "-0.2dB";
    QTest::newRow("3 zero") << 3 << 120 << false << "0.0dB";
    QTest::newRow("3 1.2") << 3 << 126 << false << "1.2dB";
    QTest::newRow("3 top") << 3 << 180 << false << "12.0dB";
    QTest::newRow("4 unity") << 4 << 16 << false << "1.00";
    QTest::newRow("4 top") << 4 << 100 << false << "128.00";
    QTest::newRow("5 bottom") << 5 << 0 << false << "-10.0dB";
    QTest::newRow("5 half") << 5 << 21 << false << "0.5dB";
    QTest::newRow("5 3.5") << 5 << 27 << false << "3.5dB";
    QTest::newRow("5 top") << 5 << 40 << false << "10.0dB";
    QTest::newRow("6 pane") << 6 << 5 << false << "21.7Hz";
    QTest::newRow("8") << 8 << 55 << false << "55%";
    QTest::newRow("8 negative clamped") << 8 << -5 << false << "0%";
    QTest::newRow("9") << 9 << 100 << false << "100%";
    // Doubling affects only the text, and the caller asks for it; the raw value stays within 0 to
    // 100.
    QTest::newRow("9 doubled") << 9 << 100 << true << "200%";
    QTest::newRow("10 bottom") << 10 << 0 << false << "-50%";
    QTest::newRow("10 top") << 10 << 100 << false << "50%";
    QTest::newRow("11") << 11 << 250 << false << "500ms";
    // Each step is 62.5 ms, and halves round away from zero: 1 gives 62.5, shown as 63. Rounding
    // to even, as TextToRaw does for gain, would show 62.
    QTest::newRow("12 half away") << 12 << 1 << false << "63ms";
    QTest::newRow("12 187.5") << 12 << 3 << false << "188ms";
    QTest::newRow("12 top") << 12 << 80 << false << "5000ms";
    QTest::newRow("14 bottom") << 14 << 0 << false << "-20dBu";
    QTest::newRow("14 top") << 14 << 34 << false << "14dBu";
    QTest::newRow("15 first") << 15 << 0 << false << "1.0";
    QTest::newRow("15 last") << 15 << 40 << false << "100";
    QTest::newRow("16") << 16 << 1 << false << "Atk x 4";
    QTest::newRow("17 first") << 17 << 0 << false << "0.5ms";
    QTest::newRow("17 last") << 17 << 19 << false << "400ms";
    QTest::newRow("18 zero") << 18 << 0 << false << "0.0ms";
    QTest::newRow("18") << 18 << 123 << false << "12.3ms";
    QTest::newRow("18 top") << 18 << 500 << false << "50.0ms";
    QTest::newRow("20 bottom") << 20 << 0 << false << "-60dBu";
    QTest::newRow("20 top") << 20 << 60 << false << "0dBu";
    QTest::newRow("21 bottom") << 21 << 0 << false << "-7";
    QTest::newRow("21 middle") << 21 << 7 << false << "0";
    QTest::newRow("21 top") << 21 << 14 << false << "7";
    // Half-dB steps around raw 20, shown in whole dB with halves away from zero: 21 is 0.5 and
    // shows 1dB, 19 is -0.5 and shows -1dB. Rounding to even would show both as zero.
    QTest::newRow("22 +half away") << 22 << 21 << false << "1dB";
    QTest::newRow("22 -half away") << 22 << 19 << false << "-1dB";
    QTest::newRow("22 zero") << 22 << 20 << false << "0dB";
    QTest::newRow("22 -9.5") << 22 << 1 << false << "-10dB";
    QTest::newRow("22 top") << 22 << 40 << false << "10dB";
    QTest::newRow("23") << 23 << 4 << false << "4";
    QTest::newRow("24 bottom") << 24 << 0 << false << "-90dB";
    QTest::newRow("24 top") << 24 << 60 << false << "-30dB";
    QTest::newRow("25 bottom") << 25 << 0 << false << "-34dB";
    QTest::newRow("25 top") << 25 << 34 << false << "0dB";
    QTest::newRow("26 bottom") << 26 << 0 << false << "-100ms";
    QTest::newRow("26 top") << 26 << 250 << false << "150ms";
    // A kind without a format yields an empty text rather than a bare number.
    QTest::newRow("unused kind 7") << 7 << 3 << false << "";
    QTest::newRow("no kind") << 0 << 3 << false << "";
  }
  void rawToText() {
    QFETCH(int, kind);
    QFETCH(int, raw);
    QFETCH(bool, doubled);
    QFETCH(QString, text);
    QCOMPARE(qs(RawToText(kind, raw, doubled)), text);
  }

  // The range is not fixed by kind alone: gain also depends on the address and Q on the band type,
  // so editRange takes all three.
  void kindRanges_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("address");
    QTest::addColumn<int>("bandType");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    QTest::newRow("gain") << 3 << kMusGain << 1 << 0 << 180;
    QTest::newRow("gain on dynamic EQ") << 3 << kDeqGain << 1 << 60 << 180;
    QTest::newRow("q peaking") << 4 << kMusPeakQ << 1 << 0 << 100;
    // A bypassed band takes the peaking limits; only the two shelf types stop at raw 24, which is
    // Q 1.60.
    QTest::newRow("q bypass") << 4 << kMusPeakQ << 0 << 0 << 100;
    QTest::newRow("q low shelf") << 4 << kMusShelfQ << 2 << 0 << 24;
    QTest::newRow("q high shelf") << 4 << kMusShelfQ << 3 << 0 << 24;
    QTest::newRow("delay") << 18 << 0x060A << 0 << 0 << 500;
    QTest::newRow("unused") << 13 << 0 << 0 << 0 << 0;
  }
  void kindRanges() {
    QFETCH(int, kind);
    QFETCH(int, address);
    QFETCH(int, bandType);
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    const ValueRange r = editRange(kind, address, bandType);
    QCOMPARE(r.minimum, minimum);
    QCOMPARE(r.maximum, maximum);
  }

  // Typed text committed in an edit box, end to end: character filter, parse, conversion, step, clamp
  // and the text shown afterwards.
  void typing_data() {
    // The value and shown columns count only in rows whose action is Show; the other rows fill
    // them with placeholders.
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("address");
    QTest::addColumn<int>("bandType");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("step");
    QTest::addColumn<CommitAction>("action");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("shown");
    const auto show = CommitAction::Show;
    const auto restore = CommitAction::Restore;
    QTest::newRow("freq 1000") << 2 << kMusFreq << 1 << "1000" << 0 << show << 204 << "1000Hz";
    QTest::newRow("freq 999.5") << 2 << kMusFreq << 1 << "999.5" << 0 << show << 204 << "1000Hz";
    QTest::newRow("freq halfway") << 2 << kMusFreq << 1 << "20.3" << 0 << show << 1 << "20.1Hz";
    QTest::newRow("freq 20300") << 2 << kMusFreq << 1 << "20300" << 0 << show << 361 << "20600Hz";
    QTest::newRow("freq 5") << 2 << kMusFreq << 1 << "5" << 0 << show << 0 << "19.7Hz";
    QTest::newRow("freq step up") << 2 << kMusFreq << 1 << "1000Hz" << 1 << show << 205 << "1020Hz";
    QTest::newRow("freq step up at top") << 2 << kMusFreq << 1 << "20600Hz" << 1 << show << 361 << "20600Hz";
    // Step 11 means down, as -1 does. Were it added as a plain number, the lowest frequency would
    // move to raw 11 instead of staying at 0.
    QTest::newRow("freq step down at bottom")
        << 2 << kMusFreq << 1 << "19.7Hz" << 11 << show << 0 << "19.7Hz";
    QTest::newRow("gain -30") << 3 << kMusGain << 1 << "-30" << 0 << show << 0 << "-24.0dB";
    QTest::newRow("gain -20 dynamic EQ") << 3 << kDeqGain << 1 << "-20" << 0 << show << 60 << "-12.0dB";
    QTest::newRow("gain step down at dyn floor")
        << 3 << kDeqGain << 1 << "-12.0dB" << 11 << show << 60 << "-12.0dB";
    QTest::newRow("gain 1.1") << 3 << kMusGain << 1 << "1.1" << 0 << show << 126 << "1.2dB";
    // Stepping starts from the text in the box, unit included, so the shown text must convert back
    // to the raw value it came from: 1.6 dB is 128, and one step up is 129.
    QTest::newRow("gain step from shown text")
        << 3 << kMusGain << 1 << "1.6dB" << 1 << show << 129 << "1.8dB";
    QTest::newRow("gain step down as -1") << 3 << kMusGain << 1 << "1.6dB" << -1 << show << 127 << "1.4dB";
    QTest::newRow("gain step up at top") << 3 << kMusGain << 1 << "12.0dB" << 1 << show << 180 << "12.0dB";
    // 400 nines exceed what a double can hold. The input must still count as a very large number
    // and end at the upper limit, not be refused as unreadable.
    QTest::newRow("gain huge number")
        << 3 << kMusGain << 1 << QString(400, QLatin1Char('9')) << 0 << show << 180 << "12.0dB";
    QTest::newRow("q 0.41") << 4 << kMusPeakQ << 1 << "0.41" << 0 << show << 1 << "0.42";
    QTest::newRow("q 200 peaking") << 4 << kMusPeakQ << 1 << "200" << 0 << show << 100 << "128.00";
    // The same typed 200 gives 100 on a peaking band and 24 here, because the limit follows the
    // band type.
    QTest::newRow("q 200 shelf") << 4 << kMusShelfQ << 2 << "200" << 0 << show << 24 << "1.60";
    QTest::newRow("q step up at shelf top") << 4 << kMusShelfQ << 3 << "1.60" << 1 << show << 24 << "1.60";
    QTest::newRow("q step up") << 4 << kMusPeakQ << 1 << "1.00" << 1 << show << 17 << "1.06";
    QTest::newRow("input 3.3") << 5 << kMusInputGain << 0 << "3.3" << 0 << show << 27 << "3.5dB";
    QTest::newRow("input above range") << 5 << kMusInputGain << 0 << "99" << 0 << show << 40 << "10.0dB";
    QTest::newRow("input step down at bottom")
        << 5 << kMusInputGain << 0 << "-10.0dB" << 11 << show << 0 << "-10.0dB";
    // Text that yields no number asks for the old value back. In "-dB" the unit is filtered out
    // first, and the minus left over is not a number either.
    QTest::newRow("abc") << 2 << kMusFreq << 1 << "abc" << 0 << restore << 0 << "";
    QTest::newRow("empty") << 3 << kMusGain << 1 << "" << 0 << restore << 0 << "";
    QTest::newRow("1-2") << 3 << kMusGain << 1 << "1-2" << 0 << restore << 0 << "";
    QTest::newRow("lone point") << 3 << kMusGain << 1 << "." << 0 << restore << 0 << "";
    QTest::newRow("lone minus") << 3 << kMusGain << 1 << "-dB" << 0 << restore << 0 << "";
    // A missing kind is reported as an error even though "12" is a readable number, which
    // separates a wrongly set up control from a typing mistake.
    QTest::newRow("no kind") << 0 << kMusGain << 1 << "12" << 0 << CommitAction::ReportError << 0 << "";
  }
  void typing() {
    QFETCH(int, kind);
    QFETCH(int, address);
    QFETCH(int, bandType);
    QFETCH(QString, typed);
    QFETCH(int, step);
    QFETCH(CommitAction, action);
    QFETCH(int, value);
    QFETCH(QString, shown);
    const Typed t = typeInto(kind, address, bandType, typed, step);
    QCOMPARE(t.commit.action, action);
    // planShowValue was not run for the other actions, so there is no shown result to check.
    if (action != CommitAction::Show) return;
    QVERIFY(t.shown.handled);
    QCOMPARE(t.shown.value, value);
    QCOMPARE(qs(t.shown.text), shown);
    QVERIFY(t.shown.write);  // a user change is written even when it did not move
  }

  void parseTypedNumber_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<double>("number");
    QTest::newRow("with unit") << "-24.0dB" << true << -24.0;
    // Characters that cannot belong to a number are removed before parsing, inner spaces included,
    // so the digits on both sides join into 1000.
    QTest::newRow("spaces and unit") << " 1 000 Hz" << true << 1000.0;
    QTest::newRow("leading point") << ".5" << true << 0.5;
    QTest::newRow("negative leading point") << "-.5" << true << -0.5;
    QTest::newRow("trailing point") << "7." << true << 7.0;
    // The comma is filtered like a letter and is not a decimal separator, so the digits close up
    // to 15.
    QTest::newRow("comma dropped") << "1,5" << true << 15.0;
    QTest::newRow("letters only") << "abc" << false << 0.0;
    QTest::newRow("minus inside") << "1-2" << false << 0.0;
    QTest::newRow("two points") << "1.2.3" << false << 0.0;
    QTest::newRow("double minus") << "--5" << false << 0.0;
    QTest::newRow("lone point") << "." << false << 0.0;
    QTest::newRow("lone minus") << "-" << false << 0.0;
    // The value is far below the smallest double and becomes 0.0, yet it is well-formed and must
    // be accepted, the counterpart of the 400-digit number in typing().
    QTest::newRow("many tiny digits") << "0." + QString(400, QLatin1Char('0')) + "1" << true << 0.0;
  }
  void parseTypedNumber() {
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(double, number);
    // The qualified name is needed: inside the class, the unqualified name finds this test slot
    // instead of the function under test.
    const std::optional<double> parsed = sonexa::parseTypedNumber(text.toStdString());
    QCOMPARE(parsed.has_value(), ok);
    // Reading an empty optional is undefined. A failed QCOMPARE above leaves the slot, so a true
    // ok here means a number is present.
    if (ok) QCOMPARE(*parsed, number);
  }

  void fromImage_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("address");
    QTest::addColumn<int>("bandType");
    QTest::addColumn<double>("raw");
    QTest::addColumn<int>("viewValue");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("trim");
    QTest::newRow("gain above range") << 3 << kMusGain << 1 << 200.0 << 0 << 180 << "12.0dB" << false;
    QTest::newRow("gain below dyn floor") << 3 << kDeqGain << 1 << 10.0 << 0 << 60 << "-12.0dB" << false;
    QTest::newRow("gain step ignored") << 3 << kMusGain << 1 << 100.0 << 0 << 100 << "-4.0dB" << false;
    QTest::newRow("freq above range") << 2 << kMusFreq << 1 << 500.0 << 0 << 361 << "20600Hz" << false;
    QTest::newRow("input above range") << 5 << kMusInputGain << 0 << 41.0 << 0 << 40 << "10.0dB" << false;
    // For Q the plan uses viewValue and ignores raw: raw is 5, the view holds 16, and 16 is shown.
    QTest::newRow("q read from view") << 4 << kMusPeakQ << 1 << 5.0 << 16 << 16 << "1.00" << false;
    // A stored Q past the table is shown as 100 and flagged for trimming. The flag is the only
    // request to correct the stored word, since a display from the image asks for no write.
    QTest::newRow("q above 100 trimmed") << 4 << kMusPeakQ << 1 << 0.0 << 150 << 100 << "128.00" << true;
    // A stored shelf Q is shown as it is, even above the limit of 24 that applies to typed values.
    QTest::newRow("q shelf not limited") << 4 << kMusShelfQ << 3 << 0.0 << 50 << 50 << "7.10" << false;
  }
  void fromImage() {
    QFETCH(int, kind);
    QFETCH(int, address);
    QFETCH(int, bandType);
    QFETCH(double, raw);
    QFETCH(int, viewValue);
    QFETCH(int, value);
    QFETCH(QString, text);
    QFETCH(bool, trim);
    ShowRequest r;
    r.kind = kind;
    r.address = address;
    r.bandType = bandType;
    r.fromImage = true;
    r.refreshRunning = true;
    // Set on purpose to show that a step has no effect on values from the image: raw 100 stays 100
    // in the "gain step ignored" row.
    r.step = kStepUp;
    r.raw = raw;
    r.viewValue = viewValue;
    const ShowPlan p = planShowValue(r);
    QVERIFY(p.handled);
    QCOMPARE(p.value, value);
    QCOMPARE(qs(p.text), text);
    QCOMPARE(p.trimStoredQ, trim);
    // Displaying a stored value must not send it back or count as the user's last edit.
    QVERIFY(!p.write);
    QVERIFY(!p.recordLastEdit);
  }

  void panes_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("address");
    QTest::addColumn<double>("raw");
    QTest::addColumn<int>("outputBlock");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("text");
    // The value written stays 100 while the text reads 200%. Doubling needs both the music level
    // address and a matching output block, as the main, centre and microphone rows show.
    QTest::newRow("sub music level doubled") << 9 << kOutMusicLevel << 100.0 << 21 << 100 << "200%";
    QTest::newRow("sub decode doubled") << 9 << kOutMusicLevel << 100.0 << 23 << 100 << "200%";
    QTest::newRow("main music level") << 9 << kOutMusicLevel << 100.0 << 6 << 100 << "100%";
    QTest::newRow("centre music level") << 9 << kOutMusicLevel << 100.0 << 20 << 100 << "100%";
    QTest::newRow("sub mic level") << 9 << kOutMicLevel << 100.0 << 21 << 100 << "100%";
    QTest::newRow("delay clamped") << 18 << 0x060A << 600.0 << 6 << 500 << "50.0ms";
    QTest::newRow("filter freq negative") << 6 << 0x0005 << -3.0 << 6 << 0 << "19.7Hz";
    QTest::newRow("level step ignored") << 8 << 0x0400 << 50.0 << 6 << 50 << "50%";
  }
  void panes() {
    QFETCH(int, kind);
    QFETCH(int, address);
    QFETCH(double, raw);
    QFETCH(int, outputBlock);
    QFETCH(int, value);
    QFETCH(QString, text);
    ShowRequest r;
    r.target = ShowTarget::Pane;
    r.kind = kind;
    r.address = address;
    r.raw = raw;
    // Panes ignore the step as well: raw 50 remains 50 in the last row.
    r.step = kStepUp;
    r.currentOutputBlock = outputBlock;
    const ShowPlan p = planShowValue(r);
    QVERIFY(p.handled);
    QCOMPARE(p.value, value);
    QCOMPARE(qs(p.text), text);
    QVERIFY(p.write);
    // A pane asks for a write but not for an immediate store; the two flags are independent.
    QVERIFY(!p.storeNow);
  }

  // Which follow-up actions each kind asks for on a user change outside a refresh.
  void followUps_data() {
    QTest::addColumn<ShowTarget>("target");
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("selectItem");
    QTest::addColumn<bool>("storeNow");
    QTest::addColumn<bool>("selectBand");
    QTest::addColumn<bool>("currentEdit");
    QTest::addColumn<bool>("lastEdit");
    // The band type box shows its value by selecting an item, so it is the only row that asks for
    // selectItem.
    QTest::newRow("band type box") << ShowTarget::BandTypeBox << 1 << true << true << false << false << true;
    // Of these rows only frequency asks to become the current edit, though gain and Q also store
    // at once and select their band.
    QTest::newRow("frequency") << ShowTarget::Edit << 2 << false << true << true << true << true;
    QTest::newRow("gain") << ShowTarget::Edit << 3 << false << true << true << false << true;
    QTest::newRow("q") << ShowTarget::Edit << 4 << false << true << true << false << true;
    // Input gain selects a band like the other edit boxes but leaves out the immediate store.
    QTest::newRow("input gain") << ShowTarget::Edit << 5 << false << false << true << false << true;
    QTest::newRow("filter pane") << ShowTarget::Pane << 6 << false << false << false << false << true;
    QTest::newRow("level pane") << ShowTarget::Pane << 8 << false << false << false << false << false;
  }
  void followUps() {
    QFETCH(ShowTarget, target);
    QFETCH(int, kind);
    QFETCH(bool, selectItem);
    QFETCH(bool, storeNow);
    QFETCH(bool, selectBand);
    QFETCH(bool, currentEdit);
    QFETCH(bool, lastEdit);
    ShowRequest r;
    r.target = target;
    r.kind = kind;
    r.address = kMusGain;
    r.raw = 1;
    ShowPlan p = planShowValue(r);
    QVERIFY(p.handled);
    QCOMPARE(p.selectItem, selectItem);
    QCOMPARE(p.storeNow, storeNow);
    QCOMPARE(p.selectBand, selectBand);
    QCOMPARE(p.becomeCurrentEdit, currentEdit);
    QCOMPARE(p.recordLastEdit, lastEdit);
    QVERIFY(p.write);
    // The same request during a refresh must not be remembered as the last edit, or a redraw would
    // replace what the user really changed.
    r.refreshRunning = true;
    p = planShowValue(r);
    QVERIFY(!p.recordLastEdit);
  }

  void unhandledControls_data() {
    QTest::addColumn<ShowTarget>("target");
    QTest::addColumn<int>("kind");
    // Target and kind have to fit together: kind 3 is handled for an edit box but not for a pane.
    QTest::newRow("pane with edit kind") << ShowTarget::Pane << 3;
    QTest::newRow("volume pane") << ShowTarget::Pane << 0;
    QTest::newRow("crossover box") << ShowTarget::BandTypeBox << 20;
    QTest::newRow("edit without kind") << ShowTarget::Edit << 0;
    QTest::newRow("unused kind") << ShowTarget::Edit << 13;
  }
  void unhandledControls() {
    QFETCH(ShowTarget, target);
    QFETCH(int, kind);
    ShowRequest r;
    r.target = target;
    r.kind = kind;
    r.raw = 5;
    const ShowPlan p = planShowValue(r);
    QVERIFY(!p.handled);
    // An unhandled control must stay without effect, so the plan's write and store flags have to
    // be off, not just handled.
    QVERIFY(!p.write);
    QVERIFY(!p.storeNow);
  }

  void bandTypeBoxClampsItem() {
    ShowRequest r;
    r.target = ShowTarget::BandTypeBox;
    r.kind = kKindBandType;
    r.address = 0x000A;
    r.raw = 7;
    const ShowPlan p = planShowValue(r);
    // Item 7 is limited to 3, the last band type; the text stays empty because the box shows an
    // item instead.
    QCOMPARE(p.value, 3);
    QVERIFY(p.text.empty());
  }

  // A Q edit carries one of its band's two Q addresses; the request resolves it by the band's type in
  // the view image and shows the Q kept for that type.
  void qEditFollowsBandType_data() {
    QTest::addColumn<int>("tag");
    QTest::addColumn<int>("bandType");
    QTest::addColumn<int>("resolved");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("typed200");
    // The tag is deliberately the other Q address of the band, so the row passes only if the
    // address is chosen by band type and not taken from the control.
    QTest::newRow("music peaking") << kMusShelfQ << 1 << kMusPeakQ << "1.00"
                                   << "128.00";
    QTest::newRow("music bypass") << kMusPeakQ << 0 << kMusPeakQ << "1.00"
                                  << "128.00";
    QTest::newRow("music high shelf") << kMusPeakQ << 3 << kMusShelfQ << "0.71"
                                      << "1.60";
    QTest::newRow("dynamic EQ low shelf") << 0x0105 << 2 << 0x0106 << "0.71"
                                          << "1.60";
    QTest::newRow("dynamic EQ peaking") << 0x0106 << 1 << 0x0105 << "1.00"
                                        << "128.00";
  }
  void qEditFollowsBandType() {
    QFETCH(int, tag);
    QFETCH(int, bandType);
    QFETCH(int, resolved);
    QFETCH(QString, stored);
    QFETCH(QString, typed200);
    ParameterImage image;
    // Works back from the expected Q address to the band's type word: 0x000D - 3 and 0x000E - 4
    // both give 0x000A, and 0x0105 - 3 and 0x0106 - 4 both give 0x0102.
    const int typeAddress = resolved - (resolved == kMusPeakQ || resolved == 0x0105 ? 3 : 4);
    image.setViewAt(typeAddress, bandType);
    image.setViewAt(typeAddress + 3, 16);  // peaking Q 1.00
    image.setViewAt(typeAddress + 4, 10);  // shelf Q 0.71
    SelectionState selection;

    // The raw argument is 0, so the expected 1.00 or 0.71 can come only from the view image; the
    // two stored Qs differ so that reading the wrong word shows.
    ShowRequest r =
        makeShowRequest(ShowTarget::Edit, kKindEqQ, tag, kStepNone, true, 0, image, selection, true);
    QCOMPARE(r.address, resolved);
    QCOMPARE(r.bandType, bandType);
    QCOMPARE(qs(planShowValue(r).text), stored);

    // The second request is a user edit: Q 200 converts to 101 and is then limited to 100 or 24 by
    // the band type that the request picked up from the image.
    r = makeShowRequest(ShowTarget::Edit, kKindEqQ, tag, kStepNone, false, TextToRaw(kKindEqQ, 200), image,
                        selection, false);
    const ShowPlan p = planShowValue(r);
    QCOMPARE(qs(p.text), typed200);
    QVERIFY(p.write);
  }

  void requestCarriesOutputBlock() {
    ParameterImage image;
    SelectionState selection;
    // With block 22 selected, raw 50 shows as 100%. Without the block carried over from the
    // selection the music level would not be doubled and would read 50%.
    selection.CurrentOutputBlock = 22;
    const ShowRequest r = makeShowRequest(ShowTarget::Pane, kKindMixLevel, kOutMusicLevel, kStepNone, true,
                                          50, image, selection, true);
    QCOMPARE(qs(planShowValue(r).text), QStringLiteral("100%"));
  }

  void kindFromHint_data() {
    QTest::addColumn<QString>("hint");
    QTest::addColumn<int>("kind");
    QTest::newRow("kind") << "22" << 22;
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("text") << "Left" << 0;
    // The whole hint must be a number. Taking the leading 3 would turn an ordinary text into a
    // gain control; 0 means no kind.
    QTest::newRow("trailing junk") << "3a" << 0;
  }
  void kindFromHint() {
    QFETCH(QString, hint);
    QFETCH(int, kind);
    QCOMPARE(sonexa::kindFromHint(hint.toStdString()), kind);
  }

};

// Supplies main() and runs the private slots. The moc include that follows is needed because the
// Q_OBJECT class is defined in a .cpp file; without it the class's meta-object code would be
// missing at link time.
QTEST_MAIN(TestValueEncoding)
#include "tst_valueencoding.moc"
