// A measured (or imported) frequency response: magnitude in dB, and phase in degrees when known, at
// strictly rising frequencies. The one type that measurement files, smoothing, averaging, the graph and
// the automatic EQ pass between them.

#pragma once

#include <string>
#include <vector>

namespace sonexa::measure {

struct Measurement {
  std::string name;
  std::vector<double> frequencyHz;
  std::vector<double> magnitudeDb;
  std::vector<double> phaseDeg;  // empty when unknown
};

// The magnitude at f, linearly interpolated in dB over log frequency; flat beyond either end.
// The measurement must hold at least one point.
double MagnitudeAt(const Measurement& m, double frequencyHz);

}  // namespace sonexa::measure
