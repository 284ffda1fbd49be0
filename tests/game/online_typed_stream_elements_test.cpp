// The typed element operations of the two serialisers: golden wire bytes of each writer (elements
// least significant byte first), the readers back into guest order, the chaining results, short
// reads that leave the destination as it was, and the bit stream's elements at an unaligned cursor.
#include <cstdint>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_pooled_buffer.h"
#include "game/online_stream_messages.h"
#include "online/call_handlers/utilities/typed_stream_elements.h"
#include "online/serialisation/streams/bit_stream.h"
#include "online/shared_objects/buffers/pooled_buffer.h"

namespace {

namespace ch = tavo::online::call_handlers;
namespace ser = tavo::online::serialisation;
namespace so = tavo::online::shared_objects;
using Bytes = std::vector<uint8_t>;

constexpr uint32_t kValues = 0x82801000;  // the elements written
constexpr uint32_t kOut = 0x82802000;     // the elements read
constexpr uint32_t kBits = 0x82803000;    // a bit stream
constexpr uint32_t kHolder = 0x82803100;  // {class table, pooled buffer}
constexpr uint32_t kHeld = 0x82803200;    // the holder's pooled buffer
constexpr uint32_t kHeldData = 0x82803300;
// Bit stream fields: error flag +0, buffer +4, byte position +8, bit index +12, bit count +16.
constexpr uint32_t kBitError = 0, kBitBuffer = 4, kBytePosition = 8, kBitIndex = 12;

class OnlineTypedStreamElementsTest : public OnlineStreamTest {
 protected:
  void PlantValues() {
    PlantU8(kValues, 0xA5);
    PlantU8(kValues + 1, 0x5A);
    PlantU32(kValues + 4, 0x00001234);
    PlantU32(kValues + 8, 0x89ABCDEF);
    PlantU32(kValues + 12, 0x01020304);  // a u64: 0x0102030405060708
    PlantU32(kValues + 16, 0x05060708);
    PlantU32(kValues + 20, 0xF0E0D0C0);  // a second u64: 0xF0E0D0C0B0A09080
    PlantU32(kValues + 24, 0xB0A09080);
  }
  std::vector<uint8_t> BitsWritten() const {
    const uint32_t buffer = ReadU32(kBits + kBitBuffer);
    return ReadBytes(ReadU32(buffer + kPooledBufferData), ReadU32(buffer + kPooledBufferSize));
  }
  void RewindBits() {
    PlantU32(kBits + kBytePosition, 0);
    PlantU32(kBits + kBitIndex, 7);
  }
};

TEST_F(OnlineTypedStreamElementsTest, EachWriterPutsItsGoldenBytes) {
  struct Case {
    const char* what;
    std::function<void()> write;
    Bytes bytes;
  };
  const std::vector<Case> cases = {
      {"two u8", [] { ch::StreamWriteUInt8s(kMessage, kValues, 2); }, {0xA5, 0x5A}},
      {"two u32",
       [] { ch::StreamWriteUInt32s(kMessage, kValues + 4, 2); },
       {0x34, 0x12, 0, 0, 0xEF, 0xCD, 0xAB, 0x89}},
      {"two u64",
       [] { ch::StreamWriteUInt64s(kMessage, kValues + 12, 2); },
       {8, 7, 6, 5, 4, 3, 2, 1, 0x80, 0x90, 0xA0, 0xB0, 0xC0, 0xD0, 0xE0, 0xF0}},
      {"no u64", [] { ch::StreamWriteUInt64s(kMessage, kValues + 12, 0); }, {}},
      {"one u8", [] { ch::PutUInt8(kMessage, kValues + 1); }, {0x5A}},
      {"one u32", [] { ch::PutUInt32(kMessage, kValues + 4); }, {0x34, 0x12, 0, 0}},
      {"one u64", [] { ch::PutUInt64(kMessage, kValues + 12); }, {8, 7, 6, 5, 4, 3, 2, 1}},
      {"bool of 0xA5", [] { ch::PutBool(kMessage, kValues); }, {1}},
      {"bool of 0", [this] { PlantU8(kValues + 2, 0); ch::PutBool(kMessage, kValues + 2); }, {0}},
      {"64-bit value",
       [] { ch::StreamWriteInt64Value(kMessage, kValues + 20); },
       {0x80, 0x90, 0xA0, 0xB0, 0xC0, 0xD0, 0xE0, 0xF0}},
  };
  for (const Case& c : cases) {
    Build();
    PlantValues();
    c.write();
    EXPECT_EQ(Content(), c.bytes) << c.what;
    EXPECT_EQ(Error(), 0) << c.what;
  }
}

TEST_F(OnlineTypedStreamElementsTest, TheOneElementFormsReturnTheStreamSoCallsChain) {
  Build();
  PlantValues();
  EXPECT_EQ(ch::StreamWriteUInt8(ch::StreamWriteUInt8(kMessage, kValues), kValues + 1), kMessage);
  EXPECT_EQ(ch::StreamWriteInt64Value(kMessage, kValues + 12), kMessage);
  EXPECT_EQ(Content(), (Bytes{0xA5, 0x5A, 8, 7, 6, 5, 4, 3, 2, 1}));
  Build({0x78, 0x56, 0x34, 0x12, 0xFF});
  EXPECT_EQ(ch::StreamReadUInt32(kMessage, kOut), kMessage);
  EXPECT_EQ(ReadU32(kOut), 0x12345678u);
  EXPECT_EQ(Unread(), 1u);
}

TEST_F(OnlineTypedStreamElementsTest, EachReaderStoresTheWireElementsInGuestOrder) {
  Build({0x01, 0x02,                                      // two bytes
         0x78, 0x56, 0x34, 0x12, 0x0D, 0xF0, 0xAD, 0x0B,  // two u32
         8, 7, 6, 5, 4, 3, 2, 1,                          // one u64
         0x02,                                            // a true byte
         0x34, 0x12, 0, 0,                                // one u32
         0x80, 0x90, 0xA0, 0xB0, 0xC0, 0xD0, 0xE0, 0xF0,  // a 64-bit value
         0x09});                                          // one byte
  ch::GetUInt8(kMessage, kOut);
  ch::GetUInt8(kMessage, kOut + 1);
  EXPECT_EQ(ReadU8(kOut), 1);
  EXPECT_EQ(ReadU8(kOut + 1), 2);
  ch::StreamReadUInt32s(kMessage, kOut + 4, 2);
  EXPECT_EQ(ReadU32(kOut + 4), 0x12345678u);
  EXPECT_EQ(ReadU32(kOut + 8), 0x0BADF00Du);
  ch::GetUInt64(kMessage, kOut + 16);
  EXPECT_EQ(ReadU32(kOut + 16), 0x01020304u);
  EXPECT_EQ(ReadU32(kOut + 20), 0x05060708u);
  ch::GetBool(kMessage, kOut + 24);
  EXPECT_EQ(ReadU8(kOut + 24), 1);
  ch::GetUInt32(kMessage, kOut + 28);
  EXPECT_EQ(ReadU32(kOut + 28), 0x1234u);
  ch::StreamReadInt64Value(kMessage, kOut + 32);
  EXPECT_EQ(ReadU32(kOut + 32), 0xF0E0D0C0u);
  EXPECT_EQ(ReadU32(kOut + 36), 0xB0A09080u);
  EXPECT_EQ(Unread(), 1u);
  EXPECT_EQ(Error(), 0);
}

TEST_F(OnlineTypedStreamElementsTest, ShortReadsSetTheErrorFlagAndCountZeroReadsNothing) {
  Build({1, 2, 3, 4, 5});
  PlantU32(kOut, 0xDEADBEEF);
  PlantU32(kOut + 4, 0xFEEDFACE);
  ch::StreamReadUInt64s(kMessage, kOut + 8, 0);
  EXPECT_EQ(Unread(), 5u);
  EXPECT_EQ(Error(), 0);
  // Five bytes hold no 64-bit value: the value keeps what it held.
  ch::StreamReadInt64Value(kMessage, kOut);
  EXPECT_EQ(Error(), 1);
  EXPECT_EQ(ReadU32(kOut), 0xDEADBEEFu);
  EXPECT_EQ(ReadU32(kOut + 4), 0xFEEDFACEu);
  Build({1, 2, 3});
  PlantU32(kOut + 8, 0x11111111);
  ch::StreamReadUInt64s(kMessage, kOut + 8, 1);
  EXPECT_EQ(Error(), 1);
}

TEST_F(OnlineTypedStreamElementsTest, BitStreamElementsGoLeastSignificantByteFirstAtAnyCursor) {
  ser::BitStreamInit(kBits);
  ser::BitStreamWriteBit(kBits, true);  // the elements after it start one bit in
  PlantValues();
  EXPECT_EQ(ch::BitStreamWriteUInt32(kBits, kValues + 4), kBits);
  ch::BitStreamWriteUInt32s(kBits, kValues + 4, 2);
  // 1, then 34 12 00 00 34 12 00 00 EF CD AB 89, each shifted one bit down.
  const Bytes aligned{0x34, 0x12, 0, 0, 0x34, 0x12, 0, 0, 0xEF, 0xCD, 0xAB, 0x89};
  Bytes expected;
  uint8_t carry = 0x80;
  for (const uint8_t byte : aligned) {
    expected.push_back(static_cast<uint8_t>(carry | (byte >> 1)));
    carry = static_cast<uint8_t>((byte & 1) << 7);
  }
  expected.push_back(carry);
  EXPECT_EQ(BitsWritten(), expected);

  RewindBits();
  ser::BitStreamReadBit(kBits, kOut);
  EXPECT_EQ(ch::BitStreamReadUInt32(kBits, kOut + 4), kBits);
  ch::BitStreamReadUInt32s(kBits, kOut + 8, 1);
  ch::BitStreamReadByteArray(kBits, kOut + 12, 3);  // 24 bits at the unaligned cursor
  EXPECT_EQ(ReadU8(kOut), 1);
  EXPECT_EQ(ReadU32(kOut + 4), 0x1234u);
  EXPECT_EQ(ReadU32(kOut + 8), 0x1234u);
  EXPECT_EQ(ReadBytes(kOut + 12, 3), (Bytes{0xEF, 0xCD, 0xAB}));
  EXPECT_EQ(ReadU8(kBits + kBitError), 0);
  // A count whose bits pass 32 bits is a short read, not a wrapped small one.
  PlantU8(kOut + 16, 0x77);
  ch::BitStreamReadByteArray(kBits, kOut + 16, 0x20000001);
  EXPECT_EQ(ReadU8(kBits + kBitError), 1);
  EXPECT_EQ(ReadU8(kOut + 16), 0x77);
}

TEST_F(OnlineTypedStreamElementsTest, AHoldersBufferIsWrittenAsACountedBlock) {
  const Bytes held{0x0A, 0x0B, 0x0C};
  PlantPooledBuffer(kHeld, kHeldData, 3, 16, held);
  PlantU32(kHolder, 0x82000000);
  PlantU32(kHolder + 4, kHeld);
  ser::BitStreamInit(kBits);
  ch::BitStreamWriteHeldBlock(kBits, kHolder);
  EXPECT_EQ(BitsWritten(), (Bytes{3, 0, 0, 0, 0x0A, 0x0B, 0x0C}));
  // A holder without a buffer: the empty block.
  PlantU32(kHolder + 4, 0);
  ser::BitStreamInit(kBits);
  ch::BitStreamWriteHeldBlock(kBits, kHolder);
  EXPECT_EQ(BitsWritten(), (Bytes{0, 0, 0, 0}));
}

}  // namespace
