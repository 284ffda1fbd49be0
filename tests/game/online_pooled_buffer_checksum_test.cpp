// The pooled buffer's trailing check byte: the last byte, the check of a buffer that ends with
// its check byte, and appending one (the four-byte groups summed little-endian in 32 bits).
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_pooled_buffer.h"
#include "online/shared_objects/buffers/pooled_buffer.h"

namespace {

namespace so = tavo::online::shared_objects;

constexpr uint32_t kBuffer = kPbBuffer;

class OnlinePooledBufferChecksumTest : public OnlinePooledBufferTest {
 protected:
  // A buffer of `capacity` holding `bytes`, its size `size` (the byte count when not given).
  void MakeWith(uint32_t capacity, const Bytes& bytes, uint32_t size = UINT32_MAX) {
    Make(capacity, size == UINT32_MAX ? static_cast<uint32_t>(bytes.size()) : size, 0);
    if (!bytes.empty()) PlantBytes(Data(), bytes);
  }
};

TEST_F(OnlinePooledBufferChecksumTest, TheLastByteIsTheOneBeforeTheSizeCutToTheCapacity) {
  MakeWith(8, {1, 2, 3, 4, 5});
  EXPECT_EQ(so::PooledBufferLastByte(kBuffer), 5);
  so::PooledBufferDestroy(kBuffer);
  MakeWith(8, {});
  EXPECT_EQ(so::PooledBufferLastByte(kBuffer), 0);
  so::PooledBufferDestroy(kBuffer);
  MakeWith(4, {9, 8, 7, 6}, 100);  // a size above the capacity is cut and stored back
  EXPECT_EQ(so::PooledBufferLastByte(kBuffer), 6);
  EXPECT_EQ(Size(), 4u);
  so::PooledBufferDestroy(kBuffer);
  PlantPooledBuffer(kBuffer, 0, 4, 4);  // no storage
  EXPECT_EQ(so::PooledBufferLastByte(kBuffer), 0);
}

TEST_F(OnlinePooledBufferChecksumTest, AppendedCheckBytesAreTheWiresSums) {
  struct Case {
    const char* name;
    Bytes bytes;
    uint8_t seed;
    uint8_t check;
  };
  const Case cases[] = {
      // 01+02+03+04 (one group) + 05 + seed 10.
      {"a group and a byte", {1, 2, 3, 4, 5}, 0x10, 0x1F},
      // Two groups of FF: their sum wraps to FFFFFFFE, whose bytes add to 3FB.
      {"a wrapping group sum", Bytes(8, 0xFF), 0x00, 0xFB},
      {"bytes only", {0x80, 0x90, 0x01}, 0x05, 0x16},
      {"nothing but the seed", {}, 0x42, 0x42},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MakeWith(static_cast<uint32_t>(c.bytes.size()), c.bytes);
    EXPECT_TRUE(so::PooledBufferAppendChecksum(kBuffer, c.seed));
    Bytes expected = c.bytes;
    expected.push_back(c.check);
    EXPECT_EQ(Size(), expected.size());
    EXPECT_EQ(ReadBytes(Data(), expected.size()), expected);
    EXPECT_TRUE(so::PooledBufferVerifyChecksum(kBuffer, c.seed));
    EXPECT_FALSE(so::PooledBufferVerifyChecksum(kBuffer, static_cast<uint8_t>(c.seed + 1)));
    so::PooledBufferDestroy(kBuffer);
  }
}

TEST_F(OnlinePooledBufferChecksumTest, AppendingGrowsByDoublingAndCutsTheSizeFirst) {
  MakeWith(8, {1, 2, 3, 4, 5, 6, 7, 8});
  EXPECT_TRUE(so::PooledBufferAppendChecksum(kBuffer, 0));
  EXPECT_EQ(Capacity(), 16u);
  EXPECT_EQ(Size(), 9u);
  so::PooledBufferDestroy(kBuffer);
  MakeWith(0, {});
  EXPECT_TRUE(so::PooledBufferAppendChecksum(kBuffer, 7));
  EXPECT_EQ(Capacity(), 1u);
  EXPECT_EQ(ReadBytes(Data(), 1), Bytes{7});
  so::PooledBufferDestroy(kBuffer);
  // Size 50 over 4 bytes of storage: the check covers the 4 bytes and lands after them.
  MakeWith(4, {1, 2, 3, 4}, 50);
  EXPECT_TRUE(so::PooledBufferAppendChecksum(kBuffer, 0));
  EXPECT_EQ(Size(), 5u);
  EXPECT_EQ(ReadBytes(Data(), 5), (Bytes{1, 2, 3, 4, 10}));
  so::PooledBufferDestroy(kBuffer);
}

TEST_F(OnlinePooledBufferChecksumTest, ACheckOfShortOrDamagedBuffersIsFalse) {
  MakeWith(4, {});
  EXPECT_FALSE(so::PooledBufferVerifyChecksum(kBuffer, 0));
  so::PooledBufferDestroy(kBuffer);
  // One byte: true exactly when it is the seed.
  MakeWith(4, {0x33});
  EXPECT_TRUE(so::PooledBufferVerifyChecksum(kBuffer, 0x33));
  EXPECT_FALSE(so::PooledBufferVerifyChecksum(kBuffer, 0x34));
  so::PooledBufferDestroy(kBuffer);
  // A wrong check byte; the buffer is left as it was.
  MakeWith(8, {1, 2, 3, 4, 5, 0x20});
  EXPECT_FALSE(so::PooledBufferVerifyChecksum(kBuffer, 0x10));
  EXPECT_EQ(Size(), 6u);
  so::PooledBufferDestroy(kBuffer);
  PlantPooledBuffer(kBuffer, 0, 4, 4);  // no storage: nothing to check or append to
  EXPECT_FALSE(so::PooledBufferVerifyChecksum(kBuffer, 0));
  EXPECT_FALSE(so::PooledBufferAppendChecksum(kBuffer, 0));
  PlantPooledBuffer(kBuffer, kPbForeign, 4, 4);
  EXPECT_FALSE(so::PooledBufferVerifyChecksum(kBuffer, 0));
  EXPECT_FALSE(so::PooledBufferAppendChecksum(kBuffer, 0));
  EXPECT_EQ(ReadU32(kBuffer + kPooledBufferSize), 4u);
}

TEST_F(OnlinePooledBufferChecksumTest, AnAppendWithoutStorageLeavesTheBuffer) {
  MakeWith(1024, Bytes(1024, 1));
  refuse_ = true;
  EXPECT_FALSE(so::PooledBufferAppendChecksum(kBuffer, 0));
  refuse_ = false;
  EXPECT_EQ(Size(), 1024u);
  EXPECT_EQ(Capacity(), 1024u);
  so::PooledBufferDestroy(kBuffer);
}

}  // namespace
