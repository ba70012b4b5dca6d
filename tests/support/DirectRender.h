#pragma once

// The plug-in object driven directly through the platform, as the built-in render drives it: the reference the
// deliverables' renders are compared against.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "plugin/Oxlen.h"
#include "tests/support/TestSignal.h"
#include "tools/hosts/RenderModule.h"

namespace testsupport {

// Sample rate, block size, one reset, the host changes in order, then the blocks. The input channels given are
// connected (a third and fourth are the side-chain key), and as many outputs as main inputs.
inline Planar RenderDirectly(const Planar& input, double sampleRate, int block,
                             const std::vector<std::pair<int, double>>& normalized) {
  const int inputs = static_cast<int>(input.size());
  const int outputs = std::min(inputs, 2);
  const int frames = static_cast<int>(input[0].size());
  std::unique_ptr<oxlen::Oxlen> plugin(oxlen::CreatePluginInstance(platform::InstanceInfo{}));
  plugin->SetConnectedChannels(platform::Input, inputs);
  plugin->SetConnectedChannels(platform::Output, outputs);
  plugin->SetSampleRate(sampleRate);
  plugin->SetBlockSize(block);
  plugin->ResetEngine();
  for (const auto& [index, value] : normalized) plugin->SetParameterNormalizedFromHost(index, value);
  Planar output(static_cast<std::size_t>(outputs), std::vector<double>(static_cast<std::size_t>(frames)));
  for (int done = 0; done < frames; done += block) {
    const int count = std::min(block, frames - done);
    const double* in[4] = {};
    double* out[2] = {};
    for (int c = 0; c < inputs; ++c) in[c] = input[static_cast<std::size_t>(c)].data() + done;
    for (int c = 0; c < outputs; ++c) out[c] = output[static_cast<std::size_t>(c)].data() + done;
    plugin->ProcessBuffers(in, inputs, out, outputs, count);
  }
  return output;
}

// Equal to the bit, channel by channel; a failure names the first sample that differs.
inline ::testing::AssertionResult SameSamples(const Planar& actual, const Planar& expected) {
  if (actual.size() != expected.size()) {
    return ::testing::AssertionFailure() << actual.size() << " channels instead of " << expected.size();
  }
  for (std::size_t c = 0; c < expected.size(); ++c) {
    if (actual[c].size() != expected[c].size()) {
      return ::testing::AssertionFailure()
             << "channel " << c << ": " << actual[c].size() << " frames instead of " << expected[c].size();
    }
    for (std::size_t n = 0; n < expected[c].size(); ++n) {
      if (actual[c][n] != expected[c][n]) {
        return ::testing::AssertionFailure() << "channel " << c << ", frame " << n << ": " << std::setprecision(17)
                                             << actual[c][n] << " instead of " << expected[c][n];
      }
    }
  }
  return ::testing::AssertionSuccess();
}

// The module rendered through its own interface (hosts::RenderModule) and the object driven directly, with the
// same input, rate, block and host changes, give the same samples to the bit: the object's rounded once to float
// where the host carries floats. Frames 1000 to 1002 of the object's first channel must not be silence, or the
// comparison proves little.
inline ::testing::AssertionResult ModuleRendersAsTheObject(const std::string& module, const Planar& input,
                                                           double sampleRate, int block,
                                                           const std::vector<std::pair<int, double>>& normalized,
                                                           Precision precision = Precision::Double) {
  hosts::RenderSettings settings;
  settings.sampleRate = sampleRate;
  settings.blockSize = block;
  settings.normalized = normalized;
  Planar viaModule;
  std::string error;
  if (hosts::RenderModule(module, settings, input, viaModule, error) != hosts::RenderOutcome::Rendered) {
    return ::testing::AssertionFailure() << error;
  }
  Planar direct = RenderDirectly(input, sampleRate, block, normalized);
  if (precision == Precision::Float) {
    for (auto& channel : direct) {
      for (double& sample : channel) sample = static_cast<double>(static_cast<float>(sample));
    }
  }
  const double someSamples = std::fabs(direct[0][1000]) + std::fabs(direct[0][1001]) + std::fabs(direct[0][1002]);
  if (!(someSamples > 1e-3)) return ::testing::AssertionFailure() << "a comparison of silence";
  return SameSamples(viaModule, direct);
}

}  // namespace testsupport
