// Shared set-up of the level loader's tests: the image's stream type sizes, loaded blocks in the
// block-slot table, and a big-endian byte builder for the files the tests make.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "support/guest_test.h"

namespace tavo::resource::level::test {

// The block-slot table's start and end words.
inline constexpr uint32_t kBlockStarts = 0x82C5FE80;
inline constexpr uint32_t kBlockEnds = 0x82C60280;
inline constexpr uint32_t kTypeSizes = 0x8283E110;
// The engine state block.
inline constexpr uint32_t kState = 0x82C06220;

// A file's bytes, written big-endian.
class Bytes {
 public:
  Bytes& U32(uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) data_.push_back(static_cast<uint8_t>(v >> shift));
    return *this;
  }
  Bytes& U8(uint8_t v) {
    data_.push_back(v);
    return *this;
  }
  Bytes& Fill(size_t n, uint8_t v) {
    data_.insert(data_.end(), n, v);
    return *this;
  }
  Bytes& Text(std::string_view text, size_t n) {
    for (size_t i = 0; i < n; ++i) data_.push_back(i < text.size() ? static_cast<uint8_t>(text[i]) : 0);
    return *this;
  }
  // Overwrites the word at offset.
  void Patch(size_t offset, uint32_t v) {
    for (int k = 0; k < 4; ++k) data_[offset + k] = static_cast<uint8_t>(v >> (24 - 8 * k));
  }
  size_t size() const { return data_.size(); }
  const std::vector<uint8_t>& data() const { return data_; }

 private:
  std::vector<uint8_t> data_;
};

class LevelTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    Commit(0x40000000, 0x02000000);
    // Element sizes of the stream types the loaders read.
    const std::pair<uint32_t, uint16_t> sizes[] = {
        {80, 12}, {106, 12}, {107, 12}, {111, 1}, {185, 20}, {192, 16}, {195, 12}, {200, 8},
        {208, 8}, {210, 12}, {212, 12}, {215, 8}, {218, 8},  {226, 84}, {229, 8}, {230, 4},
        {241, 4}};
    for (const auto& [type, size] : sizes) PlantU16(kTypeSizes + 2 * type, size);
    InstallRegisteredFunctions();
  }
  // The file's bytes as the block of the slot at base.
  void PlantBlock(uint32_t slot, uint32_t base, const Bytes& file) {
    PlantBytes(base, file.data());
    PlantU32(kBlockStarts + 4 * slot, base);
    PlantU32(kBlockEnds + 4 * slot, base + static_cast<uint32_t>(file.size()));
  }
};

}  // namespace tavo::resource::level::test
