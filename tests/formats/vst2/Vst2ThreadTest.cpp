/*
 * Checks that creating instances from two threads at once gives distinct, fully set-up objects.
 * The module is loaded once and shared. Each thread fills its own vector. After both join, every
 * instance's parameter count, last parameter name, last program name and "Power" default are
 * checked.
 */
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "tools/hosts/Vst2Host.h"

namespace {

using namespace platform::vst2;

TEST(Vst2ThreadTest, TwoThreadsCreatingInstancesGetTwoCompleteObjects) {
  std::string error;
  const auto module = hosts::Vst2Module::Load(OXLEN_VST2_PATH, error);
  ASSERT_NE(module, nullptr) << error;
  constexpr int kPerThread = 8;
  // One vector per thread, so the two threads never push into the same container.
  std::vector<std::unique_ptr<hosts::Vst2Instance>> made[2];
  auto create = [&module](std::vector<std::unique_ptr<hosts::Vst2Instance>>& into) {
    for (int i = 0; i < kPerThread; ++i) into.push_back(hosts::Vst2Instance::Create(*module));
  };
  std::thread a(create, std::ref(made[0]));
  std::thread b(create, std::ref(made[1]));
  a.join();
  b.join();

  std::vector<AEffect*> seen;
  for (auto& instances : made) {
    ASSERT_EQ(instances.size(), static_cast<std::size_t>(kPerThread));
    for (auto& instance : instances) {
      ASSERT_NE(instance, nullptr);
      AEffect& effect = instance->Effect();
      EXPECT_EQ(effect.numParams, 44);
      EXPECT_EQ(instance->ParamName(43), "R Sidechain blend");
      EXPECT_EQ(instance->ProgramName(39), "Empty");
      EXPECT_FLOAT_EQ(effect.getParameter(&effect, 0), 1.0f);  // "Power" on
      seen.push_back(&effect);
    }
  }
  // Sorting puts equal pointers side by side, so adjacent_find catches any record that two
  // instances share.
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end()) << "two instances share a record";
}

}  // namespace
