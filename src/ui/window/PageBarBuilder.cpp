// The page bar, the page sheets with their sub tabs, and the channel tool strip, built from small tables.
#include "ui/window/PageBarBuilder.h"

#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

#include "model/PageSelection.h"
#include "ui/ControlData.h"
#include "ui/ControlRegistry.h"
#include "ui/LanguageTable.h"
#include "ui/Style.h"

namespace sonexa::ui {

namespace {

// Creates the controls of the page bar, the page sheets and the tool strip, and returns them as
// views of plain pointers. Tables give the tabs and sheets their names and texts; small makers
// turn an entry into a named, registered widget, and the three builders place these in layouts or
// at fixed positions. The widgets belong to their Qt parents, not to the views. No signals are
// connected here, so the views are what other code uses to attach behaviour. The bar and the strip
// must arrive without a layout, because each builder installs its own.
struct TabInfo {
  const char* name;
  const char* chinese;
  const char* english;
};
// The position in this table becomes the tab's tag and its index in pageTabs, so reordering
// changes both. FormHintTabBtn has to stay last: buildPageBar hides whichever tab is at the back.
constexpr TabInfo kPageTabs[10] = {
    {"FormMusTabBtn", "音乐", "Music"},    {"FormDYNBtn", "动态均衡", "Dynamic EQ"},
    {"FormMICATabBtn", "麦克A", "MIC A"},  {"FormMICBTabBtn", "麦克B", "MIC B"},
    {"FormEFFTabBtn", "效果", "Effect"},   {"FormMAINTabBtn", "主输出", "Main"},
    {"FormSURTabBtn", "环绕", "Surround"}, {"FormCENTabBtn", "中置", "Center"},
    {"FormSUBTabBtn", "超低音", "SUB"},    {"FormHintTabBtn", "隐藏", "Hint"},
};
// addSubTabs reads exactly three entries from a bare pointer, so this table and kHiddenTabs must
// keep that length.
constexpr TabInfo kEffectTabs[3] = {{"EchoAToolButton", "回声A", "Echo A"},
                                    {"EchoBToolButton", "回声B", "Echo B"},
                                    {"RvbToolButton", "混响", "Reverb"}};
constexpr TabInfo kHiddenTabs[3] = {
    {"HintMusBtn", "音乐", "Music"}, {"HintMicABtn", "话筒A", "MIC A"}, {"HintMicBBtn", "话筒B", "MIC B"}};

struct SheetInfo {
  const char* name;
  const char* caption;
};
// addTab numbers the sheets in this order, and buildPageSheets finds two of them again through
// kSheetEffect and kSheetHiddenEq. The order must therefore agree with those index constants.
constexpr SheetInfo kSheets[9] = {
    {"AdvTabSheet1_mus", "音乐"},  {"AdvTabSheet2_mic", "麦克风"},  {"AdvTabSheet3_Eff", "效果"},
    {"AdvTabSheet4_Main", "输出"}, {"AdvTabSheet5_Center", "中置"}, {"AdvTabSheet6_Sub", "超低音"},
    {"AdvTabSheet7_sur", "环绕"},  {"AdvTabSheet8_Sys", "系统"},    {"AdvTabSheet9_DEQ", "动态均衡"},
};

// Names the widget before adding it, so the registry receives it with its final object name.
// Returning the same pointer with its own type lets callers create, register and store a control
// in one expression.
template <typename W>
W* registered(ControlRegistry& registry, W* widget, const char* name) {
  widget->setObjectName(QString::fromLatin1(name));
  registry.add(widget);
  return widget;
}

// The tab starts with its Chinese text and unselected, and the text id made from both texts is
// attached for language changes. `kind` ends up in the "tab" property, which tells page, sub and
// language tabs apart.
QToolButton* makeTab(ControlRegistry& registry, QWidget* parent, const TabInfo& info, int tag,
                     const char* kind) {
  auto* b = registered(registry, new QToolButton(parent), info.name);
  b->setText(QString::fromUtf8(info.chinese));
  setTextId(b, textIdOf(QString::fromUtf8(info.chinese), QString::fromUtf8(info.english)), 1);
  setTag(b, tag);
  b->setProperty("tab", QString::fromLatin1(kind));
  b->setProperty("selected", false);
  b->setFocusPolicy(Qt::NoFocus);
  b->setToolButtonStyle(Qt::ToolButtonTextOnly);
  b->setCursor(Qt::PointingHandCursor);
  return b;
}

// A negative tag or a null hint means that none is set; tag 0 is a real tag, as on LeftBtn. The
// minimum width of 50 is only a starting value, which fitBothLanguages may raise and some callers
// reset to 0.
QToolButton* makeToolButton(ControlRegistry& registry, QWidget* parent, const char* name, const char* text,
                            int tag, const char* hintText) {
  auto* b = registered(registry, new QToolButton(parent), name);
  b->setText(QString::fromUtf8(text));
  b->setProperty("bmp", true);
  b->setFocusPolicy(Qt::NoFocus);
  b->setToolButtonStyle(Qt::ToolButtonTextOnly);
  b->setMinimumWidth(50);
  b->setFixedHeight(22);
  if (tag >= 0) setTag(b, tag);
  if (hintText) setHint(b, QString::fromUtf8(hintText));
  return b;
}

// The frame gets an empty layout. Making a button with the frame as parent does not place it, so
// callers must also add it to this layout.
QFrame* makeToolGroup(ControlRegistry& registry, QWidget* parent, const char* name) {
  auto* f = registered(registry, new QFrame(parent), name);
  auto* l = new QHBoxLayout(f);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(3);
  return f;
}

// Wide enough for the button's text in either language, so that a language switch moves nothing.
void fitBothLanguages(QToolButton* b, const QString& other) {
  // The style sheet may change the font, so it has to be applied before the text is measured.
  b->ensurePolished();
  const QFontMetrics fm(b->font());
  const int text = qMax(fm.horizontalAdvance(b->text()), fm.horizontalAdvance(other));
  // Only ever widens the button. With a minimum of 50, a longest text of 62 pixels gives 72, while
  // one of 30 would need 40 and leaves 50.
  b->setMinimumWidth(qMax(b->minimumWidth(), text + 10));
}

// Gives an empty string for a name without an entry; fitBothLanguages then measures it as 0 and
// the width follows the current text alone.
QString fixedOtherText(const QString& name) {
  for (const FixedText& t : fixedTexts())
    if (name == QLatin1String(t.name)) return QString::fromUtf8(t.english);
  return {};
}

}  // namespace

PageBarView buildPageBar(ControlRegistry& registry, QWidget* bar) {
  PageBarView view;
  view.bar = qobject_cast<QFrame*>(bar);
  auto* layout = new QHBoxLayout(bar);
  layout->setContentsMargins(6, 2, 6, 2);
  layout->setSpacing(2);
  for (int i = 0; i < 10; ++i) {
    QToolButton* tab = makeTab(registry, bar, kPageTabs[i], i, "page");
    tab->setMinimumWidth(48);
    tab->setFixedHeight(26);
    fitBothLanguages(tab, bilingualText(tab, 0));
    layout->addWidget(tab);
    view.pageTabs[static_cast<std::size_t>(i)] = tab;
  }
  view.pageTabs.back()->hide();  // FormHintTabBtn appears only after the access code

  layout->addSpacing(6);
  // The two texts are swapped compared with the page tabs: this button starts with "English" while
  // the tabs start in Chinese, so it names the language a click would lead to.
  view.languageButton = makeTab(registry, bar, {"RzToolButton11", "English", "中文"}, 0, "lang");
  view.languageButton->setMinimumWidth(58);
  view.languageButton->setFixedHeight(24);
  fitBothLanguages(view.languageButton, bilingualText(view.languageButton, 0));
  layout->addWidget(view.languageButton);

  // The stretch takes all spare width, which keeps the status labels and the connect button at the
  // right edge.
  layout->addStretch(1);
  // The status of an A/B switch (its progress, then which setup is active), left of the link's status.
  view.setupStatus = registered(registry, new QLabel(bar), "SetupStatusLabel");
  view.setupStatus->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  layout->addWidget(view.setupStatus);
  layout->addSpacing(6);
  view.linkLabel = registered(registry, new QLabel(bar), "LinkLabel");
  view.linkLabel->setProperty("role", QStringLiteral("status"));
  // A fixed size keeps the neighbouring controls in place when the status text changes length.
  view.linkLabel->setFixedSize(150, 22);
  view.linkLabel->setAlignment(Qt::AlignCenter);
  QPalette pal = view.linkLabel->palette();
  pal.setColor(QPalette::WindowText, Qt::black);
  view.linkLabel->setPalette(pal);
  layout->addWidget(view.linkLabel);
  layout->addSpacing(4);
  view.linkButton = registered(registry, new QPushButton(bar), "LinkBtn");
  view.linkButton->setText(linkButtonText(1, false));
  setHint(view.linkButton, QStringLiteral("Link"));
  view.linkButton->setFixedHeight(24);
  view.linkButton->setMinimumWidth(64);
  view.linkButton->setFocusPolicy(Qt::NoFocus);
  view.linkButton->setCursor(Qt::PointingHandCursor);
  layout->addWidget(view.linkButton);
  // The second connect button of the link form's handler; never shown.
  view.unlinkButton = registered(registry, new QPushButton(QStringLiteral("断开"), bar), "UnLinkBtn");
  view.unlinkButton->hide();
  return view;
}

PageSheetsView buildPageSheets(ControlRegistry& registry, QWidget* centre, int pageAreaHeight) {
  PageSheetsView view;
  view.pages = registered(registry, new QTabWidget(centre), "FormPageItem");
  // The built-in tab bar is hidden because the buttons of the page bar take its place; the shown
  // sheet has to be changed through the tab widget's current index.
  view.pages->tabBar()->hide();
  view.pages->setDocumentMode(true);
  view.pages->setFocusPolicy(Qt::NoFocus);
  for (const SheetInfo& info : kSheets) {
    // The sheet is created without a parent; addTab reparents it, so the tab widget owns it from
    // then on.
    auto* sheet = registered(registry, new QWidget, info.name);
    view.pages->addTab(sheet, QString::fromUtf8(info.caption));
  }

  // Effect sheet: the three effect tabs in a column at the left, the echo and reverb sheets beside.
  QWidget* effect = view.pages->widget(kSheetEffect);
  auto* effectLayout = new QHBoxLayout(effect);
  effectLayout->setContentsMargins(0, 0, 0, 0);
  effectLayout->setSpacing(0);
  auto* effectColumn = registered(registry, new QFrame(effect), "EffTabColumn");
  effectColumn->setFixedWidth(kSubTabColumn);
  effectLayout->addWidget(effectColumn);
  view.effectPages = registered(registry, new QTabWidget(effect), "EffPageControl");
  view.effectPages->tabBar()->hide();
  view.effectPages->setDocumentMode(true);
  view.effectPages->setFocusPolicy(Qt::NoFocus);
  // There are two pages for three effect tabs: echo is page 0 and reverb page 1. A tab's tag, 0 to
  // 2, can therefore not be used directly as a page index.
  view.effectPages->addTab(registered(registry, new QWidget, "AdvTabSheet4"), QStringLiteral("回声"));
  view.effectPages->addTab(registered(registry, new QWidget, "AdvTabSheet5"), QStringLiteral("混响"));
  effectLayout->addWidget(view.effectPages, 1);

  const auto addSubTabs = [&registry](QWidget* column, const TabInfo* infos,
                                      std::array<QToolButton*, 3>& tabs) {
    for (int i = 0; i < 3; ++i) {
      QToolButton* tab = makeTab(registry, column, infos[i], i, "sub");
      // The columns have no layout, so the tabs are placed by hand: tops at 10, 42 and 74, each 26
      // high with a gap of 6, and 72 - 12 = 60 wide.
      tab->setGeometry(6, 10 + i * 32, kSubTabColumn - 12, 26);
      tabs[static_cast<std::size_t>(i)] = tab;
    }
    // Matches the tab widget's initial page 0, so the effect sheet opens with tab and page in
    // agreement.
    setTabSelected(tabs.front(), true);
  };
  addSubTabs(effectColumn, kEffectTabs, view.effectTabs);

  // Hidden EQ sheet: its three tabs in the same column place; the page contents sit to their right.
  QWidget* hidden = view.pages->widget(kSheetHiddenEq);
  auto* hiddenColumn = registered(registry, new QFrame(hidden), "HintTabColumn");
  // Unlike the effect column, this one is in no layout and would not grow by itself, hence the
  // explicit height from the caller.
  hiddenColumn->setGeometry(0, 0, kSubTabColumn, pageAreaHeight);
  addSubTabs(hiddenColumn, kHiddenTabs, view.hiddenTabs);
  return view;
}

ChannelToolsView buildChannelTools(ControlRegistry& registry, QWidget* strip) {
  ChannelToolsView view;
  auto* layout = new QHBoxLayout(strip);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(14);

  QFrame* eqPass = makeToolGroup(registry, strip, "EQPassGrop");
  view.eqPassGroup = eqPass;
  view.eqPass = makeToolButton(registry, eqPass, "MusEQAllpassBtn", "EQ pass", -1, "0");
  view.eqReset = makeToolButton(registry, eqPass, "EQResetBtn", "EQ重置", -1, nullptr);
  eqPass->layout()->addWidget(view.eqPass);
  eqPass->layout()->addWidget(view.eqReset);
  layout->addWidget(eqPass);

  // Import and export of the EQ as filter text, in one menu: the strip has no room for two more buttons.
  // The EQ text controller gives the actions their texts.
  view.eqFile = makeToolButton(registry, strip, "EQFileBtn", "EQ文件", -1, nullptr);
  // Pressing the button opens the menu at once, so the work hangs on the two actions and not on a
  // click of the button.
  view.eqFile->setPopupMode(QToolButton::InstantPopup);
  // setMenu does not take ownership, so the button is made the menu's parent to have it deleted
  // along with it.
  auto* eqFileMenu = new QMenu(view.eqFile);
  eqFileMenu->setObjectName(QStringLiteral("EQFileMenu"));
  view.importEq = eqFileMenu->addAction(QString());
  view.importEq->setObjectName(QStringLiteral("EQImportAction"));
  view.exportEq = eqFileMenu->addAction(QString());
  view.exportEq->setObjectName(QStringLiteral("EQExportAction"));
  view.eqFile->setMenu(eqFileMenu);
  layout->addWidget(view.eqFile);

  QFrame* copy = makeToolGroup(registry, strip, "CopyGrop");
  view.copyGroup = copy;
  // The tags 0, 1 and 2 are the values ChannelToolsController::onCopyClicked distinguishes: left,
  // same and right.
  view.copy = {makeToolButton(registry, copy, "LeftBtn", "音乐左", 0, "Left"),
               makeToolButton(registry, copy, "SameBtn", "同步", 1, nullptr),
               makeToolButton(registry, copy, "RightBtn", "音乐右", 2, "Right")};
  setButtonLook(view.copy[0], ButtonLook::Down);
  for (QToolButton* b : view.copy) copy->layout()->addWidget(b);
  layout->addWidget(copy);

  QFrame* modes = makeToolGroup(registry, strip, "SingleDiscoGrop");
  view.modeGroup = modes;
  // Both buttons carry tag 160, so only the hint, "0" or "1", tells them apart. The output modes
  // below work the same way with tag 161 and hints "0" to "2".
  view.automatic = makeToolButton(registry, modes, "AutoModeBtn", "自动", 160, "0");
  view.manual = makeToolButton(registry, modes, "ManulModeBtn", "手动", 160, "1");
  setButtonLook(view.manual, ButtonLook::Down);
  modes->layout()->addWidget(view.automatic);
  modes->layout()->addWidget(view.manual);
  static_cast<QHBoxLayout*>(modes->layout())->addSpacing(8);
  const char* modeNames[] = {"SingModeBtn", "DiscoModeBtn", "CodeModeBtn"};
  const char* modeTexts[] = {"唱歌", "热舞", "解码"};
  for (int i = 0; i < 3; ++i) {
    // The temporary byte array lives until the end of this statement, and makeToolButton copies
    // the hint text into a QString before then. Keeping the pointer any longer would leave it
    // dangling.
    QToolButton* b =
        makeToolButton(registry, modes, modeNames[i], modeTexts[i], 161, QByteArray::number(i).constData());
    if (i == 0) setButtonLook(b, ButtonLook::Down);
    modes->layout()->addWidget(b);
    view.outputModes[static_cast<std::size_t>(i)] = b;
  }
  layout->addWidget(modes);
  layout->addStretch(1);

  QFrame* spectrum = makeToolGroup(registry, strip, "SpectrumGrop");
  view.spectrum = makeToolButton(registry, spectrum, "PinPPBtn", "频谱", -1, "0");
  view.lowFloor = makeToolButton(registry, spectrum, "PinDCFBtn", "低触发", -1, "0");
  view.measure = makeToolButton(registry, spectrum, "MeasureBtn", "测量", -1, nullptr);
  // The strip is full on the output pages: the measure button is only as wide as its text.
  view.measure->setMinimumWidth(0);
  spectrum->layout()->addWidget(view.spectrum);
  spectrum->layout()->addWidget(view.lowFloor);
  spectrum->layout()->addWidget(view.measure);
  layout->addWidget(spectrum);

  // findChildren searches recursively and so reaches the buttons inside the groups. This must run
  // before the history group exists, as its buttons get fixed widths far below the text width plus
  // 10. The measure button, reset to 0 above, ends at exactly its longer text plus 10.
  for (QToolButton* b : strip->findChildren<QToolButton*>())
    fitBothLanguages(b, fixedOtherText(b->objectName()));
  // Room for the menu's arrow.
  view.eqFile->setMinimumWidth(view.eqFile->minimumWidth() + 14);

  // Undo and redo: narrow arrow buttons whose tooltips name the step. Beside them the A/B setup slots: a
  // click switches, the context menu stores or saves (their controller builds the menus); the active slot
  // is drawn pressed. Each pair touches, as one switch: the strip has no pixel to spare on the output pages.
  QFrame* history = makeToolGroup(registry, strip, "HistoryGrop");
  auto* historyLayout = static_cast<QHBoxLayout*>(history->layout());
  historyLayout->setSpacing(0);
  view.undo = makeToolButton(registry, history, "UndoBtn", "\u21B6", -1, nullptr);
  view.redo = makeToolButton(registry, history, "RedoBtn", "\u21B7", -1, nullptr);
  view.setups = {makeToolButton(registry, history, "SetupABtn", "A", -1, nullptr),
                 makeToolButton(registry, history, "SetupBBtn", "B", -1, nullptr)};
  for (QToolButton* b : {view.undo, view.redo, view.setups[0], view.setups[1]}) {
    b->setMinimumWidth(0);
    // setFixedWidth sets both minimum and maximum. The whole group comes to 15 + 15 + 2 + 13 + 13
    // = 58 pixels, the 2 being the gap before the first setup slot.
    b->setFixedWidth(b == view.undo || b == view.redo ? 15 : 13);
    if (b == view.setups[0]) historyLayout->addSpacing(2);
    historyLayout->addWidget(b);
  }
  // With this policy a right click emits customContextMenuRequested, which the code that owns the
  // menus has to connect to.
  for (QToolButton* b : view.setups) b->setContextMenuPolicy(Qt::CustomContextMenu);
  // The group is created last but belongs right after the EQ file button, so it is inserted by
  // position instead of appended. Looking the index up keeps this right if something is added
  // further left.
  layout->insertWidget(layout->indexOf(view.eqFile) + 1, history);
  // The strip is tight on the output pages: the groups stand closer to make room for them.
  layout->setSpacing(2);
  return view;
}

}  // namespace sonexa::ui
