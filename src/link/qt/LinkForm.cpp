#include "link/qt/LinkForm.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QStyle>
#include <QTimer>

#include "link/qt/StatusDialog.h"

namespace sonexa::link {

namespace {

QString Text(const std::string& s) {
  return QString::fromStdString(s);
}

// Appends diagnostic lines to the window's hidden log box.
class LogBox : public DiagnosticLog {
 public:
  explicit LogBox(QPlainTextEdit* box) : box_(box) {}
  void appendLine(const std::string& line) override {
    if (box_) box_->appendPlainText(Text(line));
  }

 private:
  QPointer<QPlainTextEdit> box_;
};

// Shows the device identity on the window's label.
class IdentityLabel : public DeviceIdentitySink {
 public:
  explicit IdentityLabel(QLabel* label) : label_(label) {}
  void showDeviceIdentity(const std::string& hexText) override {
    if (label_) label_->setText(Text(hexText));
  }

 private:
  QPointer<QLabel> label_;
};

}  // namespace

LinkForm::LinkForm(ParameterImage& image, SelectionState& selection, DeviceStores& stores, QWidget* parent)
    : QWidget(parent),
      image_(image),
      stores_(stores),
      port_(this),
      dispatcher_(image, stores),
      controller_(image, selection, port_, *this),
      assembler_(controller_.linkSignals(), dispatcher_) {
  setObjectName(QStringLiteral("TForm3"));
  setWindowTitle(QStringLiteral("系统"));
  setVisible(false);

  dispatcher_.setNameCounter(controller_.NameCounterPointer());
  setDiagnosticLog(&ownLog_);
  controller_.AttachAssembler(&assembler_);

  auto makeTimer = [this](const char* name, int interval, void (LinkController::*tick)()) {
    auto* timer = new QTimer(this);
    timer->setObjectName(QString::fromLatin1(name));
    timer->setInterval(interval);
    timer->setTimerType(Qt::PreciseTimer);
    connect(timer, &QTimer::timeout, this, [this, tick] { (controller_.*tick)(); });
    return timer;
  };
  timer1_ = makeTimer("Timer1", kTimer1IntervalMs, &LinkController::Timer1Tick);
  timer2_ = makeTimer("Timer2", kTimer2IntervalMs, &LinkController::Timer2Tick);
  holdTimer_ = makeTimer("HoldTimer", kHoldTimerIntervalMs, &LinkController::HoldTick);
  controller_.timerChanged = [this](LinkTimer timer, bool running) { timerChanged(timer, running); };

  port_.bytesReceived = [this](const QByteArray& bytes, qint64 nowMs) {
    assembler_.OnBytesReceived(reinterpret_cast<const uint8_t*>(bytes.constData()),
                               static_cast<std::size_t>(bytes.size()), nowMs);
  };
  port_.portFailed = [this] { controller_.PortFailed(); };
}

LinkForm::~LinkForm() {
  setDiagnosticLog(nullptr);
  setDeviceIdentitySink(nullptr);
  controller_.timerChanged = nullptr;
  port_.bytesReceived = nullptr;
  port_.portFailed = nullptr;
}

void LinkForm::setDiagnosticLog(DiagnosticLog* log) {
  dispatcher_.setDiagnosticLog(log);
  assembler_.setDiagnosticLog(log);
}

void LinkForm::attachMainWindow(QWidget* mainWindow) {
  mainWindow_ = mainWindow;
  if (mainWindow == nullptr) return;
  linkLabel_ = mainWindow->findChild<QLabel*>(QStringLiteral("LinkLabel"));
  linkBtn_ = mainWindow->findChild<QAbstractButton*>(QStringLiteral("LinkBtn"));
  if (linkBtn_) connect(linkBtn_, &QAbstractButton::clicked, this, [this] { LinkBtnClick(); });
  if (auto* unlink = mainWindow->findChild<QAbstractButton*>(QStringLiteral("UnLinkBtn"))) {
    connect(unlink, &QAbstractButton::clicked, this, [this] { controller_.LinkBtnClick(false); });
  }
  if (auto* memo = mainWindow->findChild<QPlainTextEdit*>(QStringLiteral("Memo2"))) {
    windowLog_ = std::make_unique<LogBox>(memo);
    setDiagnosticLog(windowLog_.get());
  }
  if (auto* idLabel = mainWindow->findChild<QLabel*>(QStringLiteral("DeviceIDLabel"))) {
    windowIdentity_ = std::make_unique<IdentityLabel>(idLabel);
    setDeviceIdentitySink(windowIdentity_.get());
  }
}

void LinkForm::setStatusDialog(StatusDialog* dialog) {
  dialog_ = dialog;
  if (dialog_) dialog_->setLanguage(Chinese());
}

void LinkForm::timerChanged(LinkTimer timer, bool running) {
  QTimer* t = timer == LinkTimer::Timer1 ? timer1_ : timer == LinkTimer::Timer2 ? timer2_ : holdTimer_;
  if (running) {
    t->start();
  } else {
    t->stop();
  }
}

void LinkForm::LinkBtnClick() {
  controller_.LinkBtnClick(true);
}

void LinkForm::closeRequest() {
  controller_.CloseRequest();
  port_.Drain();
}

void LinkForm::languageChanged() {
  if (dialog_) dialog_->setLanguage(Chinese());
  controller_.RefreshLanguage();
}

bool LinkForm::Chinese() const {
  return chinese_ ? chinese_() : true;
}

void LinkForm::SetStatusLabel(const std::string& caption, const std::string& hint) {
  if (!linkLabel_) return;
  linkLabel_->setText(Text(caption));
  // The other language's text rides along as the label's Hint, for the language switch.
  linkLabel_->setProperty("Hint", Text(hint));
}

void LinkForm::SetStatusColour(Rgb colour) {
  if (!linkLabel_) return;
  const QColor c(colour.r, colour.g, colour.b);
  QPalette palette = linkLabel_->palette();
  palette.setColor(QPalette::WindowText, c);
  linkLabel_->setPalette(palette);
  // A style sheet of the window would override the palette; the label's own sheet wins over it.
  linkLabel_->setStyleSheet(QStringLiteral("color: %1;").arg(c.name()));
}

void LinkForm::SetLinkButtonLinked(bool linked) {
  if (!linkBtn_) return;
  const bool zh = Chinese();
  linkBtn_->setText(linked ? (zh ? QStringLiteral("断开") : QStringLiteral("Unlink"))
                           : (zh ? QStringLiteral("联机") : QStringLiteral("Link")));
  linkBtn_->setProperty("Hint", linked ? (zh ? QStringLiteral("Unlink") : QStringLiteral("断开"))
                                       : (zh ? QStringLiteral("Link") : QStringLiteral("联机")));
  if (linkBtn_->isCheckable()) linkBtn_->setChecked(linked);
  QPalette palette = linkBtn_->palette();
  palette.setColor(QPalette::ButtonText, linked ? QColor(243, 152, 0) : QColor(0, 0, 0));
  linkBtn_->setPalette(palette);
  // The pressed picture: the window's style sheet draws buttons whose "look" is "down" pressed.
  linkBtn_->setProperty("look", linked ? QStringLiteral("down") : QString());
  linkBtn_->style()->unpolish(linkBtn_);
  linkBtn_->style()->polish(linkBtn_);
}

void LinkForm::ShowStatusDialog(const StatusDialogState& state) {
  if (dialog_) dialog_->apply(state);
}

void LinkForm::ShowMessage(const std::string& text, const std::string& caption) {
  if (messageSink_) {
    messageSink_(Text(text), Text(caption));
    return;
  }
  // Not modal to the whole program: the link timers and the port keep running behind it.
  auto* box = new QMessageBox(QMessageBox::NoIcon, Text(caption), Text(text), QMessageBox::Ok, mainWindow_);
  box->setObjectName(QStringLiteral("LinkMessageBox"));
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setWindowModality(Qt::WindowModal);
  box->show();
}

void LinkForm::ShowMainWindow() {
  if (mainWindow_) mainWindow_->show();
}

}  // namespace sonexa::link
