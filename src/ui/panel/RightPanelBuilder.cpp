// The right-hand panel's three sheets and every control on them, registered as they are created and
// handed back as the panel's view.
#include "ui/panel/RightPanelBuilder.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>

#include "model/ParameterImage.h"
#include "model/Registers.h"
#include "ui/ControlData.h"
#include "ui/ControlRegistry.h"
#include "ui/Style.h"
#include "ui/widgets/VolumeMark.h"

namespace sonexa::ui {

namespace {

// Block of the volume registers. Within it the panel uses indexes 0 to 2 for the current volumes,
// 3 to 8 for the start and maximum pairs and 9 for volume follow; the tables in the sheet methods
// below spell out which is whose.
constexpr int kVolumeBlock = 29;
// Top position of the volume bars, so a bar has 85 positions, 0 to 84.
constexpr int kVolumeMax = 84;

// Makes the panel's widgets and registers each in the window's registry.
class PanelBuilder {
 public:
  // Keeps references to both, so the registry and the view must outlive the builder. The sheet
  // methods write their widget pointers straight into the caller's view.
  PanelBuilder(ControlRegistry& registry, RightPanelView& view) : registry_(registry), view_(view) {}

  void mainVolumeSheet(QWidget* sheet);
  void volumeSetSheet(QWidget* sheet);
  void systemSheet(QWidget* sheet);

 private:
  // Names a widget and registers it, in that order, so that the registry can already read the
  // object name in add(). Returns the pointer with its own type, which lets the helpers wrap a new
  // expression and go on configuring the result.
  template <typename W>
  W* named(W* widget, const QString& name) {
    widget->setObjectName(name);
    registry_.add(widget);
    return widget;
  }
  QLabel* label(QWidget* parent, const QString& name, const char* text, QRect r, const char* role = nullptr);
  QLabel* pane(QWidget* parent, const QString& name, QRect r);
  QSlider* volumeBar(QWidget* parent, const QString& name, QRect r, int index, const char* role);
  QToolButton* button(QWidget* parent, const char* name, const char* text, QRect r);
  // Makes one half of a two-way switch. Both halves get the same tag, the register's address, and
  // differ in `position`, which is the value that half stands for.
  QToolButton* switchButton(QWidget* parent, const char* name, const char* text, QRect r, int tag,
                            int position);
  QLineEdit* edit(QWidget* parent, const char* name, QRect r, int maxLength, bool password);
  QGroupBox* group(QWidget* parent, const char* name, const char* title, QRect r);

  ControlRegistry& registry_;
  RightPanelView& view_;
};

// The text is decoded as UTF-8 because the captions are Chinese literals. Without a role the
// dynamic property stays unset rather than empty.
QLabel* PanelBuilder::label(QWidget* parent, const QString& name, const char* text, QRect r,
                            const char* role) {
  auto* l = named(new QLabel(QString::fromUtf8(text), parent), name);
  l->setGeometry(r);
  if (role) l->setProperty("role", QString::fromLatin1(role));
  return l;
}

// A value box that starts with text and hint both "0". That agrees with a new bar, which stands at
// 0 and has sent no valueChanged yet; later RightPanelController::showVolumeBar() writes both
// together.
QLabel* PanelBuilder::pane(QWidget* parent, const QString& name, QRect r) {
  auto* l = named(new QLabel(QStringLiteral("0"), parent), name);
  l->setGeometry(r);
  l->setAlignment(Qt::AlignCenter);
  l->setProperty("role", QStringLiteral("pane"));
  setHint(l, QStringLiteral("0"));
  return l;
}

// A volume bar carries its register address as tag and its role as hint: "0" current, "1" start,
// "2" maximum.
QSlider* PanelBuilder::volumeBar(QWidget* parent, const QString& name, QRect r, int index, const char* role) {
  auto* s = named(new QSlider(Qt::Horizontal, parent), name);
  s->setGeometry(r);
  s->setRange(0, kVolumeMax);
  // A click in the groove moves a slider by its page step, which is 10 by default; here it is a
  // single volume step.
  s->setPageStep(1);
  // Without focus the bar takes no arrow keys.
  s->setFocusPolicy(Qt::NoFocus);
  setTag(s, MakeAddress(kVolumeBlock, index));
  setHint(s, QString::fromLatin1(role));
  return s;
}

QToolButton* PanelBuilder::button(QWidget* parent, const char* name, const char* text, QRect r) {
  auto* b = named(new QToolButton(parent), QString::fromLatin1(name));
  b->setText(QString::fromUtf8(text));
  b->setGeometry(r);
  b->setProperty("bmp", true);
  b->setFocusPolicy(Qt::NoFocus);
  b->setToolButtonStyle(Qt::ToolButtonTextOnly);
  return b;
}

// The hint tells the two halves of a pair apart, since their tags are equal. The half for position
// 0 starts pressed, so a new pair shows its first choice until the register's value is shown.
QToolButton* PanelBuilder::switchButton(QWidget* parent, const char* name, const char* text, QRect r, int tag,
                                        int position) {
  QToolButton* b = button(parent, name, text, r);
  setTag(b, tag);
  setHint(b, QString::number(position));
  setButtonLook(b, position == 0 ? ButtonLook::Down : ButtonLook::Up);
  return b;
}

// A `maxLength` of 0 leaves Qt's own default limit in place.
QLineEdit* PanelBuilder::edit(QWidget* parent, const char* name, QRect r, int maxLength, bool password) {
  auto* e = named(new QLineEdit(parent), QString::fromLatin1(name));
  e->setGeometry(r);
  if (maxLength > 0) e->setMaxLength(maxLength);
  if (password) {
    e->setEchoMode(QLineEdit::Password);
    // This call replaces the whole set of hints, so the hidden-text and sensitive-data flags are
    // given again along with the digits hint.
    e->setInputMethodHints(Qt::ImhDigitsOnly | Qt::ImhHiddenText | Qt::ImhSensitiveData);
  }
  return e;
}

QGroupBox* PanelBuilder::group(QWidget* parent, const char* name, const char* title, QRect r) {
  auto* g = named(new QGroupBox(QString::fromUtf8(title), parent), QString::fromLatin1(name));
  g->setGeometry(r);
  return g;
}

// Current volumes: a card per source with its caption, value pane, bar, limit marks and the value
// label that shows a limit while its mark is dragged.
void PanelBuilder::mainVolumeSheet(QWidget* sheet) {
  // One row per volume source. The register indexes and label names follow no common pattern
  // across the sources, so they are listed instead of being computed from the prefix.
  struct Source {
    const char* prefix;   // Mus, Mic, Eff
    const char* caption;  // label text
    const char* label;    // hidden value label
    int current;          // index of the current volume
    // The maximum volume's index is this one plus 1: music 5 and 6, microphone 3 and 4, effect 7
    // and 8.
    int start;            // index of the start volume
  };
  // The row order is the source number used everywhere else: 0 music, 1 microphone, 2 effect. It
  // must match Limit::source in volumeSetSheet() and the volume keys in RightPanelController.
  static const Source kSources[] = {
      {"Mus", "音乐音量", "musLabel", 1, 5},
      {"Mic", "话筒音量", "micLabel", 0, 3},
      {"Eff", "效果音量", "EffLabel", 2, 7},
  };
  // Cards are 80 high with a gap of 12, so they start at 12, 104 and 196.
  int y = 12;
  for (std::size_t i = 0; i < std::size(kSources); ++i) {
    const Source& s = kSources[i];
    VolumeSourceView& source = view_.sources[i];
    const QString prefix = QString::fromLatin1(s.prefix);
    // The card is only a backdrop and is not registered. The controls belong to the sheet, not to
    // the card, so their coordinates are the sheet's, and being created later they are stacked
    // above it.
    auto* card = new QFrame(sheet);
    card->setObjectName(QStringLiteral("Sys%1VolCard").arg(prefix));
    card->setProperty("role", QStringLiteral("card"));
    card->setGeometry(6, y, 248, 80);
    label(sheet, QStringLiteral("Sys%1VolLabel").arg(prefix), s.caption, QRect(14, y + 7, 150, 18),
          "caption");
    source.currentPane =
        pane(sheet, QStringLiteral("Sys%1NormalVolPane").arg(prefix), QRect(206, y + 7, 40, 18));
    source.current = volumeBar(sheet, QStringLiteral("Sys%1NormalVolBar").arg(prefix),
                               QRect(52, y + 31, 171, 22), s.current, "0");
    // The mark carries the address of the start volume, whose bar is on the second sheet. Dragging
    // the mark here moves that bar.
    source.startMark =
        named(new VolumeMark(VolumeMark::Kind::Start, sheet), prefix + QStringLiteral("StartImage"));
    // Both marks start at the left end, which is where position 0 lies, in step with the bars that
    // also start at 0.
    source.startMark->move(kMarkOrigin, y + 55);
    setTag(source.startMark, MakeAddress(kVolumeBlock, s.start));
    source.maximumMark =
        named(new VolumeMark(VolumeMark::Kind::Max, sheet), prefix + QStringLiteral("MaxImage"));
    source.maximumMark->move(kMarkOrigin, y + 55);
    // Relies on the maximum's index following the start's; for the microphone, 3 + 1 gives 4.
    setTag(source.maximumMark, MakeAddress(kVolumeBlock, s.start + 1));
    source.valueLabel = label(sheet, QString::fromLatin1(s.label), "0", QRect(10, y + 33, 38, 18), "value");
    source.valueLabel->setAlignment(Qt::AlignCenter);
    // The two limits of a source share this label, so it is shown only during a mark drag and
    // hidden again on release.
    source.valueLabel->hide();
    y += 92;
  }
}

// Start and maximum volumes, volume follow, panel lock and the panel password.
void PanelBuilder::volumeSetSheet(QWidget* sheet) {
  // One row per limit bar. The name is the common stem for the "Label", "Pane" and "Bar" objects,
  // and `source` picks the entry of the view that receives them.
  struct Limit {
    const char* name;  // bar name without "Bar"
    const char* caption;
    int index;
    const char* role;  // "1" start, "2" maximum
    int source;        // music 0, microphone 1, effect 2
  };
  // Indexes must agree with Source::start and its successor in mainVolumeSheet(), or a mark and
  // its bar would carry different addresses.
  static const Limit kLimits[] = {
      {"SysMusStartVol", "音乐起始音量", 5, "1", 0}, {"SysMusMaxVol", "音乐最大音量", 6, "2", 0},
      {"SysMicStartVol", "话筒起始音量", 3, "1", 1}, {"SysMicMaxVol", "话筒最大音量", 4, "2", 1},
      {"SysEffStartVol", "效果起始音量", 7, "1", 2}, {"SysEffMaxVol", "效果最大音量", 8, "2", 2},
  };
  // Six rows of 37 pixels: the last begins at 6 + 5 * 37 = 191 and its bar ends at 226, just above
  // the group at 232.
  int y = 6;
  for (const Limit& l : kLimits) {
    const QString base = QString::fromLatin1(l.name);
    VolumeSourceView& source = view_.sources[static_cast<std::size_t>(l.source)];
    // The role string serves twice: it becomes the bar's hint, and here it chooses whether the
    // pane and bar go into the start or the maximum slots of the view.
    const bool start = l.role[0] == '1';
    label(sheet, base + QStringLiteral("Label"), l.caption, QRect(10, y, 190, 16));
    (start ? source.startPane : source.maximumPane) =
        pane(sheet, base + QStringLiteral("Pane"), QRect(212, y, 40, 16));
    (start ? source.start : source.maximum) =
        volumeBar(sheet, base + QStringLiteral("Bar"), QRect(8, y + 17, 246, 18), l.index, l.role);
    y += 37;
  }

  const int followTag = MakeAddress(kVolumeBlock, 9);
  QGroupBox* follow = group(sheet, "SysVolRunGroup", "音量跟随", QRect(6, 232, 248, 102));
  // The place in this array is the value a click writes: the controller passes the button's index
  // on as the position. Keep the disable button first and the enable button second, here and for
  // the panel lock.
  view_.volumeFollow.buttons = {
      switchButton(follow, "SysVolRunBtn1", "禁用", QRect(10, 20, 64, 22), followTag, 0),
      switchButton(follow, "SysVolRunBtn2", "启用", QRect(80, 20, 64, 22), followTag, 1)};
  // The lines are broken by hand to fit the label's width of 232 pixels.
  QLabel* warning = label(follow, QStringLiteral("SysVolRunWarnLabel"),
                          "警告：音量跟随功能，如果控制不好则\n可能导致音量突然增大，对你的系统有\n"
                          "破坏性的影响，建议禁用，慎用！！！",
                          QRect(10, 46, 232, 52), "warning");
  warning->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  const int lockTag = PanelLockRegister;
  QGroupBox* lock = group(sheet, "SysPanelGroup", "面板键盘自动锁定", QRect(6, 340, 248, 52));
  view_.panelLock.buttons = {switchButton(lock, "SysPanelBtn1", "禁用", QRect(10, 20, 64, 22), lockTag, 0),
                             switchButton(lock, "SysPanelBtn2", "启用", QRect(80, 20, 64, 22), lockTag, 1)};

  QGroupBox* pass = group(sheet, "PassPanelGroup", "面板键盘自动锁密码修改", QRect(6, 398, 248, 82));
  label(pass, QStringLiteral("PassPanelOldLabel"), "旧密码", QRect(10, 22, 58, 20));
  view_.oldPanelPassword = edit(pass, "PassPanelLabel1", QRect(70, 22, 98, 20), 4, true);
  view_.panelPasswordOk = button(pass, "RzBmpButton22", "确定", QRect(176, 21, 62, 22));
  label(pass, QStringLiteral("PassPanelNewLabel"), "新密码", QRect(10, 50, 58, 20));
  view_.newPanelPassword = edit(pass, "NewPassLabel1", QRect(70, 50, 98, 20), 4, true);
  // Starts disabled, so the old password is the only one of the two fields that takes input at
  // first.
  view_.newPanelPassword->setEnabled(false);
  view_.panelPasswordChange = button(pass, "RzBmpButton23", "修改", QRect(176, 49, 62, 22));
}

// User or administrator mode, the system password, device presets and parameter files.
void PanelBuilder::systemSheet(QWidget* sheet) {
  QGroupBox* user = group(sheet, "SysUserGroup", "用户/管理员模式", QRect(6, 4, 248, 74));
  // This frame exists so that the two radio buttons and their labels can be enabled and disabled
  // together.
  auto* userPair = named(new QFrame(user), QStringLiteral("SysUserMangerGrop"));
  userPair->setGeometry(8, 18, 232, 22);
  const int adminTag = AdminModeRegister;
  // The radio button is a bare 12 by 12 square without text; its caption is the separate label
  // beside it.
  QToolButton* userBtn = switchButton(userPair, "SysUserBtn", "", QRect(4, 5, 12, 12), adminTag, 0);
  userBtn->setProperty("role", QStringLiteral("radio"));
  label(userPair, QStringLiteral("SysUserLabel"), "用户", QRect(22, 2, 64, 18));
  QToolButton* adminBtn = switchButton(userPair, "SysManagerBtn", "", QRect(96, 5, 12, 12), adminTag, 1);
  adminBtn->setProperty("role", QStringLiteral("radio"));
  label(userPair, QStringLiteral("SysManagerLabel"), "管理员", QRect(114, 2, 80, 18));
  // A Qt style sheet does not evaluate its property selectors again when a property changes. The
  // role was set after switchButton() had applied the look, so both buttons are polished once
  // more.
  repolish(userBtn);
  repolish(adminBtn);
  // The choice starts locked. The controller locks it again after each click and each time the
  // switches are refreshed.
  userPair->setEnabled(false);
  view_.userMode.buttons = {userBtn, adminBtn};
  view_.userModeGroup = userPair;
  view_.systemPassword = edit(user, "SysPassEdit", QRect(12, 46, 150, 20), 6, true);
  view_.systemPasswordOk = button(user, "RzBmpButton118", "确定", QRect(170, 45, 68, 22));

  QGroupBox* pass = group(sheet, "SysPassGroup", "密码修改", QRect(6, 82, 248, 62));
  label(pass, QStringLiteral("SysPassOldLabel"), "旧密码", QRect(10, 16, 72, 16));
  label(pass, QStringLiteral("SysPassNewLabel"), "新密码", QRect(88, 16, 72, 16));
  label(pass, QStringLiteral("SysPassRepeatLabel"), "确定", QRect(166, 16, 72, 16));
  view_.oldSystemPassword = edit(pass, "SysPanelLabel1", QRect(10, 34, 72, 20), 6, true);
  view_.newSystemPassword = edit(pass, "NewSysPassLabel1", QRect(88, 34, 72, 20), 6, true);
  // As with the panel password, only the old password can be typed at first; the new one and its
  // repetition start disabled.
  view_.newSystemPassword->setEnabled(false);
  view_.repeatSystemPassword = edit(pass, "NewSysPassLabel2", QRect(166, 34, 72, 20), 6, true);
  view_.repeatSystemPassword->setEnabled(false);

  QGroupBox* modes = group(sheet, "SysModeGroup", "保存 / 调用模式", QRect(6, 148, 248, 200));
  label(modes, QStringLiteral("SysModeLabel"), "模式", QRect(10, 20, 40, 20));
  auto* modeBox = named(new QComboBox(modes), QStringLiteral("SysModeBox"));
  modeBox->setGeometry(52, 20, 186, 20);
  // Row k - 1 holds preset k, so the entry "1-" is row 0.
  for (int k = 1; k <= kPresetCount; ++k) modeBox->addItem(QStringLiteral("%1-").arg(k));
  // A combo box selects its first item as soon as one is added to it; -1 takes that back, so no
  // preset appears chosen at the start.
  modeBox->setCurrentIndex(-1);
  modeBox->setMaxVisibleItems(kPresetCount);
  setTag(modeBox, PresetRegister);
  view_.presetList = modeBox;
  label(modes, QStringLiteral("SysModeNameLabel"), "名称", QRect(10, 44, 40, 20));
  view_.presetName = edit(modes, "PresetModeEdit", QRect(52, 44, 186, 20), int(kPresetNameLength), false);
  view_.loadPreset = button(modes, "SysLoadModeBtn", "调用设备模式", QRect(10, 69, 110, 23));
  view_.savePreset = button(modes, "SysSaveModeBtn", "保存设备模式", QRect(128, 69, 110, 23));
  label(modes, QStringLiteral("SysUserModeLabel"), "调用用户模式：", QRect(10, 97, 228, 16));
  // The four buttons are captioned 1 to 4 and tagged 0 to 3. With the factory buttons tagged from
  // 16, the numbers 4 to 15 are left for the presets 5 to 16 in the box beside them.
  for (int i = 0; i < 4; ++i) {
    // The name is held in a variable so that the pointer from constData() stays valid during the
    // call; button() turns it into a QString of its own.
    const QByteArray name = "SysModeBtn" + QByteArray::number(i + 1);
    QToolButton* b = button(modes, name.constData(), QByteArray::number(i + 1).constData(),
                            QRect(10 + i * 30, 114, 26, 22));
    setTag(b, i);
    view_.userPresets[static_cast<std::size_t>(i)] = b;
  }
  auto* modeBox2 = named(new QComboBox(modes), QStringLiteral("SysModeBox2"));
  modeBox2->setGeometry(134, 114, 58, 22);
  // Row 0 is preset 5, so a row's preset number is its index plus 5.
  for (int k = 5; k <= 16; ++k) modeBox2->addItem(QString::number(k));
  modeBox2->setCurrentIndex(-1);
  modeBox2->setMaxVisibleItems(12);
  view_.morePresets = modeBox2;
  label(modes, QStringLiteral("SysFactoryLabel"), "调用出厂模式：", QRect(10, 140, 228, 16));
  for (int i = 0; i < 6; ++i) {
    // The first factory button has no number in its name, the second is "SysFactoryBtn2"; the
    // captions still run from 1 to 6.
    const QByteArray name =
        i == 0 ? QByteArray("SysFactoryBtn") : "SysFactoryBtn" + QByteArray::number(i + 1);
    QToolButton* b = button(modes, name.constData(), QByteArray::number(i + 1).constData(),
                            QRect(10 + i * 30, 157, 26, 22));
    // Factory presets are numbered after the 16 user presets: the button "1" is tagged 16 and the
    // button "6" is tagged 21.
    setTag(b, 16 + i);
    view_.factoryPresets[static_cast<std::size_t>(i)] = b;
  }
  label(modes, QStringLiteral("SysFactoryNoteLabel"), "调用出厂模式时候，音量不会变化",
        QRect(10, 181, 232, 15), "note");

  QGroupBox* files = group(sheet, "AdvGroupBox28", "", QRect(6, 352, 248, 178));
  // Neither this button nor the next goes into the view, so other code has to find them through
  // the registry or by object name.
  QToolButton* heading = button(files, "RzBmpButton24", "单模式参数", QRect(10, 10, 112, 20));
  setHint(heading, QStringLiteral("Alone mode file \tLibrary save mode"));
  setButtonLook(heading, ButtonLook::Latched);
  QToolButton* allFile = button(files, "RzBmpButton25", "整机参数", QRect(126, 10, 112, 20));
  setHint(allFile, QStringLiteral("All parameter"));
  // Hidden but still registered, so its name and hint remain available.
  allFile->hide();
  // Starts with both columns but no rows. The columns must exist before the header calls below,
  // which address column 0.
  auto* list = named(new QTableWidget(0, 2, files), QStringLiteral("ValueListEditor1"));
  list->setGeometry(10, 34, 228, 82);
  list->setHorizontalHeaderLabels({QStringLiteral("NO."), QStringLiteral("File Name")});
  list->verticalHeader()->hide();
  list->verticalHeader()->setDefaultSectionSize(18);
  list->horizontalHeader()->setFixedHeight(18);
  // The number column keeps its 40 pixels and the file name column takes the rest, so no
  // horizontal scroll bar is needed.
  list->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
  list->horizontalHeader()->resizeSection(0, 40);
  list->horizontalHeader()->setStretchLastSection(true);
  list->horizontalHeader()->setHighlightSections(false);
  list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // The table is for choosing a file: cells can't be edited, and a click selects one whole row.
  list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list->setSelectionBehavior(QAbstractItemView::SelectRows);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  list->setAlternatingRowColors(true);
  list->setShowGrid(false);
  view_.fileList = list;
  // The grid's context menu: compare the file under the pointer with the current setup.
  list->setContextMenuPolicy(Qt::ActionsContextMenu);
  // With the policy set above, Qt builds the menu from the actions added to the table, so
  // addAction() is what makes the entry appear. The table owns the action.
  view_.compareFile = new QAction(list);
  view_.compareFile->setObjectName(QStringLiteral("CompareFileAction"));
  list->addAction(view_.compareFile);
  label(files, QStringLiteral("Label126"), "模式名称", QRect(10, 121, 74, 20));
  view_.fileName = edit(files, "FileEdit", QRect(86, 121, 152, 20), 0, false);
  view_.saveFile = button(files, "RzBmpButton120", "保存数据到电脑", QRect(10, 147, 112, 24));
  setHint(view_.saveFile, QStringLiteral("Save data to PC"));
  view_.loadFile = button(files, "RzBmpButton119", "上传数据到设备", QRect(126, 147, 112, 24));
  setHint(view_.loadFile, QStringLiteral("Load PC Data"));

  // The label and its field lie below the last group, which ends at 352 + 178 = 530. Both are
  // created and registered like the others but start hidden.
  view_.accessLabel = label(sheet, QStringLiteral("SysLogoLabel"), "运行：", QRect(12, 534, 44, 20));
  view_.accessLabel->hide();
  view_.accessCode = edit(sheet, "SysLogoEdit", QRect(58, 534, 140, 20), 0, false);
  view_.accessCode->hide();
}

// The sheet is created without a parent because addTab() gives it to the tab widget, which owns it
// from then on. Tabs appear in the order of the calls.
QWidget* makeSheet(ControlRegistry& registry, QTabWidget* control, const char* name, const char* caption) {
  auto* sheet = new QWidget;
  sheet->setObjectName(QString::fromLatin1(name));
  sheet->setAutoFillBackground(false);
  control->addTab(sheet, QString::fromUtf8(caption));
  registry.add(sheet);
  return sheet;
}

}  // namespace

// Creates the tab widget, lets PanelBuilder fill one sheet after another, and returns the
// collected pointers. The view owns nothing: the widgets belong to their Qt parents below
// `rightGroup`.
RightPanelView buildRightPanel(ControlRegistry& registry, QWidget* rightGroup) {
  RightPanelView view;
  auto* control = new QTabWidget(rightGroup);
  control->setObjectName(QStringLiteral("AdvPageControl1"));
  registry.add(control);
  control->setDocumentMode(true);
  // Without scroll buttons the three tabs must fit the panel; setExpanding() below spreads them
  // over its width.
  control->setUsesScrollButtons(false);
  control->setFocusPolicy(Qt::NoFocus);
  control->tabBar()->setFocusPolicy(Qt::NoFocus);
  control->tabBar()->setExpanding(true);
  PanelBuilder builder(registry, view);
  // The main volume sheet must stay first: the controller lets the volume keys act only while the
  // tab index is 0.
  builder.mainVolumeSheet(makeSheet(registry, control, "AdvTabSheet1", "主音量"));
  builder.volumeSetSheet(makeSheet(registry, control, "AdvTabSheet2", "音量控制"));
  builder.systemSheet(makeSheet(registry, control, "AdvTabSheet3", "系统设定"));
  control->setCurrentIndex(0);
  // No layout is used, so the size is taken once from the group as it is now. The group needs its
  // final size before this call.
  control->setGeometry(rightGroup->rect());
  view.sheets = control;
  return view;
}

}  // namespace sonexa::ui
