// The kind byte sets (set A, the object kinds, at 0x82BD6C20; set B, the model kinds, at
// 0x82BD6C40; 16 value bytes, then the u32 count at +16) and the level-list lookups that feed
// them (list A, the models, first entry at 0x82C061E0; list C, the level objects, at
// 0x82C061F8; entries: +0 next, +0x0C word, +0x11 kind byte).
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "engine_objects_services_fixture.h"
#include "support/log_capture.h"

namespace tavo::engine::objects::test {
namespace {

constexpr uint32_t kSetA = 0x82BD6C20;
constexpr uint32_t kSetB = 0x82BD6C40;
constexpr uint32_t kModelList = 0x82C061E0;
constexpr uint32_t kObjectList = 0x82C061F8;

class KindSets : public ObjectServicesTest {
 protected:
  uint32_t Add(uint32_t set, uint32_t value) {
    return vdk::guest::Call<uint32_t(uint32_t, uint32_t)>(0x82126CF0, set, value);
  }
  uint32_t Contains(uint32_t set, uint32_t value) {
    return vdk::guest::Call<uint32_t(uint32_t, uint32_t)>(0x82126D38, set, value);
  }
  // A list of entries with the given kinds and words; returns the entries.
  std::vector<uint32_t> PlantList(uint32_t anchor, const std::vector<uint8_t>& kinds) {
    std::vector<uint32_t> entries;
    for (size_t k = 0; k < kinds.size(); ++k)
      entries.push_back(Allocate(0x14, 0xEE));
    for (size_t k = 0; k < kinds.size(); ++k) {
      PlantU32(entries[k], k + 1 < kinds.size() ? entries[k + 1] : 0);
      PlantU32(entries[k] + 0x0C, 0x5000u + static_cast<uint32_t>(k));
      PlantU8(entries[k] + 0x11, kinds[k]);
    }
    PlantU32(anchor, entries.empty() ? 0 : entries[0]);
    return entries;
  }
  std::vector<uint8_t> SetBytes(uint32_t set) { return ReadBytes(set, 20); }
};

TEST_F(KindSets, AddKeepsDistinctValuesInOrder) {
  const uint32_t set = Allocate(20, 0xCC);
  PlantU32(set + 16, 0);
  EXPECT_EQ(Contains(set, 0xCC), 0u);  // bytes beyond the count do not count
  EXPECT_EQ(Add(set, 7), 1u);
  EXPECT_EQ(Add(set, 7), 1u);      // already there
  EXPECT_EQ(Add(set, 0x1FF), 2u);  // the low 8 bits: 0xFF
  EXPECT_EQ(Add(set, 0x107), 2u);  // 7 again
  EXPECT_EQ(ReadU8(set + 0), 7);
  EXPECT_EQ(ReadU8(set + 1), 0xFF);
  EXPECT_EQ(ReadU8(set + 2), 0xCC);
  EXPECT_EQ(ReadU32(set + 16), 2u);
  EXPECT_EQ(Contains(set, 0x207), 1u);
  EXPECT_EQ(Contains(set, 0xFF), 1u);
  EXPECT_EQ(Contains(set, 8), 0u);
}

TEST_F(KindSets, AFullSetRefusesASeventeenthValueAndKeepsItsCount) {
  const uint32_t set = Allocate(20);
  for (uint32_t v = 0; v < 16; ++v)
    EXPECT_EQ(Add(set, 0x40 + v), v + 1);
  const std::vector<uint8_t> full = SetBytes(set);
  tavo::test::LogCapture log;
  EXPECT_EQ(Add(set, 0x99), 16u);
  EXPECT_EQ(SetBytes(set), full);  // the count word is not overwritten
  EXPECT_TRUE(log.Contains("byte set"));
  EXPECT_EQ(Add(set, 0x4F), 16u);  // a held value is still found
  EXPECT_EQ(Contains(set, 0x4F), 1u);
  EXPECT_EQ(Contains(set, 0x99), 0u);

  // A count word already past 16 reads only the sixteen value bytes.
  PlantU32(set + 16, 0x00000050);
  EXPECT_EQ(Contains(set, 0x50), 0u);
  EXPECT_EQ(Add(set, 0x41), 0x50u);
  EXPECT_EQ(ReadU32(set + 16), 0x50u);
}

TEST_F(KindSets, GlobalSetsClearAndQuery) {
  Add(kSetA, 3);
  Add(kSetB, 5);
  EXPECT_EQ(vdk::guest::Call<uint32_t(uint32_t)>(0x82126E18, 3), 1u);  // set A
  EXPECT_EQ(vdk::guest::Call<uint32_t(uint32_t)>(0x82126E18, 5), 0u);
  EXPECT_EQ(vdk::guest::Call<uint32_t(uint32_t)>(0x82126DC0, 5), 1u);  // set B
  EXPECT_EQ(vdk::guest::Call<uint32_t(uint32_t)>(0x82126DC0, 3), 0u);

  vdk::guest::Call<void()>(0x82126D78);  // the model set: B
  EXPECT_EQ(ReadU32(kSetB + 16), 0u);
  EXPECT_EQ(ReadU32(kSetA + 16), 1u);
  vdk::guest::Call<void()>(0x82126DD0);
  EXPECT_EQ(ReadU32(kSetA + 16), 0u);
  EXPECT_EQ(ReadU8(kSetA), 3);  // the values stay, only the count goes

  const uint32_t set = Allocate(20);
  PlantU32(set + 16, 9);
  vdk::guest::Call<void(uint32_t)>(0x82126CE0, set);
  EXPECT_EQ(ReadU32(set + 16), 0u);
}

TEST_F(KindSets, LevelListLookups) {
  PlantList(kModelList, {0x0A, 0x0B, 0x0C});
  PlantList(kObjectList, {0x1A, 0x1B});
  using Fn = uint32_t(int32_t);
  EXPECT_EQ(vdk::guest::Call<Fn>(0x8212F5D0, 0), 0x0Au);
  EXPECT_EQ(vdk::guest::Call<Fn>(0x8212F5D0, 2), 0x0Cu);
  EXPECT_EQ(vdk::guest::Call<Fn>(0x8212F5D0, -4), 0x0Au);  // no step for n <= 0
  EXPECT_EQ(vdk::guest::Call<Fn>(0x8212F6F0, 1), 0x5001u);
  EXPECT_EQ(vdk::guest::Call<Fn>(0x8212F6F0, 2), 0u);  // past the end: 0
  EXPECT_EQ(vdk::guest::Call<Fn>(0x8212F6F0, 7), 0u);

  tavo::test::LogCapture log;
  EXPECT_EQ(vdk::guest::Call<Fn>(0x8212F5D0, 3), 0u);  // past the end: no entry is read
  EXPECT_TRUE(log.Contains("past the end"));
}

TEST_F(KindSets, AddKindOfModelAndObject) {
  PlantList(kModelList, {0x0A, 0x0B, 0x0C});
  PlantList(kObjectList, {0x1A, 0x1B, 0x1C});
  const uint32_t holder = Allocate(16);
  PlantU32(holder + 0x0C, 2);
  EXPECT_EQ(vdk::guest::Call<uint32_t(uint32_t)>(0x82126D88, holder), 1u);
  EXPECT_EQ(vdk::guest::Call<uint32_t(uint32_t)>(0x82126D88, holder), 1u);
  EXPECT_EQ(ReadU8(kSetB), 0x0C);

  // The object's level-object entry is its descriptor's +0x08; its kind comes from the
  // level-object list's attribute lookup.
  std::vector<uint32_t> positions;
  RegisterDouble<uint8_t(uint32_t)>(0x8212F6C8, [&](uint32_t position) {
    positions.push_back(position);
    return static_cast<uint8_t>(0x1A + position);
  });
  const uint32_t object = Allocate(44);
  const uint32_t descriptor = Allocate(100);
  PlantU32(object + 4, descriptor);
  PlantU32(descriptor + 8, 1);
  EXPECT_EQ(vdk::guest::Call<uint32_t(uint32_t)>(0x82126DE0, object), 1u);
  EXPECT_EQ(ReadU8(kSetA), 0x1B);
  EXPECT_EQ(positions, std::vector<uint32_t>{1});
}

}  // namespace
}  // namespace tavo::engine::objects::test
