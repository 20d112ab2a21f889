// The A/B setup ab without a window: which slot is live, what a switch must write, and that edits made
// while a slot is live are never lost by switching away and back.

#include <QtTest>

#include "model/SetupSlots.h"

using namespace sonexa;

namespace {

ParameterImage WithWords(ParameterImage image, std::initializer_list<WordValue> words) {
  for (const WordValue& w : words) image.setDeviceAt(w.at, w.value);
  return image;
}

const ParamAddress kGain = MakeAddress(0, 12);
const ParamAddress kDelay = MakeAddress(6, 3);
const ParamAddress kInputSelect = MakeAddress(kControlBlock, 20);
const ParamAddress kPresetRegister = MakeAddress(kControlBlock, 2);
const ParamAddress kHidden = MakeAddress(25, 12);

}  // namespace

class TestSetupSlots : public QObject {
  Q_OBJECT

 private slots:
  void startsWithNothingToCompare() {
    SetupSlots ab;
    QCOMPARE(ab.active(), kNoSlot);
    QVERIFY(!ab.holds(kSlotA));
    QVERIFY(!ab.comparing());
    QVERIFY(ab.switchWords(kSlotB, ParameterImage{}).empty());
  }

  // Switching writes exactly the setup words that differ (blocks 0..29 and the input select), never the
  // other control registers, which would load a preset or change a password.
  void switchWritesOnlyTheDifferingSetupWords() {
    const ParameterImage a = WithWords({}, {{kGain, 120}, {kDelay, 5}});
    SetupSlots ab;
    ab.store(kSlotA, a);
    QCOMPARE(ab.active(), kSlotA);
    const ParameterImage b =
        WithWords(a, {{kGain, 100}, {kHidden, 7}, {kInputSelect, 2}, {kPresetRegister, 9}});
    ab.store(kSlotB, b);
    QVERIFY(ab.comparing());
    QCOMPARE(ab.active(), kSlotA);
    const std::vector<WordValue> expected = {{kGain, 100}, {kHidden, 7}, {kInputSelect, 2}};
    QCOMPARE(ab.switchWords(kSlotB, a), expected);
    // The active slot is the live setup: nothing to write to switch to it.
    QVERIFY(ab.switchWords(kSlotA, b).empty());
  }

  // Edits made while A is live belong to A: after B and back, A comes back with them.
  void editsWhileLiveAreKeptWhenSwitchingAway() {
    SetupSlots ab;
    ParameterImage live = WithWords({}, {{kGain, 120}});
    ab.store(kSlotA, live);
    ab.activate(kSlotB, live);  // B starts as a copy of A
    QCOMPARE(ab.active(), kSlotB);
    QVERIFY(ab.comparing());
    live = WithWords(live, {{kGain, 90}});  // B is tuned

    std::vector<WordValue> words = ab.switchWords(kSlotA, live);
    QCOMPARE(words, (std::vector<WordValue>{{kGain, 120}}));
    ab.activate(kSlotA, live);
    for (const WordValue& w : words) live.setDeviceAt(w.at, w.value);
    live = WithWords(live, {{kDelay, 40}});  // A is tuned further

    words = ab.switchWords(kSlotB, live);
    QCOMPARE(words, (std::vector<WordValue>{{kGain, 90}, {kDelay, 0}}));
    ab.activate(kSlotB, live);
    QCOMPARE(ab.setup(kSlotA, live)->deviceAt(kDelay), 40);
    QCOMPARE(ab.setup(kSlotA, live)->deviceAt(kGain), 120);
    // The live slot's setup is the live image itself.
    QCOMPARE(*ab.setup(kSlotB, live), live);
  }

  // Storing into the live slot changes nothing; storing into the other replaces its setup.
  void storeReplacesOnlyTheOtherSlot() {
    SetupSlots ab;
    const ParameterImage first = WithWords({}, {{kGain, 120}});
    ab.store(kSlotB, first);
    QCOMPARE(ab.active(), kSlotB);
    QVERIFY(!ab.holds(kSlotA));
    const ParameterImage second = WithWords(first, {{kGain, 80}});
    ab.store(kSlotB, second);
    QCOMPARE(*ab.setup(kSlotB, first), first);
    ab.store(kSlotA, second);
    QCOMPARE(ab.setup(kSlotA, first)->deviceAt(kGain), 80);
    QVERIFY(ab.switchWords(kSlotA, second).empty());
  }
};

QTEST_APPLESS_MAIN(TestSetupSlots)
#include "tst_setupslots.moc"
