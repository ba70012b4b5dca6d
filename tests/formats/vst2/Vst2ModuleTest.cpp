/*
 * Checks the AEffect record and the dispatcher answers of the built VST2 module through the
 * fixture's instance: record fields, identity strings and canDo answers, pin names, parameter
 * names and labels, normalised mapping, display texts, a second independent instance, the editor
 * rectangle before opening, and accepted speaker arrangements. Texts come through the host's Text,
 * ParamName, ParamLabel and ParamDisplay helpers, and numbers through Dispatch, taking opcode,
 * index, value, pointer and float in that order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "tests/formats/vst2/OxlenVst2Fixture.h"

namespace {

using namespace platform::vst2;

using Vst2ModuleTest = OxlenVst2Fixture;

TEST_F(Vst2ModuleTest, TheRecordDescribesThePlugIn) {
  const AEffect& effect = Effect();
  EXPECT_EQ(effect.magic, 0x56737450);
  EXPECT_EQ(effect.numPrograms, 40);
  EXPECT_EQ(effect.numParams, 44);
  // Four inputs, the main pair and the side-chain pair named in the pin test below; two outputs.
  EXPECT_EQ(effect.numInputs, 4);
  EXPECT_EQ(effect.numOutputs, 2);
  EXPECT_EQ(effect.flags, 4121);  // editor, mono, replacing, double replacing; no program chunks
  EXPECT_EQ(effect.initialDelay, 0);
  EXPECT_EQ(effect.uniqueID, 0x5165627A);  // 'Q' 'e' 'b' 'z', first character in the most significant byte
  EXPECT_EQ(effect.version, 10007);
  EXPECT_EQ(effect.ioRatio, 1.0f);
  EXPECT_NE(effect.processReplacing, nullptr);
  EXPECT_NE(effect.processDoubleReplacing, nullptr);
}

TEST_F(Vst2ModuleTest, IdentityStringsAndAnswers) {
  EXPECT_EQ(plugin_->Text(effGetEffectName), "Qeb Oxlen");
  EXPECT_EQ(plugin_->Text(effGetProductString), "Qeb Oxlen");
  EXPECT_EQ(plugin_->Text(effGetVendorString), "Tellmarsh");
  EXPECT_EQ(plugin_->Dispatch(effGetVendorVersion), 10007);
  EXPECT_EQ(plugin_->Dispatch(effGetPlugCategory), 1);  // an effect
  EXPECT_EQ(plugin_->Dispatch(effGetTailSize), 0);
  EXPECT_EQ(plugin_->Dispatch(effGetVstVersion), 2400);
  char timeInfo[] = "receiveVstTimeInfo";
  // effCanDo takes a mutable char pointer, hence the array copies; 1 means yes and -1 means no.
  EXPECT_EQ(plugin_->Dispatch(effCanDo, 0, 0, timeInfo), 1);
  char bypass[] = "bypass";
  EXPECT_EQ(plugin_->Dispatch(effCanDo, 0, 0, bypass), -1);
  // No MIDI either way: the configuration record says so.
  for (const char* what : {"receiveVstEvents", "receiveVstMidiEvent", "sendVstEvents", "sendVstMidiEvent"}) {
    std::string text = what;
    EXPECT_EQ(plugin_->Dispatch(effCanDo, 0, 0, text.data()), -1) << what;
  }
}

TEST_F(Vst2ModuleTest, InputPinsCarryTheChannelNames) {
  const char* const names[] = {"Main L", "Main R", "SideChain L", "SideChain R"};
  for (int i = 0; i < 4; ++i) {
    VstPinProperties pin{};
    // 1 for each existing pin; past the last one, input 4 or output 2, the answer is 0.
    ASSERT_EQ(plugin_->Dispatch(effGetInputProperties, i, 0, &pin), 1);
    EXPECT_STREQ(pin.label, names[i]);
    // The flag is set on inputs 0 and 2 and clear on 1 and 3.
    EXPECT_EQ((pin.flags & kVstPinIsStereo) != 0, i % 2 == 0) << "stereo pairs start at inputs 0 and 2";
  }
  VstPinProperties pin{};
  EXPECT_EQ(plugin_->Dispatch(effGetInputProperties, 4, 0, &pin), 0);
  EXPECT_EQ(plugin_->Dispatch(effGetOutputProperties, 1, 0, &pin), 1);
  EXPECT_EQ(plugin_->Dispatch(effGetOutputProperties, 2, 0, &pin), 0);
}

TEST_F(Vst2ModuleTest, ParameterNamesAndLabelsAreWhole) {
  struct Case {
    int index;
    const char* name;
    const char* label;
  };
  const Case cases[] = {
      {0, "Power", ""},
      {6, "L Sidechain Frequency", "Hz"},
      {7, "L Sidechain Gain", "dB"},
      {17, "Vari Gain", "%"},
      {29, "Triode / Pentode", ""},
      {30, "Triode / Pentode", ""},
      {32, "\xCE\xBC-Diff", "%"},
      {37, "Comparison slot", ""},
      {38, "L Sidechain Compensation", ""},
      {43, "R Sidechain blend", "%"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(plugin_->ParamName(c.index), c.name) << c.index;
    EXPECT_EQ(plugin_->ParamLabel(c.index), c.label) << c.index;
  }
  // Indices outside 0 to 43 give empty names.
  EXPECT_EQ(plugin_->ParamName(44), "");
  EXPECT_EQ(plugin_->ParamName(-1), "");
}

TEST_F(Vst2ModuleTest, NormalisedValuesFollowEachParametersShape) {
  // On an exponential 100 to 2000 scale, 450 maps to log(450 / 100) / log(2000 / 100), about
  // 0.502.
  EXPECT_NEAR(Normalized(5), std::log(4.5) / std::log(20.0), 1e-6);  // "L Release" 450 on 100..2000, exponential
  // (0 + 16) / 24, about 0.667.
  EXPECT_NEAR(Normalized(1), 16.0 / 24.0, 1e-6);                     // "L Wet Gain" 0 on -16..8
  // 0.6 gives 2.4 on its span of 4; it snaps to 2, which reads back as 2 / 4 = 0.5.
  SetNormalized(20, 0.6f);                                           // "OverSampling" 2.4 snaps to 2
  EXPECT_FLOAT_EQ(Normalized(20), 0.5f);
  SetNormalized(4, 1.7f);  // beyond the range: "L Attack" stops at 40
  EXPECT_FLOAT_EQ(Normalized(4), 1.0f);
  // Out of range: nothing is stored and the read gives 0.
  SetNormalized(44, 0.5f);  // no such parameter: ignored
  EXPECT_EQ(Normalized(44), 0.0f);
}

TEST_F(Vst2ModuleTest, DisplayTextsFormatTheValueInItsUnit) {
  struct Case {
    int index;
    float normalized;  // negative: leave the default
    const char* text;
  };
  const Case cases[] = {
      {5, -1.0f, "450"},            // "L Release" default, no decimals
      {26, -1.0f, "1.00"},          // "Plugin Scale", two decimals
      {24, 13.0f / 32.0f, "-3.0"},  // "Input Gain" -3 dB
      {2, 12.5f / 36.0f, "-12.5"},  // "L Threshold" shown negated
      {35, 0.5f, "1/4"},            // "L Sync Release" value 3
      {41, 0.0f, "ch 1"},           // "R Sidechain Input"
      {14, 0.5f, "95"},             // "R Sidechain Frequency" 5 x 360^0.5 = 94.87 Hz
      {0, 0.0f, "0"},               // "Power" off
  };
  for (const Case& c : cases) {
    // A negative entry skips the set, so the default's text is read.
    if (c.normalized >= 0.0f) SetNormalized(c.index, c.normalized);
    EXPECT_EQ(plugin_->ParamDisplay(c.index), c.text) << c.index;
  }
}

TEST_F(Vst2ModuleTest, MainGivesACompleteIndependentInstance) {
  // A second instance from the same loaded module, created with the name "main" passed to Create.
  auto second = hosts::Vst2Instance::Create(*module_, "main");
  ASSERT_NE(second, nullptr);
  AEffect& other = second->Effect();
  EXPECT_NE(&other, &Effect());
  EXPECT_EQ(other.numParams, 44);
  EXPECT_EQ(other.flags, 4121);
  // Only the second instance changes; the fixture's instance must keep its default of 16 / 24.
  other.setParameter(&other, 1, 0.0f);
  EXPECT_FLOAT_EQ(other.getParameter(&other, 1), 0.0f);
  EXPECT_NEAR(Normalized(1), 16.0 / 24.0, 1e-6) << "a change in one instance reached the other";
  EXPECT_EQ(second->ProgramName(33), "Empty");
}

TEST_F(Vst2ModuleTest, TheEditorGivesItsSizeBeforeOpeningAndNeedsAParentWindow) {
  ERect* rect = nullptr;
  // The dispatcher writes a pointer to its rectangle into rect, and it does so before any editor
  // is open.
  EXPECT_EQ(plugin_->Dispatch(effEditGetRect, 0, 0, &rect), 1);
  ASSERT_NE(rect, nullptr);
  EXPECT_EQ(rect->right - rect->left, 899);
  EXPECT_EQ(rect->bottom - rect->top, 500);
  // "Plugin Scale" 1.5: the editor opens at 1.5 times its design size.
  plugin_->Effect().setParameter(&plugin_->Effect(), 26, 0.5f);
  EXPECT_EQ(plugin_->Dispatch(effEditGetRect, 0, 0, &rect), 1);
  // 899 × 1.5 = 1348.5 gives 1349, and 500 × 1.5 = 750.
  EXPECT_EQ(rect->right - rect->left, 1349);
  EXPECT_EQ(rect->bottom - rect->top, 750);
  EXPECT_EQ(plugin_->Dispatch(effEditOpen), 0);  // no parent window
  EXPECT_EQ(plugin_->Dispatch(effEditIdle), 0);
  EXPECT_EQ(plugin_->Dispatch(effEditKeyDown, 'a'), 0);  // no editor to take it
}

TEST_F(Vst2ModuleTest, UnsupportedSpeakerArrangementsAreRefused) {
  VstSpeakerArrangement in{};
  VstSpeakerArrangement out{};
  struct Case {
    int inputs;
    int outputs;
    std::intptr_t accepted;
  };
  // The accepted cases have one or two outputs and as many inputs as outputs, or two more: 4 in 2
  // out and 3 in 1 out pass, while 4 in 1 out, 5 in 2 out and 0 in 0 out are refused.
  const Case cases[] = {{2, 2, 1}, {4, 2, 1}, {1, 1, 1}, {3, 1, 1}, {4, 1, 0}, {1, 2, 0}, {5, 2, 0}, {0, 0, 0}};
  for (const Case& c : cases) {
    in.numChannels = c.inputs;
    out.numChannels = c.outputs;
    EXPECT_EQ(plugin_->Dispatch(effSetSpeakerArrangement, 0, reinterpret_cast<std::intptr_t>(&in), &out), c.accepted)
        << c.inputs << " in, " << c.outputs << " out";
  }
  // A zero value passes no input arrangement at all, which is refused.
  EXPECT_EQ(plugin_->Dispatch(effSetSpeakerArrangement, 0, 0, &out), 0);
}

}  // namespace
