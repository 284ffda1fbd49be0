// The block dictionary codec: encodings of small inputs worked out by hand from the file format
// (checksum byte XOR 0x5A, length XOR 0xA55AC33C big-endian, then each coded value v sent as v
// XOR 0x96 XOR the bit-reversed rolling key, the key starting at 1), their decoding, the
// decoder's checks, hostile counts, and the byte-level routines.
#include <ostream>
#include <string>

#include <vdkruntime/files/stdio.h>

#include "script_codecs_fixture.h"

namespace tavo::script::codecs::test {
namespace {

constexpr uint32_t kDictionary = 0x82CDD010;  // 256 entries of 8 bytes, then the block
constexpr uint32_t kState = 0x82CDD820;       // length, coded count, checksum, end, key

// Keys 1, 2, 3 ... reversed and XORed with 0x96 give the scrambling bytes 0x16, 0xD6, 0x56, 0xB6,
// 0x36, 0xF6, 0x76, 0x86, 0x06, 0xC6, 0x46.
const GoldenCase kGoldenCases[] = {
    // No coded values: checksum 0, length 0.
    {"empty", {}, {0x5A, 0xA5, 0x5A, 0xC3, 0x3C}},
    // Entry 0x61 (the first to agree in one byte), mask 0x06, bytes 0x62 0x63, then the count 3;
    // checksum 0x61 + 0x06 + 0x62 + 0x63 + 0x03 = 0x2F.
    {"three bytes", Text("abc"), {0x75, 0xA5, 0x5A, 0xC3, 0x3F, 0x77, 0xD0, 0x34, 0xD5, 0x35}},
    // Entry 0 holds eight zeros: index 0, mask 0, no bytes.
    {"eight zeros", Bytes(8, 0), {0x5A, 0xA5, 0x5A, 0xC3, 0x34, 0x16, 0xD6}},
    // Entry 0x41 with mask 0xFE and seven bytes; the block is kept in entry 0x41, so the second
    // block is entry 0x41 with mask 0. Checksum 0x363 mod 256 = 0x63; nothing after the last
    // full block.
    {"two equal blocks",
     Text("ABCDEFGHABCDEFGH"),
     {0x39, 0xA5, 0x5A, 0xC3, 0x2C, 0x57, 0x28, 0x14, 0xF5, 0x72, 0xB3, 0x30, 0xC1, 0x4E, 0x87,
      0x46}},
};

class BlockGoldenTest : public CodecsTest, public ::testing::WithParamInterface<GoldenCase> {};

TEST_P(BlockGoldenTest, CompressesToTheWorkedOutBytes) {
  EXPECT_EQ(Pack(GetParam().input, kMethodBlock), GetParam().encoded);
  EXPECT_EQ(FatalReports(), 0);
}

TEST_P(BlockGoldenTest, ExpandsTheWorkedOutBytesWithoutAReport) {
  EXPECT_EQ(Unpack(GetParam().encoded, kMethodBlock), GetParam().input);
  EXPECT_EQ(FatalReports(), 0);
  EXPECT_EQ(PendingCode(), 0);
}

INSTANTIATE_TEST_SUITE_P(Inputs, BlockGoldenTest, ::testing::ValuesIn(kGoldenCases), CaseName());

struct DamagedCase {
  const char* name;
  Bytes file;
  Bytes output;  // what is written before the check
  uint16_t code;
  friend std::ostream& operator<<(std::ostream& out, const DamagedCase& c) { return out << c.name; }
};

const DamagedCase kDamagedCases[] = {
    // The byte 0x62 of "abc" arrives as 0x63: every byte is written, the checksum is off by one.
    {"a changed byte",
     {0x75, 0xA5, 0x5A, 0xC3, 0x3F, 0x77, 0xD0, 0x35, 0xD5, 0x35},
     Text("acc"),
     9},
    // "abc" with the length 4 in its header.
    {"a wrong length",
     {0x75, 0xA5, 0x5A, 0xC3, 0x38, 0x77, 0xD0, 0x34, 0xD5, 0x35},
     Text("abc"),
     10},
    // The two blocks' file without the second block's values.
    {"a truncated stream",
     {0x39, 0xA5, 0x5A, 0xC3, 0x2C, 0x57, 0x28, 0x14, 0xF5, 0x72, 0xB3, 0x30, 0xC1, 0x4E},
     Text("ABCDEFGH"),
     10},
    // The two blocks' stream under a header that expects 3 bytes: the first block is written
    // whole (the byte past the length ends the loop after it), the rest is not decoded.
    {"more bytes than the header says",
     {0x39, 0xA5, 0x5A, 0xC3, 0x3F, 0x57, 0x28, 0x14, 0xF5, 0x72, 0xB3, 0x30, 0xC1, 0x4E, 0x87,
      0x46},
     Text("ABCDEFGH"),
     10},
    // No header at all: the bytes past the end read as 0xFF, a length the stream never gives.
    {"an empty file", {}, {}, 10},
    // The length -2147483644: counting the block's bytes down passes the bottom of the range and
    // wraps. Index 0, mask 0x04, byte 2 = 200, nothing after the block.
    {"a length that wraps",
     {0x82, 0x25, 0x5A, 0xC3, 0x38, 0x16, 0xD2, 0x9E},
     {0x00, 0x00, 0xC8, 0x00, 0x00, 0x00, 0x00, 0x00},
     10},
};

class BlockDamagedTest : public CodecsTest, public ::testing::WithParamInterface<DamagedCase> {};

TEST_P(BlockDamagedTest, TheDecoderReportsAndKeepsWhatItWrote) {
  EXPECT_EQ(Unpack(GetParam().file, kMethodBlock), GetParam().output);
  EXPECT_EQ(PendingCode(), GetParam().code);
  EXPECT_EQ(PendingModule(), kCodecModuleNumber);
  EXPECT_EQ(FatalReports(), 1);
}

INSTANTIATE_TEST_SUITE_P(Files, BlockDamagedTest, ::testing::ValuesIn(kDamagedCases));

TEST_F(CodecsTest, AFinalCountBeyondTheBlockWritesTheEightBytesThereAre) {
  // Index 0, mask 0 (eight zeros), then the count 200 as the final value; checksum 200, length 8.
  const Bytes file = {0x92, 0xA5, 0x5A, 0xC3, 0x34, 0x16, 0xD6, 0x9E};
  EXPECT_EQ(Unpack(file, kMethodBlock), Bytes(8, 0));
  EXPECT_EQ(FatalReports(), 0);
}

// ---- The byte-level routines -------------------------------------------------------------------

TEST_F(CodecsTest, BitReverseByteExchangesTheBitsEndForEnd) {
  const std::pair<uint8_t, uint8_t> cases[] = {{0x01, 0x80}, {0xF0, 0x0F}, {0x00, 0x00},
                                               {0xFF, 0xFF}, {0x12, 0x48}, {0xA0, 0x05}};
  for (const auto& [in, out] : cases)
    EXPECT_EQ(BitReverseByte(in), out) << int{in};
}

TEST_F(CodecsTest, ResetFillsEachEntryWithItsIndexAndStartsTheKey) {
  PlantU32(kState, 99);
  PlantU32(kState + 4, 99);
  PlantU8(kState + 8, 0x44);
  PlantU8(kState + 9, 1);
  PlantU8(kState + 10, 0x77);
  BlockCodecReset();
  for (uint32_t i : {0u, 1u, 0x7Fu, 0xFFu})
    EXPECT_EQ(ReadBytes(kDictionary + 8 * i, 8), Bytes(8, static_cast<uint8_t>(i)));
  EXPECT_EQ(ReadU32(kState), 0u);
  EXPECT_EQ(ReadU32(kState + 4), 0u);
  EXPECT_EQ(ReadU8(kState + 8), 0x44) << "the checksum is the caller's";
  EXPECT_EQ(ReadU8(kState + 9), 0);
  EXPECT_EQ(ReadU8(kState + 10), 0x01);
}

TEST_F(CodecsTest, CodedBytesAreScrambledByTheRollingKeyAndSummed) {
  BlockCodecReset();
  PlantU8(kState + 8, 0);
  PlantU8(kState + 10, 0xFF);  // the key wraps
  const uint32_t out = vdk::files::Fopen(Path("coded.bin"), Str("wb"));
  WriteCodedByte(0x10, out);
  WriteCodedByte(0xF5, out);
  vdk::files::Fclose(out);
  // 0x10 ^ 0x96 ^ reverse(0xFF); 0xF5 ^ 0x96 ^ reverse(0x00).
  EXPECT_EQ(ReadFile("coded.bin"), (Bytes{0x10 ^ 0x96 ^ 0xFF, 0xF5 ^ 0x96}));
  EXPECT_EQ(ReadU8(kState + 8), 0x05);
  EXPECT_EQ(ReadU32(kState + 4), 2u);
  EXPECT_EQ(ReadU8(kState + 10), 0x01);

  PlantU8(kState + 10, 0xFF);
  const uint32_t in = vdk::files::Fopen(Path("coded.bin"), Str("rb"));
  EXPECT_EQ(ReadCodedByte(in), 0x10);
  EXPECT_EQ(ReadCodedByte(in), 0xF5);
  EXPECT_EQ(ReadU8(kState + 8), 0x00) << "reading takes the values off again";
  EXPECT_EQ(ReadCodedByte(in), -1);
  EXPECT_EQ(ReadU8(kState + 10), 0x01) << "the end of the file changes nothing";
  EXPECT_EQ(ReadU32(kState + 4), 4u);
  vdk::files::Fclose(in);
}

TEST_F(CodecsTest, MaskedHeaderFieldsAndCountedBytes) {
  const uint32_t out = vdk::files::Fopen(Path("h.bin"), Str("wb"));
  WriteMaskedByte(0x12, out);
  WriteMaskedWord(0x01020304, out);
  PlantU32(kState, 1);
  PlantU8(kState + 9, 0);
  WritePlainByte(0x61, out);
  EXPECT_EQ(ReadU32(kState), 0u);
  EXPECT_EQ(ReadU8(kState + 9), 0);
  WritePlainByte(0x62, out);  // one past the length: the end flag, the byte written too
  EXPECT_EQ(ReadU32(kState), 0xFFFFFFFFu);
  EXPECT_EQ(ReadU8(kState + 9), 1);
  vdk::files::Fclose(out);
  EXPECT_EQ(ReadFile("h.bin"), (Bytes{0x12 ^ 0x5A, 0xA4, 0x58, 0xC0, 0x38, 0x61, 0x62}));

  const uint32_t in = vdk::files::Fopen(Path("h.bin"), Str("rb"));
  EXPECT_EQ(ReadMaskedByte(in), 0x12);
  EXPECT_EQ(ReadMaskedWord(in), 0x01020304u);
  PlantU32(kState, 5);
  EXPECT_EQ(ReadSourceByte(in), 0x61);
  EXPECT_EQ(ReadSourceByte(in), 0x62);
  EXPECT_EQ(ReadSourceByte(in), -1);
  EXPECT_EQ(ReadU32(kState), 7u) << "two bytes counted, the end not";
  vdk::files::Fclose(in);
}

// The length word is a 32-bit word of the console: a hostile header's extreme length wraps at 32
// bits (and, being positive after the wrap, does not end the decoding) instead of overflowing.
TEST_F(CodecsTest, LengthWordWrapsAtItsExtremes) {
  const uint32_t out = vdk::files::Fopen(Path("w.bin"), Str("wb"));
  PlantU32(kState, 0x80000000u);
  PlantU8(kState + 9, 0);
  WritePlainByte(0x61, out);
  EXPECT_EQ(ReadU32(kState), 0x7FFFFFFFu);
  EXPECT_EQ(ReadU8(kState + 9), 0) << "the wrapped length is not negative";
  vdk::files::Fclose(out);
  EXPECT_EQ(ReadFile("w.bin"), (Bytes{0x61}));

  const uint32_t in = vdk::files::Fopen(Path("w.bin"), Str("rb"));
  PlantU32(kState, 0x7FFFFFFFu);
  EXPECT_EQ(ReadSourceByte(in), 0x61);
  EXPECT_EQ(ReadU32(kState), 0x80000000u);
  vdk::files::Fclose(in);
}

}  // namespace
}  // namespace tavo::script::codecs::test
