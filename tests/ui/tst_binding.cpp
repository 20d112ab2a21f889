// Building the binding tables on the real window: every named control found, the Tags controls end up
// with, table lookups, typed kinds, lists, low-pass seeds, a second build alike, and a bare registry.

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QtTest>

#include "model/ParameterImage.h"
#include "model/ParameterMap.h"
#include "ui/ControlBinding.h"
#include "ui/ControlData.h"
#include "ui/ControlRegistry.h"
#include "ui/MainWindow.h"
#include "ui/widgets/SpinButtons.h"

using namespace sonexa;
using namespace sonexa::ui;

namespace {

// Everything BuildBindings produces, in a comparable form.
struct Snapshot {
  // One entry per table position, nulls included: primary, secondary, then the extras of an
  // address. Comparing two of these lists therefore also catches a control that has moved to
  // another address or slot.
  QList<QWidget*> slots_;
  QMap<QString, QVariant> tags;
  QMap<QString, QVariant> hints;
  QList<QAbstractButton*> lists;
  QList<QLabel*> labels;

  bool operator==(const Snapshot&) const = default;
};

// Reads the tables through the public lookups and the Tags and Hints from the widgets themselves,
// so it shows both what the binding remembers and what it wrote on the controls. Addresses given
// by retarget are not part of it.
Snapshot Take(const ControlBinding& binding, const QWidget* window) {
  Snapshot s;
  for (int block = 0; block < ControlBinding::kBlocks; ++block) {
    for (int index = 0; index < ControlBinding::kSlots; ++index) {
      const ParamAddress a = MakeAddress(block, index);
      s.slots_ << binding.primary(a) << binding.secondary(a);
      for (int k = 0; k < ControlBinding::kExtras; ++k) s.slots_ << binding.extra(a, k);
    }
  }
  for (QWidget* w : window->findChildren<QWidget*>()) {
    // Unnamed widgets would all share the empty key and overwrite each other in the two maps.
    if (w->objectName().isEmpty()) continue;
    s.tags.insert(w->objectName(), w->property(kTagProperty));
    s.hints.insert(w->objectName(), w->property(kHintProperty));
  }
  for (ControlListId id : {ControlListId::PageTabs, ControlListId::EffectTabs, ControlListId::HiddenTabs,
                           ControlListId::OutputModes, ControlListId::ChannelCopy, ControlListId::UserPresets,
                           ControlListId::FactoryPresets}) {
    s.lists += binding.list(id);
  }
  // The argument is a block class, not a block number: class 1 holds the microphone labels
  // although the microphone page writes to block 2.
  for (int blockClass = 0; blockClass <= 8; ++blockClass) s.labels += binding.bandNumberLabels(blockClass);
  return s;
}

// Turns buttons into names, so that a failed comparison shows which button is out of order instead
// of pointer values.
QStringList Names(const QList<QAbstractButton*>& buttons) {
  QStringList names;
  for (const auto* b : buttons) names << b->objectName();
  return names;
}

}  // namespace

// The slots share one window and one binding, and Qt Test runs them in the order they are
// declared. A slot that moves or retargets a shared control has to put it back or build again, or
// the slots after it see the change.
class TestBinding : public QObject {
  Q_OBJECT

  MainWindow* window_ = nullptr;
  // Filled by the first build alone. Slots that build again pass an image of their own, so the
  // seed checks still see what one build left here.
  ParameterImage image_;
  // Holds plain pointers to the window's widgets, so it must not be asked for controls once
  // cleanupTestCase has deleted the window.
  ControlBinding binding_;

  QWidget* find(const QString& name) const { return window_->findChild<QWidget*>(name); }

 private slots:
  // The window comes first because its construction fills the registry that BuildBindings looks
  // names up in.
  void initTestCase() {
    window_ = new MainWindow;
    binding_.BuildBindings(window_->controls(), image_);
  }
  void cleanupTestCase() { delete window_; }

  void everyNamedControlIsFound() {
    QCOMPARE(binding_.missingControls(), QStringList());
    QVERIFY(binding_.isBuilt());
  }

  // Expected Tags are full addresses; in block 0 the address equals the slot index. A music band
  // takes five slots from 10 on: type, frequency, gain, peaking Q, shelf Q. Band 2 therefore
  // starts at 15. An empty hint means that the control carries none.
  void tagsAfterBuilding_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("tag");
    QTest::addColumn<QString>("hint");
    // The Q edit is bound to both Q slots of its band, 13 and 14. The walk goes upwards, so the
    // later slot is the one left in the Tag.
    QTest::newRow("Q edit: shelf slot") << "MusQEdit1" << 14 << "4";
    QTest::newRow("type box") << "MusModeBox1" << 10 << "1";
    // The Hint of a type label is the item it stands for in the band's type box: 0, 1, 2 and 3 for
    // the BY, P, LS and HS labels.
    QTest::newRow("BY label") << "MusBYBtn1" << 10 << "0";
    QTest::newRow("P label") << "MusPEQBtn1" << 10 << "1";
    QTest::newRow("LS label") << "MusLSQBtn1" << 10 << "2";
    QTest::newRow("HS label") << "MusHSQBtn1" << 10 << "3";
    // Dynamic-EQ bands are ten slots apart, with the trigger at 1, 11 and 21 and the band type one
    // slot after it: 1 + 2 * 10 + 1 = 22.
    QTest::newRow("deq HS label") << "DEQHEQBtn3" << MakeAddress(1, 22) << "3";
    // The same bar is also the primary control of block 9, slot 10. The higher address is bound
    // last and stays in the Tag.
    QTest::newRow("right delay bar: higher binding") << "MainRdelayBar" << MakeAddress(15, 10) << "";
    QTest::newRow("right delay pane") << "MainRdelayPane" << MakeAddress(15, 10) << "18";
    QTest::newRow("right mute") << "MainRmuteBtn" << MakeAddress(15, 11) << "0";
    QTest::newRow("left mute") << "MainLmuteBtn" << MakeAddress(6, 11) << "0";
    // The walk stops below each block's size, so a last band's shelf slot never names its Q edit.
    QTest::newRow("mic last Q edit") << "MicQEdit20" << MakeAddress(2, 113) << "4";
    QTest::newRow("echo last Q edit") << "EchoQEdit7" << MakeAddress(4, 47) << "4";
    QTest::newRow("reverb last Q edit") << "RvbQEdit7" << MakeAddress(5, 44) << "4";
    // Ten bands of five slots start at 21, right after the EQ pass slot 20. The last band starts
    // at 21 + 9 * 5 = 66, and its peaking Q is three further on, at 69.
    QTest::newRow("output last Q edit") << "MainQEdit10" << MakeAddress(6, 69) << "4";
    QTest::newRow("hidden last Q edit") << "HintQEdit5" << MakeAddress(25, 25) << "4";
    QTest::newRow("hidden spin on shelf") << "HintQUpDownBtn5" << MakeAddress(25, 25) << "";
    QTest::newRow("music spin on peak") << "MusQUpDownBtn15" << MakeAddress(0, 83) << "";
    // Microphone bands start at 15, so the gain of band 3 is 15 + 2 * 5 + 2 = 27. The bar shares
    // this address with the gain edit.
    QTest::newRow("gain bar") << "MicEQGainBar3" << MakeAddress(2, 27) << "";
    QTest::newRow("input gain spin") << "MusGain2UpDown" << 1 << "";
    QTest::newRow("deq trigger box") << "DEQTypeBox3" << MakeAddress(1, 21) << "";
    QTest::newRow("deq release") << "DEQRmsReleaseBar2" << MakeAddress(1, 19) << "";
    QTest::newRow("deq release pane") << "DEQRmsReleasePane2" << MakeAddress(1, 19) << "16";
    QTest::newRow("EQ pass button") << "MusEQAllpassBtn" << 8 << "0";
    QTest::newRow("volume bar") << "SysMusMaxVolBar" << MakeAddress(29, 6) << "2";
    QTest::newRow("volume pane") << "SysMusMaxVolPane" << MakeAddress(29, 6) << "0";
    QTest::newRow("preset box") << "SysModeBox" << MakeAddress(30, 2) << "";
    QTest::newRow("input select") << "SysInputBox" << MakeAddress(30, 20) << "";
  }
  // Checks the Tag and Hint on the widget and the address in the tables against the same row, so
  // the two records cannot drift apart unnoticed.
  void tagsAfterBuilding() {
    QFETCH(QString, control);
    QFETCH(int, tag);
    QFETCH(QString, hint);
    QWidget* w = find(control);
    QVERIFY(w);
    // The ui:: prefix is needed here: QFETCH declares locals named tag and hint, which hide the
    // functions of the same name.
    QCOMPARE(ui::tag(w), tag);
    QCOMPARE(ui::hint(w), hint);
    // The handlers read the address from the tables; the Tag only shows it.
    QCOMPARE(binding_.addressOf(w), tag);
  }

  // Companions that are not walked keep the Tags the pages gave them.
  void triggerButtonsKeepTheirDesignTags() {
    // Trigger addresses are 1 + 10 * (band - 1), that is 1, 11 and 21. The Tags 0, 1 and 2 are
    // item numbers of the trigger box, so code that needs the address of such a button has to ask
    // addressOf and not read the Tag.
    for (int band = 1; band <= 3; ++band) {
      const QString n = QString::number(band);
      QCOMPARE(ui::tag(find("DEQTYpeOffBtn" + n)), 0);
      QCOMPARE(ui::tag(find("DEQTYpeBelowBtn" + n)), 1);
      QCOMPARE(ui::tag(find("DEQTYpeAboveBtn" + n)), 2);
      QCOMPARE(binding_.extra(MakeAddress(1, 1 + 10 * (band - 1)), 2), find("DEQTYpeAboveBtn" + n));
      // The tables know each trigger button's band and position.
      QCOMPARE(binding_.addressOf(find("DEQTYpeBelowBtn" + n)), MakeAddress(1, 1 + 10 * (band - 1)));
      QCOMPARE(binding_.extraPosition(find("DEQTYpeBelowBtn" + n)), 1);
    }
  }

  // An empty name means that the lookup returns null. Extra 0 is the first companion of the
  // primary control, such as its spin buttons, its gain bar or its first type label.
  void tablesFindTheControls_data() {
    QTest::addColumn<int>("address");
    QTest::addColumn<QString>("primary");
    QTest::addColumn<QString>("secondary");
    QTest::addColumn<QString>("extra0");
    QTest::newRow("key") << 3 << "MusPitchBar"
                         << "MusPitchPane"
                         << "";
    QTest::newRow("music band type") << 10 << "MusModeBox1"
                                     << ""
                                     << "MusBYBtn1";
    QTest::newRow("music gain") << 12 << "MusGainEdit1"
                                << ""
                                << "MusEQGainBar1";
    QTest::newRow("music peak Q") << 13 << "MusQEdit1"
                                  << ""
                                  << "MusQUpDownBtn1";
    // Both Q slots lead to the same edit, but the spin buttons are listed at the peaking slot
    // alone.
    QTest::newRow("music shelf Q") << 14 << "MusQEdit1"
                                   << ""
                                   << "";
    // The EQ pass slot points at the placeholder control in both columns, so a primary that is not
    // null is not proof of a control meant for that address.
    QTest::newRow("music EQ pass slot") << 9 << "Example"
                                        << "Example"
                                        << "";
    // Fifteen music bands of five slots from 10 on end at 84, which makes 85 the first slot after
    // them.
    QTest::newRow("right bank unbound") << 85 << ""
                                        << ""
                                        << "";
    QTest::newRow("output mode unbound") << 161 << ""
                                         << ""
                                         << "";
    QTest::newRow("music input gain") << 0 << "MusGain1Edit"
                                      << ""
                                      << "MusGain1UpDown";
    QTest::newRow("mic last shelf Q") << MakeAddress(2, 114) << "MicQEdit20"
                                      << ""
                                      << "";
    QTest::newRow("mic B has no controls") << MakeAddress(3, 20) << ""
                                           << ""
                                           << "";
    QTest::newRow("deq trigger") << MakeAddress(1, 11) << "DEQTypeBox2"
                                 << ""
                                 << "DEQTYpeOffBtn2";
    QTest::newRow("deq gain") << MakeAddress(1, 24) << "DEQGainEdit3"
                              << ""
                              << "DEQGainBar3";
    QTest::newRow("echo phase") << MakeAddress(4, 3) << "EchoDirectPhaseBtn"
                                << ""
                                << "";
    // Still found at block 9 although the Tag of the bar names block 15: one control may serve
    // several addresses, while its Tag can hold just one.
    QTest::newRow("output right delay") << MakeAddress(9, 10) << "MainRdelayBar"
                                        << "MainRdelayPane"
                                        << "";
    QTest::newRow("output EQ pass") << MakeAddress(6, 20) << "Example"
                                    << "Example"
                                    << "";
    QTest::newRow("hidden spin") << MakeAddress(25, 5) << "HintQEdit1"
                                 << ""
                                 << "HintQUpDownBtn1";
    QTest::newRow("volume") << MakeAddress(29, 0) << "SysMicNormalVolBar"
                            << "SysMicNormalVolPane"
                            << "";
    QTest::newRow("input level") << MakeAddress(30, 3) << "SysMusInputLevelBox"
                                 << ""
                                 << "";
    QTest::newRow("register without control") << MakeAddress(30, 8) << ""
                                              << ""
                                              << "";
  }
  void tablesFindTheControls() {
    QFETCH(int, address);
    QFETCH(QString, primary);
    QFETCH(QString, secondary);
    QFETCH(QString, extra0);
    const auto name = [](const QWidget* w) { return w ? w->objectName() : QString(); };
    QCOMPARE(name(binding_.primary(address)), primary);
    QCOMPARE(name(binding_.secondary(address)), secondary);
    QCOMPARE(name(binding_.extra(address, 0)), extra0);
  }

  // Probes each limit by itself: a negative address, a block past the end, a slot past the end of
  // its block, and an extra position on either side. The last check shows that position 3 is still
  // inside.
  void lookupsOutsideTheTablesFindNothing() {
    QVERIFY(!binding_.primary(-1));
    QVERIFY(!binding_.secondary(MakeAddress(31, 0)));
    QVERIFY(!binding_.primary(MakeAddress(0, 200)));
    QVERIFY(!binding_.extra(10, 4));
    QVERIFY(!binding_.extra(10, -1));
    QVERIFY(binding_.extra(10, 3));
  }

  // The kind selects how a raw value is turned into text, so it belongs to the edit or pane that
  // shows the text. A bar has kind 0 and carries its range instead, here a maximum of 250.
  void controlsCarryTypedKinds() {
    QWidget* frequency = find("MusFreEdit1");
    QCOMPARE(binding_.valueKind(frequency), 2);
    QCOMPARE(ui::hint(frequency), QStringLiteral("2"));  // the design-time Hint shows the same kind
    QCOMPARE(binding_.valueKind(find("EchoPreDelayPane")), 26);
    QCOMPARE(binding_.valueKind(find("EchoPreDelayBar")), 0);
    QCOMPARE(binding_.infoOf(find("EchoPreDelayBar"))->maximum, 250);
    // Page tabs are kept in the lists and have no parameter behind them, so infoOf gives null and
    // callers must check before using the result.
    QVERIFY(!binding_.infoOf(find("FormMusTabBtn")));
    QCOMPARE(binding_.initialCurrentEdit(), find("MusFreEdit1"));
    const QList<QWidget*>& bound = binding_.boundControls();
    // A control bound to several slots, like a Q edit or the right delay bar, must be listed once.
    // A duplicate would make the set smaller than the list.
    QCOMPARE(QSet<QWidget*>(bound.begin(), bound.end()).size(), bound.size());
    QVERIFY(bound.contains(find("MainRdelayBar")) && bound.contains(find("HintQUpDownBtn2")));
    QVERIFY(!bound.contains(find("MusEQPointLabel1")));
    QCOMPARE(binding_.placeholder(), find("Example"));
  }

  // Order is part of the contract: the names are compared position by position, so a swapped pair
  // fails as much as a missing button does.
  void listsKeepTheirOrder() {
    QCOMPARE(
        Names(binding_.list(ControlListId::PageTabs)),
        QStringList({"FormMusTabBtn", "FormDYNBtn", "FormMICATabBtn", "FormMICBTabBtn", "FormEFFTabBtn",
                     "FormMAINTabBtn", "FormSURTabBtn", "FormCENTabBtn", "FormSUBTabBtn", "FormHintTabBtn"}));
    QCOMPARE(Names(binding_.list(ControlListId::OutputModes)),
             QStringList({"SingModeBtn", "DiscoModeBtn", "CodeModeBtn"}));
    QCOMPARE(Names(binding_.list(ControlListId::ChannelCopy)),
             QStringList({"LeftBtn", "SameBtn", "RightBtn"}));
    QCOMPARE(Names(binding_.list(ControlListId::HiddenTabs)),
             QStringList({"HintMusBtn", "HintMicABtn", "HintMicBBtn"}));
    QCOMPARE(binding_.list(ControlListId::UserPresets).size(), 4);
    QCOMPARE(binding_.list(ControlListId::FactoryPresets).size(), 6);
    QCOMPARE(binding_.bandNumberLabels(1).size(), 20);
    QCOMPARE(binding_.bandNumberLabels(1).last()->objectName(), QStringLiteral("MicEQPointLabel20"));
    QCOMPARE(binding_.bandNumberLabels(5).first()->objectName(), QStringLiteral("RvbEQPointLabel1"));
    QCOMPARE(binding_.bandNumberLabels(8).size(), 3);
    QVERIFY(binding_.bandNumberLabels(6).isEmpty());
  }

  // The seed goes into the device side of the image alone. The view side of the same slot stays 0,
  // as the last check shows, and a slot outside the seeded set, such as block 6 slot 17, stays 0
  // on the device side too.
  void seedsTheLowPassFrequencies() {
    QCOMPARE(image_.device(0, 7), kLowPassSeed);
    QCOMPARE(image_.device(3, 12), kLowPassSeed);
    QCOMPARE(image_.device(24, 12), kLowPassSeed);
    QCOMPARE(image_.device(5, 9), kLowPassSeed);
    QCOMPARE(image_.device(23, 19), kLowPassSeed);
    QCOMPARE(image_.device(6, 17), 0);
    QCOMPARE(image_.view(0, 7), 0);
  }

  // Type labels return to the left edge of their band panel, except on the dynamic-EQ page.
  void typeLabelsReturnToTheirPanelEdge() {
    // One label from each kind of page is pushed to x = 20 before building again. The music label
    // has to come back to x = 1, the dynamic-EQ label has to stay where it was put.
    QWidget* music = find("MusLSQBtn4");
    QWidget* dynamic = find("DEQLEQBtn2");
    music->move(20, music->y());
    dynamic->move(20, dynamic->y());
    ParameterImage image;
    binding_.BuildBindings(window_->controls(), image);
    QCOMPARE(music->x(), 1);
    QCOMPARE(dynamic->x(), 20);
    // The build leaves this label alone, so the test moves it back for the slots that follow.
    dynamic->move(1, dynamic->y());
  }

  // A second build gives the same tables, lists and Tags, and undoes what page refreshes re-target.
  void buildingTwiceGivesTheSameResult() {
    const Snapshot first = Take(binding_, window_);
    // Imitates a page refresh that points a shared control at another block. The second build has
    // to bring the address back from block 9 to block 15.
    binding_.retarget(find("MainRdelayBar"), MakeAddress(9, 10));
    binding_.retarget(find("MusEQAllpassBtn"), MakeAddress(2, 14));
    QCOMPARE(binding_.addressOf(find("MainRdelayBar")), MakeAddress(9, 10));
    ParameterImage image;
    binding_.BuildBindings(window_->controls(), image);
    const Snapshot second = Take(binding_, window_);
    QVERIFY(first.slots_ == second.slots_);
    QCOMPARE(second.tags, first.tags);
    QCOMPARE(second.hints, first.hints);
    QVERIFY(first.lists == second.lists);
    QVERIFY(first.labels == second.labels);
    QCOMPARE(ui::tag(find("MainRdelayBar")), MakeAddress(15, 10));
    // The snapshots hold Tags but not the addresses kept in the tables, so the restored address
    // needs a check of its own.
    QCOMPARE(binding_.addressOf(find("MainRdelayBar")), MakeAddress(15, 10));
    QCOMPARE(image.device(0, 7), kLowPassSeed);
  }

  // A registry without the pages binds nothing else, says which controls are missing and still seeds the
  // image.
  void bareRegistryReportsMissingControls() {
    // Declared first and so destroyed last: the registry and the binding, which point at its
    // children, are gone before the widgets are.
    QWidget bare;
    auto* edit = new QLineEdit(&bare);
    edit->setObjectName(QStringLiteral("MusFreEdit1"));
    ControlRegistry controls;
    controls.add(edit);
    ParameterImage image;
    ControlBinding binding;
    // Must be set before the build that logs the warning. Qt Test also fails the slot if the
    // message does not come, so this checks the warning as well as hiding it.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("named controls not found")));
    binding.BuildBindings(controls, image);
    // Address 11 is the frequency of music band 1. Its neighbour 10, the type box, is not in this
    // registry and must give null below.
    QCOMPARE(binding.primary(11), edit);
    QCOMPARE(ui::tag(edit), 11);
    QVERIFY(!binding.primary(10));
    QVERIFY(binding.missingControls().contains(QStringLiteral("MusModeBox1")));
    QVERIFY(binding.missingControls().contains(QStringLiteral("FormMusTabBtn")));
    QVERIFY(!binding.missingControls().contains(QStringLiteral("MusFreEdit1")));
    QVERIFY(!binding.placeholder());
    QCOMPARE(binding.initialCurrentEdit(), edit);
    QCOMPARE(image.device(0, 7), kLowPassSeed);
    // A control of a name already taken stays out of the registry and is reported.
    auto* twin = new QLineEdit(&bare);
    twin->setObjectName(QStringLiteral("MusFreEdit1"));
    controls.add(twin);
    // The first control registered under a name keeps it, so pointers already handed out for that
    // name stay valid.
    QCOMPARE(controls.named(QStringLiteral("MusFreEdit1")), edit);
    QCOMPARE(controls.duplicates(), QStringList{QStringLiteral("MusFreEdit1")});
  }

  // Bands count from 0 here. The ten output bands are 0 to 9 and the crossover points follow them,
  // so slot 19 of block 6 gives 11. Slot 9 of the music block belongs to no band and gives
  // kNoBandField.
  void locatesBandsAndQFields() {
    QCOMPARE(binding_.LocateBand(MakeAddress(6, 19)).band, 11);
    QCOMPARE(binding_.LocateBand(MakeAddress(0, 9)).field, kNoBandField);
    ParameterImage image;
    image.setView(0, 15, 3);  // band 2 of the music page is a high shelf
    // The Tag of a Q edit names the shelf slot, and the band type in the image decides which Q
    // slot is meant. Band 2 is a shelf and keeps 19. Band 1 has no type set, so 14 becomes 13. An
    // address that is no Q field, such as 16, comes back unchanged.
    QCOMPARE(binding_.ResolveQField(ui::tag(find("MusQEdit2")), image), 19);
    QCOMPARE(binding_.ResolveQField(ui::tag(find("MusQEdit1")), image), 13);
    QCOMPARE(binding_.ResolveQField(ui::tag(find("MusFreEdit2")), image), 16);
  }
};

// Creates the QApplication before the test object, which the widgets need. The moc include below
// is required because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestBinding)
#include "tst_binding.moc"
