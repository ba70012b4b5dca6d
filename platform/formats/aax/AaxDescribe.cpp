/*
 * Declares the one processing component of an AAX effect: audio in and out, an optional side-chain
 * input, a private-data field sized for an AaxEffect pointer, and a property map filled from an
 * AaxSetupInfo, after which the component is handed to the effect. The result of each descriptor
 * call is combined with bitwise OR, so later calls still run after an earlier one fails. It also
 * maps channel counts to stems and passes failed assertions to the started host.
 */
#include "platform/formats/aax/AaxDescribe.h"

#include "platform/formats/aax/AaxEffect.h"
#include "platform/formats/aax/AaxModule.h"

namespace platform::aax {
namespace {

// Identifiers are unsigned four-character codes, while the property map takes signed values, so
// the same bits are passed as the signed type.
std::int32_t PropertyValue(std::uint32_t value) { return static_cast<std::int32_t>(value); }

}  // namespace

AaxStemFormat StemFormatForChannels(int channels) {
  switch (channels) {
    case 1:
      return AaxStemFormat::Mono;
    case 2:
      return AaxStemFormat::Stereo;
    // Only 1 and 2 channels have a stem here; 6 channels, for example, gives None.
    default:
      return AaxStemFormat::None;
  }
}

AAX_Result DescribeAaxConfiguration(IAaxEffectDescriptor& effect, const AaxSetupInfo& setup) {
  IAaxComponentDescriptor* component = effect.NewComponentDescriptor();
  if (component == nullptr) return AAX_ERROR_NULL_OBJECT;
  AAX_Result err = AAX_SUCCESS;
  err |= component->AddAudioIn();
  err |= component->AddAudioOut();
  if (setup.wantsSideChain) err |= component->AddSideChainIn();
  // The processing procedure finds its instance through this field.
  err |= component->AddPrivateData(AaxPrivateDataField, static_cast<std::int32_t>(sizeof(AaxEffect*)));

  IAaxPropertyMap* properties = component->NewPropertyMap();
  if (properties == nullptr) return err | AAX_ERROR_NULL_OBJECT;
  const auto add = [&](AaxProperty property, std::int32_t value) { err |= properties->AddProperty(property, value); };
  add(AaxProperty::ManufacturerId, PropertyValue(setup.manufacturerId));
  add(AaxProperty::ProductId, PropertyValue(setup.productId));
  // An identifier left at AaxNoTypeId is not declared at all, so a component can carry a native
  // id, an AudioSuite id, or both.
  if (setup.plugInIdNative != AaxNoTypeId) add(AaxProperty::PlugInIdNative, PropertyValue(setup.plugInIdNative));
  if (setup.plugInIdAudioSuite != AaxNoTypeId) {
    add(AaxProperty::PlugInIdAudioSuite, PropertyValue(setup.plugInIdAudioSuite));
  }
  add(AaxProperty::InputStemFormat, static_cast<std::int32_t>(setup.inputStem));
  add(AaxProperty::OutputStemFormat, static_cast<std::int32_t>(setup.outputStem));
  // A count of zero adds no property, leaving the host's own default in force.
  if (setup.auxOutputStemCount > 0) add(AaxProperty::AuxOutputStemCount, setup.auxOutputStemCount);
  add(AaxProperty::CanBypass, setup.canBypass ? 1 : 0);
  if (setup.wantsSideChain) add(AaxProperty::SupportsSideChainInput, 1);
  if (setup.needsTransport) add(AaxProperty::UsesTransport, 1);
  add(AaxProperty::LatencyContribution, setup.latency);

  err |= component->AddProcessProc(&ProcessAaxInstances, properties);
  err |= effect.AddComponent(component);
  return err;
}

void ReportFailedAssertion(const char* file, int line, const char* note) {
  if (IAaxHost* host = StartedHost()) host->HandleAssertFailure(file, line, note);
}

}  // namespace platform::aax
