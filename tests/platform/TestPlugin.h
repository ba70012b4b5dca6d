/*
 * Test plug-in for the platform's plug-in base. Its constructor sets up four parameters. Each
 * parameter-change notification is recorded with its source and the side it came from.
 * Processor-side changes and idle ticks are passed on to hooks that a test may set. Values and
 * SetValues read and store every parameter value in index order.
 */
#pragma once

#include <array>
#include <functional>
#include <vector>

#include "platform/IPlugAPIBase.h"

namespace platform {

// A small plug-in for the platform's tests: four parameters and four preset slots, and a record of every
// notification it receives.
//   0 "Power"   Int 0..1, default 1
//   1 "Attack"  Double 0.2..40, default 20
//   2 "Gain"    Double -16..8, default 0
//   3 "Input"   Enum of 4, default 2
class TestPlugin : public IPlugAPIBase {
 public:
  struct Notification {
    int paramIdx;
    ParamChangeSource source;
    bool editorSide;  // OnParamChangeUI rather than OnParamChange
  };

  static PluginConfig Config() {
    PluginConfig config;
    // The constructor initialises parameters 0 to 3 through ParamAt, so this count must stay at
    // least four.
    config.paramCount = 4;
    config.presetCount = 4;
    config.channelIOs = "2-2";
    return config;
  }

  // Config() is evaluated before the base is built, so the base already has the four parameter
  // slots when ParamAt runs below.
  TestPlugin() : IPlugAPIBase(InstanceInfo{}, Config()) {
    ParamAt(0)->InitIntParam("Power", 1, 0, 1);
    ParamAt(1)->InitDoubleParam("Attack", 20, 0.2, 40, 0.1);
    ParamAt(2)->InitDoubleParam("Gain", 0, -16, 8, 0.1);
    static constexpr std::array<const char*, 4> kInputs{"ch 1", "ch 2", "ext 1", "ext 2"};
    ParamAt(3)->InitEnumParam("Input", 2, "", NoFlags, "", kInputs);
  }

  // The trailing int is ignored. The hook runs after the notification is appended, so a hook that
  // inspects notifications already sees this change.
  void OnParamChange(int paramIdx, ParamChangeSource source, int) override {
    notifications.push_back({paramIdx, source, false});
    if (onParamChange) onParamChange(paramIdx);
  }
  // Editor-side changes are only recorded. No hook is called for them, so onParamChange fires for
  // processor-side changes alone.
  void OnParamChangeUI(int paramIdx, ParamChangeSource source) override {
    notifications.push_back({paramIdx, source, true});
  }
  void HandleIdleTick() override {
    if (onIdleTick) onIdleTick();
  }
  void ProcessAudioBlock(const double* const*, double* const*, int) override {}
  void ResetEngine() override {}

  using IPlugAPIBase::OnIdleTimerTick;

  std::vector<double> Values() const {
    std::vector<double> values;
    for (int i = 0; i < NParams(); ++i) values.push_back(ParamAt(i)->Value());
    return values;
  }
  void SetValues(const std::vector<double>& values) {
    // values must hold at least NParams() entries. Its elements are indexed without a bounds
    // check.
    for (int i = 0; i < NParams(); ++i) StoreParamValue(i, values[static_cast<std::size_t>(i)]);
  }

  // In the order received. Tests clear it themselves between phases if they need a fresh record.
  std::vector<Notification> notifications;
  std::function<void(int)> onParamChange;
  std::function<void()> onIdleTick;
};

// A control that remembers the messages it received.
class RecordingControl : public IControl {
 public:
  explicit RecordingControl(int paramIdx = kNoParameter) : IControl(paramIdx) {}
  // Copies dataSize bytes from data, so data must point to at least that many. A size of zero
  // records an empty payload.
  void OnControlMessage(int messageKind, int dataSize, const void* data) override {
    const auto* bytes = static_cast<const unsigned char*>(data);
    messages.push_back({messageKind, std::vector<unsigned char>(bytes, bytes + dataSize)});
  }
  struct Message {
    int kind;
    std::vector<unsigned char> data;
  };
  std::vector<Message> messages;
};

}  // namespace platform
