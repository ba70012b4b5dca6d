/*
 * Two threads each call the parameters create procedure eight times at once; every object must
 * then report a state size of kStateBytes and release to zero, after which the module must report
 * that it can unload.
 */
#include <gtest/gtest.h>

#include <thread>

#include "AaxTestSupport.h"

namespace oxlen::aaxtest {
namespace {

TEST(AaxThreadTest, TwoThreadsCreatingInstancesThroughTheModuleGetTwoCompleteObjects) {
  constexpr int kPerThread = 8;
  const aax::AaxCreateProc create = RegisteredEffect().CreateProc(aax::AaxProcKind::EffectParameters);
  ASSERT_NE(create, nullptr);
  std::vector<aax::IAaxUnknown*> first;
  std::vector<aax::IAaxUnknown*> second;
  // Captures only the procedure pointer, so the two threads share no vector.
  auto createInto = [create](std::vector<aax::IAaxUnknown*>& into) {
    for (int i = 0; i < kPerThread; ++i) into.push_back(create());
  };
  std::thread a(createInto, std::ref(first));
  std::thread b(createInto, std::ref(second));
  a.join();
  b.join();
  for (const auto* objects : {&first, &second}) {
    ASSERT_EQ(objects->size(), static_cast<std::size_t>(kPerThread));
    for (aax::IAaxUnknown* object : *objects) {
      ASSERT_NE(object, nullptr);
      auto* effect = static_cast<aax::IAaxEffectParameters*>(object);
      std::uint32_t size = 0;
      EXPECT_EQ(effect->GetChunkSize(kQebz, &size), 0);
      EXPECT_EQ(size, static_cast<std::uint32_t>(kStateBytes));
      EXPECT_EQ(effect->Release(), 0);
    }
  }
  EXPECT_EQ(LoadedModule().canUnloadNow(nullptr), 0);
}

}  // namespace
}  // namespace oxlen::aaxtest
