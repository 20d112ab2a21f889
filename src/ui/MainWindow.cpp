#include "ui/MainWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

#include "graph/qt/GraphArea.h"
#include "model/AppInfo.h"
#include "ui/ControlData.h"
#include "ui/LanguageTable.h"
#include "ui/RightPanel.h"
#include "ui/Style.h"
#include "ui/pages/PageBuilder.h"

namespace sonexa::ui {

namespace {

// The title strip: a dark band with the program's mark at the left.
class TitleStrip : public QWidget {
 public:
  explicit TitleStrip(QWidget* parent) : QWidget(parent) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    QLinearGradient g(0, 0, 0, height());
    g.setColorAt(0.0, QColor(36, 37, 42));
    g.setColorAt(1.0, QColor(24, 25, 28));
    p.fillRect(rect(), g);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(kTabOrange);
    // Three level bars.
    const double base = height() - 6.5;
    const double heights[] = {8.0, 13.0, 10.0};
    for (int i = 0; i < 3; ++i)
      p.drawRoundedRect(QRectF(10.0 + i * 5.0, base - heights[i], 3.2, heights[i]), 1.0, 1.0);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(QRect(0, height() - 1, width(), 1), QColor(243, 152, 0, 150));
  }
};

// Page tab -> (page block, sheet of FormPageItem), used while no page model is attached.
struct TabPage {
  int block;
  int sheet;
};
constexpr TabPage kTabPages[10] = {{0, 0}, {1, 8}, {2, 1}, {2, 1}, {4, 2},
                                   {6, 3}, {6, 3}, {6, 3}, {6, 3}, {25, 4}};

struct TabInfo {
  const char* name;
  const char* chinese;
  const char* english;
};
constexpr TabInfo kPageTabs[10] = {
    {"FormMusTabBtn", "音乐", "Music"},    {"FormDYNBtn", "动态均衡", "Dynamic EQ"},
    {"FormMICATabBtn", "麦克A", "MIC A"},  {"FormMICBTabBtn", "麦克B", "MIC B"},
    {"FormEFFTabBtn", "效果", "Effect"},   {"FormMAINTabBtn", "主输出", "Main"},
    {"FormSURTabBtn", "环绕", "Surround"}, {"FormCENTabBtn", "中置", "Center"},
    {"FormSUBTabBtn", "超低音", "SUB"},    {"FormHintTabBtn", "隐藏", "Hint"},
};
constexpr TabInfo kEffectTabs[3] = {{"EchoAToolButton", "回声A", "Echo A"},
                                    {"EchoBToolButton", "回声B", "Echo B"},
                                    {"RvbToolButton", "混响", "Reverb"}};
constexpr TabInfo kHiddenTabs[3] = {
    {"HintMusBtn", "音乐", "Music"}, {"HintMicABtn", "话筒A", "MIC A"}, {"HintMicBBtn", "话筒B", "MIC B"}};

struct SheetInfo {
  const char* name;
  const char* caption;
};
constexpr SheetInfo kSheets[9] = {
    {"AdvTabSheet1_mus", "音乐"},  {"AdvTabSheet2_mic", "麦克风"},  {"AdvTabSheet3_Eff", "效果"},
    {"AdvTabSheet4_Main", "输出"}, {"AdvTabSheet5_Center", "中置"}, {"AdvTabSheet6_Sub", "超低音"},
    {"AdvTabSheet7_sur", "环绕"},  {"AdvTabSheet8_Sys", "系统"},    {"AdvTabSheet9_DEQ", "动态均衡"},
};

constexpr int kSubTabColumn = 72;

QToolButton* makeTab(QWidget* parent, const TabInfo& info, int tag, const char* kind) {
  auto* b = new QToolButton(parent);
  b->setObjectName(QString::fromLatin1(info.name));
  b->setText(QString::fromUtf8(info.chinese));
  setHint(b, QString::fromUtf8(info.english));
  setTag(b, tag);
  b->setProperty("tab", QString::fromLatin1(kind));
  b->setProperty("selected", false);
  b->setFocusPolicy(Qt::NoFocus);
  b->setToolButtonStyle(Qt::ToolButtonTextOnly);
  b->setCursor(Qt::PointingHandCursor);
  return b;
}

QToolButton* makeToolButton(QWidget* parent, const char* name, const char* text, int tag,
                            const char* hintText) {
  auto* b = new QToolButton(parent);
  b->setObjectName(QString::fromLatin1(name));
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

QFrame* makeToolGroup(QWidget* parent, const char* name) {
  auto* f = new QFrame(parent);
  f->setObjectName(QString::fromLatin1(name));
  auto* l = new QHBoxLayout(f);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(3);
  return f;
}

QToolButton* makeWindowButton(QWidget* parent, const char* name, const char* role, const char* icon) {
  auto* b = new QToolButton(parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setProperty("window", QString::fromLatin1(role));
  b->setIcon(QIcon(QString::fromLatin1(icon)));
  b->setIconSize(QSize(12, 12));
  b->setFocusPolicy(Qt::NoFocus);
  b->setAutoRaise(true);
  return b;
}

// Wide enough for the button's text in either language, so that a language switch moves nothing.
void fitBothLanguages(QToolButton* b, const QString& other) {
  b->ensurePolished();
  const QFontMetrics fm(b->font());
  const int text = qMax(fm.horizontalAdvance(b->text()), fm.horizontalAdvance(other));
  b->setMinimumWidth(qMax(b->minimumWidth(), text + 16));
}

QString fixedOtherText(const QString& name) {
  for (const FixedText& t : fixedTexts())
    if (name == QLatin1String(t.name)) return QString::fromUtf8(t.english);
  return {};
}

}  // namespace

MainWindow::MainWindow(QWidget* parent) : QWidget(parent) {
  FormCreate();
}

MainWindow::~MainWindow() {
  qApp->removeEventFilter(this);
}

void MainWindow::FormCreate() {
  // The window brings its look along when the program has not chosen one.
  if (qApp->styleSheet().isEmpty()) applyApplicationStyle(*qApp);
  setObjectName(QStringLiteral("TForm1"));
  setWindowTitle(QString::fromUtf8(kApplicationTitle));
  setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
  setAttribute(Qt::WA_StyledBackground);
  resize(kDesignWidth, kDesignHeight);

  buildTitleStrip();
  buildCentre();

  right_ = new QFrame(this);
  right_->setObjectName(QStringLiteral("RzGroupBox2"));
  advPageControl1_ = buildRightPanel(right_);
  connect(advPageControl1_, &QTabWidget::currentChanged, this, [this] { AdvPageControl1Change(); });

  // Invisible helpers: the focus sink above the visible area, the diagnostic log, the port list and
  // the device identity.
  examplexx_ = new QLineEdit(this);
  examplexx_->setObjectName(QStringLiteral("Examplexx"));
  examplexx_->setGeometry(0, -40, 24, 20);
  memo2_ = new QPlainTextEdit(this);
  memo2_->setObjectName(QStringLiteral("Memo2"));
  memo2_->setReadOnly(true);
  memo2_->hide();
  comComboBox1_ = new QComboBox(this);
  comComboBox1_->setObjectName(QStringLiteral("ComComboBox1"));
  comComboBox1_->hide();
  deviceIdLabel_ = new QLabel(this);
  deviceIdLabel_->setObjectName(QStringLiteral("DeviceIDLabel"));
  deviceIdLabel_->hide();

  buildLockGroup();

  timer1_ = new QTimer(this);
  timer1_->setObjectName(QStringLiteral("Timer1"));
  timer1_->setInterval(10);
  connect(timer1_, &QTimer::timeout, this, [this] { Timer1Timer(); });

  layoutRegions();
  // Key preview: the window sees every key press of its controls first.
  qApp->installEventFilter(this);

  // Page contents, then the graph: its plot, grid, labels and points.
  buildPageContents(this);
  graphArea_ = graph::GraphArea::install(advPanel2_);
  eqPassLabel_->raise();

  installLanguageTexts(this, languageFlag_);
  applyFixedTexts(this, languageFlag_, false);
  for (QToolButton* tab : pageTabs_) fitBothLanguages(tab, hint(tab));
  fitBothLanguages(languageBtn_, hint(languageBtn_));
  for (QToolButton* b : toolStrip_->findChildren<QToolButton*>())
    fitBothLanguages(b, fixedOtherText(b->objectName()));
}

void MainWindow::buildTitleStrip() {
  image2_ = new TitleStrip(this);
  image2_->setObjectName(QStringLiteral("Image2"));
  auto* caption = new QLabel(QString::fromUtf8(kModelCaption), image2_);
  caption->setObjectName(QStringLiteral("RzLabel9"));
  caption->setProperty("role", QStringLiteral("title"));
  caption->setGeometry(32, 0, 220, kTitleHeight - 1);
  caption->setAttribute(Qt::WA_TransparentForMouseEvents);
  QPalette pal = caption->palette();
  pal.setColor(QPalette::WindowText, Qt::white);
  caption->setPalette(pal);

  minButton_ = makeWindowButton(image2_, "RzBmpButton2", "min", ":/sonexa/win-minimise.svg");
  maxButton_ = makeWindowButton(image2_, "RzBmpButton1", "max", ":/sonexa/win-maximise.svg");
  closeButton_ = makeWindowButton(image2_, "RzBmpButton3", "close", ":/sonexa/win-close.svg");
  connect(minButton_, &QToolButton::clicked, this, [this] { RzBmpButton2Click(); });
  connect(maxButton_, &QToolButton::clicked, this, [this] { RzBmpButton1Click(); });
  connect(closeButton_, &QToolButton::clicked, this, [this] { RzBmpButton3Click(); });
}

void MainWindow::buildCentre() {
  centre_ = new QFrame(this);
  centre_->setObjectName(QStringLiteral("MaINGroupBox2"));

  pageBar_ = new QFrame(centre_);
  pageBar_->setObjectName(QStringLiteral("RzGroupBox17"));
  buildPageBar(pageBar_);

  formPageItem_ = new QTabWidget(centre_);
  formPageItem_->setObjectName(QStringLiteral("FormPageItem"));
  formPageItem_->tabBar()->hide();
  formPageItem_->setDocumentMode(true);
  formPageItem_->setFocusPolicy(Qt::NoFocus);
  buildPageSheets();

  advPanel1_ = new QFrame(centre_);
  advPanel1_->setObjectName(QStringLiteral("AdvPanel1"));
  advPanel2_ = new QFrame(advPanel1_);
  advPanel2_->setObjectName(QStringLiteral("AdvPanel2"));
  advPanel2_->setGeometry(48, 35, 883, 268);

  toolStrip_ = new QFrame(advPanel1_);
  toolStrip_->setObjectName(QStringLiteral("ChannelToolStrip"));
  buildChannelTools(toolStrip_);

  eqPassLabel_ = new QLabel(QStringLiteral("EQ PASS"), advPanel2_);
  eqPassLabel_->setObjectName(QStringLiteral("EQPassLabel"));
  eqPassLabel_->setAlignment(Qt::AlignCenter);
  eqPassLabel_->adjustSize();
  eqPassLabel_->hide();
}

void MainWindow::buildPageBar(QWidget* bar) {
  auto* layout = new QHBoxLayout(bar);
  layout->setContentsMargins(6, 2, 6, 2);
  layout->setSpacing(2);
  for (int i = 0; i < 10; ++i) {
    QToolButton* tab = makeTab(bar, kPageTabs[i], i, "page");
    tab->setMinimumWidth(48);
    tab->setFixedHeight(26);
    layout->addWidget(tab);
    pageTabs_.append(tab);
    connect(tab, &QToolButton::pressed, this, [this, tab] { FormMusTabBtnMouseDown(tab); });
    connect(tab, &QToolButton::clicked, this, [this, tab] { FormMusTabBtnClick(tab); });
  }
  pageTabs_.last()->hide();  // FormHintTabBtn appears only after the access code

  layout->addSpacing(6);
  languageBtn_ = makeTab(bar, {"RzToolButton11", "English", "中文"}, 0, "lang");
  languageBtn_->setMinimumWidth(58);
  languageBtn_->setFixedHeight(24);
  layout->addWidget(languageBtn_);
  connect(languageBtn_, &QToolButton::pressed, this, [this] { FormMusTabBtnMouseDown(languageBtn_); });
  connect(languageBtn_, &QToolButton::released, this, [this] { RzToolButton11MouseUp(); });
  connect(languageBtn_, &QToolButton::clicked, this, [this] { RzToolButton11Click(); });

  layout->addStretch(1);
  linkLabel_ = new QLabel(bar);
  linkLabel_->setObjectName(QStringLiteral("LinkLabel"));
  linkLabel_->setProperty("role", QStringLiteral("status"));
  linkLabel_->setFixedSize(150, 22);
  linkLabel_->setAlignment(Qt::AlignCenter);
  QPalette pal = linkLabel_->palette();
  pal.setColor(QPalette::WindowText, Qt::black);
  linkLabel_->setPalette(pal);
  layout->addWidget(linkLabel_);
  layout->addSpacing(4);
  linkBtn_ = new QPushButton(bar);
  linkBtn_->setObjectName(QStringLiteral("LinkBtn"));
  linkBtn_->setText(linkButtonText(1, false));
  setHint(linkBtn_, QStringLiteral("Link"));
  linkBtn_->setFixedHeight(24);
  linkBtn_->setMinimumWidth(64);
  linkBtn_->setFocusPolicy(Qt::NoFocus);
  linkBtn_->setCursor(Qt::PointingHandCursor);
  layout->addWidget(linkBtn_);
  // The second connect button of the link form's handler; never shown.
  auto* unlink = new QPushButton(QStringLiteral("断开"), bar);
  unlink->setObjectName(QStringLiteral("UnLinkBtn"));
  unlink->hide();
}

void MainWindow::buildPageSheets() {
  for (const SheetInfo& info : kSheets) {
    auto* sheet = new QWidget;
    sheet->setObjectName(QString::fromLatin1(info.name));
    formPageItem_->addTab(sheet, QString::fromUtf8(info.caption));
  }

  // Effect sheet: the three effect tabs in a column at the left, the echo and reverb sheets beside.
  QWidget* effect = formPageItem_->widget(2);
  auto* effectLayout = new QHBoxLayout(effect);
  effectLayout->setContentsMargins(0, 0, 0, 0);
  effectLayout->setSpacing(0);
  auto* effectColumn = new QFrame(effect);
  effectColumn->setObjectName(QStringLiteral("EffTabColumn"));
  effectColumn->setFixedWidth(kSubTabColumn);
  effectLayout->addWidget(effectColumn);
  effPageControl_ = new QTabWidget(effect);
  effPageControl_->setObjectName(QStringLiteral("EffPageControl"));
  effPageControl_->tabBar()->hide();
  effPageControl_->setDocumentMode(true);
  effPageControl_->setFocusPolicy(Qt::NoFocus);
  auto* echoes = new QWidget;
  echoes->setObjectName(QStringLiteral("AdvTabSheet4"));
  effPageControl_->addTab(echoes, QStringLiteral("回声"));
  auto* reverb = new QWidget;
  reverb->setObjectName(QStringLiteral("AdvTabSheet5"));
  effPageControl_->addTab(reverb, QStringLiteral("混响"));
  effectLayout->addWidget(effPageControl_, 1);

  auto addSubTabs = [this](QWidget* column, const TabInfo* infos, QList<QToolButton*>& tabs,
                           bool effectTabs) {
    for (int i = 0; i < 3; ++i) {
      QToolButton* tab = makeTab(column, infos[i], i, "sub");
      tab->setGeometry(6, 10 + i * 32, kSubTabColumn - 12, 26);
      tabs.append(tab);
      connect(tab, &QToolButton::pressed, this, [this, tab] { FormMusTabBtnMouseDown(tab); });
      if (effectTabs)
        connect(tab, &QToolButton::clicked, this, [this, tab] { EchoAToolButtonClick(tab); });
      else
        connect(tab, &QToolButton::clicked, this, [this, tab] { HintMusBtnClick(tab); });
    }
    setTabSelected(tabs.first(), true);
  };
  addSubTabs(effectColumn, kEffectTabs, effectTabs_, true);

  // Hidden EQ sheet: its three tabs in the same column place; the page contents sit to their right.
  QWidget* hidden = formPageItem_->widget(4);
  auto* hiddenColumn = new QFrame(hidden);
  hiddenColumn->setObjectName(QStringLiteral("HintTabColumn"));
  hiddenColumn->setGeometry(0, 0, kSubTabColumn, kPageAreaHeight);
  addSubTabs(hiddenColumn, kHiddenTabs, hiddenTabs_, false);
}

void MainWindow::buildChannelTools(QWidget* strip) {
  auto* layout = new QHBoxLayout(strip);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(14);

  QFrame* eqPass = makeToolGroup(strip, "EQPassGrop");
  eqPass->layout()->addWidget(makeToolButton(eqPass, "MusEQAllpassBtn", "EQ pass", -1, "0"));
  eqPass->layout()->addWidget(makeToolButton(eqPass, "EQResetBtn", "EQ重置", -1, nullptr));
  layout->addWidget(eqPass);

  QFrame* copy = makeToolGroup(strip, "CopyGrop");
  QToolButton* left = makeToolButton(copy, "LeftBtn", "音乐左", 0, "Left");
  setButtonLook(left, ButtonLook::Down);
  copy->layout()->addWidget(left);
  copy->layout()->addWidget(makeToolButton(copy, "SameBtn", "同步", 1, nullptr));
  copy->layout()->addWidget(makeToolButton(copy, "RightBtn", "音乐右", 2, "Right"));
  layout->addWidget(copy);

  QFrame* modes = makeToolGroup(strip, "SingleDiscoGrop");
  QToolButton* automatic = makeToolButton(modes, "AutoModeBtn", "自动", 160, "0");
  QToolButton* manual = makeToolButton(modes, "ManulModeBtn", "手动", 160, "1");
  setButtonLook(manual, ButtonLook::Down);
  modes->layout()->addWidget(automatic);
  modes->layout()->addWidget(manual);
  static_cast<QHBoxLayout*>(modes->layout())->addSpacing(8);
  const char* modeNames[] = {"SingModeBtn", "DiscoModeBtn", "CodeModeBtn"};
  const char* modeTexts[] = {"唱歌", "热舞", "解码"};
  for (int i = 0; i < 3; ++i) {
    QToolButton* b =
        makeToolButton(modes, modeNames[i], modeTexts[i], 161, QByteArray::number(i).constData());
    if (i == 0) setButtonLook(b, ButtonLook::Down);
    modes->layout()->addWidget(b);
  }
  layout->addWidget(modes);
  layout->addStretch(1);

  QFrame* spectrum = makeToolGroup(strip, "SpectrumGrop");
  spectrum->layout()->addWidget(makeToolButton(spectrum, "PinPPBtn", "频谱", -1, "0"));
  spectrum->layout()->addWidget(makeToolButton(spectrum, "PinDCFBtn", "低触发", -1, "0"));
  layout->addWidget(spectrum);
}

void MainWindow::buildLockGroup() {
  firstCheckGrop_ = new QFrame(this);
  firstCheckGrop_->setObjectName(QStringLiteral("FirstCheckGrop"));
  firstCheckGrop_->setProperty("role", QStringLiteral("lockbox"));
  firstCheckGrop_->resize(320, 112);
  firstCheckPane_ = new QLabel(QStringLiteral("输入解锁密码："), firstCheckGrop_);
  firstCheckPane_->setObjectName(QStringLiteral("FirstCheckPane"));
  firstCheckPane_->setProperty("role", QStringLiteral("blink"));
  firstCheckPane_->setAlignment(Qt::AlignCenter);
  firstCheckPane_->setGeometry(20, 16, 280, 26);
  auto* edit = new QLineEdit(firstCheckGrop_);
  edit->setObjectName(QStringLiteral("PanelPassWordEdit"));
  edit->setEchoMode(QLineEdit::Password);
  edit->setMaxLength(6);
  edit->setGeometry(40, 62, 150, 24);
  auto* ok = new QToolButton(firstCheckGrop_);
  ok->setObjectName(QStringLiteral("RzBmpButton4"));
  ok->setText(QStringLiteral("确定"));
  ok->setProperty("bmp", true);
  ok->setGeometry(200, 61, 80, 26);
  firstCheckGrop_->hide();
  firstCheckGrop_->installEventFilter(this);

  blinkTimer_ = new QTimer(this);
  blinkTimer_->setInterval(500);
  connect(blinkTimer_, &QTimer::timeout, this, [this] { blinkTick(); });
}

void MainWindow::blinkTick() {
  const bool dim = !firstCheckPane_->property("dim").toBool();
  firstCheckPane_->setProperty("dim", dim);
  repolish(firstCheckPane_);
}

void MainWindow::layoutRegions() {
  const int w = width();
  const int h = height();
  image2_->setGeometry(0, 0, w, kTitleHeight);
  closeButton_->setGeometry(w - 44, 0, 44, kTitleHeight - 1);
  maxButton_->setGeometry(w - 88, 0, 44, kTitleHeight - 1);
  minButton_->setGeometry(w - 132, 0, 44, kTitleHeight - 1);

  const int bodyHeight = h - kTitleHeight;
  right_->setGeometry(w - kRightWidth, kTitleHeight, kRightWidth, bodyHeight);
  advPageControl1_->setGeometry(1, 0, kRightWidth - 1, bodyHeight);

  const int cw = w - kRightWidth;
  centre_->setGeometry(0, kTitleHeight, cw, bodyHeight);
  pageBar_->setGeometry(0, 0, cw, kPageBarHeight);
  formPageItem_->setGeometry(0, kPageBarHeight, cw, kPageAreaHeight);
  for (int i = 0; i < formPageItem_->count(); ++i) formPageItem_->widget(i)->resize(cw, kPageAreaHeight);
  for (int i = 0; i < effPageControl_->count(); ++i)
    effPageControl_->widget(i)->resize(cw - kSubTabColumn, kPageAreaHeight);

  const int graphTop = kPageBarHeight + kPageAreaHeight;
  const int p1w = cw - 6;
  const int p1h = bodyHeight - graphTop - 3;
  advPanel1_->setGeometry(3, graphTop, p1w, p1h);
  advPanel2_->setGeometry(48, 35, p1w - 55, p1h - 54);
  toolStrip_->setGeometry(48, 5, p1w - 55, 24);
  eqPassLabel_->move(advPanel2_->width() - eqPassLabel_->width() - 12, 10);

  firstCheckGrop_->move((w - firstCheckGrop_->width()) / 2, (h - firstCheckGrop_->height()) / 2);
}

void MainWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layoutRegions();
}

void MainWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!centred_) {
    centred_ = true;
    if (QScreen* s = screen()) {
      const QRect area = s->availableGeometry();
      move(area.center() - QPoint(width() / 2, height() / 2));
    }
  }
  if (!formShowDone_) {
    formShowDone_ = true;
    FormShow();
  }
}

void MainWindow::FormShow() {
  if (buildBindings) buildBindings();
  if (eqReset) eqReset();
  if (linkStart) {
    // A failing port or a missing port list must not stop the window from coming up.
    try {
      linkStart();
    } catch (...) {
    }
  }
  if (setUpFiles) setUpFiles();
  if (!firstSyncState || firstSyncState() != 2) FormMusTabBtnClick(pageTabs_.first());
  timer1_->start();
  windowShown_ = true;
}

void MainWindow::showSheetForTab(int tab) {
  const TabPage page = kTabPages[qBound(0, tab, 9)];
  formPageItem_->setCurrentIndex(page.sheet);
  // Without a page model the tool groups follow the tab directly.
  if (!selectPage) {
    if (QWidget* copy = findChild<QWidget*>(QStringLiteral("CopyGrop")))
      copy->setVisible(tab == 0 || tab == 2 || tab == 3 || tab == 5 || tab == 6);
    if (QWidget* modes = findChild<QWidget*>(QStringLiteral("SingleDiscoGrop")))
      modes->setVisible(tab >= 5 && tab <= 8);
  }
}

void MainWindow::FormMusTabBtnClick(QToolButton* sender) {
  if (!sender) return;
  QToolButton* musicTab = pageTabs_.first();
  if (firstCheckGrop_->isVisible()) {
    if (sender != musicTab) setTabSelected(sender, false);
    return;
  }
  for (QToolButton* tab : pageTabs_) setTabSelected(tab, tab == sender);
  const int tab = tag(sender);
  int block = kTabPages[qBound(0, tab, 9)].block;
  if (selectPage) {
    const int code = selectPage(tab);
    block = code / 256;
    formPageItem_->setCurrentIndex(code % 256);
  } else {
    showSheetForTab(tab);
  }
  if (sender->objectName() == QLatin1String("FormEFFTabBtn")) {
    EchoAToolButtonClick(effectTabs_.value(effectTab_, effectTabs_.first()));
  } else {
    if (refreshPage) refreshPage(block);
    if (drawPageGraph) drawPageGraph(100, block);
  }
  if (pageChanged) pageChanged();
  examplexx_->setFocus();
  if (QWidget* eqPass = findChild<QWidget*>(QStringLiteral("MusEQAllpassBtn")))
    eqPass->setVisible(formPageItem_->currentIndex() != 8);
}

void MainWindow::EchoAToolButtonClick(QToolButton* sender) {
  if (!sender) return;
  for (QToolButton* tab : effectTabs_) setTabSelected(tab, tab == sender);
  const int t = tag(sender);
  const int r = selectEffect ? selectEffect(t) : (t < 2 ? 4 * 256 : 5 * 256 + 1);
  effectTab_ = t;
  effPageControl_->setCurrentIndex(r % 256);
  const int block = r / 256;
  if (refreshPage) refreshPage(block);
  if (drawPageGraph) drawPageGraph(100, block);
}

void MainWindow::HintMusBtnClick(QToolButton* sender) {
  if (!sender) return;
  for (QToolButton* tab : hiddenTabs_) setTabSelected(tab, tab == sender);
  if (selectHidden) selectHidden(tag(sender));
  if (refreshPage) refreshPage(25);
  if (drawPageGraph) drawPageGraph(100, 25);
}

void MainWindow::FormMusTabBtnMouseDown(QWidget* sender) {
  setTabSelected(sender, true);
}

void MainWindow::RzToolButton11MouseUp() {
  setTabSelected(languageBtn_, false);
}

void MainWindow::RzToolButton11Click() {
  const int language = tag(languageBtn_);
  SwitchLanguage(language);
  setTag(languageBtn_, 1 - language);
  if (languageSwitched) languageSwitched();
}

void MainWindow::SwitchLanguage(int language) {
  if (language == languageFlag_) return;
  languageFlag_ = language;
  swapBilingualTexts(this);
  applyFixedTexts(this, languageFlag_, linkOnline && linkOnline());
  emit languageChanged(languageFlag_);
}

void MainWindow::RzBmpButton1Click() {
  if (maximised_) {
    maximised_ = false;
    setGeometry(normalGeometry_);
  } else {
    normalGeometry_ = geometry();
    maximised_ = true;
    // The screen less the task bar and panels, wherever they sit.
    if (QScreen* s = screen()) setGeometry(s->availableGeometry());
  }
  updateMaximiseIcon();
}

void MainWindow::updateMaximiseIcon() {
  maxButton_->setIcon(QIcon(maximised_ ? QStringLiteral(":/sonexa/win-restore.svg")
                                       : QStringLiteral(":/sonexa/win-maximise.svg")));
}

void MainWindow::RzBmpButton2Click() {
  showMinimized();
}

void MainWindow::RzBmpButton3Click() {
  close();
}

void MainWindow::AdvPageControl1Change() {
  keyPreview_ = advPageControl1_->currentIndex() == 0;
}

void MainWindow::Timer1Timer() {
  if (dragging && dragging()) return;
  if (timerTick) timerTick();
}

void MainWindow::closeEvent(QCloseEvent* event) {
  emit closeRequested();
  timer1_->stop();
  QWidget::closeEvent(event);
}

void MainWindow::mousePressEvent(QMouseEvent* event) {
  // The title strip moves the window.
  if (event->button() == Qt::LeftButton && event->position().y() < kTitleHeight && !maximised_) {
    if (QWindow* handle = windowHandle(); handle && handle->startSystemMove()) {
      event->accept();
      return;
    }
    manualDrag_ = true;
    dragOffset_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
    event->accept();
    return;
  }
  QWidget::mousePressEvent(event);
}

void MainWindow::mouseMoveEvent(QMouseEvent* event) {
  if (manualDrag_ && (event->buttons() & Qt::LeftButton)) {
    move(event->globalPosition().toPoint() - dragOffset_);
    event->accept();
    return;
  }
  QWidget::mouseMoveEvent(event);
}

void MainWindow::mouseReleaseEvent(QMouseEvent* event) {
  manualDrag_ = false;
  QWidget::mouseReleaseEvent(event);
}

void MainWindow::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && event->position().y() < kTitleHeight) {
    RzBmpButton1Click();
    event->accept();
    return;
  }
  QWidget::mouseDoubleClickEvent(event);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && keyPreview_ && formKeyDown) {
    // Once per key press: when it reaches the focused control (or the window itself without one),
    // not again while it travels up to the parents.
    auto* target = qobject_cast<QWidget*>(watched);
    QWidget* focus = QApplication::focusWidget();
    if (target && target->window() == this && (target == focus || (!focus && target == this)))
      formKeyDown(static_cast<QKeyEvent*>(event)->key());
  }
  if (watched == firstCheckGrop_) {
    if (event->type() == QEvent::Show) {
      firstCheckGrop_->raise();
      blinkTimer_->start();
    } else if (event->type() == QEvent::Hide) {
      blinkTimer_->stop();
      firstCheckPane_->setProperty("dim", false);
      repolish(firstCheckPane_);
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace sonexa::ui
