// The measuring output on a QAudioSink in pull mode.

#include "measure/qt/OutputStream.h"

#include <QAudioSink>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace sonexa::measure {

// Renders a mono signal or pink noise as interleaved samples and pushes them into a QAudioSink. A
// start call stops whatever runs, picks a 48 kHz format, and startWith opens the sink and a 10 ms
// timer. Each tick, feed asks the generator for as many bytes as the sink has free and writes
// them. The generator can be swapped while the sink runs, which is how playNext continues on an
// open stream.
SignalGenerator::SignalGenerator(QAudioFormat format, std::vector<float> signal)
    : format_(format), signal_(std::move(signal)) {}

// An engaged noise_ is what makes generate choose noise; signal_ stays empty here.
SignalGenerator::SignalGenerator(QAudioFormat format, PinkNoise noise)
    : format_(format), noise_(std::move(noise)) {}

qint64 SignalGenerator::generate(char* data, qint64 maxSize) {
  const int channels = format_.channelCount();
  // The division drops a partial frame: with 4-byte frames, 4098 bytes of room give 1024 frames
  // and a return value of 4096.
  const qint64 frames = maxSize / format_.bytesPerFrame();
  if (frames <= 0) return 0;
  scratch_.assign(static_cast<std::size_t>(frames * channels), 0.0f);
  if (noise_) {
    noise_->Fill(scratch_.data(), static_cast<std::size_t>(frames));
  } else {
    for (qint64 i = 0; i < frames; ++i) {
      // The position counts across calls, so a signal continues where the last buffer ended. With
      // 48000 samples and 47900 delivered, i = 100 is the first silent frame.
      const qint64 at = delivered_ + i;
      const float v = at < static_cast<qint64>(signal_.size()) ? signal_[static_cast<std::size_t>(at)] : 0.0f;
      for (int c = 0; c < channels; ++c) scratch_[static_cast<std::size_t>(i * channels + c)] = v;
    }
  }
  if (format_.sampleFormat() == QAudioFormat::Float) {
    std::memcpy(data, scratch_.data(), scratch_.size() * sizeof(float));
  } else {
    auto* out = reinterpret_cast<qint16*>(data);
    // Clamping comes before scaling so that overshoot cannot wrap around: 1.5 becomes 32767, -1.0
    // becomes -32767 and 0.5 becomes 16384.
    for (std::size_t i = 0; i < scratch_.size(); ++i)
      out[i] = static_cast<qint16>(std::lround(std::clamp(scratch_[i], -1.0f, 1.0f) * 32767.0f));
  }
  // Silent frames count too, so the total grows past the signal's length.
  delivered_ += frames;
  return frames * format_.bytesPerFrame();
}

OutputStream::OutputStream(QObject* parent) : QObject(parent) {}

OutputStream::~OutputStream() {
  stop();
}

std::optional<QAudioFormat> OutputStream::chooseFormat(const QAudioDevice& device, bool manyChannels) const {
  const int preferred = std::clamp(device.preferredFormat().channelCount(), 1, 8);
  // Float is tried at every channel count before Int16. A preferred count of 6 gives the order 6,
  // 2, 1 for Float, then the same for Int16.
  for (QAudioFormat::SampleFormat sample : {QAudioFormat::Float, QAudioFormat::Int16}) {
    for (int channels : {manyChannels ? preferred : 1, 2, 1}) {
      QAudioFormat f;
      f.setSampleRate(48000);
      f.setChannelCount(channels);
      f.setSampleFormat(sample);
      if (device.isFormatSupported(f)) return f;
    }
  }
  return std::nullopt;
}

bool OutputStream::startWith(const QAudioDevice& device, const QAudioFormat& format,
                             std::unique_ptr<SignalGenerator> generator, int bufferMs) {
  generator_ = std::move(generator);
  sink_ = std::make_unique<QAudioSink>(device, format);
  // The size must be set before start() to take effect. bytesForDuration takes microseconds: 250
  // ms of mono float at 48 kHz is 12000 frames, or 48000 bytes.
  sink_->setBufferSize(format.bytesForDuration(qint64(bufferMs) * 1000));
  io_ = sink_->start();
  if (io_ == nullptr || sink_->error() != QAudio::NoError || sink_->state() == QAudio::StoppedState) {
    stop();
    return false;
  }
  // Connected only after the start has succeeded, so a failed start is reported by the return
  // value and not by failed() as well.
  connect(sink_.get(), &QAudioSink::stateChanged, this, [this](QAudio::State state) {
    if (state == QAudio::StoppedState && sink_ && sink_->error() != QAudio::NoError) emit failed();
  });
  timer_ = new QTimer(this);
  timer_->setTimerType(Qt::PreciseTimer);
  connect(timer_, &QTimer::timeout, this, &OutputStream::feed);
  timer_->start(10);
  // Fills the buffer at once instead of leaving it empty until the first tick.
  feed();
  return true;
}

void OutputStream::feed() {
  if (!sink_ || !io_) return;
  const qint64 room = sink_->bytesFree();
  if (room <= 0) return;
  QByteArray bytes(room, Qt::Uninitialized);
  const qint64 filled = generator_->generate(bytes.data(), room);
  if (filled > 0) io_->write(bytes.constData(), filled);
}

bool OutputStream::startSignal(const QAudioDevice& device, std::vector<float> signal, int bufferMs) {
  stop();
  const auto format = chooseFormat(device, false);
  if (!format) return false;
  return startWith(device, *format, std::make_unique<SignalGenerator>(*format, std::move(signal)), bufferMs);
}

bool OutputStream::playNext(std::vector<float> signal) {
  if (!sink_ || !io_) return false;
  // Samples already in the sink's buffer still play first. The new generator must use the open
  // sink's format, because feed writes its bytes unconverted.
  generator_ = std::make_unique<SignalGenerator>(sink_->format(), std::move(signal));
  return true;
}

bool OutputStream::startPinkNoise(const QAudioDevice& device, double levelDbfs) {
  stop();
  const auto format = chooseFormat(device, true);
  if (!format) return false;
  return startWith(device, *format,
                   std::make_unique<SignalGenerator>(*format, PinkNoise(format->channelCount(), levelDbfs)),
                   100);
}

void OutputStream::stop() {
  delete timer_;
  timer_ = nullptr;
  if (sink_) {
    // Disconnecting first keeps the stop below from being reported as a failure.
    sink_->disconnect(this);
    sink_->stop();
    sink_.release()->deleteLater();  // may be asked from a handler of the sink's own signals
  }
  // The sink owns this device, so the pointer is cleared and not deleted.
  io_ = nullptr;
  generator_.reset();
}

}  // namespace sonexa::measure
