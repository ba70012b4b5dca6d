#include "platform/IPlugAPIBase.h"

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
  if (const IParam* param = ParamAt(paramIdx)) paramChangesToEditor_.TryPush({paramIdx, param->Value()});
}

IGraphics* IPlugAPIBase::OpenEditor() {
  if (openEditor_) return openEditor_.get();
  if (!editorFactory) return nullptr;
  openEditor_ = editorFactory();
  if (!openEditor_) return nullptr;
  openEditor_->SetOwningPlugin(this);
  if (editorWasClosed_) {
    openEditor_->ResizeEditor(rememberedSize_.width, rememberedSize_.height, rememberedSize_.drawScale);
  }
  if (editorLayout) editorLayout(*openEditor_);
  ShowAllParamValues();
  return openEditor_.get();
}

void IPlugAPIBase::CloseEditor() {
  if (!openEditor_) return;
  rememberedSize_ = {openEditor_->Width(), openEditor_->Height(), openEditor_->DrawScale()};
  editorWasClosed_ = true;
  openEditor_->ReleaseEditorMouseCapture();  // a gesture still under way ends before its editor goes
  openEditor_.reset();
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
  if (!openEditor_ || !OnEditorThread()) return;
  openEditor_->SendMessageToControl(tag, messageKind, dataSize, data);
}

void IPlugAPIBase::SetParameterValueFromUI(int paramIdx, double value) {
  IParam* param = ParamAt(paramIdx);
  if (param == nullptr) return;
  param->StoreValue(value);
  if (informHostOfParamEdit) {
    const double normalized = param->NormalizedValue();
    informHostOfParamEdit(ParamEditStep::Begin, paramIdx, normalized);
    informHostOfParamEdit(ParamEditStep::Set, paramIdx, normalized);
    informHostOfParamEdit(ParamEditStep::End, paramIdx, normalized);
  }
  OnParamChange(paramIdx, ParamChangeSource::UI, 0);
}

void IPlugAPIBase::BeginInformHostOfParamChangeFromUI(int paramIdx) {
  const IParam* param = ParamAt(paramIdx);
  if (param != nullptr && informHostOfParamEdit) {
    informHostOfParamEdit(ParamEditStep::Begin, paramIdx, param->NormalizedValue());
  }
}

void IPlugAPIBase::SendParameterValueFromUI(int paramIdx, double value) {
  IParam* param = ParamAt(paramIdx);
  if (param == nullptr) return;
  param->StoreValue(value);
  if (informHostOfParamEdit) informHostOfParamEdit(ParamEditStep::Set, paramIdx, param->NormalizedValue());
  OnParamChange(paramIdx, ParamChangeSource::UI, 0);
}

void IPlugAPIBase::EndInformHostOfParamChangeFromUI(int paramIdx) {
  const IParam* param = ParamAt(paramIdx);
  if (param != nullptr && informHostOfParamEdit) {
    informHostOfParamEdit(ParamEditStep::End, paramIdx, param->NormalizedValue());
  }
}

}  // namespace platform
