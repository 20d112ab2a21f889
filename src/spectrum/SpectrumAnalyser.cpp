// The spectrum view's cycle and analysis. The analysis and the drawing fall on different ticks (5 and 11)
// so that no single 10 ms tick carries both.

#include "spectrum/SpectrumAnalyser.h"

#include <chrono>

namespace sonexa::spectrum {

namespace {
constexpr int kAnalysisTick = 5;
constexpr int kLastTick = 10;  // the tick after it draws and restarts the count
}  // namespace

SpectrumAnalyser::SpectrumAnalyser() = default;

SpectrumButtonOutcome SpectrumAnalyser::ButtonClicked(bool buttonOn, bool audioInputReady) {
  if (audioInputReady && buttonOn) {
    on_ = true;  // the bars appear at the next drawing of the cycle
    return {};
  }
  on_ = false;
  return {.showNoDeviceMessage = !audioInputReady, .redrawWithoutBars = true};
}

void SpectrumAnalyser::OnSamples(std::span<const std::uint8_t> buffer, bool dragging) {
  if (!on_ || dragging || buffer.empty()) return;
  sampleBuffer_.assign(buffer.begin(), buffer.end());
}

SpectrumStep SpectrumAnalyser::Cycle() {
  if (!on_) return SpectrumStep::Idle;
  ++tick_;
  if (tick_ == kAnalysisTick) return AnalyseSpectrum() ? SpectrumStep::Analysed : SpectrumStep::Idle;
  if (tick_ > kLastTick) {
    tick_ = 0;
    return SpectrumStep::Draw;
  }
  return SpectrumStep::Idle;
}

void SpectrumAnalyser::PrepareTransform() {
  // Once there is a plan, either the measured one is being made or it is in use.
  if (plan_) return;
  // The quick plan first: the measured one holds FFTW's planner for its whole time.
  plan_.emplace(kAnalysisLength, FftPlanning::Estimated);
  planning_ = std::async(std::launch::async, [] { return FftPlan(kAnalysisLength); });
}

bool SpectrumAnalyser::AnalyseSpectrum() {
  if (sampleBuffer_.size() < std::size_t(kSamplesUsed)) return false;
  for (int i = 0; i < kSamplesUsed; ++i) input_[i].re = float(sampleBuffer_[i] / 128.0 - 1.0);
  if (planning_.valid() && planning_.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
    plan_.emplace(planning_.get());
  }
  if (!plan_) plan_.emplace(kAnalysisLength);
  plan_->Transform(input_.data(), output_.data());
  for (int k = 0; k <= 2; ++k) output_[k] = ComplexScale(output_[k], 0.1 * k * k * k);
  return true;
}

}  // namespace sonexa::spectrum
