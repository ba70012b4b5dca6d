// Feeds arbitrary bytes to the readers of saved state and preset banks. The first byte chooses the reader and
// the start position; the readers must stay inside the data and leave every parameter, and every slot they
// fill, inside its range with a terminated name. A refused read (-1) must leave every parameter and every slot
// as it was.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "plugin/Oxlen.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

// Everything a state read may change, compared bit for bit.
struct Snapshot {
  std::vector<double> values;
  std::vector<platform::PresetSlot> slots;
  int activeComparisonSlot = 0;

  explicit Snapshot(const oxlen::Oxlen& plugin)
      : values(ParamValues(plugin)), slots(plugin.presetTable), activeComparisonSlot(plugin.activeComparisonSlot) {}

  static std::vector<double> ParamValues(const oxlen::Oxlen& plugin) {
    std::vector<double> values;
    for (int i = 0; i < plugin.NParams(); ++i) values.push_back(plugin.ParamAt(i)->Value());
    return values;
  }
  bool Matches(const oxlen::Oxlen& plugin) const {
    if (std::memcmp(values.data(), ParamValues(plugin).data(), values.size() * sizeof(double)) != 0) return false;
    if (activeComparisonSlot != plugin.activeComparisonSlot) return false;
    for (std::size_t s = 0; s < slots.size(); ++s) {
      const platform::PresetSlot& now = plugin.presetTable[s];
      if (now.initialized != slots[s].initialized || now.name != slots[s].name) return false;
      if (std::memcmp(now.values.data(), slots[s].values.data(), now.values.size() * sizeof(double)) != 0) return false;
    }
    return true;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static oxlen::Oxlen plugin{platform::InstanceInfo{}};
  if (size == 0) return 0;
  const int choice = data[0];
  const platform::ByteChunk chunk(data + 1, size - 1);
  const int startPos = (choice >> 2) - 8;  // -8 to 55: negative, inside and past the data
  const Snapshot before(plugin);

  switch (choice & 3) {
    case 0:
    case 1: {
      const int pos = plugin.UnserializeParams(chunk, startPos);
      Check(pos == -1 || (pos >= 0 && pos <= chunk.Size()));
      if (pos == -1) Check(before.Matches(plugin));
      break;
    }
    case 2: {
      const int pos = plugin.UnserializePresets(chunk, startPos);
      Check(pos == -1 || (pos >= 0 && pos <= chunk.Size()));
      if (pos == -1) Check(before.Matches(plugin));
      for (int slot = 0; slot < plugin.NPresets(); ++slot) {
        Check(std::memchr(plugin.PresetSlotName(slot), '\0', platform::PresetSlot::kNameCapacity) != nullptr);
      }
      break;
    }
    default:
      plugin.CompareParamState(chunk, startPos);
      Check(before.Matches(plugin));
      break;
  }

  for (int i = 0; i < oxlen::ParamCount; ++i) {
    const platform::IParam& param = *plugin.ParamAt(i);
    const double value = param.Value();
    Check(value >= param.Min() && value <= param.Max());
    Check(value == param.ClampToParamRange(value));
  }
  return 0;
}
