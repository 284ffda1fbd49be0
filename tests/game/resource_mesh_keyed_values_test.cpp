// Keyed value gathering by sign-extended ids, the entry lookup by a 16-bit id, group 15 over the
// skinned mesh's groups, and the draw with the mesh's own declaration and shader pair.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/graphics/buffers.h>
#include <vdkruntime/graphics/declarations.h>
#include <vdkruntime/graphics/device.h>
#include <vdkruntime/graphics/recording.h>

#include "resource_mesh_skinned_fixture.h"

namespace tavo::resource::mesh::test {
namespace {

class KeyedValuesTest : public SkinnedMeshTest {
 protected:
  static constexpr uint32_t kKeys = kData;  // 8-byte entries, the key first
  static constexpr uint32_t kKeyCount = kData + 0x100;
  static constexpr uint32_t kElements = kData + 0x200;  // element pointers
  static constexpr uint32_t kElement = kData + 0x300;   // elements of 16 bytes, +12 a link
  static constexpr uint32_t kLinks = kData + 0x400;
  static constexpr uint32_t kSets = kData + 0x500;     // value sets of 12 bytes
  static constexpr uint32_t kRecords = kData + 0x600;  // 16-byte records, 8 per set
  static constexpr uint32_t kOut = kData + 0x1000;

  void PlantKeys(const std::vector<uint32_t>& keys) {
    for (size_t i = 0; i < keys.size(); ++i)
      PlantU32(kKeys + 8 * static_cast<uint32_t>(i), keys[i]);
    PlantU32(kKeyCount, static_cast<uint32_t>(keys.size()));
  }
  // Element e with its records (id, first value word; the others first + 1, first + 2).
  uint32_t PlantElement(uint32_t e, const std::vector<std::pair<uint16_t, uint32_t>>& records) {
    const uint32_t element = kElement + 16 * e, link = kLinks + 4 * e, set = kSets + 12 * e;
    const uint32_t first = kRecords + 128 * e;
    PlantU32(element + 12, link);
    PlantU32(link, set);
    PlantU32(set + 4, static_cast<uint32_t>(records.size()));
    PlantU32(set + 8, first);
    for (size_t r = 0; r < records.size(); ++r) {
      const uint32_t at = first + 16 * static_cast<uint32_t>(r);
      PlantU16(at, records[r].first);
      for (uint32_t k = 0; k < 3; ++k)
        PlantU32(at + 4 + 4 * k, records[r].second + k);
    }
    return element;
  }
  void ClearOut() {
    for (uint32_t i = 0; i < 0x200; i += 4)
      PlantU32(kOut + i, 0xCCCCCCCC);
  }
  std::vector<uint32_t> OutWords(uint32_t n) const {
    std::vector<uint32_t> words;
    for (uint32_t i = 0; i < n; ++i)
      words.push_back(ReadU32(kOut + 4 * i));
    return words;
  }
};

constexpr uint32_t C = 0xCCCCCCCC;

TEST_F(KeyedValuesTest, GatheringFillsEachElementsBlockBySignExtendedIds) {
  PlantKeys({5, 0xFFFF8000, 0x8000});
  PlantU32(kElements, PlantElement(0, {{5, 0x10}, {0x8000, 0x20}, {5, 0x30}}));
  PlantU32(kElements + 4, 0);  // a null element: its block stays, the next lands after it
  PlantU32(kElements + 8, PlantElement(2, {{7, 0x40}, {0x8000, 0x50}}));
  ClearOut();
  GatherKeyedValues(kOut, kKeys, kKeyCount, 0, 0, kElements, 3);
  const std::vector<uint32_t> expected = {
      0x30, 0x31, 0x32, 0x20, 0x21, 0x22, C, C, C,  // the later id 5 wins; 0x8000 as 0xFFFF8000
      C,    C,    C,    C,    C,    C,    C, C, C,  // the null element
      C,    C,    C,    0x50, 0x51, 0x52, C, C, C, C};
  EXPECT_EQ(OutWords(28), expected);
}

TEST_F(KeyedValuesTest, AValueSetWhoseRecordsLeaveMemoryIsPassedOver) {
  PlantKeys({5});
  PlantU32(kElements, PlantElement(0, {{5, 0x10}}));
  PlantU32(kSets + 4, 0x10000000);  // a forged count: 4 GB of records
  PlantU32(kElements + 4, PlantElement(1, {{5, 0x20}}));
  ClearOut();
  GatherKeyedValues(kOut, kKeys, kKeyCount, 0, 0, kElements, 2);
  EXPECT_EQ(OutWords(6), (std::vector<uint32_t>{C, C, C, 0x20, 0x21, 0x22}));
}

TEST_F(KeyedValuesTest, GatheringWithNoKeysWritesNothing) {
  PlantKeys({});
  PlantU32(kElements, PlantElement(0, {{5, 0x10}}));
  ClearOut();
  GatherKeyedValues(kOut, kKeys, kKeyCount, 0, 0, kElements, 1);
  EXPECT_EQ(OutWords(4), (std::vector<uint32_t>{C, C, C, C}));
}

TEST_F(KeyedValuesTest, EntriesAreFoundByTheirSixteenBitId) {
  constexpr uint32_t kTable = kData + 0x1800, kEntries = kData + 0x1900;
  PlantU32(kTable, kEntries);
  PlantU16(kTable + 8, 3);
  const uint16_t ids[] = {4, 9, 9, 2};  // the fourth lies past the count
  for (uint32_t i = 0; i < 4; ++i)
    PlantU16(kEntries + 8 * i + 4, ids[i]);
  EXPECT_EQ(FindEntryById16(9, kTable), kEntries + 8);
  EXPECT_EQ(FindEntryById16(4, kTable), kEntries);
  EXPECT_EQ(FindEntryById16(2, kTable), 0u);
  EXPECT_EQ(FindEntryById16(0x10009, kTable), 0u);
  PlantU16(kTable + 8, 0);
  EXPECT_EQ(FindEntryById16(4, kTable), 0u);
}

TEST_F(KeyedValuesTest, GroupFifteenLandsInItsWordsAndTheDeclarationIsAlwaysSet) {
  const std::vector<std::pair<uint32_t, uint32_t>> group15 = {
      {0xF0001, 0x181},      {0xF0002, 0x185}, {0xF0003, 0x5A0000BB},
      {0xF0004, 0x5F0000BB}, {0xF0005, 0x201}, {0xF0006, 0x197}};
  EXPECT_TRUE(ApplyShaderOverrideParameters(kMesh, kList, PlantList(group15)));
  const uint32_t expected[][2] = {{180, 0x181}, {184, 0x185}, {188, 0x5A0000BB}, {192, 0x5F0000BB},
                                  {200, 0x201}, {196, 0x197}, {204, 0x5D00000D}};
  for (const auto& e : expected)
    EXPECT_EQ(ReadU32(kMesh + e[0]), e[1]) << e[0];
  EXPECT_EQ(ReadU32(kMesh + 32), 0x8u);

  ConstructMesh(kMesh);
  EXPECT_TRUE(ApplyShaderOverrideParameters(kMesh, kList, PlantList(Group1())));
  EXPECT_EQ(ReadU32(kMesh + 32), 0x1u);  // no group 15: bit 3 clear
  EXPECT_EQ(ReadU32(kMesh + 204), 0x5D00000Du);

  ConstructMesh(kMesh);
  EXPECT_FALSE(ApplyShaderOverrideParameters(kMesh, kList, PlantList({{0xF0001, 1}})));
  EXPECT_EQ(ReadU32(kMesh + 180), 1u);
  EXPECT_EQ(ReadU32(kMesh + 32), 0x0u);
}

TEST_F(KeyedValuesTest, OwnDeclarationDrawSwapsTheShaderPairForTheDrawOnly) {
  namespace g = vdk::graphics;
  // The draw's scene constants read the render context and upload through the library device.
  constexpr uint32_t kContextPointer = 0x82C42194, kContext = 0x39000000;
  constexpr uint32_t kLibraryDevice = 0x829A45D0;
  Commit(kContext, 0x60000);
  PlantU32(kContextPointer, kContext);
  PlantU32(kLibraryDevice, device_);
  // A drawable mesh: two triangles over four 16-byte vertices, parameters and buffers in place.
  PlantU32(kMesh + 20, g::CreateVertexBuffer(64, 0, 0));
  PlantU32(kMesh + 24, g::CreateIndexBuffer(12, 0, 1, 0));
  PlantU32(kMesh + 36, 1);
  PlantU32(kMesh + 48, 4);
  PlantU32(kMesh + 52, 2);
  PlantU32(kMesh + 56, 16);
  PlantU32(kMesh + 64, 0x5A000001);
  PlantU32(kMesh + 68, 0x5F000001);
  PlantU32(kMesh + 188, 0x5A0000BB);
  PlantU32(kMesh + 192, 0x5F0000BB);
  // The mesh's own declaration: one four-float position.
  constexpr uint32_t kOwnElements = kData + 0x2000;
  PlantU16(kOwnElements, 0);
  PlantU16(kOwnElements + 2, 0);
  PlantU32(kOwnElements + 4, 0x001A23A6);
  PlantU32(kOwnElements + 8, 0);
  PlantU16(kOwnElements + 12, 0xFF);
  PlantU16(kOwnElements + 14, 0);
  PlantU32(kOwnElements + 16, 0xFFFFFFFF);
  PlantU32(kOwnElements + 20, 0);
  const uint32_t own = g::CreateVertexDeclaration(kOwnElements);
  ASSERT_NE(own, 0u);
  PlantU32(kMesh + 204, own);
  PlantU32(kStateCache + 72, 0x5D000003);
  const g::FrameLog& log = *g::DeviceLog(device_);

  // Without bit 3 nothing is drawn and nothing changes.
  PlantU32(kMesh + 32, 0x1);
  DrawMeshWithDeclaration(kMesh, kData, 7);
  EXPECT_TRUE(log.draws.empty());
  EXPECT_EQ(ReadU32(kStateCache + 72), 0x5D000003u);
  EXPECT_EQ(g::DeviceBoundState(device_)->declaration, 0u);

  PlantU32(kMesh + 32, 0x1 | 0x8);
  DrawMeshWithDeclaration(kMesh, kData, 7);
  ASSERT_EQ(log.draws.size(), 1u);
  EXPECT_EQ(log.draws[0].count, 6u);
  const g::BoundState& drawn = log.base_state;
  EXPECT_EQ(drawn.vertex_shader, 0x5A0000BBu);
  EXPECT_EQ(drawn.pixel_shader, 0x5F0000BBu);
  EXPECT_EQ(drawn.declaration, own);
  EXPECT_EQ(drawn.streams[0], (g::StreamBinding{ReadU32(kMesh + 20), 0, 16}));
  // Afterwards the mesh's shader pair and the declaration as before, on the device and cached.
  EXPECT_EQ(ReadU32(kMesh + 64), 0x5A000001u);
  EXPECT_EQ(ReadU32(kMesh + 68), 0x5F000001u);
  EXPECT_EQ(ReadU32(kStateCache + 72), 0x5D000003u);
  EXPECT_EQ(g::DeviceBoundState(device_)->declaration, 0x5D000003u);
}

}  // namespace
}  // namespace tavo::resource::mesh::test
