// One parameter as the console tool finds, shows and types it: the window's address for a name on each
// page, the window's text for a stored value, and typed values converted as the window's edit path does,
// refused where the window would clamp.

#include <QtTest>

#include "cli/ParameterAccess.h"
#include "model/ParameterMap.h"

using namespace sonexa;
using namespace sonexa::cli;

namespace {

// Finds a parameter as the command line names it: an address, or a name on an optional page.
ParameterRef Find(const QString& target, const QString& page, int outputMode = 0) {
  // The address form is tried first, so a target such as "3.16" or "0x005A" goes to FindByAddress
  // and the page and output mode arguments play no part. Anything ParseAddress turns down is
  // treated as a name.
  if (const auto address = ParseAddress(target.toStdString())) {
    const Lookup lookup = FindByAddress(*address);
    // QVERIFY returns from its function without a value, so it cannot be used in a helper that
    // returns a ParameterRef. qFatal ends the whole test program instead, so one row with an
    // unknown target stops the run rather than failing alone. The "%s" keeps a percent sign in the
    // error text from being read as a format.
    if (!lookup.ref) qFatal("%s", lookup.error.c_str());
    return *lookup.ref;
  }
  // An empty page leaves onPage unset, and FindByName then picks the page itself: MicFreEdit1
  // alone leads to mic-a at 0x0210, while with "mic-b" it leads to 0x0310.
  std::optional<Page> onPage;
  if (!page.isEmpty()) onPage = PageFromName(page.toStdString());
  const Lookup lookup = FindByName(target.toStdString(), onPage, outputMode);
  if (!lookup.ref) qFatal("%s", lookup.error.c_str());
  return *lookup.ref;
}

// A device image holding `value` at `address` and, when given, band type `bandType` at `typeAddress`.
ParameterImage Stored(int address, int value, int typeAddress = -1, int bandType = 0) {
  // Address 0 is a possible type address, so "no type" is a negative number and the test below is
  // >= 0.
  ParameterImage image;
  image.setDeviceAt(address, value);
  if (typeAddress >= 0) image.setDeviceAt(typeAddress, bandType);
  return image;
}

}  // namespace

// Qt Test pairs each slot with the one of the same name plus _data and runs it once per row. The
// table tests share one path: Find resolves the target, PulledFor turns a device image into what
// the window would hold for that selection, and ReadParameter or PlanValue works on the result.
// Nothing is kept between rows; each builds its own image.
class TestParameterAccess : public QObject {
  Q_OBJECT

 private slots:
  // Where a name (on a page, in an output mode) or an address leads, and the control reported for it.
  void whereParametersLive_data() {
    // Column names and types must match the QFETCH lines in the test slot, and each row streams
    // its values in the order the columns are added here.
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("page");
    QTest::addColumn<int>("outputMode");
    QTest::addColumn<int>("address");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("pageShown");
    // An address is block * 256 + field, so 0x000C is block 0, field 12.
    QTest::newRow("music gain of band 1") << "MusGainEdit1"
                                          << "" << 0 << 0x000C << "MusGainEdit1"
                                          << "music";
    QTest::newRow("the right bank of the music EQ") << "MusGainEdit1"
                                                    << "music-r" << 0 << 0x0057 << "MusGainEdit1"
                                                    << "music-r";
    QTest::newRow("microphone B") << "MicFreEdit1"
                                  << "mic-b" << 0 << 0x0310 << "MicFreEdit1"
                                  << "mic-b";
    QTest::newRow("echo B") << "EchoTimeBar"
                            << "echo-b" << 0 << 0x1805 << "EchoTimeBar"
                            << "echo-b";
    // The name reported is that of the bar, not the pane that was asked for, so the target and
    // name columns differ here.
    QTest::newRow("a pane's name leads to its bar") << "EchoTimePane"
                                                    << "" << 0 << 0x0405 << "EchoTimeBar"
                                                    << "echo-a";
    // The same name and page lead to block 7 in output mode 1 but to block 6 in mode 0, where
    // windowText finds main-l at 0x0600.
    QTest::newRow("outputs follow the output mode") << "MainMusLevelBar"
                                                    << "" << 1 << 0x0700 << "MainMusLevelBar"
                                                    << "main-l";
    QTest::newRow("centre in decode mode") << "MainMusLevelBar"
                                           << "centre" << 2 << 0x1400 << "MainMusLevelBar"
                                           << "centre";
    // The page reported stays the one asked for, surround-r, although the address belongs to the
    // block of the left side.
    QTest::newRow("the surround limiter lives in the left block")
        << "MainRmsLevelBar"
        << "surround-r" << 1 << 0x0D0C << "MainRmsLevelBar"
        << "surround-r";
    QTest::newRow("right delay of the surround") << "MainRdelayBar"
                                                 << "surround-l" << 0 << 0x0F0A << "MainRdelayBar"
                                                 << "surround-l";
    QTest::newRow("hidden EQ of microphone B") << "HintFreEdit2"
                                               << "hidden-mic-b" << 0 << 0x1B07 << "HintFreEdit2"
                                               << "hidden-mic-b";
    QTest::newRow("a name in another letter case") << "micfreedit1"
                                                   << "" << 0 << 0x0210 << "MicFreEdit1"
                                                   << "mic-a";
    QTest::newRow("address of microphone B's first frequency") << "3.16"
                                                               << "" << 0 << 0x0310 << "MicFreEdit1"
                                                               << "mic-b";
    // The right bank's band 1 gain is at 0x0057, two fields after its type at 0x0055. The type of
    // band 2 follows five fields later, at 0x005A.
    QTest::newRow("address of the right bank") << "0x005A"
                                               << "" << 0 << 0x005A << "MusModeBox2"
                                               << "music-r";
    // "10.10" is block 10, field 10, or 0x0A0A. The output mode column is 0 but has no effect,
    // since the selection has to come from the address itself.
    QTest::newRow("address of a right delay in another mode") << "10.10"
                                                              << "" << 0 << 0x0A0A << "MainRdelayBar"
                                                              << "main-l";
    QTest::newRow("address of the input select") << "30.20"
                                                 << "" << 0 << 0x1E14 << "SysInputBox"
                                                 << "system";
    // An address with no control is still found; only its name and page come back empty. Were the
    // lookup to fail, Find would end the program.
    QTest::newRow("address without a control") << "30.8"
                                               << "" << 0 << 0x1E08 << ""
                                               << "";
    QTest::newRow("a placeholder slot of microphone B") << "3.14"
                                                        << "" << 0 << 0x030E << ""
                                                        << "";
  }

  void whereParametersLive() {
    QFETCH(QString, target);
    QFETCH(QString, page);
    QFETCH(int, outputMode);
    QFETCH(int, address);
    QFETCH(QString, name);
    QFETCH(QString, pageShown);
    // The ref carries a selection as well as an address, and the image must be pulled for that
    // same selection before it is read. Only the place is compared here, so an empty image will
    // do.
    const ParameterRef ref = Find(target, page, outputMode);
    const ParameterImage pulled = PulledFor(ParameterImage(), ref.selection);
    const Reading reading = ReadParameter(ref, pulled, DeviceStores());
    QCOMPARE(AddressText(reading.address), AddressText(address));
    QCOMPARE(QString::fromStdString(reading.name), name);
    QCOMPARE(QString::fromStdString(reading.page), pageShown);
  }

  // The text the window shows for a stored value.
  void windowText_data() {
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("page");
    QTest::addColumn<int>("address");  // where the value is stored
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("bandType");  // type of the band at address - field, for Q edits (-1: none)
    QTest::addColumn<QString>("text");
    // Gain has five raw steps per dB with 0 dB at 120, so 105 gives (105 - 120) / 5 = -3.0 dB.
    QTest::newRow("gain") << "MusGainEdit1"
                          << "" << 0x000C << 105 << -1 << "-3.0dB";
    QTest::newRow("peaking band's Q") << "MusQEdit1"
                                      << "" << 0x000D << 10 << 1 << "0.71";
    // The Q of one band sits in different fields by band type: 0x000D for type 1 and 0x000E for
    // type 2. The same name therefore reaches the right address only if the type is in the image.
    QTest::newRow("shelf band's Q") << "MusQEdit1"
                                    << "" << 0x000E << 10 << 2 << "0.71";
    QTest::newRow("a stored Q above the table shows its top") << "MusQEdit1"
                                                              << "" << 0x000D << 140 << 1 << "128.00";
    QTest::newRow("subwoofer music level is doubled") << "MainMusLevelBar"
                                                      << "sub" << 0x1500 << 100 << -1 << "200%";
    QTest::newRow("main music level is not") << "MainMusLevelBar"
                                             << "main-l" << 0x0600 << 100 << -1 << "100%";
    QTest::newRow("a pane shows what its bar holds") << "EchoRepeatBar"
                                                     << "" << 0x0406 << 95 << -1 << "90%";
    // Two raw steps make 1 dB and 20 is 0 dB, so 19 is -0.5 dB and shows as -1dB.
    QTest::newRow("microphone gain rounds halves away from zero") << "MicInputGainBar"
                                                                  << "" << 0x0200 << 19 << -1 << "-1dB";
    // Raw 0 would be (0 - 120) / 5 = -24 dB on the plain gain scale; this control starts at raw
    // 60, which is -12 dB.
    QTest::newRow("dynamic-EQ gain is raised to its floor") << "DEQGainEdit1"
                                                            << "" << 0x0104 << 0 << -1 << "-12.0dB";
    QTest::newRow("band type") << "MusModeBox1"
                               << "" << 0x000A << 3 << -1 << "HSEQ";
    // An unknown type gives empty text and is not an error; the raw value 9 is still reported.
    QTest::newRow("a type the list does not hold shows nothing") << "MusModeBox1"
                                                                 << "" << 0x000A << 9 << -1 << "";
    QTest::newRow("crossover type") << "MicHPTypeBox"
                                    << "" << 0x0209 << 4 << -1 << "12dB Link-Riley";
    QTest::newRow("a button holding any non-zero is on") << "MainLmuteBtn"
                                                         << "" << 0x060B << 7 << -1 << "1";
    QTest::newRow("a volume pane shows its bar's position") << "SysMicNormalVolBar"
                                                            << "" << 0x1D00 << 90 << -1 << "84";
    // The stored number counts from 0 and the shown one from 1, so 2 reads as "3-" followed by the
    // name at index 2.
    QTest::newRow("the current preset with its name") << "SysModeBox"
                                                      << "" << 0x1E02 << 2 << -1 << "3-ROCK";
    QTest::newRow("an address without a control shows its number") << "0.161"
                                                                   << "" << 0x00A1 << 2 << -1 << "2";
  }

  void windowText() {
    QFETCH(QString, target);
    QFETCH(QString, page);
    QFETCH(int, address);
    QFETCH(int, value);
    QFETCH(int, bandType);
    QFETCH(QString, text);
    const ParameterRef ref = Find(target, page);
    // The type is the first field of a band, so taking the field's offset off the address gives
    // it: 0x000D - 3 = 0x000A. Rows without a band type pass -1 and Stored writes no type.
    const int typeAddress = bandType >= 0 ? address - LocateBand(address).field : -1;
    const ParameterImage pulled = PulledFor(Stored(address, value, typeAddress, bandType), ref.selection);
    DeviceStores stores;
    stores.PresetNames[2] = "ROCK";
    const Reading reading = ReadParameter(ref, pulled, stores);
    QCOMPARE(AddressText(reading.address), AddressText(address));
    // The raw value must come back as stored even where the text is limited: a Q of 140 shows
    // 128.00 but still reads 140.
    QCOMPARE(reading.raw, value);
    QCOMPARE(QString::fromStdString(reading.text), text);
  }

  // A typed value and the raw value written for it, or the reason it is refused.
  void typedValues_data() {
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("page");
    QTest::addColumn<int>("bandType");  // type of band 1 of the page (Q edits)
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("raw");  // -1: refused
    QTest::addColumn<QString>("reason");
    QTest::newRow("gain in dB") << "MusGainEdit1"
                                << "" << 1 << "-3" << 105 << "";
    QTest::newRow("gain with its unit") << "MusGainEdit1"
                                        << "" << 1 << "-3.0 dB" << 105 << "";
    // 1.1 dB is 120 + 5.5 = 125.5, and the even neighbour is 126.
    QTest::newRow("gain rounds half to even") << "MusGainEdit1"
                                              << "" << 1 << "1.1" << 126 << "";
    QTest::newRow("frequency 999.5 rounds to the 1000 Hz entry") << "MusFreEdit1"
                                                                 << "" << 1 << "999.5" << 204 << "";
    QTest::newRow("frequency with its unit") << "MusFreEdit1"
                                             << "" << 1 << "1000Hz" << 204 << "";
    QTest::newRow("frequency between the last two entries") << "MusFreEdit1"
                                                            << "" << 1 << "20300" << 361 << "";
    // The table starts at 0.40 as entry 0, so 0.41 moves up to entry 1 instead of back to the
    // nearer one.
    QTest::newRow("Q takes the next table value") << "MusQEdit1"
                                                  << "" << 1 << "0.41" << 1 << "";
    QTest::newRow("input gain") << "MusGain1Edit"
                                << "" << 1 << "3.3" << 27 << "";
    QTest::newRow("dynamic-EQ gain at its floor") << "DEQGainEdit1"
                                                  << "" << 1 << "-12" << 60 << "";
    // The subwoofer pane shows twice the raw value, so 150% is written as 75; the main level in
    // the next row is written unchanged.
    QTest::newRow("subwoofer level as its pane shows it") << "MainMusLevelBar"
                                                          << "sub" << 1 << "150%" << 75 << "";
    QTest::newRow("main level as its pane shows it") << "MainMusLevelBar"
                                                     << "main-l" << 1 << "150" << 150 << "";
    QTest::newRow("echo time between two steps takes the lower") << "EchoTimeBar"
                                                                 << "" << 1 << "101ms" << 50 << "";
    QTest::newRow("microphone gain in whole dB") << "MicInputGainBar"
                                                 << "" << 1 << "-3dB" << 14 << "";
    QTest::newRow("reverb time at its top") << "RvbTimeBar"
                                            << "" << 1 << "5000" << 80 << "";
    QTest::newRow("release as its pane reads") << "MicRmsReleaseBar"
                                               << "" << 1 << "Atk x 4" << 1 << "";
    QTest::newRow("release by its multiple") << "MicRmsReleaseBar"
                                             << "" << 1 << "24" << 6 << "";
    QTest::newRow("crossover item in any case") << "MusHPTypeBox"
                                                << "" << 1 << "12db butterworth" << 3 << "";
    QTest::newRow("crossover item by number") << "MusHPTypeBox"
                                              << "" << 1 << "12" << 12 << "";
    QTest::newRow("input select") << "SysInputBox"
                                  << "" << 1 << "IN2" << 2 << "";
    QTest::newRow("button on") << "MainLmuteBtn"
                               << "" << 1 << "on" << 1 << "";
    // The "raw:" prefix skips the dB conversion. 180 is the top of the range, (180 - 120) / 5 =
    // +12 dB.
    QTest::newRow("raw value") << "MusGainEdit1"
                               << "" << 1 << "raw:180" << 180 << "";
    QTest::newRow("address without a control") << "0.161"
                                               << "" << 1 << "2" << 2 << "";
    QTest::newRow("rubbish") << "MusGainEdit1"
                             << "" << 1 << "loud" << -1 << "is not a value";
    QTest::newRow("two numbers") << "MusGainEdit1"
                                 << "" << 1 << "1-2" << -1 << "is not a value";
    // 12.2 dB would be raw 181, one past the top, and is refused rather than lowered to 180.
    QTest::newRow("gain above the range") << "MusGainEdit1"
                                          << "" << 1 << "12.2" << -1 << "out of range";
    QTest::newRow("frequency above the table") << "MusFreEdit1"
                                               << "" << 1 << "21000" << -1 << "out of range";
    // The limit depends on the band type: 2 is refused for a shelf band, while the next row takes
    // it for a peaking band.
    QTest::newRow("a shelf band's Q stops at 1.60") << "MusQEdit1"
                                                    << "" << 2 << "2" << -1 << "takes 0.40..1.60";
    QTest::newRow("a peaking band's Q goes on") << "MusQEdit1"
                                                << "" << 1 << "2" << 28 << "";
    // 402% would be raw 201, one step above the 200 that shows as 400%.
    QTest::newRow("subwoofer level above its pane") << "MainMusLevelBar"
                                                    << "sub" << 1 << "402" << -1 << "takes 0%..400%";
    QTest::newRow("raw value above the range") << "MusGainEdit1"
                                               << "" << 1 << "raw:181" << -1 << "holds 0..180";
    QTest::newRow("crossover number past the list") << "MusHPTypeBox"
                                                    << "" << 1 << "13" << -1 << "out of range";
    // Typing is stricter than showing: a stored 7 reads as on, but a typed 2 is refused.
    QTest::newRow("a button takes no 2") << "MainLmuteBtn"
                                         << "" << 1 << "2" << -1 << "is not a value";
    QTest::newRow("a negative raw number") << "0.161"
                                           << "" << 1 << "-1" << -1 << "is not a value";
    QTest::newRow("empty") << "MusGainEdit1"
                           << "" << 1 << " " << -1 << "no value given";
  }

  void typedValues() {
    QFETCH(QString, target);
    QFETCH(QString, page);
    QFETCH(int, bandType);
    QFETCH(QString, typed);
    QFETCH(int, raw);
    QFETCH(QString, reason);
    const ParameterRef ref = Find(target, page);
    ParameterImage image;
    // EqBaseTable gives each block's first band, and the remainder by 256 is its field within the
    // block. PlanValue needs this type to choose the Q limits, so it is set in each listed block,
    // whichever page the row uses.
    for (int block : {0, 1, 2, 4, 5, 6, 21, 25})
      image.setDevice(block, EqBaseTable[static_cast<std::size_t>(block)] % 256, bandType);
    const ValuePlan plan = PlanValue(ref, typed.toStdString(), PulledFor(image, ref.selection));
    if (raw < 0) {
      // On a wrongly accepted value the message shows the raw number that was planned.
      QVERIFY2(!plan.raw, qPrintable(QString::number(plan.raw.value_or(-1))));
      // The reason column holds only a fragment of the error, so the wording around it may change
      // without breaking the row.
      QVERIFY2(QString::fromStdString(plan.error).contains(reason), plan.error.c_str());
    } else {
      // QVERIFY2 leaves the slot on failure, so the next line does not dereference an empty
      // optional.
      QVERIFY2(plan.raw, plan.error.c_str());
      QCOMPARE(*plan.raw, raw);
    }
  }

  void presetNumbers_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("number");  // -1: not a preset
    // User presets 1 to 16 are numbers 0 to 15, and the factory ones follow on: MF1 is 16 and MF6
    // is 21.
    QTest::newRow("user 1") << "1" << 0;
    QTest::newRow("user 16") << "16" << 15;
    QTest::newRow("factory 1") << "MF1" << 16;
    QTest::newRow("factory 6 in lower case") << "mf6" << 21;
    QTest::newRow("0") << "0" << -1;
    QTest::newRow("leading zero") << "03" << -1;
    QTest::newRow("17") << "17" << -1;
    QTest::newRow("MF0") << "MF0" << -1;
    QTest::newRow("counted from 0 by mistake") << "MF" << -1;
  }

  void presetNumbers() {
    QFETCH(QString, typed);
    QFETCH(int, number);
    QCOMPARE(ParsePresetNumber(typed.toStdString()).value_or(-1), number);
    // Accepted numbers are turned back into text as well. The display form has capital letters, so
    // "mf6" is compared as "MF6".
    if (number >= 0) QCOMPARE(QString::fromStdString(PresetDisplayNumber(number)), typed.toUpper());
  }

  // Every named device address appears once, in address order, with the window's text.
  void dumpListsEachAddressOnce() {
    ParameterImage image;
    // Block 21, field 0 is address 0x1500, the subwoofer music level, the only value set in this
    // image.
    image.setDevice(21, 0, 100);
    const std::vector<Reading> all = ReadAllNamed(image, DeviceStores());
    // Without this check an empty list would pass the order loop below unnoticed.
    QVERIFY(!all.empty());
    // The strict comparison proves two things at once: the addresses rise, and none appears twice.
    for (std::size_t i = 1; i < all.size(); ++i) QVERIFY(all[i - 1].address < all[i].address);
    const auto sub =
        std::find_if(all.begin(), all.end(), [](const Reading& r) { return r.address == 0x1500; });
    // The iterator must be checked before sub->text is read on the next line.
    QVERIFY(sub != all.end());
    QCOMPARE(sub->text, std::string("200%"));
    // Output blocks of every output mode, and both microphones, are there.
    for (int address : {0x0700, 0x0800, 0x1700, 0x0310, 0x1B07}) {
      QVERIFY2(std::any_of(all.begin(), all.end(), [&](const Reading& r) { return r.address == address; }),
               AddressText(address).c_str());
    }
  }
};

// The class is declared in a .cpp file with Q_OBJECT, so the moc output has to be included here,
// after the class definition, for its slots to be found and linked.
QTEST_MAIN(TestParameterAccess)
#include "tst_parameteraccess.moc"
