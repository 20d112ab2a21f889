// The link's wiring without a window: port bytes to the assembler, controller timer requests to QTimers.
#include "link/qt/LinkDriver.h"

#include <QTimer>

namespace sonexa::link {

LinkDriver::LinkDriver(ParameterModel& model, LinkView& view, LinkPort* port, QObject* parent)
    : QObject(parent),
      serial_(this),
      port_(port ? *port : static_cast<LinkPort&>(serial_)),
      dispatcher_(model.image(), model.stores()),
      controller_(model, port_, view),
      assembler_(controller_.linkSignals(), dispatcher_) {
  dispatcher_.setNameCounter(controller_.NameCounterPointer());
  setDiagnosticLog(&ownLog_);
  controller_.AttachAssembler(&assembler_);

  auto makeTimer = [this](const char* name, int interval, void (LinkController::*tick)()) {
    auto* timer = new QTimer(this);
    timer->setObjectName(QString::fromLatin1(name));
    timer->setInterval(interval);
    timer->setTimerType(Qt::PreciseTimer);
    connect(timer, &QTimer::timeout, this, [this, tick] {
      (controller_.*tick)();
      emit stepped();
    });
    return timer;
  };
  timer1_ = makeTimer("Timer1", kTimer1IntervalMs, &LinkController::Timer1Tick);
  timer2_ = makeTimer("Timer2", kTimer2IntervalMs, &LinkController::Timer2Tick);
  holdTimer_ = makeTimer("HoldTimer", kHoldTimerIntervalMs, &LinkController::HoldTick);
  controller_.timerChanged = [this](LinkTimer timer, bool running) { timerChanged(timer, running); };

  serial_.bytesReceived = [this](const QByteArray& bytes, qint64 nowMs) {
    assembler_.OnBytesReceived(reinterpret_cast<const uint8_t*>(bytes.constData()),
                               static_cast<std::size_t>(bytes.size()), nowMs);
    emit stepped();
  };
  serial_.portFailed = [this] {
    controller_.PortFailed();
    emit stepped();
  };
}

LinkDriver::~LinkDriver() {
  setDiagnosticLog(nullptr);
  setDeviceIdentitySink(nullptr);
  controller_.timerChanged = nullptr;
  serial_.bytesReceived = nullptr;
  serial_.portFailed = nullptr;
}

void LinkDriver::setDiagnosticLog(DiagnosticLog* log) {
  dispatcher_.setDiagnosticLog(log);
  assembler_.setDiagnosticLog(log);
}

void LinkDriver::setIntervals(int searchMs, int sequencerMs, int holdMs) {
  timer1_->setInterval(searchMs);
  timer2_->setInterval(sequencerMs);
  holdTimer_->setInterval(holdMs);
}

void LinkDriver::timerChanged(LinkTimer timer, bool running) {
  QTimer* t = timer == LinkTimer::Timer1 ? timer1_ : timer == LinkTimer::Timer2 ? timer2_ : holdTimer_;
  if (running) {
    t->start();
  } else {
    t->stop();
  }
}

void LinkDriver::LinkBtnClick() {
  controller_.LinkBtnClick(true);
}

void LinkDriver::UnlinkClick() {
  controller_.LinkBtnClick(false);
}

void LinkDriver::answerUnsentChanges(SyncDirection winner) {
  controller_.ResolveUnsentChanges(winner);
  emit stepped();
}

void LinkDriver::closeRequest() {
  controller_.CloseRequest();
  serial_.Drain();
}

}  // namespace sonexa::link
