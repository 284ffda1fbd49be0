// Every record and list reader on its whole wire, on every cut of it and from a position past the
// message's end: a whole wire is taken to its last byte and into every field; a cut one answers
// false, sets the error flag, never moves past the bytes there and leaves a field whose bytes did
// not arrive as it was; nothing is read from a position past the end.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_streams_fixture.h"
#include "online/client_proxies/value_records/flag_name_id_records.h"
#include "online/client_proxies/value_records/numbers_and_names_records.h"
#include "online/client_proxies/value_records/record_lists.h"
#include "online/client_proxies/value_records/word_records.h"
#include "online/connection_manager/address_lists/address_lists.h"
#include "online/strings/text/framework_string.h"

namespace record_reader_bounds_test {

namespace cp = tavo::online::client_proxies;
namespace cm = tavo::online::connection_manager;
namespace str = tavo::online::strings;

using Bytes = std::vector<uint8_t>;

// The tests build their records at this one address, so each must be destroyed before the next is
// constructed here. A second record, where one is needed, goes 0x100 further on.
constexpr uint32_t kRecord = 0x82740000;  // up to 256 bytes
constexpr uint32_t kTexts = 0x82741000;   // planted C texts

// Offsets written out from the records' layouts.
constexpr uint32_t kNnFirst = 4, kNnSeventh = 36, kNnName1 = 40, kNnName2 = 44;
constexpr uint32_t kFniFlag = 4, kFniName = 8, kFniValue = 24;
constexpr uint32_t kWordFirst = 4, kWordSecond = 8;
constexpr uint32_t kAvValue = 80;

// A string field: u16 count (the text's bytes and its NUL), the text, the NUL.
Bytes Field(const std::string& text) {
  // The count's high byte is fixed at 0, so a text may have at most 254 bytes. "ab" becomes 3, 0,
  // 'a', 'b', 0: five bytes.
  Bytes field{static_cast<uint8_t>(text.size() + 1), 0};
  field.insert(field.end(), text.begin(), text.end());
  field.push_back(0);
  return field;
}
Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts)
    all.insert(all.end(), part.begin(), part.end());
  return all;
}

// One record or list type with the calls that handle it and a complete wire for it. A test calls
// construct, then read, then destroy on the same address, and destroy must follow a failed read
// too.
struct Reader {
  const char* name;
  std::function<void(uint32_t)> construct;
  std::function<bool(uint32_t, uint32_t)> read;  // (message, record)
  std::function<void(uint32_t)> destroy;
  Bytes wire;
};

// The tests pick entries by index (0, 1, 4 and 5) for their field checks, so a new reader belongs
// at the end of the list; put earlier, it would shift those wires under the wrong record type.
std::vector<Reader> Readers() {
  // Five 4-byte words, one 8-byte number and two more words, low byte first: 20 + 8 + 8 = 36 bytes
  // before the first name.
  const Bytes numbers = {1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0, 5, 0, 0, 0,
                         8, 7, 6, 5, 4, 3, 2, 1, 6, 0, 0, 0, 7, 0, 0, 0};
  // A list's wire is a 4-byte element count and then the elements: 3, 0, 0, 0, 7, 8, 9 is the
  // three bytes 7, 8 and 9.
  return {
      {"numbers and names", cp::ConstructNumbersAndNamesRecord, cp::ReadNumbersAndNamesRecord,
       cp::DestroyNumbersAndNamesRecord, Concat({numbers, Field("ab"), Field("cd")})},
      {"flag name id", cp::ConstructFlagNameIdRecord, cp::ReadFlagNameIdRecord,
       cp::DestroyFlagNameIdRecord,
       Concat({{1}, Field("ab"), {5, 0, 0, 0, 0, 0, 0, 0, 7, 0, 0, 0}})},
      {"two words", cp::ConstructDefaultTwoWordRecord, cp::ReadTwoWordRecord,
       [](uint32_t r) { cp::DeleteTwoWordRecord(r, 0); }, {3, 0, 0, 0, 4, 0, 0, 0}},
      {"word variant", cp::ConstructWordVariantRecord, cp::ReadWordVariantRecord,
       cp::DestroyWordVariantRecord, Concat({{9, 0, 0, 0, 4}, Field("xy")})},
      {"address value", cp::ConstructAddressValueRecord, cp::ReadAddressValueRecord,
       cp::DestroyAddressValueRecord, Concat({Field("a"), {0x0D, 0x0C, 0x0B, 0x0A}})},
      {"address pair", cp::ConstructAddressPairRecord, cp::ReadAddressPairRecord,
       cp::DestroyAddressPairRecord,
       Concat({Field("a"), {2, 0, 0, 0, 1, 2}, Field("b")})},
      {"byte list", [](uint32_t l) { cp::ConstructByteList(l); }, cp::ReadByteList,
       cp::DestroyByteList, {3, 0, 0, 0, 7, 8, 9}},
      {"address list", [](uint32_t l) { cm::ConstructAddressList(l); }, cp::ReadAddressList,
       cm::DestroyAddressList, Concat({{2, 0, 0, 0}, Field("a"), Field("b")})},
      {"address value list", [](uint32_t l) { cp::ConstructAddressValueList(l); },
       cp::ReadAddressValueList, cp::DestroyAddressValueList,
       Concat({{1, 0, 0, 0}, Field("a"), {5, 0, 0, 0}})},
  };
}

class OnlineRecordReaderBoundsTest : public OnlineStreamsTest {
 protected:
  // A position other than 0 starts the reader there, whether or not the wire reaches that far.
  void Plant(const Bytes& wire, uint32_t position = 0) {
    PlantWire(std::span<const uint8_t>(wire.data(), wire.size()), position);
  }
  uint32_t Text(const std::string& text) {
    // Each call takes a fresh 256-byte place, so texts planted earlier in the test stay intact. A
    // text must fit there with its NUL.
    const uint32_t address = kTexts + 256 * next_text_++;
    Bytes bytes(text.begin(), text.end());
    bytes.push_back(0);
    PlantBytes(address, bytes);
    return address;
  }
  // The string's first word points to its characters. A null pointer reads as empty, and the bound
  // of 256 ends the loop if a terminator is missing.
  std::string StringAt(uint32_t string) const {
    const uint32_t chars = ReadU32(string);
    std::string text;
    for (uint32_t i = 0; chars != 0 && ReadU8(chars + i) != 0 && i < 256; ++i)
      text.push_back(char(ReadU8(chars + i)));
    return text;
  }

 private:
  uint32_t next_text_ = 0;
};

TEST_F(OnlineRecordReaderBoundsTest, AWholeWireIsTakenToItsLastByte) {
  for (const Reader& reader : Readers()) {
    SCOPED_TRACE(reader.name);
    reader.construct(kRecord);
    Plant(reader.wire);
    EXPECT_TRUE(reader.read(kStream, kRecord));
    EXPECT_EQ(Error(), 0u);
    // Equality catches both a reader that leaves bytes behind and one that counts more than it was
    // given.
    EXPECT_EQ(Position(), reader.wire.size());
    reader.destroy(kRecord);
  }
  // Every field of the widest record arrives, the last text too.
  cp::ConstructNumbersAndNamesRecord(kRecord);
  // The list returned by Readers() lives until the end of this statement, long enough for the
  // bytes to be planted.
  Plant(Readers()[0].wire);
  ASSERT_TRUE(cp::ReadNumbersAndNamesRecord(kStream, kRecord));
  EXPECT_EQ(ReadU32(kRecord + kNnFirst), 1u);
  EXPECT_EQ(ReadU32(kRecord + kNnSeventh), 7u);
  EXPECT_EQ(StringAt(kRecord + kNnName1), "ab");
  EXPECT_EQ(StringAt(kRecord + kNnName2), "cd");
  cp::DestroyNumbersAndNamesRecord(kRecord);
  cp::ConstructFlagNameIdRecord(kRecord);
  Plant(Readers()[1].wire);
  ASSERT_TRUE(cp::ReadFlagNameIdRecord(kStream, kRecord));
  EXPECT_EQ(ReadU8(kRecord + kFniFlag), 1u);
  EXPECT_EQ(StringAt(kRecord + kFniName), "ab");
  EXPECT_EQ(ReadU32(kRecord + kFniValue), 7u);
  cp::DestroyFlagNameIdRecord(kRecord);
  cp::ConstructAddressValueRecord(kRecord);
  Plant(Readers()[4].wire);
  ASSERT_TRUE(cp::ReadAddressValueRecord(kStream, kRecord));
  // The wire holds 0D 0C 0B 0A, four different bytes, so a wrong byte order would show.
  EXPECT_EQ(ReadU32(kRecord + kAvValue), 0x0A0B0C0Du);
  cp::DestroyAddressValueRecord(kRecord);
}

TEST_F(OnlineRecordReaderBoundsTest, EveryCutWireIsRefusedWithinItsBytes) {
  for (const Reader& reader : Readers()) {
    // Runs from the empty message to one byte short of the whole; the whole wire is left out
    // because it would be accepted.
    for (size_t cut = 0; cut < reader.wire.size(); ++cut) {
      SCOPED_TRACE(std::string(reader.name) + ", cut at " + std::to_string(cut));
      reader.construct(kRecord);
      Plant(Bytes(reader.wire.begin(), reader.wire.begin() + static_cast<std::ptrdiff_t>(cut)));
      EXPECT_FALSE(reader.read(kStream, kRecord));
      EXPECT_EQ(Error(), 1u);
      // Not an exact position: fields before the cut may have been taken already, and how many
      // depends on the record and the cut.
      EXPECT_LE(Position(), cut);
      // The record may be partly filled at this point, with one text read and the next missing,
      // and must still be destroyed cleanly.
      reader.destroy(kRecord);
    }
  }
}

TEST_F(OnlineRecordReaderBoundsTest, ATextWhoseBytesAreCutKeepsItsValue) {
  // The second name's field starts after 36 bytes of numbers and the first name's 5.
  const Bytes wire = Readers()[0].wire;
  const size_t second_name = 36 + 5;
  // Cuts 41 to 45 of a 46-byte wire: no count, half a count, the count without text, 'c' alone,
  // and the text without its NUL.
  for (size_t cut = second_name; cut < wire.size(); ++cut) {
    SCOPED_TRACE(cut);
    cp::ConstructNumbersAndNamesRecord(kRecord);
    // A value is planted first because a freshly built name could not show whether the failed read
    // had cleared it.
    str::StringFromCString(kRecord + kNnName2, Text("old"));
    Plant(Bytes(wire.begin(), wire.begin() + static_cast<std::ptrdiff_t>(cut)));
    EXPECT_FALSE(cp::ReadNumbersAndNamesRecord(kStream, kRecord));
    EXPECT_EQ(StringAt(kRecord + kNnName1), "ab");
    EXPECT_EQ(StringAt(kRecord + kNnName2), "old");
    cp::DestroyNumbersAndNamesRecord(kRecord);
  }
  // A count past the end (0xFFFF over two bytes) takes nothing either.
  cp::ConstructFlagNameIdRecord(kRecord);
  str::StringFromCString(kRecord + kFniName, Text("old"));
  // The flag, a count of 65535 and two bytes of text make five bytes, so the position may not pass
  // 5 however large the count claims to be.
  Plant({1, 0xFF, 0xFF, 'a', 'b'});
  EXPECT_FALSE(cp::ReadFlagNameIdRecord(kStream, kRecord));
  EXPECT_EQ(Error(), 1u);
  EXPECT_EQ(StringAt(kRecord + kFniName), "old");
  EXPECT_LE(Position(), 5u);
  cp::DestroyFlagNameIdRecord(kRecord);
}

TEST_F(OnlineRecordReaderBoundsTest, NothingIsReadFromAPositionPastTheEnd) {
  // 0x1000 is simply beyond these short wires. 0xFFFFFFF0 catches 32-bit wrapping: for an 8-byte
  // wire, size minus position comes out as 24, which would look like enough bytes left to read.
  for (const uint32_t position : {0xFFFFFFF0u, 0x1000u}) {
    for (const Reader& reader : Readers()) {
      SCOPED_TRACE(std::string(reader.name) + " from " + std::to_string(position));
      reader.construct(kRecord);
      Plant(reader.wire, position);
      EXPECT_FALSE(reader.read(kStream, kRecord));
      EXPECT_EQ(Error(), 1u);
      // Unlike a cut wire, nothing can be taken first, so the position must not move at all.
      EXPECT_EQ(Position(), position);
      reader.destroy(kRecord);
    }
  }
  // The words of a two-word record keep their values.
  cp::ConstructTwoWordRecord(kRecord, 11, 12);
  Plant({3, 0, 0, 0, 4, 0, 0, 0}, 0xFFFFFFF0u);
  EXPECT_FALSE(cp::ReadTwoWordRecord(kStream, kRecord));
  EXPECT_EQ(ReadU32(kRecord + kWordFirst), 11u);
  EXPECT_EQ(ReadU32(kRecord + kWordSecond), 12u);
  cp::DeleteTwoWordRecord(kRecord, 0);
}

// A record assigned from itself keeps what it holds (an address text is not freed and copied
// back from its freed block).
TEST_F(OnlineRecordReaderBoundsTest, ARecordAssignedFromItselfKeepsItsValues) {
  cp::ConstructAddressValueRecord(kRecord);
  Plant(Readers()[4].wire);
  ASSERT_TRUE(cp::ReadAddressValueRecord(kStream, kRecord));
  cp::AssignAddressValueRecord(kRecord, kRecord);
  EXPECT_EQ(ReadU32(kRecord + kAvValue), 0x0A0B0C0Du);
  // A second record read from the same wire and never assigned is the yardstick: comparing with it
  // covers the address text as well as the number checked above.
  cp::ConstructAddressValueRecord(kRecord + 0x100);
  Plant(Readers()[4].wire);
  ASSERT_TRUE(cp::ReadAddressValueRecord(kStream, kRecord + 0x100));
  EXPECT_EQ(cp::AddressValueRecordsEqual(kRecord, kRecord + 0x100), 1u);
  cp::DestroyAddressValueRecord(kRecord + 0x100);
  cp::DestroyAddressValueRecord(kRecord);

  cp::ConstructAddressPairRecord(kRecord);
  Plant(Readers()[5].wire);
  ASSERT_TRUE(cp::ReadAddressPairRecord(kStream, kRecord));
  // The pair holds two address texts, and both must survive being assigned from themselves.
  cp::AssignAddressPairRecord(kRecord, kRecord);
  cp::ConstructAddressPairRecord(kRecord + 0x100);
  Plant(Readers()[5].wire);
  ASSERT_TRUE(cp::ReadAddressPairRecord(kStream, kRecord + 0x100));
  EXPECT_EQ(cp::AddressPairRecordsEqual(kRecord, kRecord + 0x100), 1u);
  cp::DestroyAddressPairRecord(kRecord + 0x100);
  cp::DestroyAddressPairRecord(kRecord);
}

}  // namespace record_reader_bounds_test
