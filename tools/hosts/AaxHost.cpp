/*
 * Loads a module through its ACF entry points and runs its registration against recording objects
 * that copy what it describes (names, categories, create procedures, components with their
 * property maps and private data sizes) into a Registration that can be printed. AaxModule::Load
 * resolves every entry point before Register calls startup and the register procedure with a fresh
 * RecordingHost. An AaxInstance is then built from one RecordedEffect: it picks the component for
 * its stem, creates the parameters object, initialises it with itself as the host-side controller
 * and renders blocks by calling the component's processing procedure. The module keeps the library
 * open until destroyed, and the records hold procedure pointers into it.
 */
#include "tools/hosts/AaxHost.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ostream>

#include "tools/hosts/SharedLibrary.h"

namespace hosts {
namespace {

using aax::AAX_Result;
using aax::AAX_SUCCESS;

// Reads the code's bytes from the highest down, turning any byte outside printable ASCII into '?';
// for example 0x41424344 gives "ABCD".
std::string FourChars(std::uint32_t code) {
  std::string text;
  for (int shift = 24; shift >= 0; shift -= 8) {
    const char c = static_cast<char>((code >> shift) & 0xFF);
    text += (c >= 32 && c < 127) ? c : '?';
  }
  return text;
}

// A value outside the listed enumerators falls through the switch to "?".
const char* PropertyName(aax::AaxProperty property) {
  switch (property) {
    case aax::AaxProperty::ManufacturerId:
      return "manufacturer";
    case aax::AaxProperty::ProductId:
      return "product";
    case aax::AaxProperty::PlugInIdNative:
      return "native type";
    case aax::AaxProperty::PlugInIdAudioSuite:
      return "AudioSuite type";
    case aax::AaxProperty::InputStemFormat:
      return "input stem";
    case aax::AaxProperty::OutputStemFormat:
      return "output stem";
    case aax::AaxProperty::AuxOutputStemCount:
      return "aux output stems";
    case aax::AaxProperty::CanBypass:
      return "bypass allowed";
    case aax::AaxProperty::SupportsSideChainInput:
      return "side-chain input";
    case aax::AaxProperty::UsesTransport:
      return "transport";
    case aax::AaxProperty::LatencyContribution:
      return "latency";
  }
  return "?";
}

// Any value other than the mono and stereo formats prints as "none".
const char* StemName(std::int32_t stem) {
  switch (static_cast<aax::AaxStemFormat>(stem)) {
    case aax::AaxStemFormat::Mono:
      return "mono";
    case aax::AaxStemFormat::Stereo:
      return "stereo";
    default:
      return "none";
  }
}

bool IsFourCharProperty(aax::AaxProperty property) {
  return property == aax::AaxProperty::ManufacturerId || property == aax::AaxProperty::ProductId ||
         property == aax::AaxProperty::PlugInIdNative || property == aax::AaxProperty::PlugInIdAudioSuite;
}

class RecordingPropertyMap final : public aax::IAaxPropertyMap {
 public:
  // A second value for the same property replaces the first.
  AAX_Result AddProperty(aax::AaxProperty property, std::int32_t value) override {
    properties[property] = value;
    return AAX_SUCCESS;
  }
  std::map<aax::AaxProperty, std::int32_t> properties;
};

class RecordingComponentDescriptor final : public aax::IAaxComponentDescriptor {
 public:
  // Each call adds one to the count in the record; the comma operator returns success after the
  // increment.
  AAX_Result AddAudioIn() override { return ++record.audioInputs, AAX_SUCCESS; }
  AAX_Result AddAudioOut() override { return ++record.audioOutputs, AAX_SUCCESS; }
  AAX_Result AddSideChainIn() override { return ++record.sideChainInputs, AAX_SUCCESS; }
  // A later size for the same field replaces the earlier one.
  AAX_Result AddPrivateData(std::int32_t field, std::int32_t byteSize) override {
    record.privateDataSizes[field] = byteSize;
    return AAX_SUCCESS;
  }
  // The descriptor owns every map it hands out; storing them behind unique_ptr keeps the returned
  // pointers valid when the vector grows.
  aax::IAaxPropertyMap* NewPropertyMap() override {
    return maps_.emplace_back(std::make_unique<RecordingPropertyMap>()).get();
  }
  // The map's properties are copied at this call, so properties added afterwards are not recorded,
  // and a second call replaces both the procedure and the properties. The cast assumes the map
  // came from NewPropertyMap.
  AAX_Result AddProcessProc(aax::AaxProcessProc proc, aax::IAaxPropertyMap* properties) override {
    if (proc == nullptr || properties == nullptr) return aax::AAX_ERROR_NULL_OBJECT;
    record.processProc = proc;
    record.properties = static_cast<RecordingPropertyMap*>(properties)->properties;
    return AAX_SUCCESS;
  }
  RecordedComponent record;

 private:
  std::vector<std::unique_ptr<RecordingPropertyMap>> maps_;
};

class RecordingEffectDescriptor final : public aax::IAaxEffectDescriptor {
 public:
  // The faults are copied; a categoryResult other than success makes every AddCategory return that
  // result without recording the category.
  explicit RecordingEffectDescriptor(const HostFaults& faults) : faults_(faults) {}
  AAX_Result AddName(const char* name) override {
    record.names.emplace_back(name);
    return AAX_SUCCESS;
  }
  AAX_Result AddCategory(std::uint32_t category) override {
    if (faults_.categoryResult != AAX_SUCCESS) return faults_.categoryResult;
    record.categories.push_back(category);
    return AAX_SUCCESS;
  }
  // Procedures are kept in call order, duplicates included; RecordedEffect::CreateProc returns the
  // first of a kind.
  AAX_Result AddProcPtr(aax::AaxCreateProc proc, aax::AaxProcKind kind) override {
    if (proc == nullptr) return aax::AAX_ERROR_NULL_OBJECT;
    record.createProcs.emplace_back(kind, proc);
    return AAX_SUCCESS;
  }
  aax::IAaxComponentDescriptor* NewComponentDescriptor() override {
    return components_.emplace_back(std::make_unique<RecordingComponentDescriptor>()).get();
  }
  // Copies the component's record as it stands now; later calls on that component descriptor do
  // not reach the effect.
  AAX_Result AddComponent(aax::IAaxComponentDescriptor* component) override {
    if (component == nullptr) return aax::AAX_ERROR_NULL_OBJECT;
    record.components.push_back(static_cast<RecordingComponentDescriptor*>(component)->record);
    return AAX_SUCCESS;
  }
  RecordedEffect record;

 private:
  HostFaults faults_;
  std::vector<std::unique_ptr<RecordingComponentDescriptor>> components_;
};

class RecordingCollection final : public aax::IAaxCollection {
 public:
  RecordingCollection(const HostFaults& faults, Registration& registration)
      : faults_(faults), registration_(registration) {}
  // With the noDescriptor fault set, the module gets no descriptor to fill.
  aax::IAaxEffectDescriptor* NewDescriptor() override {
    if (faults_.noDescriptor) return nullptr;
    return descriptors_.emplace_back(std::make_unique<RecordingEffectDescriptor>(faults_)).get();
  }
  // The descriptor's record is copied and given the effect id, so the same descriptor can be added
  // under several ids.
  AAX_Result AddEffect(const char* effectId, aax::IAaxEffectDescriptor* descriptor) override {
    if (effectId == nullptr || descriptor == nullptr) return aax::AAX_ERROR_NULL_OBJECT;
    RecordedEffect effect = static_cast<RecordingEffectDescriptor*>(descriptor)->record;
    effect.effectId = effectId;
    registration_.effects.push_back(std::move(effect));
    return AAX_SUCCESS;
  }
  AAX_Result SetManufacturerName(const char* name) override {
    registration_.manufacturerName = name;
    return AAX_SUCCESS;
  }
  AAX_Result AddPackageName(const char* name) override {
    registration_.packageNames.emplace_back(name);
    return AAX_SUCCESS;
  }
  // The flag lets a version of 0 be told apart from a version never set.
  AAX_Result SetPackageVersion(std::uint32_t version) override {
    registration_.packageVersionSet = true;
    registration_.packageVersion = version;
    return AAX_SUCCESS;
  }

 private:
  HostFaults faults_;
  Registration& registration_;
  std::vector<std::unique_ptr<RecordingEffectDescriptor>> descriptors_;
};

}  // namespace

// Every collection it creates writes into the one registration it holds, so effects added through
// several collections end up in the same list.
class RecordingHost final : public aax::IAaxHost {
 public:
  explicit RecordingHost(const HostFaults& faults) : faults_(faults) {}
  aax::IAaxCollection* NewCollection() override {
    collections_.push_back(std::make_unique<RecordingCollection>(faults_, registration));
    return collections_.back().get();
  }
  // A null note is recorded as an empty string.
  void HandleAssertFailure(const char*, std::int32_t, const char* note) override {
    registration.assertionNotes.emplace_back(note != nullptr ? note : "");
  }
  Registration registration;

 private:
  HostFaults faults_;
  std::vector<std::unique_ptr<RecordingCollection>> collections_;
};

// Returns missing when the component never added the property.
std::int32_t RecordedComponent::Property(aax::AaxProperty property, std::int32_t missing) const {
  const auto found = properties.find(property);
  return found != properties.end() ? found->second : missing;
}

// Linear search over createProcs in registration order; nullptr when no procedure of that kind was
// added.
aax::AaxCreateProc RecordedEffect::CreateProc(aax::AaxProcKind kind) const {
  for (const auto& [procKind, proc] : createProcs) {
    if (procKind == kind) return proc;
  }
  return nullptr;
}

// The package version prints as eight hex digits (0x10200 as "0x00010200"), or "(not set)" when
// SetPackageVersion never ran.
void PrintRegistration(const Registration& registration, std::ostream& out) {
  out << "result: " << registration.result << "\n";
  out << "manufacturer: " << registration.manufacturerName << "\n";
  char version[16];
  std::snprintf(version, sizeof version, "0x%08X", registration.packageVersion);
  out << "package version: " << (registration.packageVersionSet ? version : "(not set)") << "\n";
  for (const std::string& name : registration.packageNames) out << "package name: " << name << "\n";
  for (const std::string& note : registration.assertionNotes) out << "assertion: " << note << "\n";
  for (const RecordedEffect& effect : registration.effects) {
    out << "effect: " << effect.effectId << "\n";
    for (const std::string& name : effect.names) out << "  name: " << name << "\n";
    for (std::uint32_t category : effect.categories) out << "  category: " << category << "\n";
    for (const auto& [kind, proc] : effect.createProcs) {
      out << "  create procedure: kind " << static_cast<int>(kind) << "\n";
    }
    for (const RecordedComponent& component : effect.components) {
      out << "  component: " << component.audioInputs << " audio in, " << component.audioOutputs << " audio out, "
          << component.sideChainInputs << " side-chain in"
          << (component.processProc != nullptr ? ", processing procedure" : "") << "\n";
      // Properties come out in the std::map's key order, not the order they were added;
      // four-character ids print as text, stem formats by name, everything else as a number.
      for (const auto& [property, value] : component.properties) {
        out << "    " << PropertyName(property) << ": ";
        if (IsFourCharProperty(property)) {
          out << FourChars(static_cast<std::uint32_t>(value)) << "\n";
        } else if (property == aax::AaxProperty::InputStemFormat || property == aax::AaxProperty::OutputStemFormat) {
          out << StemName(value) << "\n";
        } else {
          out << value << "\n";
        }
      }
    }
  }
}

// On failure nullptr is returned and error says why; the module built so far is destroyed, which
// closes the library when it was opened.
std::unique_ptr<AaxModule> AaxModule::Load(const std::string& path, std::string& error) {
  std::unique_ptr<AaxModule> module(new AaxModule());
  module->handle_ = OpenLibrary(path, error);
  if (module->handle_ == nullptr) return nullptr;
  // Only the first missing entry point is reported, because error is written only while still
  // empty.
  const auto find = [&](auto& entry, const char* name) {
    entry = LibraryFunction<std::remove_reference_t<decltype(entry)>>(module->handle_, name);
    if (entry == nullptr && error.empty()) error = path + " has no entry point " + name;
  };
  // Cleared so that the entry point checks start from an empty error once the library has opened.
  error.clear();
  find(module->startup, "ACFStartup");
  find(module->shutdown, "ACFShutdown");
  find(module->registerPlugin, "ACFRegisterPlugin");
  find(module->registerComponent, "ACFRegisterComponent");
  find(module->getClassFactory, "ACFGetClassFactory");
  find(module->getSdkVersion, "ACFGetSDKVersion");
  find(module->canUnloadNow, "ACFCanUnloadNow");
  // Every one of the seven entry points must resolve; any one missing fails the load.
  if (!error.empty()) return nullptr;
  return module;
}

// shutdown runs only if Register created a host, so a module that was loaded but never registered
// is just closed.
AaxModule::~AaxModule() {
  if (host_ != nullptr && shutdown != nullptr) shutdown(host_.get());
  if (handle_ != nullptr) CloseLibrary(handle_);
}

// Each call replaces the host, destroying the previous one and its registration. The register
// procedure's collection out-parameter is not read; the records arrive through NewCollection on
// the host. The returned reference lasts until the next Register or the module's destruction.
const Registration& AaxModule::Register(const HostFaults& faults) {
  host_ = std::make_unique<RecordingHost>(faults);
  startup(host_.get());
  aax::IAaxCollection* collection = nullptr;
  host_->registration.result = registerPlugin(host_.get(), &collection);
  return host_->registration;
}

// Dereferences the host, so Register must have run first.
const Registration& AaxModule::Registered() const { return host_->registration; }

// Of the components whose input stem equals the setup's, the last one wins. On any failure error_
// is set and effect_ is left null.
AaxInstance::AaxInstance(const RecordedEffect& effect, const InstanceSetup& setup) : setup_(setup) {
  const RecordedComponent* component = nullptr;
  for (const RecordedComponent& candidate : effect.components) {
    if (candidate.Property(aax::AaxProperty::InputStemFormat) == static_cast<std::int32_t>(setup.stem)) {
      component = &candidate;
    }
  }
  const aax::AaxCreateProc create = effect.CreateProc(aax::AaxProcKind::EffectParameters);
  if (component == nullptr || component->processProc == nullptr || create == nullptr) {
    error_ = "the effect has no component for this stem";
    return;
  }
  aax::IAaxUnknown* created = create();
  if (created == nullptr) {
    error_ = "the create procedure gave no object";
    return;
  }
  effect_ = static_cast<aax::IAaxEffectParameters*>(created);
  process_ = component->processProc;
  const auto field = component->privateDataSizes.find(aax::AaxPrivateDataField);
  const std::int32_t bytes = field != component->privateDataSizes.end() ? field->second : 0;
  // The private data field's byte size is rounded up to whole elements, (bytes + 7) / 8 of them,
  // so 20 bytes give 3; with no such field there are none.
  privateData_.assign((static_cast<std::size_t>(bytes) + 7) / 8, 0);
  // The effect gets this instance as its controller. ResetFieldData runs only after a successful
  // Initialize and only when the component declared private data; a failure in either releases the
  // object.
  AAX_Result result = effect_->Initialize(this);
  if (result == AAX_SUCCESS && bytes > 0) {
    result = effect_->ResetFieldData(aax::AaxPrivateDataField, privateData_.data(), bytes);
  }
  if (result != AAX_SUCCESS) {
    error_ = "initialising the effect failed: " + std::to_string(result);
    effect_->Release();
    effect_ = nullptr;
  }
}

// Runs nothing for an instance whose effect was never created or failed to initialise.
AaxInstance::~AaxInstance() {
  if (effect_ == nullptr) return;
  effect_->Uninitialize();
  effect_->Release();
}

// Walks every host parameter, bypass included, and returns the id of the first whose name matches
// exactly; indexes whose id or name cannot be read are skipped.
std::string AaxInstance::ParameterIdByName(const std::string& name) {
  std::int32_t count = 0;
  effect_->GetNumberOfParameters(&count);
  for (std::int32_t i = 0; i < count; ++i) {
    char id[64] = {};
    char paramName[128] = {};
    if (effect_->GetParameterIdFromIndex(i, id, sizeof id) != AAX_SUCCESS) continue;
    if (effect_->GetParameterName(id, paramName, sizeof paramName) == AAX_SUCCESS && name == paramName) return id;
  }
  return {};
}

AAX_Result AaxInstance::SetParameter(const std::string& id, double normalizedValue) {
  return effect_->UpdateParameterNormalizedValue(id.c_str(), normalizedValue);
}

// A failed read gives NaN, so it cannot be mistaken for a real value of 0.
double AaxInstance::ParameterValue(const std::string& id) {
  double value = 0.0;
  if (effect_->GetParameterNormalizedValue(id.c_str(), &value) != AAX_SUCCESS) return std::nan("");
  return value;
}

std::string AaxInstance::ParameterText(const std::string& id) {
  char text[64] = {};
  if (effect_->GetParameterValueString(id.c_str(), text, sizeof text) != AAX_SUCCESS) return {};
  return text;
}

// Asks for the size, builds a zeroed record with room for that many data bytes, lets the effect
// fill it, and keeps the data only if the reported size is neither negative nor larger than the
// room. When the size query fails the record has no data room and the effect is not asked. The
// result, if wanted, goes to *result.
std::vector<std::uint8_t> AaxInstance::GetChunk(aax::AaxTypeId chunkId, AAX_Result* result) {
  std::uint32_t size = 0;
  AAX_Result err = effect_->GetChunkSize(chunkId, &size);
  std::vector<std::uint32_t> record = MakeChunk(chunkId, std::vector<std::uint8_t>(err == AAX_SUCCESS ? size : 0, 0));
  if (err == AAX_SUCCESS) err = effect_->GetChunk(chunkId, ChunkHeader(record));
  if (result != nullptr) *result = err;
  const aax::AaxPlugInChunk* header = ChunkHeader(record);
  if (err != AAX_SUCCESS || header->size < 0 || static_cast<std::uint32_t>(header->size) > size) return {};
  const unsigned char* data = aax::ChunkData(header);
  return std::vector<std::uint8_t>(data, data + header->size);
}

// The record is counted in 32-bit words, rounded up: a header plus 5 data bytes takes (sizeof
// header + 5 + 3) / 4 words, so the data always fits behind the header.
std::vector<std::uint32_t> AaxInstance::MakeChunk(aax::AaxTypeId chunkId, const std::vector<std::uint8_t>& data) {
  std::vector<std::uint32_t> record((sizeof(aax::AaxPlugInChunk) + data.size() + 3) / 4, 0);
  aax::AaxPlugInChunk* header = ChunkHeader(record);
  if (header == nullptr) return record;
  header->size = static_cast<std::int32_t>(data.size());
  header->chunkId = chunkId;
  if (!data.empty()) std::memcpy(aax::ChunkData(header), data.data(), data.size());
  return record;
}

// The channel array holds the stem's one or two channels followed by the key input when there is
// one, so a stereo key sits at index 2. Without a key the side-chain channel stays 0; a
// non-negative announcedKeyIndex replaces the index either way. One render info is passed as a
// one-element range to the processing procedure.
void AaxInstance::Render(const float* const* inputs, const float* sideChain, float* const* outputs, int frames,
                         std::int32_t announcedKeyIndex) {
  std::array<const float*, 3> channels{};  // the stem's channels, then the key input
  std::copy_n(inputs, Channels(), channels.begin());
  std::int32_t sideChainChannel = 0;
  if (sideChain != nullptr) {
    sideChainChannel = Channels();
    channels[static_cast<std::size_t>(Channels())] = sideChain;
  }
  if (announcedKeyIndex >= 0) sideChainChannel = announcedKeyIndex;
  const std::int32_t numSamples = frames;
  aax::AaxRenderInfo info{channels.data(), outputs, &numSamples, &sideChainChannel, privateData_.data()};
  aax::AaxRenderInfo* const instances[] = {&info};
  process_(instances, instances + 1);
}

// The host-side controller answers the effect from the setup the instance was made with.
AAX_Result AaxInstance::GetSampleRate(double* sampleRate) {
  *sampleRate = setup_.sampleRate;
  return AAX_SUCCESS;
}

AAX_Result AaxInstance::GetInputStemFormat(aax::AaxStemFormat* stem) {
  *stem = setup_.stem;
  return AAX_SUCCESS;
}

AAX_Result AaxInstance::GetOutputStemFormat(aax::AaxStemFormat* stem) {
  *stem = setup_.stem;
  return AAX_SUCCESS;
}

// The effect sees an automation delegate only when the setup asks for automation.
aax::IAaxAutomationDelegate* AaxInstance::AutomationDelegate() { return setup_.automation ? this : nullptr; }

aax::IAaxTransport* AaxInstance::Transport() { return this; }

AAX_Result AaxInstance::PostTouchRequest(const char* parameterId) {
  automationEvents.push_back({AutomationEvent::Kind::Touch, parameterId, 0.0});
  return AAX_SUCCESS;
}

// Each request is recorded; with answerSetRequests the value is also applied to the effect and its
// result returned.
AAX_Result AaxInstance::PostSetValueRequest(const char* parameterId, double normalizedValue) {
  automationEvents.push_back({AutomationEvent::Kind::Set, parameterId, normalizedValue});
  if (setup_.answerSetRequests) return effect_->UpdateParameterNormalizedValue(parameterId, normalizedValue);
  return AAX_SUCCESS;
}

AAX_Result AaxInstance::PostReleaseRequest(const char* parameterId) {
  automationEvents.push_back({AutomationEvent::Kind::Release, parameterId, 0.0});
  return AAX_SUCCESS;
}

AAX_Result AaxInstance::GetCurrentTempo(double* beatsPerMinute) {
  *beatsPerMinute = setup_.tempo;
  return AAX_SUCCESS;
}

// Loads the module only to check its entry points; it is closed again when the temporary is
// destroyed.
bool IsAaxModule(const std::string& path) {
  std::string error;
  return AaxModule::Load(path, error) != nullptr;
}

bool RenderAax(const std::string& path, const RenderSettings& settings, const std::vector<std::vector<double>>& inputs,
               std::vector<std::vector<double>>& outputs, std::string& error) {
  if (!FormatCarries(ModuleFormat::Aax, path, settings, error)) return false;
  // One input gives a mono stem, two a stereo stem, three a stereo stem plus a key, so a mono
  // effect cannot be given a key here.
  if (inputs.empty() || inputs.size() > 3) {
    error = path + ": an AAX effect takes 1 or 2 main channels and at most one key channel";
    return false;
  }
  const auto module = AaxModule::Load(path, error);
  if (!module) return false;
  const Registration& registration = module->Register();
  if (registration.result != AAX_SUCCESS || registration.effects.empty()) {
    error = path + ": registration failed (" + std::to_string(registration.result) + ")";
    return false;
  }
  InstanceSetup setup;
  setup.sampleRate = settings.sampleRate;
  setup.stem = inputs.size() == 1 ? aax::AaxStemFormat::Mono : aax::AaxStemFormat::Stereo;
  setup.tempo = settings.tempo;
  AaxInstance instance(registration.effects.front(), setup);
  if (!instance.Valid()) {
    error = path + ": " + instance.Error();
    return false;
  }
  // The bypass is set through its host parameter id and the result is ignored.
  if (settings.bypass) instance.SetParameter(instance.ParameterIdByName("Master Bypass"), 1.0);
  for (const auto& [index, value] : settings.normalized) {
    // Host parameter ids are decimal indexes with 0 taken by the bypass, so plug-in parameter
    // index 2 is set through id "3".
    if (instance.SetParameter(std::to_string(index + 1), value) != AAX_SUCCESS) {
      error = path + ": no host parameter for index " + std::to_string(index);
      return false;
    }
  }

  const auto channels = static_cast<std::size_t>(instance.Channels());
  const bool keyed = inputs.size() > channels;
  // A block size of zero or less is treated as 1.
  const auto block = static_cast<std::size_t>(std::max(settings.blockSize, 1));
  // The first input's length sets the output length; each block reads the same range from every
  // input, so every input needs at least as many frames.
  const std::size_t frames = inputs.front().size();
  std::vector<std::vector<float>> in(inputs.size(), std::vector<float>(block));
  std::vector<std::vector<float>> out(channels, std::vector<float>(block));
  std::vector<const float*> inPtr;
  std::vector<float*> outPtr;
  for (const auto& channel : in) inPtr.push_back(channel.data());
  for (auto& channel : out) outPtr.push_back(channel.data());
  outputs.assign(channels, std::vector<double>(frames));

  for (std::size_t done = 0; done < frames; done += block) {
    const std::size_t count = std::min(block, frames - done);
    for (std::size_t c = 0; c < inputs.size(); ++c) {
      const auto from = inputs[c].begin() + static_cast<std::ptrdiff_t>(done);
      std::transform(from, from + static_cast<std::ptrdiff_t>(count), in[c].begin(),
                     [](double x) { return static_cast<float>(x); });
    }
    // The key, when present, is the buffer after the stem's channels.
    instance.Render(inPtr.data(), keyed ? inPtr[channels] : nullptr, outPtr.data(), static_cast<int>(count));
    for (std::size_t c = 0; c < channels; ++c) {
      std::copy_n(out[c].begin(), count, outputs[c].begin() + static_cast<std::ptrdiff_t>(done));
    }
  }
  return true;
}

}  // namespace hosts
