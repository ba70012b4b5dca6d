#pragma once

#include <cstdint>

#include "platform/formats/aax/AaxInterfaces.h"

namespace platform::aax {

// What one processing component of an effect declares. Starts with the platform's defaults: no transport, no
// auxiliary output stems, mono stems, bypass allowed, no side-chain, every identifier none, latency 0.
struct AaxSetupInfo {
  AaxStemFormat inputStem = AaxStemFormat::Mono;
  AaxStemFormat outputStem = AaxStemFormat::Mono;
  int auxOutputStemCount = 0;
  AaxTypeId manufacturerId = AaxNoTypeId;
  AaxTypeId productId = AaxNoTypeId;
  AaxTypeId plugInIdNative = AaxNoTypeId;
  AaxTypeId plugInIdAudioSuite = AaxNoTypeId;
  bool canBypass = true;
  bool wantsSideChain = false;
  bool needsTransport = false;
  int latency = 0;
};

// The stem of a bus of this many channels; None when AAX has no stem for it.
AaxStemFormat StemFormatForChannels(int channels);

// Adds one processing component, described by setup, to the effect. The results of the descriptor calls are
// combined by bitwise OR; a descriptor or property map the host cannot make gives AAX_ERROR_NULL_OBJECT.
AAX_Result DescribeAaxConfiguration(IAaxEffectDescriptor& effect, const AaxSetupInfo& setup);

// Tells the host that a condition the module relies on failed (nothing when no host is started).
void ReportFailedAssertion(const char* file, int line, const char* note);

}  // namespace platform::aax
