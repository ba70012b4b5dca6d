#pragma once

#include <array>
#include <atomic>
#include <memory>
#include <vector>

#include "platform/IPlugAPIBase.h"
#include "platform/formats/vst3/Vst3Abi.h"
#include "platform/formats/vst3/Vst3View.h"

namespace platform::vst3 {

// IComponent with its state calls under names of their own: the edit controller has state calls of the same
// signature that must behave differently.
class ComponentInterface : public IComponent {
 public:
  tresult OXLEN_VST3_CALL setState(IBStream* state) final { return ReadComponentState(state); }
  tresult OXLEN_VST3_CALL getState(IBStream* state) final { return WriteComponentState(state); }

 protected:
  ~ComponentInterface() = default;
  virtual tresult ReadComponentState(IBStream* state) = 0;
  virtual tresult WriteComponentState(IBStream* state) = 0;
};

// IEditController of an effect that is its own controller: the component state already holds everything, so
// the controller's own state is empty (nothing written, nothing read).
class ControllerInterface : public IEditController {
 public:
  tresult OXLEN_VST3_CALL setComponentState(IBStream*) final { return kResultOk; }
  tresult OXLEN_VST3_CALL setState(IBStream*) final { return kResultOk; }
  tresult OXLEN_VST3_CALL getState(IBStream*) final { return kResultOk; }

 protected:
  ~ControllerInterface() = default;
};

// A plug-in object as a VST3 effect whose component is also its own edit controller. Buses: a main input, an
// auxiliary side-chain input (when a channel configuration has side-chain channels) that is inactive by
// default, and one output; their mono or stereo arrangements follow the plug-in's channel configurations.
// Parameters: the plug-in's parameters under their indices, then the host bypass "Bypass".
//
// The editor: createView("editor") gives an EditorView; edits made in it reach the host through the component
// handler (beginEdit, performEdit, endEdit), size requests through the view's plug-in frame.
//
// Threads: process() on the audio thread; host changes arrive inside it and reach OnParamChange there (only the
// last point of each changed parameter in a block counts). Set-up, bus and state calls on the host's thread,
// never during process(). Controller and view calls on the host's editor thread.
class SingleComponentEffect final : public ComponentInterface,
                                    public IAudioProcessor,
                                    public IProcessContextRequirements,
                                    public ControllerInterface,
                                    private IEditorHost {
 public:
  // The bypass parameter's identifier ("bpas"), apart from the plug-in's indices.
  static constexpr ParamID kBypassParamId = 0x62706173;

  // Takes one reference (the creator's).
  explicit SingleComponentEffect(std::unique_ptr<IPlugAPIBase> plugin);
  SingleComponentEffect(const SingleComponentEffect&) = delete;
  SingleComponentEffect& operator=(const SingleComponentEffect&) = delete;

  // FUnknown
  tresult OXLEN_VST3_CALL queryInterface(const TUID interfaceId, void** obj) override;
  uint32 OXLEN_VST3_CALL addRef() override;
  uint32 OXLEN_VST3_CALL release() override;

  // IPluginBase (component and controller alike)
  tresult OXLEN_VST3_CALL initialize(FUnknown* context) override;
  tresult OXLEN_VST3_CALL terminate() override;

  // IComponent
  tresult OXLEN_VST3_CALL getControllerClassId(TUID classId) override;
  tresult OXLEN_VST3_CALL setIoMode(IoMode mode) override;
  int32 OXLEN_VST3_CALL getBusCount(MediaType type, BusDirection dir) override;
  tresult OXLEN_VST3_CALL getBusInfo(MediaType type, BusDirection dir, int32 index, BusInfo& bus) override;
  tresult OXLEN_VST3_CALL getRoutingInfo(RoutingInfo& inInfo, RoutingInfo& outInfo) override;
  tresult OXLEN_VST3_CALL activateBus(MediaType type, BusDirection dir, int32 index, TBool state) override;
  tresult OXLEN_VST3_CALL setActive(TBool state) override;

  // IAudioProcessor
  tresult OXLEN_VST3_CALL setBusArrangements(SpeakerArrangement* inputs, int32 numIns, SpeakerArrangement* outputs,
                                             int32 numOuts) override;
  tresult OXLEN_VST3_CALL getBusArrangement(BusDirection dir, int32 index, SpeakerArrangement& arr) override;
  tresult OXLEN_VST3_CALL canProcessSampleSize(int32 symbolicSampleSize) override;
  uint32 OXLEN_VST3_CALL getLatencySamples() override;
  tresult OXLEN_VST3_CALL setupProcessing(ProcessSetup& setup) override;
  tresult OXLEN_VST3_CALL setProcessing(TBool state) override;
  tresult OXLEN_VST3_CALL process(ProcessData& data) override;
  uint32 OXLEN_VST3_CALL getTailSamples() override;

  // IProcessContextRequirements: the tempo, for the tempo-synced release.
  uint32 OXLEN_VST3_CALL getProcessContextRequirements() override;

  // IEditController
  int32 OXLEN_VST3_CALL getParameterCount() override;
  tresult OXLEN_VST3_CALL getParameterInfo(int32 paramIndex, ParameterInfo& info) override;
  tresult OXLEN_VST3_CALL getParamStringByValue(ParamID id, ParamValue valueNormalized, String128 string) override;
  tresult OXLEN_VST3_CALL getParamValueByString(ParamID id, TChar* string, ParamValue& valueNormalized) override;
  ParamValue OXLEN_VST3_CALL normalizedParamToPlain(ParamID id, ParamValue valueNormalized) override;
  ParamValue OXLEN_VST3_CALL plainParamToNormalized(ParamID id, ParamValue plainValue) override;
  ParamValue OXLEN_VST3_CALL getParamNormalized(ParamID id) override;
  tresult OXLEN_VST3_CALL setParamNormalized(ParamID id, ParamValue value) override;
  tresult OXLEN_VST3_CALL setComponentHandler(IComponentHandler* handler) override;
  IPlugView* OXLEN_VST3_CALL createView(FIDString name) override;

 private:
  struct Bus {
    int channels = 0;
    bool active = false;
  };

  static constexpr int32 kStateReadPiece = 128;
  static constexpr int kMaxStateBytes = 1 << 20;

  ~SingleComponentEffect();

  tresult ReadComponentState(IBStream* state) override;
  tresult WriteComponentState(IBStream* state) override;

  Bus* BusAt(MediaType type, BusDirection dir, int32 index);
  int InputBusCount() const { return sidechainFirstChannel_ < maxInputChannels_ ? 2 : 1; }
  // Marks the plug-in's channels connected from the buses' arrangements and activations.
  void UpdateConnectedChannels();
  IParam* ParamFromId(ParamID id);
  void ApplyParameterChanges(IParameterChanges* changes);
  // IEditorHost (editor thread): an edit made in the editor, told to the host's component handler; the
  // editor's wish for another size, asked of the frame of the view that shows it.
  void InformHostOfParamEdit(ParamEditStep step, int paramIdx, double normalized) override;
  bool ResizeHostWindow(int pixelWidth, int pixelHeight) override;
  template <typename Sample>
  void ProcessSamples(ProcessData& data);
  // One piece of audio in double precision: through the plug-in, or copied through while bypassed.
  void RunBlock(const double* const* inputs, double* const* outputs, int frames);

  std::atomic<uint32> refCount_{1};
  std::unique_ptr<IPlugAPIBase> plugin_;
  IComponentHandler* componentHandler_ = nullptr;
  EditorView* openView_ = nullptr;  // the view whose editor is open; set and cleared by the view
  std::atomic<bool> bypassed_{false};

  int maxInputChannels_ = 0;
  int maxOutputChannels_ = 0;
  int sidechainFirstChannel_ = 0;  // plug-in input channel of the side-chain bus's first channel
  int maxSidechainChannels_ = 0;
  std::array<Bus, 2> inputBuses_{};  // main, side chain
  Bus outputBus_{};

  // Double-precision copies of the host's buffers for 32-bit processing and for inputs that share memory with
  // outputs; sized when the host sets up processing.
  int conversionCapacity_ = 0;
  std::vector<double> conversionBuffers_;
};

}  // namespace platform::vst3
