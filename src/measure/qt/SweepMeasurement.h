// One sweep measurement on the PC's audio devices: for each of N sweeps, half a second of the input
// alone (the noise floor, checked for clipping before anything plays), then the sweep on the output while
// the input records, then half a second more; every sweep is level-checked, deconvolved and the results
// power-averaged, the microphone's calibration taken off. Runs on the thread that owns it, driven by the
// input's 20 ms deliveries; a failure keeps nothing.

#pragma once

#include <QAudioDevice>
#include <QObject>
#include <QString>
#include <QVector>
#include <memory>
#include <optional>
#include <vector>

#include "measure/LevelCheck.h"
#include "measure/Measurement.h"
#include "measure/Sweep.h"

namespace sonexa::measure {

class InputStream;
class OutputStream;

struct SweepRequest {
  QString output;  // device name; empty: the system's default output
  QString input;   // device name; empty: the system's default input
  SweepSettings sweep;
  int averages = 1;
  std::optional<Measurement> calibration;
  QString name;  // the measurement's name; empty: "Sweep" and the time
};

enum class SweepFailure {
  NoOutputDevice,  // no such output, or no audio server at all
  NoInputDevice,
  OutputFailed,  // the output refused 48 kHz or stopped
  InputFailed,
  Clipping,  // see LevelReport
  NearNoiseFloor,
  NothingPlayed,  // the output took no samples for seconds
  Stopped,        // stop() was called
};

class SweepMeasurement : public QObject {
  Q_OBJECT

 public:
  explicit SweepMeasurement(QObject* parent = nullptr);
  ~SweepMeasurement() override;

  // Starts; a failure to find or open a device is reported through failed() before this returns.
  void start(const SweepRequest& request);
  void stop();
  bool running() const { return phase_ != Phase::Idle; }

 signals:
  void sweepStarted(int sweep, int of);  // 1-based
  void levelsMeasured(const sonexa::measure::LevelReport& report);
  void finished(const sonexa::measure::Measurement& measurement);
  void failed(sonexa::measure::SweepFailure failure, const sonexa::measure::LevelReport& report);

 private:
  enum class Phase { Idle, Noise, Sweep };
  void onSamples(const QVector<float>& mono);
  void beginSweep();
  void finishSweep();
  void fail(SweepFailure failure, const LevelReport& report = {});
  void shutDown();

  SweepRequest request_;
  Phase phase_ = Phase::Idle;
  std::unique_ptr<InputStream> input_;
  std::unique_ptr<OutputStream> output_;
  QAudioDevice outputDevice_;
  std::optional<SweepDeconvolver> deconvolver_;
  std::vector<float> recording_;
  std::size_t sweepStart_ = 0;  // where the output started, in recording_
  std::size_t playedMark_ = 0;  // recording_'s size when the whole sweep had been handed to the output
  int sweep_ = 0;
  std::vector<Measurement> results_;
};

}  // namespace sonexa::measure
