// The editor host of our AAX model: the effect's GUI object made by its registered create procedure,
// initialised with the effect, given a view container that answers size requests, its contents created in the
// parent window, and its timer woken from the host's loop. Edits arrive at the host's automation as touch, set
// and release requests.

#include <cstdint>
#include <string>

#include "platform/formats/aax/AaxInterfaces.h"
#include "tools/hosts/AaxHost.h"
#include "tools/hosts/EditorHost.h"

namespace hosts {
namespace {

class AaxEditorHost final : public EditorHost, private aax::IAaxViewContainer {
 public:
  AaxEditorHost(std::unique_ptr<AaxModule> module, std::unique_ptr<AaxInstance> instance, aax::IAaxEffectGui* gui)
      : module_(std::move(module)), instance_(std::move(instance)), gui_(gui) {
    gui_->SetViewContainer(this);
  }
  ~AaxEditorHost() override {
    CloseEditor();
    gui_->SetViewContainer(nullptr);
    gui_->Release();
    instance_.reset();
  }

  const char* FormatName() const override { return "AAX"; }

  // Host parameter 0 is the bypass; the plug-in's parameters follow it.
  std::string IdOf(int paramIdx) {
    char id[64] = {};
    if (paramIdx < 0 || instance_->Effect().GetParameterIdFromIndex(paramIdx + 1, id, sizeof id) != aax::AAX_SUCCESS) {
      return {};
    }
    return id;
  }
  int ParameterCount() override {
    std::int32_t count = 0;
    instance_->Effect().GetNumberOfParameters(&count);
    return count > 0 ? count - 1 : 0;
  }
  bool SetParameter(int paramIdx, double normalized) override {
    const std::string id = IdOf(paramIdx);
    return !id.empty() && instance_->SetParameter(id, normalized) == aax::AAX_SUCCESS;
  }
  double Parameter(int paramIdx) override {
    const std::string id = IdOf(paramIdx);
    return id.empty() ? 0.0 : instance_->ParameterValue(id);
  }

  bool EditorSize(int& width, int& height) override {
    std::int32_t w = 0;
    std::int32_t h = 0;
    if (gui_->GetViewSize(&w, &h) != aax::AAX_SUCCESS) return false;
    width = w;
    height = h;
    return w > 0 && h > 0;
  }
  bool OpenEditor(std::uintptr_t parentWindow) override {
    if (open_) return false;
    open_ = gui_->CreateViewContents(reinterpret_cast<void*>(parentWindow)) == aax::AAX_SUCCESS;
    return open_;
  }
  void CloseEditor() override {
    if (!open_) return;
    gui_->DeleteViewContents();
    open_ = false;
    ReportAutomation();
  }
  bool EditorOpen() const override { return open_; }
  void Idle() override {
    if (open_) gui_->TimerWakeup();
    ReportAutomation();
  }

  bool StartProcessing(double, int maxBlock) override { return maxBlock > 0; }
  void Process(const float* const* inputs, float* const* outputs, int frames) override {
    // The key input carries the same sound, so that the detector hears it whatever its source.
    instance_->Render(inputs, inputs[0], outputs, frames);
  }
  void StopProcessing() override {}

 private:
  aax::AAX_Result SetViewSize(std::int32_t width, std::int32_t height) override {
    return calls.resize && calls.resize(width, height) ? aax::AAX_SUCCESS : aax::AaxErrorInvalidArgument;
  }

  // The automation requests that arrived since the last report, by the plug-in's parameter index.
  void ReportAutomation() {
    auto& events = instance_->automationEvents;
    for (; reported_ < events.size(); ++reported_) {
      const AutomationEvent& event = events[reported_];
      int index = -1;
      for (int i = 0; i < ParameterCount() && index < 0; ++i) {
        if (IdOf(i) == event.parameterId) index = i;
      }
      if (index < 0 || !calls.edit) continue;
      const EditStep step = event.kind == AutomationEvent::Kind::Touch ? EditStep::Begin
                            : event.kind == AutomationEvent::Kind::Set ? EditStep::Set
                                                                       : EditStep::End;
      calls.edit(step, index, step == EditStep::Set ? event.normalizedValue : Parameter(index));
    }
  }

  std::unique_ptr<AaxModule> module_;
  std::unique_ptr<AaxInstance> instance_;
  aax::IAaxEffectGui* gui_;
  bool open_ = false;
  std::size_t reported_ = 0;
};

}  // namespace

std::unique_ptr<EditorHost> LoadAaxEditorHost(const std::string& path, std::string& error) {
  auto module = AaxModule::Load(path, error);
  if (!module) return nullptr;
  const Registration& registration = module->Register();
  if (registration.effects.empty()) {
    error = path + ": the module registered no effect";
    return nullptr;
  }
  const RecordedEffect& effect = registration.effects.front();
  InstanceSetup setup;
  setup.stem = aax::AaxStemFormat::Stereo;
  auto instance = std::make_unique<AaxInstance>(effect, setup);
  if (!instance->Valid()) {
    error = path + ": " + instance->Error();
    return nullptr;
  }
  const aax::AaxCreateProc createGui = effect.CreateProc(aax::AaxProcKind::EffectGui);
  auto* gui = createGui != nullptr ? static_cast<aax::IAaxEffectGui*>(createGui()) : nullptr;
  if (gui == nullptr) {
    error = path + ": the effect has no GUI";
    return nullptr;
  }
  if (gui->Initialize(&instance->Effect()) != aax::AAX_SUCCESS) {
    gui->Release();
    error = path + ": the GUI did not take the effect";
    return nullptr;
  }
  return std::make_unique<AaxEditorHost>(std::move(module), std::move(instance), gui);
}

}  // namespace hosts
