// The measuring input on a QAudioSource in push mode with a 20 ms buffer (the audio server's period).

#include "measure/qt/InputStream.h"

#include <QAudioSource>
#include <QIODevice>
#include <cstring>

namespace sonexa::measure {

// start picks a format, opens the source and connects its signals; readAvailable then turns
// arriving bytes into mono blocks until stop. source_ doubles as the running flag, and io_ is
// valid only while it is set.
InputStream::InputStream(QObject* parent) : QObject(parent) {}

InputStream::~InputStream() {
  stop();
}

bool InputStream::start(const QAudioDevice& device) {
  stop();
  const auto choose = [&]() -> bool {
    // Sample depth outranks channel count: 32-bit stereo is tried before 16-bit mono.
    for (QAudioFormat::SampleFormat sample : {QAudioFormat::Int32, QAudioFormat::Int16}) {
      for (int channels : {1, 2}) {
        QAudioFormat f;
        f.setSampleRate(kMeasureRate);
        f.setChannelCount(channels);
        f.setSampleFormat(sample);
        if (device.isFormatSupported(f)) {
          format_ = f;
          return true;
        }
      }
    }
    return false;
  };
  if (!choose()) return false;
  source_ = std::make_unique<QAudioSource>(device, format_);
  // bytesForDuration takes microseconds; 20 ms of 32-bit mono is 960 frames, 3840 bytes.
  source_->setBufferSize(format_.bytesForDuration(kPeriodMs * 1000));
  io_ = source_->start();
  // The signals are connected only after this check, so a failed start is reported by the return
  // value and not by failed().
  if (io_ == nullptr || source_->error() != QAudio::NoError || source_->state() == QAudio::StoppedState) {
    source_.reset();
    io_ = nullptr;
    return false;
  }
  connect(io_, &QIODevice::readyRead, this, &InputStream::readAvailable);
  connect(source_.get(), &QAudioSource::stateChanged, this, [this](QAudio::State state) {
    if (state == QAudio::StoppedState && source_ && source_->error() != QAudio::NoError) emit failed();
  });
  return true;
}

void InputStream::stop() {
  if (!source_) return;
  // Disconnected before stopping, so a requested stop triggers neither failed() nor another read.
  source_->disconnect(this);
  if (io_) io_->disconnect(this);
  source_->stop();
  // Stopping may be asked from a handler of the source's own signals: it is deleted once control is
  // back in the event loop.
  source_.release()->deleteLater();
  io_ = nullptr;
  partial_.clear();
}

void InputStream::readAvailable() {
  partial_.append(io_->readAll());
  const int frameBytes = format_.bytesPerFrame();
  const int channels = format_.channelCount();
  // Whole frames only: 10 bytes of 16-bit stereo give 2 frames and leave 2 bytes for the next
  // read.
  const qsizetype frames = partial_.size() / frameBytes;
  if (frames == 0) return;
  QVector<float> mono(frames);
  const char* p = partial_.constData();
  for (qsizetype i = 0; i < frames; ++i) {
    double sum = 0;
    for (int c = 0; c < channels; ++c)
      sum += format_.normalizedSampleValue(p + i * frameBytes + c * format_.bytesPerSample());
    mono[i] = static_cast<float>(sum / channels);
  }
  // Removed before the signal, so a handler may call stop(), which clears partial_.
  partial_.remove(0, frames * frameBytes);
  emit samplesReady(mono);
}

}  // namespace sonexa::measure
