// Playing a measuring signal on an audio output: a fixed signal (a sweep) followed by silence for as long
// as the output stays open, or pink noise (each channel its own generator). 48 kHz, float or 16-bit, in
// push mode: a 10 ms timer keeps the sink's buffer full.

#pragma once

#include <QAudioDevice>
#include <QAudioFormat>
#include <QIODevice>
#include <QObject>
#include <QTimer>
#include <memory>
#include <optional>
#include <vector>

#include "measure/PinkNoise.h"

class QAudioSink;

namespace sonexa::measure {

// What the output plays, made in the sink's format as the sink has room. Every channel of a fixed signal
// gets the same samples.
class SignalGenerator {
 public:
  SignalGenerator(QAudioFormat format, std::vector<float> signal);
  SignalGenerator(QAudioFormat format, PinkNoise noise);

  qint64 framesDelivered() const { return delivered_; }
  // Fills up to maxSize bytes with whole frames; returns the bytes filled.
  qint64 generate(char* data, qint64 maxSize);

 private:
  QAudioFormat format_;
  std::vector<float> signal_;
  std::optional<PinkNoise> noise_;
  qint64 delivered_ = 0;  // frames handed to the sink so far
  std::vector<float> scratch_;
};

class OutputStream : public QObject {
  Q_OBJECT

 public:
  explicit OutputStream(QObject* parent = nullptr);
  ~OutputStream() override;

  // Plays signal once, then silence. False when the device takes no 48 kHz format or cannot start.
  // bufferMs: the sink's buffer; a sweep takes a long one (latency does not matter to it, a gap would),
  // a tone whose arrival is timed a short one.
  bool startSignal(const QAudioDevice& device, std::vector<float> signal, int bufferMs = 250);
  // While running (playing a signal or the silence after it): plays signal next on the same stream, counting
  // frames afresh. Sweeps of one measurement share a stream: opening and closing one per sweep is where
  // the audio service's client library has been seen to abort the program. False when nothing is running.
  bool playNext(std::vector<float> signal);
  // Plays pink noise at levelDbfs RMS on every channel of the device.
  bool startPinkNoise(const QAudioDevice& device, double levelDbfs);
  void stop();
  bool running() const { return sink_ != nullptr; }
  qint64 framesDelivered() const { return generator_ ? generator_->framesDelivered() : 0; }

 signals:
  void failed();  // the device stopped with an error after it had started

 private:
  std::optional<QAudioFormat> chooseFormat(const QAudioDevice& device, bool manyChannels) const;
  bool startWith(const QAudioDevice& device, const QAudioFormat& format,
                 std::unique_ptr<SignalGenerator> generator, int bufferMs);
  void feed();

  std::unique_ptr<QAudioSink> sink_;
  QIODevice* io_ = nullptr;
  std::unique_ptr<SignalGenerator> generator_;
  QTimer* timer_ = nullptr;
};

}  // namespace sonexa::measure
