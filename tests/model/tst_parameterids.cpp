// Parameter ids: the released list held against its checked-in copy, ids well formed and unique, every
// address any page reaches on any channel named, the round trip id -> address -> id, and the sound-mode
// shorthand of the output ids.

#include <QtTest>
#include <map>
#include <set>

#include "model/PageSelection.h"
#include "model/ParameterIds.h"
#include "model/ParameterMap.h"

using namespace sonexa;

namespace {

// One line of the checked-in list, for example "hidden.mic-b.eq5.gain 0x1B17". toUpper() binds to
// the number alone, so the id and the "0x" stay in lower case. A change to this format makes each
// line of the checked-in file differ.
QString ListLine(const ParameterIdInfo& info) {
  return QString::fromStdString(info.id) + QStringLiteral(" 0x") +
         QStringLiteral("%1").arg(info.deviceAddress, 4, 16, QLatin1Char('0')).toUpper();
}

// Every selection the window can be in: each microphone, effect and hidden-EQ choice, every output
// channel in every sound mode, both music banks.
std::vector<SelectionState> AllSelections() {
  // The loops give 2 * 3 * 3 * 3 * 6 * 3 = 972 selections. A new microphone, effect, hidden
  // variant or output channel must be added here, or the addresses it reaches go unchecked.
  std::vector<SelectionState> all;
  for (int mic : {2, 3})
    for (int effect : {4, 24, 5})
      for (int hidden : {25, 26, 27})
        for (int link : {0, 1, 2})
          for (int channel = 0; channel < 6; ++channel)
            for (int mode = 0; mode < 3; ++mode) {
              SelectionState s;
              s.CurrentMicBlock = mic;
              s.CurrentEffectBlock = effect;
              s.CurrentHiddenBlock = hidden;
              s.MusicLink = link;
              s.OutputMode = mode;
              // The output block and the mode must agree, since shared cells are looked up by
              // mode. Subwoofer in decode, for instance, is 6 + 3 * 5 + 2 = 23.
              s.CurrentOutputBlock = 6 + 3 * channel + mode;
              all.push_back(s);
            }
  return all;
}

}  // namespace

// The table of ids is checked from several sides: against the checked-in text, against itself for
// form and duplicates, against the addresses that the map's slots reach under all selections, and
// through lookups in both directions. A new parameter therefore needs a table entry, a slot that
// reaches it and a line in the checked-in list before the tests pass again.
class TestParameterIds : public QObject {
  Q_OBJECT

 private slots:
  void listIsTheReleasedOne() {
    QStringList actual;
    for (const ParameterIdInfo& info : ParameterIdTable()) actual << ListLine(info);
    QFile file(QFINDTESTDATA("model/parameter-ids.txt"));
    QStringList released;
    // If the file cannot be opened the released list stays empty, and the comparison below then
    // fails on the first line instead of passing unnoticed.
    if (file.open(QIODevice::ReadOnly | QIODevice::Text))
      released = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Lines starting with # are remarks in the checked-in file. The built list has none, so they
    // must go before the two are compared.
    released.erase(std::remove_if(released.begin(), released.end(),
                                  [](const QString& line) { return line.startsWith(QLatin1Char('#')); }),
                   released.end());
    if (actual != released) {
      // The list as built now, to compare or to check in when the change is meant.
      QFile out(QStringLiteral(SONEXA_TEST_OUTPUT "/parameter-ids.txt"));
      // A failure to write costs only the copy for the reader; the comparison goes on.
      if (out.open(QIODevice::WriteOnly | QIODevice::Text))
        out.write(actual.join(QLatin1Char('\n')).toUtf8() + "\n");
      // Running to the longer list reports entries added or lost at the end as "(none)". The lists
      // are known to differ here, so some index fails, and QVERIFY2 leaves the test at the first
      // one.
      for (int i = 0; i < std::max(actual.size(), released.size()); ++i) {
        const QString a = i < actual.size() ? actual[i] : QStringLiteral("(none)");
        const QString r = i < released.size() ? released[i] : QStringLiteral("(none)");
        QVERIFY2(a == r,
                 qPrintable(QStringLiteral("line %1: built \"%2\", released \"%3\" (the built list is in %4)")
                                .arg(i + 1)
                                .arg(a, r, out.fileName())));
      }
    }
  }

  void idsAreWellFormedAndUnique() {
    // At least two parts joined by dots, each starting with a lower-case letter, with single
    // hyphens inside a part: "mic-b.eq20.shelf-q" fits, "music" alone does not.
    const QRegularExpression form(
        QStringLiteral("^[a-z][a-z0-9]*(-[a-z0-9]+)*(\\.[a-z][a-z0-9]*(-[a-z0-9]+)*)+$"));
    std::set<std::string> ids;
    std::set<ParamAddress> addresses;
    for (const ParameterIdInfo& info : ParameterIdTable()) {
      QVERIFY2(form.match(QString::fromStdString(info.id)).hasMatch(), info.id.c_str());
      QVERIFY2(ids.insert(info.id).second, ("twice: " + info.id).c_str());
      // A device address has one id only. Otherwise the lookup from address to id in roundTrip
      // could not give back each entry's own id.
      QVERIFY2(addresses.insert(info.deviceAddress).second, ("address twice: " + info.id).c_str());
      QVERIFY2(!info.english.empty() && !info.chinese.empty(), info.id.c_str());
    }
  }

  void everyAddressAPageReachesHasAnId() {
    // The slots the map binds (placeholders included) and the switches that buttons carry fixed
    // addresses for.
    std::set<ParamAddress> bound;
    for (const SlotBinding& b : ParameterMapBindings()) {
      if (b.table == BindingTable::Primary && b.address != MakeAddress(1, 0)) bound.insert(b.address);
    }
    for (ParamAddress fixed :
         {MakeAddress(0, kManualFlagIndex), MakeAddress(0, kOutputModeIndex), MakeAddress(0, kMainLinkIndex),
          MakeAddress(0, kSurroundLinkIndex), MakeAddress(kVolumeFollowBlock, kVolumeFollowIndex),
          MakeAddress(kControlBlock, kPanelLockIndex), MakeAddress(kControlBlock, kAdministratorIndex)})
      bound.insert(fixed);
    std::set<ParamAddress> reached;
    // Many selections lead to the same device address, and the set keeps it once. Shared cells are
    // redirected on the way: with main right selected in sing, the limiter slot leads to block 6
    // and not to block 9.
    for (const SelectionState& s : AllSelections())
      for (ParamAddress slot : bound) reached.insert(DeviceAddress(slot, s));
    std::set<ParamAddress> named;
    for (const ParameterIdInfo& info : ParameterIdTable()) named.insert(info.deviceAddress);
    // Together with the loop after it this proves the two sets equal. A missing id fails here, and
    // an id that no page can reach fails there.
    for (ParamAddress a : reached)
      QVERIFY2(named.count(a), qPrintable(QStringLiteral("no id for 0x%1").arg(a, 4, 16, QLatin1Char('0'))));
    // And nothing named that no page reaches.
    for (ParamAddress a : named)
      QVERIFY2(reached.count(a),
               qPrintable(QStringLiteral("id for unreached 0x%1").arg(a, 4, 16, QLatin1Char('0'))));
  }

  void roundTrip() {
    for (const ParameterIdInfo& info : ParameterIdTable()) {
      QCOMPARE(DeviceAddressForId(info.id), std::optional<ParamAddress>(info.deviceAddress));
      QCOMPARE(IdForDeviceAddress(info.deviceAddress), info.id);
      // The page address reaches the device address under the entry's selection, as the window does.
      QCOMPARE(DeviceAddress(info.pageAddress, info.selection), info.deviceAddress);
    }
  }

  void examples_data() {
    QTest::addColumn<QString>("id");
    // Music bands take 5 cells each from index 10, so band 3 starts at 10 + 2 * 5 = 20, with the
    // frequency at 21 and the gain at 22.
    QTest::addColumn<int>("address");
    QTest::addColumn<QString>("control");
    QTest::newRow("music EQ band 3 gain") << "music.eq3.gain" << MakeAddress(0, 22) << "MusGainEdit3";
    QTest::newRow("music EQ band 3 frequency") << "music.eq3.freq" << MakeAddress(0, 21) << "MusFreEdit3";
    // The right bank starts 75 cells later, at 85, yet names the same control as the left one,
    // because the page shows one bank at a time.
    QTest::newRow("right music bank") << "music-r.eq1.type" << MakeAddress(0, 85) << "MusModeBox1";
    QTest::newRow("shelf Q of the last mic band, past the block")
        << "mic-b.eq20.shelf-q" << MakeAddress(3, 114) << "MicQEdit20";
    QTest::newRow("mic link lives at mic A") << "mic.link" << MakeAddress(2, 13) << "";
    QTest::newRow("echo B delay") << "echo-b.delay" << MakeAddress(24, 5) << "EchoTimeBar";
    QTest::newRow("sub high-pass, sing")
        << "out.sub.sing.hpf.freq" << MakeAddress(21, 17) << "MainMusHPFreBar";
    QTest::newRow("main right delay, decode")
        << "out.main-r.decode.delay" << MakeAddress(11, 10) << "MainRdelayBar";
    // The main pair shares the limiter, so the id has no side and points to the left block of the
    // mode, 6 + 1 = 7.
    QTest::newRow("main limiter shared, disco")
        << "out.main.disco.limiter.ratio" << MakeAddress(7, 15) << "MainRmsRatioBar";
    QTest::newRow("centre keeps its own limiter")
        << "out.centre.sing.limiter.ratio" << MakeAddress(18, 15) << "MainRmsRatioBar";
    QTest::newRow("hidden EQ of mic B") << "hidden.mic-b.eq5.gain" << MakeAddress(27, 23) << "HintGainEdit5";
    QTest::newRow("dynamic EQ trigger") << "deq.eq2.trigger" << MakeAddress(1, 11) << "DEQTypeBox2";
    QTest::newRow("dynamic EQ band gain") << "deq.eq2.gain" << MakeAddress(1, 14) << "DEQGainEdit2";
    QTest::newRow("sound mode") << "out.mode" << MakeAddress(0, 161) << "";
    QTest::newRow("system music volume")
        << "system.volume.music" << MakeAddress(29, 1) << "SysMusNormalVolBar";
    QTest::newRow("input select") << "system.input" << MakeAddress(30, 20) << "SysInputBox";
  }
  void examples() {
    QFETCH(QString, id);
    QFETCH(int, address);
    QFETCH(QString, control);
    const ParameterIdInfo* info = FindParameterId(id.toStdString());
    // QVERIFY leaves the test when the id is unknown, so the pointer is not used when it is null.
    QVERIFY(info);
    QCOMPARE(info->deviceAddress, address);
    QCOMPARE(QString::fromStdString(info->control), control);
  }

  void addressesWithoutId_data() {
    QTest::addColumn<int>("address");
    // The cell exists on the device, but the main right limiter is read from the left block, so no
    // page reaches it and it has no id.
    QTest::newRow("limiter slot of the main right block") << MakeAddress(9, 12);
    QTest::newRow("second dynamic-EQ set") << MakeAddress(1, 31);
    QTest::newRow("block 28") << MakeAddress(28, 0);
    QTest::newRow("a register no page shows") << MakeAddress(30, 0);
  }
  void addressesWithoutId() {
    QFETCH(int, address);
    QCOMPARE(IdForDeviceAddress(address), std::string());
  }

  void soundModeShorthand_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("full");
    // The mode name goes in after the channel: mode 0 is sing, 1 is disco and 2 is decode.
    QTest::newRow("sub in disco") << "out.sub.hpf.freq" << 1 << "out.sub.disco.hpf.freq";
    QTest::newRow("shared limiter in decode")
        << "out.main.limiter.ratio" << 2 << "out.main.decode.limiter.ratio";
    // A mode that was typed wins over the current one: "sing" stays although the mode given is 2.
    QTest::newRow("a full id stays") << "out.sub.sing.hpf.freq" << 2 << "out.sub.sing.hpf.freq";
    QTest::newRow("not an output") << "music.key" << 1 << "music.key";
    // An id that stays unknown even with a mode comes back as typed, so a message can show what
    // the user entered.
    QTest::newRow("unknown stays unknown") << "out.sub.nothing" << 0 << "out.sub.nothing";
  }
  void soundModeShorthand() {
    QFETCH(QString, typed);
    QFETCH(int, mode);
    QFETCH(QString, full);
    QCOMPARE(QString::fromStdString(IdWithOutputMode(typed.toStdString(), mode)), full);
  }
};

// These tests use no event loop or widgets, so they run without an application object.
QTEST_APPLESS_MAIN(TestParameterIds)
#include "tst_parameterids.moc"
