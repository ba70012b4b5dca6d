#pragma once

namespace platform {

// A Windows critical section with the lock()/unlock()/try_lock() interface of a standard mutex, so that
// std::lock_guard and std::unique_lock work with it. Re-entrant on the owning thread, as critical sections are.
class CriticalSection {
 public:
  CriticalSection();
  ~CriticalSection();
  CriticalSection(const CriticalSection&) = delete;
  CriticalSection& operator=(const CriticalSection&) = delete;

  void lock();
  void unlock();
  bool try_lock();

 private:
  // Storage of the system's CRITICAL_SECTION, kept opaque so that this header does not bring in <windows.h>.
  alignas(8) unsigned char storage_[40];
};

}  // namespace platform
