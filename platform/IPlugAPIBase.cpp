#include "platform/IPlugAPIBase.h"

#include <algorithm>

namespace platform {

IPlugAPIBase::IPlugAPIBase(const InstanceInfo& info, const PluginConfig& config)
    : IPluginBase(config),
      IPlugProcessor(config),
      info_(info),
      editorThread_(std::this_thread::get_id()),
      idleTimer_([this] { OnIdleTimerTick(); }) {
  idleTimer_.Start();
}

IPlugAPIBase::~IPlugAPIBase() { idleTimer_.Stop(); }

void IPlugAPIBase::HandleIdleTick() {}

void IPlugAPIBase::OnIdleTimerTick() {
  DrainParamChangeQueue();
  if (controlRefreshPending_.exchange(false)) ShowAllParamValues();
  HandleIdleTick();
}

void IPlugAPIBase::DrainParamChangeQueue() {
  // At most one ring's worth per tick, so pushes arriving meanwhile cannot keep the tick busy.
  ParamChangeRecord record;
  for (std::size_t n = 0; n < ParamChangeQueue::kCapacity && paramChangesToEditor_.TryPop(record); ++n) {
    const IParam* param = ParamAt(record.paramIdx);
    if (param == nullptr) continue;
    if (openEditor_) openEditor_->ShowParamValue(record.paramIdx, param->ToNormalized(record.value));
    OnParamChangeUI(record.paramIdx, ParamChangeSource::Host);
  }
}

void IPlugAPIBase::ForwardHostChangeToEditor(int paramIdx) {
  if (!hostChangesThroughQueue_.load()) return;
  const IParam* param = ParamAt(paramIdx);
  if (param == nullptr) return;
  // A change that finds the ring full is not lost: the next tick shows every parameter as it stands then.
  if (!paramChangesToEditor_.TryPush({paramIdx, param->Value()})) controlRefreshPending_.store(true);
}

namespace {

// The scale limits that keep an editor of the design size within the configured pixel limits (0 where none is
// set leaves the editor's own limit).
void LimitEditorScale(IGraphics& editor, const IPluginBase& plugin) {
  if (plugin.EditorWidth() <= 0 || plugin.EditorHeight() <= 0) return;
  const auto ratio = [](int limit, int size) { return static_cast<float>(limit) / static_cast<float>(size); };
  float minScale = editor.MinScale();
  float maxScale = editor.MaxScale();
  if (plugin.MinEditorWidth() > 0 && plugin.MinEditorHeight() > 0) {
    minScale = std::max(ratio(plugin.MinEditorWidth(), plugin.EditorWidth()),
                        ratio(plugin.MinEditorHeight(), plugin.EditorHeight()));
  }
  if (plugin.MaxEditorWidth() > 0 && plugin.MaxEditorHeight() > 0) {
    maxScale = std::min(ratio(plugin.MaxEditorWidth(), plugin.EditorWidth()),
                        ratio(plugin.MaxEditorHeight(), plugin.EditorHeight()));
  }
  if (minScale <= maxScale) editor.SetScaleLimits(minScale, maxScale);
}

}  // namespace

IGraphics* IPlugAPIBase::OpenEditor(void* parentWindow) {
  if (openEditor_) return openEditor_.get();
  if (!editorFactory) return nullptr;
  // Hosts may open and idle the editor on a thread other than the one that made the plug-in (a host's editor
  // event loop): the controls belong to the thread that shows them, and so do the idle timer's ticks, which touch
  // them. A tick running elsewhere ends first.
  idleTimer_.HoldForThisThread();
  BindEditorThreadToCurrent();
  openEditor_ = editorFactory();
  if (!openEditor_) {
    idleTimer_.ReleaseAfter([] {});
    return nullptr;
  }
  openEditor_->SetOwningPlugin(this);
  openEditor_->idleTick = [this] { idleTimer_.Tick(); };
  LimitEditorScale(*openEditor_, *this);
  if (editorWasClosed_) {
    openEditor_->ResizeEditor(rememberedSize_.width, rememberedSize_.height, rememberedSize_.drawScale);
  }
  if (parentWindow != nullptr) {
    editorWindow_ = IEditorWindow::Open(parentWindow, *openEditor_, editorKeys_);
    if (!editorWindow_) {
      idleTimer_.ReleaseAfter([this] { openEditor_.reset(); });
      return nullptr;
    }
  }
  openEditor_->hostWindowResize = [this](int width, int height) { FollowEditorSize(width, height); };
  if (editorLayout) editorLayout(*openEditor_);
  ShowAllParamValues();
  return openEditor_.get();
}

void IPlugAPIBase::FollowEditorSize(int pixelWidth, int pixelHeight) {
  if (editorHost_ != nullptr) editorHost_->ResizeHostWindow(pixelWidth, pixelHeight);
  // Whether or not the host followed (it resizes the window itself in VST3), the window takes the editor's size.
  if (editorWindow_ && (editorWindow_->PixelWidth() != pixelWidth || editorWindow_->PixelHeight() != pixelHeight)) {
    editorWindow_->SetPixelSize(pixelWidth, pixelHeight);
  }
}

void IPlugAPIBase::EditorIdle(EventLook look) {
  if (editorWindow_) {
    editorWindow_->Pump(look);
    // A size changed without the size grip (a resize in the layout or an action) reaches the host here.
    if (openEditor_) {
      const int width = EditorPixelWidth(*openEditor_);
      const int height = EditorPixelHeight(*openEditor_);
      if (editorWindow_->PixelWidth() != width || editorWindow_->PixelHeight() != height) {
        FollowEditorSize(width, height);
      }
    }
  }
  HostIdleTick();
}

void IPlugAPIBase::HostIdleTick() { idleTimer_.HostIdle(); }

void IPlugAPIBase::EditorPixelSize(int& width, int& height) {
  if (openEditor_) {
    width = EditorPixelWidth(*openEditor_);
    height = EditorPixelHeight(*openEditor_);
    return;
  }
  // The size an opening would give: the factory's editor with the remembered size, without a layout.
  std::unique_ptr<IGraphics> next = editorFactory ? editorFactory() : nullptr;
  if (!next) {
    width = EditorWidth();
    height = EditorHeight();
    return;
  }
  LimitEditorScale(*next, *this);
  if (editorWasClosed_) next->ResizeEditor(rememberedSize_.width, rememberedSize_.height, rememberedSize_.drawScale);
  width = EditorPixelWidth(*next);
  height = EditorPixelHeight(*next);
}

void IPlugAPIBase::SetEditorPixelSize(int width, int height) {
  if (editorWindow_) editorWindow_->SetPixelSize(width, height);
}

bool IPlugAPIBase::OnHostKeyDown(const IKeyPress& key) {
  if (!openEditor_) return false;
  if (editorWindow_) return editorWindow_->OnHostKey(key);
  return openEditor_->OnKeyDown(openEditor_->LastMouseDownX(), openEditor_->LastMouseDownY(), key);
}

void IPlugAPIBase::CloseEditor() {
  if (!openEditor_) return;
  rememberedSize_ = {openEditor_->Width(), openEditor_->Height(), openEditor_->DrawScale()};
  editorWasClosed_ = true;
  // A text entry still open hands over its text as when the focus goes elsewhere, while its control, the editor
  // and its window are all still there.
  openEditor_->OnKeyboardFocusLost();
  openEditor_->ReleaseEditorMouseCapture();  // a gesture still under way ends before its editor goes
  // No tick runs while the editor goes; afterwards ticks run where the format gives them again.
  idleTimer_.ReleaseAfter([this] {
    editorWindow_.reset();
    openEditor_.reset();
  });
}

void IPlugAPIBase::ShowAllParamValues() {
  if (!openEditor_) return;
  for (int i = 0; i < NParams(); ++i) openEditor_->ShowParamValue(i, ParamAt(i)->NormalizedValue());
}

void IPlugAPIBase::RefreshAllParamControls() {
  if (!OnEditorThread()) {
    controlRefreshPending_.store(true);
    return;
  }
  ShowAllParamValues();
}

void IPlugAPIBase::SendParamValueToControls(int paramIdx, double value, bool normalized) {
  const IParam* param = ParamAt(paramIdx);
  if (param == nullptr) return;
  if (!OnEditorThread()) {
    controlRefreshPending_.store(true);
    return;
  }
  if (openEditor_) openEditor_->ShowParamValue(paramIdx, normalized ? value : param->ToNormalized(value));
  OnParamChangeUI(paramIdx, ParamChangeSource::Delegate);
}

void IPlugAPIBase::SendMessageToControl(int tag, int messageKind, int dataSize, const void* data) {
  if (!OnEditorThread() || !openEditor_) return;
  openEditor_->SendMessageToControl(tag, messageKind, dataSize, data);
}

void IPlugAPIBase::SetParameterValueFromUI(int paramIdx, double value) {
  IParam* param = ParamAt(paramIdx);
  if (param == nullptr) return;
  param->StoreValue(value);
  const double normalized = param->NormalizedValue();
  InformHost(ParamEditStep::Begin, paramIdx, normalized);
  InformHost(ParamEditStep::Set, paramIdx, normalized);
  InformHost(ParamEditStep::End, paramIdx, normalized);
  OnParamChange(paramIdx, ParamChangeSource::UI, 0);
}

void IPlugAPIBase::BeginInformHostOfParamChangeFromUI(int paramIdx) {
  const IParam* param = ParamAt(paramIdx);
  if (param != nullptr) InformHost(ParamEditStep::Begin, paramIdx, param->NormalizedValue());
}

void IPlugAPIBase::SendParameterValueFromUI(int paramIdx, double value) {
  IParam* param = ParamAt(paramIdx);
  if (param == nullptr) return;
  param->StoreValue(value);
  InformHost(ParamEditStep::Set, paramIdx, param->NormalizedValue());
  OnParamChange(paramIdx, ParamChangeSource::UI, 0);
}

void IPlugAPIBase::EndInformHostOfParamChangeFromUI(int paramIdx) {
  const IParam* param = ParamAt(paramIdx);
  if (param != nullptr) InformHost(ParamEditStep::End, paramIdx, param->NormalizedValue());
}

void IPlugAPIBase::InformHost(ParamEditStep step, int paramIdx, double normalized) {
  if (editorHost_ != nullptr) editorHost_->InformHostOfParamEdit(step, paramIdx, normalized);
}

}  // namespace platform
