/*
 * Builds plug-in objects from two threads at once and checks that each of the forty comes out
 * whole, with every parameter at its default, a declaration serial set and the channel labels in
 * place.
 */
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "core/Oxlen.h"

namespace oxlen {
namespace {

TEST(InstanceCreationTest, TwoThreadsCreatingInstancesGetTwoCompleteObjects) {
  constexpr int kPerThread = 20;
  std::vector<std::unique_ptr<Oxlen>> first;
  std::vector<std::unique_ptr<Oxlen>> second;
  // Each thread fills only its own vector, so the vectors need no lock and any clash can only come
  // from inside CreatePluginInstance.
  auto create = [](std::vector<std::unique_ptr<Oxlen>>& into) {
    for (int i = 0; i < kPerThread; ++i) into.emplace_back(CreatePluginInstance(platform::InstanceInfo{}));
  };
  std::thread a(create, std::ref(first));
  std::thread b(create, std::ref(second));
  a.join();
  b.join();
  for (const auto* objects : {&first, &second}) {
    ASSERT_EQ(objects->size(), static_cast<std::size_t>(kPerThread));
    for (const auto& plugin : *objects) {
      ASSERT_NE(plugin, nullptr);
      for (int i = 0; i < ParamCount; ++i) {
        EXPECT_EQ(plugin->ParamAt(i)->Value(), plugin->ParamAt(i)->Default());
        EXPECT_GE(plugin->ParamAt(i)->DeclarationSerial(), 0);
      }
      // The label of input channel 3 shows that channel labels were set for this object as well as
      // its parameters.
      EXPECT_STREQ(plugin->ChannelLabel(platform::Input, 3), "SideChain R");
    }
  }
}

}  // namespace
}  // namespace oxlen
