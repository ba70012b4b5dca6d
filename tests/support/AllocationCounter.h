#pragma once

#include <atomic>
#include <cstddef>

// Counts heap allocations made by the calling thread while a scope is open. A test binary that includes
// AllocationCounter.cpp replaces the global operator new to feed it.
namespace testsupport {

std::size_t AllocationsOnThisThread();

// Whether a loaded module's allocations reach the counter: a Linux module takes operator new from the program,
// a Windows DLL has its own.
#ifdef _WIN32
inline constexpr bool kCountsModuleAllocations = false;
#else
inline constexpr bool kCountsModuleAllocations = true;
#endif
inline constexpr const char* kModuleAllocationsNotCounted =
    "a Windows DLL's allocations bypass the program's operator new";

class AllocationScope {
 public:
  AllocationScope() : start_(AllocationsOnThisThread()) {}
  std::size_t Count() const { return AllocationsOnThisThread() - start_; }

 private:
  std::size_t start_;
};

}  // namespace testsupport
