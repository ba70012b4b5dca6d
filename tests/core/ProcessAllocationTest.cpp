// No heap allocation on the audio thread: every operator new in this binary is counted while a block or a
// reset runs.

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "core/Oxlen.h"

namespace {
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};

void* Allocate(std::size_t size) {
  if (counting.load()) allocations.fetch_add(1);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  if (counting.load()) allocations.fetch_add(1);
  return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace oxlen {
namespace {

TEST(ProcessAllocationTest, NoAllocationInBlocksOrResetsAfterTheFirstBlock) {
  auto plugin = std::make_unique<Oxlen>(platform::InstanceInfo{});
  plugin->SetSampleRate(44100.0);
  plugin->SetBlockSize(512);
  plugin->SetConnectedChannels(platform::Input, 3);
  plugin->SetConnectedChannels(platform::Output, 2);
  std::array<std::vector<double>, 4> in;
  for (auto& c : in) c.assign(2048, 0.25);
  std::array<std::vector<double>, 2> out;
  for (auto& c : out) c.assign(2048, 0.0);
  std::array<const double*, 4> inputs{in[0].data(), in[1].data(), in[2].data(), in[3].data()};
  std::array<double*, 2> outputs{out[0].data(), out[1].data()};
  plugin->ResetEngine();
  plugin->ProcessBuffers(inputs.data(), 4, outputs.data(), 2, 512);

  counting.store(true);
  // Sizes below, at and above the block size (pieces over scratch buffers), every sub-step setting, a new
  // sample rate, the modes, and resets in between.
  const int sizes[] = {512, 1, 0, 300, 2048};
  for (int setting = 0; setting <= 4; ++setting) {
    plugin->SetParameterValueFromHost(OverSampling, setting);
    plugin->SetParameterValueFromHost(MidSideMode, setting % 2);
    plugin->SetParameterValueFromHost(Power, setting == 3 ? 0.0 : 1.0);
    plugin->SetParameterValueFromHost(LThreshold, 6.0 * setting);
    for (int frames : sizes) {
      plugin->ProcessBuffers(inputs.data(), 4, outputs.data(), 2, frames);
    }
    plugin->SetSampleRate(setting % 2 == 0 ? 48000.0 : 96000.0);
    plugin->ResetEngine();
  }
  counting.store(false);
  EXPECT_EQ(allocations.load(), 0);
}

}  // namespace
}  // namespace oxlen
