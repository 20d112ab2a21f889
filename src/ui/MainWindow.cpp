// The main window's chrome and the order in which its parts are built; see MainWindow.h.
#include "ui/MainWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScreen>
#include <QShowEvent>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <iterator>

#include "graph/qt/GraphArea.h"
#include "model/AppInfo.h"
#include "ui/ControlData.h"
#include "ui/LanguageTable.h"
#include "ui/Style.h"
#include "ui/pages/PageBuilder.h"
#include "ui/panel/RightPanelBuilder.h"
#include "ui/window/LockBox.h"
#include "ui/window/PageBarBuilder.h"
#include "ui/window/WindowGlyphs.h"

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
    // The bars stand on a common base 6.5 pixels above the strip's bottom, at x 10, 15 and 20. The
    // last ends at 23.2, clear of the caption that buildTitleStrip starts at x 32.
    const double heights[] = {8.0, 13.0, 10.0};
    for (int i = 0; i < 3; ++i)
      p.drawRoundedRect(QRectF(10.0 + i * 5.0, base - heights[i], 3.2, heights[i]), 1.0, 1.0);
    p.setRenderHint(QPainter::Antialiasing, false);
    // The accent line takes the bottom pixel row. The strip's children are placed to end above
    // that row, so a taller child would cover part of the line.
    p.fillRect(QRect(0, height() - 1, width(), 1), QColor(243, 152, 0, 150));
  }
};

QToolButton* makeWindowButton(QWidget* parent, const char* name, const char* role, WindowGlyph glyph) {
  auto* b = new QToolButton(parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setProperty("window", QString::fromLatin1(role));
  b->setIcon(windowGlyphIcon(glyph));
  b->setIconSize(QSize(12, 12));
  // Without a focus policy a click on a window button leaves the keyboard focus on the control
  // being edited.
  b->setFocusPolicy(Qt::NoFocus);
  b->setAutoRaise(true);
  return b;
}

}  // namespace

// The order of construction matters. The regions and the lock box must exist before layoutRegions
// places them, page contents and the graph go into parents that already have their sizes, and the
// texts given by name come last because they are looked up among the registered controls.
MainWindow::MainWindow(QWidget* parent, bool buildSheetsWhenOpened) : QWidget(parent) {
  // The window brings its look along when the program has not chosen one.
  if (!applicationStyleApplied()) applyApplicationStyle(*qApp);
  setObjectName(QStringLiteral("TForm1"));
  setWindowTitle(QString::fromUtf8(kApplicationTitle));
  setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
  // A subclass of QWidget paints a style sheet background only with this attribute set.
  setAttribute(Qt::WA_StyledBackground);
  // The window is not shown yet, so Qt holds back the resize event until it is. That keeps
  // layoutRegions from running here, while the child pointers are still unset.
  resize(kDesignWidth, kDesignHeight);

  buildTitleStrip();
  buildCentre();

  right_ = new QFrame(this);
  right_->setObjectName(QStringLiteral("RzGroupBox2"));
  views_.right = buildRightPanel(controls_, right_);

  buildHiddenParts();
  lockBox_ = new LockBox(controls_, this);
  views_.lock = lockBox_->view();

  // The timer is only set up here; allowTicks starts it. Each timeout emits tick first and then
  // asks tickWanted_ whether to go on, so work that ends during a tick stops the timer at once.
  // Without a tickWanted_ function it stops after a single tick.
  displayTimer_ = new QTimer(this);
  displayTimer_->setObjectName(QStringLiteral("DisplayTimer"));
  displayTimer_->setInterval(10);
  connect(displayTimer_, &QTimer::timeout, this, [this] {
    emit tick();
    if (!tickWanted_ || !tickWanted_()) displayTimer_->stop();
  });

  // Called directly because the resize event is still pending; the sheet sizes read below depend
  // on this layout.
  layoutRegions();
  // Key preview: the window sees every key press of its controls first.
  qApp->installEventFilter(this);

  // Page contents, then the graph: its plot, grid, labels and points.
  sheetSizes_ = pageSheetSizes(views_.sheets);
  // Fills the sheets that are not deferred. The indices in kSheetsBuiltWhenOpened wait in
  // sheetsToBuild_ until their tab is chosen or buildAllSheets runs.
  pageBuilderControls_ = buildShownPageContents(controls_, views_.sheets, this, views_.pages);
  sheetsToBuild_ = QList<int>(std::begin(kSheetsBuiltWhenOpened), std::end(kSheetsBuiltWhenOpened));
  if (!buildSheetsWhenOpened) buildAllSheets();
  // A sheet chosen for the first time gets its contents before it is painted.
  connect(views_.sheets.pages, &QTabWidget::currentChanged, this, [this](int index) { buildSheet(index); });
  // The plot panel has its real geometry by now, since layoutRegions has run.
  views_.graph.area = graph::GraphArea::install(views_.graph.plotPanel);
  controls_.add(views_.graph.area->plot());
  for (int i = 0; i < graph::GraphArea::kPointCount; ++i) {
    QWidget* point = views_.graph.area->point(i);
    // The tag carries the point's index, from 0 to kPointCount - 1.
    setTag(point, i);
    controls_.add(point);
  }
  controls_.add(views_.graph.area->bandLabel());
  // buildCentre made this label before the graph was installed in the same panel, and Qt stacks
  // later siblings above earlier ones, so it has to be lifted back to the top.
  views_.tools.eqPassLabel->raise();

  // The texts the language table gives by control name; the builders gave every other control its text.
  giveNamedTexts(controls_, 1);
  // Flag 1 is Chinese, the value Language starts with, and false means no link yet, so the link
  // button begins with its "联机" caption.
  applyFixedTexts(controls_, 1, false);
}

// Runs on each change of tab. An index that is not waiting, because its sheet is already filled or
// because it is -1 for no tab, does nothing.
void MainWindow::buildSheet(int index) {
  if (sheetsToBuild_.contains(index)) buildSheets({index});
}

void MainWindow::buildAllSheets() {
  if (!sheetsToBuild_.isEmpty()) buildSheets(sheetsToBuild_);
}

void MainWindow::buildSheets(const QList<int>& indices) {
  // Remembers how many controls were registered before this call, so that the new ones can be cut
  // from the end of the list: with 400 before and 430 after, newestSheetControls_ gets the last
  // 30.
  const qsizetype first = controls_.controls().size();
  for (int index : indices) {
    sheetsToBuild_.removeOne(index);
    // Children created under a widget on the screen stay hidden until shown one by one; under a hidden one
    // they show with it. A sheet just chosen is on the screen already (its page control says so after the
    // switch), so it is hidden while it is filled; nothing is painted in between.
    QWidget* sheet = views_.sheets.pages->widget(index);
    const bool shown = sheet && sheet->isVisible();
    if (shown) sheet->hide();
    pageBuilderControls_ +=
        buildSheetContents(controls_, views_.sheets, index, kSubTabColumn, sheetSizes_, views_.pages);
    if (shown) sheet->show();
  }
  // Stored before the signal goes out, so a slot of sheetsBuilt can read the new controls. The
  // next build replaces the list, while pageBuilderControls_ keeps adding up.
  newestSheetControls_ = controls_.controls().mid(first);
  emit sheetsBuilt();
}

// Answers true for any index that is not waiting, including one that was never deferred.
bool MainWindow::sheetBuilt(int index) const {
  return !sheetsToBuild_.contains(index);
}

bool MainWindow::allSheetsBuilt() const {
  return sheetsToBuild_.isEmpty();
}

bool MainWindow::event(QEvent* event) {
  if (event->type() == QEvent::Paint && !painted_) {
    painted_ = true;
    // The zero timer puts firstPainted off until control is back in the event loop, after this
    // paint has been handled. Setting painted_ beforehand keeps later paints from announcing it
    // again.
    QTimer::singleShot(0, this, [this] { emit firstPainted(); });
  }
  return QWidget::event(event);
}

MainWindow::~MainWindow() {
  // The filter sits on the application object, so it is taken off before the window's members and
  // children are torn down and their events could still be passed to it.
  qApp->removeEventFilter(this);
}

void MainWindow::buildTitleStrip() {
  titleStrip_ = new TitleStrip(this);
  titleStrip_->setObjectName(QStringLiteral("Image2"));
  auto* caption = new QLabel(QString::fromUtf8(kModelCaption), titleStrip_);
  caption->setObjectName(QStringLiteral("RzLabel9"));
  caption->setProperty("role", QStringLiteral("title"));
  caption->setGeometry(32, 0, 220, kTitleHeight - 1);
  // Presses on the caption go to the strip beneath, which does not handle them, and so travel up
  // to the window's mouse handlers. The window can therefore be dragged by its title text too.
  caption->setAttribute(Qt::WA_TransparentForMouseEvents);
  QPalette pal = caption->palette();
  pal.setColor(QPalette::WindowText, Qt::white);
  caption->setPalette(pal);
  controls_.add(titleStrip_);
  controls_.add(caption);

  minButton_ = makeWindowButton(titleStrip_, "RzBmpButton2", "min", WindowGlyph::Minimise);
  maxButton_ = makeWindowButton(titleStrip_, "RzBmpButton1", "max", WindowGlyph::Maximise);
  closeButton_ = makeWindowButton(titleStrip_, "RzBmpButton3", "close", WindowGlyph::Close);
  for (QToolButton* b : {minButton_, maxButton_, closeButton_}) controls_.add(b);
  connect(minButton_, &QToolButton::clicked, this, [this] { minimise(); });
  connect(maxButton_, &QToolButton::clicked, this, [this] { toggleMaximised(); });
  connect(closeButton_, &QToolButton::clicked, this, [this] { closeWindow(); });

  // The port the search tries: every serial port, or one the user names (a device server's tcp:// or
  // rfc2217:// address); its menu and texts belong to the port choice controller.
  views_.portChoice = new QToolButton(titleStrip_);
  views_.portChoice->setObjectName(QStringLiteral("PortChoiceBtn"));
  views_.portChoice->setProperty("role", QStringLiteral("title"));
  views_.portChoice->setPopupMode(QToolButton::InstantPopup);
  views_.portChoice->setAutoRaise(true);
  views_.portChoice->setFocusPolicy(Qt::NoFocus);
  views_.portChoice->setCursor(Qt::PointingHandCursor);
  views_.portChoice->setMaximumWidth(kPortChoiceWidth);
  QPalette buttonPalette = views_.portChoice->palette();
  buttonPalette.setColor(QPalette::ButtonText, Qt::white);
  views_.portChoice->setPalette(buttonPalette);
  controls_.add(views_.portChoice);
}

void MainWindow::buildCentre() {
  centre_ = new QFrame(this);
  centre_->setObjectName(QStringLiteral("MaINGroupBox2"));
  controls_.add(centre_);

  auto* bar = new QFrame(centre_);
  bar->setObjectName(QStringLiteral("RzGroupBox17"));
  controls_.add(bar);
  views_.pageBar = buildPageBar(controls_, bar);
  views_.sheets = buildPageSheets(controls_, centre_, kPageAreaHeight);

  auto* panel = new QFrame(centre_);
  panel->setObjectName(QStringLiteral("AdvPanel1"));
  auto* plotPanel = new QFrame(panel);
  plotPanel->setObjectName(QStringLiteral("AdvPanel2"));
  // Only a starting size; layoutRegions replaces it before the graph is installed.
  plotPanel->setGeometry(48, 35, 883, 268);
  controls_.add(panel);
  controls_.add(plotPanel);
  views_.graph.panel = panel;
  views_.graph.plotPanel = plotPanel;

  toolStrip_ = new QFrame(panel);
  toolStrip_->setObjectName(QStringLiteral("ChannelToolStrip"));
  controls_.add(toolStrip_);
  views_.tools = buildChannelTools(controls_, toolStrip_);

  auto* eqPassLabel = new QLabel(QStringLiteral("EQ PASS"), plotPanel);
  eqPassLabel->setObjectName(QStringLiteral("EQPassLabel"));
  eqPassLabel->setAlignment(Qt::AlignCenter);
  // The width must be settled here, because layoutRegions places the label from the plot's right
  // edge by that width.
  eqPassLabel->adjustSize();
  eqPassLabel->hide();
  controls_.add(eqPassLabel);
  views_.tools.eqPassLabel = eqPassLabel;
}

void MainWindow::buildHiddenParts() {
  // The focus sink above the visible area, the diagnostic log, the port list and the device identity.
  auto* sink = new QLineEdit(this);
  sink->setObjectName(QStringLiteral("Examplexx"));
  // At y -40 with a height of 20 the field ends above the window's top edge. It is moved out of
  // sight and not hidden, because a hidden widget cannot take the keyboard focus.
  sink->setGeometry(0, -40, 24, 20);
  auto* log = new QPlainTextEdit(this);
  log->setObjectName(QStringLiteral("Memo2"));
  log->setReadOnly(true);
  log->hide();
  auto* ports = new QComboBox(this);
  ports->setObjectName(QStringLiteral("ComComboBox1"));
  ports->hide();
  auto* deviceId = new QLabel(this);
  deviceId->setObjectName(QStringLiteral("DeviceIDLabel"));
  deviceId->hide();
  for (QWidget* w : {static_cast<QWidget*>(sink), static_cast<QWidget*>(log), static_cast<QWidget*>(ports),
                     static_cast<QWidget*>(deviceId)})
    controls_.add(w);
  views_.hidden = HiddenPartsView{sink, log, ports, deviceId};
}

// Places all regions by hand from the window's current size, once during construction and again on
// each resize. The title, page bar, page area and right panel keep fixed extents; the graph takes
// the remaining width and height.
void MainWindow::layoutRegions() {
  const int w = width();
  const int h = height();
  titleStrip_->setGeometry(0, 0, w, kTitleHeight);
  // Three buttons of 44 pixels are counted back from the right edge, then a gap of 8 before the
  // port choice. At a width of 1300 they start at 1256, 1212 and 1168, and the port choice ends at
  // 1160.
  closeButton_->setGeometry(w - 44, 0, 44, kTitleHeight - 1);
  maxButton_->setGeometry(w - 88, 0, 44, kTitleHeight - 1);
  minButton_->setGeometry(w - 132, 0, 44, kTitleHeight - 1);
  views_.portChoice->setGeometry(w - 140 - kPortChoiceWidth, 1, kPortChoiceWidth, kTitleHeight - 3);

  const int bodyHeight = h - kTitleHeight;
  right_->setGeometry(w - kRightWidth, kTitleHeight, kRightWidth, bodyHeight);
  views_.right.sheets->setGeometry(1, 0, kRightWidth - 1, bodyHeight);

  const int cw = w - kRightWidth;
  centre_->setGeometry(0, kTitleHeight, cw, bodyHeight);
  views_.pageBar.bar->setGeometry(0, 0, cw, kPageBarHeight);
  QTabWidget* pages = views_.sheets.pages;
  pages->setGeometry(0, kPageBarHeight, cw, kPageAreaHeight);
  // A tab widget lays out only its current page, so the others are resized here to keep them at
  // the right size before they are chosen.
  for (int i = 0; i < pages->count(); ++i) pages->widget(i)->resize(cw, kPageAreaHeight);
  QTabWidget* effects = views_.sheets.effectPages;
  for (int i = 0; i < effects->count(); ++i) effects->widget(i)->resize(cw - kSubTabColumn, kPageAreaHeight);

  const int graphTop = kPageBarHeight + kPageAreaHeight;
  const int p1w = cw - 6;
  const int p1h = bodyHeight - graphTop - 3;
  views_.graph.panel->setGeometry(3, graphTop, p1w, p1h);
  // Leaves 48 pixels at the left, 7 at the right, 35 at the top and 19 at the bottom of the graph
  // panel. The tool strip shares the same left edge and width.
  views_.graph.plotPanel->setGeometry(48, 35, p1w - 55, p1h - 54);
  toolStrip_->setGeometry(48, 5, p1w - 55, 24);
  QLabel* eqPassLabel = views_.tools.eqPassLabel;
  // Reads the plot panel's width, so it must follow the panel's setGeometry. The label ends 12
  // pixels short of the right edge.
  eqPassLabel->move(views_.graph.plotPanel->width() - eqPassLabel->width() - 12, 10);

  if (lockBox_) lockBox_->centreIn(size());
}

void MainWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layoutRegions();
}

void MainWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Centres the window on its first show only, so hiding and showing it again keeps the place the
  // user gave it.
  if (!centred_) {
    centred_ = true;
    if (QScreen* s = screen()) {
      const QRect area = s->availableGeometry();
      move(area.center() - QPoint(width() / 2, height() / 2));
    }
  }
  // Emitted after the move, so listeners find the window at its centred position.
  if (!firstShowDone_) {
    firstShowDone_ = true;
    emit firstShown();
  }
}

// The window keeps its own maximised state in maximised_ and sets the geometry itself. Qt's window
// state is not changed, so isMaximized() does not reflect it.
void MainWindow::toggleMaximised() {
  if (maximised_) {
    maximised_ = false;
    setGeometry(normalGeometry_);
  } else {
    // Must be taken before the geometry changes, as it is what the next toggle restores.
    normalGeometry_ = geometry();
    maximised_ = true;
    // The screen less the task bar and panels, wherever they sit.
    if (QScreen* s = screen()) setGeometry(s->availableGeometry());
  }
  updateMaximiseIcon();
}

void MainWindow::updateMaximiseIcon() {
  maxButton_->setIcon(windowGlyphIcon(maximised_ ? WindowGlyph::Restore : WindowGlyph::Maximise));
}

void MainWindow::minimise() {
  showMinimized();
}

void MainWindow::closeWindow() {
  close();
}

void MainWindow::allowTicks() {
  ticksAllowed_ = true;
  displayTimer_->start();  // one tick at least, then as long as there is work
}

// Restarts the timer after it has run out of work; before allowTicks and after closing it does
// nothing. A running timer is left alone, because start would begin its 10 ms anew and frequent
// calls could keep putting the tick off.
void MainWindow::wakeTicks() {
  if (ticksAllowed_ && !displayTimer_->isActive()) displayTimer_->start();
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // Slots run while ticks are still allowed. Clearing ticksAllowed_ afterwards keeps a later
  // wakeTicks from starting the timer again, and the stop undoes any wake made by a slot.
  emit closeRequested();
  ticksAllowed_ = false;
  displayTimer_->stop();
  QWidget::closeEvent(event);
}

void MainWindow::mousePressEvent(QMouseEvent* event) {
  // The title strip moves the window.
  if (event->button() == Qt::LeftButton && event->position().y() < kTitleHeight && !maximised_) {
    // Hands the move to the window system where it supports this. If startSystemMove returns
    // false, the window follows the mouse through manualDrag_ and mouseMoveEvent instead.
    if (QWindow* handle = windowHandle(); handle && handle->startSystemMove()) {
      event->accept();
      return;
    }
    manualDrag_ = true;
    // The offset keeps the grabbed point under the cursor. With the window at (100, 80) and a
    // press at (340, 95) it is (240, 15), so a cursor at (360, 125) moves the window to (120,
    // 110).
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
  // Qt sends the second press of a double click here and not to mousePressEvent, so toggling the
  // size does not also start a drag.
  if (event->button() == Qt::LeftButton && event->position().y() < kTitleHeight) {
    toggleMaximised();
    event->accept();
    return;
  }
  QWidget::mouseDoubleClickEvent(event);
}

// Being installed on the application, this sees events of all its objects, other windows included,
// hence the test of window(). It only reports the key: the base class returns false, so the
// focused control still receives the press.
bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && keyPreview_) {
    // Once per key press: when it reaches the focused control (or the window itself without one),
    // not again while it travels up to the parents.
    auto* target = qobject_cast<QWidget*>(watched);
    QWidget* focus = QApplication::focusWidget();
    if (target && target->window() == this && (target == focus || (!focus && target == this)))
      emit keyPreviewed(static_cast<QKeyEvent*>(event)->key());
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace sonexa::ui
