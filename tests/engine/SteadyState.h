#pragma once

// The compressor's steady state for a constant positive input, worked out from the fixed point of the envelope
// recursion rather than by running it: with a constant detector input every sub-step sees the same level a,
// the envelope E satisfies E = (1 - w) (1 - ep) E + w ((1 - ev) E + (Ldb + 1) ev), so
//   E = w ev (Ldb + 1) / ((1 - w) ep + w ev),  w = smoothstep(a),  Ldb = 20 log10(1 + a),
// and the gain computer gives G = 1 / (1 + E), pulled toward 1 by smoothstep(G + threshold).
// Valid with "Noise Amount" 0 and "μ-Diff" 0, feed-forward detector, side-chain gain 0 dB.

#include <algorithm>
#include <cmath>

namespace oxlen::engine::test {

inline double SmoothStep(double t) {
  const double c = std::clamp(t, 0.0, 1.0);
  return c * c * (3.0 - 2.0 * c);
}

struct SteadyCase {
  double thresholdDb = 20.0;  // the "Threshold" setting: dB below full scale
  double attackMs = 1.0;
  double releaseMs = 100.0;
  int subSteps = 2;
  double sampleRate = 48000.0;
};

// The detector's level shaping at rates above 44100 Hz: 1 - (rate - 44100) / 723900, in single precision.
inline double RateShaping(double sampleRate) {
  const double norm = std::max(0.0, (sampleRate - 44100.0) / 723900.0);
  return static_cast<double>(1.0F - static_cast<float>(norm));
}

// Envelope level for a constant detector input x (after input gain and calibration).
inline double SteadyEnvelope(double x, const SteadyCase& c) {
  const double threshold = std::pow(10.0, -c.thresholdDb / 20.0);
  const double d = std::max(0.0, x * RateShaping(c.sampleRate) - threshold);
  const double a = 1.2 * d;
  const double levelDb = 20.0 * std::log10(1.0 + a);
  const double ev = 1000.0 / c.attackMs / c.sampleRate / c.subSteps;
  const double ep = 1000.0 / c.releaseMs / c.sampleRate / c.subSteps;
  const double w = SmoothStep(a);
  return w * ev * (levelDb + 1.0) / ((1.0 - w) * ep + w * ev);
}

// The applied gain for an envelope level.
inline double GainForEnvelope(double envelope, const SteadyCase& c) {
  const double threshold = std::pow(10.0, -c.thresholdDb / 20.0);
  const double g = 1.0 / (1.0 + envelope);
  return g + (1.0 - g) * SmoothStep(g + threshold);
}

inline double SteadyGain(double x, const SteadyCase& c) { return GainForEnvelope(SteadyEnvelope(x, c), c); }

// Feedback detector: the detector hears the output x G of the previous sample, so G solves G = SteadyGain(x G).
inline double SteadyFeedbackGain(double x, const SteadyCase& c) {
  double lo = 0.0;
  double hi = 1.0;
  for (int i = 0; i < 200; ++i) {
    const double g = 0.5 * (lo + hi);
    (SteadyGain(x * g, c) > g ? lo : hi) = g;
  }
  return 0.5 * (lo + hi);
}

// The constant input that settles at the given gain (bisection; the gain falls as the input rises).
inline double InputForSteadyGain(double gain, const SteadyCase& c) {
  double lo = 0.0;
  double hi = 1.0;
  for (int i = 0; i < 200; ++i) {
    const double x = 0.5 * (lo + hi);
    (SteadyGain(x, c) > gain ? lo : hi) = x;
  }
  return 0.5 * (lo + hi);
}

}  // namespace oxlen::engine::test
