// The link form's wiring: bytes from the serial port go to the assembler, the controller's timer
// requests start and stop real QTimers whose ticks call back into the controller.
#include "link/qt/LinkForm.h"

#include <QTimer>

namespace sonexa::link {

LinkForm::LinkForm(ParameterModel& model, LinkView& view, LinkPort* port, QWidget* parent)
    : QWidget(parent),
      serial_(this),
      port_(port ? *port : static_cast<LinkPort&>(serial_)),
      dispatcher_(model.image(), model.stores()),
      controller_(model, port_, view),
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

  serial_.bytesReceived = [this](const QByteArray& bytes, qint64 nowMs) {
    assembler_.OnBytesReceived(reinterpret_cast<const uint8_t*>(bytes.constData()),
                               static_cast<std::size_t>(bytes.size()), nowMs);
  };
  serial_.portFailed = [this] { controller_.PortFailed(); };
}

LinkForm::~LinkForm() {
  setDiagnosticLog(nullptr);
  setDeviceIdentitySink(nullptr);
  controller_.timerChanged = nullptr;
  serial_.bytesReceived = nullptr;
  serial_.portFailed = nullptr;
}

void LinkForm::setDiagnosticLog(DiagnosticLog* log) {
  dispatcher_.setDiagnosticLog(log);
  assembler_.setDiagnosticLog(log);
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

void LinkForm::UnlinkClick() {
  controller_.LinkBtnClick(false);
}

void LinkForm::closeRequest() {
  controller_.CloseRequest();
  serial_.Drain();
}

}  // namespace sonexa::link
