/*
 * Checks what the AAX module records when it registers with the test host: one effect with two
 * components, mono then stereo, with their stem formats and ids, and how the printed description
 * names those identifiers. The shared registration from LoadedModule serves the first tests.
 * RegisterWith loads a fresh module so that a host told by HostFaults to refuse a category or to
 * withhold the descriptor can be checked for its result code and for what is still recorded. The
 * last tests check that the module's own entry points hand out no objects, and that canUnloadNow
 * changes while an instance and a GUI are alive.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "AaxTestSupport.h"

namespace oxlen::aaxtest {
namespace {

using aax::AaxProperty;

// One row per component in registration order; stem is expected as both the input and the output
// stem format.
struct ExpectedComponent {
  aax::AaxStemFormat stem;
  std::uint32_t nativeId;
  std::uint32_t audioSuiteId;
};

TEST(AaxRegistrationTest, OneDynamicsEffectWithAMonoAndAStereoComponent) {
  const Registration& registration = LoadedModule().Registered();
  EXPECT_EQ(registration.result, 0);
  EXPECT_TRUE(registration.assertionNotes.empty());
  EXPECT_EQ(registration.manufacturerName, "TLMS");
  EXPECT_TRUE(registration.packageVersionSet);
  EXPECT_EQ(registration.packageVersion, 0x00010007u);
  EXPECT_EQ(registration.packageNames, (std::vector<std::string>{"Oxlen", "VORO"}));
  // ASSERT rather than EXPECT, since front() below needs a non-empty vector.
  ASSERT_EQ(registration.effects.size(), 1u);

  const RecordedEffect& effect = registration.effects.front();
  EXPECT_EQ(effect.names, (std::vector<std::string>{"Oxlen", "VORO"}));
  EXPECT_EQ(effect.categories, std::vector<std::uint32_t>{2});
  // rfind from position 0 can only match at the start, so this tests a prefix; the next line
  // accepts "aax" anywhere in the id.
  EXPECT_EQ(effect.effectId.rfind("com.tellmarsh.", 0), 0u) << effect.effectId;
  EXPECT_NE(effect.effectId.find("aax"), std::string::npos) << effect.effectId;
  // The two create procedures come in a fixed order: parameters first, then GUI.
  ASSERT_EQ(effect.createProcs.size(), 2u);
  EXPECT_EQ(effect.createProcs[0].first, aax::AaxProcKind::EffectParameters);
  EXPECT_EQ(effect.createProcs[1].first, aax::AaxProcKind::EffectGui);

  const ExpectedComponent expected[] = {
      {aax::AaxStemFormat::Mono, 0x49454631, 0x49454131},    // IEF1, IEA1
      {aax::AaxStemFormat::Stereo, 0x49454632, 0x49454132},  // IEF2, IEA2
  };
  // Stops before the loop can index past the recorded components; component i is compared with
  // expected[i], so the mono component must come first.
  ASSERT_EQ(effect.components.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(i);
    const RecordedComponent& component = effect.components[i];
    EXPECT_EQ(component.audioInputs, 1);
    EXPECT_EQ(component.audioOutputs, 1);
    EXPECT_EQ(component.sideChainInputs, 1);
    EXPECT_NE(component.processProc, nullptr);
    EXPECT_EQ(component.Property(AaxProperty::InputStemFormat), static_cast<std::int32_t>(expected[i].stem));
    EXPECT_EQ(component.Property(AaxProperty::OutputStemFormat), static_cast<std::int32_t>(expected[i].stem));
    EXPECT_EQ(static_cast<std::uint32_t>(component.Property(AaxProperty::PlugInIdNative)), expected[i].nativeId);
    EXPECT_EQ(static_cast<std::uint32_t>(component.Property(AaxProperty::PlugInIdAudioSuite)),
              expected[i].audioSuiteId);
    EXPECT_EQ(static_cast<std::uint32_t>(component.Property(AaxProperty::ManufacturerId)), 0x544C4D53u);  // TLMS
    EXPECT_EQ(static_cast<std::uint32_t>(component.Property(AaxProperty::ProductId)), kQebz);
    EXPECT_EQ(component.Property(AaxProperty::SupportsSideChainInput), 1);
    EXPECT_EQ(component.Property(AaxProperty::CanBypass), 1);
    EXPECT_EQ(component.Property(AaxProperty::UsesTransport), 1);
    EXPECT_EQ(component.Property(AaxProperty::LatencyContribution), 0);
    EXPECT_EQ(component.Property(AaxProperty::AuxOutputStemCount, 0), 0);
  }
}

TEST(AaxRegistrationTest, PrintedDescriptionNamesTheIdentifiers) {
  std::ostringstream text;
  // Each expected line is searched for as a substring, so the order of lines and the text around
  // them are free.
  PrintRegistration(LoadedModule().Registered(), text);
  for (const char* line : {"manufacturer: TLMS", "package version: 0x00010007", "native type: IEF1",
                           "AudioSuite type: IEA2", "product: Qebz", "input stem: stereo"}) {
    EXPECT_NE(text.str().find(line), std::string::npos) << line;
  }
}

// A separate load of the module for each refusing host; the module keeps no registration state of its own.
Registration RegisterWith(const HostFaults& faults) {
  std::string error;
  // Load fills error on failure; a null module gives an empty Registration, so the caller's checks
  // fail instead of dereferencing null.
  std::unique_ptr<AaxModule> module = AaxModule::Load(OXLEN_AAX_MODULE_PATH, error);
  EXPECT_NE(module, nullptr) << error;
  return module != nullptr ? module->Register(faults) : Registration{};
}

TEST(AaxRegistrationTest, ARefusedCategoryAddsNoEffectButStillSetsManufacturerAndVersion) {
  constexpr aax::AAX_Result kRefusal = -20010;
  HostFaults faults;
  // Only the category call is refused, and its code comes back as the overall result.
  faults.categoryResult = kRefusal;
  const Registration registration = RegisterWith(faults);
  EXPECT_EQ(registration.result, kRefusal);
  EXPECT_TRUE(registration.effects.empty());
  EXPECT_EQ(registration.manufacturerName, "TLMS");
  EXPECT_TRUE(registration.packageVersionSet);
  EXPECT_EQ(registration.packageVersion, 0x00010007u);
  // One report after each of the two configurations, one at the end.
  EXPECT_EQ(registration.assertionNotes, std::vector<std::string>(3, "err == AAX_SUCCESS"));
}

TEST(AaxRegistrationTest, ACollectionWithoutDescriptorGivesNullObjectAndRegistersNothing) {
  HostFaults faults;
  // The host's collection holds no descriptor, so nothing at all is recorded, not even the
  // manufacturer.
  faults.noDescriptor = true;
  const Registration registration = RegisterWith(faults);
  EXPECT_EQ(registration.result, -20004);
  EXPECT_TRUE(registration.effects.empty());
  EXPECT_TRUE(registration.packageNames.empty());
  EXPECT_TRUE(registration.manufacturerName.empty());
  EXPECT_FALSE(registration.packageVersionSet);
  EXPECT_TRUE(registration.assertionNotes.empty());
}

TEST(AaxRegistrationTest, ObjectsComeOnlyFromTheEffectsCreateProcedures) {
  AaxModule& module = LoadedModule();
  std::uint64_t version = 0;
  EXPECT_EQ(module.getSdkVersion(&version), 0);
  EXPECT_NE(version, 0u);
  // The out pointer starts non-null, aimed at a local, so the EXPECT_EQ after each call proves the
  // module wrote null instead of leaving it untouched.
  aax::IAaxUnknown* component = reinterpret_cast<aax::IAaxUnknown*>(&version);
  EXPECT_NE(module.registerComponent(nullptr, 0, &component), 0);
  EXPECT_EQ(component, nullptr);
  component = reinterpret_cast<aax::IAaxUnknown*>(&version);
  EXPECT_NE(module.getClassFactory(nullptr, "any", &component), 0);
  EXPECT_EQ(component, nullptr);
}

TEST(AaxRegistrationTest, TheModuleCanUnloadOnlyWhenTheHostHoldsNoObject) {
  AaxModule& module = LoadedModule();
  // Zero with no objects held; the block below expects nonzero while an instance exists.
  EXPECT_EQ(module.canUnloadNow(nullptr), 0);
  {
    std::unique_ptr<AaxInstance> instance = MakeInstance();
    EXPECT_NE(module.canUnloadNow(nullptr), 0);
    aax::IAaxUnknown* gui = RegisteredEffect().CreateProc(aax::AaxProcKind::EffectGui)();
    ASSERT_NE(gui, nullptr);
    auto* effectGui = static_cast<aax::IAaxEffectGui*>(gui);
    // The GUI is initialised with the instance's effect parameters object before its size is
    // asked.
    EXPECT_EQ(effectGui->Initialize(&instance->Effect()), 0);
    std::int32_t width = 0;
    std::int32_t height = 0;
    EXPECT_EQ(effectGui->GetViewSize(&width, &height), 0);
    EXPECT_EQ(width, 899);
    EXPECT_EQ(height, 500);
    // Zero from Release means the last reference is gone; the instance is destroyed at the closing
    // brace, so the check after the block sees no objects left.
    EXPECT_EQ(gui->Release(), 0);
  }
  EXPECT_EQ(module.canUnloadNow(nullptr), 0);
}

}  // namespace
}  // namespace oxlen::aaxtest
