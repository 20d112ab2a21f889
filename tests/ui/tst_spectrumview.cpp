// The spectrum of the PC's real audio input behind the curve: scripts/test.sh runs the suite with a
// private PulseAudio whose default source is a 1 kHz sine, and the tallest bar in the window's picture must
// stand at 1 kHz. Registered a second time with PULSE_SERVER pointing nowhere and SONEXA_EXPECT_NO_AUDIO
// set: then the spectrum button must say that there is no audio input.

#include <QAudioDevice>
#include <QMediaDevices>
#include <QtTest>
#include <cstring>

#include "graph/qt/GraphArea.h"
#include "support/UiRig.h"

using testsupport::UiRig;

namespace {

const QRgb kBarColour = qRgb(62, 62, 255);

// Per column of the plot's picture, the height of its bar (0 where there is none).
QVector<int> BarHeights(const QImage& picture) {
  QVector<int> heights(picture.width(), 0);
  for (int x = 0; x < picture.width(); ++x)
    for (int y = 0; y < picture.height(); ++y)
      if (picture.pixel(x, y) == kBarColour) {
        heights[x] = picture.height() - y;
        break;
      }
  return heights;
}

}  // namespace

class TestSpectrumView : public QObject {
  Q_OBJECT

 private slots:
  void spectrumOfTheInput() {
    const bool expectNone = qEnvironmentVariableIsSet("SONEXA_EXPECT_NO_AUDIO");
    if (!expectNone && QMediaDevices::defaultAudioInput().isNull()) {
      if (qEnvironmentVariableIsEmpty("PULSE_SERVER"))
        QSKIP("No audio input and no PulseAudio server; scripts/test.sh starts one with a 1 kHz sine.");
      QFAIL("PULSE_SERVER is set but offers no default audio input");
    }
    UiRig rig(true, true);
    if (expectNone) {
      QVERIFY(!rig.program().spectrum.audioInputReady());
      rig.press("PinPPBtn");
      QCOMPARE(rig.messages, QStringList{QStringLiteral("没检测到音频设备")});
      QVERIFY(!rig.program().spectrum.on());
      return;
    }
    // The input is open from the start, its stream resting while the spectrum is off.
    QVERIFY(rig.program().spectrum.audioInputReady());
    QVERIFY(!rig.program().spectrum.inputStreaming());
    rig.press("PinPPBtn");
    QVERIFY(rig.messages.isEmpty());
    QVERIFY(rig.program().spectrum.on());
    QVERIFY(rig.program().spectrum.inputStreaming());

    // The window's own 10 ms tick analyses and draws. Before the first buffer the bars show only their
    // weights (silence); wait until the sine's bar stands tallest.
    sonexa::graph::GraphArea* area = rig.program().window.views().graph.area;
    double frequency = 0;
    QVector<int> heights;
    const auto tallestAtTheSine = [&] {
      heights = BarHeights(area->plot()->picture());
      const int peakX = int(std::max_element(heights.begin(), heights.end()) - heights.begin());
      frequency = area->XToFreq(peakX);
      return frequency > 850 && frequency < 1180;
    };
    QTRY_VERIFY2_WITH_TIMEOUT(tallestAtTheSine(),
                              qPrintable(QStringLiteral("tallest bar at %1 Hz").arg(frequency)), 10000);
    area->plot()->picture().save(QStringLiteral(SONEXA_TEST_OUTPUT "/spectrum-1khz.png"));

    // Off: the graph is drawn again without bars, and the stream rests.
    rig.press("PinPPBtn");
    QVERIFY(!rig.program().spectrum.on());
    QVERIFY(!rig.program().spectrum.inputStreaming());
    heights = BarHeights(area->plot()->picture());
    QCOMPARE(*std::max_element(heights.begin(), heights.end()), 0);

    // On once more: the rested stream delivers again (a new analysis, of a buffer caught at another
    // phase of the sine) and the sine's bar comes back.
    const auto lastSpectrum = rig.program().spectrum.analyser().output();
    rig.press("PinPPBtn");
    QVERIFY(rig.program().spectrum.inputStreaming());
    QTRY_VERIFY_WITH_TIMEOUT(
        std::memcmp(rig.program().spectrum.analyser().output().data(), lastSpectrum.data(),
                    sizeof(lastSpectrum)) != 0,
        10000);
    QTRY_VERIFY2_WITH_TIMEOUT(tallestAtTheSine(),
                              qPrintable(QStringLiteral("tallest bar at %1 Hz after a pause").arg(frequency)),
                              10000);
  }
};

QTEST_MAIN(TestSpectrumView)
#include "tst_spectrumview.moc"
