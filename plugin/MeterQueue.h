#pragma once

#include <array>
#include <cstdint>

namespace oxlen {

// The message kind of every meter message.
inline constexpr int MeterUpdateKind = 0;

// One meter value for one editor control; sent as its 16 bytes.
struct MeterMessage {
  std::int32_t controlTag = 0;
  std::int32_t valueCount = 1;
  std::int32_t channelOffset = 0;
  float value = 0.0f;
};
static_assert(sizeof(MeterMessage) == 16);

// A ring of 65 meter messages of which 64 can be queued; a push into a full ring drops the record. One producer
// and one consumer, both the idle tick on the editor thread, so the indices are plain integers.
class MeterQueue {
 public:
  static constexpr unsigned kSlots = 65;

  bool TryPush(const MeterMessage& record) {
    if ((writeIndex_ + 1) % kSlots == readIndex_) return false;
    buffer_[writeIndex_] = record;
    writeIndex_ = (writeIndex_ + 1) % kSlots;
    return true;
  }
  bool TryPop(MeterMessage& out) {
    if (readIndex_ == writeIndex_) return false;
    out = buffer_[readIndex_];
    readIndex_ = (readIndex_ + 1) % kSlots;
    return true;
  }
  unsigned QueuedCount() const {
    return readIndex_ > writeIndex_ ? kSlots - readIndex_ + writeIndex_ : writeIndex_ - readIndex_;
  }

 private:
  std::array<MeterMessage, kSlots> buffer_{};
  unsigned writeIndex_ = 0;
  unsigned readIndex_ = 0;
};

}  // namespace oxlen
