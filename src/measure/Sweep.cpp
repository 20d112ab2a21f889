// Sweep generation and FFT deconvolution (see Sweep.h). The inverse filter's spectrum is kept for the
// last FFT length used, so repeated sweeps of one length transform only the recording and the product.

#include "measure/Sweep.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "measure/RealFft.h"

namespace sonexa::measure {
namespace {

// Settings become a sweep to play and a matching inverse filter, and a recording becomes an
// impulse response and then a response over log frequency. UnitSweep feeds both MakeSweep and
// SweepDeconvolver, so both need the same settings for 0 dB to mean unity gain. The peak found by
// Deconvolve places the window in ResponseFromImpulse, whose FFT bins BinsToLogGrid maps onto
// LogFrequencyGrid. PowerAverage can then merge several such responses.
constexpr double kPi = std::numbers::pi;

// The unit-amplitude sweep with its fades, in double precision.
std::vector<double> UnitSweep(const SweepSettings& s) {
  const std::size_t n = static_cast<std::size_t>(std::llround(s.seconds * s.sampleRate));
  const double T = s.seconds;
  // The frequency grows by a factor of e every L seconds: 20 Hz to 20 kHz in 4 s gives L = 4 / ln
  // 1000, about 0.579 s.
  const double L = T / std::log(s.endHz / s.startHz);
  std::vector<double> x(n);
  // At least one sample, so the fade formulas below never divide by zero.
  const double fadeIn = std::max(1.0, s.fadeInSeconds * s.sampleRate);
  const double fadeOut = std::max(1.0, s.fadeOutSeconds * s.sampleRate);
  for (std::size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / s.sampleRate;
    double v = std::sin(2 * kPi * s.startHz * L * (std::exp(t / L) - 1));
    const double fromStart = static_cast<double>(i);
    const double fromEnd = static_cast<double>(n - 1 - i);
    if (fromStart < fadeIn) v *= 0.5 - 0.5 * std::cos(kPi * fromStart / fadeIn);
    if (fromEnd < fadeOut) v *= 0.5 - 0.5 * std::cos(kPi * fromEnd / fadeOut);
    x[i] = v;
  }
  return x;
}

}  // namespace

std::vector<float> MakeSweep(const SweepSettings& settings) {
  const double amplitude = std::pow(10.0, settings.levelDbfs / 20.0);
  const std::vector<double> unit = UnitSweep(settings);
  std::vector<float> out(unit.size());
  for (std::size_t i = 0; i < unit.size(); ++i) out[i] = static_cast<float>(amplitude * unit[i]);
  return out;
}

SweepDeconvolver::SweepDeconvolver(const SweepSettings& settings) : settings_(settings) {
  const std::vector<double> sweep = UnitSweep(settings);
  const std::size_t n = sweep.size();
  const double L = settings.seconds / std::log(settings.endHz / settings.startHz);
  inverse_.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / settings.sampleRate;
    // An exponential sweep spends equal time on each octave, so its energy falls 3 dB per octave.
    // The reversed sweep starts at the top frequency and halves in amplitude per octave downwards,
    // which makes the product of both spectra flat.
    inverse_[i] = sweep[n - 1 - i] * std::exp(-t / L);
  }
  // Scale: |FFT(sweep) FFT(inverse)| averaged over 500 Hz to 2 kHz becomes 1, and the played level is
  // taken out, so a recording of the sweep as played deconvolves to a unit impulse.
  const std::size_t m = FastFftLength(2 * n);
  FftBuffer a(m + 2), b(m + 2), sa(2 * (m / 2 + 1)), sb(2 * (m / 2 + 1));
  std::fill(a.real(), a.real() + m, 0.0);
  std::fill(b.real(), b.real() + m, 0.0);
  std::copy(sweep.begin(), sweep.end(), a.real());
  std::copy(inverse_.begin(), inverse_.end(), b.real());
  ForwardFft(m, a.real(), sa.complex());
  ForwardFft(m, b.real(), sb.complex());
  const double binHz = static_cast<double>(settings.sampleRate) / m;
  double sum = 0;
  int count = 0;
  // The default 4 s at 48 kHz gives n = 192000, m = 384000 and 0.125 Hz bins, so this averages
  // bins 4000 to 16000.
  for (std::size_t k = static_cast<std::size_t>(500 / binHz); k <= static_cast<std::size_t>(2000 / binHz);
       ++k) {
    sum += std::abs(sa.complex()[k] * sb.complex()[k]);
    ++count;
  }
  const double gain = count ? sum / count : 1.0;
  const double amplitude = std::pow(10.0, settings.levelDbfs / 20.0);
  for (double& v : inverse_) v /= gain * amplitude;
}

ImpulseResponse SweepDeconvolver::Deconvolve(std::span<const float> recording) const {
  const std::size_t n = inverse_.size();
  // Full length of a linear convolution; a transform at least this long keeps the tail from
  // wrapping onto the start.
  const std::size_t total = recording.size() + n - 1;
  const std::size_t m = FastFftLength(total);
  const std::size_t bins = m / 2 + 1;
  // Only the recording's length can change m. The cache is written from a const method without a
  // lock, so calls on one object must not overlap.
  if (cachedLength_ != m) {
    FftBuffer in(m + 2);
    FftBuffer spectrum(2 * bins);
    std::fill(in.real(), in.real() + m, 0.0);
    std::copy(inverse_.begin(), inverse_.end(), in.real());
    ForwardFft(m, in.real(), spectrum.complex());
    inverseSpectrum_.assign(spectrum.complex(), spectrum.complex() + bins);
    cachedLength_ = m;
  }
  FftBuffer in(m + 2);
  FftBuffer spectrum(2 * bins);
  std::copy(recording.begin(), recording.end(), in.real());
  std::fill(in.real() + recording.size(), in.real() + m, 0.0);
  ForwardFft(m, in.real(), spectrum.complex());
  // FFTW's forward and inverse pair multiplies by m; the factor is taken out here, along with the
  // product.
  const double scale = 1.0 / static_cast<double>(m);
  std::complex<double>* s = spectrum.complex();
  for (std::size_t k = 0; k < bins; ++k) s[k] *= inverseSpectrum_[k] * scale;
  InverseFft(m, s, in.real());

  ImpulseResponse ir;
  ir.sampleRate = settings_.sampleRate;
  ir.samples.assign(in.real(), in.real() + total);
  // The inverse is reversed in time, so an undelayed sweep lines up with it after n - 1 samples; a
  // path delay of d samples moves the peak to n - 1 + d.
  ir.zeroIndex = n - 1;
  ir.peak = ir.zeroIndex;
  // Below any magnitude, so the first sample is taken even from silence; on a tie the earliest
  // sample stays.
  double best = -1;
  for (std::size_t i = ir.zeroIndex; i < total; ++i) {
    const double v = std::abs(ir.samples[i]);
    if (v > best) {
      best = v;
      ir.peak = i;
    }
  }
  return ir;
}

std::vector<double> LogFrequencyGrid(double lowHz, double highHz, int perOctave) {
  std::vector<double> grid;
  for (int k = 0;; ++k) {
    // Computed from k each time, so rounding does not build up along the grid. lowHz must be above
    // zero, since the loop ends only when f passes highHz.
    const double f = lowHz * std::exp2(static_cast<double>(k) / perOctave);
    // The tolerance keeps a point meant to fall exactly on highHz despite rounding.
    if (f > highHz * (1 + 1e-9)) break;
    grid.push_back(f);
  }
  return grid;
}

// With 1 Hz bins and 96 points per octave, 1000 Hz spans 996.4 to 1003.6 Hz and averages bins 997
// to 1003, while 100 Hz covers only bin 100 and is interpolated. Needs at least two bins.
Measurement BinsToLogGrid(std::span<const std::complex<double>> bins, double binHz,
                          const std::vector<double>& grid, int perOctave, bool withPhase) {
  Measurement m;
  m.frequencyHz = grid;
  m.magnitudeDb.reserve(grid.size());
  if (withPhase) m.phaseDeg.reserve(grid.size());
  const double half = std::exp2(0.5 / perOctave);
  const std::size_t last = bins.size() - 1;
  for (double f : grid) {
    const double lo = f / half / binHz;
    const double hi = f * half / binHz;
    const std::size_t first = static_cast<std::size_t>(std::ceil(lo));
    const std::size_t end = std::min(last, static_cast<std::size_t>(std::floor(hi)));
    const double pos = std::min(f / binHz, static_cast<double>(last));
    // Stops one short of the last bin so that bins[k + 1] exists; at the top end t becomes 1 and
    // picks the last bin.
    const std::size_t k = std::min(static_cast<std::size_t>(pos), last - 1);
    const double t = pos - static_cast<double>(k);
    const std::complex<double> interpolated = bins[k] * (1 - t) + bins[k + 1] * t;
    double power;
    // Between two bins first exceeds end (20.5 Hz at 1 Hz spacing gives 21 and 20), so the order
    // is tested before the unsigned subtraction.
    if (end >= first && end - first + 1 >= 2) {
      double sum = 0;
      for (std::size_t i = first; i <= end; ++i) sum += std::norm(bins[i]);
      power = sum / static_cast<double>(end - first + 1);
    } else {
      power = std::norm(interpolated);
    }
    // The floor turns zero power into -300 dB instead of minus infinity.
    m.magnitudeDb.push_back(10 * std::log10(std::max(power, 1e-30)));
    if (withPhase) m.phaseDeg.push_back(std::arg(interpolated) * 180 / kPi);
  }
  return m;
}

Measurement ResponseFromImpulse(const ImpulseResponse& ir, const ResponseWindow& window) {
  const double fs = ir.sampleRate;
  const std::size_t before = static_cast<std::size_t>(window.beforePeakSeconds * fs);
  const std::size_t after = static_cast<std::size_t>(window.afterPeakSeconds * fs);
  const std::size_t start = ir.peak >= before ? ir.peak - before : 0;
  const std::size_t end = std::min(ir.samples.size(), ir.peak + after);
  const std::size_t length = end - start;
  const std::size_t rise = ir.peak - start;
  // Counted from the samples after the peak only, so the fall never reaches the peak or the rise.
  const std::size_t fall = (end - ir.peak) / 5;
  // At least 1 Hz between bins, so the lowest grid points interpolate between close bins.
  const std::size_t m = FastFftLength(std::max<std::size_t>(length, static_cast<std::size_t>(fs)));
  FftBuffer in(m + 2);
  FftBuffer spectrum(2 * (m / 2 + 1));
  std::fill(in.real(), in.real() + m, 0.0);
  for (std::size_t i = 0; i < length; ++i) {
    double w = 1;
    if (i < rise) w = 0.5 - 0.5 * std::cos(kPi * static_cast<double>(i) / rise);
    const std::size_t fromEnd = length - 1 - i;
    if (fall > 0 && fromEnd < fall) w = 0.5 - 0.5 * std::cos(kPi * static_cast<double>(fromEnd) / fall);
    // The peak is time zero: the samples before it wrap to the end of the transform.
    const std::size_t at = i >= rise ? i - rise : m - (rise - i);
    // With the defaults at 48 kHz, rise is 2400 and m 48000: the window's first sample goes to
    // 45600 and the peak to 0, which keeps the path's delay out of the phase.
    in.real()[at] = ir.samples[start + i] * w;
  }
  ForwardFft(m, in.real(), spectrum.complex());
  const std::vector<double> grid = LogFrequencyGrid(window.lowHz, window.highHz, window.pointsPerOctave);
  return BinsToLogGrid(std::span(spectrum.complex(), m / 2 + 1), fs / m, grid, window.pointsPerOctave, true);
}

Measurement PowerAverage(std::span<const Measurement> all) {
  std::vector<Measurement> measurements;
  // Empty measurements are dropped, as MagnitudeAt reads the first and last points and the mean
  // divides by the number kept.
  for (const Measurement& m : all)
    if (!m.frequencyHz.empty()) measurements.push_back(m);
  if (measurements.empty()) return {};
  Measurement out = measurements.front();
  if (measurements.size() == 1) return out;
  out.phaseDeg.clear();
  for (std::size_t i = 0; i < out.frequencyHz.size(); ++i) {
    double sum = 0;
    for (const Measurement& m : measurements) {
      // Sizes are compared first, so index i is valid in m; otherwise the level is interpolated.
      // Powers are averaged, not decibels: 0 and -10 dB give about -2.6 dB.
      const bool same =
          m.frequencyHz.size() == out.frequencyHz.size() && m.frequencyHz[i] == out.frequencyHz[i];
      const double db = same ? m.magnitudeDb[i] : MagnitudeAt(m, out.frequencyHz[i]);
      sum += std::pow(10.0, db / 10);
    }
    out.magnitudeDb[i] = 10 * std::log10(sum / static_cast<double>(measurements.size()));
  }
  return out;
}

}  // namespace sonexa::measure
