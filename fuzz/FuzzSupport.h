#pragma once

// Shared by the fuzz targets: FUZZ_CHECK aborts with the broken invariant so libFuzzer keeps the input,
// and a Schedule turns the first four bytes of an input into chunk sizes, clock steps and resets, so one
// input always replays the same way however often it runs.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string_view>

namespace sonexa::fuzz {

[[noreturn]] inline void Fail(const char* condition, const char* file, int line) {
  std::fprintf(stderr, "invariant broken: %s (%s:%d)\n", condition, file, line);
  std::abort();
}

// For checking code: its comparisons are not the parsers' and would only slow the fuzzer down and feed it
// false leads.
#define FUZZ_NO_COVERAGE __attribute__((no_sanitize("coverage")))

#define FUZZ_CHECK(condition)                                               \
  do {                                                                      \
    if (!(condition)) ::sonexa::fuzz::Fail(#condition, __FILE__, __LINE__); \
  } while (0)

// FNV-1a hash of some bytes: picks, reproducibly, the inputs that get a costly check.
FUZZ_NO_COVERAGE inline uint32_t Fnv1a(std::string_view bytes) {
  uint32_t h = 2166136261u;
  for (unsigned char c : bytes) h = (h ^ c) * 16777619u;
  return h;
}

// Whether an input gets a check too costly for every run: one input in eight, picked by its hash so that
// every input replays the same way. The top bits: FNV-1a's low bits hardly mix.
FUZZ_NO_COVERAGE inline bool OneInEight(std::string_view input) {
  return Fnv1a(input) >> 29 == 0;
}

// How an input's bytes are handed over. Header byte 0: bits 0..5 the largest chunk (63 = all remaining
// bytes at once, otherwise 1 + that many), bit 6 occasional resets, bit 7 occasional long clock gaps.
// Header bytes 1..3 seed the generator that draws the actual sizes and events. Missing bytes count as 0.
class Schedule {
 public:
  static constexpr std::size_t kHeaderSize = 4;
  static constexpr uint8_t kWhole = 0x3F;
  static constexpr uint8_t kResets = 0x40;
  static constexpr uint8_t kGaps = 0x80;

  // Takes the header off the front of `input`.
  explicit Schedule(std::span<const uint8_t>& input) {
    uint8_t header[kHeaderSize] = {};
    const std::size_t n = input.size() < kHeaderSize ? input.size() : kHeaderSize;
    for (std::size_t i = 0; i < n; ++i) header[i] = input[i];
    input = input.subspan(n);
    shape_ = header[0];
    state_ = (uint32_t{header[1]} << 16 | uint32_t{header[2]} << 8 | header[3]) * 2654435761u |
             1u;  // never 0, which xorshift would keep
  }

  // No resets and no gaps: every message arrives in time, so the outcome must not depend on the cuts.
  bool Calm() const { return (shape_ & (kResets | kGaps)) == 0; }

  // 0 .. bound - 1 (bound > 0).
  uint32_t Draw(uint32_t bound) {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_ % bound;
  }

  // Size of the next chunk, 1 .. remaining (remaining > 0).
  std::size_t NextChunk(std::size_t remaining) {
    const uint8_t largest = shape_ & kWhole;
    if (largest == kWhole) return remaining;
    const std::size_t size = 1 + Draw(largest + 1u);
    return size < remaining ? size : remaining;
  }

  // Milliseconds the clock moves before the next chunk: a few, or now and then a gap of 0.5 to 3 s.
  int64_t NextStep() {
    if ((shape_ & kGaps) && Draw(16) == 0) return 500 + Draw(2501);
    return Draw(31);
  }

  // Whether to reset (or pull the plug) after this chunk.
  bool NextReset() { return (shape_ & kResets) && Draw(32) == 0; }

 private:
  uint8_t shape_ = 0;
  uint32_t state_ = 1;
};

}  // namespace sonexa::fuzz
