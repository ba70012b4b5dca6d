// Feeds arbitrary bytes to the readers of saved state and preset banks. The first byte chooses the reader and
// the start position; the readers must stay inside the data and leave every parameter, and every slot they
// fill, inside its range with a terminated name.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/Oxlen.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static oxlen::Oxlen plugin{platform::InstanceInfo{}};
  if (size == 0) return 0;
  const int choice = data[0];
  const platform::ByteChunk chunk(data + 1, size - 1);
  const int startPos = (choice >> 2) - 8;  // -8 to 55: negative, inside and past the data

  switch (choice & 3) {
    case 0:
    case 1: {
      const int pos = plugin.UnserializeParams(chunk, startPos);
      Check(pos == -1 || (pos >= 0 && pos <= chunk.Size()));
      break;
    }
    case 2: {
      const int pos = plugin.UnserializePresets(chunk, startPos);
      Check(pos == -1 || (pos >= 0 && pos <= chunk.Size()));
      for (int slot = 0; slot < plugin.NPresets(); ++slot) {
        Check(std::memchr(plugin.PresetSlotName(slot), '\0', platform::PresetSlot::kNameCapacity) != nullptr);
      }
      break;
    }
    default:
      plugin.CompareParamState(chunk, startPos);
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
