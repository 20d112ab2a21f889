// Moving bytes between the pseudo-terminal and the simulated processor; see SimulatorHost.h.
// Answers leave in order: a later piece is never due before an earlier one, however the delays fall.

#include "device/qt/SimulatorHost.h"

#include <QSocketNotifier>
#include <algorithm>
#include <array>

namespace sonexa::device {

SimulatorHost::SimulatorHost(const SimulatorSettings& settings, QObject* parent)
    : QObject(parent), processor_(settings), random_(settings.faults.randomSeed) {
  pumpTimer_.setSingleShot(true);
  pumpTimer_.setTimerType(Qt::PreciseTimer);
  connect(&pumpTimer_, &QTimer::timeout, this, &SimulatorHost::pump);
  clock_.start();
}

SimulatorHost::~SimulatorHost() {
  stop();
}

bool SimulatorHost::start() {
  if (pty_.isOpen()) return true;
  std::string why;
  if (!pty_.open(&why)) {
    error_ = QString::fromStdString(why);
    return false;
  }
  error_.clear();
  readNotifier_ = new QSocketNotifier(pty_.masterFd(), QSocketNotifier::Read, this);
  connect(readNotifier_, &QSocketNotifier::activated, this, &SimulatorHost::onReadable);
  writeNotifier_ = new QSocketNotifier(pty_.masterFd(), QSocketNotifier::Write, this);
  writeNotifier_->setEnabled(false);
  connect(writeNotifier_, &QSocketNotifier::activated, this, &SimulatorHost::onWritable);
  return true;
}

void SimulatorHost::stop() {
  pumpTimer_.stop();
  delete readNotifier_;
  delete writeNotifier_;
  readNotifier_ = writeNotifier_ = nullptr;
  pieces_.clear();
  outgoing_.clear();
  pty_.hangUp();
}

QString SimulatorHost::slavePath() const {
  return QString::fromStdString(pty_.slavePath());
}

void SimulatorHost::onReadable() {
  std::array<std::uint8_t, 4096> buffer;
  const long n = pty_.readSome(buffer);
  if (n < 0) {
    // The line is gone for good; stop listening rather than spin on an endless error.
    error_ = QStringLiteral("read error on the pseudo-terminal");
    readNotifier_->setEnabled(false);
    return;
  }
  if (n == 0) return;
  const std::span<const std::uint8_t> bytes(buffer.data(), static_cast<std::size_t>(n));
  if (trace_) trace_(true, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
  const std::vector<std::uint8_t> answer = processor_.receive(bytes);
  if (trace_ && !answer.empty()) trace_(false, answer);
  emit bytesReceived(static_cast<int>(n));
  if (!answer.empty()) queueAnswer(answer);
}

void SimulatorHost::queueAnswer(const std::vector<std::uint8_t>& answer) {
  const SimulatorFaults& f = processor_.settings().faults;
  const qint64 now = clock_.elapsed();
  qint64 due = std::max(now + std::max(0, f.replyDelayMs), lastDueMs_);
  std::size_t at = 0;
  while (at < answer.size()) {
    std::size_t size = answer.size() - at;
    if (f.chunkMaxBytes > 0) {
      std::uniform_int_distribution<int> pick(1, f.chunkMaxBytes);
      size = std::min(size, static_cast<std::size_t>(pick(random_)));
      // A piece never follows the previous one sooner than the gap, so the program sees them apart.
      if (!pieces_.empty() || at > 0) due = std::max(due, lastDueMs_ + std::max(0, f.chunkGapMs));
    }
    pieces_.push_back(
        {QByteArray(reinterpret_cast<const char*>(answer.data() + at), static_cast<qsizetype>(size)), due});
    lastDueMs_ = due;
    at += size;
  }
  pump();
}

void SimulatorHost::pump() {
  const qint64 now = clock_.elapsed();
  while (!pieces_.empty() && pieces_.front().dueMs <= now) {
    outgoing_.append(pieces_.front().bytes);
    pieces_.pop_front();
  }
  flushOutgoing();
  if (!pieces_.empty()) pumpTimer_.start(static_cast<int>(std::max<qint64>(0, pieces_.front().dueMs - now)));
}

void SimulatorHost::flushOutgoing() {
  if (outgoing_.isEmpty() || !pty_.isOpen()) return;
  const long n = pty_.writeSome(std::span(reinterpret_cast<const std::uint8_t*>(outgoing_.constData()),
                                          static_cast<std::size_t>(outgoing_.size())));
  if (n > 0) {
    outgoing_.remove(0, n);
    emit bytesSent(static_cast<int>(n));
  }
  if (n < 0) {
    error_ = QStringLiteral("write error on the pseudo-terminal");
    outgoing_.clear();
  }
  if (writeNotifier_) writeNotifier_->setEnabled(!outgoing_.isEmpty());
}

void SimulatorHost::onWritable() {
  flushOutgoing();
}

}  // namespace sonexa::device
