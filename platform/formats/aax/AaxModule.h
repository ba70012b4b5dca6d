#pragma once

#include <atomic>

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

// A plug-in object the host holds: counted among the module's live objects from construction to destruction,
// destroyed by its last Release.
template <class Interface>
class AaxHostedObject : public Interface {
 public:
  AaxHostedObject() { CountObjectCreated(); }
  virtual ~AaxHostedObject() { CountObjectDestroyed(); }
  AaxHostedObject(const AaxHostedObject&) = delete;
  AaxHostedObject& operator=(const AaxHostedObject&) = delete;

  std::int32_t AddRef() final { return references_.fetch_add(1, std::memory_order_relaxed) + 1; }
  std::int32_t Release() final {
    const std::int32_t left = references_.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0) delete this;
    return left;
  }

 private:
  std::atomic<std::int32_t> references_{1};
};

}  // namespace platform::aax
