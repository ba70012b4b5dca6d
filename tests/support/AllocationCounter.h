#pragma once

#include <atomic>
#include <cstddef>

// Counts heap allocations made by the calling thread while a scope is open. A test binary that includes
// AllocationCounter.cpp replaces the global operator new to feed it.
namespace testsupport {

std::size_t AllocationsOnThisThread();

class AllocationScope {
 public:
  AllocationScope() : start_(AllocationsOnThisThread()) {}
  std::size_t Count() const { return AllocationsOnThisThread() - start_; }

 private:
  std::size_t start_;
};

}  // namespace testsupport
