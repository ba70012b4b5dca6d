/*
 * Shared helpers for the AAX tests: LoadedModule loads and registers the built module once per
 * test binary, RegisteredEffect returns its single effect, and MakeInstance builds an instance
 * from it. StateValue and SetStateValue read and write the doubles in a parameter state, eight
 * bytes per value.
 */
#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "tools/hosts/AaxHost.h"

namespace oxlen::aaxtest {

using namespace hosts;

namespace aax = platform::aax;

inline constexpr aax::AaxTypeId kQebz = 0x5165627A;  // 'Q' 'e' 'b' 'z'
inline constexpr int kParamCount = 44;
inline constexpr int kStateBytes = kParamCount * 8;

// The deliverable, loaded and registered once for the whole test binary.
inline AaxModule& LoadedModule() {
  static std::unique_ptr<AaxModule> module = [] {
    std::string error;
    std::unique_ptr<AaxModule> loaded = AaxModule::Load(OXLEN_AAX_MODULE_PATH, error);
    if (loaded == nullptr) {
      ADD_FAILURE() << error;
      std::abort();
    }
    loaded->Register();
    return loaded;
  }();
  return *module;
}

inline const RecordedEffect& RegisteredEffect() {
  const Registration& registration = LoadedModule().Registered();
  // Aborts rather than failing, because a reference has to be returned.
  if (registration.effects.size() != 1) std::abort();
  return registration.effects.front();
}

inline std::unique_ptr<AaxInstance> MakeInstance(InstanceSetup setup = {}) {
  auto instance = std::make_unique<AaxInstance>(RegisteredEffect(), setup);
  EXPECT_TRUE(instance->Valid()) << instance->Error();
  return instance;
}

// The double at a value position of a ParamState, read little-endian.
inline double StateValue(const std::vector<std::uint8_t>& state, int index) {
  std::uint64_t bits = 0;
  // Bytes are taken from the highest down, so index 2 reads bytes 16 to 23 with byte 23 most
  // significant; at() throws past the end.
  for (int b = 7; b >= 0; --b) bits = (bits << 8) | state.at(static_cast<std::size_t>(index * 8 + b));
  return std::bit_cast<double>(bits);
}

inline void SetStateValue(std::vector<std::uint8_t>& state, int index, double value) {
  const auto bits = std::bit_cast<std::uint64_t>(value);
  for (int b = 0; b < 8; ++b)
    state.at(static_cast<std::size_t>(index * 8 + b)) = static_cast<std::uint8_t>(bits >> (8 * b));
}

}  // namespace oxlen::aaxtest
