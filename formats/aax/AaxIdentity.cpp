// What Oxlen-aax tells AAX hosts: one dynamics effect, its names and identifiers, the channel configurations
// with one input bus (each taking a key input), and the create procedures.
#include "formats/aax/AaxIdentity.h"

#include <memory>
#include <new>
#include <sstream>
#include <string>

#include "platform/formats/aax/AaxEffect.h"
#include "platform/formats/aax/AaxGui.h"
#include "platform/formats/aax/AaxModule.h"
#include "plugin/Oxlen.h"

namespace oxlen::aax {

using platform::aax::AAX_SUCCESS;
using platform::aax::AaxSetupInfo;

namespace {

// Counts buses, not channels: any main inputs make one bus and any side-chain inputs make another,
// so 2 main plus 1 side-chain gives 2 and 2 main alone gives 1.
int InputBusCount(const platform::ChannelIOConfig& config) {
  return (config.mainInputs > 0 ? 1 : 0) + (config.sidechainInputs > 0 ? 1 : 0);
}

}  // namespace

void FillAaxSetupInfo(int, const platform::ChannelIOConfig& config, AaxTypeId nativeTypeId, AaxTypeId audioSuiteTypeId,
                      AaxSetupInfo& setup) {
  // The identity is rebuilt on each call. The input stem comes from the main inputs only, so
  // side-chain channels never widen it.
  const platform::PluginConfig identity = BuildPluginConfig();
  setup.inputStem = platform::aax::StemFormatForChannels(config.mainInputs);
  setup.outputStem = platform::aax::StemFormatForChannels(config.outputs);
  setup.auxOutputStemCount = 0;  // one output bus
  setup.manufacturerId = static_cast<AaxTypeId>(identity.makerId);
  setup.productId = static_cast<AaxTypeId>(identity.uniqueId);
  setup.plugInIdNative = nativeTypeId;
  setup.plugInIdAudioSuite = audioSuiteTypeId;
  setup.canBypass = true;
  setup.needsTransport = true;
  setup.latency = identity.latency;
}

platform::aax::IAaxUnknown* CreateEffectParameters() {
  // When no plug-in object results, nothing is created and the host gets null.
  std::unique_ptr<Oxlen> plugin(CreatePluginInstance(platform::InstanceInfo{}));
  if (plugin == nullptr) return nullptr;
  return new (std::nothrow) platform::aax::AaxEffect(std::move(plugin));
}

platform::aax::IAaxUnknown* CreateEffectGui() { return new (std::nothrow) platform::aax::AaxGui(); }

}  // namespace oxlen::aax

namespace platform::aax {

AAX_Result DescribeAaxEffect(IAaxCollection* collection) {
  using namespace oxlen::aax;
  IAaxEffectDescriptor* effect = collection->NewDescriptor();
  if (effect == nullptr) return AAX_ERROR_NULL_OBJECT;
  const PluginConfig identity = oxlen::BuildPluginConfig();

  // Errors are OR-ed together, so one failing call anywhere leaves err nonzero and keeps the
  // effect from being added at the end.
  AAX_Result err = AAX_SUCCESS;
  std::istringstream names(kEffectNames);
  // Empty lines are skipped. Each remaining name is added both to the effect and to the package.
  for (std::string name; std::getline(names, name);) {
    if (name.empty()) continue;
    err |= effect->AddName(name.c_str());
    collection->AddPackageName(name.c_str());
  }
  err |= effect->AddCategory(AaxCategoryDynamics);

  // With a side-chain bus among the configurations, only those with one input bus are registered: the key
  // input reaches them as one extra input channel.
  const std::vector<ChannelIOConfig> configs = ParseChannelIOs(identity.channelIOs);
  std::size_t registered = 0;
  // `registered` picks the type identifiers, not `i`. The loop stops after two one-bus
  // configurations, so any further ones go unregistered.
  for (std::size_t i = 0; i < configs.size() && registered < kNativeTypeIds.size(); ++i) {
    if (InputBusCount(configs[i]) != 1) continue;
    AaxSetupInfo setup;
    FillAaxSetupInfo(static_cast<int>(i), configs[i], kNativeTypeIds[registered], kAudioSuiteTypeIds[registered],
                     setup);
    // Set after the fill, since FillAaxSetupInfo leaves this field alone.
    setup.wantsSideChain = true;
    err |= DescribeAaxConfiguration(*effect, setup);
    // Only reports the failure. The loop goes on, and the nonzero err later keeps AddEffect from
    // running.
    if (err != AAX_SUCCESS) ReportFailedAssertion(__FILE__, __LINE__, "err == AAX_SUCCESS");
    ++registered;
  }

  err |= effect->AddProcPtr(&CreateEffectParameters, AaxProcKind::EffectParameters);
  err |= effect->AddProcPtr(&CreateEffectGui, AaxProcKind::EffectGui);

  AAX_Result result = err;
  // With any earlier error, `result` is that error and is returned as is.
  if (err == AAX_SUCCESS) result = collection->AddEffect(kEffectId, effect);
  if (result != AAX_SUCCESS) ReportFailedAssertion(__FILE__, __LINE__, "err == AAX_SUCCESS");

  // The manufacturer name and package version are set whether or not the effect was added.
  collection->SetManufacturerName(kManufacturerName);
  collection->SetPackageVersion(static_cast<std::uint32_t>(identity.version));
  return result;
}

}  // namespace platform::aax
