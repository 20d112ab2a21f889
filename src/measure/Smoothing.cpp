// Fractional-octave smoothing with a sliding window over the rising frequencies: both window ends only
// move forward, and a running sum of powers gives each average, so a pass costs O(points).

#include "measure/Smoothing.h"

#include <cmath>
#include <vector>

namespace sonexa::measure {

double MagnitudeAt(const Measurement& m, double f) {
  const auto& fr = m.frequencyHz;
  const auto& db = m.magnitudeDb;
  if (f <= fr.front()) return db.front();
  if (f >= fr.back()) return db.back();
  std::size_t lo = 0;
  std::size_t up = fr.size() - 1;
  while (up - lo > 1) {  // binary search for fr[lo] <= f < fr[up]
    const std::size_t mid = (lo + up) / 2;
    (fr[mid] <= f ? lo : up) = mid;
  }
  const double t = std::log(f / fr[lo]) / std::log(fr[up] / fr[lo]);
  return db[lo] + t * (db[up] - db[lo]);
}

Measurement Smooth(const Measurement& m, int fractionOfOctave) {
  if (fractionOfOctave <= 0 || m.frequencyHz.size() < 2) return m;
  const std::size_t n = m.frequencyHz.size();
  const double half = std::exp2(1.0 / (2.0 * fractionOfOctave));
  std::vector<double> power(n);
  for (std::size_t i = 0; i < n; ++i) power[i] = std::pow(10.0, m.magnitudeDb[i] / 10.0);

  Measurement out = m;
  std::size_t lo = 0;
  std::size_t hi = 0;  // window is [lo, hi)
  long double sum = 0;
  long double largest = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const double f = m.frequencyHz[i];
    const double top = f * half;
    const double bottom = f / half;
    while (hi < n && m.frequencyHz[hi] <= top) sum += power[hi++];
    while (m.frequencyHz[lo] < bottom) sum -= power[lo++];
    // The running sum loses the digits of small powers after large ones have passed through it; when
    // it has fallen far below the largest window seen, it is summed afresh.
    if (sum > largest) largest = sum;
    if (sum < largest * 1e-9L) {
      sum = 0;
      for (std::size_t k = lo; k < hi; ++k) sum += power[k];
      largest = sum;
    }
    const double mean = static_cast<double>(sum / static_cast<long double>(hi - lo));
    out.magnitudeDb[i] = mean > 0 ? 10.0 * std::log10(mean) : m.magnitudeDb[i];
  }
  return out;
}

double AlignmentOffset(const Measurement& m, double lowHz, double highHz) {
  if (m.frequencyHz.empty()) return 0;
  double sum = 0;
  int count = 0;
  for (std::size_t i = 0; i < m.frequencyHz.size(); ++i) {
    if (m.frequencyHz[i] < lowHz || m.frequencyHz[i] > highHz) continue;
    sum += std::pow(10.0, m.magnitudeDb[i] / 10.0);
    ++count;
  }
  if (count == 0) return -MagnitudeAt(m, std::sqrt(lowHz * highHz));
  return -10.0 * std::log10(sum / count);
}

}  // namespace sonexa::measure
