#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "core/ControlTag.h"
#include "core/FactoryPresets.h"
#include "core/ParamIndex.h"
#include "engine/Engine.h"
#include "platform/IPlugAPIBase.h"
#include "plugin/ComparisonStoreGuard.h"
#include "plugin/MeterQueue.h"

namespace oxlen {

inline constexpr int DefaultPresetSlot = 0;
inline constexpr double UnsetComparisonValue = -200.0;
inline constexpr int ComparisonSlotCount = 4;
inline constexpr int ComparisonSlotSize = 64;
inline constexpr int StartupPresetBlocked = 666;
// Replaces every meter value that is not a normal number: 0.001 in single precision.
inline constexpr double MeterFallbackValue = static_cast<double>(0.001f);

// The configuration record handed to the platform at construction.
platform::PluginConfig BuildPluginConfig();

// The plug-in: one object per inserted instance. The same class in every deliverable; each format's glue
// wraps it.
class Oxlen final : public platform::IPlugAPIBase {
 public:
  explicit Oxlen(const platform::InstanceInfo& info);
  ~Oxlen() override;

  // Thread of the change (editor, host, audio or state thread); allocates nothing and never waits. Mirrors
  // linked left/right controls, keeps "Delta" and "Sidechain Listen" exclusive, marks the engine set-up dirty for
  // "OverSampling" and switches the A/B comparison for "Comparison slot" (in a recall or restore, whose values
  // stand as recalled, the recalled slot only becomes the active one).
  void OnParamChange(int paramIdx, platform::ParamChangeSource source, int sampleOffset) override;
  // Editor thread, every idle tick: repairs and sends the meter values, and lets "Plugin Scale" follow the
  // open editor's scale.
  void HandleIdleTick() override;
  void ProcessAudioBlock(const double* const* inputs, double* const* outputs, int frames) override;
  void ResetEngine() override;

  // The user's default preset: applies the file of slot 0 while slot 0 is current and every parameter still
  // has its default, storing values without OnParamChange and without telling the host. Run once by the
  // constructor; a file that cannot be used leaves the defaults.
  void LoadStartupUserPreset(std::uint32_t slot) noexcept;
  // Takes only "Plugin Scale" from the slot's user preset; the last step of every editor layout.
  void LoadEditorScaleFromSlot0(std::uint32_t slot) noexcept;

  // Editor thread: copy comparison slot A into B, or B into A. When the slot copied into is the selected one,
  // its copied entries become the parameter values at once. When the slot copied from is the current one, it
  // first takes the current values, so the copy carries what the user hears.
  void CopyComparisonAToB();
  void CopyComparisonBToA();

  // Shared with the engine: set on any thread by a change of "OverSampling", cleared by the audio thread.
  std::atomic<bool>& CoefficientsDirty() { return audioEngine.coefficientsDirty; }
  // Written by the audio thread, read and repaired by the idle tick; one whole double per element.
  std::span<std::atomic<double>> MeterReadoutValues() { return audioEngine.meterReadoutValues; }
  std::span<std::atomic<double>> MeterNeedleValues() { return audioEngine.meterNeedleValues; }
  // The engine's state, read-only (tests and tools).
  const engine::Engine& AudioEngine() const { return audioEngine; }

  // The A/B store: [slot][parameter index]; slot 0 is "A", slot 1 is "B". Read and written only while
  // comparisonGuard holds it.
  std::vector<std::vector<double>> comparisonSlots;
  int activeComparisonSlot = 0;
  // 0 until decided; StartupPresetBlocked when the user's default preset must not be applied; 1 once a block
  // has been processed.
  int startupPresetGuard = 0;
  // The engine's channel count: the larger of 2 and the connected outputs.
  int channelCount = 1;

  // The idle tick's meter rings and records (editor thread only): index 0 is the left channel, 1 the right.
  std::array<MeterQueue, 2> needleQueues{};
  std::array<MeterMessage, 2> needleMessages{{{LeftNeedleMeter, 1, 0, 0.0f}, {RightNeedleMeter, 1, 0, 0.0f}}};
  std::array<MeterQueue, 2> readoutQueues{};
  std::array<MeterMessage, 2> readoutMessages{{{LeftReadout, 1, 0, 0.0f}, {RightReadout, 1, 0, 0.0f}}};
  // The editor scale seen by the previous tick.
  float lastEditorScale = 1.0f;

 private:
  void SizeChannelState();
  void MirrorLinkedParam(int from, int to);
  void ExclusiveModeStep(int changed, int other);
  // Comparison store requests, served by whichever thread holds the store: a switch saves the current values
  // into the active slot and loads the new slot's entries; an adoption makes the slot the active one and stores no
  // value.
  static constexpr int kAdoptSlotRequest = 1 << 8;
  void SwitchComparisonSlot(int newSlot);
  void AdoptComparisonSlot(int newSlot);
  void PerformComparisonRequest(int request);
  void PerformComparisonSwitch(int newSlot);
  void SaveCurrentValuesIntoComparisonSlot(int slot);
  void CopyComparisonSlot(int from, int to);
  void PushMeterValue(double value, MeterMessage& record, MeterQueue& queue);
  void DrainMeterQueue(MeterQueue& queue);

  // Everything the audio engine remembers between samples and blocks.
  engine::Engine audioEngine;

  ComparisonStoreGuard comparisonGuard;
};

// The editor's two functions, which the constructor installs as editorFactory and editorLayout; the editor
// (editor/) defines them. CreateEditorWindow makes a new, empty editor at the scale "Plugin Scale" holds;
// LayoutEditor fills a new editor with its controls. Editor thread, at every opening.
std::unique_ptr<platform::IGraphics> CreateEditorWindow(Oxlen& plugin);
void LayoutEditor(Oxlen& plugin, platform::IGraphics& editor);

// Creates one plug-in object under the deliverable's InstanceCreationLock; none when no memory could be
// obtained. A failure inside the constructor leaves as an exception, with the memory returned.
Oxlen* CreatePluginInstance(const platform::InstanceInfo& info);

}  // namespace oxlen
