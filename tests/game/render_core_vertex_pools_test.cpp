// The vertex memory pools: their fixed places, the per-channel bump allocation, the refused
// channel numbers, the pooled vertex buffers and the vertex-data channel files.
#include <cstdint>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include <vdkruntime/files/file_system.h>
#include <vdkruntime/graphics/resource.h>
#include <vdkruntime/heap/process_heap.h>

#include "platform/files_temp_tree.h"
#include "render/core/core_api.h"
#include "support/guest_test.h"

namespace tavo::render::core::test {
namespace {

constexpr uint32_t kEnabled = 0x829A3E90;
// Each group has one word per channel: header cursors from +8, data cursors from +24, restored
// words from +40. The groups touch, so an index of 4 in one group is channel 0 of the next.
constexpr uint32_t kState = 0x82B82000;  // header base, data base, 4 + 4 cursors, 4 restored
constexpr uint32_t kHeaderCursors = kState + 8;
constexpr uint32_t kDataCursors = kState + 24;
constexpr uint32_t kHeaderBase = 0x41F40000;
constexpr uint32_t kDataBase = 0xC4000000;
// Each start is the sum of the sizes before it, for example 0x1800 + 0x5000 = 0x6800, so the
// channels lie end to end without gaps. The data pool below is laid out the same way.
constexpr uint32_t kHeaderStarts[4] = {0, 0x1800, 0x6800, 0x8000};
constexpr uint32_t kHeaderSizes[4] = {0x1800, 0x5000, 0x1800, 0x1800};
constexpr uint32_t kDataStarts[4] = {0, 0x800000, 0x1C00000, 0x1E00000};
constexpr uint32_t kDataSizes[4] = {0x800000, 0x1400000, 0x200000, 0x200000};
constexpr uint32_t kStrings = 0x822B1000;
constexpr uint32_t kOut = 0x822B2000;

class VertexPoolsTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    // The heaps must exist before a test creates the pools or a device buffer. The data channels
    // alone add up to 32 MB of physical memory.
    ASSERT_TRUE(vdk::heap::InitProcessHeaps(
        memory(), {.heap_size_mb = 32, .physical_size_mb = 112, .checking = true}));
    InstallRegisteredFunctions();
    PlantU32(kEnabled, 1);
  }
  // The heaps are checked while they still exist, and the file system lets go of this test's
  // directories before the next test runs.
  void TearDown() override {
    EXPECT_TRUE(vdk::heap::ProcessHeap()->Check().empty());
    EXPECT_TRUE(vdk::heap::PhysicalHeap()->Check().empty());
    vdk::files::FileSystem::Get().Configure({});
    vdk::heap::ShutdownProcessHeaps();
    GuestTest::TearDown();
  }

  uint32_t Str(std::string_view text) {
    const uint32_t address = kStrings + next_;
    // Room for the text and its terminator is rounded up to 16 bytes: 12 characters take 16, while
    // 16 characters take 32. Addresses are not reused within a test.
    next_ += (static_cast<uint32_t>(text.size()) + 16) & ~15u;
    PlantString(address, text);
    return address;
  }
  void MountCache() {
    vdk::files::FileSystem::Get().Configure(tree_.Roots());
    ASSERT_EQ(vdk::files::FileSystem::Get().MountUtilityDrive(), 0u);
  }

  tavo::test::TempTree tree_;
  uint32_t next_ = 0;
};

TEST_F(VertexPoolsTest, PoolsLieAtTheirFixedPlacesWithCursorsAtTheChannelStarts) {
  InitVertexMemoryPools();
  EXPECT_EQ(ReadU32(kState), kHeaderBase);
  EXPECT_EQ(ReadU32(kState + 4), kDataBase);
  for (uint32_t c = 0; c < 4; ++c) {
    EXPECT_EQ(ReadU32(kHeaderCursors + 4 * c), kHeaderBase + kHeaderStarts[c]) << c;
    EXPECT_EQ(ReadU32(kDataCursors + 4 * c), kDataBase + kDataStarts[c]) << c;
    EXPECT_EQ(HeaderChannelStart(c), kHeaderBase + kHeaderStarts[c]) << c;
    EXPECT_EQ(VertexDataChannelStart(c), kDataBase + kDataStarts[c]) << c;
  }
}

// A call made while the pools are disabled leaves both bases at 0, so a later call with the flag
// set can still create them. Once they exist, another call changes neither the cursors nor the
// allocation counts.
TEST_F(VertexPoolsTest, ASecondCreationAllocatesNothingAndDisabledPoolsAreNotMade) {
  PlantU32(kEnabled, 0);
  InitVertexMemoryPools();
  EXPECT_EQ(ReadU32(kState), 0u);
  EXPECT_EQ(ReadU32(kState + 4), 0u);
  EXPECT_EQ(AllocVertexData(8, 0), 0u);  // no pool: nothing to allocate from

  PlantU32(kEnabled, 1);
  InitVertexMemoryPools();
  // Moving the cursor off the channel start is what makes a rewind by the next creation call
  // visible.
  const uint32_t first = AllocVertexData(8, 1);
  const auto physical = vdk::heap::PhysicalHeap()->Stats();
  const auto heap = vdk::heap::ProcessHeap()->Stats();
  InitVertexMemoryPools();
  EXPECT_EQ(ReadU32(kState + 4), kDataBase);
  EXPECT_EQ(ReadU32(kDataCursors + 4), first + 12);  // the cursor is kept
  EXPECT_EQ(vdk::heap::PhysicalHeap()->Stats().allocations, physical.allocations);
  EXPECT_EQ(vdk::heap::ProcessHeap()->Stats().allocations, heap.allocations);
}

// The cursor advances by the size rounded down to a multiple of 4, plus 4. So 9 and 11 give 8 + 4
// = 12, 12 gives 16 and even 0 gives 4, and the cursor stays on a word boundary.
TEST_F(VertexPoolsTest, BumpAllocationTakesFourMoreForAMultipleOfFourAndRefusesAnExactFit) {
  InitVertexMemoryPools();
  struct Case {
    uint32_t size, advance;
  };
  const Case cases[] = {{8, 12}, {9, 12}, {11, 12}, {12, 16}, {0, 4}, {1, 4}};
  for (const Case& c : cases) {
    const uint32_t before = ReadU32(kDataCursors);
    EXPECT_EQ(AllocVertexData(c.size, 0), before) << c.size;
    EXPECT_EQ(ReadU32(kDataCursors) - before, c.advance) << c.size;
  }
  // Channel 2 of 0x200000 bytes: its size exactly does not fit, four less does, then nothing.
  const uint32_t start = kDataBase + kDataStarts[2];
  // The whole size would advance 4 bytes past the channel's end, so it is refused and the cursor
  // stays where it was.
  EXPECT_EQ(AllocVertexData(kDataSizes[2], 2), 0u);
  EXPECT_EQ(ReadU32(kDataCursors + 8), start);
  EXPECT_EQ(AllocVertexData(kDataSizes[2] - 4, 2), start);
  // The cursor now equals the start of channel 3. An empty request would still advance by 4, so it
  // fails too.
  EXPECT_EQ(ReadU32(kDataCursors + 8), start + kDataSizes[2]);
  EXPECT_EQ(AllocVertexData(0, 2), 0u);
  // The header pool follows the same rule.
  EXPECT_EQ(AllocBufferHeader(kHeaderSizes[3], 3), 0u);
  EXPECT_EQ(AllocBufferHeader(32, 3), kHeaderBase + kHeaderStarts[3]);
  EXPECT_EQ(AllocBufferHeader(32, 3), kHeaderBase + kHeaderStarts[3] + 36);
}

TEST_F(VertexPoolsTest, UsageAndResets) {
  InitVertexMemoryPools();
  // Usage is a whole percentage of the channel. Taking 4 less than half makes the advance exactly
  // half, 0x100000 of 0x200000 bytes; the header request below advances 0x600 of 0x1800, a
  // quarter.
  EXPECT_NE(AllocVertexData(kDataSizes[3] / 2 - 4, 3), 0u);
  EXPECT_EQ(VertexDataChannelUsage(3), 50u);
  EXPECT_NE(AllocBufferHeader(0x1800 / 4 - 4, 0), 0u);
  EXPECT_EQ(HeaderChannelUsage(0), 25u);
  ResetVertexMemoryChannel(3);
  EXPECT_EQ(VertexDataChannelUsage(3), 0u);
  EXPECT_EQ(ReadU32(kDataCursors + 12), kDataBase + kDataStarts[3]);
  PlantU32(kEnabled, 0);
  ResetVertexMemoryChannel(0);  // pools disabled: nothing reset
  EXPECT_EQ(HeaderChannelUsage(0), 25u);
  // Unlike ResetVertexMemoryChannel, this reset does not depend on the enabled flag, which is
  // still 0 here.
  ResetHeaderChannel(0);
  EXPECT_EQ(HeaderChannelUsage(0), 0u);
}

TEST_F(VertexPoolsTest, ChannelNumbersOutsideZeroToThreeAreRefused) {
  InitVertexMemoryPools();
  // Data cursor 4 would be this very word, so the planted value reveals an index that runs past
  // the group.
  PlantU32(kState + 40, 0x11111111);  // the restored words follow the data cursors
  // Times 4 in 32 bits, 0x80000000 wraps to offset 0, which is channel 0, and 0xFFFFFFFF becomes
  // -4, the word before the group. The channel must therefore be checked as an unsigned number
  // before it is scaled.
  const uint32_t channels[] = {4, 5, 0x80000000, 0xFFFFFFFF};
  for (const uint32_t c : channels) {
    EXPECT_EQ(AllocVertexData(8, c), 0u) << c;
    EXPECT_EQ(AllocBufferHeader(8, c), 0u) << c;
    EXPECT_EQ(HeaderChannelStart(c), 0u) << c;
    EXPECT_EQ(VertexDataChannelStart(c), 0u) << c;
    EXPECT_EQ(VertexDataChannelUsage(c), 0u) << c;
    EXPECT_EQ(HeaderChannelUsage(c), 0u) << c;
    ResetVertexMemoryChannel(c);
    SetVertexChannelRestored(7, c);
    EXPECT_EQ(IsVertexChannelRestored(c), 0u) << c;
    EXPECT_EQ(SaveVertexDataChannel(Str("cache:\\v.bin"), c), 0u) << c;
    // Out starts as non-zero, so the 0 read below proves that the refused call cleared it.
    PlantU32(kOut, 0xAAAAAAAA);
    EXPECT_EQ(kCreateVertexBuffer(0, 64, kOut, c), 0xFFFFFFFFu) << c;
    EXPECT_EQ(ReadU32(kOut), 0u) << c;
  }
  // Every word of the pools' state is as it was.
  EXPECT_EQ(ReadU32(kState + 40), 0x11111111u);
  for (uint32_t c = 1; c < 4; ++c)
    EXPECT_EQ(ReadU32(kState + 40 + 4 * c), 0u) << c;
  for (uint32_t c = 0; c < 4; ++c) {
    EXPECT_EQ(ReadU32(kHeaderCursors + 4 * c), kHeaderBase + kHeaderStarts[c]) << c;
    EXPECT_EQ(ReadU32(kDataCursors + 4 * c), kDataBase + kDataStarts[c]) << c;
  }
  SetVertexChannelRestored(1, 2);
  EXPECT_EQ(ReadU32(kState + 48), 1u);
  EXPECT_EQ(IsVertexChannelRestored(2), 1u);
}

// The header is taken first, then the data. A header needs 32 bytes and advances its cursor by 36;
// 100 bytes of data advance theirs by 104, while the size recorded in the header stays 100.
TEST_F(VertexPoolsTest, PooledVertexBuffersTieAHeaderToTheirData) {
  InitVertexMemoryPools();
  EXPECT_EQ(kCreateVertexBuffer(0x12345678, 100, kOut, 1), 0u);
  const uint32_t header = ReadU32(kOut);
  EXPECT_EQ(header, kHeaderBase + kHeaderStarts[1]);
  EXPECT_EQ(ReadU32(kHeaderCursors + 4), header + 36);
  EXPECT_EQ(ReadU32(header + 16), kDataBase + kDataStarts[1]);  // the data address
  EXPECT_EQ(ReadU32(header + 20), 100u);                         // the size
  EXPECT_EQ(ReadU32(kDataCursors + 4), kDataBase + kDataStarts[1] + 104);

  // The data channel exhausted: the header stays taken and in out.
  ASSERT_NE(AllocVertexData(kDataSizes[2] - 4, 2), 0u);
  // A data failure does not undo the header allocation, so a caller must go by the result and not
  // by a non-zero out.
  EXPECT_EQ(kCreateVertexBuffer(0, 16, kOut, 2), 0xFFFFFFFFu);
  EXPECT_EQ(ReadU32(kOut), kHeaderBase + kHeaderStarts[2]);
  // The header channel full: out holds 0.
  while (AllocBufferHeader(32, 3) != 0) {
  }
  // Headers advance by 36 bytes, so 170 of them use 6120 of the channel's 6144 bytes and the next
  // is refused, which ends the loop above.
  EXPECT_EQ(kCreateVertexBuffer(0, 16, kOut, 3), 0xFFFFFFFFu);
  EXPECT_EQ(ReadU32(kOut), 0u);
}

TEST_F(VertexPoolsTest, WithoutThePoolsTheDeviceMakesTheBuffer) {
  PlantU32(kEnabled, 0);
  EXPECT_EQ(kCreateVertexBuffer(0, 96, kOut, 0), 0u);
  const uint32_t buffer = ReadU32(kOut);
  ASSERT_NE(buffer, 0u);
  EXPECT_EQ(ReadU32(buffer + 20), 96u);
  // On this path the device's own error code is handed back, not the 0xFFFFFFFF of the pooled
  // path.
  EXPECT_EQ(kCreateVertexBuffer(0, 0, kOut, 0), 0x8007000Eu);  // a length the device refuses
  EXPECT_EQ(ReadU32(kOut), 0u);
  vdk::graphics::Release(buffer);
}

TEST_F(VertexPoolsTest, ChannelFilesRoundTripAndAFileOfAnotherSizeIsNotRead) {
  MountCache();
  InitVertexMemoryPools();
  const uint32_t start = kDataBase + kDataStarts[2];
  // Markers in the first and last word of the channel show that the whole region is written and
  // read back.
  PlantU32(start, 0x01020304);
  PlantU32(start + kDataSizes[2] - 4, 0x05060708);
  EXPECT_EQ(SaveVertexDataChannel(Str("cache:\\v2.bin"), 2), 1u);
  // The file holds the full channel although nothing was allocated from it: saving goes by the
  // channel's size, not its cursor.
  EXPECT_EQ(tree_.Read("cache/utility/v2.bin").size(), kDataSizes[2]);
  PlantU32(start, 0);
  PlantU32(start + kDataSizes[2] - 4, 0);
  EXPECT_EQ(LoadVertexDataChannel(Str("cache:\\v2.bin"), 2), 1u);
  EXPECT_EQ(ReadU32(start), 0x01020304u);
  EXPECT_EQ(ReadU32(start + kDataSizes[2] - 4), 0x05060708u);
  EXPECT_EQ(ReadU32(kDataCursors + 8), start);  // cursors are not changed

  // A missing file, a short one and a long one leave the region as it is.
  PlantU32(start, 0xCAFEF00D);
  PlantU32(start + 4, 0x0BADF00D);
  EXPECT_EQ(LoadVertexDataChannel(Str("cache:\\none.bin"), 2), 0u);
  // One byte short and four bytes long: the size must match exactly, and a longer file is not cut
  // to fit.
  tree_.Write("cache/utility/short.bin", std::string(kDataSizes[2] - 1, 'x'));
  EXPECT_EQ(LoadVertexDataChannel(Str("cache:\\short.bin"), 2), 0u);
  tree_.Write("cache/utility/long.bin", std::string(kDataSizes[2] + 4, 'x'));
  EXPECT_EQ(LoadVertexDataChannel(Str("cache:\\long.bin"), 2), 0u);
  EXPECT_EQ(ReadU32(start), 0xCAFEF00Du);
  EXPECT_EQ(ReadU32(start + 4), 0x0BADF00Du);
}

}  // namespace
}  // namespace tavo::render::core::test
