#pragma once

#include "platform/formats/aax/AaxInterfaces.h"

#if defined(_WIN32)
#define OXLEN_AAX_EXPORT extern "C" __declspec(dllexport)
#else
#define OXLEN_AAX_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace platform::aax {

// The version of the interfaces in AaxInterfaces.h that ACFGetSDKVersion reports.
inline constexpr std::uint64_t AaxInterfaceVersion = 0x0001'0000;

// Supplied by the deliverable's identity: fills the collection with its one effect. 0 for success, otherwise
// the combined error of the calls that failed.
AAX_Result DescribeAaxEffect(IAaxCollection* collection);

// The host between ACFStartup and ACFShutdown, or none.
IAaxHost* StartedHost();

// The module's objects that a host still holds (effect-parameters and GUI objects); ACFCanUnloadNow is true at 0.
void CountObjectCreated();
void CountObjectDestroyed();
int LiveObjectCount();

}  // namespace platform::aax
