// The record base's field codecs: string fields in the three text modes (wire bytes of the
// documented examples, the cut of a text longer than a 16-bit count holds), reads that find the
// message ending early (the destination left as it was, the error flag set), result codes,
// variants, flag sets, byte blocks and the raw tail.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_streams_fixture.h"
#include "online/collections/socket_slots.h"
#include "online/collections/tagged_value.h"
#include "online/foundation/numbers/variant_value.h"
#include "online/foundation/text/encoding.h"
#include "online/protocol_types/fields/field_codecs.h"
#include "online/protocol_types/fields/string_fields.h"
#include "online/serialisation/streams/message_stream.h"
#include "online/shared_objects/buffers/pooled_buffer.h"
#include "online/strings/registries/framework_registries.h"
#include "online/strings/text/framework_string.h"
#include "online/strings/text/growable_buffer.h"

namespace field_codecs_test {

namespace pt = tavo::online::protocol_types;
namespace ser = tavo::online::serialisation;
namespace so = tavo::online::shared_objects;
namespace str = tavo::online::strings;
namespace fnd = tavo::online::foundation;

using Bytes = std::vector<uint8_t>;

// Fixed addresses at which the cases plant their objects. The small ones sit 0x100 apart, so an
// object planted at one of them has to stay shorter than that or it runs into the next.
constexpr uint32_t kString = 0x82640000;
constexpr uint32_t kVariant = 0x82640100;
constexpr uint32_t kResult = 0x82640200;
constexpr uint32_t kFlags = 0x82640300;
constexpr uint32_t kGrowable = 0x82640400;
constexpr uint32_t kTail = 0x82640500;
constexpr uint32_t kTailData = 0x82641000;
constexpr uint32_t kAddress = 0x82640600, kOtherAddress = 0x82640700;  // 76-byte records
constexpr uint32_t kText = 0x82700000;  // texts planted by the cases (up to 80 KB)

// Base of the cases: each one plants an object or a message, runs a codec on kStream, then
// compares the bytes, the position and the error flag. Cases that never call SelectMode run under
// whatever text settings are in force when they start.
class FieldCodecsTest : public OnlineStreamsTest {
 protected:
  // A 76-byte endpoint address record with no text, maps or socket block.
  void ClearAddress(uint32_t address) { PlantBytes(address, Bytes(76, 0)); }
  // The FrameworkString at kString holding `text` (which may hold bytes of any value).
  void MakeString(const Bytes& text) {
    // StringFromCString reads up to the first NUL, so the terminator has to be added here, and a
    // zero byte inside `text` would end the string early. Each call plants over the text of the
    // call before it.
    Bytes terminated = text;
    terminated.push_back(0);
    PlantBytes(kText, terminated);
    str::StringFromCString(kString, kText);
  }
  std::string StringText() const {
    // The string's first word is the address of its characters. Zero gives an empty result, so a
    // null string and an empty one look the same through this helper.
    const uint32_t chars = ReadU32(kString);
    std::string text;
    for (uint32_t i = 0; chars != 0 && ReadU8(chars + i) != 0; ++i) text.push_back(char(ReadU8(chars + i)));
    return text;
  }
  // 1 stands for UTF-8 and 0 for 8-bit text, on the local side and on the wire. Equal values send
  // the bytes unchanged, and differing values convert. Neither setting belongs to a stream or
  // string, so both apply to every later field until they are set again.
  void SelectMode(uint32_t local, uint32_t wire) {
    fnd::SetTextEncodingSwitch(local);
    pt::SetWireTextIsUtf8(wire);
  }
};

struct WriteCase {
  const char* name;
  uint32_t local;
  uint32_t wire;
  Bytes text;
  Bytes expected;
};

TEST_F(FieldCodecsTest, StringFieldsCarryTheirCountAndTheTextOfTheirMode) {
  // The count goes low byte first and includes the NUL. From 8-bit to UTF-8 it is sized for two
  // bytes per character: "abc" gives 2 * 3 + 1 = 7 with zeros after the text, while 0xE9 fills its
  // 3 exactly. From UTF-8 to 8-bit it stays at the source length plus one, so C3 A9 sends 3 for
  // the single byte E9, and unused bytes are zero.
  const std::vector<WriteCase> cases{
      {"empty, unchanged", 1, 1, {}, {0x01, 0x00, 0x00}},
      {"abc, unchanged", 1, 1, {'a', 'b', 'c'}, {0x04, 0x00, 0x61, 0x62, 0x63, 0x00}},
      {"abc, 8-bit to UTF-8", 0, 1, {'a', 'b', 'c'},
       {0x07, 0x00, 0x61, 0x62, 0x63, 0x00, 0x00, 0x00, 0x00}},
      {"0xE9, 8-bit to UTF-8", 0, 1, {0xE9}, {0x03, 0x00, 0xC3, 0xA9, 0x00}},
      {"e acute, UTF-8 to 8-bit", 1, 0, {0xC3, 0xA9}, {0x03, 0x00, 0xE9, 0x00, 0x00}},
      {"three-byte UTF-8 to 8-bit: empty", 1, 0, {0xE2, 0x82, 0xAC}, {0x04, 0x00, 0, 0, 0, 0}},
      {"both 8-bit, unchanged", 0, 0, {0xE9}, {0x02, 0x00, 0xE9, 0x00}},
  };
  for (const WriteCase& c : cases) {
    SCOPED_TRACE(c.name);
    SelectMode(c.local, c.wire);
    // A new stream for each case, so that Written() holds this field alone.
    NewStream();
    MakeString(c.text);
    EXPECT_TRUE(pt::WriteStringField(kStream, kString));
    EXPECT_EQ(Written(), c.expected);
    str::StringDestroy(kString);
  }
}

TEST_F(FieldCodecsTest, ANullStringWritesTheCountZeroAlone) {
  NewStream();
  // A null string is not the same as an empty one on the wire: the empty text above sends count 1
  // and a NUL, a null string sends count 0 and no text.
  PlantU32(kString, 0);
  EXPECT_TRUE(pt::WriteStringField(kStream, kString));
  EXPECT_EQ(Written(), (Bytes{0x00, 0x00}));
}

// A text whose field would need more than 65,535 bytes goes cut on a character boundary, its
// count and bytes agreeing (not with the low 16 bits of its count: 65,537 bytes as 1).
TEST_F(FieldCodecsTest, ATextLongerThanASixteenBitCountIsCutOnACharacterBoundary) {
  struct LongCase {
    const char* name;
    Bytes text;
    uint32_t kept;  // text bytes sent before the NUL
  };
  // With its NUL this text needs 65,537 bytes. The largest count is 65,535, which leaves room for
  // 65,534 characters and the NUL.
  Bytes ascii(65536, 'x');
  // Cutting at 65,534 bytes would keep 0xC3 and lose 0xA9, so the cut moves back to 65,533 and the
  // count sent is 65,534.
  Bytes split(65533, 'y');  // a two-byte sequence at 65,533 and 65,534 crosses the cut
  split.push_back(0xC3);
  split.push_back(0xA9);
  split.push_back('z');
  const std::vector<LongCase> cases{{"65,536 ASCII characters", ascii, 65534},
                                    {"a sequence across the cut", split, 65533}};
  for (const LongCase& c : cases) {
    SCOPED_TRACE(c.name);
    NewStream();
    MakeString(c.text);
    EXPECT_TRUE(pt::WriteStringField(kStream, kString));
    const Bytes wire = Written();
    // The size has to be right before going on, since the checks below index the bytes and build
    // ranges from them.
    ASSERT_EQ(wire.size(), 2u + c.kept + 1);
    EXPECT_EQ(wire[0] | (wire[1] << 8), int(c.kept + 1));
    EXPECT_EQ(Bytes(wire.begin() + 2, wire.end() - 1), Bytes(c.text.begin(), c.text.begin() + c.kept));
    EXPECT_EQ(wire.back(), 0u);
    str::StringDestroy(kString);
  }
}

struct ReadCase {
  const char* name;
  uint32_t local;
  uint32_t wire;
  Bytes message;
  bool result;
  std::string text;  // the string afterwards ("old" planted before)
  uint32_t position;
  uint8_t error;
};

TEST_F(FieldCodecsTest, StringFieldsReadWithinTheirCountAndTheBytesLeft) {
  // The position shows how much a read consumed. A count that promises too much is itself consumed
  // (position 2), but half a count is not (position 0). A good read moves past the whole count
  // even when the text ends sooner: 'a', NUL, 'c', NUL ends at 6. With no NUL in the count, the
  // text stops at the count and 'j' stays unread.
  const std::vector<ReadCase> cases{
      {"abc", 1, 1, {0x04, 0x00, 'a', 'b', 'c', 0x00}, true, "abc", 6, 0},
      {"count 0 keeps the text", 1, 1, {0x00, 0x00}, true, "old", 2, 0},
      {"count 5 with 4 bytes left", 1, 1, {0x05, 0x00, 'a', 'b', 'c', 'd'}, false, "old", 2, 1},
      {"no count", 1, 1, {0x05}, false, "old", 0, 1},
      {"no NUL within the count", 1, 1, {0x02, 0x00, 'h', 'i', 'j'}, true, "hi", 4, 0},
      {"text ends at the first NUL", 1, 1, {0x04, 0x00, 'a', 0x00, 'c', 0x00}, true, "a", 6, 0},
      {"UTF-8 wire into 8-bit", 0, 1, {0x03, 0x00, 0xC3, 0xA9, 0x00}, true, "\xE9", 5, 0},
      {"8-bit wire into UTF-8", 1, 0, {0x02, 0x00, 0xE9, 0x00}, true, "\xC3\xA9", 4, 0},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.name);
    SelectMode(c.local, c.wire);
    // "old" is there beforehand so that a failed read, or a count of 0, can be seen to leave the
    // string alone.
    MakeString({'o', 'l', 'd'});
    PlantWire(c.message);
    EXPECT_EQ(pt::ReadStringField(kStream, kString), c.result);
    EXPECT_EQ(StringText(), c.text);
    EXPECT_EQ(Position(), c.position);
    EXPECT_EQ(Error(), c.error);
    str::StringDestroy(kString);
  }
}

TEST_F(FieldCodecsTest, ResultCodesTravelAsTheirCodeAndReadBackWithLine27) {
  NewStream();
  // Three words are planted but only the first is sent, as four bytes with the low byte first. The
  // values in the other two would show up in Written() if they travelled.
  PlantU32(kResult, 0x80010004);
  PlantU32(kResult + 4, 0x12345678);
  PlantU32(kResult + 8, 99);
  EXPECT_TRUE(pt::WriteResultCode(kStream, kResult));
  EXPECT_EQ(Written(), (Bytes{0x04, 0x00, 0x01, 0x80}));

  PlantWire({0x04, 0x00, 0x01, 0x80});
  PlantU32(kResult, 0);
  // The read returns the address of the result it filled, on failure as well as success, so a
  // caller learns of a failure from the code and the error flag and not from the return value.
  EXPECT_EQ(pt::ReadResultCode(kStream, kResult), kResult);
  EXPECT_EQ(ReadU32(kResult), 0x80010004u);
  // The third word is set by the read itself: it still held the 99 planted for the write.
  EXPECT_EQ(ReadU32(kResult + 8), 27u);
  // The message ends before the next code: the default failure, the error flag set.
  EXPECT_EQ(pt::ReadResultCode(kStream, kResult), kResult);
  EXPECT_EQ(ReadU32(kResult), 0x80010001u);
  EXPECT_EQ(Error(), 1u);
}

TEST_F(FieldCodecsTest, VariantsWriteTheirTypeByteThenTheirValue) {
  NewStream();
  fnd::VariantSetFlag(kVariant, 1);
  EXPECT_TRUE(pt::WriteVariantField(kStream, kVariant));
  // The type is the word at offset 8. Planting 7 there gives a type for which the writer sends the
  // type byte and no value, and still returns true.
  PlantU32(kVariant + 8, 7);
  EXPECT_TRUE(pt::WriteVariantField(kStream, kVariant));
  fnd::VariantSetInt64(kVariant, 0x0102030405060708);
  EXPECT_TRUE(pt::WriteVariantField(kStream, kVariant));
  // The flag takes 2 bytes, type 7 takes 1, and the integer takes 1 + 8 with its low byte first:
  // 12 in all.
  EXPECT_EQ(Written(), (Bytes{0x03, 0x01, 0x07, 0x01, 8, 7, 6, 5, 4, 3, 2, 1}));

  // Read back: the flag, type 7 (unchanged), the integer, then a string cut short (unchanged).
  PlantWire({0x03, 0x01, 0x07, 0x01, 8, 7, 6, 5, 4, 3, 2, 1, 0x04, 0x09, 0x00, 'a'});
  fnd::VariantInit(kVariant);
  EXPECT_TRUE(pt::ReadVariantField(kStream, kVariant));
  EXPECT_EQ(fnd::VariantType(kVariant), 3u);
  EXPECT_EQ(fnd::VariantGetFlag(kVariant), 1u);
  // Type byte 7 is consumed and the read succeeds, yet the variant keeps the flag read before it.
  // True therefore does not mean that the variant changed.
  EXPECT_TRUE(pt::ReadVariantField(kStream, kVariant));
  EXPECT_EQ(fnd::VariantType(kVariant), 3u);
  EXPECT_TRUE(pt::ReadVariantField(kStream, kVariant));
  EXPECT_EQ(fnd::VariantType(kVariant), 1u);
  EXPECT_EQ(fnd::VariantGetInt64(kVariant), 0x0102030405060708u);
  // The string's count is 9 but one byte is left, so the read fails before the variant gives up
  // its integer.
  EXPECT_FALSE(pt::ReadVariantField(kStream, kVariant));
  EXPECT_EQ(fnd::VariantType(kVariant), 1u);
  EXPECT_EQ(Error(), 1u);
}

TEST_F(FieldCodecsTest, FlagSetsTakeTheirWidthAndDropBitsBeyondIt) {
  NewStream();
  // Bits 15 and 0 are set, so the 8-bit form loses the upper one and sends 01, while the 16-bit
  // and 32-bit forms keep both.
  PlantU32(kFlags, 0x8001);
  EXPECT_TRUE(pt::WriteFlags16Field(kStream, kFlags));
  EXPECT_TRUE(pt::WriteFlags8Field(kStream, kFlags));
  EXPECT_TRUE(pt::WriteFlags32Field(kStream, kFlags));
  EXPECT_EQ(Written(), (Bytes{0x01, 0x80, 0x01, 0x01, 0x80, 0x00, 0x00}));

  PlantWire({0x01, 0x80, 0xFF, 0x01});
  EXPECT_TRUE(pt::ReadFlags16Field(kStream, kFlags));
  EXPECT_EQ(ReadU32(kFlags), 0x8001u);
  EXPECT_TRUE(pt::ReadFlags8Field(kStream, kFlags));
  // The 8-bit read replaces the whole word: the 0x80 in the second byte, left by the 16-bit read,
  // is gone.
  EXPECT_EQ(ReadU32(kFlags), 0xFFu);
  // One byte left: a 32-bit set is left as it was.
  EXPECT_FALSE(pt::ReadFlags32Field(kStream, kFlags));
  EXPECT_EQ(ReadU32(kFlags), 0xFFu);
  EXPECT_EQ(Error(), 1u);
}

TEST_F(FieldCodecsTest, NumbersAfterTheEndOfAMessageLeaveTheirDestinations) {
  PlantWire({1, 0, 0, 0, 0, 0, 0, 0, 9, 9, 9});
  PlantU64(kResult, 0xAAAAAAAAAAAAAAAA);
  // ReadU64Field returns the stream and ReadU64 returns whether the value was there. Eight of the
  // 11 bytes go to the first read, and the 3 left are too few for the second, which leaves the
  // position at 8.
  EXPECT_EQ(pt::ReadU64Field(kStream, kResult), kStream);
  EXPECT_EQ(ReadU64(kResult), 1u);
  EXPECT_FALSE(pt::ReadU64(kStream, kResult));
  EXPECT_EQ(ReadU64(kResult), 1u);
  EXPECT_EQ(Error(), 1u);
  EXPECT_EQ(Position(), 8u);
  // An array whose bytes are not all there stores none of its values.
  PlantWire({1, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0});
  PlantU64(kResult, 0);
  // Two values need 16 bytes and 11 are there. The first value is complete, but the size is
  // checked for the array as a whole, so not even that one is stored.
  EXPECT_FALSE(pt::ReadU64Array(kStream, kResult, 2));
  EXPECT_EQ(ReadU64(kResult), 0u);
  PlantWire({1, 0, 0, 0, 2, 0, 0, 0});
  EXPECT_TRUE(pt::ReadU32Array(kStream, kResult, 2));
  EXPECT_EQ(ReadU32(kResult), 1u);
  EXPECT_EQ(ReadU32(kResult + 4), 2u);
  EXPECT_FALSE(pt::ReadU32Array(kStream, kResult, 1));
  // An error flag already set does not stop a field whose bytes are there.
  PlantWire({7, 0, 0, 0, 0, 0, 0, 0, 0x02, 0x00, 'k', 0x00}, 0, 1);
  EXPECT_TRUE(pt::ReadU64(kStream, kResult));
  EXPECT_EQ(ReadU64(kResult), 7u);
  str::StringInitEmpty(kString);
  EXPECT_TRUE(pt::ReadStringField(kStream, kString));
  EXPECT_EQ(StringText(), "k");
  // The flag is sticky: two successful reads have not cleared it, so it tells that some read
  // failed, not that the last one did.
  EXPECT_EQ(Error(), 1u);
  str::StringDestroy(kString);
}

TEST_F(FieldCodecsTest, ByteBlocksCheckTheirCountAgainstTheBytesLeft) {
  str::GrowableBufferInit(kGrowable, str::GrowableBufferTable(), 64, 0);
  PlantWire({0x03, 0x00, 0xAA, 0xBB, 0xCC, 0x05, 0x00, 0x01});
  EXPECT_TRUE(pt::ReadByteBlockField(kStream, kGrowable));
  EXPECT_EQ(str::GrowableBufferSize(kGrowable), 3u);
  // The word at offset 12 of the buffer is the address of its data.
  const uint32_t data = ReadU32(kGrowable + 12);
  EXPECT_EQ(ReadBytes(data, 3), (Bytes{0xAA, 0xBB, 0xCC}));
  EXPECT_EQ(Position(), 5u);
  // Count 5 with one byte left: false, the block as it was.
  EXPECT_FALSE(pt::ReadByteBlockField(kStream, kGrowable));
  EXPECT_EQ(str::GrowableBufferSize(kGrowable), 3u);
  EXPECT_EQ(Error(), 1u);

  NewStream();
  // Writing the block after the failed read also shows that its bytes, and not just its size,
  // survived.
  EXPECT_TRUE(pt::WriteByteBlockField(kStream, kGrowable));
  EXPECT_EQ(Written(), (Bytes{0x03, 0x00, 0xAA, 0xBB, 0xCC}));
  str::GrowableBufferDestruct(kGrowable);
}

TEST_F(FieldCodecsTest, TheRawTailIsTheRestOfTheMessage) {
  PlantPooledBuffer(kTail, kTailData, 0, 0x100);
  PlantWire({1, 2, 3, 4, 5}, 2);
  // The tail has no count of its own. It runs from the current position to the end, here 5 - 2 = 3
  // bytes, so nothing can follow it in a message.
  pt::ReadRemainingBytes(kStream, kTail);
  EXPECT_EQ(ReadBytes(kTailData, ReadU32(kTail + kPooledBufferSize)), (Bytes{3, 4, 5}));
  EXPECT_EQ(Position(), 5u);

  NewStream();
  // A byte already in the stream shows that the tail is added after it and does not replace it.
  PlantU8(kValue, 0x77);
  ser::StreamWriteBytes(kStream, kValue, 1);
  EXPECT_TRUE(pt::AppendBufferBytes(kStream, kTail));
  EXPECT_EQ(Written(), (Bytes{0x77, 3, 4, 5}));
  PlantU32(kTail + kPooledBufferSize, 0);
  // With nothing to append the result is false, so false here need not mean a damaged stream.
  EXPECT_FALSE(pt::AppendBufferBytes(kStream, kTail));
}

TEST_F(FieldCodecsTest, AnAddressTravelsAsItsTextAndIsParsedAgainOnUse) {
  const std::string text = "udp://address=10.0.0.1;port=3074";
  PlantBytes(kText, Bytes(text.begin(), text.end() + 1));
  ClearAddress(kAddress);
  ClearAddress(kOtherAddress);
  // The address record keeps its text as a string word at offset 68, followed by flag bytes at 68
  // + 4 and 68 + 5.
  tavo::online::collections::SetOptionalString(kAddress, kText);
  PlantU8(kAddress + 68 + 5, 1);  // its text is current
  NewStream();
  EXPECT_TRUE(pt::WriteAddressField(kStream, kAddress));
  // The text has 32 characters, so the count is 33 with the NUL, and its high byte is 0. A text of
  // 255 characters or more would need that byte too.
  Bytes expected{uint8_t(text.size() + 1), 0};
  expected.insert(expected.end(), text.begin(), text.end());
  expected.push_back(0);
  const Bytes wire = Written();
  EXPECT_EQ(wire, expected);

  PlantWire(wire);
  EXPECT_TRUE(pt::ReadAddressField(kStream, kOtherAddress));
  const uint32_t chars = ReadU32(kOtherAddress + 68);
  ASSERT_NE(chars, 0u);
  EXPECT_EQ(ReadBytes(chars, uint32_t(text.size() + 1)), Bytes(text.begin(), text.end() + 1));
  EXPECT_EQ(ReadU8(kOtherAddress + 68 + 4), 0u);  // unparsed: parsed again on its next use
  tavo::online::collections::SetOptionalString(kAddress, 0);
  tavo::online::collections::SetOptionalString(kOtherAddress, 0);
}

TEST_F(FieldCodecsTest, AStringVariantReadsIntoAStringOfItsOwn) {
  PlantWire({0x04, 0x03, 0x00, 'h', 'i', 0x00});
  // The variant starts as an integer, so the read has to change its type from 1 to 4 as well as
  // its value.
  fnd::VariantSetInt64(kVariant, 5);
  EXPECT_TRUE(pt::ReadVariantField(kStream, kVariant));
  EXPECT_EQ(fnd::VariantType(kVariant), 4u);
  // For a string variant the value at offset 0 is the address of the characters.
  const uint32_t chars = ReadU32(kVariant);
  ASSERT_NE(chars, 0u);
  EXPECT_EQ(ReadBytes(chars, 3), (Bytes{'h', 'i', 0}));
  NewStream();
  EXPECT_TRUE(pt::WriteVariantField(kStream, kVariant));
  EXPECT_EQ(Written(), (Bytes{0x04, 0x03, 0x00, 'h', 'i', 0x00}));
  // The variant owns the string it read, so it is destroyed as a variant and not merely
  // overwritten.
  tavo::online::collections::VariantDestroy(kVariant);
}

TEST_F(FieldCodecsTest, TheBufferTextNamesItsSize) {
  PlantWire({1, 2, 3});
  str::StringInitEmpty(kString);
  // This takes the buffer, not the stream that reads from it, and the 3 is the size of the planted
  // message.
  EXPECT_TRUE(pt::FormatBufferText(kBuffer, kString));
  EXPECT_EQ(StringText(), "buffer of 3 bytes");
  str::StringDestroy(kString);
}

// A block above 65,535 bytes goes as its first 65,535, count and bytes agreeing.
TEST_F(FieldCodecsTest, AByteBlockLongerThanItsCountHoldsIsCut) {
  str::GrowableBufferInit(kGrowable, str::GrowableBufferTable(), 70000, 0);
  Bytes block(70000);
  // The pattern changes from byte to byte, so a block sent from a wrong nearby offset would not
  // match. The low 16 bits of 70,000 are 4,464, which is the size a count cut to 16 bits would
  // give.
  for (size_t i = 0; i < block.size(); ++i) block[i] = uint8_t(i * 7 + 1);
  PlantBytes(kText, block);
  str::GrowableBufferAppend(kGrowable, kText, 70000);
  NewStream();
  EXPECT_TRUE(pt::WriteByteBlockField(kStream, kGrowable));
  const Bytes wire = Written();
  ASSERT_EQ(wire.size(), 2u + 65535);
  EXPECT_EQ(wire[0], 0xFF);
  EXPECT_EQ(wire[1], 0xFF);
  EXPECT_EQ(Bytes(wire.begin() + 2, wire.end()), Bytes(block.begin(), block.begin() + 65535));
  str::GrowableBufferDestruct(kGrowable);
}

TEST_F(FieldCodecsTest, TheWireTextSettingIsANamedValueThatALockHolds) {
  EXPECT_EQ(pt::GetWireTextIsUtf8(), 1u);
  const std::string name = pt::kWireTextSettingName;
  PlantBytes(kText, Bytes(name.begin(), name.end() + 1));
  str::StringFromCString(kString, kText);
  // The setting is looked up by name in the registry, and the entry found keeps its value at
  // offset 12. The same entry is read again after the setter runs, which shows that the setter
  // changes the registered value itself.
  const uint32_t entry = str::FindRegisteredByName(kString);
  str::StringDestroy(kString);
  ASSERT_NE(entry, 0u);
  EXPECT_EQ(ReadU32(entry + 12), 1u);
  EXPECT_TRUE(pt::SetWireTextIsUtf8(0));
  EXPECT_EQ(ReadU32(entry + 12), 0u);
  // The wire is now 8-bit while local text is still UTF-8, so writing has to convert.
  EXPECT_TRUE(pt::ConvertsUtf8ToEightBit());
  pt::LockWireTextIsUtf8(1);
  // While the lock is held the setter returns false and the value stays 0. Releasing the lock does
  // not apply the refused value, so it has to be set again.
  EXPECT_FALSE(pt::SetWireTextIsUtf8(1));
  EXPECT_EQ(pt::GetWireTextIsUtf8(), 0u);
  pt::LockWireTextIsUtf8(0);
  EXPECT_TRUE(pt::SetWireTextIsUtf8(1));
  EXPECT_FALSE(pt::ConvertsUtf8ToEightBit());
  EXPECT_FALSE(pt::ConvertsEightBitToUtf8());
}

TEST_F(FieldCodecsTest, AnArrayCountWhoseBytesPassThirtyTwoBitsReadsNothing) {
  // 0x20000001 values of 8 bytes and 0x40000001 of 4 are 2^32 + 8 and 2^32 + 4 bytes: a count
  // taken to 32 bits would ask for 8 and 4 of the 16 bytes there.
  const Bytes wire{1, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0};
  struct Case {
    const char* name;
    bool (*read)(uint32_t, uint32_t, uint32_t);
    uint32_t count;
  };
  const Case cases[] = {{"u64", &pt::ReadU64Array, 0x20000001u},
                        {"u32", &pt::ReadU32Array, 0x40000001u}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlantWire(wire);
    // The wire starts with the value 1, so a read that went ahead with the shortened size would
    // replace this pattern.
    PlantU64(kResult, 0xAAAAAAAAAAAAAAAA);
    EXPECT_FALSE(c.read(kStream, kResult, c.count));
    EXPECT_EQ(ReadU64(kResult), 0xAAAAAAAAAAAAAAAAu);
    EXPECT_EQ(Error(), 1u);
    // The count is refused before anything is consumed, so the position stays at the start.
    EXPECT_EQ(Position(), 0u);
  }
}

}  // namespace field_codecs_test
