// Averaging analyser (see AveragingAnalyser.h). Exponential averaging weighs each new block by
// 1 - exp(-hop / (tau * rate)); infinite averaging keeps the running mean of all blocks since reset.

#include "measure/AveragingAnalyser.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

#include "measure/RealFft.h"
#include "measure/Sweep.h"

namespace sonexa::measure {

// Turns a stream of samples into a running power spectrum and reads it out as a curve in decibels.
// The constructor fixes block length and window; feed() queues samples, transforms each full block
// and folds its bin powers into power_, and average() converts that state without changing it.
// reset() clears queue, powers and block count together, because the weight of the next block
// depends on that count.
AveragingAnalyser::AveragingAnalyser(int sampleRate, int fftLength)
    : sampleRate_(sampleRate), length_(static_cast<std::size_t>(std::max(64, fftLength))) {
  window_.resize(length_);
  windowGain_ = 0;
  for (std::size_t i = 0; i < length_; ++i) {
    // Dividing by the length, not the length less one, makes two windows half a block apart add up
    // to one when the length is even.
    window_[i] =
        0.5 - 0.5 * std::cos(2 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(length_));
    windowGain_ += window_[i];
  }
  reset();
}

void AveragingAnalyser::setMode(AveragingMode mode, double timeConstantSeconds) {
  mode_ = mode;
  timeConstant_ = std::max(0.01, timeConstantSeconds);
}

void AveragingAnalyser::reset() {
  pending_.clear();
  power_.assign(length_ / 2 + 1, 0.0);
  blocks_ = 0;
}

void AveragingAnalyser::feed(std::span<const float> samples) {
  pending_.insert(pending_.end(), samples.begin(), samples.end());
  const std::size_t hop = length_ / 2;
  std::size_t used = 0;
  // A block needs the full length but uses up only half: at length 8192, 12288 samples give two
  // blocks and the last 4096 stay queued.
  while (pending_.size() - used >= length_) {
    std::vector<float> block(pending_.begin() + static_cast<std::ptrdiff_t>(used),
                             pending_.begin() + static_cast<std::ptrdiff_t>(used + length_));
    used += hop;
    FftBuffer in(length_ + 2);
    FftBuffer out(2 * (length_ / 2 + 1));
    for (std::size_t i = 0; i < length_; ++i) in.real()[i] = block[i] * window_[i];
    ForwardFft(length_, in.real(), out.complex());
    const double scale = 2.0 / windowGain_;
    double weight;
    // The first block weighs 1 in either mode and so replaces the zeros from reset(); at 48 kHz,
    // hop 4096 and one second, later exponential blocks weigh about 0.082.
    if (mode_ == AveragingMode::Infinite || blocks_ == 0) {
      weight = 1.0 / (blocks_ + 1);
    } else {
      weight = 1 - std::exp(-static_cast<double>(hop) / (timeConstant_ * sampleRate_));
    }
    for (std::size_t k = 0; k < power_.size(); ++k) {
      const double p = std::norm(out.complex()[k] * scale);
      power_[k] += weight * (p - power_[k]);
    }
    ++blocks_;
  }
  pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(used));
}

Measurement AveragingAnalyser::average(bool pinkCompensated) const {
  if (blocks_ == 0) return {};
  std::vector<std::complex<double>> bins(power_.size());
  for (std::size_t k = 0; k < bins.size(); ++k) bins[k] = std::sqrt(power_[k]);
  constexpr int kPerOctave = 48;
  Measurement m = BinsToLogGrid(bins, static_cast<double>(sampleRate_) / static_cast<double>(length_),
                                LogFrequencyGrid(20, 20000, kPerOctave), kPerOctave, false);
  m.name = "Average";
  if (pinkCompensated)
    for (std::size_t i = 0; i < m.frequencyHz.size(); ++i)
      m.magnitudeDb[i] += 10 * std::log10(m.frequencyHz[i] / 1000);
  return m;
}

}  // namespace sonexa::measure
