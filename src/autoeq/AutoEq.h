// Automatic EQ: fits the free bands of one EQ page to a target, on the processor's own grid. The search
// moves over table indices only (frequency index, 0.2 dB gain step, Q index), so what it reports is what
// the processor will hold, and the response is the graph's own band math, sampled twice per graph column.
// The measurement is taken to include the page's current EQ: protected bands are already in it and are
// never changed; a free band that is not flat is taken out of the prediction before it is refitted.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "autoeq/Target.h"
#include "model/ParameterImage.h"

namespace sonexa::autoeq {

// Fit grid points per graph column, and the resulting density (about 82 points per octave).
inline constexpr int kGridSubdivision = 2;
double GridPointsPerOctave();

// Defaults of the window and the command line.
inline constexpr double kDefaultLowHz = 20.0;
inline constexpr double kDefaultHighHz = 500.0;
inline constexpr double kDefaultMaxBoostDb = 3.0;
// The widest range a fit may take.
inline constexpr double kLowestHz = 10.0;
inline constexpr double kHighestHz = 20000.0;
// Fewest grid points a range must cover.
inline constexpr int kMinimumGridPoints = 8;
// A band is proposed only when it earns its place: the error it corrects, taken over the whole range,
// is at least this RMS. That is, taking it out (the other bands adjusted again) would raise the RMS error
// from e to at least sqrt(e^2 + 0.15^2): from a good fit's 0.2 dB to 0.25 dB. Errors add in squares, so
// a band's worth does not shrink as more error is left elsewhere. 0.15 dB over the range is less than
// one gain step (0.2 dB) everywhere and far below what moving the microphone a hand's width changes;
// a 1 dB room mode of Q 4 in 20 - 500 Hz still earns about 0.2 dB.
inline constexpr double kBandWorthDb = 0.15;

// One band of the page: its values as stored, and whether the fit may set it.
struct FitBand {
  EqBand values;
  bool free = false;
};

// A band is flat when it contributes 0 dB: bypassed, of an unknown type, or at 0 dB.
bool IsFlat(const EqBand& band);

struct FitSettings {
  double lowHz = kDefaultLowHz;
  double highHz = kDefaultHighHz;
  int maxBands = -1;  // the most free bands the fit may use, -1 for all of them; it uses only those
                      // that earn their place (kBandWorthDb)
  double maxBoostDb = kDefaultMaxBoostDb;
  bool allowShelves = true;  // a band may become a low shelf (where the range reaches down to 40 Hz) or a
                             // high shelf (where it reaches up to 10 kHz)
  int gainFloor = 0;         // lowest raw gain of the page (60 on the dynamic EQ)
};

struct FitRequest {
  Curve measurement;  // smoothed, in dB
  Target target;
  std::vector<FitBand> bands;  // every EQ band of the page, in band order
  FitSettings settings;
};

enum class FitProblem {
  NoMeasurement,     // fewer than two usable points
  BadRange,          // low not below high, or outside 10 Hz .. 20 kHz
  RangeNotMeasured,  // the measurement covers too little of the range
  BadTarget,         // a target file without points, or a corner frequency not above 0
  BadMaxBoost,       // negative
  NoFreeBand,        // no band may be set (or --bands 0)
};

struct FitError {
  FitProblem problem = FitProblem::NoMeasurement;
  std::string detail;
};

// English one-liner for the command line.
std::string DescribeFitError(const FitError& error);

struct FitResult {
  std::optional<FitError> error;
  std::vector<EqBand> bands;     // every band of the page after the fit; protected bands as they were
  std::vector<int> fittedBands;  // bands (from 0) the fit set, ascending; their frequencies ascend too
  double lowHz = 0;              // the range the fit worked on (the requested range within the measurement)
  double highHz = 0;
  // The target's level is not the fit's business (the volume sets it): before the fit the target sits at
  // the measurement's mean level within the range, after it at the predicted response's, so no band is
  // spent on lifting or lowering everything.
  double rmsBeforeDb = 0;     // measurement against target over the range
  double rmsAfterDb = 0;      // predicted response against target (at the predicted response's level)
  double maxDeviationDb = 0;  // the largest remaining deviation (predicted - target), signed
  double maxDeviationHz = 0;  // where it lies
  // On the fit grid, within the range: the smoothed measurement, the target levelled on the predicted
  // response and the predicted response (measurement with the new EQ).
  std::vector<double> frequencyHz;
  std::vector<double> measurementDb;
  std::vector<double> targetDb;
  std::vector<double> predictedDb;
  bool ok() const { return !error.has_value(); }
};

// Fits the free bands. Deterministic: the same request gives the same result.
FitResult FitEq(const FitRequest& request);

// Response in dB of one band as the graph draws it, at any frequency (between columns by the same math).
double BandResponseDb(const EqBand& band, double hz);

}  // namespace sonexa::autoeq
