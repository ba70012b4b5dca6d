/*
 * Loads the plug-in bundle, takes its factory's first class, and has two threads create twelve
 * components each through that one factory at the same time. Only after both threads have joined
 * does the main thread check every component: it must hand out its edit controller, report 45
 * parameters, the release default and two input audio buses, and drop to no references once
 * released.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "tools/hosts/Vst3Host.h"

namespace {

using namespace platform::vst3;

// Hosts may create instances from several threads at once; each one must come out whole.
TEST(Vst3ThreadTest, TwoThreadsCreatingInstancesGetCompleteObjects) {
  std::string error;
  const auto module = hosts::Vst3Module::Load(OXLEN_VST3_BUNDLE, error);
  ASSERT_NE(module, nullptr) << error;
  IPluginFactory* factory = module->Factory();
  PClassInfo info{};
  ASSERT_EQ(factory->getClassInfo(0, &info), kResultOk);

  constexpr int kPerThread = 12;
  auto create = [&](std::vector<IComponent*>& into) {
    for (int i = 0; i < kPerThread; ++i) {
      void* object = nullptr;
      // A failed creation only leaves the vector short, which the size check after the joins
      // reports.
      if (factory->createInstance(info.cid, IComponent::iid.bytes, &object) == kResultOk) {
        into.push_back(static_cast<IComponent*>(object));
      }
    }
  };
  std::vector<IComponent*> first, second;
  std::thread a(create, std::ref(first));
  std::thread b(create, std::ref(second));
  a.join();
  b.join();
  for (auto* components : {&first, &second}) {
    ASSERT_EQ(components->size(), static_cast<std::size_t>(kPerThread));
    for (IComponent* component : *components) {
      void* controller = nullptr;
      ASSERT_EQ(component->queryInterface(IEditController::iid.bytes, &controller), kResultOk);
      auto* edit = static_cast<IEditController*>(controller);
      EXPECT_EQ(edit->getParameterCount(), 45);
      // log(450 / 100) / log(2000 / 100), about 0.502, is 450 on an exponential 100 to 2000 range.
      EXPECT_DOUBLE_EQ(edit->getParamNormalized(5), std::log(4.5) / std::log(20.0));  // "L Release" at its default
      EXPECT_EQ(component->getBusCount(kAudio, kInput), 2);
      edit->release();
      // queryInterface added a reference that the edit release above dropped, so 0 means the
      // creation reference was the only one left.
      EXPECT_EQ(component->release(), 0u);
    }
  }
}

}  // namespace
