/*
 * Checks that the instance-creation lock is a single shared CriticalSection that another thread
 * cannot take while it is held, and that a CriticalSection serialises two threads.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "platform/InstanceCreationLock.h"

namespace platform {
namespace {

TEST(CriticalSectionTest, InstanceCreationLockIsOneCriticalSectionThatExcludesOtherThreads) {
  static_assert(std::is_same_v<InstanceCreationMutex, CriticalSection>);
  CriticalSection& lock = InstanceCreationLock();
  EXPECT_EQ(&lock, &InstanceCreationLock());

  std::lock_guard held(lock);
  bool otherThreadGotIt = true;
  std::thread other([&] {
    // try_lock rather than lock, so that if the exclusion works, the other thread returns instead
    // of blocking the join forever.
    otherThreadGotIt = lock.try_lock();
    if (otherThreadGotIt) lock.unlock();
  });
  other.join();
  EXPECT_FALSE(otherThreadGotIt);
}

TEST(CriticalSectionTest, SerialisesTwoThreads) {
  CriticalSection lock;
  long long unguarded = 0;  // plain, so that a missing exclusion loses increments
  auto add = [&] {
    for (int i = 0; i < 200000; ++i) {
      std::lock_guard guard(lock);
      unguarded = unguarded + 1;
    }
  };
  std::thread a(add);
  std::thread b(add);
  a.join();
  b.join();
  EXPECT_EQ(unguarded, 400000);
}

}  // namespace
}  // namespace platform
