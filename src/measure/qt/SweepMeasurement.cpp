// The sweep measurement's sequence (see SweepMeasurement.h).

#include "measure/qt/SweepMeasurement.h"

#include <QDateTime>
#include <span>

#include "measure/MeasurementFile.h"
#include "measure/qt/AudioDevices.h"
#include "measure/qt/InputStream.h"
#include "measure/qt/OutputStream.h"

namespace sonexa::measure {
namespace {

// Runs a measurement as a state machine clocked by the input's deliveries. The Noise phase
// collects input alone and checks it for clipping, then beginSweep plays the sweep while onSamples
// goes on recording. finishSweep checks the levels and deconvolves, then either returns to Noise
// for another sweep or averages the results and reports them. One buffer, recording_, holds noise
// and sweep, divided at sweepStart_. Success and failure both pass through shutDown before their
// signal is emitted.
constexpr std::size_t kNoiseSkip = kMeasureRate / 10;  // the input's first 100 ms may hold its start-up
constexpr std::size_t kNoiseLength = kMeasureRate / 2;
constexpr std::size_t kTail = kMeasureRate / 2;  // recorded after the sweep was handed over
constexpr std::size_t kNothingPlayed = 5 * kMeasureRate;

}  // namespace

SweepMeasurement::SweepMeasurement(QObject* parent) : QObject(parent) {}

SweepMeasurement::~SweepMeasurement() {
  shutDown();
}

void SweepMeasurement::start(const SweepRequest& request) {
  // A measurement still running is dropped without a failed() signal, since this calls shutDown
  // and not fail.
  shutDown();
  request_ = request;
  // Zero or a negative count is treated as one sweep.
  request_.averages = std::max(1, request_.averages);
  results_.clear();
  sweep_ = 0;
  const auto out = FindOutputDevice(request.output);
  if (!out) return fail(SweepFailure::NoOutputDevice);
  const auto in = FindInputDevice(request.input);
  if (!in) return fail(SweepFailure::NoInputDevice);
  input_ = std::make_unique<InputStream>();
  if (!input_->start(*in)) return fail(SweepFailure::InputFailed);
  // Only created here; beginSweep opens the device, so nothing sounds before the noise has passed
  // its clipping check.
  output_ = std::make_unique<OutputStream>();
  connect(input_.get(), &InputStream::samplesReady, this, &SweepMeasurement::onSamples);
  connect(input_.get(), &InputStream::failed, this, [this] { fail(SweepFailure::InputFailed); });
  connect(output_.get(), &OutputStream::failed, this, [this] { fail(SweepFailure::OutputFailed); });
  deconvolver_.emplace(request_.sweep);
  outputDevice_ = *out;
  phase_ = Phase::Noise;
  recording_.clear();
}

void SweepMeasurement::stop() {
  // The check keeps a stop while idle from emitting failed().
  if (phase_ != Phase::Idle) fail(SweepFailure::Stopped);
}

void SweepMeasurement::onSamples(const QVector<float>& mono) {
  if (phase_ == Phase::Idle) return;
  recording_.insert(recording_.end(), mono.begin(), mono.end());
  if (phase_ == Phase::Noise) {
    // With the skipped start-up, the noise phase lasts at least 0.6 s, of which the last 0.5 s or
    // more is checked.
    if (recording_.size() < kNoiseSkip + kNoiseLength) return;
    if (CheckClipping(std::span(recording_).subspan(kNoiseSkip)) == LevelState::Clipping) {
      LevelReport r;
      r.state = LevelState::Clipping;
      r.peakDbfs = 0;
      return fail(SweepFailure::Clipping, r);
    }
    beginSweep();
    return;
  }
  // Sweep: wait until the output has taken the whole sweep, then record the tail.
  const std::size_t length = deconvolver_->inverse().size();
  // Zero means "not handed over yet". It cannot be confused with a real mark, because the noise is
  // already in recording_ when a sweep begins.
  if (playedMark_ == 0 && output_->framesDelivered() >= static_cast<qint64>(length))
    playedMark_ = recording_.size();
  // Handed over is not yet heard: the output's buffer, 250 ms by default, still has to play. The
  // half-second tail covers that and leaves time for the sound to die away.
  if (playedMark_ != 0 && recording_.size() >= playedMark_ + kTail) return finishSweep();
  // The limit is measured from the sweep's start: a 10 s sweep is given up once more than 15 s
  // have been recorded without finishing.
  if (recording_.size() - sweepStart_ > length + kNothingPlayed) fail(SweepFailure::NothingPlayed);
}

void SweepMeasurement::beginSweep() {
  ++sweep_;
  emit sweepStarted(sweep_, request_.averages);
  // Taken before the output is given the sweep, so everything ahead of this index is input without
  // it.
  sweepStart_ = recording_.size();
  playedMark_ = 0;
  phase_ = Phase::Sweep;
  std::vector<float> sweep = MakeSweep(request_.sweep);
  // From the second sweep on, the output is still playing silence. playNext restarts its frame
  // count at zero, so the previous sweep's count cannot set playedMark_.
  if (output_->running()) {
    output_->playNext(std::move(sweep));
    return;
  }
  if (!output_->startSignal(outputDevice_, std::move(sweep))) fail(SweepFailure::OutputFailed);
}

void SweepMeasurement::finishSweep() {
  // The output goes on playing silence while another sweep follows; the last one stops it.
  if (sweep_ >= request_.averages) output_->stop();
  const std::span<const float> all(recording_);
  // The subtraction cannot underflow, because beginSweep runs only once the skip and the noise
  // length are recorded. These spans point into recording_ and become invalid when it is cleared.
  const auto noise = all.subspan(kNoiseSkip, sweepStart_ - kNoiseSkip);
  const auto signal = all.subspan(sweepStart_);
  const LevelReport levels = CheckLevels(noise, signal, kMeasureRate, request_.sweep.seconds);
  emit levelsMeasured(levels);
  if (levels.state == LevelState::Clipping) return fail(SweepFailure::Clipping, levels);
  if (levels.state == LevelState::NearNoiseFloor) return fail(SweepFailure::NearNoiseFloor, levels);
  results_.push_back(ResponseFromImpulse(deconvolver_->Deconvolve(signal)));
  if (sweep_ < request_.averages) {
    phase_ = Phase::Noise;
    // The next sweep gets a fresh noise stretch, and its indexes count from zero again.
    recording_.clear();
    return;
  }
  Measurement m = PowerAverage(results_);
  // Applied once to the average, not to each sweep.
  if (request_.calibration) ApplyCalibration(m, *request_.calibration);
  m.name = request_.name.isEmpty()
               ? QStringLiteral("Sweep %1")
                     .arg(QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss")))
                     .toStdString()
               : request_.name.toStdString();
  // The result is complete by now, as this clears results_. Shutting down before the signal lets a
  // handler of finished() see running() as false and start again.
  shutDown();
  emit finished(m);
}

void SweepMeasurement::fail(SweepFailure failure, const LevelReport& report) {
  // As in finishSweep, the state is already idle when handlers run.
  shutDown();
  emit failed(failure, report);
}

void SweepMeasurement::shutDown() {
  phase_ = Phase::Idle;
  // The streams may be the senders of the signal being handled: they are stopped now and deleted once
  // control is back in the event loop.
  if (input_) {
    // Disconnected before stopping, so that nothing emitted while the stream closes comes back
    // into this object.
    input_->disconnect(this);
    input_->stop();
    input_.release()->deleteLater();
  }
  if (output_) {
    output_->disconnect(this);
    output_->stop();
    output_.release()->deleteLater();
  }
  recording_.clear();
  results_.clear();
}

}  // namespace sonexa::measure
