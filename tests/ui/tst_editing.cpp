// The editing handlers through the real window, each write checked as it leaves on the line: typing,
// committing, arrows, wheel, spin buttons, bars, band types, crossovers, and silence on programmatic changes.

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QToolButton>
#include <QWheelEvent>
#include <QtTest>
#include <memory>

#include "model/ParameterImage.h"
#include "model/ParameterMap.h"
#include "model/ValueEncoding.h"
#include "support/UiRig.h"
#include "ui/ControlData.h"
#include "ui/Style.h"
#include "ui/widgets/ClickLabel.h"
#include "ui/widgets/SpinButtons.h"

using namespace sonexa;
using namespace sonexa::ui;

namespace {

using testsupport::Write;

// Address of field `field` of EQ band `band` (from 0) of a block.
int BandAddress(int block, int band, int field) {
  // Bands count from 0 while control names count from 1, so MusGainEdit7 is band 6. For example,
  // block 0, band 0, kEqGain gives 12: the bands start at 10 and gain is the third field.
  return MakeAddress(block, EqBandAddress(EqBaseTable[static_cast<size_t>(block)], band, field));
}

}  // namespace

// The editing handlers through the real window: every write is checked as it leaves on the line.
class TestEditing : public QObject {
  Q_OBJECT

  std::unique_ptr<testsupport::UiRig> rig_;
  // Filled by the subscription made in initTestCase and emptied before each test, so a test sees
  // just the changes it caused.
  QList<ModelChange> changes_;

  template <typename T = QWidget>
  T* find(const char* name) const {
    return rig_->find<T>(name);
  }
  ParameterImage& image() { return rig_->image(); }
  SelectionState& selection() { return rig_->selection(); }
  EditController& editor() { return rig_->program().editor; }
  ControlBinding& binding() { return rig_->program().binding; }
  // Hands over the writes since the last call and forgets them. A bare call therefore discards
  // what the preparation of a test has sent.
  QList<Write> writes() { return rig_->writes(); }

  // Puts a stored value on its control the way a page refresh does: shown from the image, nothing sent.
  void showStored(const char* name, int raw) {
    QWidget* control = find(name);
    // A Q edit has two possible addresses, and ResolveQField picks one from the band type in the
    // image. A test that needs the peaking or shelf slot has to store the type before it calls
    // this.
    StoreParameter(image(), selection(), binding().ResolveQField(binding().addressOf(control), image()), raw);
    editor().showStored(control, raw);
    writes();
  }

  void type(QLineEdit* edit, const QString& text) { rig_->type(edit, text); }

 private slots:
  // The window has to be active, since typing and committing on leaving an edit depend on real
  // keyboard focus. Going online lets writes reach the line.
  void initTestCase() {
    rig_ = std::make_unique<testsupport::UiRig>();
    rig_->window().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&rig_->window()));
    rig_->goOnline();
    rig_->model().Subscribe([this](const ModelChange& c) { changes_.append(c); });
  }

  // Runs before each test function and each data row. It resets the image, the selection and the
  // editor state but not the widgets, which keep their old text and positions. Tests therefore set
  // the controls they depend on themselves.
  void init() {
    // Online with the line free: every write leaves at once as one frame.
    rig_->link().pipeline().EmptyQueue();
    rig_->link().pipeline().SetSuppressSend(false);
    image().Clear();
    selection() = SelectionState{};
    changes_.clear();
    rig_->messages.clear();
    editor().setCurrentEdit(binding().initialCurrentEdit());
    editor().clearWheelEditActive();
    // A dirty flag left from an earlier test would let the next change of focus commit old text.
    editor().setEditDirty(false);
    writes();
  }

  // The band type decides where a Q goes: with type 1 it is written to the peaking slot, with type
  // 2 to the shelf slot, each with its own top value. The shown text is the stored value turned
  // back into text, not what was typed.
  void typedNumbersAreConvertedClampedAndWritten_data() {
    QTest::addColumn<QString>("edit");
    QTest::addColumn<int>("bandType");  // type of the edit's band in the image
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("address");
    QTest::addColumn<int>("raw");
    QTest::addColumn<QString>("shown");
    const int freq = BandAddress(0, 0, kEqFrequency);
    const int gain = BandAddress(0, 0, kEqGain);
    const int peakQ = BandAddress(0, 0, kEqPeakQ);
    const int shelfQ = BandAddress(0, 0, kEqShelfQ);
    const int deqGain = BandAddress(1, 0, kEqGain);
    QTest::newRow("1000 Hz") << "MusFreEdit1" << 1 << "1000" << freq << 204 << "1000Hz";
    QTest::newRow("999.5 Hz is nearest 1000") << "MusFreEdit1" << 1 << "999.5" << freq << 204 << "1000Hz";
    QTest::newRow("above the table") << "MusFreEdit1" << 1 << "20300" << freq << 361 << "20600Hz";
    QTest::newRow("below the table") << "MusFreEdit1" << 1 << "5" << freq << 0 << "19.7Hz";
    // Gain has 0.2 dB per step with 0 dB at raw 120. -30 dB would be raw -30 and is held at 0,
    // which reads -24.0dB.
    QTest::newRow("gain below range") << "MusGainEdit1" << 1 << "-30" << gain << 0 << "-24.0dB";
    // The dynamic EQ has a higher floor: -20 dB would be raw 20 but is held at 60, which is (60 -
    // 120) * 0.2 = -12 dB.
    QTest::newRow("dynamic EQ gain floor") << "DEQGainEdit1" << 1 << "-20" << deqGain << 60 << "-12.0dB";
    QTest::newRow("dynamic EQ lower bound") << "DEQGainEdit1" << 1 << "-30" << deqGain << 60 << "-12.0dB";
    // 1.1 dB is 5.5 steps, so the raw value falls on 125.5. Rounding a half to the even neighbour
    // gives 126, shown as 1.2dB.
    QTest::newRow("gain half to even") << "MusGainEdit1" << 1 << "1.1" << gain << 126 << "1.2dB";
    // Q takes the next table value that is not below the typed one, so 0.41 becomes 0.42.
    QTest::newRow("Q not below") << "MusQEdit1" << 1 << "0.41" << peakQ << 1 << "0.42";
    QTest::newRow("Q peaking top") << "MusQEdit1" << 1 << "200" << peakQ << 100 << "128.00";
    QTest::newRow("Q shelf top") << "MusQEdit1" << 2 << "200" << shelfQ << 24 << "1.60";
    // Input gain has its own scale of 0.5 dB per step with 0 dB at raw 20: 3.3 dB gives 26.6,
    // rounded to 27, which reads 3.5dB.
    QTest::newRow("music input gain") << "MusGain1Edit" << 1 << "3.3" << MakeAddress(0, 0) << 27 << "3.5dB";
  }
  void typedNumbersAreConvertedClampedAndWritten() {
    QFETCH(QString, edit);
    QFETCH(int, bandType);
    QFETCH(QString, typed);
    QFETCH(int, address);
    QFETCH(int, raw);
    QFETCH(QString, shown);
    auto* e = find<QLineEdit>(edit.toLatin1().constData());
    // The type has to be in the image before typing, because the commit reads it to find the Q
    // slot. Band 0 is enough, as the band edits in the rows are those of the first band.
    StoreParameter(image(), selection(), BandAddress(AddressBlock(address), 0, kEqType), bandType);

    type(e, typed);

    QCOMPARE(writes(), QList<Write>({{address, raw}}));
    QCOMPARE(e->text(), shown);
    // An accepted value has to reach both sides of the image, the one shown and the one sent.
    QCOMPARE(image().viewAt(address), raw);
    QCOMPARE(image().deviceAt(address), raw);
    QCOMPARE(QString::fromStdString(editor().LastAcceptedText()), shown);
  }

  void typedTextIsFilteredAndNonsenseRestored() {
    auto* e = find<QLineEdit>("MusGainEdit2");
    // Raw 130 is ten steps of 0.2 dB above 120, hence the 2.0dB that is restored further down.
    showStored("MusGainEdit2", 130);
    QTest::mouseClick(e, Qt::LeftButton);
    QCOMPARE(writes(), QList<Write>());  // a click stores its normalised text but sends nothing

    // Letters never reach the edit; the minus sign does.
    e->selectAll();
    QTest::keyClicks(e, QStringLiteral("a-"));
    QCOMPARE(e->text(), QStringLiteral("-"));

    // Text that is no number (pasted, say) is put back on Enter, and nothing is written.
    e->setText(QStringLiteral("abc"));
    QTest::keyClick(e, Qt::Key_Return);
    QCOMPARE(e->text(), QStringLiteral("2.0dB"));
    // The characters are allowed in an edit, but together they are no number. The whole text is
    // refused rather than read up to the second sign.
    e->setText(QStringLiteral("1-2"));
    QTest::keyClick(e, Qt::Key_Return);
    QCOMPARE(e->text(), QStringLiteral("2.0dB"));
    QCOMPARE(writes(), QList<Write>());
    QCOMPARE(image().viewAt(BandAddress(0, 1, kEqGain)), 130);

    // Leaving an emptied edit puts the last accepted text back.
    e->clear();
    // Calls the handler directly, so this part does not depend on where the focus moves.
    editor().onEditLeft(e);
    QCOMPARE(e->text(), QStringLiteral("2.0dB"));
    QCOMPARE(writes(), QList<Write>());
    QVERIFY(rig_->messages.isEmpty());
  }

  void leavingAnEditCommitsWhatWasTyped() {
    showStored("MusGainEdit7", 120);
    auto* gain = find<QLineEdit>("MusGainEdit7");
    QTest::mouseClick(gain, Qt::LeftButton);
    gain->selectAll();
    QTest::keyClicks(gain, QStringLiteral("5"));
    // Typing alone sends nothing; a write needs Enter or leaving the edit.
    QCOMPARE(writes(), QList<Write>());
    // Clicking another edit leaves this one: its text is committed once, the click itself sends nothing.
    QTest::mouseClick(find<QLineEdit>("MusFreEdit7"), Qt::LeftButton);
    // 5 dB is 25 steps above 120, so raw 145 is written. One entry in the list also shows that
    // leaving the edit did not commit twice.
    QCOMPARE(writes(), QList<Write>({{BandAddress(0, 6, kEqGain), 145}}));
    QCOMPARE(gain->text(), QStringLiteral("5.0dB"));
    QCOMPARE(editor().CurrentEdit(), find("MusFreEdit7"));
  }

  void anEditReachedByKeyboardRestoresItsOwnText() {
    showStored("MusFreEdit4", 204);
    showStored("MusGainEdit4", 120);
    QTest::mouseClick(find<QLineEdit>("MusFreEdit4"), Qt::LeftButton);
    // Tab into the gain edit, type nonsense and press Enter: the gain edit gets its own text back.
    auto* gain = find<QLineEdit>("MusGainEdit4");
    // Focus arrives without a click, so the editor has to follow the focus itself. Otherwise Enter
    // would restore the text of the frequency edit in this one.
    gain->setFocus(Qt::TabFocusReason);
    gain->selectAll();
    // Minus signs pass the key filter, which makes this nonsense that can really be typed.
    QTest::keyClicks(gain, QStringLiteral("--"));
    QTest::keyClick(gain, Qt::Key_Return);
    QCOMPARE(gain->text(), QStringLiteral("0.0dB"));
    QCOMPARE(find<QLineEdit>("MusFreEdit4")->text(), QStringLiteral("1000Hz"));
    QCOMPARE(writes(), QList<Write>());
    // Arrows in it step it, not the edit clicked before.
    QTest::keyClick(gain, Qt::Key_Up);
    QCOMPARE(writes(), QList<Write>({{BandAddress(0, 3, kEqGain), 121}}));
  }

  // The key chooses the field, not the focused edit: Up steps the gain, Left and Right step the
  // frequency of the same band. The edit that was stepped becomes the current one.
  void arrowsStepAndKeepTheTopOfTheRange_data() {
    QTest::addColumn<QString>("edit");
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("address");
    QTest::addColumn<int>("raw");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("current");
    const int freq = BandAddress(0, 2, kEqFrequency);
    const int gain = BandAddress(0, 2, kEqGain);
    QTest::newRow("up in a frequency edit raises the gain")
        << "MusFreEdit3" << 100 << int(Qt::Key_Up) << gain << 121 << "0.2dB"
        << "MusGainEdit3";
    QTest::newRow("right in a gain edit raises the frequency")
        << "MusGainEdit3" << 120 << int(Qt::Key_Right) << freq << 205 << "1020Hz"
        << "MusFreEdit3";
    // At either end of the range the value stays as it is, yet one write with the unchanged value
    // still goes out.
    QTest::newRow("down at the bottom of the frequency")
        << "MusFreEdit3" << 0 << int(Qt::Key_Left) << freq << 0 << "19.7Hz"
        << "MusFreEdit3";
    QTest::newRow("up at the top of the gain")
        << "MusGainEdit3" << 180 << int(Qt::Key_Up) << gain << 180 << "12.0dB"
        << "MusGainEdit3";
  }
  void arrowsStepAndKeepTheTopOfTheRange() {
    QFETCH(QString, edit);
    QFETCH(int, stored);
    QFETCH(int, key);
    QFETCH(int, address);
    QFETCH(int, raw);
    QFETCH(QString, shown);
    QFETCH(QString, current);
    // The edit under test gets the value of the row. Its neighbour gets a fixed start, 204 for
    // 1000 Hz or 120 for 0 dB, from which the rows that cross over count their step.
    showStored("MusFreEdit3", edit == QLatin1String("MusFreEdit3") ? stored : 204);
    showStored("MusGainEdit3", edit == QLatin1String("MusGainEdit3") ? stored : 120);
    auto* e = find<QLineEdit>(edit.toLatin1().constData());
    QTest::mouseClick(e, Qt::LeftButton);
    QCOMPARE(writes(), QList<Write>());

    QTest::keyClick(e, Qt::Key(key));

    QCOMPARE(writes(), QList<Write>({{address, raw}}));
    auto* target = find<QLineEdit>(current.toLatin1().constData());
    QCOMPARE(editor().CurrentEdit(), target);
    QCOMPARE(target->text(), shown);
  }

  // The wheel acts on the edit clicked last, wherever the pointer is, and does so only while the
  // wheel flag is set.
  void wheelStepsTheClickedEditUntilThePageChanges() {
    auto* e = find<QLineEdit>("MusFreEdit2");
    const int address = BandAddress(0, 1, kEqFrequency);
    showStored("MusFreEdit2", 100);
    auto* bar = find<QSlider>("MusEQGainBar2");
    // Sends the event straight to the widget given, so the pointer need not move. A delta of 120
    // is one notch of an ordinary wheel.
    auto wheel = [&](QWidget* over, int delta) {
      QWheelEvent event(QPointF(5, 5), over->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, delta),
                        Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
      QApplication::sendEvent(over, &event);
    };
    wheel(e, -120);
    QCOMPARE(writes(), QList<Write>());  // no edit clicked yet: the wheel edits nothing

    QTest::mouseClick(e, Qt::LeftButton);
    QVERIFY(editor().WheelEditActive());
    const int barBefore = bar->value();
    // Three notches give three separate writes, 99, 98 and 97, not one write with the sum.
    for (int i = 0; i < 3; ++i) wheel(bar, -120);
    QCOMPARE(writes(), QList<Write>({{address, 99}, {address, 98}, {address, 97}}));
    QCOMPARE(e->text(), QString::fromStdString(RawToText(kKindEqFrequency, 97)));
    QCOMPARE(bar->value(), barBefore);  // the window took the wheel before the bar under it

    editor().clearWheelEditActive();  // what a page tab does
    wheel(e, 120);
    QCOMPARE(writes(), QList<Write>());
  }

  void spinButtonsStepTheirEdit() {
    // Stored first because showStored and the spin handler look up the Q slot from the band type.
    StoreParameter(image(), selection(), BandAddress(0, 0, kEqType), 1);
    showStored("MusQEdit1", 16);  // peaking band: the peaking Q slot
    find<SpinButtons>("MusQUpDownBtn1")->upRightButton()->click();
    QCOMPARE(writes(), QList<Write>({{BandAddress(0, 0, kEqPeakQ), 17}}));
    QCOMPARE(find<QLineEdit>("MusQEdit1")->text(), QStringLiteral("1.06"));

    showStored("MusGain2Edit", 20);
    // Raw 20 is 0 dB on the input gain scale, so one step down is raw 19 and reads -0.5dB.
    find<SpinButtons>("MusGain2UpDown")->downLeftButton()->click();
    QCOMPARE(writes(), QList<Write>({{MakeAddress(0, 1), 19}}));
    QCOMPARE(find<QLineEdit>("MusGain2Edit")->text(), QStringLiteral("-0.5dB"));
  }

  // The address is the one on the line. For output bars it depends on the selected output block,
  // so the same bar appears with two different addresses.
  void barMoveWritesOneFrame_data() {
    QTest::addColumn<QString>("bar");
    QTest::addColumn<int>("outputBlock");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("address");  // device address
    QTest::addColumn<QString>("pane");
    QTest::addColumn<QString>("paneText");
    QTest::newRow("high-pass frequency") << "MusHPFREBar" << 6 << 204 << MakeAddress(0, 5) << "MusHPFREPane"
                                         << "1000Hz";
    // The echo time counts 2 ms per position, so position 100 reads 200ms.
    QTest::newRow("echo time") << "EchoTimeBar" << 6 << 100 << MakeAddress(4, 5) << "EchoTimePane"
                               << "200ms";
    QTest::newRow("main music level")
        << "MainMusLevelBar" << 6 << 100 << MakeAddress(6, 0) << "MainMusLevelPane"
        << "100%";
    // For block 21 the pane shows twice the position as a percentage, while the raw value written
    // stays 100.
    QTest::newRow("subwoofer music level doubled")
        << "MainMusLevelBar" << 21 << 100 << MakeAddress(21, 0) << "MainMusLevelPane"
        << "200%";
  }
  void barMoveWritesOneFrame() {
    QFETCH(QString, bar);
    QFETCH(int, outputBlock);
    QFETCH(int, position);
    QFETCH(int, address);
    QFETCH(QString, pane);
    QFETCH(QString, paneText);
    // Set before the bar moves, because the handler takes the target block from the selection.
    selection().CurrentOutputBlock = outputBlock;
    auto* slider = find<QSlider>(bar.toLatin1().constData());
    // A slider reports a change only when its value differs. Starting from 0 makes sure that the
    // move below is a real change, and the bare writes() call drops whatever this reset sent.
    slider->setValue(0);
    writes();

    slider->setValue(position);

    QCOMPARE(writes(), QList<Write>({{address, position}}));
    QCOMPARE(find<QLabel>(pane.toLatin1().constData())->text(), paneText);
    // A bar without an edit of its own makes the placeholder the current edit, so the edit used
    // before is no longer current.
    QCOMPARE(editor().CurrentEdit(), binding().placeholder());
  }

  void attachingAgainConnectsNothingTwice() {
    // The rig has attached the editor already. A second set of connections would show up as two
    // writes for one move.
    editor().attach(&rig_->window());
    find<QSlider>("EchoRepeatBar")->setValue(33);
    QCOMPARE(writes(), QList<Write>({{MakeAddress(4, 6), 33}}));
  }

  // The bar and the edit update each other, so each direction must end after one step: a bar move
  // gives one write and sets the text, a commit in the edit gives one write and moves the bar.
  void gainBarWritesThroughItsEdit() {
    auto* bar = find<QSlider>("MusEQGainBar4");
    const int address = BandAddress(0, 3, kEqGain);
    bar->setValue(130);
    QCOMPARE(writes(), QList<Write>({{address, 130}}));
    QCOMPARE(find<QLineEdit>("MusGainEdit4")->text(), QStringLiteral("2.0dB"));
    QCOMPARE(editor().CurrentEdit(), find("MusGainEdit4"));
    QCOMPARE(editor().lastEdit(), (LastEdit{address, 130}));

    // Typing into the edit moves its bar without a second write.
    type(find<QLineEdit>("MusGainEdit4"), QStringLiteral("-1"));
    QCOMPARE(writes(), QList<Write>({{address, 115}}));
    QCOMPARE(bar->value(), 115);
  }

  void bandTypeSwitchesTheQField() {
    const int type = BandAddress(0, 0, kEqType);
    StoreParameter(image(), selection(), type, 1);
    // The two Q slots get different values, 16 for 1.00 and 10 for 0.71, so the text shows which
    // slot the edit is reading.
    StoreParameter(image(), selection(), BandAddress(0, 0, kEqPeakQ), 16);
    StoreParameter(image(), selection(), BandAddress(0, 0, kEqShelfQ), 10);
    auto* box = find<QComboBox>("MusModeBox1");
    auto* q = find<QLineEdit>("MusQEdit1");

    box->setCurrentIndex(3);
    // A combo box emits activated for a choice by the user, not for setCurrentIndex, so the test
    // has to emit it itself.
    emit box->activated(3);  // the user picks "HSEQ"
    // Switching the type writes the type alone. The Q edit changes its text because it now shows
    // the other slot; neither Q value is sent.
    QCOMPARE(writes(), QList<Write>({{type, 3}}));
    QCOMPARE(q->text(), QStringLiteral("0.71"));
    QCOMPARE(editor().CurrentEdit(), q);
    QCOMPARE(editor().lastEdit(), (LastEdit{type, 3}));
    QVERIFY(find("MusHSQBtn1")->property("selected").toBool());
    QVERIFY(!find("MusPEQBtn1")->property("selected").toBool());

    box->setCurrentIndex(1);
    emit box->activated(1);
    QCOMPARE(writes(), QList<Write>({{type, 1}}));
    QCOMPARE(q->text(), QStringLiteral("1.00"));

    // A type label selects its item and writes it.
    emit find<ClickLabel>("MusLSQBtn1")->clicked();
    QCOMPARE(box->currentIndex(), 2);
    QCOMPARE(writes(), QList<Write>({{type, 2}}));
    QVERIFY(find("MusLSQBtn1")->property("selected").toBool());
    QCOMPARE(q->text(), QStringLiteral("0.71"));
  }

  // The button works through the type box: the click selects item 2, and the box's address, 1 + 10
  // = 11 for band 2, is written once. The three buttons then show the choice, with one down and
  // two up.
  void triggerButtonsSetTheirTypeBox() {
    find<QToolButton>("DEQTYpeAboveBtn2")->click();
    QCOMPARE(find<QComboBox>("DEQTypeBox2")->currentIndex(), 2);
    QCOMPARE(writes(), QList<Write>({{MakeAddress(1, 11), 2}}));
    QCOMPARE(buttonLook(find("DEQTYpeAboveBtn2")), ButtonLook::Down);
    QCOMPARE(buttonLook(find("DEQTYpeOffBtn2")), ButtonLook::Up);
    QCOMPARE(buttonLook(find("DEQTYpeBelowBtn2")), ButtonLook::Up);
  }

  // Crossover points are numbered after the EQ bands, counted from 0. Twenty microphone bands are
  // 0 to 19, so high-pass is 20 and low-pass 21; with fifteen music bands low-pass is 16.
  void crossoverTypeWritesAndRedrawsWithItsPoint_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<int>("point");
    QTest::addColumn<int>("block");
    QTest::newRow("microphone low-pass") << "MicLPTypeBox" << 21 << 2;
    QTest::newRow("microphone high-pass") << "MicHPTypeBox" << 20 << 2;
    QTest::newRow("music low-pass") << "MusLPTypeBox" << 16 << 0;
  }
  void crossoverTypeWritesAndRedrawsWithItsPoint() {
    QFETCH(QString, box);
    QFETCH(int, point);
    QFETCH(int, block);
    auto* b = find<QComboBox>(box.toLatin1().constData());
    b->setCurrentIndex(5);
    emit b->activated(5);
    QCOMPARE(writes(), QList<Write>({{tag(b), 5}}));
    // The model announces the stored type; its address names the filter's point, which the graph shows.
    QCOMPARE(changes_.size(), 1);
    QCOMPARE(changes_[0].kind, ChangeKind::Parameter);
    QCOMPARE(changes_[0].address, tag(b));
    QCOMPARE(LocateBand(changes_[0].address).band, point);
    QCOMPARE(AddressBlock(changes_[0].address), block);
  }

  void programmaticChangesSendNothing() {
    // Showing is one way: values shown from the image, band types selected, nothing stored or sent.
    const LastEdit before = editor().lastEdit();
    // Raw 150 is 30 steps above 120 and reads 6.0dB. The image still holds 0 for this gain
    // afterwards, since showing does not store.
    editor().showStored(find("MusGainEdit5"), 150);
    auto* box = find<QComboBox>("MusModeBox5");
    editor().showStored(box, 2);
    QCOMPARE(writes(), QList<Write>());
    QCOMPARE(editor().lastEdit(), before);
    QCOMPARE(find<QLineEdit>("MusGainEdit5")->text(), QStringLiteral("6.0dB"));
    QCOMPARE(image().viewAt(BandAddress(0, 4, kEqGain)), 0);
    QCOMPARE(box->currentIndex(), 2);
    QVERIFY(find("MusLSQBtn5")->property("selected").toBool());

    // Showing a stored gain moves its bar; the bar's handler does not run.
    editor().showStored(find("MusGainEdit6"), 140);
    QCOMPARE(find<QSlider>("MusEQGainBar6")->value(), 140);
    QCOMPARE(writes(), QList<Write>());

    // A stored Q above the table is shown as its top; the image keeps what the processor holds.
    StoreParameter(image(), selection(), BandAddress(0, 6, kEqType), 1);
    // Puts the value straight into the view side, as if the device had reported it. 130 is above
    // the highest peaking Q, raw 100, and must be limited in the text without being changed in the
    // image.
    image().setViewAt(BandAddress(0, 6, kEqPeakQ), 130);
    editor().showStored(find("MusQEdit7"), 130);
    QCOMPARE(find<QLineEdit>("MusQEdit7")->text(), QStringLiteral("128.00"));
    QCOMPARE(image().viewAt(BandAddress(0, 6, kEqPeakQ)), 130);
    QCOMPARE(writes(), QList<Write>());
  }
};

QTEST_MAIN(TestEditing)
#include "tst_editing.moc"
