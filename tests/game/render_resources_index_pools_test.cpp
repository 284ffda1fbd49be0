// The index-buffer pools: region starts, the bump allocation with its rounding and full regions,
// resets, usage, index buffers from the pools and from the device, the data region files, and a
// pool whose memory could not be had at set-up.
//   Header pool (32-byte headers): regions at +0, +0x1000, +0x6000, +0x7800 of 0x9000 bytes.
//   Data pool (physical): regions at +0, +0x100000, +0x300000, +0x320000 of 0x340000 bytes.
//   Words at 0x82B82440: header base, data base, 4 header cursors, 4 data cursors. The switch is
//   the word at 0x829A3E90; the modes "wb" at 0x820097A8 and "rb" at 0x82005D78.
#include <cstdint>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include <vdkruntime/files/file_system.h>
#include <vdkruntime/graphics/device.h>
#include <vdkruntime/graphics/resource.h>
#include <vdkruntime/heap/process_heap.h>

#include "platform/files_temp_tree.h"
#include "render/resources/device_objects_api.h"
#include "support/guest_test.h"

namespace tavo::render::resources::test {
namespace {

constexpr uint32_t kPools = 0x82B82440;
constexpr uint32_t kPoolsEnabled = 0x829A3E90;
constexpr uint32_t kOut = 0x82B82468;  // a free word after the pool words
constexpr uint32_t kPath = 0x82B824A0;
constexpr uint32_t kRegionSizes[4] = {0x100000, 0x200000, 0x20000, 0x20000};

class IndexPools : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    ASSERT_TRUE(vdk::heap::InitProcessHeaps(
        memory(), {.heap_size_mb = 8, .physical_size_mb = physical_mb_, .checking = true}));
    vdk::files::FileSystem::Get().Configure(tree_.Roots());
    ASSERT_EQ(vdk::files::FileSystem::Get().mapper()->MountContent("save", tree_ / "user/save",
                                                                   false),
              vdk::files::kStatusSuccess);
    InstallRegisteredFunctions();
    PlantString(0x820097A8, "wb");
    PlantString(0x82005D78, "rb");
    PlantU32(kPoolsEnabled, 1);
    InitIndexBufferPools();
  }
  void TearDown() override {
    vdk::files::FileSystem::Get().Configure({});
    EXPECT_TRUE(vdk::heap::ProcessHeap()->Check().empty());
    vdk::heap::ShutdownProcessHeaps();
    GuestTest::TearDown();
  }
  uint32_t HeaderBase() const { return ReadU32(kPools); }
  uint32_t DataBase() const { return ReadU32(kPools + 4); }
  uint32_t Path(const std::string& name) {
    PlantString(kPath, "save:\\" + name);
    return kPath;
  }

  uint32_t physical_mb_ = 8;
  tavo::test::TempTree tree_;
};

TEST_F(IndexPools, RegionsStartAtTheirOffsets) {
  const uint32_t header_starts[4] = {0, 0x1000, 0x6000, 0x7800};
  const uint32_t data_starts[4] = {0, 0x100000, 0x300000, 0x320000};
  for (uint32_t r = 0; r < 4; ++r) {
    EXPECT_EQ(IndexHeaderRegionStart(r), HeaderBase() + header_starts[r]) << r;
    EXPECT_EQ(IndexDataRegionStart(r), DataBase() + data_starts[r]) << r;
  }
}

TEST_F(IndexPools, AllocationsRoundPastTheNextMultipleOfFour) {
  const uint32_t start = IndexHeaderRegionStart(0);
  EXPECT_EQ(AllocIndexHeader(32, 0), start);
  EXPECT_EQ(AllocIndexHeader(32, 0), start + 36);  // two headers 36 bytes apart
  struct Case {
    uint32_t size, step;
  };
  for (const Case c : {Case{8, 12}, Case{9, 12}, Case{11, 12}, Case{12, 16}, Case{0, 4}}) {
    const uint32_t a = AllocIndexData(c.size, 3);
    EXPECT_EQ(AllocIndexData(1, 3) - a, c.step) << c.size;
  }
}

TEST_F(IndexPools, ARegionKeepsOneByteFreeAndCountsFullPastItsEnd) {
  // Exactly the bytes left fail; one byte less succeeds and rounds the pointer to the end.
  const uint32_t start = IndexDataRegionStart(2);
  EXPECT_EQ(AllocIndexData(0x20000, 2), 0u);
  EXPECT_EQ(AllocIndexData(0x1FFFF, 2), start);
  EXPECT_EQ(ReadU32(kPools + 24 + 8), start + 0x20000);
  EXPECT_EQ(AllocIndexData(0, 2), 0u);
  EXPECT_EQ(AllocIndexData(1, 3), IndexDataRegionStart(3));  // the next region is untouched
  ResetIndexDataRegion(2);
  EXPECT_EQ(AllocIndexData(0x8000, 2), start);  // 0x8004 of 0x20000
  EXPECT_EQ(IndexDataRegionUsage(2), 25u);
  EXPECT_EQ(IndexHeaderRegionUsage(2), 0u);
}

TEST_F(IndexPools, IndexBuffersComeFromTheRegionUntilItIsReset) {
  ASSERT_EQ(CreateIndexBuffer(0, 600, vdk::GuestPtr<vdk::be_u32>(kOut), 1), 0);
  const uint32_t header = ReadU32(kOut);
  EXPECT_EQ(header, IndexHeaderRegionStart(1));
  EXPECT_EQ(ReadU32(header + 16), IndexDataRegionStart(1));  // the data it points at
  EXPECT_EQ(ReadU32(header + 20), 600u);
  EXPECT_EQ(ReadU16(header + 28), 1u);  // 16-bit indices
  ASSERT_EQ(CreateIndexBuffer(0, 600, vdk::GuestPtr<vdk::be_u32>(kOut), 1), 0);
  EXPECT_EQ(ReadU32(kOut), IndexHeaderRegionStart(1) + 36);
  EXPECT_EQ(ReadU32(kPools + 24 + 4), IndexDataRegionStart(1) + 2 * 604);
  ResetIndexBufferRegion(1);
  ASSERT_EQ(CreateIndexBuffer(0, 600, vdk::GuestPtr<vdk::be_u32>(kOut), 1), 0);
  EXPECT_EQ(ReadU32(kOut), IndexHeaderRegionStart(1));
  EXPECT_EQ(ReadU32(kPools + 24 + 4), IndexDataRegionStart(1) + 604);
}

TEST_F(IndexPools, AFullRegionFailsTheBuffer) {
  // Data that do not fit: the header stays in *out and in its region.
  EXPECT_EQ(CreateIndexBuffer(0, 0x20000, vdk::GuestPtr<vdk::be_u32>(kOut), 3), -1);
  EXPECT_EQ(ReadU32(kOut), IndexHeaderRegionStart(3));
  // No header left: *out 0.
  while (AllocIndexHeader(32, 3) != 0) {
  }
  PlantU32(kOut, 0xDEADBEEF);
  EXPECT_EQ(CreateIndexBuffer(0, 16, vdk::GuestPtr<vdk::be_u32>(kOut), 3), -1);
  EXPECT_EQ(ReadU32(kOut), 0u);
  EXPECT_EQ(AllocIndexData(4, 4), 0u);  // no region 4
}

TEST_F(IndexPools, WithoutTheOwnPoolsTheDeviceMakesTheBuffers) {
  // Region 1 in use in both pools, so a reset would show.
  ASSERT_NE(AllocIndexHeader(32, 1), 0u);
  ASSERT_NE(AllocIndexData(64, 1), 0u);
  PlantU32(kPoolsEnabled, 0);
  const uint32_t header_cursor = ReadU32(kPools + 8 + 4);
  const uint32_t data_cursor = ReadU32(kPools + 24 + 4);
  ResetIndexBufferRegion(1);
  ASSERT_EQ(CreateIndexBuffer(0, 64, vdk::GuestPtr<vdk::be_u32>(kOut), 1), 0);
  const uint32_t buffer = ReadU32(kOut);
  EXPECT_NE(buffer, 0u);
  EXPECT_EQ(ReadU32(kPools + 8 + 4), header_cursor);  // the pools untouched
  EXPECT_EQ(ReadU32(kPools + 24 + 4), data_cursor);
  vdk::graphics::Release(buffer);
}

TEST_F(IndexPools, ADataRegionIsSavedAndLoadedWhole) {
  const uint32_t start = IndexDataRegionStart(2);
  for (uint32_t k = 0; k < kRegionSizes[2]; k += 4) PlantU32(start + k, 0xA0000000u + k);
  ASSERT_EQ(SaveIndexDataRegion(Path("region.bin"), 2), 1u);
  EXPECT_EQ(std::filesystem::file_size(tree_ / "user/save/region.bin"), kRegionSizes[2]);
  for (uint32_t k = 0; k < kRegionSizes[2]; k += 4) PlantU32(start + k, 0);
  const uint32_t cursor = ReadU32(kPools + 24 + 8);
  ASSERT_EQ(LoadIndexDataRegion(Path("region.bin"), 2), 1u);
  for (uint32_t k = 0; k < kRegionSizes[2]; k += 0x1004) ASSERT_EQ(ReadU32(start + k), 0xA0000000u + k);
  EXPECT_EQ(ReadU32(kPools + 24 + 8), cursor);
  EXPECT_EQ(LoadIndexDataRegion(Path("missing.bin"), 2), 0u);
}

TEST_F(IndexPools, AShortFileIsNoSuccess) {
  tree_.Write("user/save/short.bin", std::string(kRegionSizes[3] - 1, 'x'));
  EXPECT_EQ(LoadIndexDataRegion(Path("short.bin"), 3), 0u);
  tree_.Write("user/save/long.bin", std::string(kRegionSizes[2] + 9, 'y'));
  PlantU8(IndexDataRegionStart(3), 0x5A);
  EXPECT_EQ(LoadIndexDataRegion(Path("long.bin"), 2), 1u);
  EXPECT_EQ(ReadU8(IndexDataRegionStart(3) - 1), 'y');
  EXPECT_EQ(ReadU8(IndexDataRegionStart(3)), 0x5Au);  // nothing past the region
}

class IndexPoolsWithoutPhysicalMemory : public IndexPools {
 protected:
  IndexPoolsWithoutPhysicalMemory() { physical_mb_ = 1; }  // too small for the data pool
};

TEST_F(IndexPoolsWithoutPhysicalMemory, APoolNotSetUpHandsOutNothing) {
  ASSERT_NE(HeaderBase(), 0u);
  ASSERT_EQ(DataBase(), 0u);
  for (uint32_t r = 0; r < 4; ++r) {
    EXPECT_EQ(AllocIndexData(8, r), 0u) << r;
    EXPECT_EQ(AllocIndexData(8, r), 0u) << r;
  }
  EXPECT_EQ(CreateIndexBuffer(0, 16, vdk::GuestPtr<vdk::be_u32>(kOut), 1), -1);
  EXPECT_EQ(ReadU32(kOut), IndexHeaderRegionStart(1));
  EXPECT_EQ(IndexDataRegionUsage(1), 0u);
  tree_.Write("user/save/region.bin", std::string(kRegionSizes[0], 'z'));
  EXPECT_EQ(LoadIndexDataRegion(Path("region.bin"), 0), 0u);
  EXPECT_EQ(SaveIndexDataRegion(Path("out.bin"), 0), 0u);
}

}  // namespace
}  // namespace tavo::render::resources::test
