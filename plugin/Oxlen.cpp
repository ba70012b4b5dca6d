#include "plugin/Oxlen.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <mutex>
#include <new>

#include "core/EngineSettingsMap.h"
#include "core/FactoryPresets.h"
#include "core/ParamTable.h"
#include "platform/InstanceCreationLock.h"

namespace oxlen {
namespace {

// The thirteen left/right pairs mirrored while "Link Channel Controls" is on. The side-chain inputs are not
// linked.
constexpr std::array<std::array<ParamIndex, 2>, 13> kLinkedParamPairs{{
    {LWetGain, RWetGain},
    {LThreshold, RThreshold},
    {LFeedBack, RFeedBack},
    {LAttack, RAttack},
    {LRelease, RRelease},
    {LSidechainFrequency, RSidechainFrequency},
    {LSidechainGain, RSidechainGain},
    {LBypass, RBypass},
    {LTriodePentode, RTriodePentode},
    {LAutoRelease, RAutoRelease},
    {LSyncRelease, RSyncRelease},
    {LSidechainCompensation, RSidechainCompensation},
    {LSidechainBlend, RSidechainBlend},
}};

// The partner of a linked parameter, or -1.
int LinkedPartner(int paramIdx) {
  for (const auto& [left, right] : kLinkedParamPairs) {
    if (paramIdx == left) return right;
    if (paramIdx == right) return left;
  }
  return -1;
}

// Pairs whose change refreshes the controls even while linking is off.
bool RefreshesWhenUnlinked(int paramIdx) {
  return paramIdx == LSyncRelease || paramIdx == RSyncRelease || paramIdx == LSidechainBlend ||
         paramIdx == RSidechainBlend;
}

// "OverSampling", "Delta" and "Plugin Scale" keep their values across A/B switches.
bool TakesPartInComparison(int paramIdx) {
  return paramIdx != OverSampling && paramIdx != Delta && paramIdx != PluginScale;
}

// A copy between comparison slots leaves out "Delta" and "Plugin Scale" (the "OverSampling" entries are never
// stored, so copying them changes nothing).
bool CopiedBetweenComparisonSlots(int paramIdx) { return paramIdx != Delta && paramIdx != PluginScale; }

}  // namespace

platform::PluginConfig BuildPluginConfig() {
  platform::PluginConfig config;
  config.paramCount = ParamCount;
  config.presetCount = PresetSlotCount;
  config.channelIOs = "  1-1   1.1-1   1.2-1   1.2-2   2.1-1   2.1-2   2-2   2.2-2";
  config.pluginName = "Qeb Oxlen";
  config.productName = "Qeb Oxlen";
  config.makerName = "Tellmarsh";
  config.version = 0x00010007;
  config.uniqueId = platform::FourCharCode("Qebz");
  config.makerId = platform::FourCharCode("TLMS");
  config.latency = 0;
  config.midiIn = false;
  config.midiOut = false;
  config.stateChunks = false;
  config.pluginType = 0;
  config.hasEditor = true;
  config.editorWidth = 899;
  config.editorHeight = 500;
  config.minEditorWidth = 899;
  config.maxEditorWidth = 2697;
  config.minEditorHeight = 500;
  config.maxEditorHeight = 1500;
  config.hostResize = false;
  return config;
}

Oxlen::Oxlen(const platform::InstanceInfo& info)
    // Until the channel sizing below, slot A holds its single entry 0.0 and slot B its single -200.0.
    : platform::IPlugAPIBase(info, BuildPluginConfig()), comparisonSlots{{0.0}, {UnsetComparisonValue}} {
  static constexpr std::array<const char*, 4> kInputLabels{"Main L", "Main R", "SideChain L", "SideChain R"};
  for (int channel = 0; channel < static_cast<int>(kInputLabels.size()); ++channel) {
    LabelChannel(platform::Input, channel, kInputLabels[static_cast<std::size_t>(channel)]);
  }

  for (ParamIndex index : ParamCreationOrder()) {
    DeclareParam(*ParamAt(index), ParamDeclarations()[static_cast<std::size_t>(index)]);
  }

  MakeFactoryDefaultPreset(*this);  // slot 0

  SizeChannelState();

  MakeNamedFactoryPresets(*this);  // slots 1 to 31; slots 32 to 39 stay empty

  LoadStartupUserPreset(DefaultPresetSlot);

  // Every opening of the editor makes a new window and lays it out afresh.
  editorFactory = [this] { return CreateEditorWindow(*this); };
  editorLayout = [this](platform::IGraphics& editor) { LayoutEditor(*this, editor); };
}

Oxlen::~Oxlen() { Timer().Stop(); }

void Oxlen::SizeChannelState() {
  channelCount = std::max(2, ConnectedChannelCount(platform::Output));
  comparisonSlots.resize(ComparisonSlotCount);
  for (std::vector<double>& slot : comparisonSlots) slot.resize(ComparisonSlotSize, UnsetComparisonValue);
}

void Oxlen::OnParamChange(int paramIdx, platform::ParamChangeSource source, int) {
  const bool linked = static_cast<int>(ParamAt(LinkChannelControls)->Value()) == 1;
  const int newSlot = static_cast<int>(ParamAt(ComparisonSlot)->Value());
  if (paramIdx < 1 || paramIdx >= ParamCount) return;

  if (const int partner = LinkedPartner(paramIdx); partner >= 0) {
    if (linked) {
      MirrorLinkedParam(paramIdx, partner);
    } else if (RefreshesWhenUnlinked(paramIdx)) {
      RefreshAllParamControls();
    }
    return;
  }
  switch (paramIdx) {
    case OverSampling:
      CoefficientsDirty().store(true);
      break;
    case Delta:
      ExclusiveModeStep(Delta, SidechainListen);
      break;
    case SidechainListen:
      ExclusiveModeStep(SidechainListen, Delta);
      break;
    case ComparisonSlot:
      // A recall or restore brings the values of its own slot: they are made current as they are, not swapped
      // for the stored entries of the slot it names.
      if (source == platform::ParamChangeSource::Preset) {
        AdoptComparisonSlot(newSlot);
      } else {
        SwitchComparisonSlot(newSlot);
      }
      break;
    default:
      break;
  }
}

void Oxlen::MirrorLinkedParam(int from, int to) {
  StoreParamValue(to, ParamAt(from)->Value());
  RefreshAllParamControls();
}

void Oxlen::ExclusiveModeStep(int changed, int other) {
  if (ParamAt(changed)->Value() == 1.0) StoreParamValue(other, 0.0);
  SendParamValueToControls(other, 0.0, false);
}

void Oxlen::SwitchComparisonSlot(int newSlot) {
  if (newSlot < 0 || newSlot >= ComparisonSlotCount) return;
  comparisonGuard.SwitchOrPost(newSlot, [this](int request) { PerformComparisonRequest(request); });
}

void Oxlen::AdoptComparisonSlot(int newSlot) {
  if (newSlot < 0 || newSlot >= ComparisonSlotCount) return;
  comparisonGuard.SwitchOrPost(newSlot | kAdoptSlotRequest, [this](int request) { PerformComparisonRequest(request); });
}

void Oxlen::PerformComparisonRequest(int request) {
  const int slot = request & ~kAdoptSlotRequest;
  if ((request & kAdoptSlotRequest) != 0) {
    activeComparisonSlot = slot;
    // Slot A's "Power" entry starts at 0.0 rather than unset: a switch leaving A overwrites it before anything
    // can load it, but an adoption leaves A as it is. While A was never stored (its "Comparison slot" entry,
    // written whenever the slot is, still unset), that entry is marked unset too, so that no later switch or copy
    // turns the plug-in off with it.
    auto& slotA = comparisonSlots[0];
    if (slotA[ComparisonSlot] == UnsetComparisonValue) slotA[Power] = UnsetComparisonValue;
  } else {
    PerformComparisonSwitch(slot);
  }
}

void Oxlen::PerformComparisonSwitch(int newSlot) {
  auto& leaving = comparisonSlots[static_cast<std::size_t>(activeComparisonSlot)];
  auto& entering = comparisonSlots[static_cast<std::size_t>(newSlot)];
  for (int i = 0; i < ParamCount; ++i) {
    if (!TakesPartInComparison(i)) continue;
    const auto entry = static_cast<std::size_t>(i);
    const double current = ParamAt(i)->Value();
    leaving[entry] = current;
    // An entry never stored takes the current value: a slot used for the first time starts as a copy.
    if (entering[entry] == UnsetComparisonValue) entering[entry] = current;
    // "Comparison slot" keeps the value just selected.
    if (i != ComparisonSlot) StoreParamValue(i, entering[entry]);
  }
  activeComparisonSlot = newSlot;
  RefreshAllParamControls();
}

void Oxlen::SaveCurrentValuesIntoComparisonSlot(int slot) {
  auto& entries = comparisonSlots[static_cast<std::size_t>(slot)];
  for (int i = 0; i < ParamCount; ++i) {
    if (TakesPartInComparison(i)) entries[static_cast<std::size_t>(i)] = ParamAt(i)->Value();
  }
}

void Oxlen::CopyComparisonAToB() { CopyComparisonSlot(0, 1); }

void Oxlen::CopyComparisonBToA() { CopyComparisonSlot(1, 0); }

void Oxlen::CopyComparisonSlot(int from, int to) {
  const auto copy = [this, from, to] {
    if (from == activeComparisonSlot) SaveCurrentValuesIntoComparisonSlot(from);
    const auto& source = comparisonSlots[static_cast<std::size_t>(from)];
    auto& target = comparisonSlots[static_cast<std::size_t>(to)];
    for (int i = 0; i < ParamCount; ++i) {
      if (!CopiedBetweenComparisonSlots(i)) continue;
      const auto entry = static_cast<std::size_t>(i);
      target[entry] = source[entry];
      if (ParamAt(ComparisonSlot)->Value() == static_cast<double>(to) && target[entry] != UnsetComparisonValue) {
        StoreParamValue(i, target[entry]);
      }
    }
  };
  comparisonGuard.Hold(copy, [this](int request) { PerformComparisonRequest(request); });
  RefreshAllParamControls();
}

void Oxlen::HandleIdleTick() {
  const int channels =
      std::min(std::max(2, ConnectedChannelCount(platform::Output)), static_cast<int>(MeterReadoutValues().size()));
  const auto readRepaired = [](std::atomic<double>& meterValue) {
    double value = meterValue.load(std::memory_order_relaxed);
    if (!std::isnormal(value)) {
      value = MeterFallbackValue;
      meterValue.store(value, std::memory_order_relaxed);
    }
    return value;
  };
  for (int c = 0; c < channels; ++c) {
    const auto channel = static_cast<std::size_t>(c);
    const double readout = readRepaired(MeterReadoutValues()[channel]);
    const double needle = readRepaired(MeterNeedleValues()[channel]);
    if (c < 2) {  // later channels are only repaired
      PushMeterValue(readout, readoutMessages[channel], readoutQueues[channel]);
      DrainMeterQueue(readoutQueues[channel]);
      PushMeterValue(needle, needleMessages[channel], needleQueues[channel]);
      DrainMeterQueue(needleQueues[channel]);
    }
  }

  if (const platform::IGraphics* editor = Editor()) {
    const float scale = editor->DrawScale();
    if (!(scale == lastEditorScale)) {  // a NaN counts as changed
      lastEditorScale = scale;
      StoreParamValue(PluginScale, static_cast<double>(scale));
    }
  }
}

void Oxlen::PushMeterValue(double value, MeterMessage& record, MeterQueue& queue) {
  float sent = static_cast<float>(value);
  // Zeros and subnormal floats go as +0.
  if ((std::bit_cast<std::uint32_t>(sent) & 0x7F800000u) == 0) sent = 0.0f;
  record.value = sent;
  queue.TryPush(record);
}

void Oxlen::DrainMeterQueue(MeterQueue& queue) {
  MeterMessage record;
  while (queue.QueuedCount() != 0 && queue.TryPop(record)) {
    SendMessageToControl(record.controlTag, MeterUpdateKind, static_cast<int>(sizeof record), &record);
  }
}

void Oxlen::ProcessAudioBlock(const double* const* inputs, double* const* outputs, int frames) {
  // Each parameter is read once per block; the engine never reads one again inside it.
  ParamValues values;
  for (int index = 0; index < ParamCount; ++index) {
    values[static_cast<std::size_t>(index)] = ParamAt(index)->Value();
  }
  startupPresetGuard = 1;
  audioEngine.Process(inputs, outputs, frames, EngineSettingsFrom(values), SampleRate(), HostTempo(),
                      ConnectedChannelCount(platform::Output));
}

void Oxlen::ResetEngine() { audioEngine.Reset(SampleRate(), ConnectedChannelCount(platform::Output)); }

Oxlen* CreatePluginInstance(const platform::InstanceInfo& info) {
  std::lock_guard lock(platform::InstanceCreationLock());
  return new (std::nothrow) Oxlen(info);
}

}  // namespace oxlen
