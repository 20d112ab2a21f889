// The link's wiring without a window: port bytes to the assembler, controller timer requests to QTimers.
#include "link/qt/LinkDriver.h"

#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>

namespace sonexa::link {

// Runs the link from Qt events: serial bytes go to the assembler and then the controller, timer
// timeouts call the controller's ticks, and the controller starts or stops those timers through
// TimerChanged. The hold timer either ticks every interval or, while sleepTicks_ is above 0,
// sleeps so that one long timeout stands for that many ticks. catchUpHoldTicks ends a sleep early
// and makes up the ticks already due. Entry points such as onBytesReceived and LinkBtnClick call
// it first, so that the controller acts on an up-to-date tick count.
LinkDriver::LinkDriver(ParameterModel& model, LinkView& view, LinkPort* port, QObject* parent)
    : QObject(parent),
      serial_(this),
      port_(port ? *port : static_cast<LinkPort&>(serial_)),
      observedPort_(port_),
      dispatcher_(model.image(), model.stores()),
      controller_(model, observedPort_, view),
      assembler_(controller_.linkSignals(), dispatcher_),
      model_(model) {
  dispatcher_.setNameCounter(controller_.NameCounterPointer());
  setDiagnosticLog(&ownLog_);
  // The assembler is built from the controller's signals, so the controller can only be given the
  // assembler once both exist.
  controller_.AttachAssembler(&assembler_);

  auto makeTimer = [this](const char* name, int interval) {
    auto* timer = new QTimer(this);
    timer->setObjectName(QString::fromLatin1(name));
    timer->setInterval(interval);
    timer->setTimerType(Qt::PreciseTimer);
    return timer;
  };
  searchTimer_ = makeTimer("SearchTimer", kSearchIntervalMs);
  sequencerTimer_ = makeTimer("SequencerTimer", kSequencerIntervalMs);
  holdTimer_ = makeTimer("HoldTimer", kHoldIntervalMs);
  for (auto [timer, tick] : {std::pair{searchTimer_, &LinkController::SearchTick},
                             {sequencerTimer_, &LinkController::SequencerTick}}) {
    connect(timer, &QTimer::timeout, this, [this, tick] {
      catchUpHoldTicks();
      (controller_.*tick)();
      emit stepped();
    });
  }
  connect(holdTimer_, &QTimer::timeout, this, [this] { holdTimerFired(); });
  controller_.AttachTimers(this);

  // Whatever changes the link's state first makes up the ticks a sleeping hold timer has passed: a
  // parameter stored (before it is sent or queued), a frame leaving, bytes arriving.
  auto clock = std::make_shared<QElapsedTimer>();
  clock->start();
  nowMs_ = [clock] { return clock->elapsed(); };
  // SetParameter stores in the model before it resets the hold count, so the ticks made up here
  // still count towards the time before the change.
  subscription_ = model_.Subscribe([this](const ModelChange&) { catchUpHoldTicks(); });
  observedPort_.beforeWrite = [this] { catchUpHoldTicks(); };
  connect(&serial_, &StreamPort::bytesReceived, this, &LinkDriver::onBytesReceived);
  connect(&serial_, &StreamPort::portFailed, this, &LinkDriver::onPortFailed);
}

LinkDriver::~LinkDriver() {
  model_.Unsubscribe(subscription_);
  observedPort_.beforeWrite = nullptr;
  setDiagnosticLog(nullptr);
  setDeviceIdentitySink(nullptr);
  controller_.AttachTimers(nullptr);
  // The QObject base would cut this connection only after the members, serial_ among them, are
  // destroyed.
  disconnect(&serial_, nullptr, this, nullptr);
}

void LinkDriver::onBytesReceived(const QByteArray& bytes, qint64 nowMs) {
  catchUpHoldTicks();
  assembler_.OnBytesReceived(reinterpret_cast<const uint8_t*>(bytes.constData()),
                             static_cast<std::size_t>(bytes.size()), nowMs);
  controller_.AnswerArrived();
  emit stepped();
}

void LinkDriver::onPortFailed() {
  controller_.PortFailed();
  emit stepped();
}

void LinkDriver::setDiagnosticLog(DiagnosticLog* log) {
  dispatcher_.setDiagnosticLog(log);
  assembler_.setDiagnosticLog(log);
}

void LinkDriver::setIntervals(int searchMs, int sequencerMs, int holdMs) {
  // Must come before the new intervals: waking the hold timer later would put the old
  // tickInterval_ back.
  catchUpHoldTicks();
  searchTimer_->setInterval(searchMs);
  sequencerTimer_->setInterval(sequencerMs);
  holdTimer_->setInterval(holdMs);
}

void LinkDriver::TimerChanged(LinkTimer timer, bool running) {
  QTimer* t = timer == LinkTimer::Search      ? searchTimer_
              : timer == LinkTimer::Sequencer ? sequencerTimer_
                                              : holdTimer_;
  if (t == holdTimer_) {
    // Catching up restarts the hold timer, so it has to run before the start or stop below, or a
    // stopped timer would be running again.
    catchUpHoldTicks();
    lastTickMs_ = nowMs_();
  }
  if (running) {
    t->start();
  } else {
    t->stop();
  }
}

void LinkDriver::LinkBtnClick() {
  catchUpHoldTicks();
  controller_.LinkBtnClick(true);
}

void LinkDriver::UnlinkClick() {
  catchUpHoldTicks();
  controller_.LinkBtnClick(false);
}

void LinkDriver::answerUnsentChanges(SyncDirection winner) {
  catchUpHoldTicks();
  controller_.ResolveUnsentChanges(winner);
  emit stepped();
}

void LinkDriver::closeRequest() {
  catchUpHoldTicks();
  controller_.CloseRequest();
  serial_.Drain();
}

void LinkDriver::holdTimerFired() {
  // A sleep ends with its last tick, the one that does more than count.
  const int ticks = std::max(sleepTicks_, 1);
  // Cleared before the ticks run: a tick may send a frame or stop the timer, and both lead back to
  // catchUpHoldTicks, which must not count the same ticks again.
  if (sleepTicks_ > 0) {
    sleepTicks_ = 0;
    holdTimer_->setInterval(tickInterval_);
  }
  for (int i = 0; i < ticks; ++i) controller_.HoldTick();
  lastTickMs_ = nowMs_();
  emit stepped();
  sleepIfQuiet();
}

void LinkDriver::catchUpHoldTicks() {
  if (sleepTicks_ == 0) return;
  // Whole ticks only, and no more than the sleep held: woken 130 ms into a sleep of 50 ticks of 20
  // ms, it makes up 6 ticks and moves lastTickMs_ on by 120 ms.
  const int passed = int(std::min<qint64>((nowMs_() - lastTickMs_) / tickInterval_, sleepTicks_));
  sleepTicks_ = 0;
  // Restarted before the ticks are made up, so that a tick which loses the link and stops the
  // timer has the last word.
  holdTimer_->start(tickInterval_);
  for (int i = 0; i < passed; ++i) controller_.HoldTick();
  lastTickMs_ += qint64(passed) * tickInterval_;
}

void LinkDriver::sleepIfQuiet() {
  if (sleepTicks_ > 0 || !holdTimer_->isActive() || !controller_.Online()) return;
  const WritePipeline& pipeline = controller_.pipeline();
  if (!pipeline.Queue().Empty() || pipeline.PendingCommand() != PresetCommand::None) return;
  // Every tick up to the second's last only counts; that one supervises the line.
  const int ticks = kHoldTicksPerSecond - pipeline.HoldTicks();
  // With a hold count of 0 the sleep is 50 ticks, 1000 ms at 20 ms each; with 30 it is 20 ticks,
  // 400 ms. A single remaining tick gains nothing from a sleep.
  if (ticks < 2) return;
  tickInterval_ = holdTimer_->interval();
  sleepTicks_ = ticks;
  holdTimer_->start(ticks * tickInterval_);
}

}  // namespace sonexa::link
