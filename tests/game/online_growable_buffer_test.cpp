// GrowableBuffer: storage with headroom, appends, prepends and growth in
// half-capacity steps.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_fixture.h"
#include "online/strings/text/growable_buffer.h"

namespace {

namespace str = tavo::online::strings;

// Seven words, as the tests read them: class table at +0, a word that is 1 after Init at +4,
// storage at +8, data start at +12, data end at +16, storage end at +20, headroom at +24.
constexpr uint32_t kBuffer = 0x82600000; // a GrowableBuffer (28 bytes)
constexpr uint32_t kTable = 0x82600100;  // its class table (never called here)
constexpr uint32_t kSource = 0x82601000;

using Bytes = std::vector<uint8_t>;

class GrowableBufferTest : public OnlineTest {
protected:
  // A zero storage word is taken as nothing to release. The release comes before the base
  // teardown, while the fixture's guest memory is still in use.
  void TearDown() override {
    if (ReadU32(kBuffer + 8) != 0)
      str::GrowableBufferRelease(kBuffer);
    OnlineTest::TearDown();
  }
  uint32_t Storage() { return ReadU32(kBuffer + 8); }
  uint32_t Start() { return ReadU32(kBuffer + 12); }
  uint32_t End() { return ReadU32(kBuffer + 16); }
  uint32_t StorageEnd() { return ReadU32(kBuffer + 20); }
  // The pointers are read anew on each call, because growth moves the data to another block and an
  // address kept from before would be stale.
  Bytes Data() { return ReadBytes(Start(), End() - Start()); }
  // `count` bytes counting up from `first`, planted at kSource.
  Bytes PlantRun(uint32_t count, uint8_t first) {
    // The values wrap after 255, so a run of 1000 from 0 repeats every 256 bytes. Each call
    // overwrites kSource from its beginning; the returned copy is what later checks compare with.
    Bytes bytes(count);
    for (uint32_t i = 0; i < count; ++i)
      bytes[i] = static_cast<uint8_t>(first + i);
    PlantBytes(kSource, bytes);
    return bytes;
  }
};

TEST_F(GrowableBufferTest, ANewBufferHasItsDataAtTheHeadroom) {
  // A capacity of 0 gives a block of 1024 bytes. Start and end both lie at the headroom, so the
  // buffer is empty with 16 bytes free in front.
  EXPECT_EQ(str::GrowableBufferInit(kBuffer, kTable, 0, 16), kBuffer);
  EXPECT_EQ(ReadU32(kBuffer), kTable);
  EXPECT_EQ(ReadU32(kBuffer + 4), 1u);
  ASSERT_NE(Storage(), 0u);
  EXPECT_EQ(StorageEnd() - Storage(), 1024u);
  EXPECT_EQ(Start(), Storage() + 16);
  EXPECT_EQ(End(), Storage() + 16);
  EXPECT_EQ(ReadU32(kBuffer + 24), 16u);
}

TEST_F(GrowableBufferTest,
       PrependFillsTheHeadroomThenGrowsWithTheNewBytesInFront) {
  str::GrowableBufferInit(kBuffer, kTable, 0, 16);
  const Bytes first = PlantRun(16, 0x10);
  // Sixteen bytes use up exactly the 16 of headroom: the start moves back to the storage itself
  // and no growth is needed.
  str::GrowableBufferPrepend(kBuffer, kSource, 16);
  EXPECT_EQ(Start(), Storage());
  EXPECT_EQ(Data(), first);
  str::GrowableBufferPrepend(kBuffer, kSource,
                             0); // nothing, also with the headroom used up
  EXPECT_EQ(Data(), first);

  PlantBytes(kSource + 64, Bytes{0xAA});
  // No byte is free in front now, so this one forces growth. The need sets the new size, not the
  // old capacity, which is why the block shrinks from 1024 to 512.
  str::GrowableBufferPrepend(kBuffer, kSource + 64, 1);
  // needed = 16 + 1, half = 512: a block of 512 bytes, 16 free, the new byte,
  // the old 16.
  EXPECT_EQ(StorageEnd() - Storage(), 512u);
  EXPECT_EQ(Start(), Storage() + 16);
  Bytes expected{0xAA};
  expected.insert(expected.end(), first.begin(), first.end());
  EXPECT_EQ(Data(), expected);
}

TEST_F(GrowableBufferTest,
       GrowthTakesTheSmallestMultipleOfHalfTheCapacityAboveTheNeed) {
  struct Case {
    uint32_t capacity;
    uint32_t needed;
    uint32_t grown;
  };
  // The multiple must lie strictly above the need. For 100 and 120 the step is 50, giving 150; for
  // 100 and 150 the exact fit of 150 is passed over for 200. For 1024 and 3000 the step is 512:
  // five steps give 2560, six give 3072. The last case ends below the old capacity, yet its 50
  // bytes still hold the 8 of data.
  const Case cases[] = {{100, 120, 150},
                        {100, 150, 200},
                        {1024, 1500, 1536},
                        {1024, 3000, 3072},
                        {100, 10, 50}};
  for (const Case &c : cases) {
    str::GrowableBufferInit(kBuffer, kTable, c.capacity, 0);
    const Bytes data = PlantRun(8, 1);
    str::GrowableBufferAppend(kBuffer, kSource, 8);
    str::GrowableBufferGrow(kBuffer, c.needed, 0, 0);
    EXPECT_EQ(str::GrowableBufferCapacity(kBuffer), c.grown)
        << c.capacity << " " << c.needed;
    EXPECT_EQ(Data(), data);
    // Every round runs Init on the same object, so the block of this round has to be released
    // before its pointer is overwritten.
    str::GrowableBufferRelease(kBuffer);
  }
}

TEST_F(GrowableBufferTest, AppendsFillTheFreeSpaceAndGrowOnlyWhenItRunsOut) {
  str::GrowableBufferInit(kBuffer, kTable, 1024, 0);
  const Bytes head = PlantRun(1000, 0);
  str::GrowableBufferAppend(kBuffer, kSource, 1000);
  // An unchanged storage address is the sign that the next appends did not grow the buffer.
  const uint32_t storage = Storage();
  const Bytes fill = PlantRun(24, 0x80);
  str::GrowableBufferAppend(kBuffer, kSource, 24); // exactly the free space
  EXPECT_EQ(Storage(), storage);
  EXPECT_EQ(str::GrowableBufferSize(kBuffer), 1024u);
  str::GrowableBufferAppend(kBuffer, kSource, 0); // nothing on a full buffer
  EXPECT_EQ(Storage(), storage);

  const Bytes tail = PlantRun(100, 0x40);
  str::GrowableBufferAppend(kBuffer, kSource, 100);
  // needed 1124, half 512: 1536 bytes.
  EXPECT_EQ(str::GrowableBufferCapacity(kBuffer), 1536u);
  Bytes expected = head;
  expected.insert(expected.end(), fill.begin(), fill.end());
  expected.insert(expected.end(), tail.begin(), tail.end());
  EXPECT_EQ(Data(), expected);
}

TEST_F(GrowableBufferTest, AfterGrowthTheHeadroomIsFreeAgainInFront) {
  str::GrowableBufferInit(kBuffer, kTable, 64, 16);
  const Bytes data = PlantRun(60, 0x20);
  // Behind the 16 bytes of headroom only 48 of the 64 are free, so 60 bytes force growth. The
  // headroom counts towards the need: 76 lies above two steps of 32, so three are taken.
  str::GrowableBufferAppend(kBuffer, kSource, 60);
  EXPECT_EQ(Start(), Storage() + 16);
  EXPECT_EQ(Data(), data);
  EXPECT_EQ(str::GrowableBufferCapacity(kBuffer),
            96u); // needed 16 + 60, half 32
}

TEST_F(GrowableBufferTest,
       AppendingTheBuffersOwnDataAcrossGrowthCopiesTheRightBytes) {
  str::GrowableBufferInit(kBuffer, kTable, 16, 0);
  const Bytes data = PlantRun(12, 0x61);
  str::GrowableBufferAppend(kBuffer, kSource, 12);
  // Only 4 bytes are free, so this append grows while its source lies in the old block. The bytes
  // must be copied out before that block is released, or the second half would be read from freed
  // memory.
  str::GrowableBufferAppend(kBuffer, Start(),
                            12); // its own storage, which growth releases
  Bytes expected = data;
  expected.insert(expected.end(), data.begin(), data.end());
  EXPECT_EQ(Data(), expected);
}

TEST_F(GrowableBufferTest, ABufferOfOneByteGrowsInStepsOfOne) {
  // The headroom of 5 is cut to 1, which leaves no room behind the start. Half of a capacity of 1
  // is 0 in whole numbers, so the step has to be raised to 1 for growth to get anywhere.
  str::GrowableBufferInit(kBuffer, kTable, 1,
                          5); // the headroom is cut to the capacity
  EXPECT_EQ(Start(), StorageEnd());
  const Bytes run = PlantRun(4, 1);
  // Needed 1 + 4 = 5 with a step of 1: capacity 6, the data after the 1-byte headroom.
  str::GrowableBufferAppend(kBuffer, kSource, 4);
  EXPECT_EQ(str::GrowableBufferCapacity(kBuffer), 6u);
  EXPECT_EQ(Start(), Storage() + 1);
  EXPECT_EQ(Data(), run);
  // Needed 5 + 4 = 9 with a step of 3: capacity 12, the new bytes in front.
  str::GrowableBufferPrepend(kBuffer, kSource, 4);
  EXPECT_EQ(str::GrowableBufferCapacity(kBuffer), 12u);
  EXPECT_EQ(Data(), (Bytes{1, 2, 3, 4, 1, 2, 3, 4}));
}

} // namespace
