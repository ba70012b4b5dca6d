#pragma once

#ifdef _WIN32
#include "platform/win32/CriticalSection.h"
#else
#include <mutex>
#endif

namespace platform {

#ifdef _WIN32
using InstanceCreationMutex = CriticalSection;
#else
using InstanceCreationMutex = std::mutex;
#endif

// One process-wide lock per deliverable, held only around allocating and constructing one plug-in object. A
// function-local static: created on first use, destroyed when the deliverable is unloaded. Each deliverable
// links its own copy with hidden visibility, so two of our formats in one process have two locks. On Windows
// it is a critical section. Take it with std::lock_guard (the type follows from the argument).
inline InstanceCreationMutex& InstanceCreationLock() {
  static InstanceCreationMutex lock;
  return lock;
}

}  // namespace platform
