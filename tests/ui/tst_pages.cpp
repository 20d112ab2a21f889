// The page builders: every mapped control with its class and data, band panels and scrolling strips, no
// overlaps, bilingual captions, texts that fit, and the small widgets (spin buttons, clickable labels).

#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSlider>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>
#include <memory>

#include "model/ParameterMap.h"
#include "model/ValueEncoding.h"
#include "support/UiRig.h"
#include "ui/AppFont.h"
#include "ui/ControlData.h"
#include "ui/MainWindow.h"
#include "ui/Style.h"
#include "ui/pages/PageBuilder.h"
#include "ui/widgets/ClickLabel.h"
#include "ui/widgets/SpinButtons.h"

using namespace sonexa;
using namespace sonexa::ui;

// Lets the enum travel through a QTest data table, where addColumn<ControlType>() and QFETCH look
// values up by metatype. The macro has to stand at global scope, which is why the type is written
// with its full name.
Q_DECLARE_METATYPE(sonexa::ControlType)

namespace {

// Whether a widget is of the class the pages use for a control type.
bool HasClassOf(const QWidget* w, ControlType type) {
  // Each qobject_cast turns into a bool, true when the widget is of that class or a subclass, so a
  // QToolButton passes for either button type. Value panes and labels both map to QLabel and
  // cannot be told apart here. A null widget gives false in every case.
  switch (type) {
    case ControlType::Edit:
      return qobject_cast<const QLineEdit*>(w);
    case ControlType::ComboBox:
      return qobject_cast<const QComboBox*>(w);
    case ControlType::TrackBar:
      return qobject_cast<const QSlider*>(w);
    case ControlType::ValuePane:
      return qobject_cast<const QLabel*>(w);
    case ControlType::SpinButtons:
      return qobject_cast<const SpinButtons*>(w);
    case ControlType::Label:
      return qobject_cast<const QLabel*>(w);
    case ControlType::BitmapButton:
    case ControlType::PushButton:
      return qobject_cast<const QAbstractButton*>(w);
    case ControlType::ScrollBar:
      return qobject_cast<const QScrollBar*>(w);
  }
  // Reached only when the value matches none of the cases. The switch has no default, so compilers
  // that warn about unhandled enumerators can point out a new control type.
  return false;
}

// Gives the folder for the screenshots. An environment variable read at run time wins over the
// macro of the same name fixed at build time. mkpath also makes missing parent folders and accepts
// a folder that already exists.
QString OutputFolder() {
  QString folder = qEnvironmentVariable("SONEXA_TEST_OUTPUT");
  if (folder.isEmpty()) folder = QStringLiteral(SONEXA_TEST_OUTPUT);
  QDir().mkpath(folder);
  return folder;
}

}  // namespace

// Checks the built pages through object names, tables of expected values and widget geometry. Qt
// Test runs the slots in the order they are declared, and feeds a slot from the table its _data
// twin fills. Most tests share the rig's window, so what one changes, such as a scroll position,
// the next one sees; tests of design-time data use a second, untouched window instead. The
// screenshots come last because they turn pages and switch the language.
class TestPages : public QObject {
  Q_OBJECT

  std::unique_ptr<testsupport::UiRig> rig_;
  // Borrowed from rig_, which owns the window; valid from initTestCase until cleanupTestCase
  // resets the rig.
  MainWindow* window_ = nullptr;
  // A window as built, before any page was chosen: the controls' design-time data.
  std::unique_ptr<MainWindow> built_;

  // Searches the whole widget tree below the shared window, not just direct children. The result
  // is null when no widget has the name or when the one that has it is not a T, so callers verify
  // it before use.
  template <typename T = QWidget>
  T* find(const QString& name) const {
    return window_->findChild<T*>(name);
  }

 private slots:
  // Font and style are applied before the rig builds its window, because the later tests measure
  // text widths and geometry that depend on them. The size check guards those tests too: their
  // pixel positions only make sense at the design size.
  void initTestCase() {
    applyApplicationFont(*qApp);
    applyApplicationStyle(*qApp);
    rig_ = std::make_unique<testsupport::UiRig>();
    window_ = &rig_->window();
    QCOMPARE(window_->size(), QSize(MainWindow::kDesignWidth, MainWindow::kDesignHeight));
  }
  // Destroys both windows after the last test. window_ keeps its old value and must not be used
  // from here on.
  void cleanupTestCase() {
    rig_.reset();
    built_.reset();
  }

  // Every control the parameter map describes exists once, with the class of its type.
  void everyMappedControlExists_data() {
    // One row per entry of the parameter map, named after the control, so a failure names the
    // control at once and a new map entry is tested without touching this file.
    QTest::addColumn<QString>("name");
    QTest::addColumn<ControlType>("type");
    for (const ControlInfo& info : ControlInfos()) {
      QTest::newRow(info.name.c_str()) << QString::fromStdString(info.name) << info.type;
    }
  }
  void everyMappedControlExists() {
    QFETCH(QString, name);
    QFETCH(ControlType, type);
    // Uses findChildren and the plain QWidget type on purpose: a name given twice shows up as a
    // size of 2, where findChild would quietly return the first match. A widget of the wrong class
    // is still found, and the next check then reports its real class name.
    const auto matches = window_->findChildren<QWidget*>(name);
    QCOMPARE(matches.size(), 1);
    QVERIFY2(HasClassOf(matches.first(), type), matches.first()->metaObject()->className());
  }

  // The controls' data as the handlers read it: Hints, ranges and items.
  void controlsCarryTheirData_data() {
    // A minimum of -1 marks a row without a range, for which the test compares the Hint alone.
    // Such controls need not be sliders.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    QTest::newRow("frequency edit") << "MusFreEdit4"
                                    << "2" << -1 << -1;
    QTest::newRow("hidden gain edit") << "HintGainEdit5"
                                      << "3" << -1 << -1;
    QTest::newRow("reverb Q edit") << "RvbQEdit7"
                                   << "4" << -1 << -1;
    QTest::newRow("music input gain") << "MusGain1Edit"
                                      << "5" << -1 << -1;
    QTest::newRow("band type box") << "MicModeBox20"
                                   << "1" << -1 << -1;
    QTest::newRow("HP type box") << "EchoHPTypeBox"
                                 << "20" << -1 << -1;
    QTest::newRow("LP type box") << "MainLPTypeBox"
                                 << "21" << -1 << -1;
    QTest::newRow("delay pane") << "MainRdelayPane"
                                << "18" << -1 << -1;
    QTest::newRow("echo right delay pane") << "EchoRTimePane"
                                           << "10" << -1 << -1;
    QTest::newRow("deq threshold pane") << "DEQRmsLevelPane2"
                                        << "20" << -1 << -1;
    QTest::newRow("phase button") << "MainEchoBPhaseBtn"
                                  << "0" << -1 << -1;
    QTest::newRow("mute button") << "MainLmuteBtn"
                                 << "0" << -1 << -1;
    QTest::newRow("key bar") << "MusPitchBar"
                             << "" << 0 << 14;
    QTest::newRow("echo pre-delay bar") << "EchoPreDelayBar"
                                        << "" << 0 << 250;
    QTest::newRow("echo repeat bar") << "EchoRepeatBar"
                                     << "" << 0 << 90;
    QTest::newRow("reverb time bar") << "RvbTimeBar"
                                     << "" << 0 << 80;
    QTest::newRow("output delay bar") << "MainLdelayBar"
                                      << "" << 0 << 500;
    QTest::newRow("mic limiter bar") << "MicRmsLevelBar"
                                     << "" << 0 << 34;
    QTest::newRow("filter frequency bar") << "MainMusHPFreBar"
                                          << "" << 0 << 361;
    QTest::newRow("EQ gain bar") << "MicEQGainBar20"
                                 << "" << 0 << 180;
    // The only range in this table that does not start at 0, so a bar left at a default minimum
    // would fail here.
    QTest::newRow("deq gain bar") << "DEQGainBar3"
                                  << "" << 60 << 180;
    // For the strip scroll bars the maximum is the number of panels that do not fit in view: 6
    // means the strip can move six panels on. bandStripsScrollByWholePanels checks the same rule
    // against the strip layout.
    QTest::newRow("music strip scroll") << "MusPanScrollBar"
                                        << "" << 0 << 6;
    QTest::newRow("mic strip scroll") << "MicPanScrollBar"
                                      << "" << 0 << 12;
    QTest::newRow("output strip scroll") << "MainPanScrollBar"
                                         << "" << 0 << 5;
  }
  void controlsCarryTheirData() {
    QFETCH(QString, name);
    QFETCH(QString, hint);
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    // Built by whichever test needs it first, here or in captionsAreBilingual, and then shared. It
    // is a bare MainWindow outside the rig, so page changes made in the shared window cannot alter
    // the data read here.
    if (!built_) built_ = std::make_unique<MainWindow>();
    QWidget* control = built_->findChild<QWidget*>(name);
    QVERIFY(control);
    QCOMPARE(ui::hint(control), hint);
    // Rows without a range end here and count as passed.
    if (minimum < 0) return;
    // QAbstractSlider is the common base of QSlider and QScrollBar, so one cast serves both the
    // value bars and the strip scroll bars.
    auto* range = qobject_cast<QAbstractSlider*>(control);
    QVERIFY(range);
    QCOMPARE(range->minimum(), minimum);
    QCOMPARE(range->maximum(), maximum);
  }

  // Looks at the first band of each strip only; band indices start at 0.
  void gainBarsStandUpright() {
    for (const EqStripLayout& strip : EqStrips()) {
      auto* bar = find<QSlider>(QString::fromStdString(BandControlName(strip.gainBar, 0)));
      QVERIFY(bar);
      QCOMPARE(bar->orientation(), Qt::Vertical);
      // The bar must be clearly taller than wide. The division is on integers: a bar 25 px wide
      // gives 75 / 2 = 37, so it needs at least 38 px of height.
      QVERIFY(bar->height() > 3 * bar->width() / 2);
    }
  }

  void comboBoxesListTheirItems_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("items");
    // Compared character by character and in order, so the trailing space in "6dB 1st " and the
    // spellings as they stand are part of the expected data. Tidying them here alone makes the
    // test fail.
    const QStringList crossover = {
        "Bypass",      "6dB 1st ",         "12dB Besse",     "12dB Butterworth", "12dB Link-Riley",
        "18dB Bessel", "18dB Butterworth", "24dB Bessel",    "24dB Butterworth", "24dB Link-Riley",
        "36dB Bessel", "36dB Butterworth", "36dB Link-Riley"};
    QTest::newRow("music HP") << "MusHPTypeBox" << crossover;
    QTest::newRow("reverb LP") << "RvbLPTypeBox" << crossover;
    QTest::newRow("band type") << "MusModeBox15" << QStringList{"BYPSS", "PEQ", "LSEQ", "HSEQ"};
    QTest::newRow("deq band type") << "DEQModeBox2" << QStringList{"BYPSS", "PEQ", "LSEQ", "HSEQ"};
    QTest::newRow("deq trigger") << "DEQTypeBox1" << QStringList{"关闭", "低启动", "高启动"};
    QTest::newRow("input level") << "SysMusInputLevelBox" << QStringList{"0dB", "3dB", "6dB"};
    QTest::newRow("input select") << "SysInputBox" << QStringList{"Auto", "IN1", "IN2", "OPTI"};
  }
  void comboBoxesListTheirItems() {
    QFETCH(QString, name);
    QFETCH(QStringList, items);
    auto* box = find<QComboBox>(name);
    QVERIFY(box);
    QStringList actual;
    // Collecting the items first lets a single comparison cover count, order and text.
    for (int i = 0; i < box->count(); ++i) actual << box->itemText(i);
    QCOMPARE(actual, items);
  }

  // Each band panel holds all its controls, the type labels stacked at its left edge in type order.
  void bandPanelsHoldTheirBand() {
    for (const EqStripLayout& strip : EqStrips()) {
      for (int band = 0; band < strip.bandCount; ++band) {
        // Resolves one of the strip's name patterns for the current band. The result may be null,
        // which the checks below catch.
        const auto named = [&](const std::string& pattern) {
          return find(QString::fromStdString(BandControlName(pattern, band)));
        };
        QWidget* typeBox = named(strip.typeBox);
        QVERIFY(typeBox);
        // The type box's parent serves as the reference panel. The other controls must have that
        // same direct parent, which also puts their geometry() in the panel's own coordinates, so
        // it can be compared with panel->rect().
        QWidget* panel = typeBox->parentWidget();
        const QString where = QString::fromStdString(BandControlName(strip.typeBox, band));
        for (const std::string* pattern : {&strip.frequencyEdit, &strip.gainEdit, &strip.qEdit,
                                           &strip.gainBar, &strip.qSpin, &strip.numberLabel}) {
          QWidget* control = named(*pattern);
          QVERIFY2(control && control->parentWidget() == panel, qPrintable(where));
          QVERIFY2(panel->rect().contains(control->geometry()), qPrintable(where));
        }
        QCOMPARE(panel->width(), kBandPanelWidth);
        const std::string labels[4] = {strip.bypassLabel, strip.peakLabel, strip.lowShelfLabel,
                                       strip.highShelfLabel};
        const char* texts[4] = {"BY", "P", "LS", "HS"};
        // Starts at -1 so that a first label at y = 0 passes. QRect::bottom() is the last row
        // inside the rectangle, so labels may touch: one at y = 0 with height 18 has bottom 17,
        // and the next may begin at 18.
        int previousBottom = -1;
        for (int k = 0; k < 4; ++k) {
          auto* label = qobject_cast<QLabel*>(named(labels[k]));
          QVERIFY2(label && label->parentWidget() == panel, qPrintable(where));
          QCOMPARE(label->text(), QString::fromLatin1(texts[k]));
          QCOMPARE(label->x(), 1);
          QVERIFY(label->y() > previousBottom);
          QVERIFY(panel->rect().contains(label->geometry()));
          previousBottom = label->geometry().bottom();
        }
        // Bands count from 0 in the code and from 1 on screen: band 0 shows "1".
        QCOMPARE(qobject_cast<QLabel*>(named(strip.numberLabel))->text(), QString::number(band + 1));
      }
    }
  }

  // A strip scroll bar moves the band panels by one panel (65 px) per step; the box shows exactly the
  // bands in view.
  void bandStripsScrollByWholePanels_data() {
    QTest::addColumn<int>("block");
    QTest::newRow("music") << 0;
    QTest::newRow("microphone") << 2;
    QTest::newRow("outputs") << 6;
  }
  void bandStripsScrollByWholePanels() {
    QFETCH(int, block);
    // The block in each data row must belong to a strip, because the returned pointer is
    // dereferenced directly.
    const EqStripLayout& strip = *EqStripForBlock(block);
    auto* bar = find<QScrollBar>(QString::fromStdString(strip.scrollBar));
    QWidget* box = find(QString::fromStdString(strip.scrollBox));
    QVERIFY(bar && box);
    QCOMPARE(box->width(), strip.visibleBands * kBandPanelWidth);
    QCOMPARE(bar->maximum(), strip.bandCount - strip.visibleBands);
    // Maps the panel's origin into the scroll box, so the result includes the current scroll
    // offset: 0 is the left edge of the view and a negative value lies to the left of it. mapTo
    // needs the box to be an ancestor of the panel.
    const auto panelLeft = [&](int band) {
      QWidget* typeBox = find(QString::fromStdString(BandControlName(strip.typeBox, band)));
      return typeBox->parentWidget()->mapTo(box, QPoint(0, 0)).x();
    };
    // Tries the far end, one step and the start. At each position p, panel p must sit at the left
    // edge and the last visible panel must end at the box's right edge; at p = 1, band 0 has moved
    // to -65, out of view. Ending at 0 leaves the shared window scrolled back for later tests.
    for (int position : {bar->maximum(), 1, 0}) {
      bar->setValue(position);
      QCOMPARE(panelLeft(position), 0);
      QCOMPARE(panelLeft(position + strip.visibleBands - 1) + kBandPanelWidth, box->width());
      if (position > 0) QVERIFY(panelLeft(position - 1) < 0);
    }
  }

  // Within every page, controls stay inside their parents and visible siblings never cover each other.
  void pagesLayOutWithoutOverlaps_data() {
    QTest::addColumn<QString>("page");
    for (const char* page :
         {"MusPage", "MicPage", "EchoPage", "RvbPage", "MainPage", "HintPage", "DEQPage"}) {
      QTest::newRow(page) << page;
    }
  }
  void pagesLayOutWithoutOverlaps() {
    QFETCH(QString, page);
    QWidget* area = find(page);
    QVERIFY(area);
    QVERIFY(area->parentWidget()->rect().contains(area->geometry()));
    // The page itself is put in the list first, since findChildren returns only its descendants
    // and the page's direct children need checking too.
    QList<QWidget*> parents = {area};
    parents += area->findChildren<QWidget*>();
    for (QWidget* parent : parents) {
      if (parent->objectName().endsWith(QLatin1String("Panels"))) continue;  // strip contents scroll
      QList<QWidget*> children;
      for (QObject* child : parent->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        // isHidden() is true only for widgets that were hidden themselves, so controls on a page
        // behind another tab still take part, although isVisible() would be false for them.
        // Widgets without an object name are left out; a failure message could not name them.
        if (w && !w->isHidden() && !w->objectName().isEmpty()) children << w;
      }
      for (int i = 0; i < children.size(); ++i) {
        const QString name = children[i]->objectName();
        // A strip's panels are wider than their box: they scroll inside it.
        if (!name.endsWith(QLatin1String("Panels"))) {
          QVERIFY2(parent->rect().contains(children[i]->geometry()), qPrintable(name + " leaves its parent"));
        }
        // Starting at i + 1 compares each pair once and never a widget with itself. Touching edges
        // are allowed: columns 0 to 9 and 10 to 19 do not intersect.
        for (int j = i + 1; j < children.size(); ++j) {
          QVERIFY2(!children[i]->geometry().intersects(children[j]->geometry()),
                   qPrintable(name + " covers " + children[j]->objectName()));
        }
      }
    }
  }

  // Captions start in Chinese and keep their English text in the Hint for the language switch.
  void captionsAreBilingual_data() {
    // Spaces and line breaks in the expected texts count: "  Key \ncontrol" has to match exactly,
    // including its leading blanks.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("chinese");
    QTest::addColumn<QString>("english");
    QTest::newRow("key") << "MusPitchLabel"
                         << "变调"
                         << "  Key \ncontrol";
    QTest::newRow("optical volume") << "MusGain3Label"
                                    << "光纤音量"
                                    << "OPTI Vol";
    QTest::newRow("gate threshold") << "MicNoiseLevelLabel"
                                    << "启动电平"
                                    << "Threshold\n";
    QTest::newRow("mic limiter group") << "AdvGroupBox1"
                                       << "麦克风A压限"
                                       << "MIC A Limit";
    QTest::newRow("mic gate group") << "AdvGroupBox16"
                                    << "麦克风A噪声门"
                                    << "Mic A Noise";
    QTest::newRow("echo filters, no English") << "EchoLHPGroup"
                                              << "回声高低通"
                                              << "";
    QTest::newRow("reverb filters") << "RvbLHPGroup"
                                    << "混响高低通"
                                    << "Rvb LHP ";
    QTest::newRow("reverb volume") << "RvbEffLevelLabel"
                                   << "混响音量"
                                   << "Echo Effect Vol";
    QTest::newRow("left delay") << "OutLDelayLabel"
                                << "左通道延时 "
                                << "Left Delay";
    QTest::newRow("right delay") << "Label157"
                                 << "右通道延时 "
                                 << "Right Delay";
    QTest::newRow("output limiter") << "OutLimiteGroup"
                                    << "主输出压限"
                                    << "Limit";
    QTest::newRow("output crossover") << "OutLHPGroup"
                                      << "主输出分频"
                                      << "HP/LP";
    QTest::newRow("deq work type") << "DEQWorkTypeLabel3"
                                   << "动态均衡工作类型"
                                   << "DEQ Work Type";
    QTest::newRow("strip row") << "MicGainCaption"
                               << "增益"
                               << "Gain";
    QTest::newRow("deq strip row") << "DEQQCaption2"
                                   << "Q值"
                                   << "Q";
  }
  void captionsAreBilingual() {
    QFETCH(QString, name);
    QFETCH(QString, chinese);
    QFETCH(QString, english);
    if (!built_) built_ = std::make_unique<MainWindow>();
    QWidget* control = built_->findChild<QWidget*>(name);
    QVERIFY(control);
    // Labels and group boxes keep their caption in different properties, so only the check that
    // fits the control's class runs.
    if (auto* label = qobject_cast<QLabel*>(control)) QCOMPARE(label->text(), chinese);
    if (auto* group = qobject_cast<QGroupBox*>(control)) QCOMPARE(group->title(), chinese);
    // Index 0 is the English text, the same number screenshots() passes to SwitchLanguage for its
    // English pictures.
    QCOMPARE(ui::bilingualText(control, 0), english);
  }

  // Every text a value pane or edit can show fits inside it, and every caption fits in both languages.
  void textsFitTheirControls() {
    for (const ControlInfo& info : ControlInfos()) {
      // Leaves out controls that belong to no page and those with value kind 0; kind 1 is skipped
      // two lines further on. The remaining kinds have a range that can be walked from end to end.
      if (info.owner != ControlOwner::Page || info.valueKind == 0) continue;
      if (info.type != ControlType::ValuePane && info.type != ControlType::Edit) continue;
      if (info.valueKind == 1) continue;
      QWidget* control = find(QString::fromStdString(info.name));
      QVERIFY(control);
      // Font and style sheet may not yet be applied to a widget that has never been shown.
      // Polishing first makes font() return what will really be drawn.
      control->ensurePolished();
      const QFontMetrics metrics(control->font());
      const ValueRange range = kindRange(info.valueKind);
      int widest = 0;
      QString widestText;
      // Formats every raw value, both ends included, because the longest text need not belong to
      // the largest number. The widest text is kept so that a failure can quote it.
      for (int raw = range.minimum; raw <= range.maximum; ++raw) {
        const QString text = QString::fromStdString(RawToText(info.valueKind, raw));
        if (metrics.horizontalAdvance(text) > widest) {
          widest = metrics.horizontalAdvance(text);
          widestText = text;
        }
      }
      // Six pixels of the width must stay free: a control 60 px wide accepts text of up to 54 px.
      QVERIFY2(widest <= control->width() - 6, qPrintable(control->objectName() + ": " + widestText));
    }
    for (QLabel* caption : window_->findChildren<QLabel*>()) {
      // Only labels marked with this role are measured; other labels in the window are passed
      // over.
      if (caption->property("role").toString() != QLatin1String("rowCaption")) continue;
      caption->ensurePolished();
      const QFontMetrics metrics(caption->font());
      for (const QString& text : {caption->text(), ui::bilingualText(caption, 0)}) {
        // Outer white space is removed before splitting, so "Threshold\n" counts as one line and "
        // Key \ncontrol" as two. Each line is then held against the full width by itself.
        const QStringList lines = text.trimmed().split(QLatin1Char('\n'));
        for (const QString& line : lines) {
          QVERIFY2(metrics.horizontalAdvance(line) <= caption->width(),
                   qPrintable(caption->objectName() + ": " + line));
        }
        // Allows the lines to exceed the label's height by 4 px in total: two lines of 12 px need
        // 24 px and pass in a label 20 px high.
        QVERIFY2(int(lines.size()) * metrics.height() <= caption->height() + 4,
                 qPrintable(caption->objectName()));
      }
    }
  }

  // Each button's tag must equal its place in the order off, below, above. The texts follow the
  // same order as the items comboBoxesListTheirItems expects in DEQTypeBox1.
  void triggerButtonsSelectTheirType() {
    for (int band = 1; band <= 3; ++band) {
      const QString n = QString::number(band);
      const QStringList names = {"DEQTYpeOffBtn" + n, "DEQTYpeBelowBtn" + n, "DEQTYpeAboveBtn" + n};
      const QStringList texts = {"关闭", "低启动", "高启动"};
      for (int k = 0; k < 3; ++k) {
        auto* button = find<QToolButton>(names[k]);
        QVERIFY(button);
        QCOMPARE(ui::tag(button), k);
        QCOMPARE(button->text(), texts[k]);
        QVERIFY(!button->isHidden());
      }
    }
  }

  // The two halves of a spin button report their own steps; each strip's Q spin buttons are one widget.
  void spinButtonsReportTheirHalf() {
    auto* spin = find<SpinButtons>(QStringLiteral("MusQUpDownBtn3"));
    QVERIFY(spin);
    // Each half has its own signal, so two clicks above and one below must give separate counts of
    // 2 and 1. click() emits synchronously, and no event processing is needed before counting.
    QSignalSpy up(spin, &SpinButtons::upRightClicked);
    QSignalSpy down(spin, &SpinButtons::downLeftClicked);
    spin->upRightButton()->click();
    spin->upRightButton()->click();
    spin->downLeftButton()->click();
    QCOMPARE(up.count(), 2);
    QCOMPARE(down.count(), 1);
    // Strictly less: the upper half has to end before the lower one begins.
    QVERIFY(spin->upRightButton()->geometry().bottom() < spin->downLeftButton()->geometry().top());
    // Auto-repeat makes a held button keep on stepping.
    QVERIFY(spin->upRightButton()->autoRepeat());
  }

  // Band-type labels click like buttons: pressed and released over the label, with the left button.
  void typeLabelsClickLikeButtons() {
    // A label of its own, outside the pages, so the clicks trigger nothing else. At 24 by 18 px
    // the point (5, 5) lies inside it and (60, 5) well outside.
    ClickLabel label(QStringLiteral("LS"));
    label.resize(24, 18);
    QSignalSpy clicked(&label, &ClickLabel::clicked);
    QTest::mouseClick(&label, Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(clicked.count(), 1);
    // The count must stay at 1 after the right button, and again after the press that is dragged
    // off the label and released outside.
    QTest::mouseClick(&label, Qt::RightButton, {}, QPoint(5, 5));
    QCOMPARE(clicked.count(), 1);
    QTest::mousePress(&label, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(&label, Qt::LeftButton, {}, QPoint(60, 5));
    QCOMPARE(clicked.count(), 1);
    // Ties the behaviour tested above to the pages, by checking that a band-type label there
    // really is a ClickLabel.
    QVERIFY(qobject_cast<ClickLabel*>(find(QStringLiteral("MicHSQBtn20"))));
  }

  // The edit must exist exactly once and still keep its Hint. isVisibleTo() asks whether it would
  // show if the window were shown, so the answer does not depend on the window being on screen.
  void placeholderEditIsHidden() {
    const auto edits = window_->findChildren<QLineEdit*>(QString::fromLatin1(kPlaceholderEdit));
    QCOMPARE(edits.size(), 1);
    QVERIFY(!edits.first()->isVisibleTo(window_));
    QCOMPARE(ui::hint(edits.first()), QStringLiteral("0"));
  }

  // Places the buttons both ways: with false the left button stands alone in the middle, with true
  // the two stand side by side with equal margins. The group's rect() and the buttons' geometry()
  // share one coordinate system because the group is their direct parent.
  void muteButtonsMoveWithTheRightChannel() {
    QWidget* left = find(QStringLiteral("MainLmuteBtn"));
    QWidget* right = find(QStringLiteral("MainRmuteBtn"));
    QVERIFY(left && right && left->parentWidget() == right->parentWidget());
    const QRect group = left->parentWidget()->rect();
    placeOutputMuteButtons(window_->views().pages.output, false);
    // QRect::center() rounds to whole pixels, so one pixel of difference is accepted.
    QVERIFY(qAbs(left->geometry().center().x() - group.center().x()) <= 1);
    placeOutputMuteButtons(window_->views().pages.output, true);
    QVERIFY(left->geometry().right() < right->x());
    QVERIFY(group.contains(left->geometry()) && group.contains(right->geometry()));
    // Compares the free space on both sides. In a group spanning 0 to 99, a left button at x = 20
    // and a right button ending at 79 leave 20 px each.
    QVERIFY(qAbs((left->x() - group.left()) - (group.right() - right->geometry().right())) <= 1);
  }

  // Pictures of every page, for people to look at.
  void screenshots() {
    auto* pages = find<QTabWidget>(QStringLiteral("FormPageItem"));
    auto* effects = find<QTabWidget>(QStringLiteral("EffPageControl"));
    QVERIFY(pages && effects);
    // effectSheet is the tab inside the effects page, or -1 when the sheet has none to choose.
    // Echo and reverb share sheet 2 and differ only there.
    struct Shot {
      const char* file;
      int sheet;
      int effectSheet;
    };
    const Shot shots[] = {{"page-music", 0, -1},     {"page-microphone", 1, -1}, {"page-echo", 2, 0},
                          {"page-reverb", 2, 1},     {"page-output", 3, -1},     {"page-hidden-eq", 4, -1},
                          {"page-dynamic-eq", 8, -1}};
    const QString folder = OutputFolder();
    // The first pass takes the captions as they start, in Chinese; the second switches to language
    // 0 and adds "-en" to the file names, so neither pass overwrites the other's pictures.
    for (const bool english : {false, true}) {
      if (english) rig_->program().languageSwitch.SwitchLanguage(0);
      for (const Shot& shot : shots) {
        pages->setCurrentIndex(shot.sheet);
        if (shot.effectSheet >= 0) effects->setCurrentIndex(shot.effectSheet);
        // Handles the events queued by the tab change before the window is grabbed, so the picture
        // shows the page just chosen.
        QCoreApplication::processEvents();
        const QImage image = window_->grab().toImage();
        QVERIFY(!image.isNull());
        const QString file = folder + QLatin1Char('/') + QLatin1String(shot.file) +
                             (english ? QStringLiteral("-en") : QString());
        QVERIFY(image.save(file + QStringLiteral(".png")));
        // The page sheet itself as well, at full size, for a closer look.
        QWidget* sheet = pages->currentWidget();
        // The sheet's picture is enlarged to twice its size: 400 by 300 becomes 800 by 600.
        QVERIFY(sheet->grab().toImage().scaled(sheet->size() * 2).save(file + QStringLiteral("-sheet.png")));
      }
    }
    // Puts the shared window back to language 1, the Chinese captions.
    rig_->program().languageSwitch.SwitchLanguage(1);
  }
};

// Supplies main() with the application object that qApp and the widgets need. The .moc file is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestPages)
#include "tst_pages.moc"
