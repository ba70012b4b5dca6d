/*
 * Replaces the global allocation functions so that each call to new, plain or nothrow, scalar or
 * array, adds one to a per-thread count that AllocationsOnThisThread reports; each delete frees
 * without counting.
 */
#include "tests/support/AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace {
thread_local std::size_t allocationsOnThisThread = 0;
}

namespace testsupport {
std::size_t AllocationsOnThisThread() { return allocationsOnThisThread; }
}  // namespace testsupport

void* operator new(std::size_t size) {
  ++allocationsOnThisThread;
  // A zero-byte request asks malloc for one byte, so new still returns a distinct pointer, and a
  // malloc failure becomes std::bad_alloc instead of a null return.
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
// The array forms forward to the scalar ones, so one new[] counts once, not twice.
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  ++allocationsOnThisThread;
  return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
