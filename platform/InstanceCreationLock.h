#pragma once

#include <mutex>

namespace platform {

// One process-wide lock per deliverable, held only around allocating and constructing one plug-in object. A
// function-local static: created on first use, destroyed when the deliverable is unloaded. Each deliverable
// links its own copy with hidden visibility, so two of our formats in one process have two locks.
inline std::mutex& InstanceCreationLock() {
  static std::mutex lock;
  return lock;
}

}  // namespace platform
