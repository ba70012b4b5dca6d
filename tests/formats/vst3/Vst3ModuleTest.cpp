/*
 * Loads the VST 3 bundle through the test host, makes a fresh plug-in instance for every test, and
 * drives it only through the SDK interfaces: factory and class information, buses and speaker
 * arrangements, processing, state streams and parameter conversions. SetUp loads the module and
 * one plug-in, and tests that need a clean or second instance call NewPlugin. StartProcessing must
 * run before a process call is expected to give real output. Process64 wraps one 64-bit call with
 * a stereo main input, a silent side chain and a stereo output. ComponentState returns the saved
 * state as bytes, which ReadDouble and PutDouble read and write as little-endian doubles, eight
 * bytes per parameter index.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/formats/vst3/Vst3Strings.h"
#include "tests/support/AllocationCounter.h"
#include "tools/hosts/Vst3Host.h"

namespace {

using namespace platform::vst3;

// The bypass parameter's ID lies outside the 0 to 43 range of the ordinary IDs, so it sits at
// parameter info index 44 (kParamCount) but answers to this ID.
constexpr ParamID kBypassId = 0x62706173;  // "bpas"
// Ordinary parameters have IDs equal to their indices, 0 to 43; getParameterCount reports one more
// for the bypass.
constexpr int kParamCount = 44;
// 44 values of eight bytes (352) followed by a four-byte bypass flag: 352 + 4 = 356.
constexpr int kStateSize = 356;
// Parameter indices used below.
constexpr ParamID kPower = 0, kLThreshold = 2, kLAttack = 4, kLRelease = 5, kLSidechainFrequency = 6, kRAttack = 12,
                  kRRelease = 13, kDelta = 21, kLinkChannelControls = 23, kSidechainListen = 28, kComparisonSlot = 37,
                  kMuDiff = 32, kLSyncRelease = 35, kLSidechainInput = 40;

// Returns nullptr for any result other than kResultOk; on success the interface carries a
// reference the caller must release, as the tests below do after each query.
template <class Interface>
Interface* Query(FUnknown* object) {
  void* result = nullptr;
  if (object->queryInterface(Interface::iid.bytes, &result) != kResultOk) return nullptr;
  return static_cast<Interface*>(result);
}

// Copies a null-terminated char16 buffer into a std::u16string so that gtest can compare it with
// u"..." literals.
std::u16string Text16(const char16* text) { return std::u16string(text); }

// Builds the 64-bit pattern from the highest byte (at + 7) downwards, shifting each earlier byte
// in below, so bytes[at] ends up least significant; memcpy then reinterprets the bits as a double.
// Example: 1.0 is stored as 00 00 00 00 00 00 F0 3F. The caller must make sure that at + 8 does
// not pass the end.
double ReadDouble(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  std::uint64_t bits = 0;
  for (int i = 7; i >= 0; --i) bits = (bits << 8) | bytes[at + static_cast<std::size_t>(i)];
  double value = 0.0;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// The inverse of ReadDouble: appends the eight bytes of the value's bit pattern, lowest byte
// first.
void PutDouble(std::vector<std::uint8_t>& bytes, double value) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
}

// A process call's data for our two input buses (main, side chain) and one output bus.
ProcessData TwoInOneOut(SymbolicSampleSizes size, int32 frames, AudioBusBuffers* inputs, AudioBusBuffers* output,
                        IParameterChanges* changes) {
  // Value-initialised, so every field not set here, such as processContext and the output changes
  // and events, starts null or zero; callers set processContext afterwards when they need one.
  ProcessData data{};
  data.processMode = kRealtime;
  data.symbolicSampleSize = size;
  data.numSamples = frames;
  // Always two input buses, so the side-chain bus is passed even when a caller leaves its
  // AudioBusBuffers zeroed with no channels.
  data.numInputs = 2;
  data.numOutputs = 1;
  data.inputs = inputs;
  data.outputs = output;
  data.inputParameterChanges = changes;
  return data;
}

// Fixture that owns the loaded module and the current plug-in instance; module_ is loaded first,
// because every instance is created from it.
class Vst3ModuleTest : public ::testing::Test {
 protected:
  // OXLEN_VST3_BUNDLE comes from the build and names the bundle to load; on failure the host's
  // error text is printed with the assertion.
  void SetUp() override {
    std::string error;
    module_ = hosts::Vst3Module::Load(OXLEN_VST3_BUNDLE, error);
    ASSERT_NE(module_, nullptr) << error;
    plugin_ = NewPlugin();
    ASSERT_NE(plugin_, nullptr);
  }

  // Class index 0 is the factory's only class. EXPECT rather than ASSERT is used because gtest's
  // ASSERT macros only work in functions returning void; a failure yields nullptr plus a failed
  // expectation.
  std::unique_ptr<hosts::Vst3Plugin> NewPlugin() {
    std::string error;
    auto plugin = hosts::Vst3Plugin::Create(*module_, 0, error);
    EXPECT_NE(plugin, nullptr) << error;
    return plugin;
  }

  // These accessors follow plugin_, so after a test replaces plugin_, as the render lambda below
  // does, they reach the new instance.
  IComponent& Component() { return plugin_->Component(); }
  IAudioProcessor& Processor() { return plugin_->Processor(); }
  IEditController& Controller() { return plugin_->Controller(); }

  // The SDK order is setupProcessing, then setActive(1), then setProcessing(1). The rate is 48
  // kHz. An ASSERT failure here only leaves this helper, not the calling test.
  void StartProcessing(SymbolicSampleSizes size, int maxBlock) {
    ProcessSetup setup{kRealtime, size, maxBlock, 48000.0};
    ASSERT_EQ(Processor().setupProcessing(setup), kResultOk);
    ASSERT_EQ(Component().setActive(1), kResultOk);
    ASSERT_EQ(Processor().setProcessing(1), kResultOk);
  }

  // One 64-bit process call of a stereo input to the stereo output, with the given changes.
  std::vector<std::vector<double>> Process64(const std::vector<std::vector<double>>& input,
                                             hosts::ParameterChanges* changes, bool inPlace = false,
                                             ProcessContext* context = nullptr) {
    // The frame count comes from the left channel, so both input channels must have the same
    // length. The output is prefilled with -7.0 so that a sample the plug-in never wrote stands
    // out against silence or a copied input.
    const auto frames = input[0].size();
    std::vector<std::vector<double>> in = input, out(2, std::vector<double>(frames, -7.0));
    std::vector<std::vector<double>> sidechain(2, std::vector<double>(frames, 0.0));
    std::vector<double*> inPointers{in[0].data(), in[1].data()};
    // In place, the output bus gets the input pointers, and the processed data is returned from in
    // rather than out.
    std::vector<double*> outPointers = inPlace ? inPointers : std::vector<double*>{out[0].data(), out[1].data()};
    std::vector<double*> sidechainPointers{sidechain[0].data(), sidechain[1].data()};
    // Zero-initialised, so unused sample-size pointers stay null; all the vectors above stay alive
    // until the return, so the pointers stay valid for the whole process call.
    AudioBusBuffers inputs[2]{};
    inputs[0].numChannels = 2;
    inputs[0].channelBuffers64 = inPointers.data();
    inputs[1].numChannels = 2;
    inputs[1].channelBuffers64 = sidechainPointers.data();
    AudioBusBuffers output{};
    output.numChannels = 2;
    output.channelBuffers64 = outPointers.data();
    ProcessData data = TwoInOneOut(kSample64, static_cast<int32>(frames), inputs, &output, changes);
    data.processContext = context;
    EXPECT_EQ(Processor().process(data), kResultOk);
    return inPlace ? in : out;
  }

  // Writes the component state into an empty memory stream and returns every byte written.
  std::vector<std::uint8_t> ComponentState() {
    hosts::MemoryStream stream;
    EXPECT_EQ(Component().getState(&stream), kResultOk);
    return stream.Bytes();
  }

  std::unique_ptr<hosts::Vst3Module> module_;
  std::unique_ptr<hosts::Vst3Plugin> plugin_;
};

// The left channel is a 0.5 sine plus a tiny ramp and the right a -0.25 cosine, so the channels
// differ in shape and level, and a swapped or duplicated channel cannot compare equal.
std::vector<std::vector<double>> TestSignal(int frames) {
  std::vector<std::vector<double>> signal(2, std::vector<double>(static_cast<std::size_t>(frames)));
  for (int s = 0; s < frames; ++s) {
    signal[0][static_cast<std::size_t>(s)] = 0.5 * std::sin(0.05 * s) + 1e-9 * s;
    signal[1][static_cast<std::size_t>(s)] = -0.25 * std::cos(0.031 * s);
  }
  return signal;
}

// ---------------------------------------------------------------------------------------------------------------
// Factory and class information

TEST_F(Vst3ModuleTest, GetPluginFactoryGivesTheSameFactoryWithOneMoreReference) {
  // Looks up the exported entry point again. The memcpy turns the object pointer into a function
  // pointer, which a plain cast does not allow portably.
  void* symbol = module_->Symbol("GetPluginFactory");
  ASSERT_NE(symbol, nullptr);
  GetFactoryProc getFactory = nullptr;
  std::memcpy(&getFactory, &symbol, sizeof getFactory);
  IPluginFactory* again = getFactory();
  EXPECT_EQ(again, module_->Factory());
  // The module holds one reference and this call another: an extra addRef makes three.
  EXPECT_EQ(again->addRef(), 3u);
  // Two releases bring the count back to the module's single reference.
  EXPECT_EQ(again->release(), 2u);
  EXPECT_EQ(again->release(), 1u);
}

TEST_F(Vst3ModuleTest, FactoryAndClassInformation) {
  IPluginFactory& factory = *module_->Factory();
  PFactoryInfo factoryInfo{};
  ASSERT_EQ(factory.getFactoryInfo(&factoryInfo), kResultOk);
  EXPECT_STREQ(factoryInfo.vendor, "Tellmarsh");
  // URL and e-mail are only required to be non-empty.
  EXPECT_NE(factoryInfo.url[0], '\0');
  EXPECT_NE(factoryInfo.email[0], '\0');
  EXPECT_EQ(factoryInfo.flags, 16);  // Unicode class information
  // Exactly one class, so index 0 is the plug-in and index 1 must be refused below.
  ASSERT_EQ(factory.countClasses(), 1);

#if OXLEN_VST3_COM_LAYOUT
  // COM layout: the first group one little-endian 32-bit number, the next two little-endian 16-bit numbers.
  const unsigned char expectedCid[16] = {0xF2, 0xAE, 0xE7, 0x0D, 0x00, 0xDE, 0x4F, 0x4E,
                                         'T',  'L',  'M',  'S',  'Q',  'e',  'b',  'z'};
#else
  // The same identifier stored with the first three groups in big-endian order: against the array
  // above, the first four bytes and each of the next two byte pairs are reversed, and the last
  // eight bytes are unchanged.
  const unsigned char expectedCid[16] = {0x0D, 0xE7, 0xAE, 0xF2, 0xDE, 0x00, 0x4E, 0x4F,
                                         'T',  'L',  'M',  'S',  'Q',  'e',  'b',  'z'};
#endif
  PClassInfo info{};
  ASSERT_EQ(factory.getClassInfo(0, &info), kResultOk);
  EXPECT_EQ(std::memcmp(info.cid, expectedCid, 16), 0);
  // The largest int32, which the SDK names kManyInstances.
  EXPECT_EQ(info.cardinality, 0x7FFFFFFF);
  EXPECT_STREQ(info.category, "Audio Module Class");
  EXPECT_STREQ(info.name, "Qeb Oxlen");
  EXPECT_NE(factory.getClassInfo(1, &info), kResultOk);

  // Each successful Query adds a reference, which the matching release further down returns.
  auto* factory2 = Query<IPluginFactory2>(&factory);
  ASSERT_NE(factory2, nullptr);
  PClassInfo2 info2{};
  ASSERT_EQ(factory2->getClassInfo2(0, &info2), kResultOk);
  EXPECT_EQ(std::memcmp(info2.cid, expectedCid, 16), 0);
  EXPECT_EQ(info2.classFlags, 2u);  // simple mode supported
  EXPECT_STREQ(info2.subCategories, "Fx|Dynamics");
  EXPECT_STREQ(info2.vendor, "");
  EXPECT_STREQ(info2.version, "1.0.7");
  EXPECT_STREQ(info2.sdkVersion, "VST 3.7.2");
  factory2->release();

  auto* factory3 = Query<IPluginFactory3>(&factory);
  ASSERT_NE(factory3, nullptr);
  PClassInfoW infoW{};
  ASSERT_EQ(factory3->getClassInfoUnicode(0, &infoW), kResultOk);
  EXPECT_EQ(std::memcmp(infoW.cid, expectedCid, 16), 0);
  EXPECT_STREQ(infoW.category, "Audio Module Class");
  EXPECT_EQ(Text16(infoW.name), u"Qeb Oxlen");
  EXPECT_EQ(Text16(infoW.vendor), u"");
  EXPECT_EQ(Text16(infoW.version), u"1.0.7");
  EXPECT_EQ(Text16(infoW.sdkVersion), u"VST 3.7.2");
  EXPECT_EQ(infoW.classFlags, 2u);
  factory3->release();
}

TEST_F(Vst3ModuleTest, CreateInstanceRefusesUnknownClassesAndInterfaces) {
  IPluginFactory& factory = *module_->Factory();
  PClassInfo info{};
  ASSERT_EQ(factory.getClassInfo(0, &info), kResultOk);
  // The out pointer starts non-null, so the test can see that a refusal writes nullptr into it.
  void* object = &info;
  char otherCid[16] = {};
  // A class ID the factory does not make must be refused.
  EXPECT_NE(factory.createInstance(otherCid, IComponent::iid.bytes, &object), kResultOk);
  EXPECT_EQ(object, nullptr);
  object = &info;
  // A known class asked for an interface it lacks gives kNoInterface, again with the pointer
  // cleared.
  EXPECT_EQ(factory.createInstance(info.cid, IPluginFactory::iid.bytes, &object), kNoInterface);
  EXPECT_EQ(object, nullptr);
  ASSERT_EQ(factory.createInstance(info.cid, IAudioProcessor::iid.bytes, &object), kResultOk);
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(static_cast<IAudioProcessor*>(object)->release(), 0u);  // the caller held the only reference
}

TEST_F(Vst3ModuleTest, TheComponentIsItsOwnControllerWithOneIdentity) {
  EXPECT_TRUE(plugin_->SingleComponent());
  TUID controllerId{};
  // No separate controller class is named, so the lookup is refused.
  EXPECT_NE(Component().getControllerClassId(controllerId), kResultOk);
  FUnknown* fromComponent = Query<FUnknown>(&Component());
  FUnknown* fromProcessor = Query<FUnknown>(&Processor());
  FUnknown* fromController = Query<FUnknown>(&Controller());
  // By the COM identity rule, FUnknown from every interface of one object is the same pointer; the
  // three being equal shows a single object.
  EXPECT_EQ(fromComponent, fromProcessor);
  EXPECT_EQ(fromComponent, fromController);
  auto* base = Query<IPluginBase>(&Controller());
  EXPECT_NE(base, nullptr);
  // The sentinel points at itself, so it is non-null before the call.
  void* none = &none;
  EXPECT_EQ(Component().queryInterface(IConnectionPoint::iid.bytes, &none), kNoInterface);
  EXPECT_EQ(none, nullptr);
  // Returns the four references the queries added.
  for (FUnknown* object : {fromComponent, fromProcessor, fromController, static_cast<FUnknown*>(base)}) {
    object->release();
  }
  EXPECT_EQ(Processor().getLatencySamples(), 0u);
  EXPECT_EQ(Processor().getTailSamples(), 0u);
  EXPECT_EQ(Processor().canProcessSampleSize(kSample32), kResultTrue);
  EXPECT_EQ(Processor().canProcessSampleSize(kSample64), kResultTrue);
  // Only the "editor" view name gives a view.
  EXPECT_EQ(Controller().createView("other"), nullptr);
  IPlugView* view = Controller().createView("editor");
  ASSERT_NE(view, nullptr);
  // Each system's own window type only.
#if defined(_WIN32)
  EXPECT_EQ(view->isPlatformTypeSupported("HWND"), kResultTrue);
  EXPECT_EQ(view->isPlatformTypeSupported(kPlatformTypeX11EmbedWindowID), kResultFalse);
#else
  EXPECT_EQ(view->isPlatformTypeSupported(kPlatformTypeX11EmbedWindowID), kResultTrue);
  EXPECT_EQ(view->isPlatformTypeSupported("HWND"), kResultFalse);
#endif
  EXPECT_EQ(view->isPlatformTypeSupported("NSView"), kResultFalse);
  // The editor size is fixed at 899 by 500 for the host.
  EXPECT_EQ(view->canResize(), kResultFalse);
  ViewRect size{};
  EXPECT_EQ(view->getSize(&size), kResultOk);
  EXPECT_EQ(size.getWidth(), 899);
  EXPECT_EQ(size.getHeight(), 500);
  // The rectangle asks for 1990 by 880; checkSizeConstraint rewrites it to the fixed size and
  // still answers kResultTrue.
  ViewRect asked{10, 20, 2000, 900};
  EXPECT_EQ(view->checkSizeConstraint(&asked), kResultTrue);
  EXPECT_EQ(asked.getWidth(), 899);  // only the editor's own grip resizes it
  EXPECT_EQ(asked.getHeight(), 500);
  // Attaching to a null parent is refused.
  EXPECT_EQ(view->attached(nullptr, kPlatformTypeX11EmbedWindowID), kResultFalse);
  view->release();
}

// ---------------------------------------------------------------------------------------------------------------
// Buses

TEST_F(Vst3ModuleTest, BusesMainSideChainInactiveByDefaultAndOutput) {
  ASSERT_EQ(Component().getBusCount(kAudio, kInput), 2);
  ASSERT_EQ(Component().getBusCount(kAudio, kOutput), 1);
  EXPECT_EQ(Component().getBusCount(kEvent, kInput), 0);
  EXPECT_EQ(Component().getBusCount(kEvent, kOutput), 0);
  struct Expected {
    BusDirection dir;
    int32 index;
    BusType type;
    uint32 flags;
  };
  // The side chain is an aux bus with flags 0, so it is not active by default, while the main
  // input and output carry kDefaultActive; every bus is stereo at the start.
  for (const Expected& e : {Expected{kInput, 0, kMain, BusInfo::kDefaultActive}, Expected{kInput, 1, kAux, 0u},
                            Expected{kOutput, 0, kMain, BusInfo::kDefaultActive}}) {
    BusInfo bus{};
    ASSERT_EQ(Component().getBusInfo(kAudio, e.dir, e.index, bus), kResultOk);
    EXPECT_EQ(bus.mediaType, kAudio);
    EXPECT_EQ(bus.direction, e.dir);
    EXPECT_EQ(bus.channelCount, 2);
    EXPECT_EQ(bus.busType, e.type);
    EXPECT_EQ(bus.flags, e.flags);
    EXPECT_NE(bus.name[0], 0);
    SpeakerArrangement arrangement = 0;
    ASSERT_EQ(Processor().getBusArrangement(e.dir, e.index, arrangement), kResultOk);
    EXPECT_EQ(arrangement, SpeakerArr::kStereo);
  }
  BusInfo bus{};
  // Index 2 is past the two input buses, and there are no event buses.
  EXPECT_NE(Component().getBusInfo(kAudio, kInput, 2, bus), kResultOk);
  EXPECT_NE(Component().getBusInfo(kEvent, kInput, 0, bus), kResultOk);
  // The side chain can be switched on, but output index 1 does not exist.
  EXPECT_EQ(Component().activateBus(kAudio, kInput, 1, 1), kResultOk);
  EXPECT_NE(Component().activateBus(kAudio, kOutput, 1, 1), kResultOk);
}

TEST_F(Vst3ModuleTest, ArrangementsFollowTheChannelConfigurations) {
  constexpr SpeakerArrangement M = SpeakerArr::kMono, S = SpeakerArr::kStereo, E = SpeakerArr::kEmpty;
  // A six-channel arrangement (0x3F has six bits set) that appears in none of the accepted
  // configurations.
  constexpr SpeakerArrangement kFiveOne = 0x3F;
  struct Case {
    SpeakerArrangement main, sidechain, out;
    bool accepted;
  };
  // "1-1 1.1-1 1.2-1 1.2-2 2.1-1 2.1-2 2-2 2.2-2"
  const Case cases[] = {
      {M, E, M, true},  {M, M, M, true},  {M, S, M, true},  {M, S, S, true},         {S, M, M, true},
      {S, M, S, true},  {S, E, S, true},  {S, S, S, true},  {M, E, S, false},        {S, E, M, false},
      {S, S, M, false}, {M, M, S, false}, {E, E, S, false}, {S, S, kFiveOne, false},
  };
  // Every case starts from all-stereo, so a refused case can be checked against stereo being kept
  // unchanged.
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.main << "." << c.sidechain << "-" << c.out);
    SpeakerArrangement reset[2] = {S, S}, resetOut = S;
    ASSERT_EQ(Processor().setBusArrangements(reset, 2, &resetOut, 1), kResultTrue);
    SpeakerArrangement inputs[2] = {c.main, c.sidechain}, output = c.out;
    // Compares only whether the answer is kResultTrue, since a refusal may come back as any other
    // code.
    EXPECT_EQ(Processor().setBusArrangements(inputs, 2, &output, 1) == kResultTrue, c.accepted);
    SpeakerArrangement main = 0, sidechain = 0, out = 0;
    // The return codes are ignored; the arrangements start at 0, so a failed read would not match
    // the expected values.
    Processor().getBusArrangement(kInput, 0, main);
    Processor().getBusArrangement(kInput, 1, sidechain);
    Processor().getBusArrangement(kOutput, 0, out);
    EXPECT_EQ(main, c.accepted ? c.main : S);
    EXPECT_EQ(sidechain, c.accepted ? c.sidechain : S);
    EXPECT_EQ(out, c.accepted ? c.out : S);
    BusInfo bus{};
    Component().getBusInfo(kAudio, kOutput, 0, bus);
    // The output bus info follows the arrangement: a mono output reports 1 channel and stereo 2.
    EXPECT_EQ(bus.channelCount, SpeakerArr::ChannelCount(out));
  }
  SpeakerArrangement one[1] = {S}, out = S;
  EXPECT_NE(Processor().setBusArrangements(one, 1, &out, 1), kResultTrue);  // every bus must be given
}

// ---------------------------------------------------------------------------------------------------------------
// Processing

TEST_F(Vst3ModuleTest, OnlyTheLastPointOfEachChangedParameterCounts) {
  // Block size 64 matches the 64-frame signal, so each change offset below (0 to 63) lies inside
  // the block.
  StartProcessing(kSample64, 64);
  const auto signal = TestSignal(64);
  hosts::ParameterChanges listenOn;
  // Sidechain Listen goes on first, giving Delta something to switch off.
  listenOn.Add(kSidechainListen, 0, 1.0);
  Process64(signal, &listenOn);
  ASSERT_EQ(Controller().getParamNormalized(kSidechainListen), 1.0);

  // "Delta" on and off again within one block: only the final "off" reaches the plug-in, so "Sidechain Listen"
  // (which "Delta" switched on would switch off) stays on.
  hosts::ParameterChanges changes;
  // Delta gets two points, 1.0 at offset 0 and 0.0 at offset 40; only the last one may take
  // effect.
  changes.Add(kDelta, 0, 1.0);
  changes.Add(kDelta, 40, 0.0);
  // Of the three threshold points only 0.25 at offset 63 may remain.
  changes.Add(kLThreshold, 0, 0.1);
  changes.Add(kLThreshold, 10, 0.9);
  changes.Add(kLThreshold, 63, 0.25);
  Process64(signal, &changes);
  EXPECT_EQ(Controller().getParamNormalized(kDelta), 0.0);
  EXPECT_EQ(Controller().getParamNormalized(kSidechainListen), 1.0);
  EXPECT_DOUBLE_EQ(Controller().getParamNormalized(kLThreshold), 9.0 / 36.0);  // 0.25 of 0 to 36 dB
}

TEST_F(Vst3ModuleTest, BypassCopiesTheInputWithoutTheEngine) {
  StartProcessing(kSample64, 256);
  // With "Power" off and "Delta" on the engine's output is silence, so a copied input can only come from the
  // bypass.
  hosts::ParameterChanges setup;
  // Power off and Delta on, with the bypass on in the same block.
  setup.Add(kPower, 0, 0.0);
  setup.Add(kDelta, 0, 1.0);
  setup.Add(kBypassId, 0, 1.0);
  const auto signal = TestSignal(256);
  // Exact double equality: each output sample must be the input sample unchanged.
  EXPECT_EQ(Process64(signal, &setup), signal);
  EXPECT_EQ(Controller().getParamNormalized(kBypassId), 1.0);
  // No changes are sent, so the bypass set by the previous call still holds between calls.
  EXPECT_EQ(Process64(signal, nullptr, true), signal);  // in place

  hosts::ParameterChanges off;
  // With the bypass off, Power off and Delta on remain, so every output sample must be exactly
  // zero.
  off.Add(kBypassId, 0, 0.0);
  const auto processed = Process64(signal, &off);
  for (const auto& channel : processed) {
    for (double sample : channel) ASSERT_EQ(sample, 0.0);
  }
}

TEST_F(Vst3ModuleTest, ProcessingAllocatesNothing) {
  // Without counting in the module, a zero count would prove nothing, so the test skips.
  if (!testsupport::kCountsModuleAllocations) GTEST_SKIP() << testsupport::kModuleAllocationsNotCounted;
  for (SymbolicSampleSizes size : {kSample32, kSample64}) {
    SCOPED_TRACE(size);
    {
      testsupport::AllocationScope sizing;
      // kSample32 is 0 and kSample64 is 1, so the block sizes are 256 and then 512.
      StartProcessing(size, 256 * (size + 1));  // a new size each time, so buffers are made anew
      ASSERT_GT(sizing.Count(), 0u) << "the counter must see the library's allocations";
    }
    hosts::ParameterChanges changes;
    // Several kinds of change at once, including a comparison-slot switch and a bypass point, so
    // that these paths also run under the counter.
    changes.Add(kLThreshold, 0, 0.5);
    changes.Add(kDelta, 3, 1.0);
    changes.Add(kComparisonSlot, 9, 1.0);
    changes.Add(kBypassId, 0, 0.0);
    // Both 32-bit and 64-bit buffers are made, but only the set matching size is wired into the
    // buses; the side-chain bus stays zeroed with no channels.
    std::vector<std::vector<float>> in32(2, std::vector<float>(256, 0.25f)), out32(2, std::vector<float>(256));
    std::vector<std::vector<double>> in64(2, std::vector<double>(256, 0.25)), out64(2, std::vector<double>(256));
    std::vector<float*> in32Pointers{in32[0].data(), in32[1].data()}, out32Pointers{out32[0].data(), out32[1].data()};
    std::vector<double*> in64Pointers{in64[0].data(), in64[1].data()};
    std::vector<double*> out64Pointers{out64[0].data(), out64[1].data()};
    AudioBusBuffers inputs[2]{};
    AudioBusBuffers output{};
    inputs[0].numChannels = 2;
    output.numChannels = 2;
    if (size == kSample32) {
      inputs[0].channelBuffers32 = in32Pointers.data();
      output.channelBuffers32 = out32Pointers.data();
    } else {
      inputs[0].channelBuffers64 = in64Pointers.data();
      output.channelBuffers64 = in64Pointers.data();  // in place
    }
    // A valid tempo makes the tempo path run as well.
    ProcessContext context{};
    context.state = ProcessContext::kTempoValid;
    context.tempo = 97.0;
    ProcessData data = TwoInOneOut(size, 256, inputs, &output, &changes);
    data.processContext = &context;
    // The scope opens after all buffers and objects exist, so only the two process calls are
    // counted.
    testsupport::AllocationScope processing;
    ASSERT_EQ(Processor().process(data), kResultOk);
    // The second call reuses the same changes and context with a shorter block of 100 frames.
    data.numSamples = 100;
    ASSERT_EQ(Processor().process(data), kResultOk);
    EXPECT_EQ(processing.Count(), 0u);
    // Stopping and deactivating, the reverse of StartProcessing, lets the next iteration set up
    // again with the other sample size.
    Processor().setProcessing(0);
    Component().setActive(0);
  }
}

TEST_F(Vst3ModuleTest, ThirtyTwoBitBlocksLongerThanTheSetUpAreProcessedWhole) {
  StartProcessing(kSample32, 100);
  hosts::ParameterChanges bypass;
  bypass.Add(kBypassId, 0, 1.0);
  constexpr int kFrames = 250;  // beyond the promised block size: still every frame
  // The -7.0 prefill shows any frame past 100 that was not written.
  std::vector<std::vector<float>> in(2, std::vector<float>(kFrames)), out(2, std::vector<float>(kFrames, -7.0f));
  for (int s = 0; s < kFrames; ++s) {
    in[0][static_cast<std::size_t>(s)] = static_cast<float>(s) * 0.001f;
    in[1][static_cast<std::size_t>(s)] = -static_cast<float>(s) * 0.002f;
  }
  std::vector<float*> inPointers{in[0].data(), in[1].data()}, outPointers{out[0].data(), out[1].data()};
  AudioBusBuffers inputs[2]{};
  inputs[0].numChannels = 2;
  inputs[0].channelBuffers32 = inPointers.data();
  AudioBusBuffers output{};
  output.numChannels = 2;
  output.channelBuffers32 = outPointers.data();
  ProcessData data = TwoInOneOut(kSample32, kFrames, inputs, &output, &bypass);
  ASSERT_EQ(Processor().process(data), kResultOk);
  // Exact equality of all 250 frames in both channels.
  EXPECT_EQ(out, in);
}

TEST_F(Vst3ModuleTest, MonoInputBypassedReachesBothOutputs) {
  SpeakerArrangement inputs[2] = {SpeakerArr::kMono, SpeakerArr::kStereo}, output = SpeakerArr::kStereo;
  // The arrangements are set before StartProcessing, while the component is still inactive.
  ASSERT_EQ(Processor().setBusArrangements(inputs, 2, &output, 1), kResultTrue);
  StartProcessing(kSample64, 32);
  std::vector<double> mono(32), left(32, -7.0), right(32, -7.0);
  for (std::size_t s = 0; s < mono.size(); ++s) mono[s] = 0.01 * static_cast<double>(s);
  double* inPointer = mono.data();
  std::vector<double*> outPointers{left.data(), right.data()};
  AudioBusBuffers in[2]{};
  in[0].numChannels = 1;
  // One channel pointer for the mono main input; the side chain stays zeroed.
  in[0].channelBuffers64 = &inPointer;
  AudioBusBuffers out{};
  out.numChannels = 2;
  out.channelBuffers64 = outPointers.data();
  hosts::ParameterChanges bypass;
  bypass.Add(kBypassId, 0, 1.0);
  ProcessData data = TwoInOneOut(kSample64, 32, in, &out, &bypass);
  ASSERT_EQ(Processor().process(data), kResultOk);
  // The bypass copies the single input channel to both output channels.
  EXPECT_EQ(left, mono);
  EXPECT_EQ(right, mono);
}

TEST_F(Vst3ModuleTest, ProcessingBeforeTheSetUpGivesSilence) {
  // No StartProcessing: process must still return kResultOk (checked inside Process64) and
  // overwrite the -7.0 prefill with zeros.
  const auto output = Process64(TestSignal(64), nullptr);
  for (const auto& channel : output) {
    for (double sample : channel) ASSERT_EQ(sample, 0.0);
  }
}

TEST_F(Vst3ModuleTest, SetupProcessingRefusesWhatCannotBeProcessed) {
  struct Case {
    int32 sampleSize;
    int32 maxBlock;
    double rate;
  };
  const double inf = std::numeric_limits<double>::infinity();
  // Covers an unknown sample size (2), a negative block, rates that are zero, NaN, negative,
  // infinite, too high, the smallest subnormal or too low, and a block of 1 << 29 = 536870912
  // frames.
  for (const Case& c :
       {Case{2, 64, 48000.0}, Case{kSample64, -1, 48000.0}, Case{kSample32, 64, 0.0}, Case{kSample32, 64, std::nan("")},
        Case{kSample64, 64, -48000.0}, Case{kSample64, 64, inf}, Case{kSample64, 64, 1e12}, Case{kSample64, 64, 5e-324},
        Case{kSample64, 64, 4000.0}, Case{kSample64, 1 << 29, 48000.0}}) {
    ProcessSetup setup{kRealtime, c.sampleSize, c.maxBlock, c.rate};
    EXPECT_NE(Processor().setupProcessing(setup), kResultOk) << c.sampleSize << " " << c.maxBlock << " " << c.rate;
  }
}

// A refused set-up or tempo leaves the last valid one: the render equals one without it.
TEST_F(Vst3ModuleTest, RefusedRatesAndTemposKeepTheLastValidOnes) {
  // Each render makes a new instance, so no earlier render leaves state behind; a refusedRate of
  // 0.0 means no refused set-up is tried.
  const auto render = [&](double refusedRate, double tempo) {
    plugin_ = NewPlugin();
    StartProcessing(kSample64, 64);
    if (refusedRate != 0.0) {
      ProcessSetup setup{kRealtime, kSample64, 64, refusedRate};
      EXPECT_NE(Processor().setupProcessing(setup), kResultOk);
    }
    hosts::ParameterChanges syncedRelease;
    syncedRelease.Add(kLSyncRelease, 0, 0.5);  // "1/4": the release follows the tempo
    syncedRelease.Add(kLThreshold, 0, 0.5);
    ProcessContext context{};
    context.state = ProcessContext::kTempoValid;
    context.tempo = tempo;
    std::vector<std::vector<double>> out;
    // Eight blocks of 64 frames; each block appends its two channel vectors, so out holds 16
    // vectors alternating left and right.
    for (int block = 0; block < 8; ++block) {
      const auto piece = Process64(TestSignal(64), block == 0 ? &syncedRelease : nullptr, false, &context);
      out.insert(out.end(), piece.begin(), piece.end());
    }
    return out;
  };
  // The reference: no refused set-up and a valid tempo of 120.
  const auto expected = render(0.0, 120.0);
  // Each refused rate must leave the render identical to the reference, showing the 48 kHz set-up
  // still stands.
  for (const double rate : {1e12, 4000.0, -1.0}) EXPECT_EQ(render(rate, 120.0), expected) << rate;
  // Each refused tempo must leave the render identical to the one at 120.
  for (const double tempo : {1e30, 1e308, std::numeric_limits<double>::infinity(), std::nan(""), -120.0}) {
    EXPECT_EQ(render(0.0, tempo), expected) << tempo;
  }
}

// The tempo is asked for, so that a host that sends only what is asked for sends it.
TEST_F(Vst3ModuleTest, TheProcessContextRequirementsAskForTheTempo) {
  auto* requirements = Query<IProcessContextRequirements>(&Component());
  ASSERT_NE(requirements, nullptr);
  // Exact equality: the tempo is the only context field asked for.
  EXPECT_EQ(requirements->getProcessContextRequirements(), IProcessContextRequirements::kNeedTempo);
  requirements->release();
}

// ---------------------------------------------------------------------------------------------------------------
// State

TEST_F(Vst3ModuleTest, ComponentStateHoldsTheValuesAndTheBypassFlag) {
  std::vector<std::uint8_t> state = ComponentState();
  ASSERT_EQ(state.size(), static_cast<std::size_t>(kStateSize));
  EXPECT_EQ(ReadDouble(state, 0), 1.0);     // "Power"
  EXPECT_EQ(ReadDouble(state, 40), 450.0);  // "L Release"
  // The last four bytes hold the bypass flag, zero by default.
  EXPECT_EQ(std::vector<std::uint8_t>(state.begin() + 352, state.end()), (std::vector<std::uint8_t>{0, 0, 0, 0}));

  // Setting the bypass through the controller shows in the component state, since both are the
  // same object.
  ASSERT_EQ(Controller().setParamNormalized(kBypassId, 1.0), kResultOk);
  state = ComponentState();
  // Flag set: the first byte of the flag is 1.
  EXPECT_EQ(std::vector<std::uint8_t>(state.begin() + 352, state.end()), (std::vector<std::uint8_t>{1, 0, 0, 0}));
}

TEST_F(Vst3ModuleTest, ComponentStateRoundTripsIntoAFreshInstance) {
  // Unlinked, so that the restore does not make the right controls follow the left ones.
  Controller().setParamNormalized(kLinkChannelControls, 0.0);
  Controller().setParamNormalized(kLThreshold, 0.5);
  Controller().setParamNormalized(kLSyncRelease, 0.5);
  Controller().setParamNormalized(kMuDiff, 0.37);
  Controller().setParamNormalized(kBypassId, 1.0);
  const std::vector<std::uint8_t> saved = ComponentState();
  // Normalised 0.5 of the 0 to 36 threshold range is stored as 18.
  EXPECT_EQ(ReadDouble(saved, 8 * kLThreshold), 18.0);
  // Normalised 0.5 of the six-step sync release is stored as step 3.
  EXPECT_EQ(ReadDouble(saved, 8 * kLSyncRelease), 3.0);

  auto fresh = NewPlugin();
  hosts::MemoryStream stream(saved);
  ASSERT_EQ(fresh->Component().setState(&stream), kResultOk);
  // Every ordinary parameter of the fresh instance matches the original.
  for (ParamID id = 0; id < kParamCount; ++id) {
    EXPECT_EQ(fresh->Controller().getParamNormalized(id), Controller().getParamNormalized(id)) << id;
  }
  EXPECT_EQ(fresh->Controller().getParamNormalized(kBypassId), 1.0);
  hosts::MemoryStream again;
  ASSERT_EQ(fresh->Component().getState(&again), kResultOk);
  // Saving again gives back exactly the bytes restored.
  EXPECT_EQ(again.Bytes(), saved);
}

// A state is taken whole or refused with nothing changed.
TEST_F(Vst3ModuleTest, ShortAndFailingStateStreams) {
  // Unlinked (index 23 stored as 0), so that the restore does not make the right controls follow the left ones.
  std::vector<std::uint8_t> full;
  // A full set of values: L Attack 30, L Release 1000, every other index 0, including Link Channel
  // Controls at 23.
  for (int i = 0; i < kParamCount; ++i) PutDouble(full, i == kLAttack ? 30.0 : i == kLRelease ? 1000.0 : 0.0);

  struct Case {
    const char* what;
    std::size_t bytes;           // of the values (and flag) handed over
    std::int64_t failReadsFrom;  // -1: reads never fail
    std::size_t prefix;          // unrelated bytes before the state in the stream
    tresult result;
    bool bypassAfter;
  };
  // A missing flag counts as bypass off, while any refused case leaves the bypass on as set
  // before.
  const Case cases[] = {
      {"values without flag", 352, -1, 0, kResultOk, false},
      {"values and flag", 356, -1, 0, kResultOk, true},
      {"state after other data", 356, -1, 8, kResultOk, true},
      {"reads fail after the state", 356, 356, 0, kResultOk, true},
      {"reads fail inside the values", 356, 200, 0, kResultFalse, true},
      {"flag cut short", 354, -1, 0, kResultFalse, true},
      {"values cut short", 100, -1, 0, kResultFalse, true},
      {"four bytes", 4, -1, 0, kResultFalse, true},
      {"empty", 0, -1, 0, kResultFalse, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto plugin = NewPlugin();
    IEditController& controller = plugin->Controller();
    controller.setParamNormalized(kLinkChannelControls, 0.0);
    controller.setParamNormalized(kRAttack, 1.0);
    controller.setParamNormalized(kRRelease, 1.0);
    controller.setParamNormalized(kBypassId, 1.0);
    // Prefix bytes are filled with 0xAB ahead of the state.
    std::vector<std::uint8_t> bytes(c.prefix, 0xAB);
    bytes.insert(bytes.end(), full.begin(), full.end());
    // The bypass flag 1 as four little-endian bytes.
    bytes.insert(bytes.end(), {1, 0, 0, 0});
    // Truncates to the prefix plus the bytes of the case; for example "flag cut short" keeps 354
    // of 356 bytes, all values and two bytes of the flag.
    bytes.resize(c.prefix + c.bytes);
    hosts::MemoryStream stream(bytes);
    // Reading starts after the prefix, as it would for a state stored after other data.
    stream.seek(static_cast<int64>(c.prefix), IBStream::kIBSeekSet, nullptr);
    // The failure point is counted from the start of the stream, so the prefix is added.
    if (c.failReadsFrom >= 0) stream.FailReadsFrom(static_cast<std::int64_t>(c.prefix) + c.failReadsFrom);
    EXPECT_EQ(plugin->Component().setState(&stream), c.result);
    // A refused stream must leave the bypass at the 1.0 set above; only an accepted one may change
    // it.
    EXPECT_EQ(controller.getParamNormalized(kBypassId), c.bypassAfter ? 1.0 : 0.0);
    if (c.result == kResultOk) {
      // Accepted: L Attack takes the stored 30.
      EXPECT_DOUBLE_EQ(controller.normalizedParamToPlain(kLAttack, controller.getParamNormalized(kLAttack)), 30.0);
      EXPECT_EQ(controller.getParamNormalized(kRAttack), 0.0);  // stored 0.0 clamps to the 0.2 ms minimum
      EXPECT_EQ(controller.getParamNormalized(kRRelease), 0.0);
    } else {
      // Refused: L Attack keeps its default of 20 and the edits made before the restore all
      // remain.
      EXPECT_DOUBLE_EQ(controller.normalizedParamToPlain(kLAttack, controller.getParamNormalized(kLAttack)), 20.0);
      EXPECT_EQ(controller.getParamNormalized(kRAttack), 1.0);
      EXPECT_DOUBLE_EQ(controller.getParamNormalized(kRRelease), 1.0);
      EXPECT_EQ(controller.getParamNormalized(kLinkChannelControls), 0.0);
    }
  }
}

TEST_F(Vst3ModuleTest, AStreamWhosePositionsAreNearTheirLimitIsRead) {
  std::vector<std::uint8_t> state = ComponentState();
  std::memcpy(state.data(), "\0\0\0\0\0\0\0\0", 8);  // "Power" 0.0
  hosts::MemoryStream stream(state);
  // The stream's origin sits 100 below the largest 64-bit value; the restore must still succeed
  // and read the eight zero bytes as Power.
  stream.SetOrigin(std::numeric_limits<std::int64_t>::max() - 100);
  EXPECT_EQ(Component().setState(&stream), kResultOk);
  EXPECT_EQ(Controller().getParamNormalized(kPower), 0.0);
}

// With comparison slot B active, a restored state stands as stored; leaving its slot and coming back brings the
// same values.
TEST_F(Vst3ModuleTest, ARestoreWithBActiveLeavesExactlyTheRestoredValues) {
  hosts::ParameterChanges thresholdOnA;
  // 10 dB as a normalised value: 10 / 36.
  thresholdOnA.Add(kLThreshold, 0, 10.0 / 36.0);
  StartProcessing(kSample64, 64);
  Process64(TestSignal(64), &thresholdOnA);
  const std::vector<std::uint8_t> saved = ComponentState();  // slot A, threshold 10

  hosts::ParameterChanges toB;
  toB.Add(kLThreshold, 0, 20.0 / 36.0);  // A is left with threshold 20
  toB.Add(kComparisonSlot, 0, 1.0);
  toB.Add(kLAttack, 0, 1.0);  // an edit on B
  Process64(TestSignal(64), &toB);
  hosts::MemoryStream stream(saved);
  // The restore happens while slot B is active; the state read right after must match the saved
  // bytes exactly.
  ASSERT_EQ(Component().setState(&stream), kResultOk);
  EXPECT_EQ(ComponentState(), saved);

  hosts::ParameterChanges backToB;
  // Switching to B and back to A must again give the saved state, so slot A keeps the restored
  // values, not the threshold 20 it held before.
  backToB.Add(kComparisonSlot, 0, 1.0);
  Process64(TestSignal(64), &backToB);
  hosts::ParameterChanges backToA;
  backToA.Add(kComparisonSlot, 0, 0.0);
  Process64(TestSignal(64), &backToA);
  EXPECT_EQ(ComponentState(), saved);
}

// A project saved on comparison slot B and reopened in a new instance: slot A was never stored there, so the
// host's switch to A keeps every restored value ("Power" stays on).
TEST_F(Vst3ModuleTest, AStateSavedOnBThenASwitchToAKeepsTheRestoredValues) {
  // Overwrites the eight bytes at index * 8 with the value's little-endian encoding.
  const auto setValue = [](std::vector<std::uint8_t>& state, ParamID index, double value) {
    std::vector<std::uint8_t> bytes;
    PutDouble(bytes, value);
    std::copy(bytes.begin(), bytes.end(), state.begin() + 8 * static_cast<std::ptrdiff_t>(index));
  };
  std::vector<std::uint8_t> onB = ComponentState();  // the defaults, bypass off
  // Slot value 1.0 marks B as active in the stored state.
  setValue(onB, kComparisonSlot, 1.0);
  setValue(onB, kLAttack, 7.0);
  setValue(onB, kRAttack, 7.0);
  hosts::MemoryStream stream(onB);
  ASSERT_EQ(Component().setState(&stream), kResultOk);
  // The stored bytes come back unchanged while slot B stays active.
  ASSERT_EQ(ComponentState(), onB);

  StartProcessing(kSample64, 64);
  hosts::ParameterChanges toA;
  // The host's switch to slot A.
  toA.Add(kComparisonSlot, 0, 0.0);
  Process64(TestSignal(64), &toA);

  // Only the slot index may change; every other restored value stays as stored.
  std::vector<std::uint8_t> expected = onB;
  setValue(expected, kComparisonSlot, 0.0);
  EXPECT_EQ(ComponentState(), expected);
  EXPECT_EQ(Controller().getParamNormalized(kPower), 1.0);
}

TEST_F(Vst3ModuleTest, AStateTheStreamDidNotTakeWholeIsAFailure) {
  hosts::MemoryStream stream;
  // The stream takes only 100 of the 356 bytes, so getState must report kResultFalse.
  stream.LimitWritesTo(100);
  EXPECT_EQ(Component().getState(&stream), kResultFalse);
}

TEST_F(Vst3ModuleTest, TheControllerStateIsEmpty) {
  hosts::MemoryStream written;
  EXPECT_EQ(Controller().getState(&written), kResultOk);
  EXPECT_TRUE(written.Bytes().empty());
  const std::vector<std::uint8_t> componentState = ComponentState();
  hosts::MemoryStream read(componentState);
  Controller().setParamNormalized(kLThreshold, 1.0);
  // Both setState and setComponentState read nothing: the stream position stays 0 and the
  // threshold keeps the 1.0 set before.
  EXPECT_EQ(Controller().setState(&read), kResultOk);
  EXPECT_EQ(Controller().setComponentState(&read), kResultOk);
  EXPECT_EQ(read.Position(), 0);
  EXPECT_EQ(Controller().getParamNormalized(kLThreshold), 1.0);
}

// ---------------------------------------------------------------------------------------------------------------
// Parameters

TEST_F(Vst3ModuleTest, ParameterInformation) {
  // The extra parameter is the bypass.
  ASSERT_EQ(Controller().getParameterCount(), kParamCount + 1);
  struct Expected {
    int32 index;
    std::u16string title;
    std::u16string units;
    int32 stepCount;
    double defaultNormalized;
    int32 flags;
  };
  // L Sidechain Frequency is log-scaled from 50 to 1800 Hz: 150 Hz is ln 3 / ln 36 ≈ 0.3066.
  const double frequencyDefault = std::log(150.0 / 50.0) / std::log(1800.0 / 50.0);
  const Expected cases[] = {
      {0, u"Power", u"", 1, 1.0, ParameterInfo::kCanAutomate},
      {2, u"L Threshold", u"", 0, 0.0, ParameterInfo::kCanAutomate},
      {6, u"L Sidechain Frequency", u"Hz", 0, frequencyDefault, ParameterInfo::kCanAutomate},
      {32, u"\u03BC-Diff", u"%", 0, 0.0, ParameterInfo::kCanAutomate},
      {35, u"L Sync Release", u"", 6, 0.0, ParameterInfo::kCanAutomate | ParameterInfo::kIsList},
      {40, u"L Sidechain Input", u"", 3, 2.0 / 3.0, ParameterInfo::kCanAutomate | ParameterInfo::kIsList},
      {44, u"Bypass", u"", 1, 0.0, ParameterInfo::kCanAutomate | ParameterInfo::kIsBypass},
  };
  for (const Expected& e : cases) {
    ParameterInfo info{};
    ASSERT_EQ(Controller().getParameterInfo(e.index, info), kResultOk) << e.index;
    // Index 44 is the bypass, reached by kBypassId; every other index is its own ID.
    EXPECT_EQ(info.id, e.index == kParamCount ? kBypassId : static_cast<ParamID>(e.index));
    EXPECT_EQ(Text16(info.title), e.title);
    EXPECT_EQ(Text16(info.units), e.units);
    EXPECT_EQ(info.stepCount, e.stepCount) << e.index;
    EXPECT_NEAR(info.defaultNormalizedValue, e.defaultNormalized, 1e-12) << e.index;
    EXPECT_EQ(info.unitId, kRootUnitId);
    EXPECT_EQ(info.flags, e.flags) << e.index;
  }
  ParameterInfo info{};
  // Index 45 and -1 are both outside the 45 parameters.
  EXPECT_NE(Controller().getParameterInfo(kParamCount + 1, info), kResultOk);
  EXPECT_NE(Controller().getParameterInfo(-1, info), kResultOk);
}

TEST_F(Vst3ModuleTest, ValuesToTextAndBack) {
  struct Case {
    ParamID id;
    double normalized;
    std::u16string text;
  };
  const Case cases[] = {
      {kLThreshold, 12.5 / 36.0, u"-12.5"},  // shown with the opposite sign
      {kLRelease, std::log(4.5) / std::log(20.0), u"450"},
      {kLSyncRelease, 0.5, u"1/4"},
      {kLSidechainInput, 1.0, u"ext 2"},
      {kPower, 0.0, u"0"},
      {kBypassId, 1.0, u"on"},
      {kBypassId, 0.0, u"off"},
  };
  for (const Case& c : cases) {
    String128 text{};
    ASSERT_EQ(Controller().getParamStringByValue(c.id, c.normalized, text), kResultOk);
    EXPECT_EQ(Text16(text), c.text) << c.id;
    ParamValue back = -1.0;
    std::u16string typed = c.text;
    // Parsing the shown text must give back the same normalised value within 1e-12.
    ASSERT_EQ(Controller().getParamValueByString(c.id, typed.data(), back), kResultOk) << c.id;
    EXPECT_NEAR(back, c.normalized, 1e-12) << c.id;
  }
  ParamValue value = 0.0;
  // A leading space and a unit are accepted; 1000 Hz gives ln(1000/50) / ln(1800/50) = ln 20 / ln
  // 36.
  std::u16string typedWithUnit = u" 1000 Hz";
  ASSERT_EQ(Controller().getParamValueByString(kLSidechainFrequency, typedWithUnit.data(), value), kResultOk);
  EXPECT_NEAR(value, std::log(20.0) / std::log(36.0), 1e-12);
  // Typed values beyond a range give its end, never a normalised value outside 0 to 1.
  for (ParamID id = 0; id < kParamCount; ++id) {
    for (std::u16string typed : {u"1e300", u"-1e300", u"2000", u"1800"}) {
      ParamValue normalized = -1.0;
      // Parameters that refuse a text are skipped; any that accept it must give a value from 0 to
      // 1.
      if (Controller().getParamValueByString(id, typed.data(), normalized) != kResultOk) continue;
      EXPECT_GE(normalized, 0.0) << id;
      EXPECT_LE(normalized, 1.0) << id;
    }
  }
  std::u16string nonsense = u"loud";
  // Text that is not a number gives kResultFalse.
  EXPECT_EQ(Controller().getParamValueByString(kLAttack, nonsense.data(), value), kResultFalse);
  String128 text{};
  // 44 is not a parameter ID, because the bypass answers to kBypassId.
  EXPECT_NE(Controller().getParamStringByValue(kParamCount, 0.5, text), kResultOk);
}

TEST_F(Vst3ModuleTest, PlainAndNormalisedValues) {
  // L Release at 0.5 is 100 · 20^0.5 = 100 · sqrt(20), halfway on its log scale from 100 to 2000.
  EXPECT_DOUBLE_EQ(Controller().normalizedParamToPlain(kLRelease, 0.5), 100.0 * std::sqrt(20.0));
  EXPECT_DOUBLE_EQ(Controller().normalizedParamToPlain(kLSyncRelease, 0.4), 2.0);  // stepped: 2.4 rounds to 2
  // L Attack is linear from 0.2 to 40, so 20.1 maps to (20.1 - 0.2) / 39.8.
  EXPECT_DOUBLE_EQ(Controller().plainParamToNormalized(kLAttack, 20.1), (20.1 - 0.2) / 39.8);
  EXPECT_DOUBLE_EQ(Controller().plainParamToNormalized(kLAttack, 99.0), 1.0);  // beyond the range: its end
  // The bypass is stepped: 0.7 rounds to 1.
  EXPECT_EQ(Controller().normalizedParamToPlain(kBypassId, 0.7), 1.0);
}

TEST_F(Vst3ModuleTest, SetParamNormalizedStoresTheValue) {
  ASSERT_EQ(Controller().setParamNormalized(kLAttack, 0.5), kResultOk);
  EXPECT_DOUBLE_EQ(Controller().getParamNormalized(kLAttack), 0.5);
  ASSERT_EQ(Controller().setParamNormalized(kLSyncRelease, 0.45), kResultOk);
  // 0.45 · 6 = 2.7 rounds to step 3, stored as 3 / 6.
  EXPECT_DOUBLE_EQ(Controller().getParamNormalized(kLSyncRelease), 3.0 / 6.0);  // snapped to its step
  ASSERT_EQ(Controller().setParamNormalized(kLAttack, 7.0), kResultOk);
  EXPECT_EQ(Controller().getParamNormalized(kLAttack), 1.0);  // clamped
  // 44 is not a parameter ID, so the call gives kInvalidArgument.
  EXPECT_EQ(Controller().setParamNormalized(kParamCount, 0.5), kInvalidArgument);
}

}  // namespace
