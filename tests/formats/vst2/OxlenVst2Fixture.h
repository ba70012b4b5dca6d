/*
 * Test base for the VST2 module: SetUp loads it and creates plugin_, and a failed ASSERT there
 * stops the test body; NewInstance makes further instances from the same module.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tools/hosts/Vst2Host.h"

// Loads the built deliverable as a host does and makes one instance of it.
class OxlenVst2Fixture : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    module_ = hosts::Vst2Module::Load(OXLEN_VST2_PATH, error);
    ASSERT_NE(module_, nullptr) << error;
    plugin_ = NewInstance();
    ASSERT_NE(plugin_, nullptr);
  }

  std::unique_ptr<hosts::Vst2Instance> NewInstance() { return hosts::Vst2Instance::Create(*module_); }

  platform::vst2::AEffect& Effect() { return plugin_->Effect(); }
  void SetNormalized(int index, float value) { Effect().setParameter(&Effect(), index, value); }
  float Normalized(int index) { return Effect().getParameter(&Effect(), index); }

  // Declared before plugin_, so it is destroyed after the instance.
  std::unique_ptr<hosts::Vst2Module> module_;
  std::unique_ptr<hosts::Vst2Instance> plugin_;
};
