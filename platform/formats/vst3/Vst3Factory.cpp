/*
 * Serves the module's class factory to the host. Obtain reuses the one live PluginFactory or
 * builds it under a module-wide lock, and release clears that pointer under the same lock before
 * deleting, so Obtain never hands out a factory whose count has reached zero. Each registered
 * class is an entry of its info, a creation function and that function's context. The info queries
 * copy an entry into the host's struct in 8-bit or wide form, and createInstance finds an entry by
 * class ID, builds the object and asks it for the requested interface.
 */
#include "platform/formats/vst3/Vst3Factory.h"

#include <cstring>
#include <mutex>
#include <new>

#include "platform/formats/vst3/Vst3Strings.h"

namespace platform::vst3 {
namespace {

// The module-wide pointer to the live factory and the lock that guards building and clearing it.
struct ModuleFactory {
  std::mutex lock;
  PluginFactory* current = nullptr;
};

// A function-local static, so the lock and pointer are built on first use, whatever order other
// module statics are initialised in.
ModuleFactory& TheModuleFactory() {
  static ModuleFactory state;
  return state;
}

}  // namespace

PluginFactory::PluginFactory(const PFactoryInfo& info) : factoryInfo_(info) {}

PluginFactory::~PluginFactory() = default;

void PluginFactory::RegisterClass(const PClassInfo2& info, CreateInstanceFunc create, void* context) {
  classes_.push_back({info, create, context});
}

IPluginFactory* PluginFactory::Obtain(PluginFactory* (*build)()) {
  ModuleFactory& module = TheModuleFactory();
  std::lock_guard<std::mutex> guard(module.lock);
  if (module.current != nullptr) {
    // A factory on its way out (count already 0) is not revived; a new one replaces it.
    uint32 count = module.current->refCount_.load();
    // Adds a reference only while the count is above zero; a failed compare_exchange_weak reloads
    // count, so the loop retries with the fresh value and ends with count 0 once the last release
    // has happened.
    while (count > 0 && !module.current->refCount_.compare_exchange_weak(count, count + 1)) {
    }
    if (count > 0) return module.current;
  }
  // build() returns the factory with the one reference this caller receives.
  module.current = build();
  return module.current;
}

tresult PluginFactory::queryInterface(const TUID interfaceId, void** obj) {
  if (obj == nullptr) return kInvalidArgument;
  if (FUnknown::iid.Matches(interfaceId) || IPluginFactory::iid.Matches(interfaceId) ||
      IPluginFactory2::iid.Matches(interfaceId) || IPluginFactory3::iid.Matches(interfaceId)) {
    // Every accepted ID gets the same pointer, cast to IPluginFactory3, with one added reference.
    addRef();
    *obj = static_cast<IPluginFactory3*>(this);
    return kResultOk;
  }
  *obj = nullptr;
  return kNoInterface;
}

uint32 PluginFactory::addRef() { return refCount_.fetch_add(1) + 1; }

uint32 PluginFactory::release() {
  // fetch_sub returns the old value, so count is what remains; for example, 1 becomes 0 and the
  // object is deleted.
  const uint32 count = refCount_.fetch_sub(1) - 1;
  if (count == 0) {
    {
      ModuleFactory& module = TheModuleFactory();
      std::lock_guard<std::mutex> guard(module.lock);
      // Clears the module pointer only if it still points here: Obtain may already have built a
      // replacement after seeing this count at zero.
      if (module.current == this) module.current = nullptr;
    }
    delete this;
  }
  return count;
}

tresult PluginFactory::getFactoryInfo(PFactoryInfo* info) {
  if (info == nullptr) return kInvalidArgument;
  *info = factoryInfo_;
  return kResultOk;
}

int32 PluginFactory::countClasses() { return static_cast<int32>(classes_.size()); }

const PluginFactory::ClassEntry* PluginFactory::EntryAt(int32 index) const {
  if (index < 0 || index >= static_cast<int32>(classes_.size())) return nullptr;
  return &classes_[static_cast<std::size_t>(index)];
}

tresult PluginFactory::getClassInfo(int32 index, PClassInfo* info) {
  const ClassEntry* entry = EntryAt(index);
  if (info == nullptr || entry == nullptr) return kInvalidArgument;
  // Copies only the fields the older PClassInfo has from the stored PClassInfo2.
  std::memcpy(info->cid, entry->info.cid, sizeof info->cid);
  info->cardinality = entry->info.cardinality;
  std::memcpy(info->category, entry->info.category, sizeof info->category);
  std::memcpy(info->name, entry->info.name, sizeof info->name);
  return kResultOk;
}

tresult PluginFactory::getClassInfo2(int32 index, PClassInfo2* info) {
  const ClassEntry* entry = EntryAt(index);
  if (info == nullptr || entry == nullptr) return kInvalidArgument;
  *info = entry->info;
  return kResultOk;
}

tresult PluginFactory::getClassInfoUnicode(int32 index, PClassInfoW* info) {
  const ClassEntry* entry = EntryAt(index);
  if (info == nullptr || entry == nullptr) return kInvalidArgument;
  const PClassInfo2& from = entry->info;
  std::memcpy(info->cid, from.cid, sizeof info->cid);
  info->cardinality = from.cardinality;
  std::memcpy(info->category, from.category, sizeof info->category);
  // Name, vendor, version and SDK version are re-encoded from UTF-8 to UTF-16, cut to whole
  // characters and terminated; cid, category and subcategories stay 8-bit.
  CopyUtf8ToUtf16(from.name, info->name);
  info->classFlags = from.classFlags;
  std::memcpy(info->subCategories, from.subCategories, sizeof info->subCategories);
  CopyUtf8ToUtf16(from.vendor, info->vendor);
  CopyUtf8ToUtf16(from.version, info->version);
  CopyUtf8ToUtf16(from.sdkVersion, info->sdkVersion);
  return kResultOk;
}

tresult PluginFactory::createInstance(FIDString cid, FIDString interfaceId, void** obj) {
  if (obj == nullptr) return kInvalidArgument;
  *obj = nullptr;
  if (cid == nullptr || interfaceId == nullptr) return kInvalidArgument;
  for (const ClassEntry& entry : classes_) {
    if (std::memcmp(entry.info.cid, cid, sizeof entry.info.cid) != 0) continue;
    FUnknown* instance = nullptr;
    // An exception must not cross into the host: a failed construction is reported as a failed creation.
    try {
      instance = entry.create(entry.context);
    } catch (...) {
      return kOutOfMemory;
    }
    if (instance == nullptr) return kOutOfMemory;
    const tresult result = instance->queryInterface(interfaceId, obj);
    // Drops the creator's reference; on success the reference added by queryInterface keeps the
    // object alive.
    instance->release();
    if (result != kResultOk) {
      *obj = nullptr;
      return kNoInterface;
    }
    return kResultOk;
  }
  // No registered class has this ID.
  return kInvalidArgument;
}

tresult PluginFactory::setHostContext(FUnknown*) { return kNotImplemented; }

}  // namespace platform::vst3
