/*
 * Declares the VST3 binary interface by hand: abstract interface classes whose virtual functions
 * match the published table order, the plain records passed through them, and their flag and
 * result constants. Uid::FromGroups builds each interface's 16-byte iid at compile time, in string
 * order or COM order depending on OXLEN_VST3_COM_LAYOUT. queryInterface implementations compare a
 * requested id against these with Uid::Matches. A host reaches the plug-in through the factory,
 * which creates the component, audio processor and edit controller objects; the controller in turn
 * hands out a view that talks back through IPlugFrame. The static_asserts at the end pin the
 * record sizes the host expects.
 */
#pragma once

// Our own declarations of the VST3 binary interface: the published interface layouts, identifiers, records and
// flag values that plug-ins and hosts exchange. Only what our plug-in and our test hosts use is declared.
//
// Interfaces are abstract classes whose virtual functions sit in the published order; they declare no virtual
// destructor, because that would add entries to the table the host reads. Objects are reference counted and
// destroy themselves on their last release.

#include <cstdint>
#include <cstring>

// Interface identifiers are 16 bytes. Outside Windows they are held in the order of their string form; the
// Windows build holds them in the COM layout (first three groups little-endian), and result codes there are
// COM's.
#if !defined(OXLEN_VST3_COM_LAYOUT)
#if defined(_WIN32)
#define OXLEN_VST3_COM_LAYOUT 1
#else
// A value given on the command line wins over this platform default, because of the !defined guard
// above.
#define OXLEN_VST3_COM_LAYOUT 0
#endif
#endif

#if defined(_WIN32) && !defined(_WIN64)
// Only 32-bit Windows needs an explicit convention; every interface method carries this macro so
// the functions in the table are called the way the host calls them.
#define OXLEN_VST3_CALL __stdcall
#else
#define OXLEN_VST3_CALL
#endif

namespace platform::vst3 {

using int8 = std::int8_t;
using uint8 = std::uint8_t;
using int16 = std::int16_t;
using int32 = std::int32_t;
using uint32 = std::uint32_t;
using int64 = std::int64_t;
using uint64 = std::uint64_t;
using tresult = int32;
using TBool = uint8;
using char8 = char;
using char16 = char16_t;
using TChar = char16;
using String128 = TChar[128];
using FIDString = const char8*;
using TUID = char[16];
using ParamID = uint32;
using ParamValue = double;
using SampleRate = double;
using Sample32 = float;
using Sample64 = double;
using SpeakerArrangement = uint64;
using MediaType = int32;
using BusDirection = int32;
using BusType = int32;
using IoMode = int32;
using UnitID = int32;
using TSamples = int64;
using TQuarterNotes = double;

#if OXLEN_VST3_COM_LAYOUT
// The hex literals lie above int32's range, so the casts turn them into negative values.
// kResultTrue equals kResultOk, so callers cannot tell "true" from plain success.
inline constexpr tresult kNoInterface = static_cast<tresult>(0x80004002L);
inline constexpr tresult kResultOk = 0;
inline constexpr tresult kResultTrue = kResultOk;
inline constexpr tresult kResultFalse = 1;
inline constexpr tresult kInvalidArgument = static_cast<tresult>(0x80070057L);
inline constexpr tresult kNotImplemented = static_cast<tresult>(0x80004001L);
inline constexpr tresult kInternalError = static_cast<tresult>(0x80004005L);
inline constexpr tresult kNotInitialized = static_cast<tresult>(0x8000FFFFL);
inline constexpr tresult kOutOfMemory = static_cast<tresult>(0x8007000EL);
#else
// Here every failure except kNoInterface is a small positive number, so testing a result for
// failure by its sign works only in the COM layout; compare against kResultOk instead.
inline constexpr tresult kNoInterface = -1;
inline constexpr tresult kResultOk = 0;
inline constexpr tresult kResultTrue = kResultOk;
inline constexpr tresult kResultFalse = 1;
inline constexpr tresult kInvalidArgument = 2;
inline constexpr tresult kNotImplemented = 3;
inline constexpr tresult kInternalError = 4;
inline constexpr tresult kNotInitialized = 5;
inline constexpr tresult kOutOfMemory = 6;
#endif

// A 16-byte identifier given, as published, by four 32-bit groups of its string form.
struct Uid {
  // Exactly the size of a TUID, so bytes can be passed wherever a TUID or a 16-byte FIDString is
  // expected.
  char bytes[16];

  // Each group is first written most significant byte first: for group 0x11223344, byte i takes
  // bits (24 - 8i), giving 11 22 33 44. In the COM layout the first eight bytes are then permuted,
  // so string order 11 22 33 44 55 66 77 88 becomes 44 33 22 11 66 55 88 77; the last eight bytes
  // never move.
  static constexpr Uid FromGroups(uint32 l1, uint32 l2, uint32 l3, uint32 l4) {
    Uid uid{};
    const uint32 groups[4] = {l1, l2, l3, l4};
    for (int g = 0; g < 4; ++g) {
      // Bytes above 0x7F may turn negative where char is signed; memcmp in Matches compares them
      // as unsigned, so the sign never changes a match.
      for (int i = 0; i < 4; ++i) uid.bytes[4 * g + i] = static_cast<char>((groups[g] >> (24 - 8 * i)) & 0xFF);
    }
    if (OXLEN_VST3_COM_LAYOUT) {
      // COM: the first group one little-endian 32-bit number, the second two little-endian 16-bit numbers.
      const int comOrder[8] = {3, 2, 1, 0, 5, 4, 7, 6};
      // The permutation reads from this copy because writing into uid in place would overwrite
      // bytes that later positions still need to read.
      const Uid stringOrder = uid;
      for (int i = 0; i < 8; ++i) uid.bytes[i] = stringOrder.bytes[comOrder[i]];
    }
    return uid;
  }

  // A null id never matches; any other pointer is read for exactly 16 bytes, so it must point at a
  // full identifier.
  bool Matches(const char* other) const { return other != nullptr && std::memcmp(bytes, other, 16) == 0; }
};

// ---------------------------------------------------------------------------------------------------------------
// Base interfaces

class FUnknown {
 public:
  // Each interface's static iid is the id a queryInterface compares against; being constexpr, it
  // needs no run-time initialisation.
  static constexpr Uid iid = Uid::FromGroups(0x00000000, 0x00000000, 0xC0000000, 0x00000046);
  virtual tresult OXLEN_VST3_CALL queryInterface(const TUID interfaceId, void** obj) = 0;
  virtual uint32 OXLEN_VST3_CALL addRef() = 0;
  virtual uint32 OXLEN_VST3_CALL release() = 0;

 protected:
  // Protected, so code holding only an interface pointer cannot delete the object; its life ends
  // through release.
  ~FUnknown() = default;
};

class IPluginBase : public FUnknown {
 public:
  static constexpr Uid iid = Uid::FromGroups(0x22888DDB, 0x156E45AE, 0x8358B348, 0x08190625);
  // The context is the host's object, from which further host interfaces are obtained with
  // queryInterface; terminate undoes what initialize set up.
  virtual tresult OXLEN_VST3_CALL initialize(FUnknown* context) = 0;
  virtual tresult OXLEN_VST3_CALL terminate() = 0;

 protected:
  ~IPluginBase() = default;
};

// ---------------------------------------------------------------------------------------------------------------
// Factory

struct PFactoryInfo {
  // Bit flags ORed into PFactoryInfo::flags.
  enum FactoryFlags : int32 {
    kNoFlags = 0,
    kClassesDiscardable = 1 << 0,
    kLicenseCheck = 1 << 1,
    kComponentNonDiscardable = 1 << 3,
    kUnicode = 1 << 4,
  };
  // Fixed-size buffers: text must fit with its terminator, e.g. at most 63 characters for vendor.
  // 64 + 256 + 128 + 4 gives the asserted 452 bytes.
  char8 vendor[64];
  char8 url[256];
  char8 email[128];
  int32 flags;
};

// Cardinality meaning any number of instances: the largest int32.
inline constexpr int32 kManyInstances = 0x7FFFFFFF;

// 16 + 4 + 32 + 64 = 116 bytes with no padding, since only chars follow the int32.
struct PClassInfo {
  TUID cid;
  int32 cardinality;
  char8 category[32];
  char8 name[64];
};

// Component class flags.
enum ComponentFlags : uint32 {
  kDistributable = 1 << 0,
  kSimpleModeSupported = 1 << 1,
};

// Extends PClassInfo with flags and more strings: 116 + 4 + 128 + 3 × 64 = 440 bytes.
struct PClassInfo2 {
  TUID cid;
  int32 cardinality;
  char8 category[32];
  char8 name[64];
  uint32 classFlags;
  char8 subCategories[128];
  char8 vendor[64];
  char8 version[64];
  char8 sdkVersion[64];
};

// The same record with UTF-16 names: 52 + 128 + 4 + 128 + 3 × 128 = 696 bytes.
struct PClassInfoW {
  TUID cid;
  int32 cardinality;
  char8 category[32];
  char16 name[64];
  uint32 classFlags;
  char8 subCategories[128];
  char16 vendor[64];
  char16 version[64];
  char16 sdkVersion[64];
};

class IPluginFactory : public FUnknown {
 public:
  static constexpr Uid iid = Uid::FromGroups(0x7A4D811C, 0x52114A1F, 0xAED9D2EE, 0x0B43BF9F);
  virtual tresult OXLEN_VST3_CALL getFactoryInfo(PFactoryInfo* info) = 0;
  virtual int32 OXLEN_VST3_CALL countClasses() = 0;
  virtual tresult OXLEN_VST3_CALL getClassInfo(int32 index, PClassInfo* info) = 0;
  // cid and interfaceId arrive as 16-byte identifiers typed as FIDString; they are compared with
  // Matches, never read as text.
  virtual tresult OXLEN_VST3_CALL createInstance(FIDString cid, FIDString interfaceId, void** obj) = 0;

 protected:
  ~IPluginFactory() = default;
};

// Each newer factory only appends methods to the table, so an object implementing IPluginFactory3
// also serves hosts that ask for the older iids.
class IPluginFactory2 : public IPluginFactory {
 public:
  static constexpr Uid iid = Uid::FromGroups(0x0007B650, 0xF24B4C0B, 0xA464EDB9, 0xF00B2ABB);
  virtual tresult OXLEN_VST3_CALL getClassInfo2(int32 index, PClassInfo2* info) = 0;

 protected:
  ~IPluginFactory2() = default;
};

class IPluginFactory3 : public IPluginFactory2 {
 public:
  static constexpr Uid iid = Uid::FromGroups(0x4555A2AB, 0xC1234E57, 0x9B122910, 0x36878931);
  virtual tresult OXLEN_VST3_CALL getClassInfoUnicode(int32 index, PClassInfoW* info) = 0;
  virtual tresult OXLEN_VST3_CALL setHostContext(FUnknown* context) = 0;

 protected:
  ~IPluginFactory3() = default;
};

// The category strings put in PClassInfo::category, telling the processing class from the
// controller class.
inline constexpr const char* kVstAudioEffectClass = "Audio Module Class";
inline constexpr const char* kVstComponentControllerClass = "Component Controller Class";

// ---------------------------------------------------------------------------------------------------------------
// Streams

class IBStream : public FUnknown {
 public:
  static constexpr Uid iid = Uid::FromGroups(0xC3BF6EA2, 0x30994752, 0x9B6BF990, 0x1EE33E9B);
  enum IStreamSeekMode : int32 { kIBSeekSet = 0, kIBSeekCur = 1, kIBSeekEnd = 2 };
  // numBytesRead reports how many bytes actually came, which can be fewer than asked near the end
  // of the stream.
  virtual tresult OXLEN_VST3_CALL read(void* buffer, int32 numBytes, int32* numBytesRead) = 0;
  virtual tresult OXLEN_VST3_CALL write(void* buffer, int32 numBytes, int32* numBytesWritten) = 0;
  // pos is taken relative to the start, the current position or the end according to mode, and
  // result receives the new absolute position.
  virtual tresult OXLEN_VST3_CALL seek(int64 pos, int32 mode, int64* result) = 0;
  virtual tresult OXLEN_VST3_CALL tell(int64* pos) = 0;

 protected:
  ~IBStream() = default;
};

// ---------------------------------------------------------------------------------------------------------------
// Buses and speakers

enum MediaTypes : int32 { kAudio = 0, kEvent = 1 };
// Plain int32 values, so they pass unchanged through the BusDirection, BusType and IoMode
// parameters.
enum BusDirections : int32 { kInput = 0, kOutput = 1 };
enum BusTypes : int32 { kMain = 0, kAux = 1 };
enum IoModes : int32 { kSimple = 0, kAdvanced = 1, kOfflineProcessing = 2 };

// 3 × 4 + 256 (128 UTF-16 characters) + 2 × 4 = 276 bytes.
struct BusInfo {
  enum BusFlags : uint32 { kDefaultActive = 1 << 0, kIsControlVoltage = 1 << 1 };
  MediaType mediaType;
  BusDirection direction;
  int32 channelCount;
  String128 name;
  BusType busType;
  uint32 flags;
};

struct RoutingInfo {
  MediaType mediaType;
  int32 busIndex;
  int32 channel;
};

namespace SpeakerArr {
// Each set bit stands for one speaker; mono uses its own single bit, not the left one.
inline constexpr SpeakerArrangement kEmpty = 0;
inline constexpr SpeakerArrangement kSpeakerL = 1ull << 0;
inline constexpr SpeakerArrangement kSpeakerR = 1ull << 1;
inline constexpr SpeakerArrangement kSpeakerM = 1ull << 19;
inline constexpr SpeakerArrangement kMono = kSpeakerM;
inline constexpr SpeakerArrangement kStereo = kSpeakerL | kSpeakerR;

// Counts set bits: each pass clears the lowest one. kStereo 0b11: 3 & 2 = 2, then 2 & 1 = 0, so
// two passes give 2. kEmpty gives 0.
inline int32 ChannelCount(SpeakerArrangement arrangement) {
  int32 count = 0;
  for (; arrangement != 0; arrangement &= arrangement - 1) ++count;
  return count;
}
}  // namespace SpeakerArr

// ---------------------------------------------------------------------------------------------------------------
// Component

class IComponent : public IPluginBase {
 public:
  static constexpr Uid iid = Uid::FromGroups(0xE831FF31, 0xF2D54301, 0x928EBBEE, 0x25697802);
  // Fills the 16 bytes at classId with the controller class's id.
  virtual tresult OXLEN_VST3_CALL getControllerClassId(TUID classId) = 0;
  virtual tresult OXLEN_VST3_CALL setIoMode(IoMode mode) = 0;
  virtual int32 OXLEN_VST3_CALL getBusCount(MediaType type, BusDirection dir) = 0;
  virtual tresult OXLEN_VST3_CALL getBusInfo(MediaType type, BusDirection dir, int32 index, BusInfo& bus) = 0;
  virtual tresult OXLEN_VST3_CALL getRoutingInfo(RoutingInfo& inInfo, RoutingInfo& outInfo) = 0;
  virtual tresult OXLEN_VST3_CALL activateBus(MediaType type, BusDirection dir, int32 index, TBool state) = 0;
  // setState and getState below exchange the processor's state through the host's stream.
  virtual tresult OXLEN_VST3_CALL setActive(TBool state) = 0;
  virtual tresult OXLEN_VST3_CALL setState(IBStream* state) = 0;
  virtual tresult OXLEN_VST3_CALL getState(IBStream* state) = 0;

 protected:
  ~IComponent() = default;
};

// ---------------------------------------------------------------------------------------------------------------
// Parameter changes

class IParamValueQueue : public FUnknown {
 public:
  static constexpr Uid iid = Uid::FromGroups(0x01263A18, 0xED074F6F, 0x98C9D356, 0x4686F9BA);
  // A queue carries the changes of one parameter within a block; each point pairs a sample offset
  // in the block with a normalized value, indexed from 0 to getPointCount() - 1.
  virtual ParamID OXLEN_VST3_CALL getParameterId() = 0;
  virtual int32 OXLEN_VST3_CALL getPointCount() = 0;
  virtual tresult OXLEN_VST3_CALL getPoint(int32 index, int32& sampleOffset, ParamValue& value) = 0;
  virtual tresult OXLEN_VST3_CALL addPoint(int32 sampleOffset, ParamValue value, int32& index) = 0;

 protected:
  ~IParamValueQueue() = default;
};

class IParameterChanges : public FUnknown {
 public:
  static constexpr Uid iid = Uid::FromGroups(0xA4779663, 0x0BB64A56, 0xB44384A8, 0x466FEB9D);
  virtual int32 OXLEN_VST3_CALL getParameterCount() = 0;
  virtual IParamValueQueue* OXLEN_VST3_CALL getParameterData(int32 index) = 0;
  // Used on the output changes: returns the queue for id and writes its position into index.
  virtual IParamValueQueue* OXLEN_VST3_CALL addParameterData(const ParamID& id, int32& index) = 0;

 protected:
  ~IParameterChanges() = default;
};

// Only carried as a pointer in ProcessData.
class IEventList;  // never dereferenced: the plug-in takes and sends no events

// ---------------------------------------------------------------------------------------------------------------
// Processing

enum ProcessModes : int32 { kRealtime = 0, kPrefetch = 1, kOffline = 2 };
// Chooses which union member of AudioBusBuffers holds the channel pointers.
enum SymbolicSampleSizes : int32 { kSample32 = 0, kSample64 = 1 };
inline constexpr uint32 kNoTail = 0;

// Three int32s, four bytes of padding, then the double at offset 16: 24 bytes.
struct ProcessSetup {
  int32 processMode;
  int32 symbolicSampleSize;
  int32 maxSamplesPerBlock;
  SampleRate sampleRate;
};

// channelBuffers32 is valid for kSample32 and channelBuffers64 for kSample64; silenceFlags holds
// one bit per channel. 4 + 4 padding + 8 + 8 = 24 bytes.
struct AudioBusBuffers {
  int32 numChannels;
  uint64 silenceFlags;
  union {
    Sample32** channelBuffers32;
    Sample64** channelBuffers64;
  };
};

struct Chord {
  uint8 keyNote;
  uint8 rootNote;
  int16 chordMask;
};

struct FrameRate {
  uint32 framesPerSecond;
  uint32 flags;
};

// A field is meaningful only when its flag is set in state, e.g. tempo only with kTempoValid. The
// fields end at byte 108 and padding to eight gives 112.
struct ProcessContext {
  enum StatesAndFlags : uint32 {
    kPlaying = 1 << 1,
    kCycleActive = 1 << 2,
    kRecording = 1 << 3,
    kSystemTimeValid = 1 << 8,
    kProjectTimeMusicValid = 1 << 9,
    kTempoValid = 1 << 10,
    kBarPositionValid = 1 << 11,
    kCycleValid = 1 << 12,
    kTimeSigValid = 1 << 13,
    kSmpteValid = 1 << 14,
    kClockValid = 1 << 15,
    kContTimeValid = 1 << 17,
    kChordValid = 1 << 18,
  };
  uint32 state;
  double sampleRate;
  TSamples projectTimeSamples;
  int64 systemTime;
  TSamples continousTimeSamples;
  TQuarterNotes projectTimeMusic;
  TQuarterNotes barPositionMusic;
  TQuarterNotes cycleStartMusic;
  TQuarterNotes cycleEndMusic;
  double tempo;
  int32 timeSigNumerator;
  int32 timeSigDenominator;
  Chord chord;
  int32 smpteOffsetSubframes;
  FrameRate frameRate;
  int32 samplesToNextClock;
};

// inputs and outputs point at numInputs and numOutputs bus records. Five int32s padded to 24 bytes
// plus seven pointers make 80.
struct ProcessData {
  int32 processMode;
  int32 symbolicSampleSize;
  int32 numSamples;
  int32 numInputs;
  int32 numOutputs;
  AudioBusBuffers* inputs;
  AudioBusBuffers* outputs;
  IParameterChanges* inputParameterChanges;
  IParameterChanges* outputParameterChanges;
  IEventList* inputEvents;
  IEventList* outputEvents;
  ProcessContext* processContext;
};

// A host calls setupProcessing while the component is inactive, then brackets the process calls
// with setProcessing.
class IAudioProcessor : public FUnknown {
 public:
  static constexpr Uid iid = Uid::FromGroups(0x42043F99, 0xB7DA453C, 0xA569E79D, 0x9AAEC33D);
  virtual tresult OXLEN_VST3_CALL setBusArrangements(SpeakerArrangement* inputs, int32 numIns,
                                                     SpeakerArrangement* outputs, int32 numOuts) = 0;
  virtual tresult OXLEN_VST3_CALL getBusArrangement(BusDirection dir, int32 index, SpeakerArrangement& arr) = 0;
  // Answers kResultTrue for each sample size the processor supports.
  virtual tresult OXLEN_VST3_CALL canProcessSampleSize(int32 symbolicSampleSize) = 0;
  virtual uint32 OXLEN_VST3_CALL getLatencySamples() = 0;
  virtual tresult OXLEN_VST3_CALL setupProcessing(ProcessSetup& setup) = 0;
  virtual tresult OXLEN_VST3_CALL setProcessing(TBool state) = 0;
  virtual tresult OXLEN_VST3_CALL process(ProcessData& data) = 0;
  virtual uint32 OXLEN_VST3_CALL getTailSamples() = 0;

 protected:
  ~IAudioProcessor() = default;
};

// What a host must fill in of the ProcessContext: since 3.7.2 a host may leave out every field not asked for.
class IProcessContextRequirements : public FUnknown {
 public:
  // getProcessContextRequirements returns these bits ORed together.
  static constexpr Uid iid = Uid::FromGroups(0x2A654303, 0xEF764E3D, 0x95B5FE83, 0x730EF6D0);
  enum Flags : uint32 {
    kNeedSystemTime = 1 << 0,
    kNeedContinousTimeSamples = 1 << 1,
    kNeedProjectTimeMusic = 1 << 2,
    kNeedBarPositionMusic = 1 << 3,
    kNeedCycleMusic = 1 << 4,
    kNeedSamplesToNextClock = 1 << 5,
    kNeedTempo = 1 << 6,
    kNeedTimeSignature = 1 << 7,
    kNeedChord = 1 << 8,
    kNeedFrameRate = 1 << 9,
    kNeedTransportState = 1 << 10,
  };
  virtual uint32 OXLEN_VST3_CALL getProcessContextRequirements() = 0;

 protected:
  ~IProcessContextRequirements() = default;
};

// ---------------------------------------------------------------------------------------------------------------
// Edit controller

struct ParameterInfo {
  // kIsProgramChange and kIsBypass mark parameters with a special role for the host.
  enum ParameterFlags : int32 {
    kNoFlags = 0,
    kCanAutomate = 1 << 0,
    kIsReadOnly = 1 << 1,
    kIsWrapAround = 1 << 2,
    kIsList = 1 << 3,
    kIsHidden = 1 << 4,
    kIsProgramChange = 1 << 15,
    kIsBypass = 1 << 16,
  };
  // 4 + 3 × 256 + 4 = 776, the double sits at 776, then two int32s: 792 bytes. stepCount 0 denotes
  // a continuous parameter.
  ParamID id;
  String128 title;
  String128 shortTitle;
  String128 units;
  int32 stepCount;
  ParamValue defaultNormalizedValue;
  UnitID unitId;
  int32 flags;
};

inline constexpr UnitID kRootUnitId = 0;

// beginEdit and endEdit enclose the performEdit calls of one gesture on one parameter.
class IComponentHandler : public FUnknown {
 public:
  static constexpr Uid iid = Uid::FromGroups(0x93A0BEA3, 0x0BD045DB, 0x8E890B0C, 0xC1E46AC6);
  virtual tresult OXLEN_VST3_CALL beginEdit(ParamID id) = 0;
  virtual tresult OXLEN_VST3_CALL performEdit(ParamID id, ParamValue valueNormalized) = 0;
  virtual tresult OXLEN_VST3_CALL endEdit(ParamID id) = 0;
  virtual tresult OXLEN_VST3_CALL restartComponent(int32 flags) = 0;

 protected:
  ~IComponentHandler() = default;
};

class IPlugView;

// Parameter values cross this interface normalized to the range 0 to 1; normalizedParamToPlain and
// plainParamToNormalized convert to and from plain units.
class IEditController : public IPluginBase {
 public:
  static constexpr Uid iid = Uid::FromGroups(0xDCD7BBE3, 0x7742448D, 0xA874AACC, 0x979C759E);
  virtual tresult OXLEN_VST3_CALL setComponentState(IBStream* state) = 0;
  virtual tresult OXLEN_VST3_CALL setState(IBStream* state) = 0;
  virtual tresult OXLEN_VST3_CALL getState(IBStream* state) = 0;
  virtual int32 OXLEN_VST3_CALL getParameterCount() = 0;
  virtual tresult OXLEN_VST3_CALL getParameterInfo(int32 paramIndex, ParameterInfo& info) = 0;
  virtual tresult OXLEN_VST3_CALL getParamStringByValue(ParamID id, ParamValue valueNormalized, String128 string) = 0;
  virtual tresult OXLEN_VST3_CALL getParamValueByString(ParamID id, TChar* string, ParamValue& valueNormalized) = 0;
  virtual ParamValue OXLEN_VST3_CALL normalizedParamToPlain(ParamID id, ParamValue valueNormalized) = 0;
  virtual ParamValue OXLEN_VST3_CALL plainParamToNormalized(ParamID id, ParamValue plainValue) = 0;
  virtual ParamValue OXLEN_VST3_CALL getParamNormalized(ParamID id) = 0;
  virtual tresult OXLEN_VST3_CALL setParamNormalized(ParamID id, ParamValue value) = 0;
  // The host's handler, through which the controller reports edits made in its own view.
  virtual tresult OXLEN_VST3_CALL setComponentHandler(IComponentHandler* handler) = 0;
  virtual IPlugView* OXLEN_VST3_CALL createView(FIDString name) = 0;

 protected:
  ~IEditController() = default;
};

// ---------------------------------------------------------------------------------------------------------------
// Editor view

// The kind of parent window a host hands to IPlugView::attached: on Linux an X11 Window id, on Windows an HWND.
inline constexpr const char* kPlatformTypeX11EmbedWindowID = "X11EmbedWindowID";
inline constexpr const char* kPlatformTypeHWND = "HWND";

// A view's rectangle in pixels of the parent window.
struct ViewRect {
  // Unlike the VST2 ERect, the order is left, top, right, bottom and the fields are 32-bit.
  int32 left;
  int32 top;
  int32 right;
  int32 bottom;

  // E.g. left 10 and right 410 give a width of 400.
  int32 getWidth() const { return right - left; }
  int32 getHeight() const { return bottom - top; }
};

// Key codes of onKeyDown and onKeyUp for keys that type no character, and the modifier bits.
enum VirtualKeyCodes : int16 {
  // The same numbers as the VST2 VKEY_ values and modifier bits, so a code can pass between the
  // two sets unchanged.
  KEY_BACK = 1,
  KEY_TAB = 2,
  KEY_RETURN = 4,
  KEY_ESCAPE = 6,
  KEY_SPACE = 7,
  KEY_END = 9,
  KEY_HOME = 10,
  KEY_LEFT = 11,
  KEY_UP = 12,
  KEY_RIGHT = 13,
  KEY_DOWN = 14,
  KEY_ENTER = 19,
  KEY_DELETE = 22,
};
enum KeyModifier : int16 { kShiftKey = 1 << 0, kAlternateKey = 1 << 1, kCommandKey = 1 << 2, kControlKey = 1 << 3 };

class IPlugFrame;

// The plug-in's view. The host resizes its window only after resizeView, then calls onSize; keys come from the
// host through onKeyDown and onKeyUp.
class IPlugView : public FUnknown {
 public:
  static constexpr Uid iid = Uid::FromGroups(0x5BC32507, 0xD06049EA, 0xA6151B52, 0x2B755B29);
  virtual tresult OXLEN_VST3_CALL isPlatformTypeSupported(FIDString type) = 0;
  virtual tresult OXLEN_VST3_CALL attached(void* parent, FIDString type) = 0;
  virtual tresult OXLEN_VST3_CALL removed() = 0;
  virtual tresult OXLEN_VST3_CALL onWheel(float distance) = 0;
  // Returns kResultTrue for a key it used; any other result leaves the key to the host.
  virtual tresult OXLEN_VST3_CALL onKeyDown(char16 key, int16 keyCode, int16 modifiers) = 0;
  virtual tresult OXLEN_VST3_CALL onKeyUp(char16 key, int16 keyCode, int16 modifiers) = 0;
  virtual tresult OXLEN_VST3_CALL getSize(ViewRect* size) = 0;
  virtual tresult OXLEN_VST3_CALL onSize(ViewRect* newSize) = 0;
  virtual tresult OXLEN_VST3_CALL onFocus(TBool state) = 0;
  // The host hands its frame here before the view can ask it for a new size.
  virtual tresult OXLEN_VST3_CALL setFrame(IPlugFrame* frame) = 0;
  virtual tresult OXLEN_VST3_CALL canResize() = 0;
  virtual tresult OXLEN_VST3_CALL checkSizeConstraint(ViewRect* rect) = 0;

 protected:
  ~IPlugView() = default;
};

// The host's side of a view.
class IPlugFrame : public FUnknown {
 public:
  static constexpr Uid iid = Uid::FromGroups(0x367FAF01, 0xAFA94693, 0x8D4DA2A0, 0xED0882A3);
  // The host then resizes its window and calls onSize on the view with the new rectangle.
  virtual tresult OXLEN_VST3_CALL resizeView(IPlugView* view, ViewRect* newSize) = 0;

 protected:
  ~IPlugFrame() = default;
};

// Linux: the host's run loop, asked of the plug-in frame. The host calls an event handler when its file
// descriptor turns readable, and a timer handler repeatedly at its interval, on its user-interface thread.
class IEventHandler : public FUnknown {
 public:
  static constexpr Uid iid = Uid::FromGroups(0x561E65C9, 0x13A0496F, 0x813A2C35, 0x654D7983);
  virtual void OXLEN_VST3_CALL onFDIsSet(int fd) = 0;

 protected:
  ~IEventHandler() = default;
};

class ITimerHandler : public FUnknown {
 public:
  static constexpr Uid iid = Uid::FromGroups(0x10BDD94F, 0x41424774, 0x821FAD8F, 0xECA72CA9);
  virtual void OXLEN_VST3_CALL onTimer() = 0;

 protected:
  ~ITimerHandler() = default;
};

class IRunLoop : public FUnknown {
 public:
  static constexpr Uid iid = Uid::FromGroups(0x18C35366, 0x97764F1A, 0x9C5B8385, 0x7A871389);
  // The host keeps the handler pointer until it is unregistered, so a handler must unregister
  // before it is destroyed.
  virtual tresult OXLEN_VST3_CALL registerEventHandler(IEventHandler* handler, int fd) = 0;
  virtual tresult OXLEN_VST3_CALL unregisterEventHandler(IEventHandler* handler) = 0;
  virtual tresult OXLEN_VST3_CALL registerTimer(ITimerHandler* handler, uint64 milliseconds) = 0;
  virtual tresult OXLEN_VST3_CALL unregisterTimer(ITimerHandler* handler) = 0;

 protected:
  ~IRunLoop() = default;
};

// ---------------------------------------------------------------------------------------------------------------
// Host side

class IHostApplication : public FUnknown {
 public:
  static constexpr Uid iid = Uid::FromGroups(0x58E595CC, 0xDB2D4969, 0x8B6AAF8C, 0x36A664E5);
  // Fills the 128 UTF-16 characters with the host's name.
  virtual tresult OXLEN_VST3_CALL getName(String128 name) = 0;
  virtual tresult OXLEN_VST3_CALL createInstance(TUID cid, TUID interfaceId, void** obj) = 0;

 protected:
  ~IHostApplication() = default;
};

class IMessage;
// Links two objects so either can notify the other with a message.
class IConnectionPoint : public FUnknown {
 public:
  static constexpr Uid iid = Uid::FromGroups(0x70A4156F, 0x6E6E4026, 0x989148BF, 0xAA60D8D1);
  virtual tresult OXLEN_VST3_CALL connect(IConnectionPoint* other) = 0;
  virtual tresult OXLEN_VST3_CALL disconnect(IConnectionPoint* other) = 0;
  virtual tresult OXLEN_VST3_CALL notify(IMessage* message) = 0;

 protected:
  ~IConnectionPoint() = default;
};

// The module's factory entry.
using GetFactoryProc = IPluginFactory* (*)();
// Linux module entry and exit, called once around the module's use.
using ModuleEntryProc = bool (*)(void* sharedLibraryHandle);
using ModuleExitProc = bool (*)();

// ---------------------------------------------------------------------------------------------------------------
// Layout checks against the published record sizes (64-bit, natural alignment).

static_assert(sizeof(PFactoryInfo) == 452);
// The sums follow natural alignment on a 64-bit target, as traced on each record above.
static_assert(sizeof(PClassInfo) == 116);
static_assert(sizeof(PClassInfo2) == 440);
static_assert(sizeof(PClassInfoW) == 696);
static_assert(sizeof(BusInfo) == 276);
static_assert(sizeof(ParameterInfo) == 792);
static_assert(sizeof(ProcessSetup) == 24);
static_assert(sizeof(AudioBusBuffers) == 24);
static_assert(sizeof(ProcessData) == 80);
static_assert(sizeof(ProcessContext) == 112);
static_assert(sizeof(ViewRect) == 16);

}  // namespace platform::vst3
