// The script stream reader: characters from the read buffer and from the loaded text, block
// reads across refills and at the end of the file, skips, big-endian values, strings, qualified
// names, packed strings, block prefixes, and the refusals of lengths, counts, dictionary
// references and packed runs that would reach outside their buffers.
#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "script/parser/stream/script_stream.h"
#include "script/parser/stream/text_chunks.h"
#include "script_parser_stream_fixture.h"

namespace tavo::script::parser::test {
namespace {

using StreamReaderTest = StreamTest;

TEST_F(StreamReaderTest, BufferedCharactersAreUnsignedAndTheEndStays) {
  const uint32_t file = OpenFile("chars.txt", Bytes({'a', 0xE9, 0xFF, 0}));
  EXPECT_EQ(ReadChars(file), (std::vector<int32_t>{'a', 233, 255, 0, -1}));
  EXPECT_EQ(ReadScriptChar(StreamPtr(file)), -1);  // every call from then on
  EXPECT_EQ(Avail(file), 0);
}

// The loaded text gives the same characters as the buffer: a byte 0xFF is a character, not the
// end of the input, and bytes from 128 up are not negative.
TEST_F(StreamReaderTest, LoadedTextCharactersAreTheBytesAndOnlyTheTerminatorEnds) {
  const uint32_t file = OpenFile("loaded.txt", Bytes({'a', 0xE9, 0xFF, 'b'}));
  ASSERT_TRUE(Guarded([&] { LoadFileIntoChunks(StreamPtr(file)); }));
  EXPECT_EQ(ReadChars(file), (std::vector<int32_t>{'a', 233, 255, 'b', '\n', -1}));
  EXPECT_EQ(ReadScriptChar(StreamPtr(file)), -1);
}

TEST_F(StreamReaderTest, ALongReadRefillsTheBufferAsOftenAsNeeded) {
  std::string content(9000, '\0');
  for (size_t i = 0; i < content.size(); ++i)
    content[i] = static_cast<char>(i % 251);
  const uint32_t file = OpenFile("long.bin", content);
  const uint32_t first = Scratch(1948);
  const uint32_t second = Scratch(5000);
  ReadStreamBytes(StreamPtr(file), 1948, first);
  EXPECT_EQ(Avail(file), 100);
  const uint32_t before = Consumed(file);
  ReadStreamBytes(StreamPtr(file), 5000, second);
  // 100 buffered, then 2048, 2048 and 804 of three refills: 1244 stay buffered.
  EXPECT_EQ(Avail(file), 1244);
  EXPECT_EQ(Consumed(file), before + 5000);
  const std::vector<uint8_t> got = ReadBytes(second, 5000);
  for (size_t i = 0; i < got.size(); ++i) {
    ASSERT_EQ(got[i], (1948 + i) % 251) << "byte " << i;
  }
}

TEST_F(StreamReaderTest, AReadIntoTheEndStoresOneEndMark) {
  const uint32_t file = OpenFile("short.bin", "abc");
  const uint32_t out = Scratch(8);
  PlantBytes(out, std::vector<uint8_t>(8, 0x11));
  const uint32_t before = Consumed(file);
  ReadStreamBytes(StreamPtr(file), 5, out);
  EXPECT_EQ(ReadBytes(out, 6), (std::vector<uint8_t>{'a', 'b', 'c', 0xFF, 0x11, 0x11}));
  EXPECT_EQ(Avail(file), 0);
  EXPECT_EQ(Consumed(file), before + 5);  // counted whether or not the bytes exist
  PlantBytes(out, std::vector<uint8_t>(8, 0x22));
  ReadStreamBytes(StreamPtr(file), 2, out);
  EXPECT_EQ(ReadBytes(out, 3), (std::vector<uint8_t>{0xFF, 0x22, 0x22}));
  EXPECT_TRUE(StreamAtEnd(StreamPtr(file)));
}

TEST_F(StreamReaderTest, SkipsPassOverBytesAndStopAtTheEnd) {
  std::string content(5000, 'x');
  content[3000] = 'Y';
  const uint32_t file = OpenFile("skip.bin", content);
  const uint32_t before = Consumed(file);
  SkipStreamBytes(StreamPtr(file), 3000);
  EXPECT_EQ(ReadScriptChar(StreamPtr(file)), 'Y');
  EXPECT_EQ(Consumed(file), before + 3000);
  EXPECT_FALSE(StreamAtEnd(StreamPtr(file)));
  SkipStreamBytes(StreamPtr(file), 100000);
  EXPECT_EQ(Avail(file), 0);
  EXPECT_EQ(ReadScriptChar(StreamPtr(file)), -1);
  EXPECT_TRUE(StreamAtEnd(StreamPtr(file)));
}

TEST_F(StreamReaderTest, TypedReadsAreBigEndian) {
  const uint32_t file = OpenFile(
      "typed.bin",
      Bytes({0x80, 0xFF, 0xFF, 0xFE, 0xFF, 0xFE, 0x80, 0x00, 0x00, 0x01, 0x80, 0x00, 0x00,
             0x01, 0x3F, 0x80, 0x00, 0x00, 0xC0, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}));
  const auto s = StreamPtr(file);
  const uint32_t before = Consumed(file);  // the six bytes the opening read count too
  EXPECT_EQ(ReadStreamInt8(s), -128);
  EXPECT_EQ(ReadStreamUInt8(s), 255);
  EXPECT_EQ(ReadStreamInt16(s), -2);
  EXPECT_EQ(ReadStreamUInt16(s), 0xFFFE);
  EXPECT_EQ(ReadStreamInt32(s), INT32_MIN + 1);
  EXPECT_EQ(ReadStreamUInt32(s), 0x80000001u);
  EXPECT_EQ(ReadStreamFloat(s), 1.0f);
  EXPECT_EQ(ReadStreamDouble(s), -2.5);
  EXPECT_EQ(Consumed(file), before + 26);
}

// A value whose bytes the buffer holds only in part is read across the refill: the bytes before
// and after the buffer's end make it, and what stays buffered and the count go on from there.
TEST_F(StreamReaderTest, TypedReadsAcrossARefill) {
  std::string content(2048 + 16, '\0');
  const uint8_t tail[] = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0, 0x01, 0x02};
  for (size_t i = 0; i < sizeof tail; ++i)
    content[2046 + i] = static_cast<char>(tail[i]);
  const uint32_t file = OpenFile("across.bin", content);
  const auto s = StreamPtr(file);
  SkipStreamBytes(s, 2046);
  ASSERT_EQ(Avail(file), 2);
  const uint32_t before = Consumed(file);
  EXPECT_EQ(ReadStreamUInt32(s), 0x12345678u);  // two bytes buffered, two after the refill
  EXPECT_EQ(Avail(file), 14);
  EXPECT_EQ(ReadStreamUInt16(s), 0x9ABCu);
  EXPECT_EQ(ReadStreamInt32(s), static_cast<int32_t>(0xDEF00102u));
  EXPECT_EQ(Avail(file), 8);
  EXPECT_EQ(Consumed(file), before + 10);
}

TEST_F(StreamReaderTest, StringsWithTheirLengths) {
  const uint32_t file =
      OpenFile("strings.bin",
               Bytes({0xFF, 0xFF, 0x00, 0x00, 0x00, 0x03, 'a', 'b', 'c', 0x00, 0x02, 'h', 'i'}));
  const auto s = StreamPtr(file);
  const uint32_t before = Consumed(file);
  EXPECT_EQ(ReadNewStreamString(s), 0u);  // FF FF: no string, nothing more read
  EXPECT_EQ(Consumed(file), before + 2);
  uint32_t empty = 0;
  uint32_t abc = 0;
  ASSERT_TRUE(Guarded([&] {
    empty = ReadNewStreamString(s);
    abc = ReadNewStreamString(s);
  }));
  ASSERT_NE(empty, 0u);
  EXPECT_EQ(ReadString(empty, 4), "");
  EXPECT_EQ(ReadString(abc, 8), "abc");
  const uint32_t into = Scratch(8);
  EXPECT_EQ(ReadStreamStringInto(s, into, 8), 2);
  EXPECT_EQ(ReadString(into, 8), "hi");
}

TEST_F(StreamReaderTest, QualifiedNamesSplitAtTheFirstColon) {
  struct Case {
    const char* text;
    const char* name;
    const char* qualifier;
  };
  const Case cases[] = {{"Door:Left:Top", "Door", "Left:Top"}, {"Door", "Door", ""}, {":", "", ""}};
  for (const Case& c : cases) {
    const std::string text = c.text;
    const uint32_t file = OpenFile("q" + std::to_string(text.size()) + ".bin",
                                   Bytes({0, static_cast<int>(text.size())}) + text);
    const uint32_t name = Scratch(150);
    const uint32_t qualifier = Scratch(150);
    PlantString(qualifier, "old");
    EXPECT_EQ(ReadQualifiedName(StreamPtr(file), name, qualifier, 150), text.size() + 2) << c.text;
    EXPECT_EQ(ReadString(name, 150), c.name) << c.text;
    EXPECT_EQ(ReadString(qualifier, 150), c.qualifier) << c.text;
  }
}

TEST_F(StreamReaderTest, ArraysOfElements) {
  const uint32_t file =
      OpenFile("array.bin", Bytes({0x00, 0x02, 1, 2, 3, 4, 5, 6, 7, 8, 0x00, 0x00, 0x00, 0x03}));
  uint32_t block = 0;
  uint32_t none = 1;
  ASSERT_TRUE(Guarded([&] {
    block = ReadNewStreamArray(StreamPtr(file), 4);
    none = ReadNewStreamArray(StreamPtr(file), 4);  // count 0
  }));
  EXPECT_EQ(ReadBytes(block, 8), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(none, 0u);
  uint32_t zero_size = 1;
  ASSERT_TRUE(Guarded([&] { zero_size = ReadNewStreamArray(StreamPtr(file), 0); }));
  EXPECT_EQ(zero_size, 0u);  // a total of 0 allocates nothing
}

class PackedStringTest : public StreamTest {
 protected:
  // A dictionary of the given texts (null for an empty one) on the file's stream.
  void PlantDictionary(uint32_t file, const std::vector<const char*>& texts) {
    const uint32_t strings = Scratch(4 * static_cast<uint32_t>(texts.size()) + 4);
    for (size_t i = 0; i < texts.size(); ++i)
      PlantU32(strings + 4 * static_cast<uint32_t>(i), texts[i] ? Str(texts[i]) : 0);
    const uint32_t dictionary = Scratch(8);
    PlantU32(dictionary, strings);
    PlantU16(dictionary + 4, static_cast<uint16_t>(texts.size()));
    PlantU32(StreamOf(file) + kStreamDictionary, dictionary);
  }
};

TEST_F(PackedStringTest, ADictionaryWithANegativeCountHasNoTexts) {
  const uint32_t file = OpenFile("negative.bin", Bytes({0xC0, 0x00}));
  PlantDictionary(file, {"abc"});
  PlantU16(ReadU32(StreamOf(file) + kStreamDictionary) + 4, 0xFFFF);  // count -1
  const uint32_t into = Scratch(16);
  EXPECT_FALSE(Guarded([&] { ReadPackedStringInto(StreamPtr(file), into, 16); }));
  EXPECT_EQ(RaisedCodes(), (std::vector<uint32_t>{kCodeBadDictionaryIndex}));
  EXPECT_EQ(ReadString(into, 16), "");
}

TEST_F(PackedStringTest, RunsAndDictionaryReferencesDecode) {
  const uint32_t file = OpenFile("packed.bin", Bytes({0x00, 0x03, 'a', 'b', 'c', 0xC0, 0x01, 0x80,
                                                      0x00, 0x40, 0x02, 'z', 'z', 0x40, 0x00}));
  PlantDictionary(file, {"ab", "xyz"});
  const uint32_t into = Scratch(16);
  ASSERT_TRUE(Guarded([&] { ReadPackedStringInto(StreamPtr(file), into, 16); }));
  EXPECT_EQ(ReadString(into, 16), "abcxyz");
  uint32_t made = 0;
  uint32_t empty = 1;
  ASSERT_TRUE(Guarded([&] {
    made = ReadNewPackedString(StreamPtr(file));   // "ab" then "zz"
    empty = ReadNewPackedString(StreamPtr(file));  // one empty last run
  }));
  EXPECT_EQ(ReadString(made, 16), "abzz");
  EXPECT_EQ(empty, 0u);
}

TEST_F(StreamReaderTest, BlockPrefixesSetConsumedAndTheBlockSize) {
  const uint32_t file =
      OpenFile("blocks.bin", Bytes({0x00, 0x10, 0xFF, 0xFF, 0x00, 0x01, 0x00, 0x00}));
  const auto s = StreamPtr(file);
  BeginStreamBlock(s);  // a block start sets consumed whatever it held
  EXPECT_EQ(ReadU32(StreamOf(file) + kStreamConsumed), 2u);
  EXPECT_EQ(ReadU32(StreamOf(file) + kStreamBlockSize), 18u);
  BeginStreamBlock(s);
  EXPECT_EQ(ReadU32(StreamOf(file) + kStreamConsumed), 6u);
  EXPECT_EQ(ReadU32(StreamOf(file) + kStreamBlockSize), 65542u);
}

TEST_F(StreamReaderTest, MovingTheStreamSeeksOrPlacesTheCursor) {
  const uint32_t file = OpenFile("move.txt", "0123456789");
  EXPECT_EQ(ReadScriptChar(StreamPtr(file)), '0');
  EXPECT_TRUE(MoveStreamTo(StreamPtr(file), 7));
  EXPECT_EQ(Avail(file), 0);
  EXPECT_EQ(ReadChars(file), (std::vector<int32_t>{'7', '8', '9', -1}));
  ASSERT_TRUE(Guarded([&] { LoadFileIntoChunks(StreamPtr(file)); }));
  EXPECT_TRUE(MoveStreamTo(StreamPtr(file), 4));
  EXPECT_EQ(ReadScriptChar(StreamPtr(file)), '4');
}

// ---- Refusals: each leaves the destination's surroundings untouched ----

struct Refusal {
  const char* what;
  std::vector<uint8_t> bytes;
  uint32_t code;
};

class StreamRefusalTest : public PackedStringTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(StreamRefusalTest, IsRaisedWithItsCode) {
  const Refusal& r = GetParam();
  const uint32_t file =
      OpenFile("refused.bin", std::string(r.bytes.begin(), r.bytes.end()) + std::string(64, 'q'));
  PlantDictionary(file, {"abc", nullptr});
  const uint32_t area = Scratch(32);
  PlantBytes(area, std::vector<uint8_t>(32, 0x5A));
  const uint32_t into = area + 8;  // 8 bytes of room, guarded on both sides
  const std::string what = r.what;
  const auto s = StreamPtr(file);
  const bool completed = Guarded([&] {
    if (what == "string into") ReadStreamStringInto(s, into, 8);
    if (what == "new string") ReadNewStreamString(s);
    if (what == "array") ReadNewStreamArray(s, 4);
    if (what == "packed") ReadPackedStringInto(s, into, 8);
    if (what == "new packed") ReadNewPackedString(s);
    if (what == "name") ReadQualifiedName(s, into, into, 8);
    if (what == "bytes") ReadStreamBytes(s, -1, into);
    if (what == "skip") SkipStreamBytes(s, -5);
    if (what == "block") BeginStreamBlock(s);
  });
  EXPECT_FALSE(completed) << what;
  EXPECT_EQ(CodesSeen(), (std::vector<uint32_t>{r.code})) << what;
  const std::vector<uint8_t> before = ReadBytes(area, 8);
  const std::vector<uint8_t> after = ReadBytes(area + 16, 16);
  EXPECT_EQ(before, std::vector<uint8_t>(8, 0x5A)) << what;
  EXPECT_EQ(after, std::vector<uint8_t>(16, 0x5A)) << what;
}

INSTANTIATE_TEST_SUITE_P(
    Lengths, StreamRefusalTest,
    ::testing::Values(
        Refusal{"string into", {0xFF, 0xFE}, kCodeBadBinaryLength},  // negative
        Refusal{"string into", {0x00, 0x08}, kCodeBadBinaryLength},  // no room for the 0
        Refusal{"string into", {0x7F, 0xFF}, kCodeBadBinaryLength},  // far too long
        Refusal{"new string", {0xFF, 0xFE}, kCodeBadBinaryLength},   // below -1
        Refusal{"array", {0xFF, 0xFF}, kCodeBadBinaryLength},        // 4 * -1
        Refusal{"name", {0x00, 0x20}, kCodeBadBinaryLength},         // too long for the name
        Refusal{"bytes", {}, kCodeBadBinaryLength},                  // count -1
        Refusal{"skip", {}, kCodeBadBinaryLength},                   // count -5
        Refusal{"block", {0xFF, 0xFF, 0x7F, 0xFF, 0xFF, 0xFA}, kCodeBadBinaryLength},  // past 2^31
        Refusal{"packed", {0xC0, 0x02}, kCodeBadDictionaryIndex},  // past the count
        Refusal{"packed", {0xC0, 0x01}, kCodeBadDictionaryIndex},  // a missing text
        Refusal{"packed", {0xFF, 0xFF}, kCodeBadDictionaryIndex},  // the end mark
        Refusal{"packed", {0x40, 0x08}, kCodeBadPackedRun},        // run of 8 in 8 bytes
        Refusal{"packed",
                {0x00, 0x05, 'a', 'b', 'c', 'd', 'e', 0xC0, 0x00},  // 5 + 3 in 8
                kCodeBadPackedRun},
        Refusal{"new packed", {0x3F, 0xFF}, kCodeBadPackedRun}));  // 16383 in the scratch

}  // namespace
}  // namespace tavo::script::parser::test
