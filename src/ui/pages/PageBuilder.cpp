// The contents of the page sheets, built from tables of groups and rows; each page's EQ is one band strip.
#include "ui/pages/PageBuilder.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QSlider>
#include <QTabWidget>
#include <QToolButton>
#include <QWidget>
#include <string>
#include <vector>

#include "model/PageSelection.h"
#include "model/ParameterMap.h"
#include "ui/ControlData.h"
#include "ui/ControlRegistry.h"
#include "ui/pages/BandStrip.h"
#include "ui/pages/ControlFactory.h"

namespace sonexa::ui {

namespace {

// Rows of the parameter groups beside the band strips.
constexpr int kRowHeight = 20;
// Default distance between row tops: a 20 pixel row and a 2 pixel gap. A group can bring its own
// pitch, as the music page (24) and the echo page (21) do.
constexpr int kRowPitch = 22;
// Top of the first row in a group with a title, leaving space for the title text. An untitled
// frame starts at kUntitledTop instead.
constexpr int kTitledTop = 17;
constexpr int kUntitledTop = 6;
// Free space left of the captions and right of the last control in a group.
constexpr int kMargin = 6;
constexpr int kPaneWidth = 60;  // fits "Atk x 32" and "20600Hz"
constexpr int kButtonWidth = 22;

// Selects the layout branch in BuildGroup. That switch has no default, so a row of a new kind
// would get its caption but no control until a case is added.
enum class RowKind { Slider, Edit, Combo, Filter };

// One row of a group: a caption and its control (a track bar with its pane, an edit with its spin buttons,
// a combo box, or a filter's type box followed by its frequency bar and pane), optionally followed by a
// phase button.
struct Row {
  RowKind kind;
  std::string caption;  // objectName of the caption label
  const char* chinese;
  const char* english;
  // Only the main control is named. A slider's pane name is derived with PaneNameFor, and an
  // edit's spin buttons are looked up in the bindings.
  const char* control;
  // It has two meanings, so code that looks for phase buttons must test the kind too. A Filter row
  // has to set it, because its bar and pane are both built from this name.
  const char* button = nullptr;  // phase button at the right end (Slider), frequency bar (Filter)
};

// The page tables fill this by position, so the order of the fields is part of their format; pitch
// and firstRowTop stay last because most tables leave them out.
struct Group {
  const char* name;
  const char* chinese;  // empty: an untitled frame
  const char* english;
  // Position within the page widget. The rows are laid out relative to the group itself.
  QRect rect;
  // Also fixes where the controls begin: margin 6, plus this width, plus 4. A width of 72 puts
  // them at x 82.
  int captionWidth;
  std::vector<Row> rows;
  int pitch = kRowPitch;
  int firstRowTop = -1;  // top of the first row; -1: right under the title
};

QString Utf8(const char* text) {
  return QString::fromUtf8(text);
}

// Height that fits the rows exactly when they start at the default top. Two rows of pitch 24 under
// a title need 17 + 48 + 3 = 68 pixels. The pitch passed here must match the group's own pitch.
int GroupHeight(bool titled, int rows, int pitch = kRowPitch) {
  return (titled ? kTitledTop : kUntitledTop) + rows * pitch + 3;
}

// A phase symbol for the phase buttons, drawn once.
QIcon PhaseIcon() {
  // Built on the first call and not at program start, because a QPixmap needs the running GUI
  // application.
  static const QIcon icon = [] {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(235, 235, 235), 3));
    painter.drawEllipse(QRectF(7, 7, 18, 18));
    painter.drawLine(QPointF(6, 26), QPointF(26, 6));
    return QIcon(pixmap);
  }();
  return icon;
}

// Dereferences the control at once, so row tables may only name controls the parameter map
// describes; createControl returns nullptr for others.
QWidget* Place(QWidget* control, const QRect& geometry) {
  control->setGeometry(geometry);
  return control;
}

// The spin buttons bound beside an edit, or an empty name.
std::string SpinButtonsOf(const std::string& edit) {
  // Takes the address of the edit's Primary binding and searches for an Extra binding with the
  // same address, whose control is the spin button pair. When one Primary binding has no partner,
  // the search goes on with the next.
  for (const auto& binding : ParameterMapBindings()) {
    if (binding.control != edit || binding.table != BindingTable::Primary) continue;
    for (const auto& other : ParameterMapBindings()) {
      if (other.address == binding.address && other.table == BindingTable::Extra) return other.control;
    }
  }
  return {};
}

// Creates the frame, then walks the rows from top to bottom. In each row the right edge is settled
// first, then the fixed-width parts, and the bar or box takes what is left. Every widget becomes a
// child of the frame, so disabling or moving the frame affects the whole group.
QGroupBox* BuildGroup(ControlRegistry& registry, QWidget* sheet, const Group& group) {
  QGroupBox* box = createGroup(registry, sheet, Utf8(group.name), Utf8(group.chinese), Utf8(group.english));
  const bool titled = group.chinese[0] != '\0';
  box->setProperty("titled", titled);
  box->setGeometry(group.rect);
  const int controlLeft = kMargin + group.captionWidth + 4;
  // A first row top of 0 is a valid choice; only negative values select the default.
  int top = group.firstRowTop >= 0 ? group.firstRowTop : (titled ? kTitledTop : kUntitledTop);
  bool phaseColumn = false;
  // Must be known before the first row is placed. In the echo levels group only two of seven rows
  // have a phase button, yet all seven panes move left by 26 pixels to stay in one column.
  for (const Row& row : group.rows) phaseColumn = phaseColumn || (row.button && row.kind == RowKind::Slider);
  for (const Row& row : group.rows) {
    QLabel* caption = createCaption(registry, box, QString::fromStdString(row.caption), Utf8(row.chinese),
                                    Utf8(row.english));
    // Trimming first separates two cases: "  Key \ncontrol" has a break between words and needs
    // two lines, while "Threshold\n" only ends in one and stays a single line. A two-line caption
    // grows by 6 pixels above and below, so it stays centred on its row.
    const bool twoLines = QString::fromUtf8(row.english).trimmed().contains(QLatin1Char('\n'));
    caption->setGeometry(kMargin, twoLines ? top - 6 : top, group.captionWidth,
                         twoLines ? kRowHeight + 12 : kRowHeight);
    // A caption whose other text ends in a line break keeps its first line in view.
    const bool trailingBreak = QString::fromUtf8(row.english).endsWith(QLatin1Char('\n'));
    caption->setAlignment(Qt::AlignLeft | (trailingBreak ? Qt::AlignTop : Qt::AlignVCenter));

    // Rows of a group with phase buttons keep their panes in one column.
    int right = group.rect.width() - kMargin - (phaseColumn ? kButtonWidth + 4 : 0);
    // The kind is tested as well because a Filter row keeps its frequency bar in the same field.
    // The button starts 4 pixels after the pane and ends at the group's right margin.
    if (row.button && row.kind == RowKind::Slider) {
      auto* button = qobject_cast<QToolButton*>(createControl(registry, row.button, box));
      button->setIcon(PhaseIcon());
      // Replaces the role createControl gave the button, so it is styled as a phase button.
      button->setProperty("role", QStringLiteral("phase"));
      Place(button, QRect(right + 4, top, kButtonWidth, kRowHeight));
    }
    switch (row.kind) {
      case RowKind::Slider: {
        // The bar fills the space between caption and pane. In a group 300 wide with 78 pixel
        // captions and no phase buttons, the pane covers 234 to 294 and the bar starts at 88 with
        // a width of 142.
        const std::string pane = PaneNameFor(row.control);
        Place(createControl(registry, pane, box), QRect(right - kPaneWidth, top, kPaneWidth, kRowHeight));
        Place(createControl(registry, row.control, box),
              QRect(controlLeft, top, right - kPaneWidth - 4 - controlLeft, kRowHeight));
        break;
      }
      case RowKind::Edit: {
        const std::string spin = SpinButtonsOf(row.control);
        Place(createControl(registry, row.control, box), QRect(controlLeft, top, 58, kRowHeight));
        // An edit without bound spin buttons simply stands alone.
        if (!spin.empty())
          Place(createControl(registry, spin, box), QRect(controlLeft + 59, top, 16, kRowHeight));
        break;
      }
      case RowKind::Combo:
        Place(createControl(registry, row.control, box),
              QRect(controlLeft, top, right - controlLeft, kRowHeight));
        break;
      case RowKind::Filter: {
        // The type box has a fixed width and the bar gets the rest. With 36 pixel captions the bar
        // starts at 170, so the group must be wider than 240 pixels for the bar to have any width.
        constexpr int kBoxWidth = 118;
        Place(createControl(registry, row.control, box), QRect(controlLeft, top, kBoxWidth, kRowHeight));
        const std::string pane = PaneNameFor(row.button);
        Place(createControl(registry, pane, box), QRect(right - kPaneWidth, top, kPaneWidth, kRowHeight));
        const int barLeft = controlLeft + kBoxWidth + 6;
        Place(createControl(registry, row.button, box),
              QRect(barLeft, top, right - kPaneWidth - 4 - barLeft, kRowHeight));
        break;
      }
    }
    // Advances by the group's own pitch, which must be the one its height was computed with, or
    // the last row is cut off or leaves a gap.
    top += group.pitch;
  }
  return box;
}

// A page's content area inside its sheet.
QWidget* PageArea(QWidget* sheet, const QString& name, const QRect& rect) {
  auto* area = new QWidget(sheet);
  area->setObjectName(name);
  area->setProperty("role", QStringLiteral("page"));
  // Set before any content exists, because the page builders read the width and height of the area
  // straight away.
  area->setGeometry(rect);
  return area;
}

// Width a strip takes: its row captions and the band panels in view.
int StripWidth(const EqStripLayout& strip) {
  // A strip without a scroll bar name shows all its bands, and visibleBands counts only for one
  // that scrolls. The page layouts reserve exactly this width.
  const int shown = strip.scrollBar.empty() ? strip.bandCount : strip.visibleBands;
  return kRowCaptionWidth + shown * kBandPanelWidth;
}

// The strip at the right end of a page; returns its left edge.
int BuildStripAtRight(ControlRegistry& registry, const EqStripLayout& strip, QWidget* page, PagesView& view) {
  // The page must already have its final size. The returned edge tells the caller how much width
  // remains for its parameter groups.
  const int left = page->width() - StripWidth(strip);
  const BandStripParts parts =
      buildBandStrip(registry, strip, page, QRect(left, 0, StripWidth(strip), page->height()));
  // Filed under the strip's block number. A strip with all bands in view has no scroll bar and
  // leaves the map untouched.
  if (parts.scrollBar) view.stripScrollBars[strip.block] = parts.scrollBar;
  return left;
}

// High-pass and low-pass rows, one row per control.
std::vector<Row> CrossoverRows(const char* prefix, const char* hpBox, const char* hpBar, const char* lpBox,
                               const char* lpBar, const char* lpTypeChinese) {
  // Caption names are the page prefix plus a role, so "Mic" gives "MicHPTypeCaption"; each page
  // needs its own prefix to keep them distinct. The control names are passed in full because they
  // follow no common pattern, as "MicHPFreBar" and "MainMusHPFreBar" show.
  const auto name = [prefix](const char* role) { return std::string(prefix) + role; };
  return {{RowKind::Combo, name("HPTypeCaption"), "高通", "HPF", hpBox},
          {RowKind::Slider, name("HPFreCaption"), "高通", "HP", hpBar},
          {RowKind::Combo, name("LPTypeCaption"), lpTypeChinese, "LPF", lpBox},
          {RowKind::Slider, name("LPFreCaption"), " 低通", "LP", lpBar}};
}

// High-pass and low-pass rows, type box and frequency of a filter on one row.
std::vector<Row> CompactCrossoverRows(const char* prefix, const char* hpBox, const char* hpBar,
                                      const char* lpBox, const char* lpBar, const char* lpChinese = " 低通") {
  // The frequency bar goes into the button field of the Filter row. This gives two rows instead of
  // the four of CrossoverRows, and the group height must be computed to match.
  const auto name = [prefix](const char* role) { return std::string(prefix) + role; };
  return {{RowKind::Filter, name("HPCaption"), "高通", "HPF", hpBox, hpBar},
          {RowKind::Filter, name("LPCaption"), lpChinese, "LPF", lpBox, lpBar}};
}

constexpr int kGap = 6;   // between columns
constexpr int kVGap = 4;  // between stacked groups

// The band strip is built first because its left edge decides the width of everything else. The
// groups are then stacked downwards, each top derived from the height of the one before, and the
// last takes the remaining height.
void BuildMusicPage(ControlRegistry& registry, QWidget* sheet, const QRect& rect, PagesView& view) {
  QWidget* page = PageArea(sheet, QStringLiteral("MusPage"), rect);
  // The strip pointer is dereferenced directly, so the block number given here must be one the
  // parameter map has a strip for. The other page builders rely on the same rule.
  const int stripLeft = BuildStripAtRight(registry, *EqStripForBlock(0), page, view);
  const int width = stripLeft - kGap;
  // The division rounds down, and the right column later takes the remainder: a width of 301 gives
  // 147 on the left and 301 - 147 - 6 = 148 on the right.
  const int column = (width - kGap) / 2;
  constexpr int kPitch = 24;
  const int crossoverHeight = GroupHeight(true, 2, kPitch);
  BuildGroup(
      registry, page,
      {"MusLHPGroup", "高低通", "HP/LP", QRect(0, 0, width, crossoverHeight), 36,
       CompactCrossoverRows("Mus", "MusHPTypeBox", "MusHPFREBar", "MusLPTypeBox", "MusLPFREBar", "低通"),
       kPitch});
  // The filter group is 68 pixels high, so this row of groups starts at 72. It is 92 high, which
  // puts the key group at 168.
  const int inputTop = crossoverHeight + kVGap;
  const int inputHeight = GroupHeight(true, 3, kPitch);
  BuildGroup(registry, page,
             {"MusInputGroup",
              "输入",
              "Input",
              QRect(0, inputTop, column, inputHeight),
              62,
              {{RowKind::Edit, "MusGain1Label", "输入1音量", "In1 Vol", "MusGain1Edit"},
               {RowKind::Edit, "MusGain2Label", "输入2音量", "In2 Vol", "MusGain2Edit"},
               {RowKind::Edit, "MusGain3Label", "光纤音量", "OPTI Vol", "MusGain3Edit"}},
              kPitch});
  // Has two rows but uses the height computed for three, so its frame ends level with the input
  // group beside it.
  BuildGroup(registry, page,
             {"MusInputSelectGroup",
              "输入设置",
              "Input Setup",
              QRect(column + kGap, inputTop, width - column - kGap, inputHeight),
              72,
              {{RowKind::Combo, "SysInputLabel", "输入选择", "Input", "SysInputBox"},
               {RowKind::Combo, "SysMusInputLevelLabel", "模拟增益", "Analog Gain", "SysMusInputLevelBox"}},
              kPitch});
  // The key group reaches to the bottom of the page and centres its single row: in a height of 60
  // the row starts at 20.
  const int keyTop = inputTop + inputHeight + kVGap;
  BuildGroup(registry, page,
             {"MusKeyGroup",
              "",
              "",
              QRect(0, keyTop, width, page->height() - keyTop),
              72,
              {{RowKind::Slider, "MusPitchLabel", "变调", "  Key \ncontrol", "MusPitchBar"}},
              kRowPitch,
              (page->height() - keyTop - kRowHeight) / 2});
}

// Two equal columns share the space left of the strip, with one gap between them and one before
// the strip. The left column holds levels and filters, the right one the noise gate above the
// limiter.
void BuildMicrophonePage(ControlRegistry& registry, QWidget* sheet, const QRect& rect, PagesView& view) {
  QWidget* page = PageArea(sheet, QStringLiteral("MicPage"), rect);
  const int stripLeft = BuildStripAtRight(registry, *EqStripForBlock(2), page, view);
  const int column = (stripLeft - 2 * kGap) / 2;
  // The untitled frame with two rows is 6 + 44 + 3 = 53 pixels high, so the filter group below
  // starts at 57.
  const int inputHeight = GroupHeight(false, 2);
  BuildGroup(registry, page,
             {"MicInputGroup",
              "",
              "",
              QRect(0, 0, column, inputHeight),
              78,
              {{RowKind::Slider, "MicInputGainLabel", "输入电平", "Input Level", "MicInputGainBar"},
               {RowKind::Slider, "MicFBELabel", "啸叫抑制", "Feedback", "MicFBEBar"}}});
  BuildGroup(
      registry, page,
      {"MicLHPGroup", "高低通", "HP/LP", QRect(0, inputHeight + kVGap, column, GroupHeight(true, 4)), 30,
       CrossoverRows("Mic", "MicHPTypeBox", "MicHPFreBar", "MicLPTypeBox", "MicLPFreBar", " 低通")});
  const int noiseHeight = GroupHeight(true, 3);
  // This group and the limiter are kept in the view so they can be reached after building; the two
  // groups of the left column are not.
  view.microphone.noiseGroup = BuildGroup(
      registry, page,
      {"AdvGroupBox16",
       "麦克风A噪声门",
       "Mic A Noise",
       QRect(column + kGap, 0, column, noiseHeight),
       78,
       {{RowKind::Slider, "MicNoiseLevelLabel", "启动电平", "Threshold\n", "MicNoiseLevelBar"},
        {RowKind::Slider, "MicNoiseAttackLabel", "启动时间", "Attack Time", "MicNoiseAttackBar"},
        {RowKind::Slider, "MicNoiseReleaseLabel", "释放时间", "Release Time", "MicNoiseReleaseBar"}}});
  view.microphone.limiterGroup = BuildGroup(
      registry, page,
      {"AdvGroupBox1",
       "麦克风A压限",
       "MIC A Limit",
       QRect(column + kGap, noiseHeight + kVGap, column, GroupHeight(true, 4)),
       78,
       {{RowKind::Slider, "MicRmsLevelLabel", "压限启动电平", "Limit Level", "MicRmsLevelBar"},
        {RowKind::Slider, "MicRmsAttackLabel", "压限启动时间", "Attack Time", "MicRmsAttackBar"},
        {RowKind::Slider, "MicRmsReleaseLabel", "压限释放时间", "Release Time", "MicRmsReleaseBar"},
        {RowKind::Slider, "MicRmsRatioLabel", "压缩比例", "Ratio", "MicRmsRatioBar"}}});
}

void BuildEchoPage(ControlRegistry& registry, QWidget* sheet, const QRect& rect, PagesView& view) {
  QWidget* page = PageArea(sheet, QStringLiteral("EchoPage"), rect);
  const int stripLeft = BuildStripAtRight(registry, *EqStripForBlock(4), page, view);
  const int width = stripLeft - kGap;
  // Tighter than the default pitch: seven rows need 156 pixels instead of 163, which leaves more
  // height for the filter group below. The rows and the height must use the same value.
  constexpr int kPitch = 21;
  const int levelsHeight = GroupHeight(false, 7, kPitch);
  BuildGroup(registry, page,
             {"EchoGroup",
              "",
              "",
              QRect(0, 0, width, levelsHeight),
              96,
              {{RowKind::Slider, "EchoEffLevelLabel", "回声音量", "Echo Effect Vol", "EchoEffLevelBar",
                "EchoEffPhaseBtn"},
               {RowKind::Slider, "EchoDirectLevelLabel", "回声直达声", "Echo Direct Vol",
                "EchoDirectLevelBar", "EchoDirectPhaseBtn"},
               {RowKind::Slider, "EchoPreDelayLabel", "回声预延时", "Echo Pre-Delay", "EchoPreDelayBar"},
               {RowKind::Slider, "EchoTimeLabel", "回声延时", "Echo Delay", "EchoTimeBar"},
               {RowKind::Slider, "EchoRepeatLabel", "回声重复比率", "Echo Repeat", "EchoRepeatBar"},
               {RowKind::Slider, "EchoRPreDelayLabel", "右通道预延时", "Right Pre-delay", "EchoRPreDelayBar"},
               {RowKind::Slider, "EchoRTimeLabel", "右通道延时", "Right delay", "EchoRTimeBar"}},
              kPitch});
  BuildGroup(
      registry, page,
      {"EchoLHPGroup", "回声高低通", "", QRect(0, levelsHeight + kVGap, width, GroupHeight(true, 2)), 36,
       CompactCrossoverRows("Echo", "EchoHPTypeBox", "EchoHPFreBar", "EchoLPTypeBox", "EchoLPFreBar")});
}

// Arranged like the echo page, with the default pitch. The four level rows take 97 pixels, so the
// filter group starts at 101.
void BuildReverbPage(ControlRegistry& registry, QWidget* sheet, const QRect& rect, PagesView& view) {
  QWidget* page = PageArea(sheet, QStringLiteral("RvbPage"), rect);
  const int stripLeft = BuildStripAtRight(registry, *EqStripForBlock(5), page, view);
  const int width = stripLeft - kGap;
  const int levelsHeight = GroupHeight(false, 4);
  BuildGroup(registry, page,
             {"RvbGroup",
              "",
              "",
              QRect(0, 0, width, levelsHeight),
              96,
              {{RowKind::Slider, "RvbEffLevelLabel", "混响音量", "Echo Effect Vol", "RvbEffLevelBar",
                "RvbEffPhaseBtn"},
               {RowKind::Slider, "RvbDirectLevelLabel", "混响直达声", "Rvb Direct Vol", "RvbDirectLevelBar",
                "RvbDirectPhaseBtn"},
               {RowKind::Slider, "RvbPreDelayLabel", "混响预延时", "Rvb PreDelay", "RvbPreDelayBar"},
               {RowKind::Slider, "RvbTimeLabel", "混响时间", "Rvb Time", "RvbTimeBar"}}});
  BuildGroup(
      registry, page,
      {"RvbLHPGroup", "混响高低通", "Rvb LHP ", QRect(0, levelsHeight + kVGap, width, GroupHeight(true, 2)),
       36, CompactCrossoverRows("Rvb", "RvbHPTypeBox", "RvbHPFreBar", "RvbLPTypeBox", "RvbLPFreBar")});
}

// Fills view.output along the way, because other code changes parts of this page later. The delay
// group is the one that must exist before the lookups by name near the middle of the function.
void BuildOutputPage(ControlRegistry& registry, QWidget* sheet, const QRect& rect, PagesView& view) {
  QWidget* page = PageArea(sheet, QStringLiteral("MainPage"), rect);
  const EqStripLayout& strip = *EqStripForBlock(6);

  // The band strip sits in its own group, which the automatic mode disables as a whole.
  QGroupBox* stripGroup = createGroup(registry, page, QStringLiteral("AdvGroupBox21"), QString(), QString());
  stripGroup->setProperty("titled", false);
  // The group is 8 pixels wider than the strip, and the strip sits 4 pixels in from each side, so
  // the frame stays visible around it.
  stripGroup->setGeometry(page->width() - StripWidth(strip) - 8, 0, StripWidth(strip) + 8, page->height());
  const BandStripParts parts =
      buildBandStrip(registry, strip, stripGroup, QRect(4, 4, StripWidth(strip), page->height() - 8));
  if (parts.scrollBar) view.stripScrollBars[strip.block] = parts.scrollBar;
  OutputPageView& output = view.output;
  output.stripGroup = stripGroup;

  // Measured from the strip group's left edge, so that group must have its geometry by now.
  const int column = (stripGroup->x() - 2 * kGap) / 2;
  const int mixerHeight = GroupHeight(true, 5);
  output.mixerGroup = BuildGroup(registry, page,
                                 {"AdvGroupBox6",
                                  "混音",
                                  "Mixer",
                                  QRect(0, 0, column, mixerHeight),
                                  84,
                                  {{RowKind::Slider, "MainMusLevelLabel", "音乐电平", "Music Level",
                                    "MainMusLevelBar", "MainMusPhaseBtn"},
                                   {RowKind::Slider, "MainMicLevelLabel", "麦克风电平", "Mic Level",
                                    "MainMicLevelBar", "MainMicPhaseBtn"},
                                   {RowKind::Slider, "MainEchoALevelLabel", "回声A效果电平", "EchoA Level",
                                    "MainEchoALevelBar", "MainEchoAPhaseBtn"},
                                   {RowKind::Slider, "MainEchoBLevelLabel", "回声B效果电平", "EchoB Level",
                                    "MainEchoBLevelBar", "MainEchoBPhaseBtn"},
                                   {RowKind::Slider, "MainRvbLevelLabel", "混响效果电平", "Rvb Effect Vol",
                                    "MainRvbLevelBar", "MainRvbPhaseBtn"}}});
  QGroupBox* delays =
      BuildGroup(registry, page,
                 {"OutDelayGroup",
                  "",
                  "",
                  QRect(0, mixerHeight + kVGap, column, page->height() - mixerHeight - kVGap),
                  84,
                  {{RowKind::Slider, "OutLDelayLabel", "左通道延时 ", "Left Delay", "MainLdelayBar"},
                   {RowKind::Slider, "Label157", "右通道延时 ", "Right Delay", "MainRdelayBar"}}});
  // Just below the two delay rows: 6 + 44 + 2 = 52.
  const int muteTop = kUntitledTop + 2 * kRowPitch + 2;
  const char* mutes[2] = {"MainLmuteBtn", "MainRmuteBtn"};
  const char* texts[2] = {"左静音", "右静音"};
  // Creates left before right, so index 0 fills leftMute and index 1 rightMute. The names and
  // texts are parallel arrays in that order.
  for (int k = 0; k < 2; ++k) {
    auto* mute = qobject_cast<QToolButton*>(createControl(registry, mutes[k], delays));
    mute->setText(Utf8(texts[k]));
    mute->setProperty("role", QStringLiteral("mute"));
    // Both buttons start at x 0 and overlap until placeOutputMuteButtons spreads them; only the
    // height and the top are final here.
    mute->setGeometry(0, muteTop, 96, 24);
    (k == 0 ? output.leftMute : output.rightMute) = mute;
  }
  // These controls were created by the rows of the delay group, so the lookups work only after
  // that group is built.
  output.rightDelayBar = registry.get<QSlider>("MainRdelayBar");
  output.rightDelayPane = registry.get<QLabel>("MainRdelayPane");
  output.leftDelayLabel = registry.get<QLabel>("OutLDelayLabel");
  output.rightDelayLabel = registry.get<QLabel>("Label157");

  const int limiterHeight = GroupHeight(true, 4);
  output.limiterGroup = BuildGroup(
      registry, page,
      {"OutLimiteGroup",
       "主输出压限",
       "Limit",
       QRect(column + kGap, 0, column, limiterHeight),
       84,
       {{RowKind::Slider, "OutRmsLevelLabel", "压限启动电平", "Limit Level", "MainRmsLevelBar"},
        {RowKind::Slider, "OutRmsAttackLabel", "压限启动时间", "Attack Time", "MainRmsAttackBar"},
        {RowKind::Slider, "OutRmsReleaseLabel", "压限释放时间", "Release Time", "MainRmsReleaseBar"},
        {RowKind::Slider, "OutRmsRatioLabel", "压缩比例", "Ratio", "MainRmsRatioBar"}}});
  output.crossoverGroup =
      BuildGroup(registry, page,
                 {"OutLHPGroup", "主输出分频", "HP/LP",
                  QRect(column + kGap, limiterHeight + kVGap, column, GroupHeight(true, 4)), 30,
                  CrossoverRows("Out", "MainHPTypeBox", "MainMusHPFreBar", "MainLPTypeBox", "MainMusLPFreBar",
                                " 低通")});
}

// Holds nothing but the band strip. The left edge kept free for the variant tabs is already part
// of the rectangle passed in.
void BuildHiddenPage(ControlRegistry& registry, QWidget* sheet, const QRect& rect, PagesView& view) {
  QWidget* page = PageArea(sheet, QStringLiteral("HintPage"), rect);
  BuildStripAtRight(registry, *EqStripForBlock(25), page, view);
}

// Gives each band its own frame instead of a scrolling strip: work type buttons at the top, the
// common band panel below at the left, and the four dynamics rows beside it.
void BuildDynamicEqPage(ControlRegistry& registry, QWidget* sheet, const QRect& rect) {
  QWidget* page = PageArea(sheet, QStringLiteral("DEQPage"), rect);
  const EqStripLayout& strip = *EqStripForBlock(1);
  // Room for three frames and the two gaps between them. The loop runs over the strip's band
  // count, so the divisor has to agree with it.
  const int width = (page->width() - 2 * kGap) / 3;
  for (int band = 0; band < strip.bandCount; ++band) {
    // Names of captions and frames count bands from 1, while BandControlName and buildBandPanel
    // take the band counted from 0.
    const QString n = QString::number(band + 1);
    QGroupBox* group = createGroup(registry, page, QStringLiteral("DEQBandGroup") + n, QString(), QString());
    group->setProperty("titled", false);
    group->setGeometry(band * (width + kGap), 0, width, page->height());

    QLabel* workType = createCaption(registry, group, QStringLiteral("DEQWorkTypeLabel") + n,
                                     QStringLiteral("动态均衡工作类型"), QStringLiteral("DEQ Work Type"));
    workType->setGeometry(kMargin, kMargin, 104, 24);
    // The order must follow the items of the DynamicTrigger list, because the same index picks the
    // button, its text and its tag.
    const std::string buttons[3] = {"DEQTYpeOffBtn", "DEQTYpeBelowBtn", "DEQTYpeAboveBtn"};
    const auto& texts = ItemTexts(ItemList::DynamicTrigger);
    const int buttonLeft = kMargin + 108;
    // Leaves out two gaps of 2 pixels. In a frame 340 wide the buttons start at 114 and are 72
    // wide each, so the last one ends at 334, the right margin.
    const int buttonWidth = (width - buttonLeft - kMargin - 4) / 3;
    for (int k = 0; k < 3; ++k) {
      auto* button =
          qobject_cast<QToolButton*>(createControl(registry, BandControlName(buttons[k], band), group));
      button->setText(QString::fromStdString(texts[static_cast<size_t>(k)]));
      setTag(button, k);  // the trigger type the button selects
      button->setGeometry(buttonLeft + k * (buttonWidth + 2), kMargin, buttonWidth, 24);
    }
    // The trigger type box holds the value; the three buttons above show and change it.
    QWidget* typeBox = createControl(registry, BandControlName("DEQTypeBox", band), group);
    // Covers exactly the area of the three buttons and their gaps, so it must stay hidden for them
    // to be seen and clicked.
    typeBox->setGeometry(buttonLeft, kMargin, 3 * buttonWidth + 4, 24);
    typeBox->hide();

    // The buttons end at 30, which leaves 8 pixels above the panel.
    const int panelTop = 38;
    // The captions get the same top as the panel, which is what lines them up with its rows. The
    // band number as suffix keeps the three caption columns apart in name.
    buildBandRowCaptions(registry, strip, group, QPoint(2, panelTop), kRowCaptionWidth, n);
    QWidget* panel = buildBandPanel(registry, strip, band, group, page->height() - panelTop - kMargin);
    panel->move(2 + kRowCaptionWidth, panelTop);

    // Read after the panel has been moved, since its geometry is relative to the frame.
    // QRect::right() is the last pixel inside, so 7 pixels stay free.
    const int left = panel->geometry().right() + 8;
    auto* dynamics = new QWidget(group);
    dynamics->setObjectName(QStringLiteral("DEQDynamics") + n);
    // Shifted so that the rows line up with the panel: the widget starts at 38 + 18 - 6 = 50 and
    // its first row at 56, level with the type row. The pitch of 22 then matches the frequency,
    // gain and Q rows at 40, 62 and 84.
    dynamics->setGeometry(left, panelTop + BandRows::kType - kUntitledTop, width - left - 4,
                          GroupHeight(false, 4));
    // The bars, both wordings and the caption names are parallel arrays, so a row must be moved or
    // added in all of them together.
    const std::string bars[4] = {"DEQRmsLevelBar", "DEQRmsAttackBar", "DEQRmsReleaseBar", "DEQRmsRatioBar"};
    const char* chinese[4] = {"压限启动电平", "压限启动时间", "压限释放时间", "压缩比例"};
    const char* english[4] = {"Limit Level", "Attack Time", "Release Time", "Ratio"};
    const char* captions[4] = {"DEQRmsLevelLabel", "DEQRmsAttackLabel", "DEQRmsReleaseLabel",
                               "DEQRmsRatioLabel"};
    for (int k = 0; k < 4; ++k) {
      const int top = kUntitledTop + k * kRowPitch;
      QLabel* caption = createCaption(registry, dynamics, QString::fromLatin1(captions[k]) + n,
                                      Utf8(chinese[k]), Utf8(english[k]));
      caption->setGeometry(0, top, 74, kRowHeight);
      // The band goes into the bar name first and the pane name is derived from that, so each band
      // gets its own pair.
      const std::string bar = BandControlName(bars[k], band);
      Place(createControl(registry, PaneNameFor(bar), dynamics),
            QRect(dynamics->width() - kPaneWidth, top, kPaneWidth, kRowHeight));
      // Ends 4 pixels before the pane: it starts at 78 and is 142 narrower than the widget, while
      // the pane starts 60 pixels from the right edge.
      Place(createControl(registry, bar, dynamics),
            QRect(78, top, dynamics->width() - kPaneWidth - 82, kRowHeight));
    }
  }
}

// Inner rectangle of a sheet of `size` that a page fills, leaving a small margin.
QRect PageRect(QSize size, int left = 0) {
  // A sheet that has not been laid out yet reports a small size, so widths up to 200 and heights
  // up to 150 are replaced by the standard page size, each on its own.
  const int width = size.width() > 200 ? size.width() : kPageWidth;
  const int height = size.height() > 150 ? size.height() : kPageHeight;
  // Keeps 2 pixels free on every side, plus the left inset. A sheet of 900 by 500 with an inset of
  // 60 gives x 62, y 2, width 836 and height 496.
  return QRect(left + 2, 2, width - left - 4, height - 4);
}

}  // namespace

// One main sheet and one effect sheet stand for all their siblings, so buildSheetContents can lay
// out a sheet whose own size is not yet settled. The sizes must be taken once the music sheet has
// its real size.
PageSheetSizes pageSheetSizes(const PageSheetsView& sheets) {
  return {sheets.pages->widget(kSheetMusic)->size(), sheets.effectPages->widget(0)->size()};
}

BuiltControls buildShownPageContents(ControlRegistry& registry, const PageSheetsView& sheets, QWidget* window,
                                     PagesView& view) {
  // The number of controls before building marks where the new ones begin; this relies on the
  // registry keeping them in the order they were added.
  const qsizetype first = registry.controls().size();
  // The hidden edit that stands for "no edit box" and fills reserved slots.
  QWidget* placeholder = createControl(registry, kPlaceholderEdit, window);
  // Outside the window's visible area as well as hidden, so it cannot cover anything. It belongs
  // to the window and not to a sheet, which makes it available before the other sheets are built.
  placeholder->setGeometry(-200, -200, 40, 20);
  placeholder->hide();
  QWidget* music = sheets.pages->widget(kSheetMusic);
  BuildMusicPage(registry, music, PageRect(music->size()), view);
  return registry.controls().mid(first);
}

// Builds one sheet on demand and returns only the controls this call added. It does not check for
// earlier contents, so the caller has to build each sheet once; a repeated call would add a second
// set of widgets with the same names.
BuiltControls buildSheetContents(ControlRegistry& registry, const PageSheetsView& sheets, int index,
                                 int hiddenPageLeft, const PageSheetSizes& sizes, PagesView& view) {
  const qsizetype first = registry.controls().size();
  const auto sheet = [](QTabWidget* pages, int i) { return pages->widget(i); };
  switch (index) {
    case kSheetMicrophone:
      BuildMicrophonePage(registry, sheet(sheets.pages, kSheetMicrophone), PageRect(sizes.page), view);
      break;
    // One index builds both effect pages together, using the effect sheet size because these pages
    // sit in the inner tab widget.
    case kSheetEffect:
      BuildEchoPage(registry, sheet(sheets.effectPages, 0), PageRect(sizes.effect), view);
      BuildReverbPage(registry, sheet(sheets.effectPages, 1), PageRect(sizes.effect), view);
      break;
    case kSheetOutput:
      BuildOutputPage(registry, sheet(sheets.pages, kSheetOutput), PageRect(sizes.page), view);
      // The buttons still overlap after building, so they are placed here, for the case with both
      // channels shown.
      placeOutputMuteButtons(view.output, true);
      break;
    case kSheetHiddenEq:
      // The hidden-EQ page keeps its left edge free for the variant tabs.
      BuildHiddenPage(registry, sheet(sheets.pages, kSheetHiddenEq), PageRect(sizes.page, hiddenPageLeft), view);
      break;
    case kSheetDynamicEq:
      BuildDynamicEqPage(registry, sheet(sheets.pages, kSheetDynamicEq), PageRect(sizes.page));
      break;
    // The music sheet also ends here, as buildShownPageContents builds it. Nothing is created and
    // the returned list is empty.
    default:
      break;
  }
  return registry.controls().mid(first);
}

// Changes only the horizontal positions, so it can be called again whenever the right channel is
// shown or taken away.
void placeOutputMuteButtons(const OutputPageView& output, bool rightChannelShown) {
  QWidget* left = output.leftMute;
  QWidget* right = output.rightMute;
  // Does nothing until both buttons exist, which is the case only after the output page is built.
  if (!left || !right || !left->parentWidget()) return;
  const int width = left->parentWidget()->width();
  constexpr int kSpacing = 10;
  // Centres the pair as one block. In a group 300 wide with buttons of 96 the left one goes to
  // (300 - 96 - 10 - 96) / 2 = 49 and the right one to 155.
  if (rightChannelShown) {
    const int start = (width - left->width() - kSpacing - right->width()) / 2;
    left->move(start, left->y());
    right->move(start + left->width() + kSpacing, right->y());
  } else {
    // The left button alone is centred, at 102 in a group 300 wide. The right one is neither moved
    // nor hidden here, so hiding it is up to the caller.
    left->move((width - left->width()) / 2, left->y());
  }
}

}  // namespace sonexa::ui
