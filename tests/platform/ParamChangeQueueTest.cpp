/*
 * Checks the bounded change queue on one thread. It takes 512 records and refuses the 513th. It
 * returns records first in, first out, and a single pop frees room for exactly one more push.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/ParamChangeQueue.h"

namespace platform {
namespace {

TEST(ParamChangeQueueTest, HoldsFiveHundredTwelveRecordsInOrderAndDropsTheNext) {
  auto queue = std::make_unique<ParamChangeQueue>();
  for (int i = 0; i < 512; ++i) ASSERT_TRUE(queue->TryPush({i, i * 0.5}));
  EXPECT_FALSE(queue->TryPush({999, 0.0}));
  ParamChangeRecord record;
  ASSERT_TRUE(queue->TryPop(record));
  EXPECT_EQ(record.paramIdx, 0);
  // The refused record 999 never entered the queue. After 0 is popped, records 1 to 511 and then
  // 512 remain, and each index i still pairs with the value i * 0.5 (512 pairs with 256).
  EXPECT_TRUE(queue->TryPush({512, 256.0}));  // one cell freed
  for (int i = 1; i <= 512; ++i) {
    ASSERT_TRUE(queue->TryPop(record));
    EXPECT_EQ(record.paramIdx, i);
    EXPECT_EQ(record.value, i * 0.5);
  }
  EXPECT_FALSE(queue->TryPop(record));
}

}  // namespace
}  // namespace platform
