/*
 * Builds the settings panel at the right of the window: a tab widget with three sheets whose
 * controls sit at fixed pixel positions. buildRightPanel makes the sheets in tab order and hands
 * each to its builder, which creates its contents through the small make functions. No signal is
 * connected here; a control is made known to other code by its object name and, where it stands
 * for a parameter, by a tag holding block and index and a hint holding its role or value. Two
 * controls may carry the same tag, as a limit's bar and its triangular mark do. The parent widget
 * owns what is created, so the returned pointers must not be deleted separately.
 */
#include "ui/RightPanel.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QSlider>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>

#include "ui/ControlData.h"
#include "ui/Style.h"

namespace sonexa::ui {

// The size is fixed because the mark is only ever moved, not laid out. The translucent background
// leaves the corners beside the triangle unpainted, so the card behind shows through.
VolumeMark::VolumeMark(Kind kind, QWidget* parent) : QWidget(parent), kind_(kind) {
  setFixedSize(kWidth, kHeight);
  setCursor(Qt::SizeHorCursor);
  setAttribute(Qt::WA_TranslucentBackground);
}

// Draws an upward triangle whose tip is at the middle of the top edge, so the tip points at the
// bar above it. Start marks are green and maximum marks orange-red.
void VolumeMark::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor fill = kind_ == Kind::Start ? QColor(120, 205, 110) : QColor(255, 92, 54);
  const double w = width();
  const double h = height();
  QPainterPath path;
  // The one pixel pen is centred on the path, so the half pixel inset keeps the outline inside the
  // widget: a base at h - 0.5 covers exactly the last pixel row. Without it, half the line would
  // be clipped.
  path.moveTo(w / 2.0, 0.5);
  path.lineTo(w - 0.5, h - 0.5);
  path.lineTo(0.5, h - 0.5);
  path.closeSubpath();
  p.setPen(QPen(QColor(20, 20, 22), 1.0));
  // A disabled mark turns grey whatever its kind; Qt repaints a widget when its enabled state
  // changes, so no extra update is needed.
  p.setBrush(isEnabled() ? fill : QColor(110, 112, 118));
  p.drawPath(path);
}

namespace {

constexpr int kVolumeBlock = 29;
constexpr int kControlBlock = 30;
constexpr int kVolumeMax = 84;

// Packs a parameter's place into one number for a tag: block 29, index 5 gives 29 * 256 + 5 =
// 7429. The index must stay below 256, or the result would fall into the next block.
int address(int block, int index) {
  return block * 256 + index;
}

// The name and role are read as Latin-1 but the text as UTF-8, which the Chinese captions need.
// The rectangle is in the parent's coordinates, and a null role leaves the property unset.
QLabel* makeLabel(QWidget* parent, const char* name, const char* text, QRect r, const char* role = nullptr) {
  auto* l = new QLabel(QString::fromUtf8(text), parent);
  l->setObjectName(QString::fromLatin1(name));
  l->setGeometry(r);
  if (role) l->setProperty("role", QString::fromLatin1(role));
  return l;
}

QLabel* makePane(QWidget* parent, const QString& name, QRect r) {
  auto* l = new QLabel(QStringLiteral("0"), parent);
  l->setObjectName(name);
  l->setGeometry(r);
  l->setAlignment(Qt::AlignCenter);
  l->setProperty("role", QStringLiteral("pane"));
  setHint(l, QStringLiteral("0"));
  return l;
}

// Every volume bar runs from 0 to 84 and starts at 0. The role goes into the hint: "0" for a
// current volume, "1" for a start volume, "2" for a maximum.
QSlider* makeVolumeBar(QWidget* parent, const QString& name, QRect r, int index, const char* role) {
  auto* s = new QSlider(Qt::Horizontal, parent);
  s->setObjectName(name);
  s->setGeometry(r);
  s->setRange(0, kVolumeMax);
  // Qt's default page step is 10; with 1, a page movement changes the volume by a single step
  // instead of making a jump.
  s->setPageStep(1);
  s->setFocusPolicy(Qt::NoFocus);
  setTag(s, address(kVolumeBlock, index));
  setHint(s, QString::fromLatin1(role));
  return s;
}

// Without a focus policy, pressing the button leaves the keyboard focus where it was, for example
// in the password field beside it.
QToolButton* makeButton(QWidget* parent, const char* name, const char* text, QRect r) {
  auto* b = new QToolButton(parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setText(QString::fromUtf8(text));
  b->setGeometry(r);
  b->setProperty("bmp", true);
  b->setFocusPolicy(Qt::NoFocus);
  b->setToolButtonStyle(Qt::ToolButtonTextOnly);
  return b;
}

// One button of a pair that sets a single parameter: both get the same tag, and the hint holds the
// value this button stands for. Position 0 is drawn pressed, so a new pair shows its first choice
// until the look is changed.
QToolButton* makeSwitch(QWidget* parent, const char* name, const char* text, QRect r, int tag, int position) {
  QToolButton* b = makeButton(parent, name, text, r);
  setTag(b, tag);
  setHint(b, QString::number(position));
  setButtonLook(b, position == 0 ? ButtonLook::Down : ButtonLook::Up);
  return b;
}

// A maxLength of 0 keeps Qt's own limit. The password hints speak to input methods such as
// on-screen keyboards; they do not filter keys from a hardware keyboard.
QLineEdit* makeEdit(QWidget* parent, const char* name, QRect r, int maxLength, bool password) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(QString::fromLatin1(name));
  e->setGeometry(r);
  if (maxLength > 0) e->setMaxLength(maxLength);
  if (password) {
    e->setEchoMode(QLineEdit::Password);
    e->setInputMethodHints(Qt::ImhDigitsOnly | Qt::ImhHiddenText | Qt::ImhSensitiveData);
  }
  return e;
}

QGroupBox* makeGroup(QWidget* parent, const char* name, const char* title, QRect r) {
  auto* g = new QGroupBox(QString::fromUtf8(title), parent);
  g->setObjectName(QString::fromLatin1(name));
  g->setGeometry(r);
  return g;
}

// The sheet is created without a parent because addTab takes it over. Its tab index follows from
// the order of the calls.
QWidget* makeSheet(QTabWidget* control, const char* name, const char* caption) {
  auto* sheet = new QWidget;
  sheet->setObjectName(QString::fromLatin1(name));
  sheet->setAutoFillBackground(false);
  control->addTab(sheet, QString::fromUtf8(caption));
  return sheet;
}

// Current volumes: a card per source with its caption, value pane, bar, limit marks and the value
// label that shows a limit while its mark is dragged.
void buildMainVolumeSheet(QWidget* sheet) {
  struct Source {
    const char* prefix;   // Mus, Mic, Eff
    const char* caption;  // label text
    const char* label;    // hidden value label
    int current;          // index of the current volume
    int start;            // index of the start volume
  };
  // Only the start index is listed, as the maximum is the one after it: music has its start at 5
  // and its maximum at 6. These indices must agree with kLimits in the next builder, which gives
  // the same parameters to bars.
  static const Source kSources[] = {
      {"Mus", "音乐音量", "musLabel", 1, 5},
      {"Mic", "话筒音量", "micLabel", 0, 3},
      {"Eff", "效果音量", "EffLabel", 2, 7},
  };
  int y = 12;
  for (const Source& s : kSources) {
    const QString prefix = QString::fromLatin1(s.prefix);
    // The card is a sibling of the controls on it, not their parent, so it must be created first
    // to lie behind them. Their positions are therefore relative to the sheet and include y.
    auto* card = new QFrame(sheet);
    card->setObjectName(QStringLiteral("Sys%1VolCard").arg(prefix));
    card->setProperty("role", QStringLiteral("card"));
    card->setGeometry(6, y, 248, 80);
    makeLabel(sheet, qPrintable(QStringLiteral("Sys%1VolLabel").arg(prefix)), s.caption,
              QRect(14, y + 7, 150, 18), "caption");
    makePane(sheet, QStringLiteral("Sys%1NormalVolPane").arg(prefix), QRect(206, y + 7, 40, 18));
    makeVolumeBar(sheet, QStringLiteral("Sys%1NormalVolBar").arg(prefix), QRect(52, y + 31, 171, 22),
                  s.current, "0");
    auto* startMark = new VolumeMark(VolumeMark::Kind::Start, sheet);
    startMark->setObjectName(prefix + QStringLiteral("StartImage"));
    // Both marks begin at the same spot, the maximum mark on top as the later one; their places do
    // not reflect any volume yet.
    startMark->move(kMarkOrigin, y + 55);
    setTag(startMark, address(kVolumeBlock, s.start));
    auto* maxMark = new VolumeMark(VolumeMark::Kind::Max, sheet);
    maxMark->setObjectName(prefix + QStringLiteral("MaxImage"));
    maxMark->move(kMarkOrigin, y + 55);
    setTag(maxMark, address(kVolumeBlock, s.start + 1));
    QLabel* value = makeLabel(sheet, s.label, "0", QRect(10, y + 33, 38, 18), "value");
    value->setAlignment(Qt::AlignCenter);
    // Hidden explicitly, so that showing the sheet does not show it too.
    value->hide();
    // Cards are 80 high with 12 between them, so they start at 12, 104 and 196.
    y += 92;
  }
}

// Start and maximum volumes, volume follow, panel lock and the panel password.
void buildVolumeSetSheet(QWidget* sheet) {
  struct Limit {
    const char* name;  // bar name without "Bar"
    const char* caption;
    int index;
    const char* role;  // "1" start, "2" maximum
  };
  // Rows are in display order, not index order. Six rows of 37 from y = 6 end at 228, just above
  // the group at 232, so another row needs the groups below moved down.
  static const Limit kLimits[] = {
      {"SysMusStartVol", "音乐起始音量", 5, "1"}, {"SysMusMaxVol", "音乐最大音量", 6, "2"},
      {"SysMicStartVol", "话筒起始音量", 3, "1"}, {"SysMicMaxVol", "话筒最大音量", 4, "2"},
      {"SysEffStartVol", "效果起始音量", 7, "1"}, {"SysEffMaxVol", "效果最大音量", 8, "2"},
  };
  int y = 6;
  for (const Limit& l : kLimits) {
    const QString base = QString::fromLatin1(l.name);
    makeLabel(sheet, qPrintable(base + QStringLiteral("Label")), l.caption, QRect(10, y, 190, 16));
    makePane(sheet, base + QStringLiteral("Pane"), QRect(212, y, 40, 16));
    makeVolumeBar(sheet, base + QStringLiteral("Bar"), QRect(8, y + 17, 246, 18), l.index, l.role);
    y += 37;
  }

  const int followTag = address(kVolumeBlock, 9);
  QGroupBox* follow = makeGroup(sheet, "SysVolRunGroup", "音量跟随", QRect(6, 232, 248, 102));
  makeSwitch(follow, "SysVolRunBtn1", "禁用", QRect(10, 20, 64, 22), followTag, 0);
  makeSwitch(follow, "SysVolRunBtn2", "启用", QRect(80, 20, 64, 22), followTag, 1);
  QLabel* warning = makeLabel(follow, "SysVolRunWarnLabel",
                              "警告：音量跟随功能，如果控制不好则\n可能导致音量突然增大，对你的系统有\n"
                              "破坏性的影响，建议禁用，慎用！！！",
                              QRect(10, 46, 232, 52), "warning");
  warning->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  const int lockTag = address(kControlBlock, 4);
  QGroupBox* lock = makeGroup(sheet, "SysPanelGroup", "面板键盘自动锁定", QRect(6, 340, 248, 52));
  makeSwitch(lock, "SysPanelBtn1", "禁用", QRect(10, 20, 64, 22), lockTag, 0);
  makeSwitch(lock, "SysPanelBtn2", "启用", QRect(80, 20, 64, 22), lockTag, 1);

  QGroupBox* pass = makeGroup(sheet, "PassPanelGroup", "面板键盘自动锁密码修改", QRect(6, 398, 248, 82));
  makeLabel(pass, "PassPanelOldLabel", "旧密码", QRect(10, 22, 58, 20));
  makeEdit(pass, "PassPanelLabel1", QRect(70, 22, 98, 20), 4, false);
  makeButton(pass, "RzBmpButton22", "确定", QRect(176, 21, 62, 22));
  makeLabel(pass, "PassPanelNewLabel", "新密码", QRect(10, 50, 58, 20));
  QLineEdit* newPass = makeEdit(pass, "NewPassLabel1", QRect(70, 50, 98, 20), 4, true);
  // Starts disabled, so it takes no input until it is enabled; the old password's field is usable
  // at once.
  newPass->setEnabled(false);
  makeButton(pass, "RzBmpButton23", "修改", QRect(176, 49, 62, 22));
}

// User or administrator mode, the system password, device presets and parameter files.
void buildSystemSheet(QWidget* sheet) {
  QGroupBox* user = makeGroup(sheet, "SysUserGroup", "用户/管理员模式", QRect(6, 4, 248, 74));
  // The frame holds both switches and their labels, so that disabling it further down disables all
  // four together.
  auto* userPair = new QFrame(user);
  userPair->setObjectName(QStringLiteral("SysUserMangerGrop"));
  userPair->setGeometry(8, 18, 232, 22);
  const int adminTag = address(kControlBlock, 8);
  QToolButton* userBtn = makeSwitch(userPair, "SysUserBtn", "", QRect(4, 5, 12, 12), adminTag, 0);
  userBtn->setProperty("role", QStringLiteral("radio"));
  makeLabel(userPair, "SysUserLabel", "用户", QRect(22, 2, 64, 18));
  QToolButton* adminBtn = makeSwitch(userPair, "SysManagerBtn", "", QRect(96, 5, 12, 12), adminTag, 1);
  adminBtn->setProperty("role", QStringLiteral("radio"));
  makeLabel(userPair, "SysManagerLabel", "管理员", QRect(114, 2, 80, 18));
  // The radio role was set after makeSwitch had already applied a look, and style sheet rules are
  // not evaluated again by themselves when a property changes.
  repolish(userBtn);
  repolish(adminBtn);
  userPair->setEnabled(false);
  makeEdit(user, "SysPassEdit", QRect(12, 46, 150, 20), 6, true);
  makeButton(user, "RzBmpButton118", "确定", QRect(170, 45, 68, 22));

  QGroupBox* pass = makeGroup(sheet, "SysPassGroup", "密码修改", QRect(6, 82, 248, 62));
  makeLabel(pass, "SysPassOldLabel", "旧密码", QRect(10, 16, 72, 16));
  makeLabel(pass, "SysPassNewLabel", "新密码", QRect(88, 16, 72, 16));
  makeLabel(pass, "SysPassRepeatLabel", "确定", QRect(166, 16, 72, 16));
  makeEdit(pass, "SysPanelLabel1", QRect(10, 34, 72, 20), 6, true);
  makeEdit(pass, "NewSysPassLabel1", QRect(88, 34, 72, 20), 6, true)->setEnabled(false);
  makeEdit(pass, "NewSysPassLabel2", QRect(166, 34, 72, 20), 6, true)->setEnabled(false);

  QGroupBox* modes = makeGroup(sheet, "SysModeGroup", "保存 / 调用模式", QRect(6, 148, 248, 200));
  makeLabel(modes, "SysModeLabel", "模式", QRect(10, 20, 40, 20));
  auto* modeBox = new QComboBox(modes);
  modeBox->setObjectName(QStringLiteral("SysModeBox"));
  modeBox->setGeometry(52, 20, 186, 20);
  // Entries read "1-" to "22-", so the number shown is the index plus one; the space after the
  // dash is where no name has been filled in.
  for (int k = 1; k <= 22; ++k) modeBox->addItem(QStringLiteral("%1-").arg(k));
  // Must follow the filling: adding the first item to an empty box selects it, and -1 clears that
  // selection again.
  modeBox->setCurrentIndex(-1);
  modeBox->setMaxVisibleItems(22);
  setTag(modeBox, address(kControlBlock, 2));
  makeLabel(modes, "SysModeNameLabel", "名称", QRect(10, 44, 40, 20));
  makeEdit(modes, "PresetModeEdit", QRect(52, 44, 186, 20), 20, false);
  makeButton(modes, "SysLoadModeBtn", "调用设备模式", QRect(10, 69, 110, 23));
  makeButton(modes, "SysSaveModeBtn", "保存设备模式", QRect(128, 69, 110, 23));
  makeLabel(modes, "SysUserModeLabel", "调用用户模式：", QRect(10, 97, 228, 16));
  for (int i = 0; i < 4; ++i) {
    const QByteArray name = "SysModeBtn" + QByteArray::number(i + 1);
    QToolButton* b = makeButton(modes, name.constData(), QByteArray::number(i + 1).constData(),
                                QRect(10 + i * 30, 114, 26, 22));
    // A plain zero-based number, not a block address: the button labelled 3 carries 2.
    setTag(b, i);
  }
  auto* modeBox2 = new QComboBox(modes);
  modeBox2->setObjectName(QStringLiteral("SysModeBox2"));
  modeBox2->setGeometry(134, 114, 58, 22);
  // Continues after the four buttons, so index 0 is mode 5 and index 11 is mode 16.
  for (int k = 5; k <= 16; ++k) modeBox2->addItem(QString::number(k));
  modeBox2->setCurrentIndex(-1);
  modeBox2->setMaxVisibleItems(12);
  makeLabel(modes, "SysFactoryLabel", "调用出厂模式：", QRect(10, 140, 228, 16));
  // The first button's name has no number; the others end in 2 to 6. Code that looks them up by
  // name must treat the first one separately.
  for (int i = 0; i < 6; ++i) {
    const QByteArray name =
        i == 0 ? QByteArray("SysFactoryBtn") : "SysFactoryBtn" + QByteArray::number(i + 1);
    QToolButton* b = makeButton(modes, name.constData(), QByteArray::number(i + 1).constData(),
                                QRect(10 + i * 30, 157, 26, 22));
    // Tags run from 16 to 21, clear of the 0 to 3 on the user mode buttons; the button labelled 1
    // carries 16.
    setTag(b, 16 + i);
  }
  makeLabel(modes, "SysFactoryNoteLabel", "调用出厂模式时候，音量不会变化", QRect(10, 181, 232, 15), "note");

  QGroupBox* files = makeGroup(sheet, "AdvGroupBox28", "", QRect(6, 352, 248, 178));
  QToolButton* heading = makeButton(files, "RzBmpButton24", "单模式参数", QRect(10, 10, 112, 20));
  setHint(heading, QStringLiteral("Alone mode file \tLibrary save mode"));
  setButtonLook(heading, ButtonLook::Latched);
  QToolButton* allFile = makeButton(files, "RzBmpButton25", "整机参数", QRect(126, 10, 112, 20));
  setHint(allFile, QStringLiteral("All parameter"));
  // Hidden but still created, so it can be found by its name.
  allFile->hide();
  auto* list = new QTableWidget(0, 2, files);
  list->setObjectName(QStringLiteral("ValueListEditor1"));
  list->setGeometry(10, 34, 228, 82);
  list->setHorizontalHeaderLabels({QStringLiteral("NO."), QStringLiteral("File Name")});
  list->verticalHeader()->hide();
  // The vertical header is hidden, yet its section size still sets the row height.
  list->verticalHeader()->setDefaultSectionSize(18);
  list->horizontalHeader()->setFixedHeight(18);
  list->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
  list->horizontalHeader()->resizeSection(0, 40);
  // The number column stays 40 wide and the name column takes the rest, so the horizontal scroll
  // bar can be switched off.
  list->horizontalHeader()->setStretchLastSection(true);
  list->horizontalHeader()->setHighlightSections(false);
  list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // Together these three settings make the table a plain list: cells cannot be typed into, and a
  // click selects one whole row.
  list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list->setSelectionBehavior(QAbstractItemView::SelectRows);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  list->setAlternatingRowColors(true);
  list->setShowGrid(false);
  makeLabel(files, "Label126", "模式名称", QRect(10, 121, 74, 20));
  makeEdit(files, "FileEdit", QRect(86, 121, 152, 20), 0, false);
  QToolButton* save = makeButton(files, "RzBmpButton120", "保存数据到电脑", QRect(10, 147, 112, 24));
  setHint(save, QStringLiteral("Save data to PC"));
  QToolButton* load = makeButton(files, "RzBmpButton119", "上传数据到设备", QRect(126, 147, 112, 24));
  setHint(load, QStringLiteral("Load PC Data"));

  QLabel* logoLabel = makeLabel(sheet, "SysLogoLabel", "运行：", QRect(12, 534, 44, 20));
  logoLabel->hide();
  QLineEdit* logoEdit = makeEdit(sheet, "SysLogoEdit", QRect(58, 534, 140, 20), 0, false);
  logoEdit->hide();
}

}  // namespace

// Needs a valid rightGroup, which becomes the owner of the returned widget. The geometry is copied
// from the group once, so a later change of the group's size has to be passed on by the caller.
QTabWidget* buildRightPanel(QWidget* rightGroup) {
  auto* control = new QTabWidget(rightGroup);
  control->setObjectName(QStringLiteral("AdvPageControl1"));
  control->setDocumentMode(true);
  control->setUsesScrollButtons(false);
  control->setFocusPolicy(Qt::NoFocus);
  control->tabBar()->setFocusPolicy(Qt::NoFocus);
  // With scroll buttons off, the tabs have to fit the panel's width, and expanding makes them fill
  // it.
  control->tabBar()->setExpanding(true);
  buildMainVolumeSheet(makeSheet(control, "AdvTabSheet1", "主音量"));
  buildVolumeSetSheet(makeSheet(control, "AdvTabSheet2", "音量控制"));
  buildSystemSheet(makeSheet(control, "AdvTabSheet3", "系统设定"));
  control->setCurrentIndex(0);
  control->setGeometry(rightGroup->rect());
  return control;
}

}  // namespace sonexa::ui
