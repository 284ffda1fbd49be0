// The byte buffer's and its cursors' accessors: size cuts, bound tests, moves, comparisons, the
// message checksum, byte swaps and the highest set bit.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_fixture.h"
#include "game/online_pooled_buffer.h"
#include "online/foundation/buffers/accessors.h"
#include "online/protocol_types/fields/field_codecs.h"

namespace {

namespace fn = tavo::online::foundation;

constexpr uint32_t kBufferA = 0x82600000;
constexpr uint32_t kBufferB = 0x82600040;
constexpr uint32_t kStreamA = 0x82600080;  // byte cursors (12 bytes)
constexpr uint32_t kStreamB = 0x826000A0;
constexpr uint32_t kBits = 0x826000C0;  // a bit cursor (20 bytes)
constexpr uint32_t kDataA = 0x82601000;
constexpr uint32_t kDataB = 0x82602000;
constexpr uint32_t kValue = 0x82603000;

// Byte cursor fields: error flag, buffer, position. Bit cursor: error, buffer, byte position,
// bit index, bit limit.
constexpr uint32_t kError = 0, kBuffer = 4, kPosition = 8;
constexpr uint32_t kBytePosition = 8, kBitIndex = 12, kBitLimit = 16;

class BufferAccessorsTest : public OnlineTest {
 protected:
  void PlantStream(uint32_t stream, uint32_t buffer, uint32_t position, uint8_t error = 0) {
    PlantU8(stream + kError, error);
    PlantU32(stream + kBuffer, buffer);
    PlantU32(stream + kPosition, position);
  }
};

TEST_F(BufferAccessorsTest, SizeQueriesCutASizeAboveTheCapacityAndStoreIt) {
  PlantPooledBuffer(kBufferA, kDataA, 40, 16);
  EXPECT_EQ(fn::PooledBufferCapacity(kBufferA), 16u);
  EXPECT_EQ(fn::PooledBufferSize(kBufferA), 16u);
  EXPECT_EQ(ReadU32(kBufferA + kPooledBufferSize), 16u);
  EXPECT_EQ(fn::PooledBufferDropLast(kBufferA), 15u);
  EXPECT_EQ(ReadU32(kBufferA + kPooledBufferSize), 15u);
  fn::PooledBufferSetSize(kBufferA, 99);  // unchecked
  EXPECT_EQ(ReadU32(kBufferA + kPooledBufferSize), 99u);
  EXPECT_EQ(fn::PooledBufferDropLast(kBufferA), 15u);  // cut to 16 first
  fn::PooledBufferClear(kBufferA);
  EXPECT_EQ(fn::PooledBufferSize(kBufferA), 0u);
  // An empty buffer has no last byte to drop: it stays empty.
  EXPECT_EQ(fn::PooledBufferDropLast(kBufferA), 0u);
  EXPECT_EQ(ReadU32(kBufferA + kPooledBufferSize), 0u);
  EXPECT_EQ(fn::PooledBufferSize(kBufferA), 0u);
  EXPECT_EQ(fn::PooledBufferData(kBufferA), kDataA);
  EXPECT_EQ(fn::PooledBufferDataAt(kBufferA, 0x30), kDataA + 0x30);
}

TEST_F(BufferAccessorsTest, MessageChecksumAddsLittleEndianGroupsThenTheTailToTheSeed) {
  struct Case {
    std::vector<uint8_t> bytes;
    uint8_t seed;
    uint8_t expected;
  };
  const Case cases[] = {
      {{0x01, 0x02, 0x03, 0x04, 0x05}, 0, 15},
      {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 0, 0xFB},
      {{}, 0x5A, 0x5A},                        // an empty range gives the seed
      {{0x10, 0x20, 0x30}, 0x01, 0x61},        // tail bytes only: seed + bytes
      {{0x01, 0x02, 0x03, 0x04}, 0x80, 0x8A},  // the seed is added to the group sum's bytes
      // 0xFFFFFFFF + 1 carries out of every lane: the sum is 0 (a plain byte sum gives 0xFD).
      {{0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x00, 0x00, 0x00}, 0, 0x00},
      // Carries between lanes stay in the sum: 0x000000FF + 0x00000001 = 0x00000100.
      {{0xFF, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00}, 0, 0x01},
  };
  for (const Case& c : cases) {
    PlantPooledBuffer(kBufferA, kDataA, static_cast<uint32_t>(c.bytes.size()), 64, c.bytes);
    EXPECT_EQ(fn::PooledBufferChecksum(kBufferA, static_cast<uint32_t>(c.bytes.size()), c.seed),
              c.expected)
        << c.bytes.size() << " bytes, seed " << int{c.seed};
  }
}

TEST_F(BufferAccessorsTest, ChecksumLengthIsBoundedByTheBuffersBytes) {
  const std::vector<uint8_t> bytes{0x01, 0x02, 0x03, 0x04, 0x05, 0x77, 0x77, 0x77};
  PlantPooledBuffer(kBufferA, kDataA, 5, 64, bytes);  // three bytes beyond the size
  EXPECT_EQ(fn::PooledBufferChecksum(kBufferA, 8, 0), 15u);
  EXPECT_EQ(fn::PooledBufferChecksum(kBufferA, 0xFFFFFFFF, 0), 15u);
  EXPECT_EQ(fn::PooledBufferChecksum(kBufferA, 4, 0), 10u);
}

TEST_F(BufferAccessorsTest, BuffersCompareBySizeAndBytes) {
  const std::vector<uint8_t> bytes{1, 2, 3, 4, 5};
  PlantPooledBuffer(kBufferA, kDataA, 5, 8, bytes);
  PlantPooledBuffer(kBufferB, kDataB, 5, 64, bytes);
  EXPECT_TRUE(fn::PooledBufferEquals(kBufferA, kBufferB));  // capacities take no part
  PlantU8(kDataB + 4, 6);
  EXPECT_FALSE(fn::PooledBufferEquals(kBufferA, kBufferB));
  PlantU8(kDataB + 4, 5);
  PlantU32(kBufferB + kPooledBufferSize, 4);
  EXPECT_FALSE(fn::PooledBufferEquals(kBufferA, kBufferB));
  PlantU32(kBufferA + kPooledBufferSize, 0);
  PlantU32(kBufferB + kPooledBufferSize, 0);
  EXPECT_TRUE(fn::PooledBufferEquals(kBufferA, kBufferB));  // two empty buffers
  // Equal stored sizes above a capacity: only the bytes inside both capacities are compared.
  PlantU32(kBufferA + kPooledBufferSize, 0x10000000);
  PlantU32(kBufferB + kPooledBufferSize, 0x10000000);
  EXPECT_TRUE(fn::PooledBufferEquals(kBufferA, kBufferB));
  EXPECT_EQ(ReadU32(kBufferA + kPooledBufferSize), 0x10000000u);  // not cut
}

TEST_F(BufferAccessorsTest, TheReadGuardSetsTheErrorFlagAndKeepsThePosition) {
  PlantPooledBuffer(kBufferA, kDataA, 10, 16);
  struct Case {
    uint32_t position;
    uint32_t n;
    bool ok;
  };
  const Case cases[] = {
      {0, 10, true},          {0, 11, false},    {6, 4, true},
      {6, 5, false},          {10, 0, true},      // nothing asked at the end
      {11, 0, false},         {12, 1000, false},  // a position past the size has nothing to read
      {0xFFFFFFFF, 2, false},
  };
  for (const Case& c : cases) {
    PlantStream(kStreamA, kBufferA, c.position);
    EXPECT_EQ(fn::MessageStreamRequireBytes(kStreamA, c.n), c.ok) << c.position << " " << c.n;
    EXPECT_EQ(ReadU8(kStreamA + kError), c.ok ? 0u : 1u);
    EXPECT_EQ(ReadU32(kStreamA + kPosition), c.position);
  }
  // A size stored above the capacity: the bytes past the capacity were never the buffer's.
  PlantPooledBuffer(kBufferB, kDataB, 40, 16);
  PlantStream(kStreamB, kBufferB, 10);
  EXPECT_TRUE(fn::MessageStreamRequireBytes(kStreamB, 6));
  EXPECT_FALSE(fn::MessageStreamRequireBytes(kStreamB, 7));
  EXPECT_EQ(ReadU8(kStreamB + kError), 1u);
  PlantStream(kStreamB, kBufferB, 20);
  EXPECT_FALSE(fn::MessageStreamRequireBytes(kStreamB, 1));
  EXPECT_EQ(ReadU32(kBufferB + kPooledBufferSize), 40u);  // the guard stores no cut
  // The flag stays until a rewind or a clear.
  PlantStream(kStreamA, kBufferA, 0, 1);
  EXPECT_TRUE(fn::MessageStreamRequireBytes(kStreamA, 1));
  EXPECT_EQ(ReadU8(kStreamA + kError), 1u);
  PlantU32(kStreamA + kPosition, 7);
  fn::MessageStreamRewind(kStreamA);
  EXPECT_EQ(ReadU8(kStreamA + kError), 0u);
  EXPECT_EQ(fn::MessageStreamGetPosition(kStreamA), 0u);
  fn::MessageStreamSetError(kStreamA);
  PlantU32(kStreamA + kPosition, 7);
  fn::MessageStreamClear(kStreamA);
  EXPECT_EQ(ReadU8(kStreamA + kError), 0u);
  EXPECT_EQ(ReadU32(kStreamA + kPosition), 0u);
  EXPECT_EQ(fn::MessageStreamSize(kStreamA), 0u);
}

TEST_F(BufferAccessorsTest, AStreamWithoutABufferFailsEveryReadWithTheErrorFlag) {
  struct Case {
    uint32_t position;
    uint32_t n;
  };
  for (const Case& c : {Case{0, 0}, Case{0, 1}, Case{0, 4}, Case{5, 2}, Case{0, 0xFFFFFFFF}}) {
    PlantStream(kStreamA, 0, c.position);
    EXPECT_FALSE(fn::MessageStreamRequireBytes(kStreamA, c.n)) << c.position << " " << c.n;
    EXPECT_EQ(ReadU8(kStreamA + kError), 1u);
    EXPECT_EQ(ReadU32(kStreamA + kPosition), c.position);
  }
  // A reader given such a stream reads nothing: a result code reads as the default failure
  // (code 0x80010001), as at the end of a short message.
  PlantStream(kStreamA, 0, 0);
  PlantU32(kValue, 0);
  tavo::online::protocol_types::ReadResultCode(kStreamA, kValue);
  EXPECT_EQ(ReadU32(kValue), 0x80010001u);
  EXPECT_EQ(ReadU8(kStreamA + kError), 1u);
}

TEST_F(BufferAccessorsTest, SeekAndSetLengthReportByResultOnly) {
  PlantPooledBuffer(kBufferA, kDataA, 20, 12);  // cut to 12 by the seek
  PlantStream(kStreamA, kBufferA, 3);
  EXPECT_TRUE(fn::MessageStreamSeek(kStreamA, 12));
  EXPECT_EQ(ReadU32(kStreamA + kPosition), 12u);
  EXPECT_EQ(ReadU32(kBufferA + kPooledBufferSize), 12u);
  EXPECT_FALSE(fn::MessageStreamSeek(kStreamA, 13));
  EXPECT_EQ(ReadU32(kStreamA + kPosition), 12u);
  EXPECT_EQ(ReadU8(kStreamA + kError), 0u);
  EXPECT_FALSE(fn::MessageStreamSetLength(kStreamA, 13));
  EXPECT_EQ(fn::MessageStreamSize(kStreamA), 12u);
  EXPECT_TRUE(fn::MessageStreamSetLength(kStreamA, 5));
  EXPECT_EQ(fn::MessageStreamSize(kStreamA), 5u);
  EXPECT_EQ(fn::MessageStreamCapacity(kStreamA), 12u);
  EXPECT_EQ(fn::MessageStreamGetBuffer(kStreamA), kBufferA);
  EXPECT_EQ(ReadU8(kStreamA + kError), 0u);
}

TEST_F(BufferAccessorsTest, StreamsCompareTheirBuffersSizesBytesAndCapacities) {
  const std::vector<uint8_t> bytes{9, 8, 7};
  PlantPooledBuffer(kBufferA, kDataA, 3, 8, bytes);
  PlantPooledBuffer(kBufferB, kDataB, 3, 8, bytes);
  PlantStream(kStreamA, kBufferA, 0);
  PlantStream(kStreamB, kBufferB, 2);  // positions take no part
  EXPECT_TRUE(fn::MessageStreamEquals(kStreamA, kStreamB));
  PlantU32(kBufferB + kPooledBufferCapacity, 9);
  EXPECT_FALSE(fn::MessageStreamEquals(kStreamA, kStreamB));
  PlantU32(kBufferB + kPooledBufferCapacity, 8);
  PlantU8(kDataB + 2, 0);
  EXPECT_FALSE(fn::MessageStreamEquals(kStreamA, kStreamB));
}

TEST_F(BufferAccessorsTest, ACopiedStreamHoldsAReferenceUntilItsResetDropsIt) {
  PlantPooledBuffer(kBufferA, kDataA, 3, 8);
  PlantStream(kStreamA, kBufferA, 2, 1);
  EXPECT_EQ(fn::MessageStreamCopyInit(kStreamB, kStreamA), kStreamB);
  EXPECT_EQ(ReadU8(kStreamB + kError), 1u);
  EXPECT_EQ(ReadU32(kStreamB + kBuffer), kBufferA);
  EXPECT_EQ(ReadU32(kStreamB + kPosition), 2u);
  EXPECT_EQ(ReferenceCount(kBufferA), 2u);
  fn::ResetHeldReference(kStreamB);
  EXPECT_EQ(ReadU32(kStreamB + kBuffer), 0u);
  EXPECT_EQ(ReferenceCount(kBufferA), 1u);
  // A stream that holds no buffer (its construction got none) is reset without a release.
  fn::ResetHeldReference(kStreamB);
  EXPECT_EQ(ReadU32(kStreamB + kBuffer), 0u);
  EXPECT_EQ(ReferenceCount(kBufferA), 1u);
}

TEST_F(BufferAccessorsTest, BitCursorPositionsCountFromTheMostSignificantBit) {
  PlantU8(kBits + kError, 1);
  PlantU32(kBits + kBytePosition, 9);
  PlantU32(kBits + kBitIndex, 0);
  PlantU32(kBits + kBitLimit, 99);
  fn::BitStreamReset(kBits);
  EXPECT_EQ(ReadU8(kBits + kError), 0u);
  EXPECT_EQ(ReadU32(kBits + kBytePosition), 0u);
  EXPECT_EQ(ReadU32(kBits + kBitIndex), 7u);
  EXPECT_EQ(fn::BitStreamBitLimit(kBits), 0u);
  EXPECT_EQ(fn::BitStreamBitPosition(kBits), 0u);

  fn::BitStreamSeekBit(kBits, 13);
  EXPECT_EQ(ReadU32(kBits + kBytePosition), 1u);
  EXPECT_EQ(ReadU32(kBits + kBitIndex), 2u);
  EXPECT_EQ(fn::BitStreamBitPosition(kBits), 13u);

  PlantU32(kBits + kBitLimit, 20);
  EXPECT_TRUE(fn::BitStreamCanRead(kBits, 7));
  EXPECT_FALSE(fn::BitStreamCanRead(kBits, 8));
  // A count whose sum with the position wraps past 2^32 is not room to read.
  EXPECT_FALSE(fn::BitStreamCanRead(kBits, 0xFFFFFFF4));
  EXPECT_FALSE(fn::BitStreamCanRead(kBits, 0xFFFFFFFF));
  fn::BitStreamSeekBit(kBits, 21);  // past the limit: nothing readable, not even zero bits
  EXPECT_FALSE(fn::BitStreamCanRead(kBits, 0));
  fn::BitStreamSetError(kBits);
  EXPECT_EQ(ReadU8(kBits + kError), 1u);
}

TEST_F(BufferAccessorsTest, SwapsReverseTheBytesInPlace) {
  PlantBytes(kValue, std::vector<uint8_t>{0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88});
  EXPECT_EQ(fn::SwapBytes16InPlace(kValue), 0x2211u);
  EXPECT_EQ(ReadBytes(kValue, 2), (std::vector<uint8_t>{0x22, 0x11}));
  EXPECT_EQ(fn::SwapBytes32InPlace(kValue), 0x44331122u);
  EXPECT_EQ(ReadBytes(kValue, 4), (std::vector<uint8_t>{0x44, 0x33, 0x11, 0x22}));
  EXPECT_EQ(fn::SwapBytes64InPlace(kValue), 0x8877665522113344ull);
  EXPECT_EQ(ReadBytes(kValue, 8),
            (std::vector<uint8_t>{0x88, 0x77, 0x66, 0x55, 0x22, 0x11, 0x33, 0x44}));
}

TEST_F(BufferAccessorsTest, HighestSetBit) {
  const std::pair<uint32_t, int32_t> cases[] = {
      {0, -1},          {1, 0},           {2, 1},           {3, 1},          {0x80, 7},
      {0x00012345, 16}, {0x7FFFFFFF, 30}, {0x80000000, 31}, {0xFFFFFFFF, 31}};
  for (const auto& [value, expected] : cases) {
    EXPECT_EQ(fn::HighestSetBit(value), expected) << std::hex << value;
  }
}

}  // namespace
