/*
 * Checks the parameter interface the AAX effect shows the host. Master Bypass comes first,
 * followed by one parameter per state index with the decimal id index + 1. The tests check which
 * ids are refused and that an uninitialised effect shows no parameters. They check value texts
 * with their labels, the storing of a host value through a parameter's shape and stepping, and how
 * set requests behave with and without host automation.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "AaxTestSupport.h"

namespace oxlen::aaxtest {
namespace {

TEST(AaxParameterTest, TheHostSeesMasterBypassThenOneParameterPerIndex) {
  auto instance = MakeInstance();
  aax::IAaxEffectParameters& effect = instance->Effect();
  std::int32_t count = 0;
  ASSERT_EQ(effect.GetNumberOfParameters(&count), 0);
  ASSERT_EQ(count, kParamCount + 1);
  char id[32] = {};
  char name[64] = {};
  // Host index 0 is Master Bypass; host index i has id i and stands for state index i - 1, so id
  // "6" is L Release at index 5.
  ASSERT_EQ(effect.GetParameterIdFromIndex(0, id, sizeof id), 0);
  ASSERT_EQ(effect.GetParameterName(id, name, sizeof name), 0);
  EXPECT_STREQ(name, "Master Bypass");
  for (int i = 1; i <= kParamCount; ++i) {
    ASSERT_EQ(effect.GetParameterIdFromIndex(i, id, sizeof id), 0);
    EXPECT_EQ(std::string(id), std::to_string(i));
  }
  ASSERT_EQ(effect.GetParameterName("6", name, sizeof name), 0);
  EXPECT_STREQ(name, "L Release");
  // The index one past the last parameter is refused.
  EXPECT_NE(effect.GetParameterIdFromIndex(kParamCount + 1, id, sizeof id), 0);
}

TEST(AaxParameterTest, UnknownIdentifiersAreRefused) {
  auto instance = MakeInstance();
  // Ids must match exactly: a leading zero, a sign, a trailing space, an out-of-range number or a
  // parameter's name is refused.
  for (const char* id : {"0", "45", "01", "+1", "1 ", "", "abc", "Master Bypass"}) {
    double value = 0.0;
    EXPECT_EQ(instance->Effect().GetParameterNormalizedValue(id, &value), aax::AaxErrorInvalidParameterId) << id;
    EXPECT_EQ(instance->Effect().UpdateParameterNormalizedValue(id, 0.5), aax::AaxErrorInvalidParameterId) << id;
  }
  double value = 0.0;
  EXPECT_EQ(instance->Effect().GetParameterNormalizedValue(nullptr, &value), aax::AaxErrorInvalidParameterId);
}

TEST(AaxParameterTest, AnEffectNotYetInitialisedHasNoHostParameters) {
  // Created straight from the registration, with no initialisation call.
  aax::IAaxUnknown* created = RegisteredEffect().CreateProc(aax::AaxProcKind::EffectParameters)();
  ASSERT_NE(created, nullptr);
  auto* effect = static_cast<aax::IAaxEffectParameters*>(created);
  std::int32_t count = -1;
  EXPECT_EQ(effect->GetNumberOfParameters(&count), 0);
  EXPECT_EQ(count, 0);
  double value = 0.0;
  EXPECT_NE(effect->GetParameterNormalizedValue("1", &value), 0);
  EXPECT_EQ(effect->Release(), 0);
}

// normalized is the host value given for id, and text is the text expected for it.
struct TextCase {
  const char* id;
  double normalized;
  const char* text;
};

TEST(AaxParameterTest, ValueTextsAreTheParametersOwnTextsWithTheirLabels) {
  const TextCase cases[] = {
      {"1", 0.0, "0"},  // Power
      {"1", 1.0, "1"},
      {"3", 12.0 / 36.0, "-12.0"},  // L Threshold shows the opposite sign
      {"3", 0.0, "0.0"},
      {"6", 0.5, "447"},           // L Release: sqrt(100 * 2000) = 447.2
      {"7", 0.0, "50 Hz"},         // L Sidechain Frequency
      {"8", 0.5, "-18.0 dB"},      // L Sidechain Gain: -48 + 0.5 * 60
      {"41", 2.0 / 3.0, "ext 1"},  // L Sidechain Input
      {"41", 0.0, "ch 1"},
      {"36", 3.4 / 6.0, "1/4"},  // L Sync Release, stepped to 3
      {"MasterBypassID", 1.0, "On"},
      {"MasterBypassID", 0.0, "Off"},
  };
  auto instance = MakeInstance();
  for (const TextCase& c : cases) {
    SCOPED_TRACE(std::string(c.id) + " at " + std::to_string(c.normalized));
    char text[64] = {};
    ASSERT_EQ(instance->Effect().GetParameterStringFromValue(c.id, c.normalized, text, sizeof text), 0);
    EXPECT_STREQ(text, c.text);
    // The text of the stored parameter must match the text given for the same value without
    // storing it.
    ASSERT_EQ(instance->SetParameter(c.id, c.normalized), 0);
    EXPECT_EQ(instance->ParameterText(c.id), c.text);
  }
  // A 4-byte buffer holds three characters and the terminator, so "50 Hz" is cut to "50 ".
  char tiny[4] = {};
  ASSERT_EQ(instance->Effect().GetParameterValueString("7", tiny, sizeof tiny), 0);
  EXPECT_STREQ(tiny, "50 ");
}

TEST(AaxParameterTest, AHostChangeStoresTheValueThroughTheParametersShape) {
  auto instance = MakeInstance();
  ASSERT_EQ(instance->SetParameter("6", 0.5), 0);
  const std::vector<std::uint8_t> state = instance->GetChunk(kQebz);
  // 0.5 on the exponential 100..2000 shape gives 100 * 20^0.5 = sqrt(100 * 2000), about 447.21,
  // and it reads back as 0.5.
  EXPECT_NEAR(StateValue(state, 5), std::sqrt(100.0 * 2000.0), 1e-9);
  EXPECT_NEAR(instance->ParameterValue("6"), 0.5, 1e-12);
  // 0.4 snaps to the step 0, and the value reported back follows the stored step rather than the
  // request.
  ASSERT_EQ(instance->SetParameter("1", 0.4), 0);  // Power, stepped: 0
  EXPECT_EQ(StateValue(instance->GetChunk(kQebz), 0), 0.0);
  EXPECT_EQ(instance->ParameterValue("1"), 0.0);
}

TEST(AaxParameterTest, WithoutAutomationASetRequestChangesTheParameterDirectly) {
  // Without automation, normalized 1.0 on the -16..16 input gain stores 16 directly and raises no
  // host event.
  auto instance = MakeInstance({.automation = false});
  ASSERT_EQ(instance->Effect().SetParameterNormalizedValue("25", 1.0), 0);  // Input Gain
  EXPECT_EQ(StateValue(instance->GetChunk(kQebz), 24), 16.0);
  EXPECT_TRUE(instance->automationEvents.empty());
}

TEST(AaxParameterTest, WithAutomationASetRequestGoesToTheHostFirst) {
  // The host records the request but does not answer it, so input gain stays at 0 and one event
  // carries the id and the value.
  auto instance = MakeInstance({.answerSetRequests = false});
  ASSERT_EQ(instance->Effect().SetParameterNormalizedValue("25", 1.0), 0);
  EXPECT_EQ(StateValue(instance->GetChunk(kQebz), 24), 0.0);
  ASSERT_EQ(instance->automationEvents.size(), 1u);
  EXPECT_EQ(instance->automationEvents[0].parameterId, "25");
  EXPECT_EQ(instance->automationEvents[0].normalizedValue, 1.0);
}

}  // namespace
}  // namespace oxlen::aaxtest
