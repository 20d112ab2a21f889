// How soon the spectrum shows the sound, measured and printed (no timed verdict): from the spectrum
// button's click to the first bars that show the input, and from a tone starting on an output to its bars.
// Runs on the suite's private PulseAudio: a 48 kHz null sink whose monitor (remapped to an ordinary
// source) is the spectrum's input, and a 1 kHz tone played into that sink.
// Without PulseAudio it skips.

#include <QElapsedTimer>
#include <QProcess>
#include <QtTest>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "graph/qt/GraphArea.h"
#include "measure/qt/AudioDevices.h"
#include "measure/qt/OutputStream.h"
#include "support/UiRig.h"

using testsupport::UiRig;

namespace {

const QRgb kBarColour = qRgb(62, 62, 255);

QString Pactl(const QStringList& args, bool* ok = nullptr) {
  QProcess p;
  p.start(QStringLiteral("pactl"), args);
  const bool done = p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
  if (ok) *ok = done;
  return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}

std::vector<float> Tone(double seconds) {
  std::vector<float> v(static_cast<std::size_t>(seconds * 48000));
  for (std::size_t i = 0; i < v.size(); ++i)
    v[i] = static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * 1000 * i / 48000));
  return v;
}

// True when the tallest bar of the plot stands at the 1 kHz tone and well above the rest.
bool ToneShown(sonexa::graph::GraphArea* area) {
  const QImage picture = area->plot()->picture();
  int best = 0, bestX = 0;
  for (int x = 0; x < picture.width(); ++x)
    for (int y = 0; y < picture.height(); ++y)
      if (picture.pixel(x, y) == kBarColour) {
        if (picture.height() - y > best) best = picture.height() - y, bestX = x;
        break;
      }
  const double f = area->XToFreq(bestX);
  return f > 850 && f < 1180 && best > picture.height() / 2;
}

// Milliseconds until the tone is shown (-1 after 3 s), polling every millisecond.
qint64 MsUntilShown(sonexa::graph::GraphArea* area, const QElapsedTimer& since, bool shown = true) {
  while (since.elapsed() < 3000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    if (ToneShown(area) == shown) return since.elapsed();
    QTest::qSleep(1);
  }
  return -1;
}

QString Figures(QList<qint64> ms) {
  std::sort(ms.begin(), ms.end());
  QStringList all;
  for (qint64 v : ms) all << QString::number(v);
  return QStringLiteral("median %1 ms, largest %2 ms (%3)")
      .arg(ms[ms.size() / 2])
      .arg(ms.back())
      .arg(all.join(", "));
}

}  // namespace

class SpectrumLatencyTest : public QObject {
  Q_OBJECT

  QStringList modules_;

 private slots:
  void initTestCase() {
    bool ok = false;
    Pactl({QStringLiteral("info")}, &ok);
    if (!ok)
      QSKIP("no PulseAudio server: the spectrum's latency is not measured (run under scripts/test.sh)");
    for (const QStringList& args :
         {QStringList{"load-module", "module-null-sink", "sink_name=sonexa_latency_null", "rate=48000",
                      "channels=1"},
          QStringList{"load-module", "module-remap-source", "source_name=sonexa_latency_mic",
                      "master=sonexa_latency_null.monitor"}}) {
      modules_.prepend(Pactl(args, &ok));
      QVERIFY2(ok, qPrintable(args.join(' ')));
    }
  }

  void cleanupTestCase() {
    for (const QString& m : modules_) Pactl({QStringLiteral("unload-module"), m});
  }

  void latencyOfTheSpectrum() {
    UiRig rig(true, true);
    const auto mic = sonexa::measure::FindInputDevice(QStringLiteral("sonexa_latency_mic"));
    QVERIFY(mic);
    rig.program().spectrum.useInput(*mic);
    QVERIFY(rig.program().spectrum.audioInputReady());
    sonexa::graph::GraphArea* area = rig.program().window.views().graph.area;
    const auto sink = sonexa::measure::FindOutputDevice(QStringLiteral("sonexa_latency_null"));
    QVERIFY(sink);
    sonexa::measure::OutputStream tone;

    // Sound to bars: one stream of silences and tones, so the output and the input run all along; the clock
    // starts when the tone's first sample has been handed to the output (its buffer's 40 ms included).
    rig.press("PinPPBtn");
    QVERIFY(rig.program().spectrum.on());
    constexpr int kRounds = 5;
    std::vector<float> signal;
    std::vector<qint64> toneStarts;
    for (int i = 0; i < kRounds; ++i) {
      signal.resize(signal.size() + 28800 + 1776 * i, 0.0f);  // 0.6 s and more: different points of the cycle
      toneStarts.push_back(static_cast<qint64>(signal.size()));
      const auto t = Tone(0.6);
      signal.insert(signal.end(), t.begin(), t.end());
    }
    signal.resize(signal.size() + 24000, 0.0f);
    QVERIFY(tone.startSignal(*sink, signal, 40));
    QList<qint64> soundToBars;
    for (int i = 0; i < kRounds; ++i) {
      QElapsedTimer guard;
      guard.start();
      while (tone.framesDelivered() < toneStarts[static_cast<std::size_t>(i)] && guard.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
      QElapsedTimer t;
      t.start();
      const qint64 ms = MsUntilShown(area, t);
      QVERIFY2(ms >= 0, "the tone's bars never appeared");
      soundToBars << ms;
      QVERIFY2(MsUntilShown(area, t, false) >= 0, "the tone's bars never went");
    }
    tone.stop();

    // Click to first bars: the tone plays all along, the spectrum is switched on.
    QVERIFY(tone.startSignal(*sink, Tone(30), 40));
    QList<qint64> clickToBars;
    for (int i = 0; i < 5; ++i) {
      rig.press("PinPPBtn");  // off: the graph without bars
      QVERIFY(!rig.program().spectrum.on());
      QTest::qWait(100 + 23 * i);
      QElapsedTimer t;
      t.start();
      rig.press("PinPPBtn");
      const qint64 ms = MsUntilShown(area, t);
      QVERIFY2(ms >= 0, "no bars after the click");
      clickToBars << ms;
    }
    tone.stop();
    qInfo("spectrum: click to the first bars that show the input: %s", qPrintable(Figures(clickToBars)));
    qInfo("spectrum: tone started on the output to its bars (the output's own latency included): %s",
          qPrintable(Figures(soundToBars)));
  }
};

QTEST_MAIN(SpectrumLatencyTest)
#include "tst_spectrumlatency.moc"
