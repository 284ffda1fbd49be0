// Whole data files in block slots: a slot of the placement table at its place, other slots
// anywhere, refusals that leave the slot empty, reloading and releasing.
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "engine/helpers/helpers_api.h"
#include "resource_level_fixture.h"

namespace {

namespace helpers = tavo::engine::helpers;
namespace placement = tavo::resource::level::placement;

constexpr uint32_t kUndo = 0x82C5F6A0;

class EngineHelpersBlockSlotsTest : public LevelDataTest {
 protected:
  uint32_t Load(const std::string& file, uint32_t slot) {
    return helpers::LoadFileToBlockSlot(Name("game:\\" + file), slot);
  }
  uint32_t Base(uint32_t slot) { return ReadU32(kBases + 4 * slot); }
  uint32_t End(uint32_t slot) { return ReadU32(kEnds + 4 * slot); }
};

TEST_F(EngineHelpersBlockSlotsTest, PlacedSlotsLoadAtTheirPlacesAndOthersAnywhere) {
  tree_.Write("game/f.bin", "0123456789");
  struct Case {
    uint32_t slot;
    uint32_t base;  // 0: wherever the heap puts it
  };
  const Case cases[] = {{0, 0x41200000}, {1, 0x41400000}, {2, 0x41500000}, {3, 0x41700000},
                        {102, 0x41900000}, {201, 0x41900000 + 99 * 0x10000}, {4, 0}, {202, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slot);
    const uint32_t block = Load("f.bin", c.slot);
    ASSERT_NE(block, 0u);
    if (c.base != 0) { EXPECT_EQ(block, c.base); }
    EXPECT_EQ(Base(c.slot), block);
    EXPECT_EQ(End(c.slot), block + 10);
    EXPECT_EQ(ReadString(block, 10), "0123456789");
  }
}

TEST_F(EngineHelpersBlockSlotsTest, RefusalsReturnZeroAndLeaveTheSlotEmpty) {
  tree_.Write("game/big.bin", std::string(placement::MaxBytes(placement::kDataSlots[1]) + 1, 'x'));
  tree_.Write("game/fits.bin", std::string(placement::MaxBytes(placement::kDataSlots[1]), 'x'));
  EXPECT_EQ(Load("missing.bin", 1), 0u);
  EXPECT_EQ(Load("big.bin", 1), 0u);
  EXPECT_EQ(Base(1), 0u);
  EXPECT_EQ(helpers::LoadFileToBlockSlot(Name("game:\\fits.bin"), 250), 0u);
  EXPECT_EQ(Load("fits.bin", 1), placement::kDataSlots[1].base);
}

TEST_F(EngineHelpersBlockSlotsTest, ATakenPlaceRefusesTheFile) {
  tree_.Write("game/f.bin", std::string(0x2000, 'a'));  // reaches the block below
  vdk::heap::GuestHeap* const heap = vdk::heap::ProcessHeap();
  const uint32_t squatter = heap->AllocateAt(placement::kDataSlots[2].base + 0x1000, 16);
  ASSERT_NE(squatter, 0u);
  EXPECT_EQ(Load("f.bin", 2), 0u);
  EXPECT_EQ(Base(2), 0u);
  heap->Free(squatter);
  EXPECT_EQ(Load("f.bin", 2), placement::kDataSlots[2].base);
}

TEST_F(EngineHelpersBlockSlotsTest, ReloadingASlotReleasesItsBlockFirst) {
  tree_.Write("game/a.bin", "first");
  tree_.Write("game/b.bin", "second!");
  ASSERT_EQ(Load("a.bin", 3), placement::kDataSlots[3].base);
  ASSERT_EQ(Load("b.bin", 3), placement::kDataSlots[3].base);
  EXPECT_EQ(ReadString(Base(3), 7), "second!");
  EXPECT_EQ(End(3), Base(3) + 7);
  // A missing file leaves the slot's block as it was.
  EXPECT_EQ(Load("missing.bin", 3), 0u);
  EXPECT_EQ(Base(3), placement::kDataSlots[3].base);
}

TEST_F(EngineHelpersBlockSlotsTest, ReleasingPutsBackTheSlotsLinksAndEmptiesIt) {
  tree_.Write("game/a.bin", std::string(64, '\0'));
  tree_.Write("game/b.bin", std::string(64, '\0'));
  const uint32_t a = Load("a.bin", 1);
  const uint32_t b = Load("b.bin", 2);
  ASSERT_NE(a, 0u);
  ASSERT_NE(b, 0u);
  // Slot 2's undo log: a word of slot 1's block that a link changed.
  const uint32_t log = vdk::heap::ProcessHeap()->Allocate(8);
  PlantU32(log, a + 8);
  PlantU32(log + 4, 0x11223344);
  PlantU32(a + 8, b + 4);
  PlantU32(kUndo + 8 * 2, log);
  PlantU32(kUndo + 8 * 2 + 4, 1);
  RegisterDouble<void(uint32_t, uint32_t)>(0x82189958, [&](uint32_t cell, uint32_t) {
    vdk::heap::ProcessHeap()->Free(ReadU32(cell));
    PlantU32(cell, 0);
  });
  helpers::ReleaseBlockSlot(2);
  EXPECT_EQ(ReadU32(a + 8), 0x11223344u);
  EXPECT_EQ(Base(2), 0u);
  EXPECT_EQ(End(2), 0u);
  EXPECT_EQ(ReadU32(kUndo + 8 * 2), 0u);
  EXPECT_FALSE(vdk::heap::ProcessHeap()->IsLive(b));
  EXPECT_FALSE(vdk::heap::ProcessHeap()->IsLive(log));
  helpers::ReleaseBlockSlot(2);  // empty: nothing happens
  helpers::ReleaseBlockSlot(250);
}

// The heap keeps the table's span, from channel 2's base to the end of sector 99's place, for the
// places alone: an ordinary block after a small file takes none of its place's unused room, so a
// larger file for the same slot still fits there.
TEST_F(EngineHelpersBlockSlotsTest, ThePlacesSpanKeepsAPlacesRoomForALargerFileLater) {
  EXPECT_EQ(placement::kSpan.base, 0x40C00000u);
  EXPECT_EQ(placement::kSpan.end(), 0x41F40000u + 0x10000);  // the vertex header pool
  vdk::heap::GuestHeap* const heap = vdk::heap::ProcessHeap();
  ASSERT_TRUE(placement::ReserveSpan(*heap));
  const uint32_t place = placement::SlotPlace(102).base;
  tree_.Write("game/small.bin", std::string(0x8000, 's'));
  tree_.Write("game/large.bin", std::string(placement::MaxBytes(placement::SlotPlace(102)), 'l'));
  ASSERT_EQ(Load("small.bin", 102), place);
  const uint32_t ordinary = heap->Allocate(256);
  ASSERT_NE(ordinary, 0u);
  EXPECT_TRUE(ordinary + 256 <= placement::kSpan.base || ordinary >= placement::kSpan.end());
  EXPECT_EQ(Load("large.bin", 102), place);
  EXPECT_EQ(ReadString(place, 4), "llll");
  heap->Free(ordinary);
}

}  // namespace
