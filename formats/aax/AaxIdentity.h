#pragma once

#include <array>

#include "platform/IPlugProcessor.h"
#include "platform/formats/aax/AaxDescribe.h"
#include "platform/formats/aax/AaxInterfaces.h"

namespace oxlen::aax {

using platform::aax::AAX_Result;
using platform::aax::AaxTypeId;

// The effect's names, split at the line break: each one is an effect name and a package name.
inline constexpr const char* kEffectNames = "Oxlen\nVORO";
inline constexpr const char* kManufacturerName = "TLMS";
inline constexpr const char* kEffectId = "com.tellmarsh.aax.oxlen";
// One native and one AudioSuite type identifier per registered channel configuration, in order.
inline constexpr std::array<AaxTypeId, 2> kNativeTypeIds{0x49454631, 0x49454632};      // IEF1, IEF2
inline constexpr std::array<AaxTypeId, 2> kAudioSuiteTypeIds{0x49454131, 0x49454132};  // IEA1, IEA2

// Fills the setup record of one channel configuration (configIndex is not used).
void FillAaxSetupInfo(int configIndex, const platform::ChannelIOConfig& config, AaxTypeId nativeTypeId,
                      AaxTypeId audioSuiteTypeId, platform::aax::AaxSetupInfo& setup);

// The create procedures registered with the effect: a new effect-parameters object around a new Oxlen, or none
// when no object could be made; a new GUI object.
platform::aax::IAaxUnknown* CreateEffectParameters();
platform::aax::IAaxUnknown* CreateEffectGui();

}  // namespace oxlen::aax
