// Typed values on the message stream: golden wire bytes of every typed writer and reader at
// aligned and unaligned cursors, counted strings (their limits and cut or hostile strings), and
// short reads setting the sticky error flag.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_streams_fixture.h"
#include "online/serialisation/streams/message_stream.h"
#include "online/serialisation/streams/stream_values.h"

namespace {

namespace ser = tavo::online::serialisation;

using Bytes = std::vector<uint8_t>;

constexpr uint32_t kText = 0x82640000;
// The longest text planted here is 65,535 characters and a zero, 65,536 bytes from this address,
// so it ends below kLongData.
constexpr uint32_t kLongText = 0x82700000;  // up to 70,000 bytes
constexpr uint32_t kLongData = 0x82800000;  // storage for long strings

// Each case plants a stream and a value in guest memory, calls one writer or reader by address,
// then compares the buffer's bytes, the cursor and the error flag. Planting again rewrites all of
// these with the flag at 0, so blocks within a case do not inherit an earlier failure. Writers
// append at the buffer's size while readers start at the cursor's position, which is why an odd
// size is enough to unalign a write. The Written overload below hides the fixture's version
// without arguments.
class OnlineStreamsValuesTest : public OnlineStreamsTest {
 protected:
  // The stream over an empty buffer, or one holding a single byte (an unaligned end).
  void PlantStart(bool unaligned) { PlantWire(unaligned ? Bytes{0xAA} : Bytes{}); }
  // What the writers appended after the starting byte.
  Bytes Written(bool unaligned) {
    Bytes wire = Wire();
    // Drops the 0xAA of PlantStart, so one expected byte list serves both alignments. The
    // emptiness check keeps erase off an empty vector.
    if (unaligned && !wire.empty()) wire.erase(wire.begin());
    return wire;
  }
};

TEST_F(OnlineStreamsValuesTest, TypedWritersGoldenBytes) {
  for (bool unaligned : {false, true}) {
    SCOPED_TRACE(unaligned ? "unaligned" : "aligned");
    PlantStart(unaligned);
    // Any nonzero byte counts as true and goes out as 1, so this 2 must appear as 0x01 on the
    // wire.
    PlantU8(kValue, 2);
    // This writer answers with the stream's address, while the integer writers answer true or
    // false.
    EXPECT_EQ(ser::StreamWriteBoolByte(kStream, kValue), kStream);
    PlantU8(kValue, 0);
    ser::StreamWriteBoolByte(kStream, kValue);
    PlantU16(kValue, 0x1234);
    EXPECT_TRUE(ser::StreamWriteUInt16(kStream, kValue));
    PlantU32(kValue, 0x12345678);
    EXPECT_TRUE(ser::StreamWriteUInt32(kStream, kValue));
    PlantU64(kValue, 0x0102030405060708);
    EXPECT_TRUE(ser::StreamWriteUInt64(kStream, kValue));
    PlantU64(kValue, 0xF0E0D0C0B0A09080);
    EXPECT_TRUE(ser::StreamWriteUInt64Value(kStream, kValue));
    // The two elements lie next to each other and are swapped one by one: 1 and 0xABCD become 01
    // 00 CD AB, in their original order.
    PlantU16(kValue, 1);
    PlantU16(kValue + 2, 0xABCD);
    EXPECT_TRUE(ser::StreamWriteUInt16s(kStream, kValue, 2));
    PlantU16(kValue, 0x0E0F);
    EXPECT_TRUE(ser::StreamWriteU16(kStream, kValue));
    // Values go out with the lowest byte first, for example 0x1234 as 34 12. The eight writes add
    // 1+1+2+4+8+8+4+2 = 30 bytes with no padding between them, at either alignment.
    EXPECT_EQ(Written(unaligned),
              (Bytes{0x01, 0x00, 0x34, 0x12, 0x78, 0x56, 0x34, 0x12, 8, 7, 6, 5, 4, 3, 2, 1,
                     0x80, 0x90, 0xA0, 0xB0, 0xC0, 0xD0, 0xE0, 0xF0, 0x01, 0x00, 0xCD, 0xAB,
                     0x0F, 0x0E}));
    EXPECT_EQ(Error(), 0u);
  }
}

// The 16-bit count in front includes the terminating zero: "abc" is counted as 4 and the empty
// string as 1, so each string takes its length plus 3 bytes.
TEST_F(OnlineStreamsValuesTest, CountedStringsGoldenBytes) {
  struct Case {
    const char* text;
    Bytes wire;
  };
  const std::vector<Case> cases{
      {"abc", {0x04, 0x00, 0x61, 0x62, 0x63, 0x00}},
      {"", {0x01, 0x00, 0x00}},
      {"hello world", {0x0C, 0x00, 'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', 0}},
  };
  for (bool unaligned : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << '"' << c.text << "\" " << unaligned);
      PlantStart(unaligned);
      PlantString(kText, c.text);
      EXPECT_TRUE(ser::StreamWriteCString(kStream, kText));
      EXPECT_EQ(Written(unaligned), c.wire);
      // Read back at the same cursor.
      const uint32_t start = unaligned ? 1 : 0;
      // Wire() returns a copy, so the bytes survive being planted over the same buffer. The cursor
      // starts after the 0xAA when there is one.
      PlantWire(Wire(), start);
      // The fill holds no zero, so the terminator that ReadString stops at must have come from the
      // reader.
      PlantBytes(kValue, Bytes(20, 0x55));
      EXPECT_TRUE(ser::StreamReadCStringInto(kStream, kValue, 16));
      EXPECT_EQ(ReadString(kValue), c.text);
      EXPECT_EQ(Position(), Size());
      EXPECT_EQ(Error(), 0u);
    }
  }
}

TEST_F(OnlineStreamsValuesTest, CountedStringLimits) {
  PlantString(kText, "abc");
  PlantWire({});
  // The third argument is the most bytes allowed with the zero, the fourth the length without it:
  // 3 + 1 = 4 just fits.
  EXPECT_TRUE(ser::StreamWriteCountedString(kStream, kText, 4, 3));
  EXPECT_EQ(Wire(), (Bytes{4, 0, 0x61, 0x62, 0x63, 0}));
  EXPECT_EQ(Error(), 0u);

  PlantWire({});
  // One byte too many is refused before the count goes out, so the size stays 0 instead of leaving
  // half a string.
  EXPECT_FALSE(ser::StreamWriteCountedString(kStream, kText, 3, 3));
  EXPECT_EQ(Error(), 1u);
  EXPECT_EQ(Size(), 0u);

  PlantWire({});
  // A null text writes nothing and leaves the error flag clear in all three writers, but this one
  // answers true and the other two false.
  EXPECT_TRUE(ser::StreamWriteCountedString(kStream, 0, 4, 3));  // null characters
  EXPECT_FALSE(ser::StreamWriteCString(kStream, 0));
  EXPECT_FALSE(ser::StreamWriteCStringBounded(kStream, 0, 10));
  EXPECT_EQ(Size(), 0u);
  EXPECT_EQ(Error(), 0u);

  // A maximum of 0 admits nothing (no wrap to an unlimited string).
  EXPECT_FALSE(ser::StreamWriteCountedString(kStream, kText, 0, 3));
  EXPECT_EQ(Size(), 0u);
  EXPECT_EQ(Error(), 1u);

  // Nine characters fit a size of 10, not of 9.
  PlantString(kText, "123456789");
  PlantWire({});
  EXPECT_TRUE(ser::StreamWriteCStringBounded(kStream, kText, 10));
  // Two bytes of count, nine characters and the zero make 12.
  EXPECT_EQ(Size(), 12u);
  EXPECT_EQ(ReadBytes(kData, 2), (Bytes{10, 0}));
  PlantWire({});
  EXPECT_FALSE(ser::StreamWriteCStringBounded(kStream, kText, 9));
  EXPECT_EQ(Size(), 0u);
  EXPECT_EQ(Error(), 1u);
}

TEST_F(OnlineStreamsValuesTest, TheCountNeverOutgrowsItsSixteenBits) {
  // The fixture's 4 KB would not hold this case, whose largest string takes 65,537 bytes.
  PlantPooledBuffer(kBuffer, kLongData, 0, 0x20000);
  PlantStream(kStream, kBuffer);
  PlantBytes(kLongText, Bytes(65535, 'x'));
  PlantU8(kLongText + 65535, 0);
  // 65,535 characters would need the count 65,536.
  EXPECT_FALSE(ser::StreamWriteCString(kStream, kLongText));
  // The caller's maximum of 70,000 would admit the 65,536 bytes, so it is the width of the count
  // that refuses them. Cut to 16 bits, that count would read 0.
  EXPECT_FALSE(ser::StreamWriteCountedString(kStream, kLongText, 70000, 65535));
  EXPECT_EQ(Size(), 0u);
  EXPECT_EQ(Error(), 1u);
  // 65,534 characters: count FF FF.
  PlantStream(kStream, kBuffer);
  // An earlier zero shortens the planted text by one character. The refused writes left the
  // buffer's size at 0, so only the stream had to be planted again.
  PlantU8(kLongText + 65534, 0);
  EXPECT_TRUE(ser::StreamWriteCString(kStream, kLongText));
  EXPECT_EQ(Size(), 2u + 65535);
  EXPECT_EQ(ReadBytes(kLongData, 3), (Bytes{0xFF, 0xFF, 'x'}));
  // The terminator is the last byte written, at offset 2 + 65,534 = 65,536.
  EXPECT_EQ(ReadU8(kLongData + 2 + 65534), 0u);
}

TEST_F(OnlineStreamsValuesTest, FixedSizeReadersGoldenValues) {
  for (uint32_t start : {0u, 1u, 3u}) {
    SCOPED_TRACE(start);
    Bytes wire(start, 0xAA);
    const Bytes values{0x7F,                    // byte
                       0x80,                    // uint8
                       0x34, 0x12,              // uint16
                       8, 7, 6, 5, 4, 3, 2, 1,  // uint64
                       0x02,                    // bool
                       0x00,                    // bool
                       0x34, 0x12, 0x78, 0x56,  // two uint16
                       1, 2, 3};                // three bytes
    wire.insert(wire.end(), values.begin(), values.end());
    // The cursor skips the 0xAA filler, so the same values are read from offsets 0, 1 and 3.
    PlantWire(wire, start);
    EXPECT_TRUE(ser::StreamReadByte(kStream, kValue));
    EXPECT_EQ(ReadU8(kValue), 0x7Fu);
    EXPECT_EQ(ser::StreamReadUInt8(kStream, kValue), kStream);
    EXPECT_EQ(ReadU8(kValue), 0x80u);
    EXPECT_EQ(ser::StreamReadUInt16(kStream, kValue), kStream);
    EXPECT_EQ(ReadU16(kValue), 0x1234u);
    EXPECT_TRUE(ser::StreamReadUInt64(kStream, kValue));
    EXPECT_EQ(ReadU64(kValue), 0x0102030405060708u);
    EXPECT_EQ(ser::StreamReadBoolByte(kStream, kValue), kStream);
    EXPECT_EQ(ReadU8(kValue), 1u);
    // The 9 shows that the reader stores the 0 itself; the byte would otherwise still hold the
    // earlier 1.
    PlantU8(kValue, 9);
    ser::StreamReadBoolByte(kStream, kValue);
    EXPECT_EQ(ReadU8(kValue), 0u);
    EXPECT_TRUE(ser::StreamReadUInt16s(kStream, kValue, 2));
    EXPECT_EQ(ReadU16(kValue), 0x1234u);
    EXPECT_EQ(ReadU16(kValue + 2), 0x5678u);
    EXPECT_TRUE(ser::StreamReadUInt8s(kStream, kValue, 2));
    EXPECT_TRUE(ser::StreamReadByteArray(kStream, kValue + 2, 1));
    EXPECT_EQ(ReadBytes(kValue, 3), (Bytes{1, 2, 3}));
    EXPECT_EQ(Position(), wire.size());
    EXPECT_EQ(Error(), 0u);
    // Reading no elements succeeds even with the cursor at the end, and does not set the flag.
    EXPECT_TRUE(ser::StreamReadUInt16s(kStream, kValue, 0));
    EXPECT_TRUE(ser::StreamReadUInt8s(kStream, kValue, 0));
    EXPECT_EQ(Error(), 0u);
  }
}

TEST_F(OnlineStreamsValuesTest, WrittenValuesReadBackAtAnUnalignedCursor) {
  PlantWire({0xAA});
  PlantU16(kValue, 0xBEEF);
  ser::StreamWriteUInt16(kStream, kValue);
  PlantU32(kValue, 0xCAFEF00D);
  ser::StreamWriteUInt32(kStream, kValue);
  PlantU64(kValue, 0x1122334455667788);
  ser::StreamWriteUInt64(kStream, kValue);
  PlantU8(kValue, 5);
  ser::StreamWriteBoolByte(kStream, kValue);
  PlantString(kText, "xyz");
  ser::StreamWriteCString(kStream, kText);
  // The cursor is put past the starting 0xAA. From 0, the first read would take AA EF and give
  // 0xEFAA.
  PlantU32(kStream + kPosition, 1);

  ser::StreamReadUInt16(kStream, kValue);
  EXPECT_EQ(ReadU16(kValue), 0xBEEFu);
  EXPECT_TRUE(ser::StreamRead(kStream, kValue, 4, 1));
  EXPECT_EQ(ReadU32(kValue), 0xCAFEF00Du);
  EXPECT_TRUE(ser::StreamReadUInt64(kStream, kValue));
  EXPECT_EQ(ReadU64(kValue), 0x1122334455667788u);
  ser::StreamReadBoolByte(kStream, kValue);
  EXPECT_EQ(ReadU8(kValue), 1u);
  EXPECT_TRUE(ser::StreamReadCStringInto(kStream, kValue, 8));
  EXPECT_EQ(ReadString(kValue), "xyz");
  EXPECT_EQ(Position(), Size());
  EXPECT_EQ(Error(), 0u);
}

TEST_F(OnlineStreamsValuesTest, ShortReadsSetTheStickyErrorFlag) {
  PlantWire({0x01});
  // The one byte there is consumed before the flag is set. The return value is the stream's
  // address, so the flag is what tells the failure.
  ser::StreamReadUInt16(kStream, kValue);
  EXPECT_EQ(Error(), 1u);
  EXPECT_EQ(Position(), 1u);

  PlantWire({0x0A, 0x0B});
  PlantBytes(kValue, Bytes(3, 0x55));
  EXPECT_FALSE(ser::StreamReadByteArray(kStream, kValue, 3));
  // A byte array delivers what it has: two bytes arrive and the third keeps its fill.
  EXPECT_EQ(ReadBytes(kValue, 3), (Bytes{0x0A, 0x0B, 0x55}));
  EXPECT_EQ(Error(), 1u);

  // The 64-bit reader leaves its destination alone when short.
  PlantWire({1, 2, 3, 4, 5, 6, 7});
  PlantU64(kValue, 0x5555555555555555);
  EXPECT_FALSE(ser::StreamReadUInt64(kStream, kValue));
  EXPECT_EQ(ReadU64(kValue), 0x5555555555555555u);
  // The seven bytes are consumed all the same, so the value cannot be tried again from this
  // cursor.
  EXPECT_EQ(Position(), 7u);
  EXPECT_EQ(Error(), 1u);

  PlantWire({});
  EXPECT_FALSE(ser::StreamReadByte(kStream, kValue));
  EXPECT_EQ(Error(), 1u);
  PlantWire({});
  // A boolean that cannot be read is stored as false, so the 7 must be gone.
  PlantU8(kValue, 7);
  ser::StreamReadBoolByte(kStream, kValue);
  EXPECT_EQ(ReadU8(kValue), 0u);
  EXPECT_EQ(Error(), 1u);
  PlantWire({});
  EXPECT_FALSE(ser::StreamReadUInt16s(kStream, kValue, 1));
  EXPECT_EQ(Error(), 1u);
}

TEST_F(OnlineStreamsValuesTest, ACountedStringLongerThanItsBufferArrivesCut) {
  PlantWire({0x04, 0x00, 0x61, 0x62, 0x63, 0x00, 0x99});
  PlantBytes(kValue, Bytes(6, 0x55));
  EXPECT_FALSE(ser::StreamReadCStringInto(kStream, kValue, 3));
  // A size of 3 leaves room for two characters and the zero; the fourth byte belongs to whatever
  // follows the buffer.
  EXPECT_EQ(ReadBytes(kValue, 4), (Bytes{'a', 'b', 0, 0x55}));
  // The cursor passes the whole counted string, 2 + 4 bytes, and stops at the 0x99, so the next
  // value would still be read from its proper place.
  EXPECT_EQ(Position(), 6u);
  EXPECT_EQ(Error(), 1u);
}

TEST_F(OnlineStreamsValuesTest, AZeroCountOrAMissingCountReadsFalse) {
  PlantWire({0x00, 0x00, 0x61});
  PlantBytes(kValue, Bytes(4, 0x55));
  // A count of 0 has no room even for the terminator. It answers false without the error flag, so
  // callers cannot rely on the flag alone.
  EXPECT_FALSE(ser::StreamReadCStringInto(kStream, kValue, 16));
  EXPECT_EQ(Position(), 2u);
  EXPECT_EQ(ReadBytes(kValue, 4), Bytes(4, 0x55));
  EXPECT_EQ(Error(), 0u);

  PlantWire({0x04});
  // Half a count does set the flag. The buffer still holds the 0x55 planted for the first block.
  EXPECT_FALSE(ser::StreamReadCStringInto(kStream, kValue, 16));
  EXPECT_EQ(Error(), 1u);
  EXPECT_EQ(ReadBytes(kValue, 4), Bytes(4, 0x55));
}

TEST_F(OnlineStreamsValuesTest, HostileCountedStringsStayInsideTheBytesAndTheBuffer) {
  // A count far past the bytes received: what came is kept and ended with a zero.
  PlantWire({0xFF, 0xFF, 'a', 'b', 'c'});
  PlantBytes(kValue, Bytes(8, 0x55));
  EXPECT_FALSE(ser::StreamReadCStringInto(kStream, kValue, 8));
  EXPECT_EQ(ReadBytes(kValue, 5), (Bytes{'a', 'b', 'c', 0, 0x55}));
  EXPECT_EQ(Position(), 5u);
  EXPECT_EQ(Error(), 1u);

  // The same count into a smaller buffer: the zero stays inside it.
  PlantWire({0xFF, 0xFF, 'a', 'b', 'c', 'd', 'e'});
  PlantBytes(kValue, Bytes(8, 0x55));
  // All five characters are consumed although only two are kept.
  EXPECT_FALSE(ser::StreamReadCStringInto(kStream, kValue, 3));
  EXPECT_EQ(ReadBytes(kValue, 4), (Bytes{'a', 'b', 0, 0x55}));
  EXPECT_EQ(Position(), 7u);

  // A string without its zero is ended in place and refused.
  PlantWire({0x03, 0x00, 'a', 'b', 'c'});
  PlantBytes(kValue, Bytes(8, 0x55));
  EXPECT_FALSE(ser::StreamReadCStringInto(kStream, kValue, 8));
  // The zero replaces the last counted byte, so the 'c' is lost even though the buffer had room
  // for more.
  EXPECT_EQ(ReadBytes(kValue, 4), (Bytes{'a', 'b', 0, 0x55}));
  EXPECT_EQ(Position(), 5u);
  EXPECT_EQ(Error(), 1u);

  // A size of 0 writes nothing at all.
  PlantWire({0x02, 0x00, 'a', 0x00});
  PlantBytes(kValue, Bytes(2, 0x55));
  // The destination starts one byte in, so a terminator placed at size - 1 would show in the byte
  // before it.
  EXPECT_FALSE(ser::StreamReadCStringInto(kStream, kValue + 1, 0));
  EXPECT_EQ(ReadBytes(kValue, 2), Bytes(2, 0x55));
  EXPECT_EQ(Position(), 4u);
  EXPECT_EQ(Error(), 1u);
}

}  // namespace
