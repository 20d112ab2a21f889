// What an automatic EQ aims for: flat, a house curve (bass rise below one corner, treble fall above
// another) or a curve from a file. Shapes are relative: the fit lifts or lowers the target to the
// measurement's mean level within the fit range, so only the shape of a target matters.
#pragma once

#include "measure/Measurement.h"

namespace sonexa::autoeq {

// Measurements and target files are both read by the measurement readers.
using Curve = measure::Measurement;

// A bass rise of bassDb below bassCornerHz (half of it at the corner, 94 % an octave below) and a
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

// The curve with its points in rising frequency, points at or below 0 Hz and non-finite levels dropped,
// and points at one frequency merged into one (their mean); the phase is left out.
Curve CleanCurve(const Curve& curve);

// The target's shape at a frequency (0 for flat), before the fit levels it.
double TargetShapeDb(const Target& target, double hz);

}  // namespace sonexa::autoeq
