// The bit stream: construction, the bit, byte, bit-run and element writers, the readers and the
// byte blocks; golden bytes at aligned and unaligned cursors, short reads and forged counts.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_allocation_hooks.h"
#include "game/online_fixture.h"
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

constexpr uint32_t kStream = 0x82600000;  // bit streams (20 bytes)
constexpr uint32_t kOther = 0x82600040;
constexpr uint32_t kBuffer = 0x82600080;  // planted buffers (20 bytes)
constexpr uint32_t kBufferB = 0x826000C0;
constexpr uint32_t kSource = 0x82601000;
constexpr uint32_t kOut = 0x82602000;
constexpr uint32_t kData = 0x82603000;

// Stream fields: error flag +0, buffer +4, byte position +8, bit index +12, bit count +16.
constexpr uint32_t kError = 0, kStreamBuffer = 4, kBytePosition = 8, kBitIndex = 12, kBitCount = 16;
// Buffer fields: count +4, data +8, size +12, capacity +16.

class OnlineBitsTest : public OnlineTest {
 protected:
  uint32_t BufferOf(uint32_t stream) const { return ReadU32(stream + kStreamBuffer); }
  uint32_t Size(uint32_t stream) const { return ReadU32(BufferOf(stream) + kPooledBufferSize); }
  uint32_t Capacity(uint32_t stream) const {
    return ReadU32(BufferOf(stream) + kPooledBufferCapacity);
  }
  std::vector<uint8_t> Written(uint32_t stream) const {
    return ReadBytes(ReadU32(BufferOf(stream) + kPooledBufferData), Size(stream));
  }
  void ExpectCursor(uint32_t stream, uint32_t position, uint32_t index, uint32_t count) {
    EXPECT_EQ(ReadU32(stream + kBytePosition), position);
    EXPECT_EQ(ReadU32(stream + kBitIndex), index);
    EXPECT_EQ(ReadU32(stream + kBitCount), count);
  }
  void Rewind(uint32_t stream) {
    PlantU32(stream + kBytePosition, 0);
    PlantU32(stream + kBitIndex, 7);
  }
  // A reader (count 8 x size) over planted bytes in a planted buffer of capacity 64.
  void PlantReader(uint32_t stream, const std::vector<uint8_t>& bytes) {
    PlantPooledBuffer(kBuffer, kData, static_cast<uint32_t>(bytes.size()), 64, bytes);
    core::BitReaderInit(stream, kBuffer);
  }
  // A writer over a buffer of the pools with the given capacity, the cursor at the end of
  // `count` bits already written.
  void PlantWriter(uint32_t stream, uint32_t capacity, uint32_t count) {
    so::PooledBufferCreate(kBufferB, capacity);
    PlantU8(stream + kError, 0);
    PlantU32(stream + kStreamBuffer, kBufferB);
    PlantU32(stream + kBytePosition, count / 8);
    PlantU32(stream + kBitIndex, 7 - count % 8);
    PlantU32(stream + kBitCount, count);
    PlantU32(kBufferB + kPooledBufferSize, (count + 7) / 8);
  }
};

using Bytes = std::vector<uint8_t>;

TEST_F(OnlineBitsTest, ANewStreamIsEmptyOverABufferOfCapacity1024) {
  PlantU8(kStream, 0xEE);
  EXPECT_EQ(ser::BitStreamInit(kStream), kStream);
  EXPECT_EQ(ReadU8(kStream + kError), 0u);
  ExpectCursor(kStream, 0, 7, 0);
  ASSERT_NE(BufferOf(kStream), 0u);
  EXPECT_EQ(Size(kStream), 0u);
  EXPECT_EQ(Capacity(kStream), 1024u);
  EXPECT_EQ(ReferenceCount(BufferOf(kStream)), 1u);
  EXPECT_EQ(ReadU32(BufferOf(kStream)), so::PooledBufferTable());
  tavo::online::foundation::RefCountedReleaseCall(BufferOf(kStream));
}

TEST_F(OnlineBitsTest, SingleBitsFillEachByteFromTheTop) {
  ser::BitStreamInit(kStream);
  ser::BitStreamWriteBit(kStream, true);
  ser::BitStreamWriteBit(kStream, false);
  ser::BitStreamWriteBit(kStream, true);
  EXPECT_EQ(Written(kStream), (Bytes{0xA0}));
  ExpectCursor(kStream, 0, 4, 3);

  ser::BitStreamInit(kOther);
  for (int i = 0; i < 8; ++i)
    ser::BitStreamAppendBit(kOther, true);
  EXPECT_EQ(Written(kOther), (Bytes{0xFF}));
  ExpectCursor(kOther, 1, 7, 8);
  // A bit at an aligned cursor starts a clean byte.
  PlantU8(ReadU32(BufferOf(kOther) + kPooledBufferData) + 1, 0x5A);
  ser::BitStreamWriteBit(kOther, false);
  EXPECT_EQ(Written(kOther), (Bytes{0xFF, 0x00}));
  ExpectCursor(kOther, 1, 6, 9);
}

TEST_F(OnlineBitsTest, AByteAtAnUnalignedCursorIsSplitOverTwoBytes) {
  ser::BitStreamInit(kStream);
  for (bool bit : {true, false, true, false})
    ser::BitStreamWriteBit(kStream, bit);
  PlantU8(ReadU32(BufferOf(kStream) + kPooledBufferData) + 1, 0x33);  // overwritten, not ORed
  ser::BitStreamWriteByte(kStream, 0xFF);
  EXPECT_EQ(Written(kStream), (Bytes{0xAF, 0xF0}));
  ExpectCursor(kStream, 1, 3, 12);
  ser::BitStreamInit(kOther);
  ser::BitStreamWriteByte(kOther, 0x5C);  // aligned: stored as it is
  EXPECT_EQ(Written(kOther), (Bytes{0x5C}));
  ExpectCursor(kOther, 1, 7, 8);
}

TEST_F(OnlineBitsTest, ElementsGoLeastSignificantByteFirstWithNoAlignment) {
  ser::BitStreamInit(kStream);
  PlantU8(kSource, 0xA0);
  ser::BitStreamWriteBits(kStream, kSource, 3);  // bits 1, 0, 1
  EXPECT_EQ(Written(kStream), (Bytes{0xA0}));
  ExpectCursor(kStream, 0, 4, 3);
  PlantU16(kSource, 0x1234);
  ser::BitStreamWrite(kStream, kSource, 2, 1);
  EXPECT_EQ(Written(kStream), (Bytes{0xA6, 0x82, 0x40}));
  ExpectCursor(kStream, 2, 4, 19);

  ser::BitStreamInit(kOther);
  PlantU32(kSource, 0x11223344);
  ser::BitStreamWrite(kOther, kSource, 4, 1);
  EXPECT_EQ(Written(kOther), (Bytes{0x44, 0x33, 0x22, 0x11}));
  ExpectCursor(kOther, 4, 7, 32);
  // A size of 0 or less writes nothing.
  ser::BitStreamWrite(kOther, kSource, 0, 5);
  ser::BitStreamWrite(kOther, kSource, -4, 5);
  ExpectCursor(kOther, 4, 7, 32);

  // Reading back: three bits, then the element.
  Rewind(kStream);
  ser::BitStreamReadBits(kStream, kOut, 3);
  EXPECT_EQ(ReadU8(kOut), 0xA0u);
  PlantU16(kOut, 0);
  ser::BitStreamRead(kStream, kOut, 2, 1);
  EXPECT_EQ(ReadU16(kOut), 0x1234u);
  EXPECT_EQ(ReadU8(kStream + kError), 0u);
  ExpectCursor(kStream, 2, 4, 19);
}

TEST_F(OnlineBitsTest, SixtyFourBitValuesAtAlignedAndUnalignedCursors) {
  struct Case {
    uint32_t lead_bits;
    Bytes expected;
  };
  const Case cases[] = {
      {0, {0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01}},
      // One 1 bit first: every byte shifted right by one, its low bit starting the next.
      {1, {0x84, 0x03, 0x83, 0x02, 0x82, 0x01, 0x81, 0x00, 0x80}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lead_bits);
    ser::BitStreamInit(kStream);
    for (uint32_t i = 0; i < c.lead_bits; ++i)
      ser::BitStreamAppendBit(kStream, true);
    PlantU64(kSource, 0x0102030405060708ull);
    EXPECT_EQ(ser::BitStreamWriteUInt64(kStream, kSource), kStream);
    EXPECT_EQ(Written(kStream), c.expected);
    EXPECT_EQ(ReadU32(kStream + kBitCount), 64 + c.lead_bits);
    Rewind(kStream);
    PlantU8(kOut, 0);
    for (uint32_t i = 0; i < c.lead_bits; ++i)
      ser::BitStreamReadBit(kStream, kOut);
    EXPECT_EQ(ReadU8(kOut), c.lead_bits);
    PlantU64(kOut + 8, 0);
    ser::BitStreamRead(kStream, kOut + 8, 8, 1);
    EXPECT_EQ(ReadU64(kOut + 8), 0x0102030405060708ull);
    EXPECT_EQ(ReadU8(kStream + kError), 0u);
  }
  // Two values at once.
  ser::BitStreamInit(kOther);
  PlantU64(kSource, 0xAABBCCDDEEFF0011ull);
  PlantU64(kSource + 8, 0x2233445566778899ull);
  ser::BitStreamWriteUInt64s(kOther, kSource, 2);
  EXPECT_EQ(Written(kOther), (Bytes{0x11, 0x00, 0xFF, 0xEE, 0xDD, 0xCC, 0xBB, 0xAA, 0x99, 0x88,
                                    0x77, 0x66, 0x55, 0x44, 0x33, 0x22}));
}

TEST_F(OnlineBitsTest, BitRunsAtAnUnalignedCursorGoThroughTheByteWriter) {
  ser::BitStreamInit(kStream);
  ser::BitStreamAppendBit(kStream, false);
  PlantBytes(kSource, Bytes{0xFF, 0x81, 0xC0});
  ser::BitStreamWriteBits(kStream, kSource, 18);  // two bytes and the bits 1, 1
  EXPECT_EQ(Written(kStream), (Bytes{0x7F, 0xC0, 0xE0}));
  ExpectCursor(kStream, 2, 4, 19);
  // A count of 0 moves the cursor to the end and writes nothing.
  PlantU32(kStream + kBytePosition, 0);
  PlantU32(kStream + kBitIndex, 7);
  ser::BitStreamWriteBits(kStream, kSource, 0);
  ExpectCursor(kStream, 2, 4, 19);
  EXPECT_EQ(Size(kStream), 3u);
}

TEST_F(OnlineBitsTest, ReadingBitsAndBytesStopsAtTheBitCount) {
  PlantReader(kStream, {0x80});
  EXPECT_EQ(ReadU32(kStream + kBitCount), 8u);
  std::vector<uint8_t> bits;
  for (int i = 0; i < 8; ++i) {
    PlantU8(kOut, 0xEE);
    ser::BitStreamReadBit(kStream, kOut);
    bits.push_back(ReadU8(kOut));
  }
  EXPECT_EQ(bits, (Bytes{1, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(ReadU8(kStream + kError), 0u);
  PlantU8(kOut, 0xEE);
  ser::BitStreamReadBit(kStream, kOut);
  EXPECT_EQ(ReadU8(kStream + kError), 1u);
  EXPECT_EQ(ReadU8(kOut), 0xEEu);
  ExpectCursor(kStream, 1, 7, 8);
  EXPECT_EQ(ReadU32(kBuffer + kPooledBufferSize), 1u);  // a read never grows the buffer

  PlantReader(kOther, {0xC3});
  PlantU16(kOut, 0xEEEE);
  ser::BitStreamReadBits(kOther, kOut, 12);
  EXPECT_EQ(ReadU8(kOther + kError), 1u);
  EXPECT_EQ(ReadU16(kOut), 0xEEEEu);
  ExpectCursor(kOther, 0, 7, 8);
  // A smaller read after a failed larger one still succeeds.
  ser::BitStreamReadByte(kOther, kOut);
  EXPECT_EQ(ReadU8(kOut), 0xC3u);
  ExpectCursor(kOther, 1, 7, 8);
}

TEST_F(OnlineBitsTest, TheByteReaderCombinesTwoBytesAtAnUnalignedCursor) {
  PlantReader(kStream, {0xA5, 0xF0});
  ser::BitStreamReadByte(kStream, kOut);  // aligned: the byte itself
  EXPECT_EQ(ReadU8(kOut), 0xA5u);
  PlantReader(kStream, {0xA5, 0xF0});
  PlantU32(kStream + kBitIndex, 3);  // four bits in
  ser::BitStreamReadByte(kStream, kOut);
  EXPECT_EQ(ReadU8(kOut), 0x5Fu);
  ExpectCursor(kStream, 1, 3, 16);
  // Four bits left: the error flag, nothing read, the cursor kept.
  PlantU8(kOut, 0xEE);
  ser::BitStreamReadByte(kStream, kOut);
  EXPECT_EQ(ReadU8(kStream + kError), 1u);
  EXPECT_EQ(ReadU8(kOut), 0xEEu);
  ExpectCursor(kStream, 1, 3, 16);
}

TEST_F(OnlineBitsTest, ABitRunAtAnAlignedCursorCopiesWholeBytesThenPacksTheRest) {
  PlantReader(kStream, {0xA5, 0xF0});
  PlantU16(kOut, 0xEEEE);
  ser::BitStreamReadBits(kStream, kOut, 12);
  EXPECT_EQ(ReadBytes(kOut, 2), (Bytes{0xA5, 0xF0}));
  ExpectCursor(kStream, 1, 3, 16);
  EXPECT_EQ(ReadU8(kStream + kError), 0u);
  // Unaligned, one bit in: the byte through the byte reader, then the bits 1, 0, 0 packed from
  // the top.
  PlantReader(kOther, {0x7F, 0xC0, 0xE0});
  PlantU32(kOther + kBitIndex, 6);
  PlantU32(kOut, 0xEEEEEEEE);
  ser::BitStreamReadBits(kOther, kOut, 11);
  EXPECT_EQ(ReadBytes(kOut, 3), (Bytes{0xFF, 0x80, 0xEE}));
  ExpectCursor(kOther, 1, 3, 24);
}

TEST_F(OnlineBitsTest, ElementReadsSkipBytesThatAreNotThere) {
  // Three bytes: a 32-bit element reads its three and fails on the fourth.
  PlantReader(kStream, {0x44, 0x33, 0x22});
  PlantU32(kOut, 0xEEEEEEEE);
  ser::BitStreamRead(kStream, kOut, 4, 1);
  EXPECT_EQ(ReadU8(kStream + kError), 1u);
  EXPECT_EQ(ReadU32(kOut), 0xEE223344u);
  ExpectCursor(kStream, 3, 7, 24);
  // A bit count above what the buffer holds: the aligned byte past the size is reported.
  PlantReader(kOther, {0x01});
  PlantU32(kOther + kBitCount, 16);
  tavo::online::serialisation::ClearSystemError();
  PlantU16(kOut, 0xEEEE);
  ser::BitStreamRead(kOther, kOut, 2, 1);
  EXPECT_EQ(ReadU16(kOut), 0xEE01u);
  EXPECT_EQ(ser::GetLastSystemError(), ser::kSystemErrorReadPastEnd);
  EXPECT_EQ(ReadU32(kBuffer + kPooledBufferSize), 1u);
}

TEST_F(OnlineBitsTest, BoundTestsDoNotWrapIn32Bits) {
  // Byte position 0x20000000: its bit offset 2^32 wraps to 0 in 32 bits, below the count 16.
  PlantReader(kStream, {0x12, 0x34});
  PlantU32(kStream + kBytePosition, 0x20000000);
  PlantU8(kOut, 0xEE);
  ser::BitStreamReadBit(kStream, kOut);
  ser::BitStreamReadByte(kStream, kOut);
  ser::BitStreamReadBits(kStream, kOut, 8);
  ser::BitStreamRead(kStream, kOut, 1, 1);
  EXPECT_EQ(ReadU8(kStream + kError), 1u);
  EXPECT_EQ(ReadU8(kOut), 0xEEu);
  // A count near 2^32: position + count wraps below the bit count in 32 bits.
  PlantReader(kOther, {0x12, 0x34});
  PlantU32(kOther + kBitIndex, 6);
  ser::BitStreamReadBits(kOther, kOut, 0xFFFFFFFF);
  EXPECT_EQ(ReadU8(kOther + kError), 1u);
  ExpectCursor(kOther, 0, 6, 16);
  ser::BitStreamRead(kOther, kOut, 0x40000000, 4);  // 2^32 bytes: refused
  EXPECT_EQ(ReadU8(kOut), 0xEEu);
}

TEST_F(OnlineBitsTest, ReservingAtTheEndGrowsTheCapacityByHalf) {
  PlantWriter(kStream, 2, 13);
  ser::BitStreamReserveAtEnd(kStream, 3);
  ExpectCursor(kStream, 1, 2, 13);
  EXPECT_EQ(Capacity(kStream), 3u);
  PlantWriter(kStream, 8, 13);
  PlantU32(kStream + kBytePosition, 0);
  ser::BitStreamReserveAtEnd(kStream, 3);
  ExpectCursor(kStream, 1, 2, 13);
  EXPECT_EQ(Capacity(kStream), 8u);
  // One bit at bit count 15 needs a third byte.
  PlantWriter(kStream, 2, 15);
  ser::BitStreamAppendBit(kStream, true);
  EXPECT_EQ(Capacity(kStream), 3u);
  ExpectCursor(kStream, 2, 7, 16);
  EXPECT_EQ(Size(kStream), 2u);
  // Half again when that is more than the bytes asked for.
  PlantWriter(kStream, 10, 80);
  ser::BitStreamReserveAtEnd(kStream, 1);
  EXPECT_EQ(Capacity(kStream), 15u);
}

TEST_F(OnlineBitsTest, WritesBeyondTheCapacityGrowTheBuffer) {
  PlantWriter(kStream, 1, 0);
  for (uint32_t i = 0; i < 40; ++i) {
    PlantU32(kSource, 0xA5000000u | i);
    ser::BitStreamAppendBit(kStream, (i & 1) != 0);
    ser::BitStreamWrite(kStream, kSource, 4, 1);
  }
  EXPECT_EQ(ReadU32(kStream + kBitCount), 40u * 33u);
  EXPECT_EQ(Size(kStream), (40u * 33u + 7) / 8);
  EXPECT_GE(Capacity(kStream), Size(kStream));
  Rewind(kStream);
  for (uint32_t i = 0; i < 40; ++i) {
    ser::BitStreamReadBit(kStream, kOut);
    EXPECT_EQ(ReadU8(kOut), i & 1);
    ser::BitStreamRead(kStream, kOut + 4, 4, 1);
    EXPECT_EQ(ReadU32(kOut + 4), 0xA5000000u | i);
  }
  EXPECT_EQ(ReadU8(kStream + kError), 0u);
}

TEST_F(OnlineBitsTest, ByteBlocksAreACountThenTheBytes) {
  PlantPooledBuffer(kBuffer, kData, 0, 16);
  ser::BitStreamInit(kStream);
  EXPECT_EQ(ser::BitStreamWriteBuffer(kStream, kBuffer), kStream);
  EXPECT_EQ(Written(kStream), (Bytes{0, 0, 0, 0}));
  ExpectCursor(kStream, 4, 7, 32);

  PlantPooledBuffer(kBuffer, kData, 1, 16, Bytes{0xAB});
  ser::BitStreamInit(kStream);
  ser::BitStreamWriteBuffer(kStream, kBuffer);
  EXPECT_EQ(Written(kStream), (Bytes{0x01, 0x00, 0x00, 0x00, 0xAB}));

  // After one bit: no padding.
  ser::BitStreamInit(kOther);
  ser::BitStreamAppendBit(kOther, true);
  ser::BitStreamWriteBuffer(kOther, kBuffer);
  EXPECT_EQ(Written(kOther), (Bytes{0x80, 0x80, 0x00, 0x00, 0x55, 0x80}));
  EXPECT_EQ(ReadU32(kOther + kBitCount), 41u);
  Rewind(kOther);
  ser::BitStreamReadBit(kOther, kOut);
  EXPECT_EQ(ReadU8(kOut), 1u);
  so::PooledBufferCreate(kBufferB, 0);
  ser::BitStreamReadBuffer(kOther, kBufferB);
  EXPECT_EQ(ReadU32(kBufferB + kPooledBufferSize), 1u);
  EXPECT_EQ(ReadU32(kBufferB + kPooledBufferCapacity), 1u);
  EXPECT_EQ(ReadU8(ReadU32(kBufferB + kPooledBufferData)), 0xABu);
  EXPECT_EQ(ReadU8(kOther + kError), 0u);
}

TEST_F(OnlineBitsTest, ACountOf0EmptiesTheBufferAndKeepsItsCapacity) {
  PlantReader(kStream, {0, 0, 0, 0});
  so::PooledBufferCreate(kBufferB, 16);
  PlantU32(kBufferB + kPooledBufferSize, 9);
  ser::BitStreamReadBuffer(kStream, kBufferB);
  EXPECT_EQ(ReadU32(kBufferB + kPooledBufferSize), 0u);
  EXPECT_EQ(ReadU32(kBufferB + kPooledBufferCapacity), 16u);
  EXPECT_EQ(ReadU8(kStream + kError), 0u);
}

TEST_F(OnlineBitsTest, ACountBeyondTheBytesLeftTakesNoStorage) {
  struct Case {
    const char* what;
    Bytes wire;
  };
  const Case cases[] = {
      {"one byte short", {0x03, 0x00, 0x00, 0x00, 0xAA, 0xBB}},
      {"count x 8 wraps to 8", {0x01, 0x00, 0x00, 0x20, 0xAA}},
      {"all ones", {0xFF, 0xFF, 0xFF, 0xFF, 0xAA}},
      {"the count itself short", {0x01, 0x00}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlantReader(kStream, c.wire);
    so::PooledBufferCreate(kBufferB, 4);
    PlantU32(kBufferB + kPooledBufferSize, 2);
    ser::BitStreamReadBuffer(kStream, kBufferB);
    EXPECT_EQ(ReadU8(kStream + kError), 1u);
    EXPECT_EQ(ReadU32(kBufferB + kPooledBufferSize), 2u);
    EXPECT_EQ(ReadU32(kBufferB + kPooledBufferCapacity), 4u);
    so::PooledBufferDestroy(kBufferB);
  }
  // A stream whose error flag is already set reads no block.
  PlantReader(kStream, {0x01, 0x00, 0x00, 0x00, 0xAA});
  PlantU8(kStream + kError, 1);
  so::PooledBufferCreate(kBufferB, 4);
  ser::BitStreamReadBuffer(kStream, kBufferB);
  EXPECT_EQ(ReadU32(kBufferB + kPooledBufferSize), 0u);
  EXPECT_EQ(ReadU32(kStream + kBytePosition), 4u);
}

TEST_F(OnlineBitsTest, ANestedStreamCoversItsBlockAndStandsAtItsStart) {
  PlantReader(kStream, {0x02, 0x00, 0x00, 0x00, 0xA5, 0xF0});
  ser::BitStreamInit(kOther);
  EXPECT_EQ(ser::BitStreamReadBitStream(kStream, kOther), kStream);
  ExpectCursor(kOther, 0, 7, 16);
  EXPECT_EQ(Written(kOther), (Bytes{0xA5, 0xF0}));
  ser::BitStreamReadByte(kOther, kOut);
  EXPECT_EQ(ReadU8(kOut), 0xA5u);
  // A failed block still sets the bit count from the buffer it left.
  PlantReader(kStream, {0x09, 0x00});
  ser::BitStreamReadBitStream(kStream, kOther);
  EXPECT_EQ(ReadU32(kOther + kBitCount), 16u);
  EXPECT_EQ(ReadU8(kStream + kError), 1u);
}

// Entries 760 to 767 of the core runtime's block belong to no group: the tests' doubles.
constexpr uint32_t kAllocHook = tavo::online::MethodBlockOf(43).Address(760);
constexpr uint32_t kReleaseHook = kAllocHook + 4;

class OnlineBitsNoMemoryTest : public FrameworkHooksTest {
 protected:
  void SetUp() override {
    FrameworkHooksTest::SetUp();
    RegisterHooks(kAllocHook, kReleaseHook);
    InstallHooks();
  }
};

TEST_F(OnlineBitsNoMemoryTest, WithNoObjectBlockTheStreamHasNoBufferAndStoresNothing) {
  refuse_ = true;
  EXPECT_EQ(ser::BitStreamInit(kStream), kStream);
  EXPECT_EQ(ReadU32(kStream + kStreamBuffer), 0u);
  EXPECT_EQ(ReadU8(kStream + kError), 0u);
  EXPECT_EQ(ReadU32(kStream + kBitIndex), 7u);
  ser::BitStreamAppendBit(kStream, true);
  PlantU32(kSource, 7);
  ser::BitStreamWrite(kStream, kSource, 4, 1);
  EXPECT_EQ(ReadU32(kStream + kBitCount), 0u);
  EXPECT_EQ(ReadU8(kStream + kError), 1u);
  refuse_ = false;
}

TEST_F(OnlineBitsNoMemoryTest, WithNoStorageBlockTheBufferHasCapacity0AndWritesFail) {
  // The object pool has its chunk; the storage pool gets none.
  so::PooledBufferObjectFree(so::PooledBufferObjectAlloc());
  refuse_ = true;
  ser::BitStreamInit(kStream);
  const uint32_t buffer = ReadU32(kStream + kStreamBuffer);
  ASSERT_NE(buffer, 0u);
  EXPECT_EQ(ReadU32(buffer + kPooledBufferCapacity), 0u);
  EXPECT_EQ(ReadU32(buffer + kPooledBufferData), 0u);
  ser::BitStreamWriteByte(kStream, 0x12);
  ser::BitStreamAppendBit(kStream, true);
  EXPECT_EQ(ReadU32(kStream + kBitCount), 0u);
  EXPECT_EQ(ReadU8(kStream + kError), 1u);
  refuse_ = false;
  tavo::online::foundation::RefCountedReleaseCall(buffer);
}

}  // namespace
