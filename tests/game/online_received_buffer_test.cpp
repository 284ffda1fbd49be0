// Readers over a received buffer: the call message after the length word and the bit reader.
#include <cstdint>

#include <gtest/gtest.h>

#include "game/online_fixture.h"
#include "game/online_pooled_buffer.h"
#include "online/core_runtime/packets/received_buffer.h"
#include "online/foundation/buffers/accessors.h"
#include "online/foundation/results/framework_result.h"

namespace {

namespace cr = tavo::online::core_runtime;
namespace fn = tavo::online::foundation;

constexpr uint32_t kBuffer = 0x82600000;
constexpr uint32_t kMessage = 0x82600040;  // 48 bytes
constexpr uint32_t kReader = 0x82600080;   // 20 bytes
constexpr uint32_t kData = 0x82601000;

// Both records are built over memory that the tests fill first, so a field the constructor skips
// reads back as 0xCD bytes instead of passing as zero by chance.
class ReceivedBufferTest : public OnlineTest {
 protected:
  // Every byte of a record set, so the constructors must write each field.
  void Scribble(uint32_t at, uint32_t size) {
    for (uint32_t i = 0; i < size; ++i)
      PlantU8(at + i, 0xCD);
  }
};

TEST_F(ReceivedBufferTest, ACallMessageStartsAfterTheLengthWordWhenThereIsOne) {
  struct Case {
    uint32_t size;
    uint32_t capacity;
    uint32_t position;
    uint32_t size_after;
  };
  // The size is cut to the capacity before the test for a length word. Size 20 in 32 stays 20 and
  // the message starts at 4; size 0xFFFFFFFF in 8 becomes 8, also read from 4; size 9 in 3 becomes
  // 3, too short for the word, so the position stays 0.
  const Case cases[] = {
      {0, 16, 0, 0},         {3, 16, 0, 3}, {4, 16, 4, 4},
      {20, 32, 4, 20},       {9, 3, 0, 3},  // cut to the capacity first, then too short
      {0xFFFFFFFF, 8, 4, 8},
  };
  for (const Case& c : cases) {
    // Planted again for each case, because the call writes the cut size back into the buffer and
    // leaves a reference on it.
    PlantPooledBuffer(kBuffer, kData, c.size, c.capacity);
    Scribble(kMessage, 48);
    EXPECT_EQ(cr::CallMessageFromBuffer(kMessage, kBuffer), kMessage);
    EXPECT_EQ(ReadU32(kMessage + 8), c.position) << c.size;
    EXPECT_EQ(ReadU32(kBuffer + kPooledBufferSize), c.size_after) << c.size;
    EXPECT_EQ(ReadU8(kMessage), 0u);
    EXPECT_EQ(ReadU32(kMessage + 4), kBuffer);
    EXPECT_EQ(ReadU32(kMessage + 12), 0x00010001u);
    EXPECT_EQ(ReadU32(kMessage + 16), fn::FrameworkResultLocation());
    EXPECT_EQ(ReadU32(kMessage + 20), 27u);
    EXPECT_EQ(ReadU64(kMessage + 24), 0u);
    for (uint32_t w = 0; w < 4; ++w)
      EXPECT_EQ(ReadU32(kMessage + 32 + 4 * w), 0u);
    EXPECT_EQ(ReferenceCount(kBuffer), 2u);  // the caller's and the message's
  }
}

TEST_F(ReceivedBufferTest, ABitReaderCoversEveryByteOfTheCutBuffer) {
  struct Case {
    uint32_t size;
    uint32_t capacity;
    uint32_t limit;
  };
  // The limit counts bits of the cut size: 9 bytes in a capacity of 5 give 5 * 8 = 40.
  const Case cases[] = {{0, 8, 0}, {3, 8, 24}, {9, 5, 40}, {1024, 1024, 8192}};
  for (const Case& c : cases) {
    PlantPooledBuffer(kBuffer, kData, c.size, c.capacity);
    Scribble(kReader, 20);
    cr::BitReaderInit(kReader, kBuffer);
    EXPECT_EQ(ReadU8(kReader), 0u);
    EXPECT_EQ(ReadU32(kReader + 4), kBuffer);
    EXPECT_EQ(ReadU32(kReader + 8), 0u);
    EXPECT_EQ(ReadU32(kReader + 12), 7u);
    EXPECT_EQ(ReadU32(kReader + 16), c.limit) << c.size;
    EXPECT_EQ(ReadU32(kBuffer + kPooledBufferSize), c.limit / 8);
    EXPECT_EQ(ReferenceCount(kBuffer), 2u);
    EXPECT_EQ(fn::BitStreamCanRead(kReader, 1), c.limit != 0);
    // Asking for exactly the limit must succeed, even for the empty buffer, where that is zero
    // bits; one bit is refused there.
    EXPECT_TRUE(fn::BitStreamCanRead(kReader, c.limit));
  }
}

}  // namespace
