// Conversion of captured PCM to unsigned 8-bit mono at 48000 Hz. Used only when the input device refuses
// that format; in the usual case the capture passes the device's bytes on untouched.

#include "spectrum/PcmConverter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace sonexa::spectrum {

namespace {

int SampleBytes(SampleFormat format) {
  switch (format) {
    case SampleFormat::UInt8:
      return 1;
    case SampleFormat::Int16:
      return 2;
    case SampleFormat::Int32:
    case SampleFormat::Float:
      return 4;
  }
  return 1;
}

template <class T>
T Read(const std::uint8_t* p) {
  T value;
  std::memcpy(&value, p, sizeof value);
  return value;
}

}  // namespace

PcmConverter::PcmConverter(PcmFormat from)
    : from_(from),
      frameBytes_(SampleBytes(from.sampleFormat) * std::max(1, from.channels)),
      step_(double(from.sampleRate) / kCaptureRate) {}

double PcmConverter::ReadFrame(const std::uint8_t* frame) const {
  const int bytes = SampleBytes(from_.sampleFormat);
  double sum = 0.0;
  for (int c = 0; c < std::max(1, from_.channels); ++c) {
    const std::uint8_t* p = frame + c * bytes;
    switch (from_.sampleFormat) {
      case SampleFormat::UInt8:
        sum += (*p - 128) / 128.0;
        break;
      case SampleFormat::Int16:
        sum += Read<std::int16_t>(p) / 32768.0;
        break;
      case SampleFormat::Int32:
        sum += Read<std::int32_t>(p) / 2147483648.0;
        break;
      case SampleFormat::Float:
        sum += Read<float>(p);
        break;
    }
  }
  return sum / std::max(1, from_.channels);
}

void PcmConverter::Emit(double value, std::vector<std::uint8_t>& out) const {
  out.push_back(std::uint8_t(std::clamp(std::lround(value * 128.0) + 128, 0L, 255L)));
}

void PcmConverter::Convert(std::span<const std::uint8_t> bytes, std::vector<std::uint8_t>& out) {
  // Complete a frame begun by the previous call, then take whole frames from the new bytes.
  std::vector<double> frames;
  frames.reserve((partial_.size() + bytes.size()) / frameBytes_);
  std::size_t used = 0;
  if (!partial_.empty()) {
    used = std::min(bytes.size(), std::size_t(frameBytes_) - partial_.size());
    partial_.insert(partial_.end(), bytes.begin(), bytes.begin() + used);
    if (partial_.size() < std::size_t(frameBytes_)) return;
    frames.push_back(ReadFrame(partial_.data()));
    partial_.clear();
  }
  for (; used + frameBytes_ <= bytes.size(); used += frameBytes_) frames.push_back(ReadFrame(&bytes[used]));
  partial_.assign(bytes.begin() + used, bytes.end());

  for (const double current : frames) {
    if (from_.sampleRate == kCaptureRate) {
      Emit(current, out);
      continue;
    }
    if (!started_) {  // the first frame only opens the first interval
      previous_ = current;
      started_ = true;
      continue;
    }
    for (; phase_ < 1.0; phase_ += step_) Emit(previous_ + (current - previous_) * phase_, out);
    phase_ -= 1.0;
    previous_ = current;
  }
}

}  // namespace sonexa::spectrum
