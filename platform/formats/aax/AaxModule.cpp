// The entry points of an AAX module.
#include "platform/formats/aax/AaxModule.h"

#include <atomic>

namespace platform::aax {
namespace {

std::atomic<IAaxHost*>& HostSlot() {
  static std::atomic<IAaxHost*> host{nullptr};
  return host;
}

std::atomic<int>& LiveObjects() {
  static std::atomic<int> count{0};
  return count;
}

}  // namespace

IAaxHost* StartedHost() { return HostSlot().load(std::memory_order_acquire); }

void CountObjectCreated() { LiveObjects().fetch_add(1, std::memory_order_relaxed); }
void CountObjectDestroyed() { LiveObjects().fetch_sub(1, std::memory_order_relaxed); }
int LiveObjectCount() { return LiveObjects().load(std::memory_order_relaxed); }

}  // namespace platform::aax

using platform::aax::AAX_ERROR_NULL_OBJECT;
using platform::aax::AAX_Result;
using platform::aax::AAX_SUCCESS;
using platform::aax::IAaxCollection;
using platform::aax::IAaxHost;
using platform::aax::IAaxUnknown;

OXLEN_AAX_EXPORT AAX_Result ACFStartup(IAaxHost* host) {
  platform::aax::HostSlot().store(host, std::memory_order_release);
  return AAX_SUCCESS;
}

OXLEN_AAX_EXPORT AAX_Result ACFShutdown(IAaxHost*) {
  platform::aax::HostSlot().store(nullptr, std::memory_order_release);
  return AAX_SUCCESS;
}

// Asks the host for a collection, lets the identity describe the effect into it and hands it back, also when
// the description failed (the result says how).
OXLEN_AAX_EXPORT AAX_Result ACFRegisterPlugin(IAaxHost* host, IAaxCollection** collection) {
  if (collection == nullptr) return AAX_ERROR_NULL_OBJECT;
  *collection = host != nullptr ? host->NewCollection() : nullptr;
  if (*collection == nullptr) return AAX_ERROR_NULL_OBJECT;
  return platform::aax::DescribeAaxEffect(*collection);
}

// Every object of the module is made by the create procedures of its effect; there are no other components
// and no class factories.
OXLEN_AAX_EXPORT AAX_Result ACFRegisterComponent(IAaxHost*, std::uint32_t, IAaxUnknown** component) {
  if (component != nullptr) *component = nullptr;
  return platform::aax::AaxErrorNotImplemented;
}

OXLEN_AAX_EXPORT AAX_Result ACFGetClassFactory(IAaxHost*, const char*, IAaxUnknown** factory) {
  if (factory != nullptr) *factory = nullptr;
  return platform::aax::AaxErrorNotImplemented;
}

OXLEN_AAX_EXPORT AAX_Result ACFGetSDKVersion(std::uint64_t* version) {
  if (version == nullptr) return AAX_ERROR_NULL_OBJECT;
  *version = platform::aax::AaxInterfaceVersion;
  return AAX_SUCCESS;
}

OXLEN_AAX_EXPORT AAX_Result ACFCanUnloadNow(IAaxHost*) {
  return platform::aax::LiveObjectCount() == 0 ? AAX_SUCCESS : platform::aax::AaxResultFalse;
}
