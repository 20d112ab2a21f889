// The model as the only writer of the images: every store is announced with the device address, the
// value before and after, the cause and the group; a store that changes nothing is not announced.

#include <QtTest>

#include "model/EqDefaults.h"
#include "model/ParameterModel.h"

using namespace sonexa;

Q_DECLARE_METATYPE(sonexa::ChangeCause)

namespace {

struct Recorder {
  std::vector<ModelChange> changes;
  std::vector<std::vector<ParameterChange>> words;
  explicit Recorder(ParameterModel& model) {
    model.Subscribe([this](const ModelChange& c) {
      changes.push_back(c);
      words.emplace_back(c.words.begin(), c.words.end());
    });
  }
};

}  // namespace

class TestParameterModel : public QObject {
  Q_OBJECT

 private slots:
  void storeAnnouncesDeviceAddressBeforeAndAfter() {
    ParameterModel model;
    model.selection().CurrentMicBlock = 3;
    Recorder seen(model);
    // A microphone page address stands for microphone B's block while B is shown.
    const ParamAddress device = model.store(MakeAddress(2, 17), 140);
    QCOMPARE(device, MakeAddress(3, 17));
    QCOMPARE(seen.changes.size(), std::size_t(1));
    QCOMPARE(seen.changes[0].kind, ChangeKind::Parameter);
    QCOMPARE(seen.changes[0].address, MakeAddress(2, 17));
    QCOMPARE(seen.words[0].size(), std::size_t(1));
    const ParameterChange& r = seen.words[0][0];
    QCOMPARE(r.at, MakeAddress(3, 17));
    QCOMPARE(r.before, 0);
    QCOMPARE(r.after, 140);
    QCOMPARE(r.cause, ChangeCause::Edit);

    model.store(MakeAddress(2, 17), 150);
    QCOMPARE(seen.words[1][0].before, 140);
    QCOMPARE(seen.words[1][0].after, 150);
    QVERIFY(seen.words[1][0].group != r.group);
  }

  void storeOfTheSameValueIsNotAnnounced() {
    ParameterModel model;
    model.store(MakeAddress(0, 12), 100);
    Recorder seen(model);
    model.store(MakeAddress(0, 12), 100);
    QVERIFY(seen.changes.empty());
    QVERIFY(model.storeGroup(std::vector<WordValue>{{MakeAddress(0, 12), 100}}, ChangeCause::Reset).empty());
    QVERIFY(seen.changes.empty());
  }

  void groupRecordsCarryTheirCause_data() {
    QTest::addColumn<ChangeCause>("cause");
    QTest::newRow("file load") << ChangeCause::FileLoad;
    QTest::newRow("preset reload") << ChangeCause::PresetReload;
    QTest::newRow("EQ reset") << ChangeCause::Reset;
    QTest::newRow("channel copy") << ChangeCause::Copy;
    QTest::newRow("EQ import") << ChangeCause::EqImport;
    QTest::newRow("undo or redo") << ChangeCause::UndoRedo;
    QTest::newRow("A/B switch") << ChangeCause::AbSwitch;
    QTest::newRow("remote") << ChangeCause::Remote;
    QTest::newRow("auto EQ") << ChangeCause::AutoEq;
    QTest::newRow("receive") << ChangeCause::Receive;
  }
  void groupRecordsCarryTheirCause() {
    QFETCH(ChangeCause, cause);
    ParameterModel model;
    model.storeGroup(std::vector<WordValue>{{MakeAddress(4, 20), 7}}, ChangeCause::Receive);
    Recorder seen(model);
    const std::vector<WordValue> words = {
        {MakeAddress(4, 20), 9}, {MakeAddress(4, 21), 0} /* unchanged */, {MakeAddress(24, 20), 3}};
    const std::vector<ParameterChange> records = model.storeGroup(words, cause);
    QCOMPARE(seen.changes.size(), std::size_t(1));
    QCOMPARE(seen.changes[0].kind, ChangeKind::Words);
    QCOMPARE(seen.changes[0].cause, cause);
    QCOMPARE(seen.words[0], records);
    QCOMPARE(records.size(), std::size_t(2));
    QCOMPARE(records[0], (ParameterChange{MakeAddress(4, 20), 7, 9, cause, records[0].group}));
    QCOMPARE(records[1], (ParameterChange{MakeAddress(24, 20), 0, 3, cause, records[0].group}));
    QCOMPARE(model.image().device(24, 20), 3);
  }

  void aWordStoredTwiceInAGroupKeepsOneRecord() {
    ParameterModel model;
    const std::vector<WordValue> there = {{MakeAddress(0, 20), 5}, {MakeAddress(0, 20), 9}};
    QCOMPARE(model.storeGroup(there, ChangeCause::Remote),
             (std::vector<ParameterChange>{{MakeAddress(0, 20), 0, 9, ChangeCause::Remote, 1}}));
    // There and back within one group changes nothing.
    const std::vector<WordValue> back = {{MakeAddress(0, 20), 1}, {MakeAddress(0, 20), 9}};
    QVERIFY(model.storeGroup(back, ChangeCause::Remote).empty());
  }

  void aGroupKeepsTheViewInStepWithTheSelection() {
    ParameterModel model;
    model.selection().CurrentEffectBlock = 24;
    model.storeGroup(std::vector<WordValue>{{MakeAddress(24, 14), 2}}, ChangeCause::Reset);
    QCOMPARE(model.image().view(4, 14), 2);  // echo B shown through the echo page
    // Received words wait for the download's end.
    model.storeGroup(std::vector<WordValue>{{MakeAddress(24, 15), 8}}, ChangeCause::Receive);
    QCOMPARE(model.image().view(4, 15), 0);
  }

  // The flat EQ the window starts from reaches every EQ's own block, whatever the channel shown.
  void startingEqWordsMatchTheImageReset() {
    ParameterImage reset;
    ResetAllEqImages(reset, SelectionState{});
    ParameterModel model;
    model.storeGroup(AllEqDefaultWords(), ChangeCause::Startup);
    QVERIFY(model.image().deviceRows() == reset.deviceRows());
  }

  void wordsOutsideTheImageAreSkipped() {
    ParameterModel model;
    const std::vector<WordValue> words = {{MakeAddress(31, 0), 1}, {MakeAddress(0, 200), 1}, {-5, 1}};
    QVERIFY(model.storeGroup(words, ChangeCause::Remote).empty());
  }

  void differingWordsAreTheSetupsOnly() {
    ParameterImage a;
    ParameterImage b;
    b.setDevice(0, 12, 3);
    b.setDevice(2, 114, 10);          // the shelf Q past microphone A's block size (files hold it)
    b.setDevice(kControlBlock, 2, 5);  // the preset register is no part of a setup
    b.setDevice(kControlBlock, 20, 1);  // the input select is
    b.setView(0, 13, 4);               // the view is not the processor's
    QCOMPARE(DifferingWords(a, b), (std::vector<WordValue>{{MakeAddress(0, 12), 3},
                                                           {MakeAddress(2, 114), 10},
                                                           {MakeAddress(kControlBlock, 20), 1}}));
  }
};

QTEST_MAIN(TestParameterModel)
#include "tst_parametermodel.moc"
