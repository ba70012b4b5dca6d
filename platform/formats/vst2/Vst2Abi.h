#pragma once

// Our own declarations of the VST2 host ABI: the effect record, the two opcode sets and the records and
// constants that our plug-in and our hosts use. Written from the publicly documented layout; only what is used.

#include <cstddef>
#include <cstdint>

namespace platform::vst2 {

struct AEffect;

using HostCallback = std::intptr_t (*)(AEffect* effect, std::int32_t opcode, std::int32_t index, std::intptr_t value,
                                       void* ptr, float opt);
using DispatcherProc = std::intptr_t (*)(AEffect* effect, std::int32_t opcode, std::int32_t index, std::intptr_t value,
                                         void* ptr, float opt);
using ProcessProc = void (*)(AEffect* effect, float** inputs, float** outputs, std::int32_t frames);
using ProcessDoubleProc = void (*)(AEffect* effect, double** inputs, double** outputs, std::int32_t frames);
using SetParameterProc = void (*)(AEffect* effect, std::int32_t index, float value);
using GetParameterProc = float (*)(AEffect* effect, std::int32_t index);
using EntryProc = AEffect* (*)(HostCallback host);

inline constexpr std::int32_t kEffectMagic = 0x56737450;  // 'VstP'
inline constexpr std::intptr_t kVstVersion = 2400;

// The record a plug-in hands to its host; the host talks to the plug-in only through it.
struct AEffect {
  std::int32_t magic;
  DispatcherProc dispatcher;
  ProcessProc process;  // the old accumulating call; hosts today use processReplacing
  SetParameterProc setParameter;
  GetParameterProc getParameter;
  std::int32_t numPrograms;
  std::int32_t numParams;
  std::int32_t numInputs;
  std::int32_t numOutputs;
  std::int32_t flags;
  std::intptr_t reserved1;
  std::intptr_t reserved2;
  std::int32_t initialDelay;
  std::int32_t realQualities;
  std::int32_t offQualities;
  float ioRatio;
  void* object;  // the plug-in's
  void* user;    // the host's
  std::int32_t uniqueID;
  std::int32_t version;
  ProcessProc processReplacing;
  ProcessDoubleProc processDoubleReplacing;
  char future[56];
};

enum EffectFlags : std::int32_t {
  effFlagsHasEditor = 1 << 0,
  effFlagsCanMono = 1 << 3,
  effFlagsCanReplacing = 1 << 4,
  effFlagsProgramChunks = 1 << 5,
  effFlagsIsSynth = 1 << 8,
  effFlagsNoSoundInStop = 1 << 9,
  effFlagsCanDoubleReplacing = 1 << 12,
};

// Host to plug-in.
enum EffectOpcode : std::int32_t {
  effOpen = 0,
  effClose = 1,
  effSetProgram = 2,
  effGetProgram = 3,
  effSetProgramName = 4,
  effGetProgramName = 5,
  effGetParamLabel = 6,
  effGetParamDisplay = 7,
  effGetParamName = 8,
  effSetSampleRate = 10,
  effSetBlockSize = 11,
  effMainsChanged = 12,
  effEditGetRect = 13,
  effEditOpen = 14,
  effEditClose = 15,
  effEditIdle = 19,
  effGetChunk = 23,
  effSetChunk = 24,
  effProcessEvents = 25,
  effCanBeAutomated = 26,
  effGetProgramNameIndexed = 29,
  effGetInputProperties = 33,
  effGetOutputProperties = 34,
  effGetPlugCategory = 35,
  effSetSpeakerArrangement = 42,
  effSetBypass = 44,
  effGetEffectName = 45,
  effGetVendorString = 47,
  effGetProductString = 48,
  effGetVendorVersion = 49,
  effCanDo = 51,
  effGetTailSize = 52,
  effIdle = 53,
  effGetVstVersion = 58,
  effEditKeyDown = 59,  // index: the character, value: a VstVirtualKey, opt: VstModifierKey bits
  effEditKeyUp = 60,
  effStartProcess = 71,
  effStopProcess = 72,
  effSetProcessPrecision = 77,
};

// Plug-in to host.
enum HostOpcode : std::int32_t {
  audioMasterAutomate = 0,
  audioMasterVersion = 1,
  audioMasterCurrentId = 2,
  audioMasterIdle = 3,
  audioMasterSizeWindow = 15,  // index: width, value: height, in pixels
  audioMasterGetTime = 7,
  audioMasterGetSampleRate = 16,
  audioMasterGetBlockSize = 17,
  audioMasterGetCurrentProcessLevel = 23,
  audioMasterGetVendorString = 32,
  audioMasterGetProductString = 33,
  audioMasterGetVendorVersion = 34,
  audioMasterCanDo = 37,
  audioMasterUpdateDisplay = 42,
  audioMasterBeginEdit = 43,
  audioMasterEndEdit = 44,
};

inline constexpr std::int32_t kPlugCategEffect = 1;
inline constexpr std::int32_t kPlugCategSynth = 2;

// Text capacities of the host's buffers, terminator included. The documented parameter text size (8) is far
// below what hosts give; names use the common 32, program names the 64 of the general name buffers.
inline constexpr std::size_t kParamNameCapacity = 32;
inline constexpr std::size_t kParamTextCapacity = 8;
inline constexpr std::size_t kProgramNameCapacity = 64;
inline constexpr std::size_t kEffectNameCapacity = 32;
inline constexpr std::size_t kVendorStringCapacity = 64;
inline constexpr std::size_t kProductStringCapacity = 64;

// Transport and tempo, as the host answers audioMasterGetTime.
struct VstTimeInfo {
  double samplePos;
  double sampleRate;
  double nanoSeconds;
  double ppqPos;
  double tempo;
  double barStartPos;
  double cycleStartPos;
  double cycleEndPos;
  std::int32_t timeSigNumerator;
  std::int32_t timeSigDenominator;
  std::int32_t smpteOffset;
  std::int32_t smpteFrameRate;
  std::int32_t samplesToNextClock;
  std::int32_t flags;
};

enum TimeInfoFlags : std::int32_t {
  kVstTransportPlaying = 1 << 1,
  kVstPpqPosValid = 1 << 9,
  kVstTempoValid = 1 << 10,
};

// One input or output pin, as effGetInputProperties / effGetOutputProperties fill it.
struct VstPinProperties {
  char label[64];
  std::int32_t flags;
  std::int32_t arrangementType;
  char shortLabel[8];
  char future[48];
};

enum PinFlags : std::int32_t {
  kVstPinIsActive = 1 << 0,
  kVstPinIsStereo = 1 << 1,
};

struct VstSpeakerProperties {
  float azimuth;
  float elevation;
  float radius;
  float reserved;
  char name[64];
  std::int32_t type;
  char future[28];
};

// effSetSpeakerArrangement hands one for the inputs (in value) and one for the outputs (in ptr); only the
// channel counts matter to us.
struct VstSpeakerArrangement {
  std::int32_t type;
  std::int32_t numChannels;
  VstSpeakerProperties speakers[8];
};

// Keys of effEditKeyDown and effEditKeyUp that type no character, and the modifier bits.
enum VstVirtualKey : std::int32_t {
  VKEY_BACK = 1,
  VKEY_TAB = 2,
  VKEY_RETURN = 4,
  VKEY_ESCAPE = 6,
  VKEY_SPACE = 7,
  VKEY_END = 9,
  VKEY_HOME = 10,
  VKEY_LEFT = 11,
  VKEY_UP = 12,
  VKEY_RIGHT = 13,
  VKEY_DOWN = 14,
  VKEY_ENTER = 19,
  VKEY_DELETE = 22,
};
enum VstModifierKey : std::int32_t {
  MODIFIER_SHIFT = 1 << 0,
  MODIFIER_ALTERNATE = 1 << 1,
  MODIFIER_COMMAND = 1 << 2,
  MODIFIER_CONTROL = 1 << 3,
};

// effEditGetRect answers with a pointer to one.
struct ERect {
  std::int16_t top;
  std::int16_t left;
  std::int16_t bottom;
  std::int16_t right;
};

static_assert(sizeof(void*) != 8 || sizeof(AEffect) == 192, "effect record layout");
static_assert(sizeof(void*) != 8 || offsetof(AEffect, uniqueID) == 112, "effect record layout");
static_assert(sizeof(VstTimeInfo) == 88, "time info layout");
static_assert(sizeof(VstPinProperties) == 128, "pin properties layout");
static_assert(sizeof(VstSpeakerProperties) == 112, "speaker properties layout");

// The two names a module's entry point may carry, newest first.
inline constexpr const char* kEntryPointNames[] = {"VSTPluginMain", "main"};

}  // namespace platform::vst2
