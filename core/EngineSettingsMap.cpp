#include "core/EngineSettingsMap.h"

#include "engine/Primitives.h"

namespace oxlen {
namespace {

using engine::ChannelControls;
using engine::EngineSettings;
using engine::TruncateToInt;

// A switch or list reads its value truncated to a whole number.
bool IsOne(double v) { return TruncateToInt(v) == 1; }
bool IsNotZero(double v) { return TruncateToInt(v) != 0; }
template <typename Enumeration>
Enumeration Choice(double v) {
  return static_cast<Enumeration>(TruncateToInt(v));
}

// The readings of the host parameters that say the opposite of the setting: "L Bypass" and "R Bypass" are 1 while
// the channel is processed, "Power" is 1 while on (read with a hair of margin, 1 - v + 1e-15), and "Channel Link"
// is 0 while the channels are linked.
bool ActiveFromBypass(double v) { return TruncateToInt(1.0 - v) == 0; }
bool PowerOn(double v) { return TruncateToInt(1.0 - v + engine::kTiny) == 0; }
bool LinkedFromChannelLink(double v) { return TruncateToInt(v) == 0; }

ChannelControls ChannelFrom(const ParamValues& v, bool left) {
  const auto at = [&](ParamIndex l, ParamIndex r) { return v[left ? l : r]; };
  ChannelControls c;
  c.wetGainDb = at(LWetGain, RWetGain);
  c.thresholdDb = at(LThreshold, RThreshold);
  c.feedForward = IsNotZero(at(LFeedBack, RFeedBack));
  c.attackMs = at(LAttack, RAttack);
  c.releaseMs = at(LRelease, RRelease);
  c.sidechainFrequencyHz = at(LSidechainFrequency, RSidechainFrequency);
  c.sidechainGainDb = at(LSidechainGain, RSidechainGain);
  c.active = ActiveFromBypass(at(LBypass, RBypass));
  c.autoRelease = IsOne(at(LAutoRelease, RAutoRelease));
  c.syncRelease = Choice<engine::SyncRelease>(at(LSyncRelease, RSyncRelease));
  c.sidechainCompensation = IsOne(at(LSidechainCompensation, RSidechainCompensation));
  c.sidechainInput = Choice<engine::SidechainInput>(at(LSidechainInput, RSidechainInput));
  c.sidechainBlendPercent = at(LSidechainBlend, RSidechainBlend);
  c.tubeMode = Choice<engine::TubeMode>(at(LTriodePentode, RTriodePentode));
  return c;
}

}  // namespace

EngineSettings EngineSettingsFrom(const ParamValues& v) {
  EngineSettings s;
  s.sides = {ChannelFrom(v, true), ChannelFrom(v, false)};
  s.power = PowerOn(v[Power]);
  s.levelCalibrationDb = v[LevelCalibration];
  s.inputGainDb = v[InputGain];
  s.outputGainDb = v[OutputGain];
  s.variGainPercent = v[VariGain];
  s.muDiffPercent = v[MuDiff];
  s.noiseAmount = v[NoiseAmount];
  s.dryBlendPercent = v[DryBlend];
  s.delta = IsOne(v[Delta]);
  s.sidechainListen = IsOne(v[SidechainListen]);
  s.linked = LinkedFromChannelLink(v[ChannelLink]);
  s.midSide = IsOne(v[MidSideMode]);
  s.oversampling = TruncateToInt(v[OverSampling]);
  return s;
}

}  // namespace oxlen
