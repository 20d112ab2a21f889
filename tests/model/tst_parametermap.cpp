// The parameter map: band location and Q field resolution, well-formed bindings, every strip band fully
// bound, the Tags controls end up with, controls fitting their kinds, band labels, low-pass seeds and lists.

#include <QtTest>
#include <map>
#include <set>
#include <tuple>

#include "model/ParameterImage.h"
#include "model/ParameterMap.h"
#include "model/ValueEncoding.h"

using namespace sonexa;

namespace {

// Highest slot at which a control is bound: the Tag it ends up with after the tables are built.
ParamAddress HighestBinding(const std::string& control) {
  // The start value -1 lies below every valid address and is returned for a control that is bound
  // nowhere. The loop does not filter by table, so a binding in the extra table counts as much as
  // a primary one.
  ParamAddress highest = -1;
  for (const auto& binding : ParameterMapBindings()) {
    if (binding.control == control && binding.address > highest) highest = binding.address;
  }
  return highest;
}

// Returns the first binding of the slot; there is at most one, since bindingsAreWellFormed rejects
// a slot filled twice. The pointer leads into the list that ParameterMapBindings returns, so that
// list has to outlive the call. An empty slot gives null, which the callers check before they use
// the result.
const SlotBinding* FindBinding(ParamAddress address, BindingTable table, int extra = 0) {
  for (const auto& binding : ParameterMapBindings()) {
    if (binding.address == address && binding.table == table && binding.extra == extra) return &binding;
  }
  return nullptr;
}

}  // namespace

// The tests read the binding tables as plain data: a slot is an address, a table and an extra
// number, and it holds the name of a control. They look up that name among the control
// descriptions and compare the address with the band layout, so no page or window has to be built.
class TestParameterMap : public QObject {
  Q_OBJECT

 private slots:
  // MakeAddress results go straight into int columns, and Qt Test rejects a value whose type
  // differs from its column, so the addresses have to stay ints. Bands count from 0 here, while
  // the row names count from 1.
  void locateBand_data() {
    QTest::addColumn<int>("address");
    QTest::addColumn<int>("band");
    QTest::addColumn<int>("field");
    QTest::newRow("music first type") << MakeAddress(0, 10) << 0 << 0;
    QTest::newRow("music band 1 shelf Q") << MakeAddress(0, 14) << 0 << 4;
    // Counted from the first band at index 10, 84 is offset 74: 74 / 5 gives band 14 and the
    // remainder 4 is the field.
    QTest::newRow("music last shelf Q") << MakeAddress(0, 84) << 14 << 4;
    QTest::newRow("music input gain") << MakeAddress(0, 0) << 0 << kNoBandField;
    QTest::newRow("music key") << MakeAddress(0, 3) << 0 << kNoBandField;
    QTest::newRow("music EQ pass") << MakeAddress(0, 9) << 0 << kNoBandField;
    // The filters are numbered after the real bands: the high-pass is the band count and the
    // low-pass one more, so 15 and 16 for the 15 music bands. Type and frequency slots both report
    // field 0, so the field cannot tell them apart.
    QTest::newRow("music HP type") << MakeAddress(0, 4) << 15 << 0;
    QTest::newRow("music HP freq") << MakeAddress(0, 5) << 15 << 0;
    QTest::newRow("music LP type") << MakeAddress(0, 6) << 16 << 0;
    QTest::newRow("music LP freq") << MakeAddress(0, 7) << 16 << 0;
    QTest::newRow("music output mode is no band") << MakeAddress(0, 161) << 0 << kNoBandField;
    QTest::newRow("mic HP") << MakeAddress(2, 10) << 20 << 0;
    QTest::newRow("mic LP type") << MakeAddress(2, 11) << 21 << 0;
    QTest::newRow("mic link flag") << MakeAddress(2, 13) << 0 << kNoBandField;
    QTest::newRow("mic last band gain") << MakeAddress(2, 112) << 19 << 2;
    QTest::newRow("mic B follows mic A") << MakeAddress(3, 12) << 21 << 0;
    QTest::newRow("echo HP type") << MakeAddress(4, 9) << 7 << 0;
    QTest::newRow("echo LP freq") << MakeAddress(4, 12) << 8 << 0;
    QTest::newRow("echo band 2 freq") << MakeAddress(4, 20) << 1 << 1;
    QTest::newRow("echo B LP freq") << MakeAddress(24, 12) << 8 << 0;
    // Reverb has seven bands like the echo blocks but its slots lie lower: its first band starts
    // at 11, while echo band 2 has its frequency at 20 and so starts its bands at 14. The layout
    // must therefore come from the block and not from the band count.
    QTest::newRow("reverb HP freq") << MakeAddress(5, 7) << 7 << 0;
    QTest::newRow("reverb LP type") << MakeAddress(5, 8) << 8 << 0;
    QTest::newRow("reverb first band") << MakeAddress(5, 11) << 0 << 0;
    QTest::newRow("output HP type") << MakeAddress(6, 16) << 10 << 0;
    QTest::newRow("output HP freq") << MakeAddress(6, 17) << 10 << 0;
    QTest::newRow("output LP type") << MakeAddress(6, 18) << 11 << 0;
    QTest::newRow("output LP freq") << MakeAddress(6, 19) << 11 << 0;
    QTest::newRow("output limiter") << MakeAddress(6, 12) << 0 << kNoBandField;
    QTest::newRow("output right delay") << MakeAddress(15, 10) << 0 << kNoBandField;
    QTest::newRow("output band 10 peak Q") << MakeAddress(6, 69) << 9 << 3;
    // A dynamic EQ band is ten cells long, but only its first five are band fields. Index 24 is
    // offset 22 from the first band, so band 2, field 2; index 30 is offset 28, band 2, field 8,
    // and counts as no band field.
    QTest::newRow("deq trigger") << MakeAddress(1, 1) << 0 << kNoBandField;
    QTest::newRow("deq band 1 type") << MakeAddress(1, 2) << 0 << 0;
    QTest::newRow("deq band 1 shelf") << MakeAddress(1, 6) << 0 << 4;
    QTest::newRow("deq band 1 threshold") << MakeAddress(1, 7) << 0 << kNoBandField;
    QTest::newRow("deq band 2 type") << MakeAddress(1, 12) << 1 << 0;
    QTest::newRow("deq band 3 gain") << MakeAddress(1, 24) << 2 << 2;
    QTest::newRow("deq band 3 ratio") << MakeAddress(1, 30) << 0 << kNoBandField;
    QTest::newRow("deq second set") << MakeAddress(1, 32) << 0 << kNoBandField;
    QTest::newRow("hidden EQ pass") << MakeAddress(25, 0) << 0 << kNoBandField;
    QTest::newRow("hidden first type") << MakeAddress(25, 1) << 0 << 0;
    QTest::newRow("hidden last shelf") << MakeAddress(25, 25) << 4 << 4;
    QTest::newRow("hidden mic B") << MakeAddress(27, 8) << 1 << 2;
    QTest::newRow("volumes") << MakeAddress(29, 3) << 0 << kNoBandField;
    QTest::newRow("control block") << MakeAddress(30, 2) << 0 << kNoBandField;
    // An address outside the blocks must give the same answer as a slot without a band, since the
    // block is used to look up the layout.
    QTest::newRow("negative") << -5 << 0 << kNoBandField;
    QTest::newRow("beyond the blocks") << MakeAddress(40, 12) << 0 << kNoBandField;
  }
  void locateBand() {
    QFETCH(int, address);
    QFETCH(int, band);
    QFETCH(int, field);
    const BandLocation at = LocateBand(address);
    QCOMPARE(at.band, band);
    QCOMPARE(at.field, field);
  }

  // A band keeps two Q values, one for peaking in field 3 and one for shelves in field 4. Types 0
  // and 1 lead to field 3, types 2 and 3 to field 4, whichever of the two slots was passed in.
  void resolveQField_data() {
    QTest::addColumn<int>("address");
    QTest::addColumn<int>("typeAddress");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("expected");
    QTest::newRow("peaking band, shelf slot")
        << MakeAddress(0, 14) << MakeAddress(0, 10) << 1 << MakeAddress(0, 13);
    QTest::newRow("bypassed band, shelf slot")
        << MakeAddress(0, 14) << MakeAddress(0, 10) << 0 << MakeAddress(0, 13);
    QTest::newRow("low shelf, peak slot")
        << MakeAddress(0, 13) << MakeAddress(0, 10) << 2 << MakeAddress(0, 14);
    QTest::newRow("high shelf, shelf slot")
        << MakeAddress(0, 14) << MakeAddress(0, 10) << 3 << MakeAddress(0, 14);
    // The type slot is found by going back to the start of the band: 113 is field 3 of the band
    // that starts at 110, and type 3 there turns it into 114.
    QTest::newRow("mic band 20") << MakeAddress(2, 113) << MakeAddress(2, 110) << 3 << MakeAddress(2, 114);
    QTest::newRow("deq band 2") << MakeAddress(1, 16) << MakeAddress(1, 12) << 1 << MakeAddress(1, 15);
    QTest::newRow("hidden band 1") << MakeAddress(25, 4) << MakeAddress(25, 1) << 2 << MakeAddress(25, 5);
    // Only the two Q slots are resolved. These last rows put a shelf type where a careless lookup
    // could find it and still expect the address back unchanged.
    QTest::newRow("gain slot unchanged")
        << MakeAddress(0, 12) << MakeAddress(0, 10) << 3 << MakeAddress(0, 12);
    QTest::newRow("below the bands unchanged")
        << MakeAddress(0, 3) << MakeAddress(0, 0) << 3 << MakeAddress(0, 3);
    QTest::newRow("filter slot unchanged")
        << MakeAddress(6, 19) << MakeAddress(6, 16) << 3 << MakeAddress(6, 19);
  }
  void resolveQField() {
    QFETCH(int, address);
    QFETCH(int, typeAddress);
    QFETCH(int, type);
    QFETCH(int, expected);
    ParameterImage image;
    image.setViewAt(typeAddress, type);
    // The device image must not matter: the band type comes from what the page shows.
    image.setDeviceAt(typeAddress, type < 2 ? 3 : 0);
    // The device image holds a type from the opposite group: 3 where the page shows 0 or 1, and 0
    // where it shows 2 or 3. Reading the wrong image would thus pick the other Q slot and fail in
    // each row that passes a Q slot.
    QCOMPARE(ResolveQField(address, image), expected);
  }

  // Every binding names a described control, lies inside a cell of the images and fills each slot once.
  void bindingsAreWellFormed() {
    // The key has three parts because one address may appear in several tables, and several times
    // in the extra table with different numbers.
    std::set<std::tuple<int, int, int>> seen;
    for (const auto& binding : ParameterMapBindings()) {
      const QString where = QString::fromStdString(binding.control);
      QVERIFY2(FindControlInfo(binding.control) != nullptr, qPrintable(where));
      const int block = AddressBlock(binding.address);
      const int index = AddressIndex(binding.address);
      QVERIFY2(ParameterImage::Contains(block, index), qPrintable(where));
      // Only the shelf Q of a last band lies one past its block; everything else is inside the block.
      if (index >= BlockSizeTable[block]) {
        // For block 2 this is index 114, equal to the block size. The cast is needed because
        // QCOMPARE wants the same type on both sides.
        QCOMPARE(LocateBand(binding.address).field, int(kEqShelfQ));
      }
      // Four extra numbers are enough for the band type slot, which holds one label for each of
      // the four types.
      QVERIFY(binding.extra >= 0 && binding.extra < 4);
      const auto slot = std::make_tuple(binding.address, int(binding.table), binding.extra);
      // insert() returns false in second if the slot is already taken, which would leave two
      // controls claiming one slot.
      QVERIFY2(seen.insert(slot).second, qPrintable(where + " shares a slot"));
    }
  }

  // Every band of every strip has its five slots and companions where the pages expect them.
  void stripsBindEveryBandField() {
    for (const auto& strip : EqStrips()) {
      // The band count is kept both in the strip and in the table by block. They have to agree, or
      // the loop below would leave bands unchecked or run past the last one.
      QCOMPARE(strip.bandCount, EqBandCountTable[strip.block]);
      const int base = EqBaseTable[strip.block];
      for (int band = 0; band < strip.bandCount; ++band) {
        // The three helpers capture the strip, base and band by reference and are used only within
        // this pass of the loop. The pointer test ahead of each name comparison keeps an empty
        // slot from being dereferenced.
        const auto at = [&](int field) { return MakeAddress(strip.block, EqBandAddress(base, band, field)); };
        const auto named = [&](const std::string& pattern) { return BandControlName(pattern, band); };
        const auto primary = [&](int field) { return FindBinding(at(field), BindingTable::Primary); };
        QVERIFY(primary(kEqType) && primary(kEqType)->control == named(strip.typeBox));
        QVERIFY(primary(kEqFrequency) && primary(kEqFrequency)->control == named(strip.frequencyEdit));
        QVERIFY(primary(kEqGain) && primary(kEqGain)->control == named(strip.gainEdit));
        QVERIFY(primary(kEqPeakQ) && primary(kEqPeakQ)->control == named(strip.qEdit));
        // The same edit is bound to the peaking Q and the shelf Q slot, as a band shows one Q at a
        // time. ResolveQField later picks the slot that fits the band type.
        QVERIFY(primary(kEqShelfQ) && primary(kEqShelfQ)->control == named(strip.qEdit));
        const SlotBinding* bar = FindBinding(at(kEqGain), BindingTable::Extra);
        QVERIFY(bar && bar->control == named(strip.gainBar));
        // The Q spin button is bound once per band, on the shelf slot for strips with spinOnShelf
        // set and on the peaking slot for the others.
        const SlotBinding* spin =
            FindBinding(at(strip.spinOnShelf ? kEqShelfQ : kEqPeakQ), BindingTable::Extra);
        QVERIFY(spin && spin->control == named(strip.qSpin));
        const std::string labels[4] = {strip.bypassLabel, strip.peakLabel, strip.lowShelfLabel,
                                       strip.highShelfLabel};
        // The position of a label equals the band type it stands for: 0 bypass, 1 peaking, 2 low
        // shelf, 3 high shelf. A change of this order would show the wrong label for a type.
        for (int k = 0; k < 4; ++k) {
          const SlotBinding* label = FindBinding(at(kEqType), BindingTable::Extra, k);
          QVERIFY(label && label->control == named(labels[k]));
        }
      }
    }
  }

  void tagsAfterBuilding_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("tag");
    // The edit is bound at 13 for the peaking Q and at 14 for the shelf Q; the higher address
    // wins, so its Tag is 14.
    QTest::newRow("music Q edit takes the shelf slot") << "MusQEdit1" << 14;
    QTest::newRow("music type box") << "MusModeBox1" << 10;
    QTest::newRow("music LS label") << "MusLSQBtn1" << 10;
    QTest::newRow("music spin on peaking Q") << "MusQUpDownBtn1" << 13;
    // The hidden strip has its spin button on the shelf Q, 1 + 4 = 5, whereas the music spin in
    // the row above sits on the peaking Q, 10 + 3 = 13.
    QTest::newRow("hidden spin on shelf Q") << "HintQUpDownBtn1" << MakeAddress(25, 5);
    QTest::newRow("right delay, higher binding") << "MainRdelayBar" << MakeAddress(15, 10);
    QTest::newRow("right delay pane") << "MainRdelayPane" << MakeAddress(15, 10);
    QTest::newRow("right mute") << "MainRmuteBtn" << MakeAddress(15, 11);
    QTest::newRow("left delay") << "MainLdelayBar" << MakeAddress(6, 10);
    QTest::newRow("mic spin, odd spelling") << "MIcQUpDownBtn20" << MakeAddress(2, 113);
    QTest::newRow("deq Q edit band 3") << "DEQQEdit3" << MakeAddress(1, 26);
    QTest::newRow("deq gain bar band 2") << "DEQGainBar2" << MakeAddress(1, 14);
    // Index 11 lies just before the type of band 2 at 12. Counted from the base 2 it would be the
    // tenth cell of the first band, so the trigger box does not follow the usual band arithmetic.
    QTest::newRow("deq trigger box band 2") << "DEQTypeBox2" << MakeAddress(1, 11);
    QTest::newRow("deq ratio band 3") << "DEQRmsRatioBar3" << MakeAddress(1, 30);
    QTest::newRow("EQ pass") << "MusEQAllpassBtn" << 8;
    QTest::newRow("music input gain spin") << "MusGain3UpDown" << 2;
    QTest::newRow("output LP frequency") << "MainMusLPFreBar" << MakeAddress(6, 19);
    QTest::newRow("echo right delay pane") << "EchoRTimePane" << MakeAddress(4, 8);
    QTest::newRow("volume follow maximum") << "SysEffMaxVolBar" << MakeAddress(29, 8);
    QTest::newRow("input select") << "SysInputBox" << MakeAddress(30, 20);
  }
  void tagsAfterBuilding() {
    QFETCH(QString, control);
    QFETCH(int, tag);
    QCOMPARE(HighestBinding(control.toStdString()), tag);
  }

  // Track bars never offer more than their pane's kind can show; band-type and crossover boxes carry the
  // item lists the handlers index into.
  void controlsFitTheirKinds() {
    for (const auto& binding : ParameterMapBindings()) {
      // Only secondary bindings are of interest, since they hold the value pane that belongs to
      // the track bar at the same address in the primary table. The placeholder edit is no pane
      // and is left out.
      if (binding.table != BindingTable::Secondary || binding.control == kPlaceholderEdit) continue;
      const ControlInfo* pane = FindControlInfo(binding.control);
      const SlotBinding* primary = FindBinding(binding.address, BindingTable::Primary);
      QVERIFY(pane && primary);
      const ControlInfo* bar = FindControlInfo(primary->control);
      QCOMPARE(int(bar->type), int(ControlType::TrackBar));
      QCOMPARE(int(pane->type), int(ControlType::ValuePane));
      // Volume panes have no value kind, so the range checks further down do not apply to them.
      if (pane->valueKind == 0) {
        QCOMPARE(pane->hint, std::string("0"));  // volume panes
        continue;
      }
      QVERIFY2(isPaneKind(pane->valueKind), pane->name.c_str());
      QCOMPARE(pane->hint, std::to_string(pane->valueKind));
      // A bar that went beyond the range of its kind could be dragged to a position for which the
      // pane has no text.
      QVERIFY2(bar->maximum <= kindRange(pane->valueKind).maximum, bar->name.c_str());
      QVERIFY(bar->minimum >= 0 && bar->minimum < bar->maximum);
    }
    for (const auto& info : ControlInfos()) {
      if (info.type == ControlType::Edit && info.name != kPlaceholderEdit) {
        QVERIFY2(isEditKind(info.valueKind), info.name.c_str());
      }
    }
    // The item texts are compared character by character, so the trailing blank in the second
    // entry is part of the expected text.
    QCOMPARE(ItemTexts(ItemList::Crossover).size(), size_t(13));
    QCOMPARE(ItemTexts(ItemList::Crossover).front(), std::string("Bypass"));
    QCOMPARE(ItemTexts(ItemList::Crossover)[1], std::string("6dB 1st "));
    QCOMPARE(ItemTexts(ItemList::Crossover)[2], std::string("12dB Besse"));
    // The positions match the band types 0 to 3, so the index of an item can serve as the type
    // value.
    QCOMPARE(ItemTexts(ItemList::BandType), (std::vector<std::string>{"BYPSS", "PEQ", "LSEQ", "HSEQ"}));
    QCOMPARE(FindControlInfo("MicHPTypeBox")->hint, std::string("20"));
    QCOMPARE(FindControlInfo("MainLPTypeBox")->hint, std::string("21"));
    // Gain bars do not share one range: the dynamic EQ bar starts at 60, the music bar at 0.
    QCOMPARE(FindControlInfo("DEQGainBar1")->minimum, 60);
    QCOMPARE(FindControlInfo("MusEQGainBar9")->minimum, 0);
    QCOMPARE(FindControlInfo("MusEQGainBar9")->maximum, 180);
  }

  // Reverb has a label class of its own here, 5, although BlockClass puts block 5 into class 2
  // with the echoes. A caller that passes on the result of BlockClass for a reverb address would
  // get the echo labels.
  void bandNumberLabelsFollowTheBlockClass_data() {
    QTest::addColumn<int>("blockClass");
    QTest::addColumn<int>("block");
    QTest::addColumn<QString>("last");
    QTest::newRow("music") << 0 << 0 << "MusEQPointLabel15";
    QTest::newRow("microphone") << 1 << 2 << "MicEQPointLabel20";
    QTest::newRow("echo") << 2 << 4 << "EffEQPointLabel7";
    QTest::newRow("outputs") << 3 << 6 << "MainEQPointLabel10";
    QTest::newRow("hidden") << 4 << 25 << "HintEQPointLabel5";
    QTest::newRow("reverb") << 5 << 5 << "RvbEQPointLabel7";
    QTest::newRow("dynamic EQ") << 8 << 1 << "DEQPointLabel3";
  }
  void bandNumberLabelsFollowTheBlockClass() {
    QFETCH(int, blockClass);
    QFETCH(int, block);
    QFETCH(QString, last);
    const auto& labels = BandNumberLabels(blockClass);
    // Comparing the size first also protects the call of back() below, because a failed QCOMPARE
    // leaves the test and the band counts used here are not zero.
    QCOMPARE(int(labels.size()), EqBandCountTable[block]);
    QCOMPARE(QString::fromStdString(labels.back()), last);
    for (const auto& name : labels) QVERIFY(FindControlInfo(name) != nullptr);
  }
  // 6 and 7 are gaps between the classes in use, -1 and 9 lie just outside them. An empty list has
  // to come back in each case, so callers can loop over the result without a check.
  void unusedBlockClassesHaveNoLabels() {
    QVERIFY(BandNumberLabels(6).empty());
    QVERIFY(BandNumberLabels(7).empty());
    QVERIFY(BandNumberLabels(-1).empty());
    QVERIFY(BandNumberLabels(9).empty());
  }

  void seedsEveryLowPassFrequency() {
    ParameterImage image;
    // This is the high-pass frequency of block 6, two cells before its low-pass frequency. The 42
    // has to survive, which shows that seeding does not touch the neighbouring filter.
    image.setDeviceAt(MakeAddress(6, 17), 42);
    SeedLowPassFrequencies(image);
    std::set<ParamAddress> expected = {MakeAddress(0, 7),  MakeAddress(2, 12),  MakeAddress(3, 12),
                                       MakeAddress(4, 12), MakeAddress(24, 12), MakeAddress(5, 9)};
    // The 18 output blocks share index 19, which makes 24 seeded addresses together with the six
    // above.
    for (int block = 6; block <= 23; ++block) expected.insert(MakeAddress(block, 19));
    for (int block = 0; block < kBlockCount; ++block) {
      for (int index = 0; index < kRowCells; ++index) {
        const ParamAddress a = MakeAddress(block, index);
        const int want = expected.count(a) ? kLowPassSeed : (a == MakeAddress(6, 17) ? 42 : 0);
        QCOMPARE(image.device(block, index), want);
        // Seeding goes to the device image alone; the view image stays at 0 throughout.
        QCOMPARE(image.view(block, index), 0);
      }
    }
    // Every seeded slot is a low-pass frequency slot of its block.
    for (ParamAddress a : LowPassFrequencyAddresses()) {
      const BandLocation at = LocateBand(a);
      // The low-pass counts as the band after the high-pass, so music expects 15 + 1 = 16 and
      // block 6 expects 10 + 1 = 11.
      QCOMPARE(at.band, EqBandCountTable[AddressBlock(a)] + 1);
    }
  }

  // The lists are compared by position and not just by content. The short ones are checked in
  // full, the page tabs by their ends and their length, and the user presets by the last entry.
  void listsKeepTheirOrder() {
    QCOMPARE(ControlList(ControlListId::PageTabs).front(), std::string("FormMusTabBtn"));
    QCOMPARE(ControlList(ControlListId::PageTabs).back(), std::string("FormHintTabBtn"));
    QCOMPARE(ControlList(ControlListId::PageTabs).size(), size_t(10));
    QCOMPARE(ControlList(ControlListId::EffectTabs),
             (std::vector<std::string>{"EchoAToolButton", "EchoBToolButton", "RvbToolButton"}));
    QCOMPARE(ControlList(ControlListId::FactoryPresets),
             (std::vector<std::string>{"SysFactoryBtn", "SysFactoryBtn2", "SysFactoryBtn3", "SysFactoryBtn4",
                                       "SysFactoryBtn5", "SysFactoryBtn6"}));
    QCOMPARE(ControlList(ControlListId::UserPresets).back(), std::string("SysModeBtn4"));
  }
};

// With its own main() from this macro, the parameter map test is built and run apart from the
// image test.
QTEST_MAIN(TestParameterMap)
#include "tst_parametermap.moc"
