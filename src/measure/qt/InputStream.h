// Recording from an audio input for measuring: 48 kHz, 32- or 16-bit integer samples (not the spectrum
// bars' 8-bit path), delivered about every 20 ms as mono floats (full scale 1.0; channels averaged).

#pragma once

#include <QAudioDevice>
#include <QAudioFormat>
#include <QObject>
#include <QVector>
#include <memory>

class QAudioSource;
class QIODevice;

namespace sonexa::measure {

inline constexpr int kMeasureRate = 48000;
inline constexpr int kPeriodMs = 20;

class InputStream : public QObject {
  Q_OBJECT

 public:
  explicit InputStream(QObject* parent = nullptr);
  ~InputStream() override;

  // Starts recording; false when the device refuses 48 kHz in 32- and 16-bit integers or cannot start.
  bool start(const QAudioDevice& device);
  void stop();
  bool running() const { return source_ != nullptr; }
  QAudioFormat format() const { return format_; }

 signals:
  void samplesReady(const QVector<float>& mono);
  void failed();  // the device stopped with an error after it had started

 private:
  void readAvailable();

  std::unique_ptr<QAudioSource> source_;
  QIODevice* io_ = nullptr;
  QAudioFormat format_;
  QByteArray partial_;  // bytes of an incomplete frame
};

}  // namespace sonexa::measure
