#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "platform/ParamChangeQueue.h"

namespace platform {
namespace {

// Several host threads push while the idle tick pops: every accepted record arrives once, each producer's
// records in the order it pushed them, and the count of refused pushes accounts for the rest.
TEST(ParamChangeQueueThreadTest, SeveralProducersAndOneConsumerLoseNothingAccepted) {
  constexpr int kProducers = 4;
  constexpr int kPerProducer = 20000;
  auto queue = std::make_unique<ParamChangeQueue>();
  std::array<std::atomic<int>, kProducers> accepted{};
  std::atomic<int> producersDone{0};

  std::vector<std::thread> producers;
  for (int p = 0; p < kProducers; ++p) {
    producers.emplace_back([&, p] {
      for (int i = 0; i < kPerProducer; ++i) {
        // The producer in paramIdx, its sequence number in value.
        if (queue->TryPush({p, static_cast<double>(i)})) accepted[static_cast<std::size_t>(p)].fetch_add(1);
      }
      producersDone.fetch_add(1);
    });
  }

  std::array<int, kProducers> received{};
  std::array<double, kProducers> lastSequence{};
  lastSequence.fill(-1.0);
  bool ordered = true;
  ParamChangeRecord record;
  for (;;) {
    const bool finished = producersDone.load() == kProducers;
    while (queue->TryPop(record)) {
      const auto p = static_cast<std::size_t>(record.paramIdx);
      ordered = ordered && record.value > lastSequence[p];
      lastSequence[p] = record.value;
      ++received[p];
    }
    if (finished) break;
  }
  for (std::thread& t : producers) t.join();
  EXPECT_TRUE(ordered);
  for (std::size_t p = 0; p < kProducers; ++p) EXPECT_EQ(received[p], accepted[p].load()) << "producer " << p;
}

}  // namespace
}  // namespace platform
