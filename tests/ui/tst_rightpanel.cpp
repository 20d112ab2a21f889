// The right-hand panel as a user works it: volume bars with the rising limit of the current volume and the
// start/maximum constraints, the draggable limit marks, the two-way switches and the input boxes, and a
// refresh that shows stored values exactly without sending or constraining anything.

#include <QComboBox>
#include <QLabel>
#include <QMouseEvent>
#include <QSlider>
#include <QtTest>

#include "model/ParameterImage.h"
#include "model/Registers.h"
#include "support/UiRig.h"
#include "ui/Style.h"

using namespace sonexa;
using testsupport::UiRig;
using testsupport::Write;

namespace {

constexpr int kMusicCurrent = 29 * 256 + 1;
constexpr int kMusicStart = 29 * 256 + 5;
constexpr int kMusicMaximum = 29 * 256 + 6;

// The stored volumes of the music triple, shown by a refresh as after a download.
void ShowMusicVolumes(UiRig& rig, int current, int start, int maximum) {
  for (auto [address, raw] :
       {std::pair{kMusicCurrent, current}, {kMusicStart, start}, {kMusicMaximum, maximum}})
    StoreParameter(rig.image(), rig.selection(), static_cast<ParamAddress>(address), raw);
  rig.model().Notify({ChangeKind::Everything, ChangeCause::Download});
  rig.writes();
}

// Presses the mark, moves the pointer by `dx` within it and, if asked, lets go: the way a mouse drags it.
void DragMark(QWidget* mark, int dx, bool release = true) {
  const QPointF at(3, 3);
  QMouseEvent press(QEvent::MouseButtonPress, at, mark->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QCoreApplication::sendEvent(mark, &press);
  const QPointF to(3 + dx, 3);
  QMouseEvent move(QEvent::MouseMove, to, mark->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                   Qt::NoModifier);
  QCoreApplication::sendEvent(mark, &move);
  if (!release) return;
  QMouseEvent up(QEvent::MouseButtonRelease, to, mark->mapToGlobal(to), Qt::LeftButton, Qt::NoButton,
                 Qt::NoModifier);
  QCoreApplication::sendEvent(mark, &up);
}

int MarkLeft(int position) {
  return static_cast<int>(std::lround(position * 1.89 + 53));
}

}  // namespace

class TestRightPanel : public QObject {
  Q_OBJECT

 private slots:
  // A refresh moves the bars, panes and marks to the stored values, even inconsistent ones, and sends
  // nothing.
  void refreshShowsStoredVolumes() {
    UiRig rig;
    rig.goOnline();
    ShowMusicVolumes(rig, 70, 50, 40);
    QCOMPARE(rig.find<QSlider>("SysMusNormalVolBar")->value(), 70);
    QCOMPARE(rig.find<QSlider>("SysMusStartVolBar")->value(), 50);
    QCOMPARE(rig.find<QSlider>("SysMusMaxVolBar")->value(), 40);
    QCOMPARE(rig.text("SysMusNormalVolPane"), QStringLiteral("70"));
    QCOMPARE(rig.find("MusStartImage")->x(), MarkLeft(50));
    QCOMPARE(rig.find("MusMaxImage")->x(), MarkLeft(40));
    QCOMPARE(rig.writes(), QList<Write>());
  }

  void volumeBarMoves_data() {
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<QString>("bar");
    QTest::addColumn<int>("to");
    QTest::addColumn<QList<Write>>("written");
    QTest::addColumn<int>("currentAfter");
    QTest::newRow("rises one step however far")
        << 10 << 84 << "SysMusNormalVolBar" << 60 << QList<Write>{{kMusicCurrent, 11}} << 11;
    QTest::newRow("falls at once") << 60 << 84 << "SysMusNormalVolBar" << 5
                                   << QList<Write>{{kMusicCurrent, 5}} << 5;
    QTest::newRow("held under the maximum")
        << 40 << 40 << "SysMusNormalVolBar" << 41 << QList<Write>{{kMusicCurrent, 40}} << 40;
    QTest::newRow("lower maximum pulls the volume down")
        << 50 << 84 << "SysMusMaxVolBar" << 30 << QList<Write>{{kMusicCurrent, 30}, {kMusicMaximum, 30}}
        << 30;
  }
  void volumeBarMoves() {
    QFETCH(int, current);
    QFETCH(int, maximum);
    QFETCH(QString, bar);
    QFETCH(int, to);
    QFETCH(QList<Write>, written);
    QFETCH(int, currentAfter);
    UiRig rig;
    rig.goOnline();
    ShowMusicVolumes(rig, current, 0, maximum);

    rig.find<QSlider>(bar.toLatin1().constData())->setValue(to);

    QList<Write> sent = rig.writes();
    sent.erase(std::unique(sent.begin(), sent.end()), sent.end());
    QCOMPARE(sent, written);
    QCOMPARE(rig.find<QSlider>("SysMusNormalVolBar")->value(), currentAfter);
    QCOMPARE(rig.text("SysMusNormalVolPane"), QString::number(currentAfter));
    QCOMPARE(rig.image().deviceAt(kMusicCurrent), currentAfter);
  }

  // The volume keys step the current volume while the first sheet shows.
  void volumeKeysStep() {
    UiRig rig;
    rig.goOnline();
    ShowMusicVolumes(rig, 20, 0, 84);
    emit rig.window().keyPreviewed(Qt::Key_Q);
    emit rig.window().keyPreviewed(Qt::Key_Q);
    emit rig.window().keyPreviewed(Qt::Key_A);
    QCOMPARE(rig.writes(), (QList<Write>{{kMusicCurrent, 21}, {kMusicCurrent, 22}, {kMusicCurrent, 21}}));
  }

  // The start mark dragged past the maximum: the start bar is cut back and the mark rests at the maximum.
  void startMarkStopsAtTheMaximum() {
    UiRig rig;
    rig.goOnline();
    ShowMusicVolumes(rig, 20, 10, 40);
    QWidget* mark = rig.find("MusStartImage");
    QCOMPARE(mark->x(), MarkLeft(10));

    DragMark(mark, MarkLeft(50) - mark->x());

    QCOMPARE(rig.find<QSlider>("SysMusStartVolBar")->value(), 40);
    QCOMPARE(mark->x(), 129);
    const QList<Write> sent = rig.writes();
    QVERIFY(!sent.isEmpty());
    QCOMPARE(sent.back(), Write(kMusicStart, 40));
    QVERIFY(!sent.contains(Write(kMusicStart, 50)));
  }

  // The value label shows the dragged limit while the mark moves and hides on release; the mark is held
  // inside the bar's length.
  void maximumMarkShowsItsValueWhileDragged() {
    UiRig rig;
    rig.goOnline();
    ShowMusicVolumes(rig, 20, 10, 40);
    QWidget* mark = rig.find("MusMaxImage");
    auto* label = rig.find<QLabel>("musLabel");

    DragMark(mark, MarkLeft(60) - mark->x(), false);
    QVERIFY(label->isVisible());
    QCOMPARE(label->text(), QStringLiteral("60"));
    QCOMPARE(rig.find<QSlider>("SysMusMaxVolBar")->value(), 60);

    QMouseEvent up(QEvent::MouseButtonRelease, QPointF(3, 3), mark->mapToGlobal(QPointF(3, 3)),
                   Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(mark, &up);
    QVERIFY(!label->isVisible());

    DragMark(mark, 500);
    QCOMPARE(mark->x(), MarkLeft(84));
    QCOMPARE(rig.find<QSlider>("SysMusMaxVolBar")->value(), 84);
  }

  void switchesWriteTheirPosition_data() {
    QTest::addColumn<QString>("pressed");
    QTest::addColumn<QString>("other");
    QTest::addColumn<int>("address");
    QTest::addColumn<int>("value");
    QTest::newRow("volume follow on") << "SysVolRunBtn2"
                                      << "SysVolRunBtn1" << 29 * 256 + 9 << 1;
    QTest::newRow("volume follow off") << "SysVolRunBtn1"
                                       << "SysVolRunBtn2" << 29 * 256 + 9 << 0;
    QTest::newRow("panel lock on") << "SysPanelBtn2"
                                   << "SysPanelBtn1" << 30 * 256 + 4 << 1;
  }
  void switchesWriteTheirPosition() {
    QFETCH(QString, pressed);
    QFETCH(QString, other);
    QFETCH(int, address);
    QFETCH(int, value);
    UiRig rig;
    rig.goOnline();
    rig.writes();
    rig.press(pressed.toLatin1().constData());
    QCOMPARE(rig.writes(), QList<Write>({{address, value}}));
    QCOMPARE(ui::buttonLook(rig.find(pressed.toLatin1().constData())), ui::ButtonLook::Down);
    QCOMPARE(ui::buttonLook(rig.find(other.toLatin1().constData())), ui::ButtonLook::Up);
  }

  void inputBoxesWriteTheirIndex_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("address");
    QTest::newRow("OPTI") << "SysInputBox" << 3 << 30 * 256 + 20;
    QTest::newRow("6dB") << "SysMusInputLevelBox" << 2 << 30 * 256 + 3;
  }
  void inputBoxesWriteTheirIndex() {
    QFETCH(QString, box);
    QFETCH(int, index);
    QFETCH(int, address);
    UiRig rig;
    rig.goOnline();
    rig.writes();
    auto* combo = rig.find<QComboBox>(box.toLatin1().constData());
    combo->setCurrentIndex(index);
    emit combo->activated(index);
    QCOMPARE(rig.writes(), QList<Write>({{address, index}}));
  }
};

QTEST_MAIN(TestRightPanel)
#include "tst_rightpanel.moc"
