// The bit stream against hostile records and bytes: storage in the physical view, byte block
// counts that name more than is there (at aligned and unaligned cursors), sizes and counts whose
// products wrap, null links, records whose bit count runs past their bytes, and storage that is
// not clean where a new byte starts.
#include <cstdint>
#include <iterator>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_allocation_hooks.h"
#include "game/online_pooled_buffer.h"
#include "online/core_runtime/packets/received_buffer.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/online_methods.h"
#include "online/serialisation/streams/bit_stream.h"
#include "online/serialisation/instances/system_error.h"
#include "online/shared_objects/buffers/pooled_buffer.h"

namespace {

namespace ser = tavo::online::serialisation;
namespace so = tavo::online::shared_objects;
namespace core = tavo::online::core_runtime;

using Bytes = std::vector<uint8_t>;

constexpr uint32_t kStream = 0x82610000;
constexpr uint32_t kNested = 0x82610040;
constexpr uint32_t kBuffer = 0x82610080;
constexpr uint32_t kTarget = 0x826100C0;
constexpr uint32_t kSource = 0x82611000;
constexpr uint32_t kOut = 0x82612000;
constexpr uint32_t kData = 0x82613000;

// Stream fields: error flag +0, buffer +4, byte position +8, bit index +12, bit count +16.
constexpr uint32_t kError = 0, kStreamBuffer = 4, kBytePosition = 8, kBitIndex = 12, kBitCount = 16;

// Storage in the physical view, and the guest address one page below it, which is what the host
// bytes at its unshifted offset hold.
constexpr uint32_t kViewData = 0xE0001100;
constexpr uint32_t kUnshifted = 0xE0000100;

// Entries 760 to 767 of the core runtime's block belong to no group: the tests' doubles. The
// allocation double fills what it hands out with 0xAA, so storage the pools give is not clean.
constexpr uint32_t kAllocHook = tavo::online::MethodBlockOf(43).Address(760);
constexpr uint32_t kReleaseHook = kAllocHook + 4;

class OnlineBitsReviewTest : public FrameworkHooksTest {
 protected:
  void SetUp() override {
    FrameworkHooksTest::SetUp();
    RegisterHooks(kAllocHook, kReleaseHook);
    InstallHooks();
  }
  void PlantStream(uint32_t stream, uint32_t buffer, uint32_t position, uint32_t index,
                   uint32_t count) {
    PlantU8(stream + kError, 0);
    PlantU32(stream + kStreamBuffer, buffer);
    PlantU32(stream + kBytePosition, position);
    PlantU32(stream + kBitIndex, index);
    PlantU32(stream + kBitCount, count);
  }
  // No framework allocation asked for more than `most` bytes.
  void ExpectNoAllocationAbove(uint32_t most) {
    for (const AllocCall& call : allocs_)
      EXPECT_LE(std::get<1>(call), most);
  }
  void ExpectCursor(uint32_t stream, uint32_t position, uint32_t index, uint32_t count) {
    EXPECT_EQ(ReadU32(stream + kBytePosition), position);
    EXPECT_EQ(ReadU32(stream + kBitIndex), index);
    EXPECT_EQ(ReadU32(stream + kBitCount), count);
  }
};

TEST_F(OnlineBitsReviewTest, StorageInThePhysicalViewIsWrittenWhereItLies) {
  Commit(0xE0000000, 0x2000);
  PlantBytes(kUnshifted, Bytes(32, 0xEE));
  PlantPooledBuffer(kBuffer, kViewData, 0, 64);
  PlantStream(kStream, kBuffer, 0, 7, 0);
  const Bytes run = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08,
                     0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x10};
  PlantBytes(kSource, run);
  PlantU32(kSource + 16, 0x11223344);
  ser::BitStreamWriteBits(kStream, kSource, 128);    // aligned whole bytes
  ser::BitStreamAppendBit(kStream, true);            // then unaligned:
  ser::BitStreamWriteBits(kStream, kSource, 12);     // 01 and the top four bits of 02
  ser::BitStreamWrite(kStream, kSource + 16, 4, 1);  // 44 33 22 11
  EXPECT_EQ(ReadU8(kStream + kError), 0u);
  ExpectCursor(kStream, 21, 2, 173);
  EXPECT_EQ(ReadU32(kBuffer + kPooledBufferSize), 22u);
  Bytes expected = run;
  for (uint8_t b : {0x80, 0x82, 0x21, 0x99, 0x10, 0x88})
    expected.push_back(b);
  EXPECT_EQ(ReadBytes(kViewData, 22), expected);
  EXPECT_EQ(ReadBytes(kUnshifted, 32), Bytes(32, 0xEE));
}

TEST_F(OnlineBitsReviewTest, StorageInThePhysicalViewIsReadWhereItLies) {
  Commit(0xE0000000, 0x2000);
  PlantBytes(kUnshifted, Bytes(16, 0x55));
  const Bytes wire = {0xA5, 0xF0, 0x44, 0x33, 0x22, 0x11, 0x80, 0x00};
  PlantBytes(kViewData, wire);
  PlantPooledBuffer(kBuffer, kViewData, 8, 8);
  core::BitReaderInit(kStream, kBuffer);
  ser::BitStreamReadBits(kStream, kOut, 12);  // whole byte, then four bits
  EXPECT_EQ(ReadBytes(kOut, 2), (Bytes{0xA5, 0xF0}));
  PlantU32(kStream + kBytePosition, 2);
  PlantU32(kStream + kBitIndex, 7);
  ser::BitStreamRead(kStream, kOut + 4, 4, 1);
  EXPECT_EQ(ReadU32(kOut + 4), 0x11223344u);
  // Unaligned: one bit into 80, its seven 0 bits and the top bit of 00.
  PlantU32(kStream + kBytePosition, 6);
  PlantU32(kStream + kBitIndex, 6);
  ser::BitStreamReadBits(kStream, kOut + 8, 8);
  EXPECT_EQ(ReadU8(kOut + 8), 0x00u);
  PlantU32(kStream + kBytePosition, 5);
  PlantU32(kStream + kBitIndex, 0);  // the low bit of 11, then 80: 1 1000000
  ser::BitStreamReadBits(kStream, kOut + 9, 8);
  EXPECT_EQ(ReadU8(kOut + 9), 0xC0u);
  EXPECT_EQ(ReadU8(kStream + kError), 0u);
}

// A read the bit count refuses sets the error flag and nothing else: no system error (that one is
// for bytes the bit count allows but the buffer does not hold), cursor and destination kept, also
// where the cursor's bit offset passes 32 bits.
TEST_F(OnlineBitsReviewTest, ReadsPastTheBitCountReportNoSystemError) {
  struct Case {
    const char* what;
    uint32_t position;
    uint32_t index;
  };
  const Case cases[] = {
      {"at the end", 2, 7},
      {"bit offset 2^32", 0x20000000, 7},
      {"bit offset 2^32 + 1", 0x20000000, 6},
      {"bit offset 2^35 - 1", 0xFFFFFFFF, 0},
  };
  using Read = void (*)();
  const Read reads[] = {
      [] { ser::BitStreamReadBit(kStream, kOut); },
      [] { ser::BitStreamReadByte(kStream, kOut); },
      [] { ser::BitStreamReadBits(kStream, kOut, 8); },
      [] { ser::BitStreamReadBits(kStream, kOut, 3); },
      [] { ser::BitStreamRead(kStream, kOut, 1, 1); },
      [] { ser::BitStreamReadBuffer(kStream, kTarget); },
  };
  PlantPooledBuffer(kBuffer, kData, 2, 2, Bytes{0x12, 0x34});
  PlantPooledBuffer(kTarget, kData + 0x100, 1, 4, Bytes{0xAB});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (size_t r = 0; r < std::size(reads); ++r) {
      SCOPED_TRACE(r);
      PlantStream(kStream, kBuffer, c.position, c.index, 16);
      PlantU32(kOut, 0xEEEEEEEE);
      ser::ClearSystemError();
      reads[r]();
      EXPECT_EQ(ReadU8(kStream + kError), 1u);
      EXPECT_NE(ser::GetLastSystemError(), ser::kSystemErrorReadPastEnd);
      ExpectCursor(kStream, c.position, c.index, 16);
      EXPECT_EQ(ReadU32(kOut), 0xEEEEEEEEu);
      EXPECT_EQ(ReadU32(kTarget + kPooledBufferSize), 1u);
    }
  }
}

// A byte block read after `lead` bits (read first as a bit run): a count the bytes hold is read,
// one they do not hold leaves the target as it was and takes no storage.
TEST_F(OnlineBitsReviewTest, ByteBlockCountsAreHeldToTheBytesThere) {
  struct Case {
    const char* what;
    uint32_t lead;
    Bytes wire;
    bool read;
    Bytes block;
  };
  const Case cases[] = {
      // Lead bits 101, count 2, AB CD, five spare bits.
      {"held, three bits in", 3, {0xA0, 0x40, 0x00, 0x00, 0x15, 0x79, 0xA0}, true, {0xAB, 0xCD}},
      {"one byte more than held, three bits in",
       3,
       {0xA0, 0x60, 0x00, 0x00, 0x15, 0x79, 0xA0},
       false,
       {}},
      // Lead bit 1, count 1, AB: its last bit is missing.
      {"one bit short, one bit in", 1, {0x80, 0x80, 0x00, 0x00, 0x55}, false, {}},
      {"held, one bit in", 1, {0x80, 0x80, 0x00, 0x00, 0x55, 0x80}, true, {0xAB}},
      {"count x 8 wraps to 0", 0, {0x00, 0x00, 0x00, 0x20, 0xAA}, false, {}},
      {"count x 8 wraps to 8", 0, {0x01, 0x00, 0x00, 0x20, 0xAA}, false, {}},
      {"count 2^31", 0, {0x00, 0x00, 0x00, 0x80, 0xAA, 0xBB}, false, {}},
      {"count all ones, unaligned", 4, {0x0F, 0xFF, 0xFF, 0xFF, 0xF0, 0xAA}, false, {}},
      {"count cut after two bytes", 0, {0x01, 0x00}, false, {}},
      {"nothing at all", 0, {}, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlantPooledBuffer(kBuffer, kData, static_cast<uint32_t>(c.wire.size()), 64, c.wire);
    core::BitReaderInit(kStream, kBuffer);
    if (c.lead != 0) ser::BitStreamReadBits(kStream, kOut, c.lead);
    ASSERT_EQ(ReadU8(kStream + kError), 0u);
    so::PooledBufferCreate(kTarget, 4);
    PlantU32(kTarget + kPooledBufferSize, 3);
    EXPECT_EQ(ser::BitStreamReadBuffer(kStream, kTarget), kStream);
    EXPECT_EQ(ReadU8(kStream + kError), c.read ? 0u : 1u);
    if (c.read) {
      const auto n = static_cast<uint32_t>(c.block.size());
      EXPECT_EQ(ReadU32(kTarget + kPooledBufferSize), n);
      EXPECT_EQ(ReadU32(kTarget + kPooledBufferCapacity), n);
      EXPECT_EQ(ReadBytes(ReadU32(kTarget + kPooledBufferData), n), c.block);
    } else {
      EXPECT_EQ(ReadU32(kTarget + kPooledBufferSize), 3u);
      EXPECT_EQ(ReadU32(kTarget + kPooledBufferCapacity), 4u);
    }
    so::PooledBufferDestroy(kTarget);

    // The same block as a nested stream: its bit count covers what its buffer holds.
    core::BitReaderInit(kStream, kBuffer);
    if (c.lead != 0) ser::BitStreamReadBits(kStream, kOut, c.lead);
    ser::BitStreamInit(kNested);
    EXPECT_EQ(ser::BitStreamReadBitStream(kStream, kNested), kStream);
    ExpectCursor(kNested, 0, 7, 8 * static_cast<uint32_t>(c.block.size()));
    EXPECT_EQ(ReadU8(kStream + kError), c.read ? 0u : 1u);
    tavo::online::foundation::RefCountedReleaseCall(ReadU32(kNested + kStreamBuffer));
  }
}

// A record whose bit count runs past its buffer's bytes: a block count the bit count would allow
// still takes no storage beyond the bytes there.
TEST_F(OnlineBitsReviewTest, ABitCountPastTheBytesTakesNoStorageForABlock) {
  PlantPooledBuffer(kBuffer, kData, 8, 8, Bytes{0x00, 0x00, 0x00, 0x10, 1, 2, 3, 4});
  PlantStream(kStream, kBuffer, 0, 7, 0xFFFFFFF8);  // count 0x10000000 follows
  so::PooledBufferCreate(kTarget, 4);
  ser::BitStreamReadBuffer(kStream, kTarget);
  EXPECT_EQ(ReadU8(kStream + kError), 1u);
  EXPECT_EQ(ReadU32(kTarget + kPooledBufferCapacity), 4u);
  EXPECT_EQ(ReadU32(kTarget + kPooledBufferSize), 0u);
  ExpectNoAllocationAbove(0x10000);
  so::PooledBufferDestroy(kTarget);
}

// Sizes and counts whose products wrap in 32 or 64 bits: refused, nothing read or written, no
// storage taken.
TEST_F(OnlineBitsReviewTest, WrappingSizesAreRefused) {
  struct Case {
    const char* what;
    int kind;  // 0 element read, 1 element write, 2 byte write, 3 bit run write, 4 bit run read
    int32_t size;
    uint32_t count;
  };
  const Case cases[] = {
      {"read 2^30 x 4 bytes (2^32)", 0, 0x40000000, 4},
      {"read 2^31 - 1 x all ones", 0, 0x7FFFFFFF, 0xFFFFFFFF},
      {"read 1 x all ones", 0, 1, 0xFFFFFFFF},
      {"write 2^30 x 2^31 bytes (x 8 wraps to 0 in 64 bits)", 1, 0x40000000, 0x80000000},
      {"write 2^31 - 1 x all ones", 1, 0x7FFFFFFF, 0xFFFFFFFF},
      {"write 8 x 2^29 (2^32 bytes)", 1, 8, 0x20000000},
      {"write 2^29 bytes (x 8 wraps to 0)", 2, 0, 0x20000000},
      {"write all ones bytes", 2, 0, 0xFFFFFFFF},
      {"write a run of all ones bits", 3, 0, 0xFFFFFFFF},
      // The bit count holds it, the source does not: refused before any storage is taken.
      {"write a run of 2^32 - 256 bits", 3, 0, 0xFFFFFF00},
      {"read a run of all ones bits", 4, 0, 0xFFFFFFFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlantPooledBuffer(kBuffer, kData, 4, 8, Bytes{0x12, 0x34, 0x56, 0x78});
    PlantStream(kStream, kBuffer, 0, 7, 32);
    PlantU32(kOut, 0xEEEEEEEE);
    switch (c.kind) {
      case 0:
        ser::BitStreamRead(kStream, kOut, c.size, c.count);
        break;
      case 1:
        ser::BitStreamWrite(kStream, kSource, c.size, c.count);
        break;
      case 2:
        ser::BitStreamWriteBytes(kStream, kSource, c.count);
        break;
      case 3:
        ser::BitStreamWriteBits(kStream, kSource, c.count);
        break;
      default:
        ser::BitStreamReadBits(kStream, kOut, c.count);
        break;
    }
    EXPECT_EQ(ReadU8(kStream + kError), 1u);
    EXPECT_EQ(ReadU32(kStream + kBitCount), 32u);
    EXPECT_EQ(ReadU32(kOut), 0xEEEEEEEEu);
    EXPECT_EQ(ReadU32(kBuffer + kPooledBufferSize), 4u);
    EXPECT_EQ(ReadU32(kBuffer + kPooledBufferCapacity), 8u);
    EXPECT_EQ(ReadU32(kBuffer + kPooledBufferData), kData);
  }
  ExpectNoAllocationAbove(0x10000);
}

// Null links and storage that is not there: every operation ends with the error flag and no
// byte stored anywhere.
TEST_F(OnlineBitsReviewTest, NullBuffersAndMissingStorageFailEveryOperation) {
  struct Case {
    const char* what;
    uint32_t buffer;
    uint32_t data;
    uint32_t size;
    uint32_t capacity;
  };
  const Case cases[] = {
      {"no buffer", 0, 0, 0, 0},
      {"a buffer without storage that claims 64 bytes", kBuffer, 0, 16, 64},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.buffer != 0) PlantPooledBuffer(c.buffer, c.data, c.size, c.capacity);
    PlantU32(kSource, 0x11223344);
    const auto fresh = [&](uint32_t count) { PlantStream(kStream, c.buffer, 0, 7, count); };
    struct Op {
      const char* what;
      uint32_t count;  // the stream's bit count before; 0 for a writer
      void (*run)(uint32_t);
    };
    const Op ops[] = {
        {"write bit", 0, [](uint32_t s) { ser::BitStreamWriteBit(s, true); }},
        {"append bit", 0, [](uint32_t s) { ser::BitStreamAppendBit(s, true); }},
        {"write byte", 0, [](uint32_t s) { ser::BitStreamWriteByte(s, 0x5A); }},
        {"write bits", 0, [](uint32_t s) { ser::BitStreamWriteBits(s, kSource, 13); }},
        {"write element", 0, [](uint32_t s) { ser::BitStreamWrite(s, kSource, 4, 1); }},
        {"write block", 0, [](uint32_t s) { ser::BitStreamWriteBuffer(s, kTarget); }},
        {"read bit", 64, [](uint32_t s) { ser::BitStreamReadBit(s, kOut); }},
        {"read byte", 64, [](uint32_t s) { ser::BitStreamReadByte(s, kOut); }},
        {"read bits", 64, [](uint32_t s) { ser::BitStreamReadBits(s, kOut, 13); }},
        {"read element", 64, [](uint32_t s) { ser::BitStreamRead(s, kOut, 4, 1); }},
        {"read block", 64, [](uint32_t s) { ser::BitStreamReadBuffer(s, kTarget); }},
    };
    PlantPooledBuffer(kTarget, kData, 2, 4, Bytes{0xAB, 0xCD});
    for (const Op& op : ops) {
      SCOPED_TRACE(op.what);
      // A buffer without storage gets storage when a writer grows it; only its reads must fail.
      if (c.buffer != 0 && op.count == 0) continue;
      fresh(op.count);
      PlantU32(kOut, 0xEEEEEEEE);
      op.run(kStream);
      EXPECT_EQ(ReadU8(kStream + kError), 1u);
      EXPECT_EQ(ReadU32(kStream + kBitCount), op.count);
      EXPECT_EQ(ReadU32(kOut), 0xEEEEEEEEu);
      EXPECT_EQ(ReadU32(kTarget + kPooledBufferSize), 2u);
    }
  }
  // A nested stream without a buffer: the block is refused and it covers nothing.
  PlantPooledBuffer(kBuffer, kData, 5, 8, Bytes{0x01, 0x00, 0x00, 0x00, 0xAB});
  core::BitReaderInit(kStream, kBuffer);
  PlantStream(kNested, 0, 0, 7, 99);
  ser::BitStreamReadBitStream(kStream, kNested);
  EXPECT_EQ(ReadU8(kStream + kError), 1u);
  EXPECT_EQ(ReadU32(kNested + kBitCount), 0u);
}

// Storage that holds old bytes: a byte the writers start is clean (a bit run's last bits, single
// bits, the low part of a split byte), a byte they continue keeps its bits, and bytes past the
// end are left alone. With room in place and with growth on every step.
TEST_F(OnlineBitsReviewTest, NewBytesStartCleanOverOldStorage) {
  for (uint32_t capacity : {64u, 1u}) {
    SCOPED_TRACE(capacity);
    // Storage of the pools (a 1,024-byte block), every byte of it old.
    so::PooledBufferCreate(kBuffer, capacity);
    PlantBytes(ReadU32(kBuffer + kPooledBufferData), Bytes(1024, 0xFF));
    PlantStream(kStream, kBuffer, 0, 7, 0);
    PlantU8(kSource, 0xA0);
    PlantU8(kSource + 1, 0x0F);
    PlantU16(kSource + 2, 0x1234);
    ser::BitStreamWriteBits(kStream, kSource, 3);      // 101
    ser::BitStreamWriteBits(kStream, kSource + 1, 8);  // 00001111
    ser::BitStreamWrite(kStream, kSource + 2, 2, 1);   // 34 then 12
    ExpectCursor(kStream, 3, 4, 27);
    EXPECT_EQ(ReadU32(kBuffer + kPooledBufferSize), 4u);
    EXPECT_EQ(ReadBytes(ReadU32(kBuffer + kPooledBufferData), 4), (Bytes{0xA1, 0xE6, 0x82, 0x40}));
    // Five bits more from the top of E8: 11101, the byte continued; then a bit at the aligned
    // cursor starts a clean byte, and the byte after it keeps what it held.
    PlantU8(kSource + 4, 0xE8);
    ser::BitStreamWriteBits(kStream, kSource + 4, 5);
    uint32_t data = ReadU32(kBuffer + kPooledBufferData);
    EXPECT_EQ(ReadU8(data + 3), 0x5Du);
    ser::BitStreamReserveAtEnd(kStream, 16);
    data = ReadU32(kBuffer + kPooledBufferData);
    PlantU8(data + 4, 0xFF);
    PlantU8(data + 5, 0xFF);
    ser::BitStreamAppendBit(kStream, false);
    EXPECT_EQ(ReadU8(data + 4), 0x00u);
    EXPECT_EQ(ReadU8(data + 5), 0xFFu);
    EXPECT_EQ(ReadU32(kBuffer + kPooledBufferSize), 5u);
    so::PooledBufferDestroy(kBuffer);
  }
  // The readers' last bits come back with their low bits 0, whatever the byte holds below them.
  PlantPooledBuffer(kBuffer, kData, 3, 3, Bytes{0xA5, 0xFF, 0xFF});
  core::BitReaderInit(kStream, kBuffer);
  PlantU16(kOut, 0xEEEE);
  ser::BitStreamReadBits(kStream, kOut, 12);
  EXPECT_EQ(ReadBytes(kOut, 2), (Bytes{0xA5, 0xF0}));
  ser::BitStreamReadBits(kStream, kOut + 2, 3);  // unaligned: bits 4 to 6 of the second byte
  EXPECT_EQ(ReadU8(kOut + 2), 0xE0u);
  ExpectCursor(kStream, 1, 0, 24);
}

}  // namespace
