// Conversion of captured PCM to unsigned 8-bit mono at 48000 Hz, the fallback for input devices that
// refuse that format: every sample format and channel count, resampling, and bytes split anywhere.

#include <QtTest>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "spectrum/PcmConverter.h"

using namespace sonexa::spectrum;

Q_DECLARE_METATYPE(sonexa::spectrum::SampleFormat)

namespace {

constexpr double kHz = 1000.0;
constexpr double kAmplitude = 0.5;

double SineAt(double seconds) {
  return kAmplitude * std::sin(2.0 * std::numbers::pi * kHz * seconds);
}

template <class T>
void Append(std::vector<std::uint8_t>& bytes, T value) {
  const std::size_t at = bytes.size();
  bytes.resize(at + sizeof value);
  std::memcpy(bytes.data() + at, &value, sizeof value);
}

// `frames` frames of the 1 kHz sine in the given format, the same value on every channel.
std::vector<std::uint8_t> Encode(PcmFormat format, int frames) {
  std::vector<std::uint8_t> bytes;
  for (int i = 0; i < frames; ++i) {
    const double x = SineAt(double(i) / format.sampleRate);
    for (int c = 0; c < format.channels; ++c) {
      switch (format.sampleFormat) {
        case SampleFormat::UInt8:
          Append(bytes, std::uint8_t(std::lround(128 + 128 * x)));
          break;
        case SampleFormat::Int16:
          Append(bytes, std::int16_t(std::lround(32767 * x)));
          break;
        case SampleFormat::Int32:
          Append(bytes, std::int32_t(std::lround(2147483647.0 * x)));
          break;
        case SampleFormat::Float:
          Append(bytes, float(x));
          break;
      }
    }
  }
  return bytes;
}

// Largest distance of the output from the sine sampled at 48000 Hz, in byte steps.
double WorstDeviation(const std::vector<std::uint8_t>& out) {
  double worst = 0;
  for (std::size_t i = 0; i < out.size(); ++i)
    worst = std::max(worst, std::abs(out[i] - (128.0 + 128.0 * SineAt(double(i) / kCaptureRate))));
  return worst;
}

}  // namespace

class TestPcmConverter : public QObject {
  Q_OBJECT

 private slots:
  void convertsEveryFormatToUnsignedMono_data() {
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("channels");
    QTest::addColumn<SampleFormat>("sampleFormat");
    QTest::newRow("unsigned 8-bit mono 48 kHz") << 48000 << 1 << SampleFormat::UInt8;
    QTest::newRow("16-bit stereo 48 kHz") << 48000 << 2 << SampleFormat::Int16;
    QTest::newRow("32-bit mono 48 kHz") << 48000 << 1 << SampleFormat::Int32;
    QTest::newRow("float six channels 48 kHz") << 48000 << 6 << SampleFormat::Float;
    QTest::newRow("16-bit stereo 44.1 kHz") << 44100 << 2 << SampleFormat::Int16;
    QTest::newRow("float mono 96 kHz") << 96000 << 1 << SampleFormat::Float;
    QTest::newRow("unsigned 8-bit mono 8 kHz") << 8000 << 1 << SampleFormat::UInt8;
  }
  void convertsEveryFormatToUnsignedMono() {
    QFETCH(int, rate);
    QFETCH(int, channels);
    QFETCH(SampleFormat, sampleFormat);
    const PcmFormat format{rate, channels, sampleFormat};
    const int frames = rate / 10;  // 100 ms
    PcmConverter converter(format);
    std::vector<std::uint8_t> out;
    converter.Convert(Encode(format, frames), out);
    // 100 ms at 48 kHz, give or take the interval still open at the end.
    QVERIFY2(std::abs(int(out.size()) - 4800) <= 1 + 48000 / rate, qPrintable(QString::number(out.size())));
    // Rounding to bytes costs half a step, linear interpolation of the sine at 8 kHz about four more.
    const double allowed = rate == 48000 ? 1.0 : rate >= 44100 ? 1.5 : 6.0;
    QVERIFY2(WorstDeviation(out) <= allowed, qPrintable(QString::number(WorstDeviation(out))));
  }

  void fullScaleIsClamped() {
    PcmConverter converter({48000, 1, SampleFormat::Float});
    std::vector<std::uint8_t> bytes;
    for (const float x : {1.0f, 2.0f, -1.0f, -2.0f, 0.0f}) Append(bytes, x);
    std::vector<std::uint8_t> out;
    converter.Convert(bytes, out);
    QCOMPARE(out, (std::vector<std::uint8_t>{255, 255, 0, 0, 128}));
  }

  // The audio service hands over whatever it has: frames split between reads convert as if whole.
  void bytesSplitAnywhereConvertTheSame_data() {
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("chunk");
    QTest::newRow("48 kHz, 7-byte reads") << 48000 << 7;
    QTest::newRow("44.1 kHz, 1-byte reads") << 44100 << 1;
    QTest::newRow("44.1 kHz, 1000-byte reads") << 44100 << 1000;
  }
  void bytesSplitAnywhereConvertTheSame() {
    QFETCH(int, rate);
    QFETCH(int, chunk);
    const PcmFormat format{rate, 2, SampleFormat::Int16};
    const std::vector<std::uint8_t> bytes = Encode(format, 2000);
    std::vector<std::uint8_t> whole;
    PcmConverter(format).Convert(bytes, whole);
    PcmConverter converter(format);
    std::vector<std::uint8_t> pieces;
    for (std::size_t at = 0; at < bytes.size(); at += chunk)
      converter.Convert(std::span(bytes).subspan(at, std::min<std::size_t>(chunk, bytes.size() - at)),
                        pieces);
    QCOMPARE(pieces, whole);
  }
};

QTEST_GUILESS_MAIN(TestPcmConverter)
#include "tst_pcmconverter.moc"
