#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

namespace platform {

// A growable byte buffer for saved state and preset banks. Numbers are written and read little-endian whatever
// the machine. Reads are bounded: each Get returns the position after the value, or -1 when the value does not
// fit in the bytes from the position on (the output is then left untouched); a negative position gives -1.
// Not shared between threads.
class ByteChunk {
 public:
  ByteChunk() = default;
  ByteChunk(const void* data, std::size_t size) { PutBytes(data, size); }
  explicit ByteChunk(std::span<const std::uint8_t> bytes) : bytes_(bytes.begin(), bytes.end()) {}

  int Size() const { return static_cast<int>(bytes_.size()); }
  bool Empty() const { return bytes_.empty(); }
  const std::uint8_t* Data() const { return bytes_.data(); }
  std::span<const std::uint8_t> Bytes() const { return bytes_; }
  void Clear() { bytes_.clear(); }
  void Reserve(std::size_t size) { bytes_.reserve(size); }

  void PutBytes(const void* data, std::size_t size) {
    const auto* first = static_cast<const std::uint8_t*>(data);
    bytes_.insert(bytes_.end(), first, first + size);
  }
  void PutByte(std::uint8_t value) { bytes_.push_back(value); }
  void PutInt32(std::int32_t value) { PutLittleEndian(static_cast<std::uint32_t>(value), 4); }
  void PutDouble(double value) { PutLittleEndian(std::bit_cast<std::uint64_t>(value), 8); }

  int GetBytes(void* out, int size, int pos) const {
    if (!Fits(size, pos)) return -1;
    if (size > 0) std::memcpy(out, bytes_.data() + pos, static_cast<std::size_t>(size));
    return pos + size;
  }
  int GetByte(std::uint8_t& out, int pos) const {
    if (!Fits(1, pos)) return -1;
    out = bytes_[static_cast<std::size_t>(pos)];
    return pos + 1;
  }
  int GetInt32(std::int32_t& out, int pos) const {
    if (!Fits(4, pos)) return -1;
    out = static_cast<std::int32_t>(static_cast<std::uint32_t>(ReadLittleEndian(pos, 4)));
    return pos + 4;
  }
  int GetDouble(double& out, int pos) const {
    if (!Fits(8, pos)) return -1;
    out = std::bit_cast<double>(ReadLittleEndian(pos, 8));
    return pos + 8;
  }

  bool operator==(const ByteChunk& other) const = default;

 private:
  bool Fits(int size, int pos) const { return pos >= 0 && size >= 0 && size <= Size() - pos; }

  void PutLittleEndian(std::uint64_t value, int byteCount) {
    for (int i = 0; i < byteCount; ++i) bytes_.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
  }
  std::uint64_t ReadLittleEndian(int pos, int byteCount) const {
    std::uint64_t value = 0;
    for (int i = 0; i < byteCount; ++i) {
      value |= static_cast<std::uint64_t>(bytes_[static_cast<std::size_t>(pos + i)]) << (8 * i);
    }
    return value;
  }

  std::vector<std::uint8_t> bytes_;
};

}  // namespace platform
