#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace platform {

// One host change on its way to the editor: the parameter index and its value in the parameter's own unit.
struct ParamChangeRecord {
  std::int32_t paramIdx = 0;
  double value = 0.0;
};

// A bounded ring of 512 records from the host side to the editor thread. Several host threads may push at once
// (each claims a cell with one compare-and-swap and publishes it with the cell's sequence number); one thread,
// the idle tick, pops. Nobody waits and nothing allocates; a push into a full ring drops the record.
class ParamChangeQueue {
 public:
  static constexpr std::size_t kCapacity = 512;

  ParamChangeQueue() {
    for (std::size_t i = 0; i < kCapacity; ++i) cells_[i].sequence.store(i, std::memory_order_relaxed);
  }
  ParamChangeQueue(const ParamChangeQueue&) = delete;
  ParamChangeQueue& operator=(const ParamChangeQueue&) = delete;

  // Any thread. False when the ring is full; the record is dropped.
  bool TryPush(const ParamChangeRecord& record) {
    std::size_t pos = pushPos_.load(std::memory_order_relaxed);
    for (;;) {
      Cell& cell = cells_[pos % kCapacity];
      const std::size_t sequence = cell.sequence.load(std::memory_order_acquire);
      const auto lag = static_cast<std::ptrdiff_t>(sequence - pos);
      if (lag == 0) {
        // The cell is free for this position: claim the position, or learn the newer one and try again.
        if (pushPos_.compare_exchange_weak(pos, pos + 1, std::memory_order_relaxed)) {
          cell.record = record;
          cell.sequence.store(pos + 1, std::memory_order_release);
          return true;
        }
      } else if (lag < 0) {
        return false;  // the cell still holds the record of the previous lap: full
      } else {
        pos = pushPos_.load(std::memory_order_relaxed);
      }
    }
  }

  // The consumer thread only. False when nothing is published at the head (empty, or a push in progress).
  bool TryPop(ParamChangeRecord& out) {
    Cell& cell = cells_[popPos_ % kCapacity];
    if (cell.sequence.load(std::memory_order_acquire) != popPos_ + 1) return false;
    out = cell.record;
    cell.sequence.store(popPos_ + kCapacity, std::memory_order_release);
    ++popPos_;
    return true;
  }

 private:
  struct Cell {
    std::atomic<std::size_t> sequence{0};
    ParamChangeRecord record;
  };

  std::array<Cell, kCapacity> cells_{};
  alignas(64) std::atomic<std::size_t> pushPos_{0};
  alignas(64) std::size_t popPos_ = 0;
};

}  // namespace platform
