#pragma once

namespace oxlen {

// Parameter indices; hosts, saved state and preset files address parameters by these numbers, so they never
// change. Paired parameters carry L or R.
enum ParamIndex : int {
  Power = 0,
  LWetGain,
  LThreshold,
  LFeedBack,
  LAttack,
  LRelease,
  LSidechainFrequency,
  LSidechainGain,
  LBypass,
  RWetGain,
  RThreshold,
  RFeedBack,
  RAttack,
  RRelease,
  RSidechainFrequency,
  RSidechainGain,
  RBypass,
  VariGain,
  ChannelLink,
  MidSideMode,
  OverSampling,
  Delta,
  LevelCalibration,
  LinkChannelControls,
  InputGain,
  OutputGain,
  PluginScale,
  NoiseAmount,
  SidechainListen,
  LTriodePentode,
  RTriodePentode,
  DryBlend,
  MuDiff,
  LAutoRelease,
  RAutoRelease,
  LSyncRelease,
  RSyncRelease,
  ComparisonSlot,
  LSidechainCompensation,
  RSidechainCompensation,
  LSidechainInput,
  RSidechainInput,
  LSidechainBlend,
  RSidechainBlend,
  ParamCount
};

static_assert(ParamCount == 44);

}  // namespace oxlen
