// The memory stream: its layout after construction, whole-element reads at every cut, seeks from
// each origin inside and outside the block, the thunks of its base table, and its deletion.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "game/sound_alloc_fixture.h"
#include "sound/streams/memory_stream_api.h"
#include "sound/streams/stream_base_api.h"

namespace {

namespace st = tavo::sound::streams;

// Literal layout: +0 primary table, +4 offset table, +8 position, +12 size, +16 block, +20
// displacement, +24 base part.
constexpr uint32_t kStream = 0x82500000;
constexpr uint32_t kBase = kStream + 24;
constexpr uint32_t kBlock = 0x82500100;
constexpr uint32_t kDestination = 0x82500400;
constexpr uint32_t kOffsetTable = 0x8200B42C;

class SoundMemoryStreamTest : public tavo::test::SoundAllocTest {
 protected:
  void SetUp() override {
    SoundAllocTest::SetUp();
    PlantU32(kOffsetTable, 0);
    PlantU32(kOffsetTable + 4, 20);  // from +4 to the base part
    // The stream base's destructor, which G's code provides: record the base parts it gets.
    RegisterDouble(st::kSoundStreamBaseDestruct, [this](uint32_t base_part) {
      destructed_.push_back(base_part);
      PlantU32(base_part, 0x8200B334);
    });
  }

  void Make(uint32_t size, uint32_t position = 0) {
    for (uint32_t i = 0; i < 16; ++i)
      PlantU8(kBlock + i, static_cast<uint8_t>(0xA0 + i));
    ASSERT_EQ(st::kSoundMemoryStreamConstruct(kStream, kBlock, size, 1), kStream);
    PlantU32(kStream + 8, position);
  }

  std::vector<uint32_t> destructed_;
};

TEST_F(SoundMemoryStreamTest, ConstructionLaysDownTablesDisplacementAndBlock) {
  Make(10);
  EXPECT_EQ(ReadU32(kStream + 0), 0x8200B424u);
  EXPECT_EQ(ReadU32(kStream + 4), 0x8200B42Cu);
  EXPECT_EQ(ReadU32(kStream + 8), 0u);
  EXPECT_EQ(ReadU32(kStream + 12), 10u);
  EXPECT_EQ(ReadU32(kStream + 16), kBlock);
  EXPECT_EQ(ReadU32(kStream + 20), 0u);
  EXPECT_EQ(ReadU32(kStream + 24), 0x8200B418u);
}

TEST_F(SoundMemoryStreamTest, ReadsCopyWholeElementsOnlyAndNeverPassTheSize) {
  struct Case {
    uint32_t size, position, element_size, count;
    uint32_t result, new_position;
  };
  const Case cases[] = {
      {10, 8, 1, 4, 2, 10},   // two bytes left
      {10, 8, 4, 1, 0, 8},    // a partial element is not copied
      {10, 0, 4, 3, 2, 8},    // two whole elements of three
      {10, 0, 0, 5, 0, 0},    // element size 0
      {10, 0, 5, 0, 0, 0},    // count 0
      {10, 10, 1, 1, 0, 10},  // at the end
      {10, 3, 1, 7, 7, 10},   // exactly the rest
      // A size times a count that wraps 32 bits (2 x 0x80000001 = 0x1_0000_0002) is a request
      // far beyond the block: whole elements up to the size, not a 2-byte copy called "1".
      {10, 0, 2, 0x80000001, 5, 10},
      {10, 0, 0x10000, 0x10001, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.position << " " << c.element_size << "x" << c.count);
    Make(c.size, c.position);
    for (uint32_t i = 0; i < 16; ++i)
      PlantU8(kDestination + i, 0x55);
    EXPECT_EQ(st::kSoundMemoryStreamRead(kStream, kDestination, c.element_size, c.count), c.result);
    EXPECT_EQ(ReadU32(kStream + 8), c.new_position);
    const uint32_t copied = c.new_position - c.position;
    for (uint32_t i = 0; i < 16; ++i)
      EXPECT_EQ(ReadU8(kDestination + i), i < copied ? 0xA0 + c.position + i : 0x55) << i;
  }
}

TEST_F(SoundMemoryStreamTest, SeeksMoveInsideTheBlockOnlyAndReportThePosition) {
  struct Case {
    uint32_t origin;
    int32_t offset;
    uint32_t position, size;
    int32_t result;
  };
  const Case cases[] = {
      {0, 0, 5, 10, 0},         {0, 10, 5, 10, 10},       {0, 11, 5, 10, 5},
      {0, -1, 5, 10, 5},        {1, 0, 2, 10, 10},        {1, -3, 2, 10, 7},
      {1, 3, 2, 10, 2},         {1, -10, 2, 10, 0},       {1, -11, 2, 10, 2},
      {2, -1, 0, 10, 0},        {2, 4, 3, 10, 7},         {2, 7, 3, 10, 10},
      {2, 8, 3, 10, 3},         {2, -3, 3, 10, 0},        {3, 0, 4, 10, 4},
      {7, 1, 4, 10, 4},         {0, INT32_MIN, 4, 10, 4}, {2, INT32_MAX, 4, 10, 4},
      {2, INT32_MIN, 4, 10, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "origin " << c.origin << " offset " << c.offset);
    Make(c.size, c.position);
    EXPECT_EQ(st::kSoundMemoryStreamSeek(kBase, c.offset, c.origin), c.result);
    EXPECT_EQ(ReadU32(kStream + 8), static_cast<uint32_t>(c.result));
    EXPECT_EQ(st::kSoundMemoryStreamTell(kBase), c.result);
  }
}

TEST_F(SoundMemoryStreamTest, TheEndAndTheThunksOfTheBaseTable) {
  Make(10, 9);
  EXPECT_EQ(st::kSoundMemoryStreamAtEnd(kStream), 0u);
  PlantU32(kStream + 8, 10);
  EXPECT_EQ(st::kSoundMemoryStreamAtEnd(kStream), 1u);
  // The thunks subtract the word before the base part: with a displacement of 8, an address 8
  // bytes past the base part reaches the same stream.
  constexpr uint32_t kShifted = kBase + 8;
  PlantU32(kShifted - 4, 8);
  EXPECT_EQ(st::kSoundMemoryStreamTellThunk(kShifted), 10);
  EXPECT_EQ(st::kSoundMemoryStreamSeekThunk(kShifted, -4, 1), 6);
  EXPECT_EQ(ReadU32(kStream + 8), 6u);
  PlantU32(kShifted - 4, 0);
  EXPECT_EQ(st::kSoundMemoryStreamTellThunk(kBase), 6);
  EXPECT_EQ(st::kSoundMemoryStreamWrite(kStream, kBlock, 1, 4), 0u);
  EXPECT_EQ(ReadU32(kStream + 8), 6u);
}

TEST_F(SoundMemoryStreamTest, DeletionDestroysTheBaseAndFreesOnlyWithBitZero) {
  const uint32_t stream = tavo::sound::framework::kSoundAlloc(28);
  ASSERT_NE(stream, 0u);
  st::kSoundMemoryStreamConstruct(stream, kBlock, 16, 1);
  EXPECT_EQ(st::kSoundMemoryStreamDeleteThunk(stream + 24, 0), stream);
  EXPECT_EQ(destructed_, std::vector<uint32_t>{stream + 24});
  EXPECT_EQ(live_blocks_.load(), 1) << "flags 0 keeps the memory";
  st::kSoundMemoryStreamDestruct(stream);
  EXPECT_EQ(destructed_.size(), 2u);
  EXPECT_EQ(st::kSoundMemoryStreamDeleteThunk(stream + 24, 1), stream);
  EXPECT_EQ(live_blocks_.load(), 0) << "flags 1 frees the stream, never the block";
}

}  // namespace
