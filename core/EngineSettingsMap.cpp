#include "core/EngineSettingsMap.h"

namespace oxlen {
namespace {

using engine::ChannelControls;
using engine::EngineSettings;

struct ChannelSource {
  double ChannelControls::*setting;
  ParamIndex left;
  ParamIndex right;
};

constexpr std::array<ChannelSource, 14> kChannelSources{{
    {&ChannelControls::wetGainDb, LWetGain, RWetGain},
    {&ChannelControls::thresholdDb, LThreshold, RThreshold},
    {&ChannelControls::feedForward, LFeedBack, RFeedBack},
    {&ChannelControls::attackMs, LAttack, RAttack},
    {&ChannelControls::releaseMs, LRelease, RRelease},
    {&ChannelControls::sidechainFrequencyHz, LSidechainFrequency, RSidechainFrequency},
    {&ChannelControls::sidechainGainDb, LSidechainGain, RSidechainGain},
    {&ChannelControls::processed, LBypass, RBypass},
    {&ChannelControls::autoRelease, LAutoRelease, RAutoRelease},
    {&ChannelControls::syncRelease, LSyncRelease, RSyncRelease},
    {&ChannelControls::sidechainCompensation, LSidechainCompensation, RSidechainCompensation},
    {&ChannelControls::sidechainInput, LSidechainInput, RSidechainInput},
    {&ChannelControls::sidechainBlendPercent, LSidechainBlend, RSidechainBlend},
    {&ChannelControls::pentode, LTriodePentode, RTriodePentode},
}};

struct GlobalSource {
  double EngineSettings::*setting;
  ParamIndex param;
};

constexpr std::array<GlobalSource, 13> kGlobalSources{{
    {&EngineSettings::power, Power},
    {&EngineSettings::levelCalibrationDb, LevelCalibration},
    {&EngineSettings::inputGainDb, InputGain},
    {&EngineSettings::outputGainDb, OutputGain},
    {&EngineSettings::variGainPercent, VariGain},
    {&EngineSettings::muDiffPercent, MuDiff},
    {&EngineSettings::noiseAmount, NoiseAmount},
    {&EngineSettings::dryBlendPercent, DryBlend},
    {&EngineSettings::delta, Delta},
    {&EngineSettings::sidechainListen, SidechainListen},
    {&EngineSettings::independentChannels, ChannelLink},
    {&EngineSettings::midSide, MidSideMode},
    {&EngineSettings::oversampling, OverSampling},
}};

}  // namespace

EngineSettings EngineSettingsFrom(const ParamValues& values) {
  EngineSettings settings;
  for (const ChannelSource& source : kChannelSources) {
    settings.sides[0].*source.setting = values[source.left];
    settings.sides[1].*source.setting = values[source.right];
  }
  for (const GlobalSource& source : kGlobalSources) settings.*source.setting = values[source.param];
  return settings;
}

}  // namespace oxlen
