// Shared set-up of the level loader's tests: the image's stream type sizes, loaded blocks in the
// block-slot table, and a big-endian byte builder for the files the tests make.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include <vdk/guest/guest.h>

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

// The object the saved transforms of a built snapshot name.
inline constexpr uint32_t kSnapshotObject = 0x40C00100;

struct Snapshot {
  Bytes bytes;
  size_t sectors_word = 0;  // offset of the sector tables' address
  size_t sectors = 0;       // offset of the sector tables
};

// A snapshot made for base, with the level file's fields left out when p is set.
inline Snapshot BuildSnapshot(uint32_t base, bool p, uint32_t m, uint32_t saved) {
  Snapshot s;
  Bytes& b = s.bytes;
  b.Fill(16, 0).U32(7);                  // version
  b.Fill(48, 0).U32(0);                  // body: no object channels
  b.Fill(260, 0x11);                     // 1: skipped
  b.U32(0x123456AB).U32(m);              // 2, 3
  for (uint32_t i = m; i < 1024; ++i) b.U32(0x5000 + i);
  for (uint32_t i = m; i < 1024; ++i) b.U32(i % 8);
  if (!p) b.U32(0x60606060).U32(0x70707070);  // 6, 7
  b.U32(0xB0).U32(0xB1).U32(0xB2).U32(0xB3).U32(0xB4);  // 8
  b.U32(0xE0);                                          // 9
  b.Fill(16, 0xC0).Fill(12, 0xC5);                      // 10, 11
  b.U32(0xF0).U32(0xF1).U32(0xF2).U32(0xF3);            // 12
  if (!p) b.U32(0x5D8);                                 // 13
  b.Fill(8, 0xD0).Fill(12, 0x80).Fill(12, 0x21);        // 14, 15, 16
  if (!p) b.Fill(12, 0x12);                             // 17
  b.U32(0x60C);                                         // 18
  b.U32(0x1B40).U32(0x1B44).U32(0x1B4C).U32(0x1B54);    // 19
  b.U8(9).U8(0x4A).U8(0).U8(0);                         // 20, 21
  b.U32(0x4B).U32(0x4C).U32(0x4E).U32(0x4F).U32(0x50).U32(0).U32(0).U32(0);  // 22
  b.Fill(8, 0x18);                                      // 23
  if (!p) b.U32(0x404).U32(0x400).U32(0x408).U32(0x418);  // 24
  b.U32(0).U32(0);                                      // 25, 26: no objects
  b.U32(0x4D).U32(saved);                               // 27, 28
  for (uint32_t k = 0; k < saved; ++k) {
    b.U32(kSnapshotObject).Fill(84, static_cast<uint8_t>(0x30 + k)).U32(0x48 + k).U8(200).Fill(3, 0);
  }
  s.sectors_word = b.size();
  b.U32(0);
  s.sectors = b.size();
  b.Patch(s.sectors_word, base + static_cast<uint32_t>(s.sectors));
  b.Fill(4 * 260, 0);  // sectors 1 to 4, no element in use
  return s;
}

// The persistent object a built game-data file names.
inline constexpr uint32_t kGameDataObject = 0x40C00100;

struct GameDataOptions {
  uint32_t version = 3;
  uint32_t long_names = 2;
  uint32_t short_names = 1;
  uint32_t allocations = 3;
  uint32_t objects = 1;
  uint32_t words = 2;        // b
  uint32_t sound_entries = 1;
  uint32_t built_for = 0x41200000;
  bool next_cursor = true;
};

struct GameData {
  Bytes bytes;
  size_t sound_entries = 0;  // offset of the sound entries
  size_t slot = 0;           // offset of the object-data slot
};

inline GameData BuildGameData(const GameDataOptions& o) {
  GameData g;
  Bytes& b = g.bytes;
  b.Fill(12, 0).U32(o.version).Fill(52, 0x16).U32(0x68686868);  // 0 to 71
  b.Fill(8, 0x20);                                                // 5: type 200
  b.U32(0x100 | o.long_names).U32(0x200 | o.short_names);        // 6: only the low bytes count
  for (uint32_t i = 0; i < o.short_names; ++i) b.Text("shortA", 12);
  for (uint32_t i = 0; i < o.short_names; ++i) b.Text("shortB", 12);
  for (uint32_t i = 0; i < o.long_names; ++i) b.Text(i == 0 ? "docks" : "harbour", 30);
  b.Text("skipped", 30).Text("next", 30).Text("second", 30);
  b.Fill(4 - b.size() % 4, 0xAA);                                 // 10: one to four bytes
  b.U32(0x1239).U32(0x614614).U32(o.allocations);                 // 11
  for (uint32_t i = 0; i < o.allocations; ++i) b.U32(0x7000 + i);
  for (uint32_t i = 0; i < o.allocations; ++i) b.U32(i);
  b.Fill(12, 0x07).U32(0x27C27C).Fill(12, 0x06);                  // 12
  b.U32(o.objects);                                               // 13
  for (uint32_t i = 0; i < o.objects; ++i) b.U32(kGameDataObject);        // 14
  b.Fill(8, 0x15);                                                // 15: type 215
  b.U32(0).U32(o.built_for + 64);                                 // 17: no sound references
  b.U8(static_cast<uint8_t>(o.words)).U8(1).Fill(8, 0x29);        // 18
  b.Fill(4 - b.size() % 4 == 4 ? 0 : 4 - b.size() % 4, 0);
  b.U8(0xFF).U8(2).Fill(16, 0x2A);                                // 19
  b.Fill(4 - b.size() % 4 == 4 ? 0 : 4 - b.size() % 4, 0);
  for (uint32_t i = 0; i < o.words; ++i) b.U32(0xB000 + i);       // 20
  b.Fill(4, 0x30);                                                // 21: type 230
  b.U32(o.sound_entries);                                         // 22
  g.sound_entries = b.size();
  b.Fill(40 * o.sound_entries, 0x40);
  b.Fill(207 * 4, 0x41);                                          // 23
  for (uint32_t k = 0; k < 57; ++k) b.U32(0xA0000 + k);           // 24: P to P + 224
  for (uint32_t k = 0; k < 43; ++k) b.U32(0xB0000 + k);           // 25: R to R + 168
  const size_t next = b.size();
  b.U32(0);                                                       // 26
  g.slot = b.size();
  if (o.next_cursor) b.Patch(next, o.built_for + static_cast<uint32_t>(g.slot));
  b.Fill(260, 0);                                                 // object-data slot 0
  return g;
}

// A game-data file of the defaults, without persistent objects, made for base.
inline Bytes BuildGameDataFor(uint32_t base) {
  GameDataOptions o;
  o.objects = 0;
  o.built_for = base;
  return BuildGameData(o).bytes;
}

// The element sizes of the stream types the loaders read, in the image's table.
inline void PlantStreamTypeSizes() {
  const std::pair<uint32_t, uint16_t> sizes[] = {
      {80, 12}, {106, 12}, {107, 12}, {111, 1}, {185, 20}, {192, 16}, {195, 12}, {200, 8},
      {208, 8}, {210, 12}, {212, 12}, {215, 8}, {218, 8},  {226, 84}, {229, 8}, {230, 4},
      {241, 4}};
  for (const auto& [type, size] : sizes) vdk::guest::At<vdk::be_u16>(kTypeSizes + 2 * type) = size;
}

class LevelTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    Commit(0x40000000, 0x02000000);
    PlantStreamTypeSizes();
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
