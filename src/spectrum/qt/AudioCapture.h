// Capture of the default audio input as unsigned 8-bit mono at 48000 Hz, handed on in complete buffers
// of 1024 bytes. Everything happens on the thread that owns the capture (the ui thread): the audio
// service's thread only fills Qt's own buffer, so a handed-over buffer is never being filled or resized.

#pragma once

#include <QAudio>
#include <QAudioFormat>
#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>
#include <optional>

#include "spectrum/PcmConverter.h"

class QAudioSource;
class QAudioDevice;
class QIODevice;

namespace sonexa::spectrum {

inline constexpr int kCaptureBufferBytes = 1024;

// Records from creation until destruction, except while paused. When the device refuses 48000 Hz mono
// unsigned 8-bit, the nearest format it accepts is recorded instead and converted here (PcmConverter), so
// the buffers have the same format either way. A device that is missing or cannot start leaves ready()
// false; nothing is retried.
class AudioCapture : public QObject {
  Q_OBJECT

 public:
  explicit AudioCapture(QObject* parent = nullptr);
  // Records from `device` instead of the system's default input.
  explicit AudioCapture(const QAudioDevice& device, QObject* parent = nullptr);
  ~AudioCapture() override;

  bool ready() const { return ready_; }  // an input device was opened and recorded from
  // Pauses or resumes the stream. Paused, the audio service delivers nothing and the program is not woken
  // for buffers nobody would use; the device and format found at the start are kept, and resuming starts
  // a stream on them again (a failure then is reported as captureError). Samples held back from before a
  // pause are dropped.
  void setPaused(bool paused);
  bool paused() const { return paused_; }
  // The stream's state: stopped while paused.
  QAudio::State streamState() const;
  // The format the device records in; it differs from 48000 Hz mono unsigned 8-bit only when converting.
  QAudioFormat deviceFormat() const { return deviceFormat_; }

 signals:
  // One complete buffer of 1024 unsigned 8-bit samples (silence 128).
  void bufferReady(const QByteArray& buffer);
  // The capture stopped after it had started (device lost, stream error). For a diagnostic log, not for
  // the user; no buffers follow.
  void captureError(const QString& line);

 private:
  void readAvailable();
  void onStateChanged(QAudio::State state);

  std::unique_ptr<QAudioSource> source_;
  QPointer<QIODevice> io_;  // the running stream's device; the source owns it and may delete it as it stops
  QAudioFormat deviceFormat_;
  std::optional<PcmConverter> converter_;
  QByteArray pending_;  // samples not yet making up a whole buffer
  bool ready_ = false;
  bool paused_ = false;
};

}  // namespace sonexa::spectrum
