// Split-screen layout and player views: the layout examples as view records (both tables, the
// game's copies and the renderer model), the stretch and inset variants, the view parameter
// modes, the view count and stretch setters, the player objects and the player index.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "engine/game/game_api.h"
#include "engine_game_player_views_fixture.h"

namespace {

namespace game = tavo::engine::game;
using namespace tavo::test::player_views;

// One laid-out view: size in percent and position in group pixels (1280 x 720).
struct Cell {
  uint32_t width, height;
  int32_t x, y;
  bool operator==(const Cell&) const = default;
};

class EnginePlayerViewsLayoutTest : public EnginePlayerViewsFixture {
 protected:
  void SetUp() override {
    EnginePlayerViewsFixture::SetUp();
    AddPlayerSlots(4);
  }
  // The game's copy of a view record: +0x30, +0x34 size, +0x58, +0x5C position.
  Cell GameCell(uint32_t record) const {
    return {ReadU32(record + 0x30), ReadU32(record + 0x34), Signed(record + 0x58),
            Signed(record + 0x5C)};
  }
  Cell Primary(uint32_t i) const { return GameCell(kPrimaryRecords + 112 * i); }
  Cell Secondary(uint32_t i) const { return GameCell(kSecondaryRecords + 112 * i); }
  Cell Model(uint16_t id) const {
    return {ModelWord(id, 0x30), ModelWord(id, 0x34), static_cast<int32_t>(ModelWord(id, 0x58)),
            static_cast<int32_t>(ModelWord(id, 0x5C))};
  }
};

TEST_F(EnginePlayerViewsLayoutTest, LayoutExamplesAsViewRecords) {
  struct Case {
    uint8_t count, columns, stretch;
    uint8_t stored_count, stored_columns;
    std::vector<Cell> cells;
  };
  const Case cases[] = {
      // Two views in one column: rows 2, s = 50, centred horizontally at 25 %.
      {2, 1, 0, 2, 1, {{50, 50, 320, 0}, {50, 50, 320, 360}}},
      // Three in two columns: rows 2, s = 50.
      {3, 2, 0, 3, 2, {{50, 50, 0, 0}, {50, 50, 640, 0}, {50, 50, 0, 360}}},
      // Four stretched cells.
      {4, 2, 1, 4, 2, {{50, 50, 0, 0}, {50, 50, 640, 0}, {50, 50, 0, 360}, {50, 50, 640, 360}}},
      // 0, 0: one full-screen view.
      {0, 0, 0, 1, 1, {{100, 100, 0, 0}}},
      // 9, 3: four views in three columns, s = 33, y0 = 17 (33 % of 1280 is 422, 17 % of 720 122).
      {9, 3, 0, 4, 3, {{33, 33, 0, 122}, {33, 33, 422, 122}, {33, 33, 844, 122}, {33, 33, 0, 360}}},
      // Four in one column, square: rows 4, s = 25, x0 = 37.
      {4, 1, 0, 4, 1, {{25, 25, 473, 0}, {25, 25, 473, 180}, {25, 25, 473, 360},
                       {25, 25, 473, 540}}},
      // Stretch flag 2 counts as not stretched.
      {2, 2, 2, 2, 2, {{50, 50, 0, 180}, {50, 50, 640, 180}}},
  };
  for (const Case& c : cases) {
    PlantU8(kStretch, c.stretch);
    game::kSetPlayerViewCount(c.count, c.columns);
    EXPECT_EQ(ReadU8(kCount), c.stored_count);
    EXPECT_EQ(ReadU8(kColumns), c.stored_columns);
    for (uint32_t i = 0; i < c.cells.size(); ++i) {
      SCOPED_TRACE(testing::Message() << int{c.count} << "/" << int{c.columns} << " view " << i);
      EXPECT_EQ(Primary(i), c.cells[i]);
      EXPECT_EQ(Secondary(i), c.cells[i]);
      EXPECT_EQ(Model(static_cast<uint16_t>(0x10 + i)), c.cells[i]);
      EXPECT_EQ(Model(static_cast<uint16_t>(0x20 + i)), c.cells[i]);
    }
  }
}

TEST_F(EnginePlayerViewsLayoutTest, EachViewGetsPrimaryThenSecondarySizeThenPosition) {
  game::kSetPlayerViewCount(2, 1);
  std::vector<uint32_t> slots;
  for (const auto& call : CallsOf(kUpdateViewSlotCamera)) slots.push_back(call.R(3));
  EXPECT_EQ(slots, (std::vector<uint32_t>{0, 0, 0, 0, 1, 1, 1, 1}));
  std::vector<uint32_t> stored;
  for (const auto& call : CallsOf(kStoreRenderView)) stored.push_back(call.R(4));
  EXPECT_EQ(stored, (std::vector<uint32_t>{0x10, 0x10, 0x20, 0x20, 0x11, 0x11, 0x21, 0x21}));
  // Mode 5 reads the group's dimensions once per position.
  EXPECT_EQ(CallsOf(kCopyRenderViewGroup).size(), 4u);
  EXPECT_EQ(CallsOf(kCopyRenderViewGroup)[0].R(3), kGroupNumber);
}

TEST_F(EnginePlayerViewsLayoutTest, InsetMakesViewOnesPrimaryASmallPicture) {
  PlantU32(kInset, 0x9000F000);
  game::kSetPlayerViewCount(2, 1);
  EXPECT_EQ(Primary(0), (Cell{100, 100, 320, 0}));
  EXPECT_EQ(Secondary(0), (Cell{100, 100, 320, 0}));
  // Mode 3 stores the position as given.
  EXPECT_EQ(Primary(1), (Cell{25, 25, 0, 360}));
  EXPECT_EQ(Secondary(1), (Cell{50, 50, 320, 360}));
}

TEST_F(EnginePlayerViewsLayoutTest, LayoutReachedWithZeroColumnsUsesOne) {
  PlantU8(kCount, 3);
  PlantU8(kColumns, 0);
  game::kLayoutPlayerViews(2, 0);
  EXPECT_EQ(Primary(0), (Cell{50, 50, 320, 0}));
  EXPECT_EQ(Primary(1), (Cell{50, 50, 320, 360}));
  // The layout stores neither the count nor the columns.
  EXPECT_EQ(ReadU8(kCount), 3u);
  EXPECT_EQ(ReadU8(kColumns), 0u);
}

TEST_F(EnginePlayerViewsLayoutTest, LayoutPastFourViewsLaysOutTheFourPlayerSlots) {
  AddView(0x14, 0x91000400);
  PlantU16(kPrimaryIds + 8, 0x14);
  game::kLayoutPlayerViews(7, 2);
  for (const auto& call : CallsOf(kUpdateViewSlotCamera)) EXPECT_LT(call.R(3), 4u);
  EXPECT_EQ(Primary(3), (Cell{50, 50, 640, 360}));
}

TEST_F(EnginePlayerViewsLayoutTest, ViewParameterModes) {
  struct Case {
    uint32_t mode;
    int32_t a[8];
    uint32_t offset[4];
    uint32_t value[4];
  };
  // The model view 0x10 has the size words 360 (height, +0x08) and 640 (width, +0x0C); the group
  // is 720 by 1280.
  const Case cases[] = {
      {1, {30, 40, 0, 0, 0, 0, 0, 0}, {0x30, 0x34, 0x30, 0x34}, {30, 40, 30, 40}},
      {2, {0, 0, 1, 2, 3, 4, 0, 0}, {0x48, 0x50, 0x4C, 0x54}, {1, 2, 3, 4}},
      {3, {0, 0, 0, 0, 0, 0, -5, 7}, {0x58, 0x5C, 0x58, 0x5C}, {0xFFFFFFFBu, 7, 0xFFFFFFFBu, 7}},
      // -7 x 640 / 1000 = -4.48 -> -4; 999 x 360 / 1000 = 359.64 -> 359.
      {4,
       {0, 0, 0, 0, 0, 0, -7, 999},
       {0x58, 0x5C, 0x58, 0x5C},
       {0xFFFFFFFCu, 359, 0xFFFFFFFCu, 359}},
      // -3 x 1280 / 100 = -38.4 -> -38; 33 x 720 / 100 = 237.6 -> 237.
      {5,
       {0, 0, 0, 0, 0, 0, -3, 33},
       {0x58, 0x5C, 0x58, 0x5C},
       {0xFFFFFFDAu, 237, 0xFFFFFFDAu, 237}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    ClearCalls();
    game::kSetViewParameter(0, 1, c.mode, c.a[0], c.a[1], c.a[2], c.a[3], c.a[4], c.a[5], c.a[6],
                            c.a[7]);
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(ReadU32(kPrimaryRecords + c.offset[k]), c.value[k]);
      EXPECT_EQ(ModelWord(0x10, c.offset[k]), c.value[k]);
    }
    EXPECT_EQ(CallOrderOf({kUpdateViewSlotCamera, kGetRenderViewCamera, kCopyRenderView,
                           kStoreRenderView, kApplyCameraToView}),
              (std::vector<uint32_t>{kUpdateViewSlotCamera, kGetRenderViewCamera, kCopyRenderView,
                                     kStoreRenderView, kApplyCameraToView}));
    EXPECT_EQ(CallsOf(kApplyCameraToView)[0].R(5), 0x91000000u);
  }
  // Any other mode changes no field but still stores and applies.
  const auto before = views_.at(0x10);
  ClearCalls();
  game::kSetViewParameter(0, 1, 9, 1, 2, 3, 4, 5, 6, 7, 8);
  EXPECT_EQ(views_.at(0x10), before);
  EXPECT_EQ(CallsOf(kStoreRenderView).size(), 1u);
  EXPECT_EQ(CallsOf(kApplyCameraToView).size(), 1u);
  // Selector 0 edits the secondary view.
  game::kSetViewParameter(2, 0, 1, 12, 13, 0, 0, 0, 0, 0, 0);
  EXPECT_EQ(ModelWord(0x22, 0x30), 12u);
  EXPECT_EQ(ReadU32(kSecondaryRecords + 2 * 112 + 0x34), 13u);
}

TEST_F(EnginePlayerViewsLayoutTest, ViewParameterOnAViewWithoutCameraChangesNothing) {
  PlantU32(ModelWord(0x10, 0x68), 0);
  for (uint32_t mode = 0; mode <= 6; ++mode) {
    ClearCalls();
    game::kSetViewParameter(0, 1, mode, 30, 40, 1, 2, 3, 4, 5, 6);
    EXPECT_EQ(CallOrder(), (std::vector<uint32_t>{kUpdateViewSlotCamera, kGetRenderViewCamera}));
  }
  EXPECT_EQ(ReadU32(kPrimaryRecords + 0x30), 0u);
  // A slot past the five view slots is refused before anything.
  ClearCalls();
  game::kSetViewParameter(5, 1, 1, 30, 40, 0, 0, 0, 0, 0, 0);
  EXPECT_TRUE(CallOrder().empty());
}

TEST_F(EnginePlayerViewsLayoutTest, StretchLaysOutOnlyWhenItChanges) {
  PlantU8(kCount, 4);
  PlantU8(kColumns, 2);
  PlantU8(kStretch, 1);
  game::kSetViewStretch(1);
  EXPECT_TRUE(CallOrder().empty());
  game::kSetViewStretch(0);
  EXPECT_EQ(ReadU8(kStretch), 0u);
  EXPECT_EQ(CallsOf(kUpdateViewSlotCamera).size(), 16u);
  // Four square cells of 50 in two columns, rows 2: y0 = 0.
  EXPECT_EQ(Primary(3), (Cell{50, 50, 640, 360}));
}

TEST_F(EnginePlayerViewsLayoutTest, SizeAndPositionGoSecondaryThenPrimary) {
  const uint32_t sizes = kScratch + 0x2000, places = kScratch + 0x2010;
  PlantU32(sizes, 50);
  PlantU32(sizes + 4, 40);
  PlantU32(places, 10);
  PlantU32(places + 4, 20);
  game::kSetViewSizeAndPosition(1, sizes, places);
  std::vector<uint32_t> stored;
  for (const auto& call : CallsOf(kStoreRenderView)) stored.push_back(call.R(4));
  EXPECT_EQ(stored, (std::vector<uint32_t>{0x21, 0x21, 0x11, 0x11}));
  EXPECT_EQ(Primary(1), (Cell{50, 40, 128, 144}));
  EXPECT_EQ(Secondary(1), (Cell{50, 40, 128, 144}));
  ClearCalls();
  game::kSetViewSizeAndPosition(1, 0, places);
  EXPECT_TRUE(CallOrder().empty());
}

class EnginePlayerViewsObjectsTest : public EnginePlayerViewsFixture {
 protected:
  // A camera object for the slot: node (+4 its object) -> object (+0x10 its state record) ->
  // state record (+4 its current block) -> block (+0x68 the follow target).
  uint32_t CameraObject(uint32_t slot) {
    const uint32_t node = kScratch + 0x1000 + 0x400 * slot;
    PlantU32(node + 4, node + 0x100);
    PlantU32(node + 0x100 + 0x10, node + 0x200);
    PlantU32(node + 0x200 + 4, node + 0x300);
    slot_objects_[slot] = node;
    return node + 0x300 + 0x68;  // the follow target word
  }
  uint32_t Words(uint32_t i) const { return ReadU32(kPlayerWords + 4 * i); }
  // Player records at kScratch + 0x3000: {pending, current, next}.
  uint32_t Chain(std::initializer_list<uint32_t> objects) {
    const uint32_t first = kScratch + 0x3000;
    uint32_t i = 0;
    for (const uint32_t object : objects) {
      const uint32_t record = first + 12 * i;
      PlantU32(record, 0xEEEE0000);
      PlantU32(record + 4, object);
      PlantU32(record + 8, i + 1 < objects.size() ? record + 12 : 0);
      ++i;
    }
    PlantU32(kPlayerChain, first);
    return first;
  }
};

TEST_F(EnginePlayerViewsObjectsTest, SetPlayerObjectUpToTheCount) {
  const uint32_t target_1 = CameraObject(1);
  PlantU8(kCount, 2);
  game::kSetPlayerObject(1, 0xAAAA0000);
  EXPECT_EQ(Words(1), 0xAAAA0000u);
  EXPECT_EQ(ReadU32(target_1), 0xAAAA0000u);
  // The index equal to the count (the next player to join) is taken; one above it is not.
  game::kSetPlayerObject(2, 0xBBBB0000);
  EXPECT_EQ(Words(2), 0xBBBB0000u);
  ClearCalls();
  game::kSetPlayerObject(3, 0xCCCC0000);
  EXPECT_EQ(Words(3), 0u);
  EXPECT_TRUE(CallOrder().empty());
  // A slot without a camera object still records the handle.
  game::kSetPlayerObject(0, 0xDDDD0000);
  EXPECT_EQ(Words(0), 0xDDDD0000u);
}

TEST_F(EnginePlayerViewsObjectsTest, SetPlayerObjectFourLeavesTheViewGroupAlone) {
  const uint32_t target_4 = CameraObject(4);
  PlantU8(kCount, 4);
  PlantU16(kPrimaryIds, 0x10);
  game::kSetPlayerObject(4, 0xAAAA0000);
  EXPECT_EQ(ReadU16(kGroup), kGroupNumber);
  EXPECT_EQ(ReadU16(kPrimaryIds), 0x10u);
  for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(Words(i), 0u);
  EXPECT_EQ(ReadU32(target_4), 0xAAAA0000u);
}

TEST_F(EnginePlayerViewsObjectsTest, CameraObjectWithMissingLinksIsLeft) {
  slot_objects_[0] = kScratch + 0x1000;  // its object word is 0
  PlantU8(kCount, 1);
  game::kSetPlayerObject(0, 0xAAAA0000);
  EXPECT_EQ(Words(0), 0xAAAA0000u);
  CameraObject(1);
  PlantU32(kScratch + 0x1400 + 0x200 + 4, 0);  // no current state block
  game::kSetPlayerObject(1, 0xBBBB0000);
  EXPECT_EQ(Words(1), 0xBBBB0000u);
}

TEST_F(EnginePlayerViewsObjectsTest, AssignTakesTheChainInOrder) {
  const uint32_t target_0 = CameraObject(0);
  const uint32_t target_1 = CameraObject(1);
  Chain({0xA0, 0xB0, 0xC0});
  PlantU8(kCount, 2);
  game::kAssignPlayerObjects();
  EXPECT_EQ(Words(0), 0xA0u);
  EXPECT_EQ(Words(1), 0xB0u);
  EXPECT_EQ(Words(2), 0u);
  EXPECT_EQ(ReadU32(target_0), 0xA0u);
  EXPECT_EQ(ReadU32(target_1), 0xB0u);
  PlantU8(kCount, 4);
  game::kAssignPlayerObjects();
  EXPECT_EQ(Words(2), 0xC0u);
  EXPECT_EQ(Words(3), 0u);
}

TEST_F(EnginePlayerViewsObjectsTest, AssignWithTheInsetGivesEveryViewTheFirstObject) {
  Chain({0xA0, 0xB0});
  PlantU32(kInset, 1);
  PlantU8(kCount, 2);
  game::kAssignPlayerObjects();
  EXPECT_EQ(Words(0), 0xA0u);
  EXPECT_EQ(Words(1), 0xA0u);
}

TEST_F(EnginePlayerViewsObjectsTest, AssignOverALoopingOrLongChainStopsAtTheViews) {
  const uint32_t first = Chain({0xA0, 0xB0, 0xC0, 0xD0, 0xE0, 0xF0});
  PlantU8(kCount, 9);  // a count byte past four walks four records
  game::kAssignPlayerObjects();
  EXPECT_EQ(Words(3), 0xD0u);
  EXPECT_EQ(CallsOf(kGetViewSlotObject).size(), 4u);
  PlantU32(first + 8, first);  // the first record names itself
  PlantU8(kCount, 4);
  game::kAssignPlayerObjects();
  for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(Words(i), 0xA0u);
}

TEST_F(EnginePlayerViewsObjectsTest, ResetClearsTheObjectsAndLaysOutAgain) {
  AddPlayerSlots(4);
  for (uint32_t i = 0; i < 4; ++i) PlantU32(kPlayerWords + 4 * i, 0x77770000 + i);
  PlantU8(kCount, 3);
  PlantU8(kColumns, 2);
  game::kResetPlayerViews();
  for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(Words(i), 0u);
  EXPECT_EQ(Signed(kPrimaryRecords + 2 * 112 + 0x5C), 360);
  EXPECT_EQ(CallsOf(kUpdateViewSlotCamera).size(), 12u);

  Chain({0xA0});
  PlantU32(kInset, 1);
  game::kResetPlayerViews();
  EXPECT_EQ(ReadU8(kCount), 2u);
  EXPECT_EQ(ReadU8(kColumns), 1u);
  EXPECT_EQ(Words(0), 0xA0u);
  EXPECT_EQ(Words(1), 0xA0u);
}

TEST_F(EnginePlayerViewsObjectsTest, FindPlayerIndex) {
  PlantU32(kPlayerWords, 0xA0);
  PlantU32(kPlayerWords + 4, 0xB0);
  PlantU32(kPlayerWords + 8, 0);
  PlantU32(kPlayerWords + 12, 0xC0);
  struct Case {
    uint8_t count;
    uint32_t handle, index;
  };
  const Case cases[] = {
      {2, 0xA0, 1}, {2, 0xB0, 2}, {2, 0xC0, 0}, {2, 0, 0},  {4, 0, 3},
      {4, 0xC0, 4}, {0, 0xA0, 1}, {0, 0xB0, 0}, {1, 0xB0, 0}, {200, 0xC0, 4},
  };
  for (const Case& c : cases) {
    PlantU8(kCount, c.count);
    EXPECT_EQ(game::kFindPlayerIndex(c.handle), c.index) << int{c.count} << " " << c.handle;
  }
}

TEST_F(EnginePlayerViewsObjectsTest, CountsAndColumns) {
  PlantU8(kCount, 3);
  PlantU8(kColumns, 2);
  EXPECT_EQ(game::kGetPlayerViewCount(), 3u);
  EXPECT_EQ(game::kGetViewColumns(), 2u);
  EXPECT_EQ(game::kGetMaxPlayerViews(), 4u);
}

}  // namespace
