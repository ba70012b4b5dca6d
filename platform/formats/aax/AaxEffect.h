#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "platform/IPlugAPIBase.h"
#include "platform/formats/aax/AaxInterfaces.h"
#include "platform/formats/aax/AaxModule.h"

namespace platform::aax {

// The effect-parameters object of one instance: wraps a plug-in object and answers the host for it. Host
// parameters exist from Initialize on: "Master Bypass" (identifier "MasterBypassID") and one per parameter
// index, identified by the decimal text of the index plus 1 ("1" to "44"). The one chunk carries the
// ParamState under the plug-in's unique identifier.
class AaxEffect final : public AaxHostedObject<IAaxEffectParameters> {
 public:
  static constexpr const char* kBypassId = "MasterBypassID";
  static constexpr const char* kBypassName = "Master Bypass";
  // The longest piece the engine is handed at once; the host's blocks are cut into pieces of at most this.
  static constexpr int kRenderPiece = 4096;
  // The input through which a key input reaches the engine.
  static constexpr int kSideChainInput = 2;

  explicit AaxEffect(std::unique_ptr<IPlugAPIBase> plugin);

  AAX_Result Initialize(IAaxController* controller) override;
  AAX_Result Uninitialize() override;
  AAX_Result ResetFieldData(std::int32_t field, void* data, std::int32_t byteSize) override;
  AAX_Result TimerWakeup() override;
  AAX_Result GetNumberOfChanges(std::int32_t* changes) override;

  AAX_Result GetNumberOfParameters(std::int32_t* count) override;
  AAX_Result GetParameterIdFromIndex(std::int32_t index, char* id, std::int32_t size) override;
  AAX_Result GetParameterName(const char* id, char* name, std::int32_t size) override;
  AAX_Result GetParameterNormalizedValue(const char* id, double* normalizedValue) override;
  AAX_Result SetParameterNormalizedValue(const char* id, double normalizedValue) override;
  AAX_Result UpdateParameterNormalizedValue(const char* id, double normalizedValue) override;
  AAX_Result GetParameterValueString(const char* id, char* text, std::int32_t size) override;
  AAX_Result GetParameterStringFromValue(const char* id, double normalizedValue, char* text,
                                         std::int32_t size) override;

  AAX_Result GetNumberOfChunks(std::int32_t* count) override;
  AAX_Result GetChunkIDFromIndex(std::int32_t index, AaxTypeId* chunkId) override;
  AAX_Result GetChunkSize(AaxTypeId chunkId, std::uint32_t* size) override;
  AAX_Result GetChunk(AaxTypeId chunkId, AaxPlugInChunk* chunk) override;
  AAX_Result SetChunk(AaxTypeId chunkId, const AaxPlugInChunk* chunk) override;
  AAX_Result CompareActiveChunk(const AaxPlugInChunk* chunk, bool* isEqual) override;

  // Audio thread: one block of the host.
  void RenderAudio(const AaxRenderInfo& info);

  IPlugAPIBase& Plugin() { return *plugin_; }
  // Editor thread: an edit made in the editor, told to the host's automation (touch, set, release); the GUI
  // object, which is the editor's host side, calls it.
  void TellHostOfEdit(ParamEditStep step, int paramIdx, double normalized);

 private:
  // A host parameter: the bypass, a parameter index, or none for an unknown identifier.
  struct HostParam {
    bool bypass = false;
    int paramIdx = -1;
    bool Known() const { return bypass || paramIdx >= 0; }
  };
  HostParam FindHostParam(const char* id) const;
  void TellHostOfValue(int paramIdx);
  void CopyThrough(const AaxRenderInfo& info, int offset, int frames);
  void RenderPiece(const AaxRenderInfo& info, int sideChainChannel, int offset, int frames);

  std::unique_ptr<IPlugAPIBase> plugin_;
  std::atomic<bool> initialized_{false};
  IAaxAutomationDelegate* automation_ = nullptr;
  IAaxTransport* transport_ = nullptr;
  int inputChannels_ = 0;
  int outputChannels_ = 0;
  std::atomic<bool> masterBypass_{false};
  std::atomic<std::int32_t> changeCount_{0};
  std::vector<double> renderBuffers_;  // (inputs + outputs) x kRenderPiece, float <-> double
};

// The processing procedure every component registers.
void ProcessAaxInstances(AaxRenderInfo* const instancesBegin[], const void* instancesEnd);

}  // namespace platform::aax
