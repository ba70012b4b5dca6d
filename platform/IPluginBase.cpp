#include "platform/IPluginBase.h"

namespace platform {

IPluginBase::IPluginBase(const PluginConfig& config)
    : presetTable(static_cast<std::size_t>(config.presetCount)),
      paramCount_(config.paramCount),
      paramTable_(std::make_unique<IParam[]>(static_cast<std::size_t>(config.paramCount))),
      pluginName_(config.pluginName),
      productName_(config.productName),
      makerName_(config.makerName),
      version_(config.version),
      uniqueId_(config.uniqueId),
      makerId_(config.makerId),
      latency_(config.latency),
      stateChunks_(config.stateChunks),
      editorWidth_(config.editorWidth),
      editorHeight_(config.editorHeight) {
  for (int i = 0; i < paramCount_; ++i) paramTable_[static_cast<std::size_t>(i)].SetDeclarationCounter(&declarationsMade_);
  for (PresetSlot& slot : presetTable) slot.values.assign(static_cast<std::size_t>(paramCount_), 0.0);
}

IPluginBase::~IPluginBase() = default;

void IPluginBase::OnParamChange(int, ParamChangeSource, int) {}

IParam* IPluginBase::ParamAt(int paramIdx) {
  if (paramIdx < 0 || paramIdx >= paramCount_) return nullptr;
  return &paramTable_[static_cast<std::size_t>(paramIdx)];
}

const IParam* IPluginBase::ParamAt(int paramIdx) const {
  if (paramIdx < 0 || paramIdx >= paramCount_) return nullptr;
  return &paramTable_[static_cast<std::size_t>(paramIdx)];
}

void IPluginBase::StoreParamValue(int paramIdx, double value) {
  if (IParam* param = ParamAt(paramIdx)) param->StoreValue(value);
}

void IPluginBase::NotifyAllParamsChanged(ParamChangeSource source) {
  for (int i = 0; i < paramCount_; ++i) OnParamChange(i, source, 0);
}

void IPluginBase::SetParameterValueFromHost(int paramIdx, double value) {
  IParam* param = ParamAt(paramIdx);
  if (param == nullptr) return;
  param->StoreValue(value);
  OnParamChange(paramIdx, ParamChangeSource::Host, 0);
}

void IPluginBase::SetParameterNormalizedFromHost(int paramIdx, double normalized) {
  const IParam* param = ParamAt(paramIdx);
  if (param == nullptr) return;
  SetParameterValueFromHost(paramIdx, param->FromNormalized(normalized));
}

}  // namespace platform
