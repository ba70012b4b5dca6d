#pragma once

// The plug-in object driven directly through the platform, as the built-in render drives it: the reference the
// deliverables' renders are compared against.

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "core/Oxlen.h"

namespace testsupport {

// Sample rate, block size, one reset, the host changes in order, then the blocks. The input channels given are
// connected (a third and fourth are the side-chain key), and as many outputs as main inputs.
template <typename Value>
std::vector<std::vector<double>> RenderDirectly(const std::vector<std::vector<double>>& input, double sampleRate,
                                                int block, const std::vector<std::pair<int, Value>>& normalized) {
  const int inputs = static_cast<int>(input.size());
  const int outputs = std::min(inputs, 2);
  const int frames = static_cast<int>(input[0].size());
  std::unique_ptr<oxlen::Oxlen> plugin(oxlen::CreatePluginInstance(platform::InstanceInfo{}));
  plugin->SetConnectedChannels(platform::Input, inputs);
  plugin->SetConnectedChannels(platform::Output, outputs);
  plugin->SetSampleRate(sampleRate);
  plugin->SetBlockSize(block);
  plugin->ResetEngine();
  for (const auto& [index, value] : normalized) plugin->SetParameterNormalizedFromHost(index, static_cast<double>(value));
  std::vector<std::vector<double>> output(static_cast<std::size_t>(outputs),
                                          std::vector<double>(static_cast<std::size_t>(frames)));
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

}  // namespace testsupport
