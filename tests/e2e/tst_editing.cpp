// The whole program against the simulated processor on a pseudo-terminal: page changes send nothing,
// and edits on shared pages land in the device word of the channel, bank and output mode chosen.

#include <QComboBox>
#include <QLineEdit>
#include <QSlider>
#include <QToolButton>
#include <QtTest>
#include <memory>

#include "device/qt/SimulatorHost.h"
#include "ui/link/LinkForm.h"
#include "ui/link/StatusDialog.h"
#include "model/DeviceStores.h"
#include "model/PageSelection.h"
#include "model/ParameterImage.h"
#include "ui/ControlBinding.h"
#include "ui/MainWindow.h"
#include "ui/Program.h"
#include "ui/editing/EditController.h"

using namespace sonexa;
using namespace sonexa::ui;
using sonexa::device::SimulatorHost;

namespace {

// The word the simulated processor starts with at a cell: every cell different, so a misplaced write shows.
int InitialWord(int block, int index) {
  return block * 1000 + index + 1;
}

}  // namespace

// The program wired as it runs (window, page navigation, editing, link form on a serial port) against the
// simulated processor on a pseudo-terminal.
class TestEditingEndToEnd : public QObject {
  Q_OBJECT

  std::unique_ptr<SimulatorHost> host_;
  std::unique_ptr<Program> program_;
  QStringList messages_;

  template <typename T = QWidget>
  T* find(const char* name) const {
    T* w = program_->window.findChild<T*>(QString::fromLatin1(name));
    if (!w) qFatal("no control %s", name);
    return w;
  }
  int word(int block, int index) const { return host_->processor().word(block, index); }

  void type(const char* name, const QString& text) {
    auto* edit = find<QLineEdit>(name);
    QTest::mouseClick(edit, Qt::LeftButton);
    edit->selectAll();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
  }
  void pressTab(const char* name) { find<QToolButton>(name)->click(); }

 private slots:
  void initTestCase() {
    host_ = std::make_unique<SimulatorHost>();
    if (!host_->start()) QSKIP("no pseudo-terminal");
    for (int b = 0; b < kDataBlockCount; ++b)
      for (int i = 0; i < kRowCells; ++i)
        host_->processor().setWord(b, i, static_cast<uint16_t>(InitialWord(b, i)));

    program_ = std::make_unique<Program>();
    program_->dialogs.informSink = [this](const QString& text, const QString&) { messages_.append(text); };
    program_->link.serialPort().setListSystemPorts(false);
    program_->setExtraPorts({host_->slavePath()});
    // The processor has one search interval to answer; this process also builds the window meanwhile.
    program_->link.searchTimer()->setInterval(400);
    program_->link.sequencerTimer()->setInterval(25);
    program_->link.holdTimer()->setInterval(10);
    program_->window.show();
    program_->window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&program_->window));
    QVERIFY(program_->binding.isBuilt());

    program_->link.LinkBtnClick();
    QTRY_VERIFY_WITH_TIMEOUT(program_->link.controller().Online(), 30000);
    QCOMPARE(messages_, QStringList());
  }
  void cleanupTestCase() {
    program_.reset();
    if (host_) host_->stop();
  }

  void pageChangesSendNothing() {
    const int before = host_->processor().counters().wordWrites;
    for (const char* tab : {"FormMICATabBtn", "FormEFFTabBtn", "FormMAINTabBtn", "FormSUBTabBtn",
                            "FormDYNBtn", "FormMusTabBtn"})
      pressTab(tab);
    // One edit after the refreshes: once it has landed, anything sent before it has landed too.
    find<QSlider>("MusPitchBar")->setValue(9);
    QTRY_COMPARE_WITH_TIMEOUT(word(0, 3), 9, 5000);
    QCOMPARE(host_->processor().counters().wordWrites, before + 1);
  }

  void musicPageEditsLandAtTheirWords() {
    pressTab("FormMusTabBtn");
    // Frequency of band 2 (block 0, index 16) typed.
    type("MusFreEdit2", QStringLiteral("1000"));
    QTRY_COMPARE_WITH_TIMEOUT(word(0, 16), 204, 5000);
    // High-pass frequency bar (index 5).
    find<QSlider>("MusHPFREBar")->setValue(150);
    QTRY_COMPARE_WITH_TIMEOUT(word(0, 5), 150, 5000);
    // Band 3 becomes a low shelf (index 20); its Q edit now addresses the shelf Q (index 24).
    auto* box = find<QComboBox>("MusModeBox3");
    box->setCurrentIndex(2);
    emit box->activated(2);
    QTRY_COMPARE_WITH_TIMEOUT(word(0, 20), 2, 5000);
    type("MusQEdit3", QStringLiteral("1.5"));
    QTRY_COMPARE_WITH_TIMEOUT(word(0, 24), 23, 5000);
    QCOMPARE(word(0, 23), InitialWord(0, 23));
  }

  void microphoneBEditsLandInBlock3() {
    pressTab("FormMICBTabBtn");
    QCOMPARE(program_->model.selection().CurrentMicBlock, 3);
    type("MicGainEdit1", QStringLiteral("3"));  // (3 + 24) x 5
    QTRY_COMPARE_WITH_TIMEOUT(word(3, 17), 135, 5000);
    QCOMPARE(word(2, 17), InitialWord(2, 17));
  }

  void echoBEditsLandInBlock24() {
    pressTab("FormEFFTabBtn");
    pressTab("EchoBToolButton");
    QCOMPARE(program_->model.selection().CurrentEffectBlock, 24);
    find<QSlider>("EchoTimeBar")->setValue(77);
    QTRY_COMPARE_WITH_TIMEOUT(word(24, 5), 77, 5000);
    QCOMPARE(word(4, 5), InitialWord(4, 5));
  }

  void surroundRightInDiscoModeLandsInBlock16() {
    // Disco mode as its button stores it, and the right surround channel chosen.
    program_->link.pipeline().SetParameter(MakeAddress(0, 161), kModeDisco);
    program_->model.selection().OutputMode = kModeDisco;
    program_->model.page().SurroundLink = kLinkRight;
    pressTab("FormSURTabBtn");
    QCOMPARE(program_->model.selection().CurrentOutputBlock, 16);
    find<QSlider>("MainMusLevelBar")->setValue(55);
    QTRY_COMPARE_WITH_TIMEOUT(word(16, 0), 55, 5000);
    for (int block : {6, 7, 12, 13, 15}) QCOMPARE(word(block, 0), InitialWord(block, 0));
  }

  void musicRightBankLandsInTheSecondEqBank() {
    program_->model.selection().MusicLink = kLinkRight;
    pressTab("FormMusTabBtn");
    QCOMPARE(program_->model.selection().MusicLink, kLinkRight);
    type("MusGainEdit1", QStringLiteral("2"));  // band 1 gain, index 12, in the right bank 87
    QTRY_COMPARE_WITH_TIMEOUT(word(0, 87), 130, 5000);
    QCOMPARE(word(0, 12), InitialWord(0, 12));
  }
};

QTEST_MAIN(TestEditingEndToEnd)
#include "tst_editing.moc"
