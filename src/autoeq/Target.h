// What an automatic EQ aims for: flat, a house curve (bass rise below one corner, treble fall above
// another) or a curve from a file. Shapes are relative: the fit lifts or lowers the target to the
// measurement's mean level within the fit range, so only the shape of a target matters.
#pragma once

#include <vector>

namespace sonexa::autoeq {

// A curve as frequency (Hz, ascending) and level (dB) pairs: a measurement or a target file.
struct Curve {
  std::vector<double> frequencyHz;
  std::vector<double> db;
};

// A bass rise of bassDb below bassCornerHz (half of it at the corner, all of it an octave below) and a
// treble fall of trebleFallDbPerOctave per octave above trebleCornerHz.
struct HouseCurve {
  double bassDb = 0;
  double bassCornerHz = 100;
  double trebleFallDbPerOctave = 0;
  double trebleCornerHz = 1000;
};

enum class TargetKind { Flat, House, File };

struct Target {
  TargetKind kind = TargetKind::Flat;
  HouseCurve house;  // House
  Curve file;        // File: read like a measurement
};

// The house curve's shape at a frequency, in dB.
double HouseCurveDb(const HouseCurve& house, double hz);

// A curve's level at a frequency, interpolated linearly over log frequency; the end values hold beyond its
// ends. The curve must have at least one point.
double CurveDbAt(const Curve& curve, double hz);

// The curve with its points in ascending frequency, points at or below 0 Hz and non-finite levels
// dropped, and points at one frequency merged into one (their mean).
Curve CleanCurve(const Curve& curve);

// The target's shape at a frequency (0 for flat), before the fit levels it.
double TargetShapeDb(const Target& target, double hz);

}  // namespace sonexa::autoeq
