// Bounds-checked reads from a file held in host memory: every read names an offset and a length
// and yields nothing when the range leaves the bytes. Offsets are 64-bit so sums of 32-bit file
// fields cannot wrap.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <type_traits>

namespace vdk::image::detail {

class ByteView {
 public:
  explicit ByteView(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  uint64_t size() const { return bytes_.size(); }
  bool Contains(uint64_t offset, uint64_t length) const {
    return offset <= bytes_.size() && length <= bytes_.size() - offset;
  }

  // A copy of the record at the offset (records of big-endian fields convert when read).
  template <typename Record>
  std::optional<Record> Read(uint64_t offset) const {
    static_assert(std::is_trivially_copyable_v<Record>);
    if (!Contains(offset, sizeof(Record))) return std::nullopt;
    Record record;
    std::memcpy(&record, bytes_.data() + offset, sizeof(Record));
    return record;
  }

  std::optional<uint16_t> U16Le(uint64_t offset) const {
    if (!Contains(offset, 2)) return std::nullopt;
    const uint8_t* p = bytes_.data() + offset;
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
  }
  std::optional<uint32_t> U32Le(uint64_t offset) const {
    if (!Contains(offset, 4)) return std::nullopt;
    const uint8_t* p = bytes_.data() + offset;
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
  }
  std::optional<uint32_t> U32Be(uint64_t offset) const {
    if (!Contains(offset, 4)) return std::nullopt;
    const uint8_t* p = bytes_.data() + offset;
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]);
  }

  // The bytes of [offset, offset + length), or nothing when the range leaves the view.
  std::optional<ByteView> Sub(uint64_t offset, uint64_t length) const {
    if (!Contains(offset, length)) return std::nullopt;
    return ByteView(bytes_.subspan(offset, length));
  }

  // Text up to the first zero byte or the end of [offset, offset + max_length), clipped to the
  // view.
  std::string Text(uint64_t offset, uint64_t max_length) const {
    if (offset >= bytes_.size()) return {};
    uint64_t end = offset + std::min<uint64_t>(max_length, bytes_.size() - offset);
    std::string text;
    for (uint64_t i = offset; i < end && bytes_[i] != 0; ++i)
      text.push_back(static_cast<char>(bytes_[i]));
    return text;
  }

  std::span<const uint8_t> bytes() const { return bytes_; }

 private:
  std::span<const uint8_t> bytes_;
};

}  // namespace vdk::image::detail
