#pragma once

// The AAX-side interfaces that Oxlen-aax calls and answers, declared by role and kept to what the deliverable
// uses: registration (host, collection, effect and component descriptors, property maps), the per-instance
// effect-parameters object with its host parameters and chunks, the controller, automation and transport the
// host hands it, its GUI object, the chunk record and the render context of the processing procedure.
// The deliverable and our own host (tools/aax-host) both build against these declarations. Objects are used
// through their virtual tables only, never deleted across the boundary: plug-in objects go away on their last
// Release, host objects belong to the host.

#include <cstdint>

namespace platform::aax {

using AAX_Result = std::int32_t;
using AaxTypeId = std::uint32_t;  // a four-character code, first character in the most significant byte

inline constexpr AAX_Result AAX_SUCCESS = 0;
inline constexpr AAX_Result AAX_ERROR_NULL_OBJECT = -20004;
inline constexpr AAX_Result AAX_ERROR_INVALID_CHUNK_INDEX = -20006;
inline constexpr AAX_Result AAX_ERROR_INVALID_CHUNK_ID = -20007;
inline constexpr AAX_Result AAX_ERROR_INCORRECT_CHUNK_SIZE = -20008;
// Codes of our host model for cases the published list above does not cover.
inline constexpr AAX_Result AaxErrorInvalidParameterId = -20100;
inline constexpr AAX_Result AaxErrorInvalidArgument = -20101;
inline constexpr AAX_Result AaxErrorNotImplemented = -20102;
// ACFCanUnloadNow while objects of the module are alive.
inline constexpr AAX_Result AaxResultFalse = 1;

inline constexpr AaxTypeId AaxNoTypeId = 0;
inline constexpr std::uint32_t AaxCategoryDynamics = 2;

// The kinds of create procedure an effect registers with AddProcPtr.
enum class AaxProcKind : std::int32_t { EffectParameters = 0, EffectGui = 1 };

// A stem: the channel layout of an audio input or output.
enum class AaxStemFormat : std::int32_t { None = 0, Mono = 1, Stereo = 2 };
inline constexpr int StemChannelCount(AaxStemFormat stem) {
  return stem == AaxStemFormat::Mono ? 1 : stem == AaxStemFormat::Stereo ? 2 : 0;
}

// Properties of a processing component.
enum class AaxProperty : std::int32_t {
  ManufacturerId,
  ProductId,
  PlugInIdNative,
  PlugInIdAudioSuite,
  InputStemFormat,
  OutputStemFormat,
  AuxOutputStemCount,
  CanBypass,
  SupportsSideChainInput,
  UsesTransport,
  LatencyContribution,
};

// The private-data field of a component: the host allocates it per instance and lets the effect fill it
// (ResetFieldData); the render context hands it back to the processing procedure.
inline constexpr std::int32_t AaxPrivateDataField = 0;

// Base of every plug-in object the host holds.
class IAaxUnknown {
 public:
  virtual std::int32_t AddRef() = 0;
  virtual std::int32_t Release() = 0;  // the last release destroys the object

 protected:
  ~IAaxUnknown() = default;
};

// What the host hands the processing procedure per instance and block. Channel pointers are the stem's
// channels in order; when the host routes a key input, the channel at index *sideChainChannel of audioInputs
// carries it (0: none routed).
struct AaxRenderInfo {
  const float* const* audioInputs;
  float* const* audioOutputs;
  const std::int32_t* numSamples;
  const std::int32_t* sideChainChannel;  // may be null
  void* privateData;                     // the component's private-data field of this instance
};

// Processes every instance from instancesBegin up to instancesEnd.
using AaxProcessProc = void (*)(AaxRenderInfo* const instancesBegin[], const void* instancesEnd);
// A create procedure: a new object with one reference, or none.
using AaxCreateProc = IAaxUnknown* (*)();

// The header of a chunk record; `size` data bytes follow it directly.
struct AaxPlugInChunk {
  std::int32_t size;
  std::int32_t version;
  AaxTypeId manufacturerId;
  AaxTypeId productId;
  AaxTypeId plugInId;
  AaxTypeId chunkId;
  char name[32];
};
inline unsigned char* ChunkData(AaxPlugInChunk* chunk) { return reinterpret_cast<unsigned char*>(chunk + 1); }
inline const unsigned char* ChunkData(const AaxPlugInChunk* chunk) {
  return reinterpret_cast<const unsigned char*>(chunk + 1);
}

// Registration objects; all of them belong to the host.
class IAaxPropertyMap {
 public:
  virtual AAX_Result AddProperty(AaxProperty property, std::int32_t value) = 0;

 protected:
  ~IAaxPropertyMap() = default;
};

class IAaxComponentDescriptor {
 public:
  virtual AAX_Result AddAudioIn() = 0;
  virtual AAX_Result AddAudioOut() = 0;
  virtual AAX_Result AddSideChainIn() = 0;
  virtual AAX_Result AddPrivateData(std::int32_t field, std::int32_t byteSize) = 0;
  virtual IAaxPropertyMap* NewPropertyMap() = 0;  // none when the host has no memory for it
  virtual AAX_Result AddProcessProc(AaxProcessProc proc, IAaxPropertyMap* properties) = 0;

 protected:
  ~IAaxComponentDescriptor() = default;
};

class IAaxEffectDescriptor {
 public:
  virtual AAX_Result AddName(const char* name) = 0;
  virtual AAX_Result AddCategory(std::uint32_t category) = 0;
  virtual AAX_Result AddProcPtr(AaxCreateProc proc, AaxProcKind kind) = 0;
  virtual IAaxComponentDescriptor* NewComponentDescriptor() = 0;  // none when the host has no memory for it
  virtual AAX_Result AddComponent(IAaxComponentDescriptor* component) = 0;

 protected:
  ~IAaxEffectDescriptor() = default;
};

class IAaxCollection {
 public:
  virtual IAaxEffectDescriptor* NewDescriptor() = 0;  // none when the host has no memory for it
  virtual AAX_Result AddEffect(const char* effectId, IAaxEffectDescriptor* descriptor) = 0;
  virtual AAX_Result SetManufacturerName(const char* name) = 0;
  virtual AAX_Result AddPackageName(const char* name) = 0;
  virtual AAX_Result SetPackageVersion(std::uint32_t version) = 0;

 protected:
  ~IAaxCollection() = default;
};

// The host as the module sees it from ACFStartup to ACFShutdown.
class IAaxHost {
 public:
  virtual IAaxCollection* NewCollection() = 0;
  // An assertion inside the module failed; note is the failed condition.
  virtual void HandleAssertFailure(const char* file, std::int32_t line, const char* note) = 0;

 protected:
  ~IAaxHost() = default;
};

// The host's automation system: edits are announced (touch), set and finished (release); a set request comes
// back as UpdateParameterNormalizedValue.
class IAaxAutomationDelegate {
 public:
  virtual AAX_Result PostTouchRequest(const char* parameterId) = 0;
  virtual AAX_Result PostSetValueRequest(const char* parameterId, double normalizedValue) = 0;
  virtual AAX_Result PostReleaseRequest(const char* parameterId) = 0;

 protected:
  ~IAaxAutomationDelegate() = default;
};

class IAaxTransport {
 public:
  virtual AAX_Result GetCurrentTempo(double* beatsPerMinute) = 0;  // callable from the audio thread

 protected:
  ~IAaxTransport() = default;
};

// The host's view of one inserted effect.
class IAaxController {
 public:
  virtual AAX_Result GetSampleRate(double* sampleRate) = 0;
  virtual AAX_Result GetInputStemFormat(AaxStemFormat* stem) = 0;
  virtual AAX_Result GetOutputStemFormat(AaxStemFormat* stem) = 0;
  virtual IAaxAutomationDelegate* AutomationDelegate() = 0;  // none when the host does not automate
  virtual IAaxTransport* Transport() = 0;                    // none when the host gives no transport

 protected:
  ~IAaxController() = default;
};

// The per-instance object the host talks to. Strings are written with their terminator into the caller's
// buffer of `size` bytes (cut to fit).
class IAaxEffectParameters : public IAaxUnknown {
 public:
  virtual AAX_Result Initialize(IAaxController* controller) = 0;
  virtual AAX_Result Uninitialize() = 0;
  virtual AAX_Result ResetFieldData(std::int32_t field, void* data, std::int32_t byteSize) = 0;
  virtual AAX_Result TimerWakeup() = 0;  // the host's idle call
  virtual AAX_Result GetNumberOfChanges(std::int32_t* changes) = 0;

  virtual AAX_Result GetNumberOfParameters(std::int32_t* count) = 0;
  virtual AAX_Result GetParameterIdFromIndex(std::int32_t index, char* id, std::int32_t size) = 0;
  virtual AAX_Result GetParameterName(const char* id, char* name, std::int32_t size) = 0;
  virtual AAX_Result GetParameterNormalizedValue(const char* id, double* normalizedValue) = 0;
  // The effect's own request to change a parameter: goes through the host's automation when there is one.
  virtual AAX_Result SetParameterNormalizedValue(const char* id, double normalizedValue) = 0;
  // The host's change of a parameter (automation, a control surface, the answer to a set request).
  virtual AAX_Result UpdateParameterNormalizedValue(const char* id, double normalizedValue) = 0;
  virtual AAX_Result GetParameterValueString(const char* id, char* text, std::int32_t size) = 0;
  virtual AAX_Result GetParameterStringFromValue(const char* id, double normalizedValue, char* text,
                                                 std::int32_t size) = 0;

  virtual AAX_Result GetNumberOfChunks(std::int32_t* count) = 0;
  virtual AAX_Result GetChunkIDFromIndex(std::int32_t index, AaxTypeId* chunkId) = 0;
  virtual AAX_Result GetChunkSize(AaxTypeId chunkId, std::uint32_t* size) = 0;
  virtual AAX_Result GetChunk(AaxTypeId chunkId, AaxPlugInChunk* chunk) = 0;
  virtual AAX_Result SetChunk(AaxTypeId chunkId, const AaxPlugInChunk* chunk) = 0;
  virtual AAX_Result CompareActiveChunk(const AaxPlugInChunk* chunk, bool* isEqual) = 0;

 protected:
  ~IAaxEffectParameters() = default;
};

// The host's holder of a GUI's view: the GUI asks it to resize the view (in pixels). It belongs to the host.
class IAaxViewContainer {
 public:
  virtual AAX_Result SetViewSize(std::int32_t width, std::int32_t height) = 0;

 protected:
  ~IAaxViewContainer() = default;
};

// The editor side of one instance. The host hands it its view container before it creates the view's
// contents in the parent window (on Linux an X11 Window id), and calls TimerWakeup from its user-interface
// thread while the view is open.
class IAaxEffectGui : public IAaxUnknown {
 public:
  virtual AAX_Result Initialize(IAaxEffectParameters* effect) = 0;
  virtual AAX_Result GetViewSize(std::int32_t* width, std::int32_t* height) = 0;
  virtual AAX_Result CreateViewContents(void* parentWindow) = 0;
  virtual AAX_Result DeleteViewContents() = 0;
  virtual AAX_Result TimerWakeup() = 0;
  virtual AAX_Result SetViewContainer(IAaxViewContainer* container) = 0;  // null: none any more

 protected:
  ~IAaxEffectGui() = default;
};

// The module's entry points, looked up by name.
using AcfStartupProc = AAX_Result (*)(IAaxHost* host);
using AcfShutdownProc = AAX_Result (*)(IAaxHost* host);
using AcfRegisterPluginProc = AAX_Result (*)(IAaxHost* host, IAaxCollection** collection);
using AcfRegisterComponentProc = AAX_Result (*)(IAaxHost* host, std::uint32_t index, IAaxUnknown** component);
using AcfGetClassFactoryProc = AAX_Result (*)(IAaxHost* host, const char* classId, IAaxUnknown** factory);
using AcfGetSdkVersionProc = AAX_Result (*)(std::uint64_t* version);
using AcfCanUnloadNowProc = AAX_Result (*)(IAaxHost* host);

}  // namespace platform::aax
