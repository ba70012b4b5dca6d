#pragma once

// Our own AAX host model: loads an AAX module with dlopen, registers it with a recording collection, creates
// instances through the registered create procedures and drives them as a host would (initialise, parameters,
// chunks, render). Used by the oxlen-aax-host tool, the AAX path of oxlen-render and the AAX tests.

#include <cstdint>
#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/formats/aax/AaxInterfaces.h"
#include "tools/hosts/RenderModule.h"

namespace hosts {

namespace aax = platform::aax;

struct RecordedComponent {
  int audioInputs = 0;
  int audioOutputs = 0;
  int sideChainInputs = 0;
  std::map<std::int32_t, std::int32_t> privateDataSizes;  // field -> bytes
  std::map<aax::AaxProperty, std::int32_t> properties;
  aax::AaxProcessProc processProc = nullptr;

  std::int32_t Property(aax::AaxProperty property, std::int32_t missing = -1) const;
};

struct RecordedEffect {
  std::string effectId;
  std::vector<std::string> names;
  std::vector<std::uint32_t> categories;
  std::vector<std::pair<aax::AaxProcKind, aax::AaxCreateProc>> createProcs;
  std::vector<RecordedComponent> components;

  aax::AaxCreateProc CreateProc(aax::AaxProcKind kind) const;
};

// What a module told the host while it registered.
struct Registration {
  aax::AAX_Result result = 0;
  std::vector<RecordedEffect> effects;  // those added with AddEffect
  std::vector<std::string> packageNames;
  std::string manufacturerName;
  bool packageVersionSet = false;
  std::uint32_t packageVersion = 0;
  std::vector<std::string> assertionNotes;
};

// Ways in which the host's registration objects can refuse.
struct HostFaults {
  bool noDescriptor = false;           // NewDescriptor gives none
  aax::AAX_Result categoryResult = 0;  // what AddCategory answers; not 0: nothing recorded
};

// Writes the registration in readable lines.
void PrintRegistration(const Registration& registration, std::ostream& out);

class RecordingHost;

// A loaded AAX module and its entry points.
class AaxModule {
 public:
  // None, with the reason in error, when the file cannot be loaded or lacks an entry point.
  static std::unique_ptr<AaxModule> Load(const std::string& path, std::string& error);
  ~AaxModule();
  AaxModule(const AaxModule&) = delete;
  AaxModule& operator=(const AaxModule&) = delete;

  // ACFStartup, then ACFRegisterPlugin with a recording host; the registration stays valid as long as the
  // module. Called once.
  const Registration& Register(const HostFaults& faults = {});
  const Registration& Registered() const;

  aax::AcfStartupProc startup = nullptr;
  aax::AcfShutdownProc shutdown = nullptr;
  aax::AcfRegisterPluginProc registerPlugin = nullptr;
  aax::AcfRegisterComponentProc registerComponent = nullptr;
  aax::AcfGetClassFactoryProc getClassFactory = nullptr;
  aax::AcfGetSdkVersionProc getSdkVersion = nullptr;
  aax::AcfCanUnloadNowProc canUnloadNow = nullptr;

 private:
  AaxModule() = default;
  void* handle_ = nullptr;
  std::unique_ptr<RecordingHost> host_;
};

// What the host records of an instance's automation requests.
struct AutomationEvent {
  enum class Kind { Touch, Set, Release } kind;
  std::string parameterId;
  double normalizedValue = 0.0;
};

struct InstanceSetup {
  double sampleRate = 48000.0;
  aax::AaxStemFormat stem = aax::AaxStemFormat::Stereo;
  double tempo = 120.0;
  bool automation = true;         // hand the effect an automation delegate
  bool answerSetRequests = true;  // answer each set request with UpdateParameterNormalizedValue
};

// One inserted effect: created by the registered effect-parameters procedure, initialised with this host's
// controller, and rendered through the component's processing procedure.
class AaxInstance final : private aax::IAaxController, private aax::IAaxAutomationDelegate, private aax::IAaxTransport {
 public:
  // The component of the effect whose stems match setup.stem. Check Valid() afterwards.
  AaxInstance(const RecordedEffect& effect, const InstanceSetup& setup);
  ~AaxInstance();
  AaxInstance(const AaxInstance&) = delete;
  AaxInstance& operator=(const AaxInstance&) = delete;

  // False when no component matches, creation gave none, or Initialize failed (error says which).
  bool Valid() const { return effect_ != nullptr; }
  const std::string& Error() const { return error_; }
  aax::IAaxEffectParameters& Effect() { return *effect_; }

  // The identifier of the host parameter with this name, or empty.
  std::string ParameterIdByName(const std::string& name);
  // The host's own change of a parameter.
  aax::AAX_Result SetParameter(const std::string& id, double normalizedValue);
  double ParameterValue(const std::string& id);  // normalised; NaN for an unknown identifier
  std::string ParameterText(const std::string& id);

  // The one chunk as the host would store it: header and data.
  std::vector<std::uint8_t> GetChunk(aax::AaxTypeId chunkId, aax::AAX_Result* result = nullptr);
  // A chunk record (header and data, 4-byte aligned) holding these data bytes.
  static std::vector<std::uint32_t> MakeChunk(aax::AaxTypeId chunkId, const std::vector<std::uint8_t>& data);
  static aax::AaxPlugInChunk* ChunkHeader(std::vector<std::uint32_t>& record) {
    return reinterpret_cast<aax::AaxPlugInChunk*>(record.data());
  }

  // One block: the stem's channels, and the key input when sideChain is not null. A careless host may announce
  // the key at another index (announcedKeyIndex, when not negative).
  void Render(const float* const* inputs, const float* sideChain, float* const* outputs, int frames,
              std::int32_t announcedKeyIndex = -1);

  int Channels() const { return aax::StemChannelCount(setup_.stem); }
  std::vector<AutomationEvent> automationEvents;

 private:
  aax::AAX_Result GetSampleRate(double* sampleRate) override;
  aax::AAX_Result GetInputStemFormat(aax::AaxStemFormat* stem) override;
  aax::AAX_Result GetOutputStemFormat(aax::AaxStemFormat* stem) override;
  aax::IAaxAutomationDelegate* AutomationDelegate() override;
  aax::IAaxTransport* Transport() override;
  aax::AAX_Result PostTouchRequest(const char* parameterId) override;
  aax::AAX_Result PostSetValueRequest(const char* parameterId, double normalizedValue) override;
  aax::AAX_Result PostReleaseRequest(const char* parameterId) override;
  aax::AAX_Result GetCurrentTempo(double* beatsPerMinute) override;

  InstanceSetup setup_;
  std::string error_;
  aax::IAaxEffectParameters* effect_ = nullptr;
  aax::AaxProcessProc process_ = nullptr;
  std::vector<std::uint64_t> privateData_;
};

// Whether the file is a loadable module exporting the ACF entry points.
bool IsAaxModule(const std::string& path);

// An offline render through the module's interfaces alone, in the order a host uses: register, create the
// effect for the stem, initialise, the bypass ("Master Bypass"), parameters, the blocks, uninitialise, release.
// Renders planar input channels through an AAX module: 1 channel feeds the mono component, 2 the stereo one, a
// third channel is the key input of the stereo one. outputs receives one channel per stem channel. A program is
// refused: AAX has none. Returns false with the reason in error.
bool RenderAax(const std::string& path, const RenderSettings& settings, const std::vector<std::vector<double>>& inputs,
               std::vector<std::vector<double>>& outputs, std::string& error);

}  // namespace hosts
