#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/ParamIndex.h"
#include "platform/IPlugAPIBase.h"

namespace oxlen {

inline constexpr int PresetSlotCount = 40;
inline constexpr int DefaultPresetSlot = 0;
inline constexpr double UnsetComparisonValue = -200.0;
inline constexpr int ComparisonSlotCount = 4;
inline constexpr int ComparisonSlotSize = 64;
inline constexpr int StartupPresetBlocked = 666;

// The configuration record handed to the platform at construction.
platform::PluginConfig BuildPluginConfig();

// The plug-in: one object per inserted instance. The same class in every deliverable; each format's glue
// wraps it.
class Oxlen final : public platform::IPlugAPIBase {
 public:
  explicit Oxlen(const platform::InstanceInfo& info);
  ~Oxlen() override;

  void OnParamChange(int paramIdx, platform::ParamChangeSource source, int sampleOffset) override;
  void HandleIdleTick() override;
  void ProcessAudioBlock(const double* const* inputs, double* const* outputs, int frames) override;
  void ResetEngine() override;

  // The user's default preset: applies the file of slot 0 while slot 0 is current and every parameter still
  // has its default, storing values without OnParamChange and without telling the host. Run once by the
  // constructor; a file that cannot be used leaves the defaults.
  void LoadStartupUserPreset(std::uint32_t slot) noexcept;
  // Takes only "Plugin Scale" from the slot's user preset; the last step of every editor layout.
  void LoadEditorScaleFromSlot0(std::uint32_t slot) noexcept;

  // The A/B store: [slot][parameter index]; slot 0 is "A", slot 1 is "B".
  std::vector<std::vector<double>> comparisonSlots;
  int activeComparisonSlot = 0;
  // 0 until decided; StartupPresetBlocked when the user's default preset must not be applied; 1 once a block
  // has been processed.
  int startupPresetGuard = 0;
  float lastEditorScale = 1.0f;
  // The engine's channel count: the larger of 2 and the connected outputs.
  int channelCount = 1;

 private:
  void SizeChannelState();
};

// Creates one plug-in object under the deliverable's InstanceCreationLock; none when no memory could be
// obtained. A failure inside the constructor leaves as an exception, with the memory returned.
Oxlen* CreatePluginInstance(const platform::InstanceInfo& info);

}  // namespace oxlen
