// Capture from a real audio input: scripts/test.sh runs the suite with a private PulseAudio whose default
// source is a 1 kHz sine. Without any PulseAudio server (PULSE_SERVER unset, no input device) the test
// skips; with PULSE_SERVER set it must find the device.

#include <QAudioDevice>
#include <QMediaDevices>
#include <QtTest>
#include <span>

#include "spectrum/SpectrumAnalyser.h"
#include "spectrum/qt/AudioCapture.h"

using namespace sonexa::spectrum;

class TestAudioCapture : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    if (!QMediaDevices::defaultAudioInput().isNull()) return;
    if (qEnvironmentVariableIsEmpty("PULSE_SERVER"))
      QSKIP(
          "No audio input device and no PulseAudio server (PULSE_SERVER is unset); scripts/test.sh "
          "starts one whose default source is a 1 kHz sine.");
    QFAIL(qPrintable("PULSE_SERVER is " + qEnvironmentVariable("PULSE_SERVER") +
                     " but it offers no default audio input"));
  }

  void capturesCompleteBuffersOfTheSine() {
    AudioCapture capture;
    QVERIFY(capture.ready());
    QList<QByteArray> buffers;
    connect(&capture, &AudioCapture::bufferReady, this, [&](const QByteArray& buffer) { buffers << buffer; });
    QStringList errors;
    connect(&capture, &AudioCapture::captureError, this, [&](const QString& line) { errors << line; });

    // 0.5 s of sound; the first buffers of a fresh stream may still be ramping up.
    QTRY_VERIFY_WITH_TIMEOUT(buffers.size() >= 24, 10000);
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join('\n')));
    for (const QByteArray& buffer : buffers) QCOMPARE(buffer.size(), kCaptureBufferBytes);

    SpectrumAnalyser analyser;
    analyser.ButtonClicked(true, capture.ready());
    const QByteArray& last = buffers.last();
    analyser.OnSamples(std::span(reinterpret_cast<const std::uint8_t*>(last.constData()), last.size()),
                       false);
    QVERIFY(analyser.AnalyseSpectrum());
    int peak = 4;
    for (int k = 4; k < kAnalysisLength / 2; ++k)
      if (analyser.Magnitude(k) > analyser.Magnitude(peak)) peak = k;
    // 1000 Hz / 23.4375 Hz per bin = 42.7.
    QVERIFY2(std::abs(peak - 43) <= 2, qPrintable(QString("largest bin %1").arg(peak)));
    QVERIFY2(analyser.Magnitude(peak) > 50.0f, qPrintable(QString::number(analyser.Magnitude(peak))));
  }

  // A paused capture stays open and delivers nothing, whether paused before its first buffer (as the
  // window pauses it at once, the spectrum being off) or while delivering; resumed, the same capture
  // delivers whole buffers of the sine again, and a pause never reports an error.
  void pausedDeliversNothingAndResumes_data() {
    QTest::addColumn<bool>("pauseAtOnce");
    QTest::newRow("paused before the first buffer") << true;
    QTest::newRow("paused while delivering") << false;
  }
  void pausedDeliversNothingAndResumes() {
    QFETCH(bool, pauseAtOnce);
    AudioCapture capture;
    QVERIFY(capture.ready());
    int delivered = 0;
    connect(&capture, &AudioCapture::bufferReady, this, [&](const QByteArray& buffer) {
      QCOMPARE(buffer.size(), kCaptureBufferBytes);
      ++delivered;
    });
    QStringList errors;
    connect(&capture, &AudioCapture::captureError, this, [&](const QString& line) { errors << line; });
    if (!pauseAtOnce) QTRY_VERIFY_WITH_TIMEOUT(delivered >= 4, 10000);

    capture.setPaused(true);
    QVERIFY(capture.paused());
    QVERIFY(capture.ready());
    QTest::qWait(100);  // what the service had already sent before the pause
    delivered = 0;
    QTest::qWait(1500);
    QCOMPARE(delivered, 0);
    QCOMPARE(capture.streamState(), QAudio::StoppedState);

    capture.setPaused(false);
    QVERIFY(!capture.paused());
    QTRY_VERIFY_WITH_TIMEOUT(delivered >= 4, 10000);
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join('\n')));
  }
};

QTEST_GUILESS_MAIN(TestAudioCapture)
#include "tst_audiocapture.moc"
