// The VST2 editor host: effEditGetRect, effEditOpen with the parent window, effEditIdle from the host's loop,
// effEditClose; the host callback hears the edits (audioMasterBeginEdit, audioMasterAutomate,
// audioMasterEndEdit) and the size requests (audioMasterSizeWindow).

#include <cstdint>
#include <cstring>
#include <mutex>

#include "platform/formats/vst2/Vst2Abi.h"
#include "tools/hosts/EditorHost.h"
#include "tools/hosts/Vst2Host.h"

namespace hosts {
namespace {

using namespace platform::vst2;

// Owns the loaded module and one AEffect and turns EditorHost calls into dispatcher opcodes;
// holding the module keeps the library loaded while the effect is in use.
class Vst2EditorHost final : public EditorHost {
 public:
  // user points back here before effOpen, so every callback from effOpen on reaches Answer; the
  // time info starts at 48 kHz, 120 bpm and 4/4, with only the tempo marked valid.
  Vst2EditorHost(std::unique_ptr<Vst2Module> module, AEffect* effect) : module_(std::move(module)), effect_(effect) {
    timeInfo_.sampleRate = 48000.0;
    timeInfo_.tempo = 120.0;
    timeInfo_.timeSigNumerator = 4;
    timeInfo_.timeSigDenominator = 4;
    timeInfo_.flags = kVstTempoValid;
    effect_->user = this;
    Dispatch(effOpen);
  }
  // The editor is closed before effClose, and both run before module_ releases the library.
  ~Vst2EditorHost() override {
    CloseEditor();
    Dispatch(effClose);
  }

  static std::intptr_t Callback(AEffect* effect, std::int32_t opcode, std::int32_t index, std::intptr_t value,
                                void* ptr, float opt) {
    // During the entry call the record is not ours yet: only the version question has an answer then.
    auto* host = effect != nullptr ? static_cast<Vst2EditorHost*>(effect->user) : nullptr;
    if (host == nullptr) return opcode == audioMasterVersion ? kVstVersion : 0;
    return host->Answer(opcode, index, value, ptr, opt);
  }

  const char* FormatName() const override { return "VST2"; }

  // An index outside 0..numParams-1 is refused without calling the plug-in; Parameter answers 0.0
  // for such an index.
  bool SetParameter(int paramIdx, double normalized) override {
    if (paramIdx < 0 || paramIdx >= effect_->numParams) return false;
    effect_->setParameter(effect_, paramIdx, static_cast<float>(normalized));
    return true;
  }
  double Parameter(int paramIdx) override {
    return paramIdx >= 0 && paramIdx < effect_->numParams
               ? static_cast<double>(effect_->getParameter(effect_, paramIdx))
               : 0.0;
  }
  int ParameterCount() override { return effect_->numParams; }

  // The plug-in fills in a pointer to its rectangle: with left 0, right 640, top 0 and bottom 480
  // the size is 640 x 480, and an empty or inverted rectangle gives false.
  bool EditorSize(int& width, int& height) override {
    if ((effect_->flags & effFlagsHasEditor) == 0) return false;
    ERect* rect = nullptr;
    Dispatch(effEditGetRect, 0, 0, &rect);
    if (rect == nullptr) return false;
    width = rect->right - rect->left;
    height = rect->bottom - rect->top;
    return width > 0 && height > 0;
  }
  // A second open while one is open is refused, and open_ records only whether effEditOpen
  // answered non-zero.
  bool OpenEditor(std::uintptr_t parentWindow) override {
    if (open_ || (effect_->flags & effFlagsHasEditor) == 0) return false;
    open_ = Dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(parentWindow)) != 0;
    return open_;
  }
  void CloseEditor() override {
    if (!open_) return;
    Dispatch(effEditClose);
    open_ = false;
  }
  bool EditorOpen() const override { return open_; }
  void Idle() override {
    if (open_) Dispatch(effEditIdle);
  }

  // Sample rate, then block size, then mains on, in that order; the answer says only whether
  // processReplacing is offered, because the calls run either way.
  bool StartProcessing(double sampleRate, int maxBlock) override {
    timeInfo_.sampleRate = sampleRate;
    Dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(sampleRate));
    Dispatch(effSetBlockSize, 0, maxBlock);
    Dispatch(effMainsChanged, 0, 1);
    return (effect_->flags & effFlagsCanReplacing) != 0;
  }
  void Process(const float* const* inputs, float* const* outputs, int frames) override {
    // The side-chain inputs carry the same sound, so that the detector hears it whatever its source.
    float* in[4] = {const_cast<float*>(inputs[0]), const_cast<float*>(inputs[1]), const_cast<float*>(inputs[0]),
                    const_cast<float*>(inputs[1])};
    effect_->processReplacing(effect_, in, const_cast<float**>(outputs), frames);
  }
  void StopProcessing() override { Dispatch(effMainsChanged, 0, 0); }

 private:
  std::intptr_t Dispatch(std::int32_t opcode, std::int32_t index = 0, std::intptr_t value = 0, void* ptr = nullptr,
                         float opt = 0.0f) {
    return effect_->dispatcher(effect_, opcode, index, value, ptr, opt);
  }

  // Begin and End report the parameter's current value read back from the plug-in, while Set
  // reports the value the plug-in passes in opt; a size request carries the width in index and the
  // height in value.
  std::intptr_t Answer(std::int32_t opcode, std::int32_t index, std::intptr_t value, void* ptr, float opt) {
    switch (opcode) {
      case audioMasterVersion:
        return kVstVersion;
      case audioMasterGetTime:
        // The plug-in gets a pointer into this object, valid while the host lives; StartProcessing
        // updates its sample rate.
        return reinterpret_cast<std::intptr_t>(&timeInfo_);
      case audioMasterGetSampleRate:
        return static_cast<std::intptr_t>(timeInfo_.sampleRate);
      case audioMasterBeginEdit:
        if (calls.edit) calls.edit(EditStep::Begin, index, Parameter(index));
        return 1;
      case audioMasterAutomate:
        if (calls.edit) calls.edit(EditStep::Set, index, static_cast<double>(opt));
        return 1;
      case audioMasterEndEdit:
        if (calls.edit) calls.edit(EditStep::End, index, Parameter(index));
        return 1;
      case audioMasterSizeWindow:
        return calls.resize && calls.resize(index, static_cast<int>(value)) ? 1 : 0;
      case audioMasterGetProductString:
        if (ptr != nullptr) std::strcpy(static_cast<char*>(ptr), "oxlen-editor");
        return ptr != nullptr ? 1 : 0;
      // Only sendVstTimeInfo and sizeWindow are claimed; any other question, or a null string,
      // answers 0.
      case audioMasterCanDo: {
        const char* what = static_cast<const char*>(ptr);
        return what != nullptr && (std::strcmp(what, "sendVstTimeInfo") == 0 || std::strcmp(what, "sizeWindow") == 0)
                   ? 1
                   : 0;
      }
      default:
        return 0;
    }
  }

  std::unique_ptr<Vst2Module> module_;
  AEffect* effect_;
  VstTimeInfo timeInfo_{};
  bool open_ = false;
};

}  // namespace

// The first entry point name is tried, then the second; the effect must carry the VST2 magic
// before a host is built around it, and the constructor then sends effOpen.
std::unique_ptr<EditorHost> LoadVst2EditorHost(const std::string& path, std::string& error) {
  auto module = Vst2Module::Load(path, error);
  if (!module) return nullptr;
  EntryProc entry = module->Entry(kEntryPointNames[0]);
  if (entry == nullptr) entry = module->Entry(kEntryPointNames[1]);
  AEffect* effect = entry != nullptr ? entry(&Vst2EditorHost::Callback) : nullptr;
  if (effect == nullptr || effect->magic != kEffectMagic) {
    error = path + ": no VST2 effect came from its entry point";
    return nullptr;
  }
  return std::make_unique<Vst2EditorHost>(std::move(module), effect);
}

}  // namespace hosts
