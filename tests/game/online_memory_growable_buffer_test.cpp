// The growable buffer's construction, copy, assignment, range append, deletion, and growth of a
// buffer below 2 bytes.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/heap/process_heap.h>

#include "game/online_fixture.h"
#include "online/core_runtime/allocation/category_check.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/strings/text/growable_buffer.h"

namespace {

namespace core = tavo::online::core_runtime;
namespace found = tavo::online::foundation;
namespace str = tavo::online::strings;

// Runs a reference-counted byte buffer through its life in guest memory: bytes are planted at a
// fixed source address, appended, and read back between the buffer's start and write position. The
// 28-byte object and its storage are separate heap blocks, and the tests read the object by
// offset: count at +4, storage at +8, start at +12, write position at +16. The source area is
// shared, so a run must be appended before the next one is planted over it.
constexpr uint32_t kSource = 0x82630000;
constexpr uint32_t kPositions = 0x82630800;  // two words: first and last position

using Bytes = std::vector<uint8_t>;

class OnlineMemoryGrowableBufferTest : public OnlineTest {
 protected:
  // Runs after the test's own deletes, so the categories of both the object's and the storage's
  // releases are checked.
  void TearDown() override {
    EXPECT_TRUE(core::TakeCategoryMismatches().empty());
    OnlineTest::TearDown();
  }
  // The new buffer holds one reference, so a single release or a delete with flags 1 ends it.
  uint32_t NewBuffer(uint32_t capacity, uint32_t headroom) {
    const uint32_t buffer = core::FrameworkNew(28, 0, 0);
    str::GrowableBufferInit(buffer, str::GrowableBufferTable(), capacity, headroom);
    return buffer;
  }
  uint32_t Storage(uint32_t b) { return ReadU32(b + 8); }
  uint32_t Start(uint32_t b) { return ReadU32(b + 12); }
  // The length is an unsigned difference and would wrap if the write position lay below the start,
  // so this is not for a buffer with damaged positions.
  Bytes Data(uint32_t b) { return ReadBytes(Start(b), ReadU32(b + 16) - Start(b)); }
  Bytes PlantRun(uint32_t count, uint8_t first) {
    Bytes bytes(count);
    for (uint32_t i = 0; i < count; ++i)
      bytes[i] = static_cast<uint8_t>(first + i);
    PlantBytes(kSource, bytes);
    return bytes;
  }
  // A running total, compared before and after a call to show that it made no heap request.
  uint64_t Allocations() { return vdk::heap::ProcessHeap()->Stats().allocations; }
  bool Live(uint32_t pointer) { return vdk::heap::ProcessHeap()->IsLive(pointer - 4); }
};

TEST_F(OnlineMemoryGrowableBufferTest, ConstructionGivesTheDefaultOrTheAskedCapacity) {
  // A capacity of 0 asks for the default of 1024 bytes.
  const uint32_t a = NewBuffer(0, 0);
  EXPECT_EQ(str::GrowableBufferCapacity(a), 1024u);
  EXPECT_EQ(str::GrowableBufferSize(a), 0u);
  const uint32_t b = NewBuffer(10, 4);
  EXPECT_EQ(str::GrowableBufferCapacity(b), 10u);
  // Headroom moves the start of the data into the storage, leaving room in front of it.
  EXPECT_EQ(Start(b), Storage(b) + 4);
  EXPECT_EQ(core::NotedAllocationCategory(Storage(b)), 1u);
  found::RefCountedReleaseCall(a);  // the last reference deletes it through slot 0
  found::RefCountedReleaseCall(b);
  EXPECT_FALSE(Live(a));
  EXPECT_FALSE(Live(b));
}

TEST_F(OnlineMemoryGrowableBufferTest, BuffersBelowTwoBytesStillGrow) {
  const uint32_t one = NewBuffer(1, 0);
  const Bytes bytes = PlantRun(10, 0x40);
  str::GrowableBufferAppend(one, kSource, 10);
  EXPECT_EQ(str::GrowableBufferCapacity(one), 11u);  // steps of 1: needed 10, then one more
  EXPECT_EQ(Data(one), bytes);

  // A buffer whose storage was released grows from nothing.
  str::GrowableBufferRelease(one);
  str::GrowableBufferAppend(one, kSource, 3);
  // The same rule from capacity 0: 3 bytes needed, then one more.
  EXPECT_EQ(str::GrowableBufferCapacity(one), 4u);
  EXPECT_EQ(Data(one), Bytes(bytes.begin(), bytes.begin() + 3));
  // The ten planted bytes are still at the source, so offset 5 gives 0x45 and 0x46, which land
  // before the three already held.
  str::GrowableBufferPrepend(one, kSource + 5, 2);
  EXPECT_EQ(Data(one), (Bytes{0x45, 0x46, 0x40, 0x41, 0x42}));
  str::GrowableBufferDelete(one, 1);
}

TEST_F(OnlineMemoryGrowableBufferTest, ACopyKeepsTheCapacityWithoutHeadroom) {
  // Three bytes in 4096 tell the two apart: the copy takes its capacity from the source's
  // capacity, not from its size.
  const uint32_t source = NewBuffer(4096, 16);
  const Bytes bytes = PlantRun(3, 1);
  str::GrowableBufferAppend(source, kSource, 3);
  // The copy's block is left uninitialised because GrowableBufferCopy constructs it, table and
  // count of 1 included.
  const uint32_t copy = core::FrameworkNew(28, 0, 0);
  EXPECT_EQ(str::GrowableBufferCopy(copy, source), copy);
  EXPECT_EQ(ReadU32(copy), str::GrowableBufferTable());
  EXPECT_EQ(ReadU32(copy + 4), 1u);
  EXPECT_EQ(str::GrowableBufferCapacity(copy), 4096u);
  EXPECT_EQ(ReadU32(copy + 24), 0u);
  EXPECT_EQ(Start(copy), Storage(copy));
  EXPECT_EQ(Data(copy), bytes);
  // Each buffer must own its storage, since both are deleted below.
  EXPECT_NE(Storage(copy), Storage(source));
  str::GrowableBufferDelete(copy, 1);
  str::GrowableBufferDelete(source, 1);
}

TEST_F(OnlineMemoryGrowableBufferTest, ACopyReadsOnlyDataInsideTheSourcesStorage) {
  const uint32_t source = NewBuffer(64, 0);
  PlantRun(8, 1);
  str::GrowableBufferAppend(source, kSource, 8);
  PlantU32(source + 16, Storage(source) + 0x100000);  // write position past the storage end
  const uint32_t copy = core::FrameworkNew(28, 0, 0);
  str::GrowableBufferCopy(copy, source);
  EXPECT_EQ(str::GrowableBufferCapacity(copy), 64u);
  // None of the data is taken, not even the 8 bytes that do lie inside the storage; only the
  // capacity carries over.
  EXPECT_EQ(str::GrowableBufferSize(copy), 0u);
  str::GrowableBufferDelete(copy, 1);
  str::GrowableBufferDelete(source, 1);
}

TEST_F(OnlineMemoryGrowableBufferTest, AssignmentRefillsTheTargetAndSelfAssignmentDoesNothing) {
  const uint32_t target = NewBuffer(32, 4);
  PlantRun(6, 0x10);
  str::GrowableBufferAppend(target, kSource, 6);
  // Kept to show later that assignment reuses this block.
  const uint32_t storage = Storage(target);

  const uint64_t before = Allocations();
  EXPECT_EQ(str::GrowableBufferAssign(target, target), target);
  EXPECT_EQ(Allocations(), before);
  EXPECT_EQ(Data(target), (Bytes{0x10, 0x11, 0x12, 0x13, 0x14, 0x15}));

  const uint32_t other = NewBuffer(8, 0);
  PlantRun(2, 0x70);
  str::GrowableBufferAppend(other, kSource, 2);
  str::GrowableBufferAssign(target, other);
  EXPECT_EQ(Data(target), (Bytes{0x70, 0x71}));
  // Two bytes fit the capacity of 32, so the target keeps its block and its own headroom of 4,
  // although the other buffer has none.
  EXPECT_EQ(Start(target), storage + 4);
  EXPECT_EQ(Storage(target), storage);

  const uint32_t empty = NewBuffer(8, 0);
  str::GrowableBufferAssign(target, empty);
  EXPECT_EQ(str::GrowableBufferSize(target), 0u);
  EXPECT_EQ(Storage(target), storage);  // the storage block stays
  for (const uint32_t b : {target, other, empty})
    str::GrowableBufferDelete(b, 1);
}

TEST_F(OnlineMemoryGrowableBufferTest, ARangeAppendTakesItsPositionsByReference) {
  const uint32_t buffer = NewBuffer(16, 0);
  PlantRun(5, 0x30);
  // The words hold addresses, and the last one is exclusive: offsets 1 to 4 give the bytes at 1, 2
  // and 3.
  PlantU32(kPositions, kSource + 1);
  PlantU32(kPositions + 4, kSource + 4);
  str::GrowableBufferAppendRange(buffer, kPositions, kPositions + 4);
  EXPECT_EQ(Data(buffer), (Bytes{0x31, 0x32, 0x33}));
  // Equal ends append nothing and allocate nothing; reversed ends nothing either.
  const uint64_t before = Allocations();
  str::GrowableBufferAppendRange(buffer, kPositions, kPositions);
  // Taken as an unsigned length, these ends would give 0xFFFFFFFD bytes, so the order has to be
  // checked before any size is worked out.
  str::GrowableBufferAppendRange(buffer, kPositions + 4, kPositions);
  EXPECT_EQ(Allocations(), before);
  EXPECT_EQ(str::GrowableBufferSize(buffer), 3u);
  str::GrowableBufferDelete(buffer, 1);
}

TEST_F(OnlineMemoryGrowableBufferTest, DeletingWithFlagZeroFreesOnlyTheStorage) {
  const uint32_t buffer = NewBuffer(16, 0);
  // Read first, because the delete sets this word to 0.
  const uint32_t storage = Storage(buffer);
  EXPECT_EQ(str::GrowableBufferDelete(buffer, 0), buffer);
  EXPECT_FALSE(Live(storage));
  EXPECT_TRUE(Live(buffer));
  // What remains is the bare counted base with a count of 0, so only the raw block is left to
  // release.
  EXPECT_EQ(ReadU32(buffer), found::RefCountedTable());
  EXPECT_EQ(ReadU32(buffer + 4), 0u);
  EXPECT_EQ(Storage(buffer), 0u);
  core::FrameworkDelete(buffer);
}

}  // namespace
