// The pooled buffer's write side: the positioned write's growth and refusals, writes from the
// buffer itself, assignment, append and byte access with growth.
#include <algorithm>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_pooled_buffer.h"
#include "online/serialisation/instances/system_error.h"
#include "online/shared_objects/buffers/pooled_buffer.h"

namespace {

namespace so = tavo::online::shared_objects;
namespace ser = tavo::online::serialisation;

constexpr uint32_t kBuffer = kPbBuffer;
constexpr uint32_t kBytes = kPbBytes;
constexpr uint32_t kOut = kPbOut;
constexpr uint32_t kForeign = kPbForeign;

// --- Positioned write ------------------------------------------------------------------------

TEST_F(OnlinePooledBufferTest, WritesGrowByDoublingAndSetTheSize) {
  struct Case {
    const char* name;
    uint32_t capacity, size, count, offset;
    uint32_t new_capacity, new_size;
  };
  // Growth doubles the current capacity until the write's end fits, with 0 starting at 1: 5 bytes
  // into no storage pass 1, 2 and 4 and stop at 8, while 100 becomes 200 for 101 bytes, not 128.
  // The size becomes the larger of itself and the write's end, so 35 + 10 = 45 extends a size of
  // 40 but 5 + 10 = 15 does not.
  const Case cases[] = {
      {"nothing written", 64, 20, 0, 100, 64, 20},
      {"at the end of an empty buffer without storage", 0, 0, 5, so::kPooledBufferAppend, 8, 5},
      {"exactly a power of two", 0, 0, 16, so::kPooledBufferAppend, 16, 16},
      {"one byte into no storage", 0, 0, 1, so::kPooledBufferAppend, 1, 1},
      {"past the size", 64, 20, 10, 100, 128, 110},
      {"inside the used part", 64, 40, 10, 5, 64, 40},
      {"over the end of the used part", 64, 40, 10, 35, 64, 45},
      {"at the end", 64, 40, 30, so::kPooledBufferAppend, 128, 70},
      {"from a capacity that is no power of two", 100, 100, 1, so::kPooledBufferAppend, 200, 101},
      {"into large storage", 1024, 1024, 1, so::kPooledBufferAppend, 2048, 1025},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Make(c.capacity, c.size, c.capacity);
    EXPECT_EQ(so::PooledBufferWrite(kBuffer, kBytes + 0x800, c.count, c.offset), 1u);
    EXPECT_EQ(Capacity(), c.new_capacity);
    EXPECT_EQ(Size(), c.new_size);
    const uint32_t at = c.offset == so::kPooledBufferAppend ? c.size : c.offset;
    if (c.count != 0) {
      EXPECT_EQ(ReadBytes(Data() + at, c.count), ReadBytes(kBytes + 0x800, c.count));
    }
    // The bytes before the write are kept.
    const uint32_t before = std::min(at, c.size);
    // A write past the size leaves a gap that is not checked: with size 20 and offset 100 only the
    // first 20 bytes are compared.
    if (before != 0) {
      EXPECT_EQ(ReadBytes(Data(), before), ReadBytes(kBytes, before));
    }
    so::PooledBufferDestroy(kBuffer);
  }
}

TEST_F(OnlinePooledBufferTest, ABufferAppendedToItselfWhileItGrowsCopiesItsOwnBytes) {
  Make(16, 16, 16);
  // The source address lies in the very storage that growth from 16 to 32 bytes replaces. Its
  // bytes have to be read before that block is given up, or the append would copy from a block the
  // pool may hand out again.
  EXPECT_EQ(so::PooledBufferWrite(kBuffer, Data(), 16, so::kPooledBufferAppend), 1u);
  EXPECT_EQ(Size(), 32u);
  Bytes twice = ReadBytes(kBytes, 16);
  twice.insert(twice.end(), twice.begin(), twice.end());
  EXPECT_EQ(ReadBytes(Data(), 32), twice);
  // Within the capacity an overlapping write moves like memmove.
  EXPECT_EQ(so::PooledBufferWrite(kBuffer, Data(), 8, 4), 1u);
  Bytes moved = twice;
  // The expected result is built from the untouched copy, so bytes 4 to 11 become the old bytes 0
  // to 7. A plain forward copy in place would overwrite bytes 4 to 7 before reading them and
  // repeat the first four.
  std::copy(twice.begin(), twice.begin() + 8, moved.begin() + 4);
  EXPECT_EQ(ReadBytes(Data(), 32), moved);
  so::PooledBufferDestroy(kBuffer);
}

TEST_F(OnlinePooledBufferTest, WritesThatCannotBeDoneLeaveTheBufferAsItWas) {
  struct Case {
    const char* name;
    uint32_t size;  // stored size (may be forged)
    uint32_t source, count, offset;
    bool refuse_storage;
  };
  // Several ends only look valid once cut to 32 bits: 0xFFFFFFF0 + 32 wraps to 16, which would
  // seem to fit the 64 bytes of storage. 0x7FFFFFF8 + 16 does not wrap but gives 0x80000008, past
  // 2^31. The last case needs 20 + 5,000 bytes, too many for a pool block, so it reaches the
  // refusing allocator.
  const Case cases[] = {
      {"an end past 2^31", 20, kBytes, 16, 0x7FFFFFF8u, false},
      {"an append to a forged huge size", 0xFFFFFFF0u, kBytes, 32, so::kPooledBufferAppend, false},
      {"an offset that wraps", 20, kBytes, 32, 0xFFFFFFF0u, false},
      {"a source outside guest memory", 20, kForeign, 8, so::kPooledBufferAppend, false},
      {"a null source", 20, 0, 8, so::kPooledBufferAppend, false},
      {"storage that cannot be had", 20, kBytes, 5000, so::kPooledBufferAppend, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Make(64, c.size, 64);
    const uint32_t data = Data();
    refuse_ = c.refuse_storage;
    EXPECT_EQ(so::PooledBufferWrite(kBuffer, c.source, c.count, c.offset), 0u);
    refuse_ = false;
    EXPECT_EQ(Data(), data);
    EXPECT_EQ(Capacity(), 64u);
    EXPECT_EQ(Size(), c.size);
    EXPECT_EQ(ReadBytes(data, 64), ReadBytes(kBytes, 64));
    so::PooledBufferDestroy(kBuffer);
  }
}

TEST_F(OnlinePooledBufferTest, ACapacityWithoutStorageTakesNoBytes) {
  PlantPooledBuffer(kBuffer, 0, 0, 64);
  // The 8 bytes fit the claimed capacity of 64, so no growth would supply storage. Only a check of
  // the data pointer stops a write to address 0.
  EXPECT_EQ(so::PooledBufferWrite(kBuffer, kBytes, 8, so::kPooledBufferAppend), 0u);
  EXPECT_EQ(Size(), 0u);
}

// --- Assignment, append, byte access --------------------------------------------------------

constexpr uint32_t kSource = 0x82680040;

TEST_F(OnlinePooledBufferTest, AssignmentCopiesTheSourceAndGrowsOnlyToItsSize) {
  struct Case {
    const char* name;
    uint32_t target_capacity, target_size;
    uint32_t new_capacity;
  };
  // Assignment does not double: a target of 4 goes to exactly the source's size of 10, not to 8,
  // 16 or the source's capacity. Room already there is kept, so 64 stays 64 while the size drops
  // from 50 to 10.
  const Case cases[] = {
      {"a target too small", 4, 3, 10},
      {"a target with room", 64, 50, 64},
      {"a target without storage", 0, 0, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Make(c.target_capacity, c.target_size, c.target_capacity);
    PlantPooledBuffer(kSource, kBytes + 0x100, 10, 16);
    EXPECT_EQ(so::PooledBufferAssign(kBuffer, kSource), kBuffer);
    EXPECT_EQ(Capacity(), c.new_capacity);
    EXPECT_EQ(Size(), 10u);
    EXPECT_EQ(ReadBytes(Data(), 10), ReadBytes(kBytes + 0x100, 10));
    so::PooledBufferDestroy(kBuffer);
  }
}

TEST_F(OnlinePooledBufferTest, AssigningABufferToItselfChangesNothing) {
  Make(64, 20, 64);
  const uint32_t data = Data();
  EXPECT_EQ(so::PooledBufferAssign(kBuffer, kBuffer), kBuffer);
  EXPECT_EQ(Data(), data);
  EXPECT_EQ(Size(), 20u);
  EXPECT_EQ(Capacity(), 64u);
  so::PooledBufferDestroy(kBuffer);
}

TEST_F(OnlinePooledBufferTest, AssignmentAndAppendTakeOnlyTheSourcesValidBytes) {
  // A source whose size stands above its 8 bytes of storage gives those 8 bytes only.
  PlantPooledBuffer(kSource, kBytes + 0x100, 0xFFFFFFF0u, 8);
  Make(4, 0, 0);
  so::PooledBufferAssign(kBuffer, kSource);
  EXPECT_EQ(Size(), 8u);
  EXPECT_EQ(ReadBytes(Data(), 8), ReadBytes(kBytes + 0x100, 8));
  so::PooledBufferAppend(kBuffer, kSource);
  EXPECT_EQ(Size(), 16u);
  // A source without storage gives nothing.
  PlantPooledBuffer(kSource, 0, 100, 100);
  so::PooledBufferAppend(kBuffer, kSource);
  so::PooledBufferAssign(kBuffer, kSource);
  // The source claims 100 bytes in both size and capacity, but with a null data pointer it counts
  // as empty, so assigning it empties the target.
  EXPECT_EQ(Size(), 0u);
  so::PooledBufferDestroy(kBuffer);
}

TEST_F(OnlinePooledBufferTest, AppendAddsTheSourceAtTheEndAndABufferMayAppendItself) {
  Make(8, 6, 8);
  PlantPooledBuffer(kSource, kBytes + 0x100, 5, 16);
  EXPECT_EQ(so::PooledBufferAppendBuffer(kBuffer, kSource), kBuffer);
  EXPECT_EQ(Size(), 11u);
  EXPECT_EQ(Capacity(), 16u);
  EXPECT_EQ(ReadBytes(Data(), 6), ReadBytes(kBytes, 6));
  EXPECT_EQ(ReadBytes(Data() + 6, 5), ReadBytes(kBytes + 0x100, 5));
  const Bytes before = ReadBytes(Data(), 11);
  // The first append grew 8 to 16 for 6 + 5 = 11 bytes; this one needs 22 and doubles to 32. Its
  // source is the storage being replaced, hence the copy of the 11 bytes taken beforehand.
  EXPECT_EQ(so::PooledBufferAppend(kBuffer, kBuffer), kBuffer);
  EXPECT_EQ(Size(), 22u);
  EXPECT_EQ(Capacity(), 32u);
  EXPECT_EQ(ReadBytes(Data(), 11), before);
  EXPECT_EQ(ReadBytes(Data() + 11, 11), before);
  so::PooledBufferDestroy(kBuffer);
}

TEST_F(OnlinePooledBufferTest, ByteAccessGrowsByHalfAndExtendsTheSizeToTheByte) {
  struct Case {
    const char* name;
    uint32_t capacity, size, index;
    uint32_t new_capacity, new_size;
  };
  // The new capacities follow the index, not the old capacity: index 1,000 gives 1,000 + 500 =
  // 1,500 and index 3,000 gives 4,500 even from 16. For 0 and 1 adding half is not enough to hold
  // the byte, so they get index + 1.
  const Case cases[] = {
      {"past a full buffer", 1000, 1000, 1000, 1500, 1001},
      {"inside the used part", 64, 10, 5, 64, 10},
      {"inside the capacity past the size", 64, 10, 40, 64, 41},
      {"index 0 without storage", 0, 0, 0, 1, 1},
      {"index 1 at capacity 1", 1, 1, 1, 2, 2},
      {"far past the capacity", 16, 16, 3000, 4500, 3001},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Make(c.capacity, c.size, c.capacity);
    const uint32_t address = so::PooledBufferByteAt(kBuffer, c.index);
    EXPECT_EQ(Capacity(), c.new_capacity);
    EXPECT_EQ(Size(), c.new_size);
    EXPECT_EQ(address, Data() + c.index);
    if (c.index < c.capacity) {
      // Index 40 lies past the size of 10 but within the capacity, and its byte must still be the
      // one already in storage: extending the size does not clear what it newly covers.
      EXPECT_EQ(ReadU8(address), ReadU8(kBytes + c.index));
    }
    const uint32_t kept = std::min(c.capacity, c.new_capacity);
    EXPECT_EQ(ReadBytes(Data(), kept), ReadBytes(kBytes, kept));
    so::PooledBufferDestroy(kBuffer);
  }
}

TEST_F(OnlinePooledBufferTest, ByteAccessThatCannotGrowAnswersNull) {
  Make(16, 16, 16);
  EXPECT_EQ(so::PooledBufferByteAt(kBuffer, 0x80000000u), 0u);
  // For this index, index + 1 wraps to 0 in 32 bits, so a check on the needed length alone would
  // take it as fitting.
  EXPECT_EQ(so::PooledBufferByteAt(kBuffer, 0xFFFFFFFFu), 0u);
  refuse_ = true;
  EXPECT_EQ(so::PooledBufferByteAt(kBuffer, 5000), 0u);
  refuse_ = false;
  EXPECT_EQ(Capacity(), 16u);
  EXPECT_EQ(Size(), 16u);
  so::PooledBufferDestroy(kBuffer);
  PlantPooledBuffer(kBuffer, 0, 0, 64);  // a capacity without storage
  // Index 3 is within the claimed capacity, so growth never comes into play. The answer must be
  // null rather than 0 + 3, and the size must not be extended over bytes that do not exist.
  EXPECT_EQ(so::PooledBufferByteAt(kBuffer, 3), 0u);
  EXPECT_EQ(Size(), 0u);
}

}  // namespace
