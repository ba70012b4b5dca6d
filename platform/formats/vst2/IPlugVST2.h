#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/ByteChunk.h"
#include "platform/IPlugAPIBase.h"
#include "platform/PluginConfig.h"
#include "platform/formats/vst2/Vst2Abi.h"

namespace platform {

// The VST2 glue around one plug-in object: it owns the object, publishes the effect record the host talks to,
// and translates the host's calls into the plug-in base's operations. effClose destroys the glue and the object.
//
// The editor opens in the parent window of effEditOpen (an editor already open moves there), runs from
// effEditIdle (events, frames and the idle timer's tick), tells the host of edits (audioMasterBeginEdit,
// audioMasterAutomate, audioMasterEndEdit) and asks for its window size (audioMasterSizeWindow); effEditGetRect
// gives its current size. Keys reach it from its window, or from the host through effEditKeyDown; those it does
// not use go back to the host.
class IPlugVST2 : private IEditorHost {
 public:
  IPlugVST2(std::unique_ptr<IPlugAPIBase> plugin, vst2::HostCallback host, const PluginConfig& config);
  ~IPlugVST2();
  IPlugVST2(const IPlugVST2&) = delete;
  IPlugVST2& operator=(const IPlugVST2&) = delete;

  vst2::AEffect* Effect() { return &effect_; }
  IPlugAPIBase& Plugin() { return *plugin_; }

  // The record's version field: (major x 100 + minor) x 100 + patch of a 0xMMMMmmpp version.
  static std::int32_t VersionNumber(std::int32_t packedVersion);

 private:
  static IPlugVST2* FromEffect(vst2::AEffect* effect);
  static std::intptr_t DispatcherEntry(vst2::AEffect* effect, std::int32_t opcode, std::int32_t index,
                                       std::intptr_t value, void* ptr, float opt);
  static void SetParameterEntry(vst2::AEffect* effect, std::int32_t index, float value);
  static float GetParameterEntry(vst2::AEffect* effect, std::int32_t index);
  static void ProcessReplacingEntry(vst2::AEffect* effect, float** inputs, float** outputs, std::int32_t frames);
  static void ProcessDoubleReplacingEntry(vst2::AEffect* effect, double** inputs, double** outputs,
                                          std::int32_t frames);

  std::intptr_t Dispatch(std::int32_t opcode, std::int32_t index, std::intptr_t value, void* ptr, float opt);
  std::intptr_t HostCall(std::int32_t opcode, std::int32_t index, std::intptr_t value, void* ptr, float opt);

  // Host thread, while the plug-in is off: sizes the float conversion buffers and the scratch buffers.
  // False (nothing changed) for a block size the processor refuses.
  bool SetBlockSize(std::intptr_t frames);
  void ProcessFloat(float** inputs, float** outputs, int frames);
  void ProcessDouble(double** inputs, double** outputs, int frames);
  // Processes in pieces of the block size, the inputs read from copies; 32-bit outputs are converted back.
  template <typename Sample>
  void ProcessThroughCopies(Sample** inputs, Sample** outputs, int frames);
  void ReadHostTempo();
  bool SetSpeakerArrangement(const vst2::VstSpeakerArrangement* inputs, const vst2::VstSpeakerArrangement* outputs);
  bool FillPinProperties(ChannelDirection direction, int index, vst2::VstPinProperties* pin) const;
  void InformHostOfParamEdit(ParamEditStep step, int paramIdx, double normalized) override;
  bool ResizeHostWindow(int pixelWidth, int pixelHeight) override;
  std::intptr_t EditorKeyDown(std::int32_t character, std::intptr_t virtualKey, float modifiers);
  void SetProgramName(const char* name);

  // Chunks, only when a host asks (none are announced): an 8-byte header, then the values of the current
  // program, or the records of all slots for a bank.
  enum class ChunkKind { Bank, Program };
  static constexpr std::int32_t kChunkMagic = 0x70666674;
  static constexpr std::int32_t kChunkVersion = 0x00010000;
  // Far above any chunk of ours (a bank of 40 slots is under 25 KB); a larger one is refused unread.
  static constexpr std::intptr_t kMaxChunkBytes = 1 << 20;
  // The bytes stay valid until the buffer of that kind is used again.
  std::intptr_t GetChunk(ChunkKind kind, void** data);
  bool SetChunk(ChunkKind kind, const void* data, std::intptr_t size);

  std::unique_ptr<IPlugAPIBase> plugin_;
  vst2::HostCallback host_;
  vst2::AEffect effect_{};

  // Float to double conversion: one block of every channel, sized by effSetBlockSize.
  int conversionFrames_ = 0;
  std::vector<double> conversion_;
  std::vector<double*> inputPointers_;
  std::vector<double*> outputPointers_;

  vst2::ERect editorRect_{};  // what effEditGetRect hands out
  ByteChunk bankChunk_;
  ByteChunk programChunk_;
};

}  // namespace platform
