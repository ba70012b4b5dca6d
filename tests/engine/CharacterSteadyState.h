#pragma once

// What the character network makes of a constant input once its filters have settled, worked out from the
// network's structure rather than by running it: at DC the band-passes and high-passes pass nothing, the
// low-passes pass everything and the slope terms vanish. Only the slow level tracker still moves: after n
// samples of a constant difference M its level is M (1 - (1 - r)^n) with r = 2 / (1460 rate), and its shape
// sits at the fixed point pi - pi^2 / 4 of the parabolic map p -> (4 / pi) p - (4 / pi^2) p^2.
// The difference reaches M only once the detector's attack has settled, so the tracker has heard M for at most
// the whole run and at least the run less the settling time: the output lies between the two results.

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace oxlen::engine::test {

struct CharacterCase {
  int tubeMode = 0;          // 0 triode, 1 pentode
  double variPercent = 0.0;  // "Vari Gain"
  double seconds = 3.0;      // how long the constant input has run
  double sampleRate = 48000.0;
  double settleSeconds = 0.1;  // an upper bound of the time the detector takes to settle
};

// "Vari Gain" as amount and curve: the curve is the fourth root, faded in over the first 20 %, in single
// precision.
inline double VariAmountOf(double percent) { return percent / 100.0; }
inline double VariCurveOf(double percent) {
  const double a = VariAmountOf(percent);
  return static_cast<double>(static_cast<float>(std::pow(a, 0.25) * std::min(1.0, a / 0.2)));
}

inline double SoftClip(double x) { return std::clamp(x - 0.1481495 * x * x * x, -1.0, 1.0); }

// The wet signal of a processed channel for a constant gained input, with the steady gain and envelope level
// of the detector (see SteadyState.h), "Wet Gain" 0 dB.
inline double SteadyCharacterOutput(double gained, double gain, double envelope, const CharacterCase& c) {
  struct Tube {
    double cosineFactor, lowBandFactor;
  };
  constexpr std::array<Tube, 2> kTubes{{{1.13, 0.229}, {0.47, -0.101}}};
  const Tube& tube = kTubes[static_cast<std::size_t>(c.tubeMode)];
  const double amount = VariAmountOf(c.variPercent);
  const double curve = VariCurveOf(c.variPercent);
  const double curveWeight = 0.5 * curve + 0.5;

  const double reduction = gained - gain * gained;
  const double readoutDb = std::max(-36.9, 20.0 * std::log10(gain));
  const double level = (readoutDb + 36.9) / 36.9;  // 1 without gain reduction
  // Input minus its 50 Hz low band and minus what the gain computer took away, plus the 320 Hz low band of that
  // difference, minus its 160 Hz low band weighted by the level.
  double y = gained - 0.25 * curve * gained - reduction + curveWeight * 0.24 * reduction -
             level * 0.3 * reduction * curveWeight * 0.15;

  const double pi = std::numbers::pi;
  const double samples = std::max(0.0, c.seconds) * c.sampleRate;
  const double trackerLevel = reduction * (1.0 - std::pow(1.0 - 2.0 / (1460.0 * c.sampleRate), samples));
  y += SoftClip(trackerLevel * (1.0 - (pi - pi * pi / 4.0))) * envelope;

  const double lowBand = y;  // the 2100 Hz low-pass passes DC
  y -= lowBand * amount * 0.5;
  const double half = lowBand * 0.5;
  const double cosineTerm = half * std::cos(half) * std::cos(half) * tube.cosineFactor;
  y += SoftClip(3.0 * (cosineTerm - lowBand * tube.lowBandFactor)) * 0.5 * amount;
  return y;
}

struct OutputRange {
  double low, high;
  double Middle() const { return 0.5 * (low + high); }
  double HalfWidth() const { return 0.5 * (high - low); }
};

// The settled output for a tracker that has heard the steady difference for the run less the settling time, and
// for the whole run.
inline OutputRange SteadyCharacterRange(double gained, double gain, double envelope, const CharacterCase& c) {
  CharacterCase shorter = c;
  shorter.seconds = c.seconds - c.settleSeconds;
  const double a = SteadyCharacterOutput(gained, gain, envelope, shorter);
  const double b = SteadyCharacterOutput(gained, gain, envelope, c);
  return {std::min(a, b), std::max(a, b)};
}

}  // namespace oxlen::engine::test
