// The pooled buffer's bounded read: reads inside the valid bytes, and reads refused with the
// read-past-end error (wrapping sums, a size above the capacity, no storage).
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

// --- Bounded read ----------------------------------------------------------------------------

TEST_F(OnlinePooledBufferTest, ReadsInsideTheValidBytesCopyThem) {
  // The pattern fills all 64 bytes of storage although only 40 are valid, so the size and not the
  // data sets the limit.
  Make(64, 40, 64);
  struct Case {
    uint32_t count, offset;
  };
  // Offset plus count may equal the size: 30 + 10 and 39 + 1 both end at 40, and an empty read at
  // offset 40 still succeeds.
  for (const Case c : {Case{40, 0}, Case{10, 30}, Case{1, 39}, Case{0, 40}, Case{0, 0}}) {
    SCOPED_TRACE(c.offset);
    ser::ClearSystemError();
    PlantBytes(kOut, Bytes(64, 0xEE));
    EXPECT_TRUE(so::PooledBufferReadAt(kBuffer, kOut, c.count, c.offset));
    EXPECT_EQ(ReadBytes(kOut, c.count), ReadBytes(kBytes + c.offset, c.count));
    // The first byte after the requested count must keep its filler, which shows that the copy
    // does not run over.
    EXPECT_EQ(ReadU8(kOut + c.count), 0xEE);
    EXPECT_EQ(ser::GetLastSystemError(), 0u);
  }
  so::PooledBufferDestroy(kBuffer);
}

TEST_F(OnlinePooledBufferTest, ReadsOutsideTheValidBytesAreRefusedWithTheReadPastEndError) {
  struct Case {
    const char* name;
    uint32_t size, count, offset, destination;
  };
  // In 32 bits 0x20 + 0xFFFFFFF0 is 0x10 and 0xFFFFFFFF + 2 is 1, both below 40, so comparing only
  // the sum with the size would let them through. The 100 bytes fit the size of 5000 but not the
  // 64 bytes of storage. The last case is in range and is refused for its destination alone.
  const Case cases[] = {
      {"one byte past the size", 40, 11, 30, kOut},
      {"an offset past the size with nothing to read", 40, 0, 41, kOut},
      {"a sum that wraps to a small end", 40, 0x20, 0xFFFFFFF0u, kOut},
      {"a count that wraps the sum", 40, 0xFFFFFFFFu, 2, kOut},
      {"a size above the capacity", 5000, 100, 0, kOut},
      {"a destination outside guest memory", 40, 8, 0, kForeign},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A shrunk buffer: its size may stand above its 64 bytes of storage.
    Make(64, c.size, 64);
    ser::ClearSystemError();
    PlantBytes(kOut, Bytes(128, 0xEE));
    EXPECT_FALSE(so::PooledBufferReadAt(kBuffer, c.destination, c.count, c.offset));
    EXPECT_EQ(ser::GetLastSystemError(), ser::kSystemErrorReadPastEnd);
    EXPECT_EQ(ser::GetLastSystemErrorDetail(), 0u);
    // A refused read copies nothing, not even the leading bytes that were valid.
    EXPECT_EQ(ReadBytes(kOut, 128), Bytes(128, 0xEE));
    so::PooledBufferDestroy(kBuffer);
  }
}

TEST_F(OnlinePooledBufferTest, ABufferWithoutStorageHasNothingToRead) {
  // The record is planted with a null data word, so there is no storage to destroy at the end.
  PlantPooledBuffer(kBuffer, 0, 8, 8);
  ser::ClearSystemError();
  EXPECT_FALSE(so::PooledBufferReadAt(kBuffer, kOut, 4, 0));
  EXPECT_EQ(ser::GetLastSystemError(), ser::kSystemErrorReadPastEnd);
  // No bytes at offset 8, exactly the size, is a valid read even without storage.
  EXPECT_TRUE(so::PooledBufferReadAt(kBuffer, kOut, 0, 8));
}

}  // namespace
