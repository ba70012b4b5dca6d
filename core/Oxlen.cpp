#include "core/Oxlen.h"

#include <algorithm>
#include <mutex>
#include <new>

#include "core/ParamTable.h"
#include "platform/InstanceCreationLock.h"

namespace oxlen {

platform::PluginConfig BuildPluginConfig() {
  platform::PluginConfig config;
  config.paramCount = ParamCount;
  config.presetCount = PresetSlotCount;
  config.channelIOs = "  1-1   1.1-1   1.2-1   1.2-2   2.1-1   2.1-2   2-2   2.2-2";
  config.pluginName = "Qeb Oxlen";
  config.productName = "Qeb Oxlen";
  config.makerName = "Tellmarsh";
  config.version = 0x00010007;
  config.uniqueId = platform::FourCharCode("Qebz");
  config.makerId = platform::FourCharCode("TLMS");
  config.latency = 0;
  config.midiIn = false;
  config.midiOut = false;
  config.mpe = false;
  config.stateChunks = false;
  config.pluginType = 0;
  config.hasEditor = true;
  config.editorWidth = 899;
  config.editorHeight = 500;
  config.minEditorWidth = 899;
  config.maxEditorWidth = 2697;
  config.minEditorHeight = 500;
  config.maxEditorHeight = 1500;
  config.hostResize = false;
  return config;
}

Oxlen::Oxlen(const platform::InstanceInfo& info)
    // Until the channel sizing below, slot A holds its single entry 0.0 and slot B its single -200.0.
    : platform::IPlugAPIBase(info, BuildPluginConfig()), comparisonSlots{{0.0}, {UnsetComparisonValue}} {
  static constexpr std::array<const char*, 4> kInputLabels{"Main L", "Main R", "SideChain L", "SideChain R"};
  for (int channel = 0; channel < static_cast<int>(kInputLabels.size()); ++channel) {
    LabelChannel(platform::Input, channel, kInputLabels[static_cast<std::size_t>(channel)]);
  }

  for (ParamIndex index : ParamCreationOrder()) {
    DeclareParam(*ParamAt(index), ParamDeclarations()[static_cast<std::size_t>(index)]);
  }

  // The "Factory default" preset lands in slot 0 here.

  SizeChannelState();

  // The named factory presets land in slots 1 to 31 here; slots 32 to 39 stay empty.

  LoadStartupUserPreset(DefaultPresetSlot);

  // The editor functions are installed here: editorFactory makes the editor window, editorLayout lays it out.
}

Oxlen::~Oxlen() { Timer().Stop(); }

void Oxlen::SizeChannelState() {
  channelCount = std::max(2, ConnectedChannelCount(platform::Output));
  comparisonSlots.resize(ComparisonSlotCount);
  for (std::vector<double>& slot : comparisonSlots) slot.resize(ComparisonSlotSize, UnsetComparisonValue);
}

void Oxlen::OnParamChange(int, platform::ParamChangeSource, int) {}

void Oxlen::HandleIdleTick() {}

void Oxlen::ProcessAudioBlock(const double* const*, double* const* outputs, int frames) {
  startupPresetGuard = 1;
  for (int channel = 0; channel < MaxChannelCount(platform::Output); ++channel) {
    std::fill(outputs[channel], outputs[channel] + std::max(frames, 0), 0.0);
  }
}

void Oxlen::ResetEngine() {}

Oxlen* CreatePluginInstance(const platform::InstanceInfo& info) {
  std::lock_guard<std::mutex> lock(platform::InstanceCreationLock());
  return new (std::nothrow) Oxlen(info);
}

}  // namespace oxlen
