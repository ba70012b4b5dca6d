#pragma once

// Needle positions for a readout value in dB (0 or below).

#include "bench/frozen/Primitives.h"

namespace oxlen::frozen {

// Three straight segments: 0.26666666666 over the first dB of gain reduction, 0.2 over the second and
// 0.53333333334 from 2 to 10 dB; 1.0 from 10 dB on.
inline double NeedlePosition(double readoutDb) {
  const double g = NormaliseRange(0.0, 10.0, -readoutDb);
  return LinearCrossfade(0.0, 0.2, NormaliseRange(0.1, 0.2, g)) +
         LinearCrossfade(0.0, 0.26666666666, NormaliseRange(0.0, 0.1, g)) +
         LinearCrossfade(0.0, 0.53333333334, NormaliseRange(0.2, 1.0, g));
}

// The falling needle of a bypassed or powered-off channel: a straight line, in single precision.
inline double FallingNeedlePosition(double readoutDb) { return Single(NormaliseRange(0.0, 10.0, Single(-readoutDb))); }

}  // namespace oxlen::frozen
