// The stream scalar routines: golden stream bytes of every writer and reader with the two
// settings off and on, and short reads cut at every byte (the value 0, the stream failed).
#include <bit>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sound_streams_codec_fixture.h"

namespace tavo::sound::streams::test {
namespace {

using ScalarStreamTest = StreamCodecTest;

// The single-precision bit patterns of 1.0, 2.0 and 3.0. The three values differ, so a component
// that lands in the wrong place or with its bytes reversed shows up in the comparison.
constexpr uint32_t kFloatOne = 0x3F800000;
constexpr uint32_t kFloatTwo = 0x40000000;
constexpr uint32_t kFloatThree = 0x40400000;

// One writer call: write puts a single value on kStream while mode_word is set, and expected is
// everything the stream must have received for it, with no bytes left over from the case before.
struct WriteCase {
  std::string name;
  int32_t mode_word;
  std::function<void()> write;
  Bytes expected;
};

// Only mode word 1 reverses the bytes; 0, 2 and -1 all give the most significant byte first, so
// the writers test for exactly 1 and not for a nonzero value.
TEST_F(ScalarStreamTest, WritersPutTheGoldenBytesForEachModeWord) {
  // The inner lambda copies v, because it runs long after the call that made it has returned.
  const auto u32 = [](uint32_t v) { return [v] { kStreamWriteU32(kStream, v); }; };
  // The value is written as two 32-bit words, each reversed by itself in mode 1: 0x11223344 goes
  // out as 44 33 22 11 and still comes before the second word.
  const auto u64 = [] {
    SetWord(kCell, 0x11223344);
    SetWord(kCell + 4, 0x55667788);
    kStreamWriteU64(kCell, kStream);
  };
  // In memory the components are 1, 2, 3, but the golden bytes start with 0x40000000, which is
  // 2.0: the wire order is the component at +4, then +0, then +8.
  const auto vector = [] {
    SetWord(kCell, kFloatOne);
    SetWord(kCell + 4, kFloatTwo);
    SetWord(kCell + 8, kFloatThree);
    kStreamWriteVector3(kCell, kStream);
  };
  // The writer takes a double and narrows it, so 0.1 arrives as the nearest single, 0x3DCCCCCD.
  const auto flt = [](double v) { return [v] { kStreamWriteFloat(kStream, v); }; };
  const std::vector<WriteCase> cases = {
      {"u32 mode 0", 0, u32(0x12345678), {0x12, 0x34, 0x56, 0x78}},
      {"u32 mode 1", 1, u32(0x12345678), {0x78, 0x56, 0x34, 0x12}},
      {"u32 mode 2", 2, u32(0x12345678), {0x12, 0x34, 0x56, 0x78}},
      {"u32 mode -1", -1, u32(0x12345678), {0x12, 0x34, 0x56, 0x78}},
      {"u64 mode 0", 0, u64, {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88}},
      {"u64 mode 1", 1, u64, {0x44, 0x33, 0x22, 0x11, 0x88, 0x77, 0x66, 0x55}},
      {"bool mode 0", 0, [] { kStreamWriteBool(kStream, 1); }, {0, 0, 0, 1}},
      {"bool mode 1", 1, [] { kStreamWriteBool(kStream, 1); }, {1, 0, 0, 0}},
      {"float mode 0", 0, flt(1.0), {0x3F, 0x80, 0, 0}},
      {"float mode 1", 1, flt(1.0), {0, 0, 0x80, 0x3F}},
      {"float rounded to single", 0, flt(0.1), {0x3D, 0xCC, 0xCC, 0xCD}},
      {"vector mode 0", 0, vector, {0x40, 0, 0, 0, 0x3F, 0x80, 0, 0, 0x40, 0x40, 0, 0}},
      {"vector mode 1", 1, vector, {0, 0, 0, 0x40, 0, 0, 0x80, 0x3F, 0, 0, 0x40, 0x40}},
      {"u16 mode 0", 0, [] { kStreamWriteU16(kStream, 0xABCD1234); }, {0x12, 0x34}},
      {"u16 mode 1", 1, [] { kStreamWriteU16(kStream, 0x1234); }, {0x34, 0x12}},
      {"u16 mode 2", 2, [] { kStreamWriteU16(kStream, 0x1234); }, {0x12, 0x34}},
      {"u16 mode -1", -1, [] { kStreamWriteU16(kStream, 0x1234); }, {0x12, 0x34}},
      {"bool mode 2", 2, [] { kStreamWriteBool(kStream, 1); }, {0, 0, 0, 1}},
      {"float mode 2", 2, flt(1.0), {0x3F, 0x80, 0, 0}},
      {"byte mode 1", 1, [] { kStreamWriteByte(kStream, 0xAB); }, {0xAB}},
  };
  for (const WriteCase& c : cases) {
    SetSettings(c.mode_word, 1);  // the swap flag never affects a writer
    c.write();
    EXPECT_EQ(TakeWritten(), c.expected) << c.name;
  }
}

// One reader call: read runs the reader into kCell and returns what it left there as one number.
// The helpers below differ in how much of the cell they include.
struct ReadCase {
  std::string name;
  uint8_t swap_flag;
  Bytes stream;
  std::function<uint64_t()> read;  // the value read from kCell
  uint64_t expected;
};

uint64_t ReadU32Case() {
  kStreamReadU32(kStream, kCell);
  return Word(kCell);
}
uint64_t ReadU32AltCase() {
  kStreamReadU32Alt(kStream, kCell);
  return Word(kCell);
}
// The first word on the wire becomes the upper half. Note that this reader takes the destination
// before the stream, unlike the 32-bit one.
uint64_t ReadU64Case() {
  kStreamReadU64(kCell, kStream);
  return uint64_t{Word(kCell)} << 32 | Word(kCell + 4);
}
// The wire holds a 32-bit word but the reader stores one byte. Returning the whole word exposes
// the three bytes behind it, which must keep their 0xEE fill; the input 0x100 gives 0x01EEEEEE, so
// any nonzero word counts as 1.
uint64_t ReadBoolCase() {
  kStreamReadBool(kStream, kCell);
  return Word(kCell);  // the destination byte and the three after it
}
// The byte at the lowest address is the top byte of the word, hence the shift by 24.
uint64_t ReadU8Case() {
  EXPECT_EQ(kStreamReadU8(kStream, kCell), 1u);
  return Word(kCell) >> 24;
}
// Three bytes are read as one element, so the result is 1 and not 3; the shift drops the fourth
// byte, which is only fill.
uint64_t ReadElementCase() {
  EXPECT_EQ(kSoundStreamReadElement(kStream, kCell, 3), 1u);
  return Word(kCell) >> 8;
}
// The vector's components at +0, +4, +8 as three floats' whole values, packed.
uint64_t ReadVectorCase() {
  kStreamReadVector3(kCell, kStream);
  uint64_t packed = 0;
  // Each component takes one hex digit: 1, then 1 x 16 + 2 = 0x12, then 0x12 x 16 + 3 = 0x123.
  // This works only for whole values from 0 to 15.
  for (uint32_t i = 0; i < 3; ++i)
    packed = packed * 16 + static_cast<uint64_t>(std::bit_cast<float>(Word(kCell + 4 * i)));
  return packed;
}

TEST_F(ScalarStreamTest, ReadersGiveTheGoldenValuesForEachSwapFlag) {
  const Bytes vector_bytes = {0x40, 0, 0, 0, 0x3F, 0x80, 0, 0, 0x40, 0x40, 0, 0};
  const Bytes vector_swapped = {0, 0, 0, 0x40, 0, 0, 0x80, 0x3F, 0, 0, 0x40, 0x40};
  const std::vector<ReadCase> cases = {
      {"u32 swap 0", 0, {0x12, 0x34, 0x56, 0x78}, ReadU32Case, 0x12345678},
      {"u32 swap 1", 1, {0x12, 0x34, 0x56, 0x78}, ReadU32Case, 0x78563412},
      {"u32 alt swap 0", 0, {0x12, 0x34, 0x56, 0x78}, ReadU32AltCase, 0x12345678},
      {"u32 alt swap 1", 1, {0x44, 0x33, 0x22, 0x11}, ReadU32AltCase, 0x11223344},
      {"u64 swap 0", 0, {0, 0, 0, 1, 0, 0, 0, 2}, ReadU64Case, 0x0000000100000002},
      {"u64 never reversed",
       1,
       {0x44, 0x33, 0x22, 0x11, 0x88, 0x77, 0x66, 0x55},
       ReadU64Case,
       0x4433221188776655},
      {"bool 0x100", 0, {0, 0, 1, 0}, ReadBoolCase, 0x01EEEEEE},
      {"bool 0", 0, {0, 0, 0, 0}, ReadBoolCase, 0x00EEEEEE},
      {"bool swapped", 1, {1, 0, 0, 0}, ReadBoolCase, 0x01EEEEEE},
      {"u8 never reversed", 1, {0x7F}, ReadU8Case, 0x7F},
      {"element of 3 bytes", 1, {0xA1, 0xB2, 0xC3}, ReadElementCase, 0xA1B2C3},
      {"vector swap 0", 0, vector_bytes, ReadVectorCase, 0x123},
      {"vector swap 1", 1, vector_swapped, ReadVectorCase, 0x123},
  };
  for (const ReadCase& c : cases) {
    SetSettings(1, c.swap_flag);  // the mode word never affects a reader
    SetStreamBytes(c.stream);
    // The fill makes any byte the reader leaves alone recognisable; the expected bool values
    // depend on it.
    PlantBytes(kCell, Bytes(16, 0xEE));
    EXPECT_EQ(c.read(), c.expected) << c.name;
    // The reader must consume its whole encoding and nothing beyond it, or the next value in a
    // stream would be read from the wrong place.
    EXPECT_EQ(position_, c.stream.size()) << c.name;
    EXPECT_FALSE(StreamFailed(kStream)) << c.name;
  }
}

TEST_F(ScalarStreamTest, WhatTheWritersPutTheReadersGiveBackWithMatchingSettings) {
  for (const uint8_t reversed : {0, 1}) {
    // Writers follow the mode word and readers the swap flag, so both must be set alike for a
    // round trip.
    SetSettings(reversed, reversed);
    PlantU32(kCell, kFloatOne);
    PlantU32(kCell + 4, kFloatTwo);
    PlantU32(kCell + 8, kFloatThree);
    kStreamWriteVector3(kCell, kStream);
    kStreamWriteU32(kStream, 0xCAFEF00D);
    SetStreamBytes(TakeWritten());
    // Clears the source values, so that the comparison below cannot pass on what was planted for
    // the writer.
    PlantBytes(kCell, Bytes(12, 0));
    kStreamReadVector3(kCell, kStream);
    EXPECT_EQ(ReadBytes(kCell, 12), (Bytes{0x3F, 0x80, 0, 0, 0x40, 0, 0, 0, 0x40, 0x40, 0, 0}));
    EXPECT_EQ(ReadStreamU32(kStream), 0xCAFEF00Du);
  }
  // A 64-bit id written reversed per word is not undone by the reader.
  SetSettings(1, 1);
  WriteStreamU64(kStream, 0x1122334455667788);
  SetStreamBytes(TakeWritten());
  EXPECT_EQ(ReadStreamU64(kStream), 0x4433221188776655u);
}

// The wire and cell sizes are separate because they differ for the bool: four bytes are read, one
// is stored.
struct CutCase {
  std::string name;
  uint32_t wire_bytes;
  std::function<void()> read;  // into kCell
  uint32_t cell_bytes;         // the bytes of kCell the reader owns
};

TEST_F(ScalarStreamTest, AReadCutShortAtAnyByteGivesZeroAndFailsTheStream) {
  const std::vector<CutCase> cases = {
      {"u32", 4, [] { kStreamReadU32(kStream, kCell); }, 4},
      {"u32 alt", 4, [] { kStreamReadU32Alt(kStream, kCell); }, 4},
      {"u64", 8, [] { kStreamReadU64(kCell, kStream); }, 8},
      {"bool", 4, [] { kStreamReadBool(kStream, kCell); }, 1},
      {"u8", 1, [] { kStreamReadU8(kStream, kCell); }, 1},
      {"element", 6, [] { kSoundStreamReadElement(kStream, kCell, 6); }, 6},
      {"vector", 12, [] { kStreamReadVector3(kCell, kStream); }, 12},
  };
  for (const CutCase& c : cases) {
    for (const uint8_t swap : {0, 1}) {
      // The last pass, with cut equal to wire_bytes, is a complete read and must not fail.
      for (uint32_t cut = 0; cut <= c.wire_bytes; ++cut) {
        const std::string what = c.name + " cut at " + std::to_string(cut);
        SetSettings(0, swap);
        // All bytes are equal, so the swap flag cannot change the expected contents.
        SetStreamBytes(Bytes(c.wire_bytes, 0x5A), cut);
        PlantBytes(kCell, Bytes(16, 0xEE));
        c.read();
        const Bytes cell = ReadBytes(kCell, 16);
        const bool whole = cut == c.wire_bytes;
        EXPECT_EQ(StreamFailed(kStream), !whole) << what;
        if (whole) continue;
        // A failure outlasts the read that caused it, so without this the complete read at the end
        // of the loop would be reported as failed.
        ClearStreamFailure(kStream);
        // The vector keeps the components that came whole; no byte is stale.
        for (uint32_t i = 0; i < c.cell_bytes; ++i) {
          const bool delivered = c.name == "vector" && (i / 4) < 3 && [&] {
            // Component offsets in wire order; the one at index k is whole once (k + 1) x 4 bytes
            // came. A cut at 7 delivers only bytes 4 to 7 of the cell, a cut at 8 also bytes 0 to
            // 3.
            const uint32_t order[] = {4, 0, 8};
            for (uint32_t k = 0; k < 3; ++k)
              if (order[k] == i / 4 * 4) return (k + 1) * 4 <= cut;
            return false;
          }();
          EXPECT_EQ(cell[i], delivered ? 0x5A : 0) << what << " byte " << i;
        }
        // Even a failed read must not clear memory beyond its own destination.
        for (uint32_t i = c.cell_bytes; i < 16; ++i)
          EXPECT_EQ(cell[i], 0xEE) << what << " byte " << i;
      }
    }
  }
}

TEST_F(ScalarStreamTest, TheFailureSticksUntilTheStreamIsDestroyed) {
  // Six bytes hold one whole word, 7, and half of a second, so the second read fails.
  SetStreamBytes({0, 0, 0, 7, 0, 0}, 6);
  EXPECT_EQ(ReadStreamU32(kStream), 7u);
  EXPECT_FALSE(StreamFailed(kStream));
  EXPECT_EQ(ReadStreamU32(kStream), 0u);
  EXPECT_TRUE(StreamFailed(kStream));
  // The failure can be asked for through the stream or through its base part.
  EXPECT_TRUE(StreamBaseFailed(kBasePart));
  // A later read that succeeds does not clear it.
  SetStreamBytes({0, 0, 0, 9});
  EXPECT_EQ(ReadStreamU32(kStream), 9u);
  EXPECT_TRUE(StreamFailed(kStream));
  kSoundStreamBaseDestruct(kBasePart);
  EXPECT_FALSE(StreamFailed(kStream));
  EXPECT_EQ(ReadU32(kBasePart), kSoundStreamBaseTable);
}

TEST_F(ScalarStreamTest, SlotCallsReachTheBasePartThroughTheOffsetTable) {
  EXPECT_EQ(StreamBasePart(kStream), kBasePart);
  SetStreamBytes(Bytes(10, 1));
  EXPECT_EQ(StreamSeek(kStream, 7, kStreamOriginStart), 7);
  EXPECT_EQ(StreamTell(kStream), 7);
  // Ten bytes less 3 is 7; the next seek adds 1 to that position and gives 8.
  EXPECT_EQ(StreamSeek(kStream, -3, kStreamOriginEnd), 7);
  EXPECT_EQ(StreamSeek(kStream, 1, kStreamOriginCurrent), 8);
  EXPECT_EQ(StreamDelete(kStream, 1), kStream);
  EXPECT_EQ(deleted_flags_, (std::vector<uint32_t>{1}));
}

}  // namespace
}  // namespace tavo::sound::streams::test
