/*
 * Checks IdleTimer and WindowTimer: ticks run only on the starting thread, and only while it
 * dispatches messages. Stop ends the ticks when called from another thread, from inside a tick, or
 * after the starting thread has ended. Two timers on one thread tick independently.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/IdleTimer.h"
#include "tests/platform/win32/MessageLoop.h"

namespace platform {
namespace {

using std::chrono::milliseconds;
using testsupport::DispatchMessagesFor;

TEST(WindowTimerTest, TicksRunOnTheCreatingThreadOnlyWhileItDispatchesMessages) {
  std::vector<DWORD> tickThreads;
  std::atomic<int> ticks{0};
  std::thread creator([&] {
    IdleTimer timer([&] {
      tickThreads.push_back(GetCurrentThreadId());
      ++ticks;
    });
    timer.Start();
    Sleep(120);  // no message loop running: the due ticks wait in the queue
    EXPECT_EQ(ticks.load(), 0);
    DispatchMessagesFor(milliseconds(300));
    timer.Stop();
    const int ticksAtStop = ticks.load();
    DispatchMessagesFor(milliseconds(80));
    // 80 ms of dispatching after Stop; any tick still delivered would raise the count.
    EXPECT_EQ(ticks.load(), ticksAtStop);
    for (DWORD thread : tickThreads) EXPECT_EQ(thread, GetCurrentThreadId());
  });
  creator.join();
  // 300 ms at 20 ms: a dozen ticks on an idle machine; a loaded one still delivers some.
  EXPECT_GE(ticks.load(), 2);
}

TEST(WindowTimerTest, StopFromAnotherThreadWaitsForTheRunningTickAndEndsTheTicks) {
  std::atomic<bool> inTick{false};
  std::atomic<bool> stopped{false};
  std::atomic<int> ticksAfterStop{0};
  WindowTimer timer;
  std::atomic<bool> started{false};
  std::atomic<bool> done{false};
  std::thread creator([&] {
    // Each tick sleeps 60 ms, so the Stop below, called as soon as inTick is seen, arrives while a
    // tick runs.
    started = timer.Start(IdleTimer::kIntervalMs, [&] {
      if (stopped) ++ticksAfterStop;
      inTick = true;
      Sleep(60);
      inTick = false;
    });
    while (!done) DispatchMessagesFor(milliseconds(20));
    DispatchMessagesFor(milliseconds(100));  // time for ticks that must not come
  });
  // Waits up to 10 s for a tick to begin; sawTick records whether one did, so a timeout fails the
  // test.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!inTick && std::chrono::steady_clock::now() < deadline) Sleep(1);
  const bool sawTick = inTick;
  timer.Stop();
  EXPECT_FALSE(inTick.load());  // the tick that was running had finished
  stopped = true;
  done = true;
  creator.join();
  EXPECT_TRUE(sawTick);
  EXPECT_TRUE(started.load());
  EXPECT_EQ(ticksAfterStop.load(), 0);
}

TEST(WindowTimerTest, StopAfterTheCreatingThreadHasEndedIsHarmless) {
  std::atomic<int> ticks{0};
  auto timer = std::make_unique<IdleTimer>([&] { ++ticks; });
  // The starting thread ends without dispatching, so Stop and the destructor run after it is gone.
  std::thread creator([&] { timer->Start(); });
  creator.join();
  timer->Stop();
  timer.reset();
  DispatchMessagesFor(milliseconds(60));
  EXPECT_EQ(ticks.load(), 0);
}

TEST(WindowTimerTest, StopFromInsideATickEndsTheTicks) {
  int ticks = 0;
  WindowTimer timer;
  ASSERT_TRUE(timer.Start(IdleTimer::kIntervalMs, [&] {
    ++ticks;
    // Stopping inside the callback must allow exactly one tick in 150 ms.
    timer.Stop();
  }));
  DispatchMessagesFor(milliseconds(150));
  EXPECT_EQ(ticks, 1);
  EXPECT_FALSE(timer.IsRunning());
}

TEST(WindowTimerTest, TimersOfTwoObjectsOnOneThreadTickApart) {
  int firstTicks = 0;
  int secondTicks = 0;
  IdleTimer first([&] { ++firstTicks; });
  IdleTimer second([&] { ++secondTicks; });
  first.Start();
  second.Start();
  DispatchMessagesFor(milliseconds(200));
  first.Stop();
  const int firstAtStop = firstTicks;
  const int secondAtFirstStop = secondTicks;
  DispatchMessagesFor(milliseconds(200));
  second.Stop();
  EXPECT_GE(firstAtStop, 1);
  // first's count stays fixed after its Stop while second keeps ticking.
  EXPECT_EQ(firstTicks, firstAtStop);
  EXPECT_GT(secondTicks, secondAtFirstStop);
}

}  // namespace
}  // namespace platform
