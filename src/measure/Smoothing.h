// Fractional-octave smoothing of a measurement: every point becomes the power average of the points
// within half the fraction of an octave on either side of it. Phase is kept as it was.

#pragma once

#include "measure/Measurement.h"

namespace sonexa::measure {

// fractionOfOctave: 0 none, 48, 24, 12, 6, 3 (any positive N smooths over 1/N octave).
Measurement Smooth(const Measurement& m, int fractionOfOctave);

}  // namespace sonexa::measure
