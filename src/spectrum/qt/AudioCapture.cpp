// The audio capture on Qt Multimedia: a QAudioSource in push mode on the default input device, read on the
// owning thread whenever it has data. The format falls back to the device's nearest one, converted here.

#include "spectrum/qt/AudioCapture.h"

#include <QAudioDevice>
#include <QAudioSource>
#include <QIODevice>
#include <QMediaDevices>
#include <algorithm>
#include <span>
#include <utility>
#include <vector>

namespace sonexa::spectrum {

namespace {

QAudioFormat WantedFormat() {
  QAudioFormat format;
  format.setSampleRate(kCaptureRate);
  format.setChannelCount(1);
  format.setSampleFormat(QAudioFormat::UInt8);
  return format;
}

// Qt's sample formats that the converter reads, in the order of preference when falling back.
constexpr std::pair<QAudioFormat::SampleFormat, SampleFormat> kSampleFormats[] = {
    {QAudioFormat::UInt8, SampleFormat::UInt8},
    {QAudioFormat::Int16, SampleFormat::Int16},
    {QAudioFormat::Int32, SampleFormat::Int32},
    {QAudioFormat::Float, SampleFormat::Float},
};

// The wanted format when the device takes it; else the same with the rate, channel count and sample
// format each brought to the nearest the device offers; else the device's preferred format.
QAudioFormat ChooseFormat(const QAudioDevice& device) {
  const QAudioFormat wanted = WantedFormat();
  if (device.isFormatSupported(wanted)) return wanted;
  QAudioFormat nearest = wanted;
  nearest.setSampleRate(std::clamp(kCaptureRate, device.minimumSampleRate(), device.maximumSampleRate()));
  nearest.setChannelCount(std::clamp(1, device.minimumChannelCount(), device.maximumChannelCount()));
  const QList<QAudioFormat::SampleFormat> offered = device.supportedSampleFormats();
  const auto usable =
      std::ranges::find_if(kSampleFormats, [&](const auto& f) { return offered.contains(f.first); });
  if (usable != std::end(kSampleFormats)) nearest.setSampleFormat(usable->first);
  return device.isFormatSupported(nearest) ? nearest : device.preferredFormat();
}

std::optional<PcmFormat> ToPcmFormat(const QAudioFormat& format) {
  const auto known =
      std::ranges::find_if(kSampleFormats, [&](const auto& f) { return f.first == format.sampleFormat(); });
  if (known == std::end(kSampleFormats) || format.sampleRate() <= 0 || format.channelCount() <= 0)
    return std::nullopt;
  return PcmFormat{format.sampleRate(), format.channelCount(), known->second};
}

QString ErrorText(QAudio::Error error) {
  switch (error) {
    case QAudio::OpenError:
      return QStringLiteral("audio input: the device could not be opened");
    case QAudio::IOError:
      return QStringLiteral("audio input: reading from the device failed");
    case QAudio::UnderrunError:
      return QStringLiteral("audio input: the device ran out of data");
    case QAudio::FatalError:
      return QStringLiteral("audio input: the device is no longer usable");
    case QAudio::NoError:
      break;
  }
  return QStringLiteral("audio input: stopped");
}

}  // namespace

AudioCapture::AudioCapture(QObject* parent) : AudioCapture(QMediaDevices::defaultAudioInput(), parent) {}

AudioCapture::AudioCapture(const QAudioDevice& device, QObject* parent) : QObject(parent) {
  if (device.isNull()) return;
  deviceFormat_ = ChooseFormat(device);
  if (deviceFormat_ != WantedFormat()) {
    const std::optional<PcmFormat> pcm = ToPcmFormat(deviceFormat_);
    if (!pcm) return;
    converter_.emplace(*pcm);
  }
  source_ = std::make_unique<QAudioSource>(device, deviceFormat_);
  // The buffer size is the service's delivery period (PulseAudio's fragment): one buffer's worth, 21 ms,
  // so every buffer is handed on soon after it is filled. A source with a fixed latency of its own may
  // still deliver in larger batches.
  source_->setBufferSize(deviceFormat_.bytesForFrames(
      qint32(qint64(kCaptureBufferBytes) * deviceFormat_.sampleRate() / kCaptureRate)));
  io_ = source_->start();
  if (io_ == nullptr || source_->error() != QAudio::NoError || source_->state() == QAudio::StoppedState) {
    source_.reset();
    io_ = nullptr;
    return;
  }
  connect(io_, &QIODevice::readyRead, this, &AudioCapture::readAvailable);
  connect(source_.get(), &QAudioSource::stateChanged, this, &AudioCapture::onStateChanged);
  ready_ = true;
}

AudioCapture::~AudioCapture() {
  if (source_) {
    source_->disconnect(this);
    source_->stop();
  }
}

void AudioCapture::setPaused(bool paused) {
  if (!source_ || paused == paused_) return;
  paused_ = paused;
  // The stream is stopped and started again rather than suspended: Qt suspends only a stream that has
  // been read from, and one that is merely idle keeps the audio service delivering to it.
  if (paused) {
    if (io_) io_->disconnect(this);
    source_->stop();
    io_ = nullptr;
    pending_.clear();
    return;
  }
  io_ = source_->start();
  if (io_ == nullptr || source_->error() != QAudio::NoError) {
    io_ = nullptr;
    emit captureError(ErrorText(source_->error()));
    return;
  }
  connect(io_, &QIODevice::readyRead, this, &AudioCapture::readAvailable);
}

QAudio::State AudioCapture::streamState() const {
  return source_ ? source_->state() : QAudio::StoppedState;
}

void AudioCapture::readAvailable() {
  if (!io_) return;
  const QByteArray bytes = io_->readAll();
  if (converter_) {
    std::vector<std::uint8_t> converted;
    converter_->Convert(std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()), bytes.size()),
                        converted);
    pending_.append(reinterpret_cast<const char*>(converted.data()), qsizetype(converted.size()));
  } else {
    pending_.append(bytes);
  }
  qsizetype used = 0;
  for (; pending_.size() - used >= kCaptureBufferBytes; used += kCaptureBufferBytes) {
    emit bufferReady(pending_.sliced(used, kCaptureBufferBytes));
  }
  pending_.remove(0, used);
}

void AudioCapture::onStateChanged(QAudio::State state) {
  if (state != QAudio::StoppedState || source_->error() == QAudio::NoError) return;
  emit captureError(ErrorText(source_->error()));
}

}  // namespace sonexa::spectrum
