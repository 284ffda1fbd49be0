// The stream string codec: the wire form (abc is 00 00 00 03 61 62 63), the old text freed, the
// 16-bit length of the SoundString writer, and refused lengths: beyond the stream, beyond what the
// allocator gives, or cut short (the destination empty, the stream failed, no block kept).
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "sound_streams_codec_fixture.h"

namespace tavo::sound::streams::test {
namespace {

using StringStreamTest = StreamCodecTest;

constexpr uint32_t kString = kCell;  // the destination or source SoundString

TEST_F(StringStreamTest, ReadingReplacesTheTextAndFreesTheOldOne) {
  // The old text lives in its own block, so the zero live blocks expected at the end can be met
  // only if the read gives it back.
  PlantU32(kString, AllocText("old"));
  SetStreamBytes({0, 0, 0, 3, 'a', 'b', 'c', 0, 0, 0, 0, 0xFF});
  kStreamReadString(kStream, kString);
  EXPECT_EQ(ReadString(ReadU32(kString)), "abc");
  // The terminator is added by the reader. The stream stops at 7, which is 4 length bytes plus 3
  // characters, so the zero that follows in the stream has not been consumed.
  EXPECT_EQ(ReadU8(ReadU32(kString) + 3), 0);
  EXPECT_EQ(position_, 7u);
  kStreamReadString(kStream, kString);  // length 0: the shared empty buffer, abc freed
  EXPECT_EQ(ReadU32(kString), kEmptyBuffer);
  EXPECT_EQ(live_blocks_, 0);
  EXPECT_EQ(position_, 11u);
  EXPECT_FALSE(StreamFailed(kStream));
}

TEST_F(StringStreamTest, TheLengthFollowsTheSwapFlag) {
  // The second setting governs reading: 03 00 00 00 then means 3. Unswapped it would be
  // 0x03000000, which is above the 16 MB limit and would be refused.
  SetSettings(0, 1);
  SetStreamBytes({3, 0, 0, 0, 'x', 'y', 'z'});
  PlantU32(kString, kEmptyBuffer);
  kStreamReadString(kStream, kString);
  EXPECT_EQ(ReadString(ReadU32(kString)), "xyz");
  // A text that was read belongs to the holder of the SoundString, so the test has to free it.
  framework::kSoundFree(ReadU32(kString));
}

TEST_F(StringStreamTest, WritersPutTheLengthThenTheBytesWithoutTerminator) {
  const uint32_t abc = AllocText("abc");
  kStreamWriteCString(kStream, abc);
  EXPECT_EQ(TakeWritten(), (Bytes{0, 0, 0, 3, 'a', 'b', 'c'}));
  // Address 0 and the empty buffer both count as length 0. Each call writes four zero bytes, which
  // makes the 8 expected below.
  kStreamWriteCString(kStream, 0);
  kStreamWriteCString(kStream, kEmptyBuffer);
  EXPECT_EQ(TakeWritten(), Bytes(8, 0));
  // The C string writer takes the address of the text itself, the SoundString writer the address
  // of the cell that points to it.
  PlantU32(kString, abc);
  kStreamWriteString(kStream, kString);
  EXPECT_EQ(TakeWritten(), (Bytes{0, 0, 0, 3, 'a', 'b', 'c'}));
  PlantU32(kString, kEmptyBuffer);
  kStreamWriteString(kStream, kString);
  EXPECT_EQ(TakeWritten(), Bytes(4, 0));
  // The first setting governs writing, so only the length bytes turn round and the text keeps its
  // order.
  SetSettings(1, 0);
  kStreamWriteCString(kStream, abc);
  EXPECT_EQ(TakeWritten(), (Bytes{3, 0, 0, 0, 'a', 'b', 'c'}));
  framework::kSoundFree(abc);
}

TEST_F(StringStreamTest, TheSoundStringWriterTakesItsLengthModulo65536) {
  const uint32_t text = AllocText(std::string(70000, 'q'));
  PlantU32(kString, text);
  kStreamWriteString(kStream, kString);
  const Bytes written = TakeWritten();
  // 70000 - 65536 = 4464 = 0x1170. Length word and text are cut alike, so what is written still
  // agrees with itself.
  ASSERT_EQ(written.size(), 4u + 4464u);
  EXPECT_EQ(Bytes(written.begin(), written.begin() + 4), (Bytes{0, 0, 0x11, 0x70}));
  framework::kSoundFree(text);
}

struct RefusalCase {
  std::string name;
  Bytes stream;
  bool allocator_refuses;
  int allocations;  // the allocator's calls the read may make
};

TEST_F(StringStreamTest, ARefusedOrShortStringLeavesTheDestinationEmptyAndFailsTheStream) {
  // Length 5000 (0x1388) must be turned down before the allocator is called, while length 100 may
  // cost one block, which is then given back when the bytes run out.
  const std::vector<RefusalCase> cases = {
      {"length FFFFFFFF", {0xFF, 0xFF, 0xFF, 0xFF, 'a'}, false, 0},
      {"length 16 MB + 1", {0x01, 0x00, 0x00, 0x01, 'a'}, false, 0},
      {"length 5000, 3 bytes left", {0, 0, 0x13, 0x88, 'a', 'b', 'c'}, false, 0},
      {"length 100, 3 bytes left", {0, 0, 0, 100, 'a', 'b', 'c'}, false, 1},
      {"allocator refuses", {0, 0, 0, 3, 'a', 'b', 'c'}, true, 1},
      {"length cut", {0, 0}, false, 0},
  };
  for (const RefusalCase& c : cases) {
    SetStreamBytes(c.stream);
    PlantU32(kString, AllocText("old"));
    // Count and refusal are set only after AllocText, so neither applies to the setup of the old
    // text.
    allocations_ = 0;
    refuse_allocations_ = c.allocator_refuses;
    kStreamReadString(kStream, kString);
    refuse_allocations_ = false;
    EXPECT_EQ(ReadU32(kString), kEmptyBuffer) << c.name;
    EXPECT_TRUE(StreamFailed(kStream)) << c.name;
    EXPECT_EQ(allocations_, c.allocations) << c.name;
    EXPECT_EQ(live_blocks_, 0) << c.name;
    // Without this the next case could pass its failure check on the mark left by this one.
    ClearStreamFailure(kStream);
  }
}

TEST_F(StringStreamTest, AStringCutAtEveryByteIsRefused) {
  const Bytes wire = {0, 0, 0, 5, 'h', 'e', 'l', 'l', 'o'};
  // Cuts 0 to 3 break the length word, cuts 4 to 8 break the text, and cut 9 is the whole string,
  // the one round that must succeed.
  for (uint32_t cut = 0; cut <= wire.size(); ++cut) {
    SetStreamBytes(wire, cut);
    PlantU32(kString, kEmptyBuffer);
    kStreamReadString(kStream, kString);
    if (cut == wire.size()) {
      EXPECT_FALSE(StreamFailed(kStream));
      EXPECT_EQ(ReadString(ReadU32(kString)), "hello");
      framework::kSoundFree(ReadU32(kString));
      continue;
    }
    EXPECT_TRUE(StreamFailed(kStream)) << cut;
    EXPECT_EQ(ReadU32(kString), kEmptyBuffer) << cut;
    EXPECT_EQ(live_blocks_, 0) << cut;
    ClearStreamFailure(kStream);
  }
}

TEST_F(StringStreamTest, ALengthAbove16MBIsRefusedEvenWhenTheStreamHoldsIt) {
  constexpr uint32_t kLength = (16u << 20) + 1;
  Bytes wire = {0x01, 0x00, 0x00, 0x01};
  // All 16,777,217 bytes are present, so only the limit itself can cause the refusal, and it must
  // do so before any allocation.
  wire.resize(4 + kLength, 'w');
  SetStreamBytes(std::move(wire));
  PlantU32(kString, kEmptyBuffer);
  allocations_ = 0;
  kStreamReadString(kStream, kString);
  EXPECT_EQ(ReadU32(kString), kEmptyBuffer);
  EXPECT_TRUE(StreamFailed(kStream));
  EXPECT_EQ(allocations_, 0);
}

TEST_F(StringStreamTest, ALongStringThatTheStreamHoldsIsRead) {
  // 0x2710 is 10000, a length well past the 5000 refused above for want of bytes: size alone is no
  // reason to refuse below the limit.
  Bytes wire = {0, 0, 0x27, 0x10};
  wire.resize(4 + 10000, 'w');
  SetStreamBytes(wire);
  PlantU32(kString, kEmptyBuffer);
  kStreamReadString(kStream, kString);
  EXPECT_FALSE(StreamFailed(kStream));
  EXPECT_EQ(ReadString(ReadU32(kString), 20000), std::string(10000, 'w'));
  EXPECT_EQ(position_, wire.size());
  framework::kSoundFree(ReadU32(kString));
}

}  // namespace
}  // namespace tavo::sound::streams::test
