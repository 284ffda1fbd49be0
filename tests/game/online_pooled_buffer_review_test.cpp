// The pooled buffer against hostile records and texts: hexadecimal texts without a terminator or
// outside guest memory, held-buffer words naming no memory, byte access whose address would wrap,
// forged sizes, capacities and data words run through every operation; and the wire rules the
// other tests leave open: the check byte's four-byte groups summed little-endian, the deleting
// destructor's flag bit 0, reads whose offset and count wrap 32 bits.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/guest/held.h>

#include "game/online_pooled_buffer.h"
#include "online/collections/fixed_block_pools.h"
#include "online/foundation/buffers/accessors.h"
#include "online/serialisation/instances/system_error.h"
#include "online/shared_objects/buffers/hex_dump.h"
#include "online/shared_objects/buffers/pooled_buffer.h"
#include "online/strings/text/framework_string.h"

namespace {

namespace so = tavo::online::shared_objects;
namespace col = tavo::online::collections;
namespace fnd = tavo::online::foundation;
namespace ser = tavo::online::serialisation;
namespace str = tavo::online::strings;

constexpr uint32_t kBuffer = kPbBuffer;
constexpr uint32_t kBytes = kPbBytes;
constexpr uint32_t kOut = kPbOut;
constexpr uint32_t kForeign = kPbForeign;
constexpr uint32_t kSource = 0x82680040;
constexpr uint32_t kText = 0x82680080;    // a FrameworkString record
constexpr uint32_t kHolder = 0x82680090;  // {word, buffer}
constexpr uint32_t kDumpText = 0x826800A0;
// A page of its own with no guest memory after it: a text planted at its end runs out.
constexpr uint32_t kLonePage = 0x9E000000;
// A low page: data + index of a forged record may wrap onto it.
constexpr uint32_t kLowPage = 0x10000000;

class OnlinePooledBufferReviewTest : public OnlinePooledBufferTest {
 protected:
  void SetUp() override {
    OnlinePooledBufferTest::SetUp();
    Commit(kLonePage, 0x1000);
    Commit(kLowPage, 0x1000);
  }
};

// --- Hexadecimal text that a peer or a damaged record gives -----------------------------------

TEST_F(OnlinePooledBufferReviewTest, HexTextEndsWhereGuestMemoryEnds) {
  ASSERT_FALSE(vdk::guest::HoldsBytes(kLonePage + 0x1000, 1));
  struct Case {
    const char* name;
    uint32_t chars;        // the text's characters
    uint32_t characters;   // the characters planted there without a NUL ('1' then '2' ...)
    uint32_t pairs;        // bytes expected
  };
  const Case cases[] = {
      {"the last 6 characters of guest memory, no NUL", kLonePage + 0xFFA, 6, 3},
      {"the last 5 characters of guest memory, no NUL", kLonePage + 0xFFB, 5, 2},
      {"a whole page without a NUL", kLonePage, 0x1000, 0x800},
      {"the last character of guest memory", kLonePage + 0xFFF, 1, 0},
      {"characters outside guest memory", kForeign, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (uint32_t i = 0; i < c.characters; ++i)
      PlantU8(c.chars + i, static_cast<uint8_t>(i % 2 == 0 ? '1' : '2'));
    PlantU32(kText, c.chars);
    allocs_.clear();
    EXPECT_EQ(so::PooledBufferFromHexText(kBuffer, kText), kBuffer);
    EXPECT_EQ(ReferenceCount(kBuffer), 1u);
    EXPECT_EQ(Size(), c.pairs);
    EXPECT_EQ(Capacity(), c.pairs);
    if (c.pairs == 0) {
      EXPECT_EQ(Data(), 0u);
    } else {
      EXPECT_EQ(ReadBytes(Data(), c.pairs), Bytes(c.pairs, 0x12));
    }
    EXPECT_EQ(LargeAllocations(), c.pairs > 1024 ? std::vector<uint32_t>{c.pairs}
                                                 : std::vector<uint32_t>{});
    so::PooledBufferDestroy(kBuffer);
  }
}

TEST_F(OnlinePooledBufferReviewTest, CharactersThatAreNoDigitsAreDecodedUnchecked) {
  // Each half is 10..15 for A..F and (c - '0') as a byte otherwise; the halves are joined as
  // (high << 4) | low, taken as a byte.
  struct Case {
    const char* text;
    uint8_t byte;
  };
  const Case cases[] = {
      {"1a", 0x31},  // 'a' gives 0x31: 0x10 | 0x31
      {"a1", 0x11},  // 0x310 | 0x01, the low byte
      {"G0", 0x70},  // 'G' gives 0x17
      {" 9", 0x09},  // ' ' gives 0xF0: 0xF00 | 0x09
      {"F/", 0xFF},  // '/' gives 0xFF: 0xF0 | 0xFF
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    PlantString(kLonePage, c.text);
    PlantU32(kText, kLonePage);
    so::PooledBufferFromHexText(kBuffer, kText);
    EXPECT_EQ(Size(), 1u);
    EXPECT_EQ(ReadU8(Data()), c.byte);
    so::PooledBufferDestroy(kBuffer);
  }
}

TEST_F(OnlinePooledBufferReviewTest, AHeldBufferWordNamingNoMemoryDumpsNothing) {
  str::StringInitEmpty(kDumpText);
  for (const uint32_t word : {kForeign, 0u, 0xFFFFFFF0u}) {
    SCOPED_TRACE(word);
    PlantU32(kHolder + 4, word);
    EXPECT_EQ(so::DumpHeldBuffer(kHolder, kDumpText), kDumpText);
    EXPECT_EQ(ReadU8(ReadU32(kDumpText)), 0u);
  }
  str::StringDestroy(kDumpText);
}

// --- Forged records through every operation ----------------------------------------------------

TEST_F(OnlinePooledBufferReviewTest, ByteAccessWhoseAddressWouldWrapAnswersNull) {
  // data + index = 0x1'1000'0000: the byte would be read at the low page.
  const uint32_t index = 0x70000000;
  const uint32_t data = kLowPage - index;  // 0xA0000000, no guest memory
  PlantPooledBuffer(kBuffer, data, 0, 0x7FFFFFFF);
  EXPECT_EQ(so::PooledBufferByteAt(kBuffer, index), 0u);
  EXPECT_EQ(Size(), 0u);
  EXPECT_EQ(Capacity(), 0x7FFFFFFFu);
}

TEST_F(OnlinePooledBufferReviewTest, ForgedRecordsNeitherCrashNorWriteOutsideTheirBytes) {
  struct Case {
    const char* name;
    uint32_t data, size, capacity;
    bool huge;  // a copy or an assignment asks for more storage than there is (refused)
  };
  const Case cases[] = {
      {"a huge size over small storage", kBytes, 0xFFFFFFFFu, 16, false},
      {"a huge capacity over small storage", kBytes, 16, 0xFFFFFFFFu, true},
      {"both huge", kBytes, 0xFFFFFFF0u, 0xFFFFFFF0u, true},
      {"storage outside guest memory", kForeign, 64, 64, false},
      {"storage that runs past 4 GB", 0xFFFFFF00u, 0x200, 0x200, false},
      {"a capacity without storage", 0, 64, 64, false},
      {"a size without a capacity", kBytes, 64, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Guard bytes around the destination and the copy's storage show any stray write.
    PlantBytes(kOut, Bytes(0x200, 0xEE));
    PlantPooledBuffer(kSource, c.data, c.size, c.capacity);
    ser::ClearSystemError();
    // Reads refused unless the bytes hold them; nothing outside the 16 bytes asked for.
    const bool read = so::PooledBufferReadAt(kSource, kOut + 0x100, 16, 0);
    EXPECT_EQ(ReadBytes(kOut, 0x100), Bytes(0x100, 0xEE));
    EXPECT_EQ(ReadBytes(kOut + 0x110, 0xF0), Bytes(0xF0, 0xEE));
    if (!read) {
      EXPECT_EQ(ser::GetLastSystemError(), ser::kSystemErrorReadPastEnd);
    }
    EXPECT_FALSE(so::PooledBufferReadAt(kSource, kOut, 0x20, 0xFFFFFFF0u));
    EXPECT_FALSE(so::PooledBufferReadAt(kSource, kOut, 0xFFFFFFFFu, 1));
    EXPECT_EQ(ReadBytes(kOut, 0x100), Bytes(0x100, 0xEE));
    // A copy, an assignment and an append take at most what the storage holds.
    refuse_ = c.huge;
    if (so::PooledBufferCopy(kBuffer, kSource)) {
      EXPECT_LE(Size(), Capacity());
      so::PooledBufferDestroy(kBuffer);
    }
    refuse_ = false;
    Make(8, 0, 0);
    refuse_ = c.huge;
    so::PooledBufferAssign(kBuffer, kSource);
    so::PooledBufferAppend(kBuffer, kSource);
    refuse_ = false;
    EXPECT_LE(Size(), Capacity());
    EXPECT_LE(Size(), 32u);
    so::PooledBufferDestroy(kBuffer);
    // The check byte and the last byte look only at bytes that are there.
    so::PooledBufferLastByte(kSource);
    so::PooledBufferVerifyChecksum(kSource, 0);
    // Writes and byte access either work inside the storage or refuse.
    PlantPooledBuffer(kSource, c.data, c.size, c.capacity);
    so::PooledBufferWrite(kSource, kBytes, 8, so::kPooledBufferAppend);
    PlantPooledBuffer(kSource, c.data, c.size, c.capacity);
    so::PooledBufferWrite(kSource, kBytes, 8, 0xFFFFFFF8u);
    PlantPooledBuffer(kSource, c.data, c.size, c.capacity);
    so::PooledBufferByteAt(kSource, 0x100000);
    PlantPooledBuffer(kSource, c.data, c.size, c.capacity);
    refuse_ = true;  // 1.5 x the index is more storage than there is
    so::PooledBufferByteAt(kSource, 0x7FFFFFF0u);
    refuse_ = false;
    EXPECT_EQ(ReadBytes(kOut, 0x100), Bytes(0x100, 0xEE));
  }
}

TEST_F(OnlinePooledBufferReviewTest,
       ABufferWrittenFromItsOwnLargeStorageWhileGrowingKeepsItsBytes) {
  // Large storage given back is overwritten before it goes, so a write that read its source
  // after the growth would copy the overwritten bytes.
  before_release_ = [this](uint32_t pointer) {
    for (uint32_t i = 0; i < 2000; ++i)
      PlantU8(pointer + i, 0xDD);
  };
  Make(2000, 2000, 2000);
  const Bytes before = ReadBytes(Data(), 2000);
  EXPECT_EQ(so::PooledBufferWrite(kBuffer, Data() + 1000, 1000, so::kPooledBufferAppend), 1u);
  EXPECT_EQ(Capacity(), 4000u);
  EXPECT_EQ(Size(), 3000u);
  EXPECT_EQ(ReadBytes(Data(), 2000), before);
  EXPECT_EQ(ReadBytes(Data() + 2000, 1000), Bytes(before.begin() + 1000, before.end()));
  // The whole buffer appended to itself: 3000 more bytes, growing to 8000.
  const Bytes three = ReadBytes(Data(), 3000);
  EXPECT_EQ(so::PooledBufferAppend(kBuffer, kBuffer), kBuffer);
  EXPECT_EQ(Capacity(), 8000u);
  EXPECT_EQ(Size(), 6000u);
  EXPECT_EQ(ReadBytes(Data(), 3000), three);
  EXPECT_EQ(ReadBytes(Data() + 3000, 3000), three);
  before_release_ = nullptr;
  so::PooledBufferDestroy(kBuffer);
}

// --- Wire rules -----------------------------------------------------------------------------

TEST_F(OnlinePooledBufferReviewTest, TheCheckByteSumsTheGroupsLittleEndian) {
  struct Case {
    const char* name;
    Bytes bytes;
    uint8_t check;  // worked by hand with the groups read least significant byte first
  };
  const Case cases[] = {
      // FF + 01 = 0x100: bytes 00 01 00 00 add to 1 (read big-endian the sum wraps to 0).
      {"a carry out of the low byte", {0xFF, 0, 0, 0, 0x01, 0, 0, 0}, 0x01},
      // 0x0000FFFF + 0x00000001 = 0x00010000: 1 (big-endian: 0xFFFF0000 + 0x01000000 gives 0xFF).
      {"a carry through two bytes", {0xFF, 0xFF, 0, 0, 0x01, 0, 0, 0}, 0x01},
      // 0x80000000 + 0x80000000 wraps to 0 (big-endian: 0x80 + 0x80 = 0x100 gives 1).
      {"a carry out of the top byte", {0, 0, 0, 0x80, 0, 0, 0, 0x80}, 0x00},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Make(16, 0, 0);
    PlantBytes(Data(), c.bytes);
    PlantU32(kBuffer + kPooledBufferSize, static_cast<uint32_t>(c.bytes.size()));
    EXPECT_TRUE(so::PooledBufferAppendChecksum(kBuffer, 0));
    EXPECT_EQ(Size(), c.bytes.size() + 1);
    EXPECT_EQ(ReadU8(Data() + static_cast<uint32_t>(c.bytes.size())), c.check);
    EXPECT_EQ(so::PooledBufferLastByte(kBuffer), c.check);
    EXPECT_TRUE(so::PooledBufferVerifyChecksum(kBuffer, 0));
    so::PooledBufferDestroy(kBuffer);
  }
}

TEST_F(OnlinePooledBufferReviewTest, TheDeletingDestructorReadsOnlyBitZeroOfItsFlags) {
  const uint32_t objects = col::PooledBufferObjectPool();
  const uint32_t buffer = so::PooledBufferObjectAlloc();
  ASSERT_NE(buffer, 0u);
  const uint32_t free_objects = ReadU32(ReadU32(objects));
  const int free_storage = static_cast<int>(FreePoolBlocks());
  so::PooledBufferCreate(buffer, 16);
  // Bit 1 alone: the storage goes back, the object stays.
  EXPECT_EQ(so::PooledBufferDeletingDestroy(buffer, 2), buffer);
  EXPECT_EQ(ReadU32(ReadU32(objects)), free_objects);
  EXPECT_EQ(static_cast<int>(FreePoolBlocks()), free_storage);
  EXPECT_EQ(ReferenceCount(buffer), 0u);
  // Bit 0 with others: the object goes back too.
  so::PooledBufferCreate(buffer, 16);
  EXPECT_EQ(so::PooledBufferDeletingDestroy(buffer, 3), buffer);
  EXPECT_EQ(ReadU32(ReadU32(objects)), free_objects + 1);
  EXPECT_EQ(static_cast<int>(FreePoolBlocks()), free_storage);
}

TEST_F(OnlinePooledBufferReviewTest, ReadsWhoseEndWrapsAreRefusedAndExactEndsAreDone) {
  Make(64, 40, 64);
  struct Case {
    uint32_t count, offset;
    bool done;
  };
  const Case cases[] = {
      {40, 0, true},                 // the end at the size
      {41, 0, false},                // one byte more
      {1, 0xFFFFFFFFu, false},       // the sum is 2^32: 0 in 32 bits
      {0xFFFFFFFFu, 1, false},       // the same sum the other way round
      {0x10, 0xFFFFFFF8u, false},    // wraps to 8
      {8, 0xFFFFFFF8u, false},       // wraps to exactly 0
      {0, 40, true},                 // nothing at the end
      {0, 0xFFFFFFFFu, false},       // nothing, but past the size
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset);
    ser::ClearSystemError();
    PlantBytes(kOut, Bytes(64, 0xEE));
    EXPECT_EQ(so::PooledBufferReadAt(kBuffer, kOut, c.count, c.offset), c.done);
    EXPECT_EQ(ser::GetLastSystemError(), c.done ? 0u : ser::kSystemErrorReadPastEnd);
    if (c.done) {
      EXPECT_EQ(ReadBytes(kOut, c.count), ReadBytes(kBytes + c.offset, c.count));
    } else {
      EXPECT_EQ(ReadBytes(kOut, 64), Bytes(64, 0xEE));
    }
  }
  so::PooledBufferDestroy(kBuffer);
}

}  // namespace
