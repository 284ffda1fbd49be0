// The view slots and player views under hostile arguments and data: slot and view indexes past
// the five slots (also as full words whose low byte is taken), count bytes past four, column
// bytes of 0 and 255, player chains that loop or run long, camera-object links that name
// themselves, and a camera the renderer could not allocate. Nothing outside the fields an entry
// owns may change, and every walk ends.
#include <cstdint>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/guest/call.h>

#include "engine/game/game_api.h"
#include "engine_game_player_views_fixture.h"

namespace {

namespace game = tavo::engine::game;
using namespace tavo::test::player_views;

inline constexpr uint32_t kBlock = 0x82C06220;
inline constexpr uint32_t kBlockBytes = 0x1B64;
// The pose and pair value c0 and its neighbours, planted with values that tell them apart.
inline constexpr float kC0 = 0.375f;

class EnginePlayerViewsReviewTest : public EnginePlayerViewsFixture {
 protected:
  void SetUp() override {
    EnginePlayerViewsFixture::SetUp();
    AddPlayerSlots(4);
    PlantU16(kPrimaryIds + 8, 0x14);
    PlantU16(kSecondaryIds + 8, 0x24);
    AddView(0x14, 0x91000400);
    AddView(0x24, 0x92000400);
    PlantU8(kCount, 4);
    PlantU8(kColumns, 2);
    for (uint32_t i = 0; i < 5; ++i) {
      PlantU32(kSlotCameras + 4 * i, 0x96000000 + 0x100 * i);
      PlantU32(kPrimaryCameras + 4 * i, 0x97000000 + 0x100 * i);
    }
    for (uint32_t i = 0; i < 4; ++i)
      PlantU32(kPlayerWords + 4 * i, 0x98000000 + i);
    PlantFloat(0x82005390, kC0);
    PlantFloat(0x82005DCC, -3.5f);
    PlantFloat(0x82005388, 1.0f);
  }
  std::vector<uint8_t> Block() const { return ReadBytes(kBlock, kBlockBytes); }
  uint32_t Words(uint32_t i) const { return ReadU32(kPlayerWords + 4 * i); }
  // A camera object for the slot whose every link names the node itself: the follow target is the
  // word at node + 0x68.
  uint32_t SelfLinkedCameraObject(uint32_t slot) {
    const uint32_t node = kScratch + 0x4000 + 0x100 * slot;
    PlantU32(node + 4, node);
    PlantU32(node + 0x10, node);
    slot_objects_[slot] = node;
    return node + 0x68;
  }
};

// Entries given slots or views past the five slots (or past the active views): nothing is called
// and the engine state block keeps every byte.
TEST_F(EnginePlayerViewsReviewTest, IndexesOutOfRangeTouchNothing) {
  const uint32_t sizes = kScratch + 0x2000, places = kScratch + 0x2010;
  PlantU32(sizes, 50);
  PlantU32(sizes + 4, 50);
  struct Case {
    const char* name;
    std::function<void()> run;
  };
  const Case cases[] = {
      {"CreateViewSlot 5", [] { game::kCreateViewSlot(5); }},
      {"CreateViewSlot 255", [] { game::kCreateViewSlot(255); }},
      {"CreateViewSlot word 0xFFFFFFFF",
       [] { vdk::guest::Call<void(uint32_t)>(0x82110D10, 0xFFFFFFFFu); }},
      {"CreateViewSlot word 0x105", [] { vdk::guest::Call<void(uint32_t)>(0x82110D10, 0x105u); }},
      {"InitPrimaryView word 0xFFFFFFFF",
       [] { vdk::guest::Call<void(uint32_t)>(0x82110048, 0xFFFFFFFFu); }},
      {"CreateViewCamera 5", [] { game::kCreateViewCamera(5); }},
      {"CreateViewCamera word 0xFFFFFFFF",
       [] { vdk::guest::Call<void(uint32_t)>(0x82110C70, 0xFFFFFFFFu); }},
      {"SetViewCameraValue 5", [] { game::kSetViewCameraValue(5, 1, 2.0f); }},
      {"SetViewCameraValue 0xFFFFFFFF", [] { game::kSetViewCameraValue(0xFFFFFFFFu, 0, 2.0f); }},
      {"SwapViewPair 5, 0", [] { game::kSwapViewPair(1, 5, 0); }},
      {"SwapViewPair 0, 255", [] { game::kSwapViewPair(0, 0, 255); }},
      {"SwapViewPair word 0xFFFFFFFF",
       [] { vdk::guest::Call<void(uint32_t, uint32_t, uint32_t)>(0x8210FF30, 1, 0xFFFFFFFFu, 0); }},
      {"SwapPlayerViews 4, 0", [] { game::kSwapPlayerViews(4, 0); }},
      {"SwapPlayerViews 0, 4", [] { game::kSwapPlayerViews(0, 4); }},
      {"SwapPlayerViews 255, 255", [] { game::kSwapPlayerViews(255, 255); }},
      {"SwapPlayerViews word 0xFFFFFFFF",
       [] { vdk::guest::Call<void(uint32_t, uint32_t)>(0x82110570, 0xFFFFFFFFu, 0); }},
      {"SetViewParameter 5", [] { game::kSetViewParameter(5, 1, 1, 9, 9, 9, 9, 9, 9, 9, 9); }},
      {"SetViewParameter 0xFFFFFFFF",
       [] { game::kSetViewParameter(0xFFFFFFFFu, 0, 5, 9, 9, 9, 9, 9, 9, 9, 9); }},
      {"SetViewSizeAndPosition 5", [=] { game::kSetViewSizeAndPosition(5, sizes, places); }},
      {"SetViewSizeAndPosition 0xFFFFFFFF",
       [=] { game::kSetViewSizeAndPosition(0xFFFFFFFFu, sizes, places); }},
      {"SetPlayerObject 5", [] { game::kSetPlayerObject(5, 0xAAAA0000); }},
      {"SetPlayerObject 255", [] { game::kSetPlayerObject(255, 0xAAAA0000); }},
      {"SetPlayerObject word 0xFFFFFFFF",
       [] { vdk::guest::Call<void(uint32_t, uint32_t)>(0x82110510, 0xFFFFFFFFu, 0xAAAA0000); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearCalls();
    const auto before = Block();
    c.run();
    EXPECT_TRUE(CallOrder().empty());
    EXPECT_EQ(Block(), before);
  }
}

// Count bytes past four (and column bytes of 0 and 255) walk the four player slots at most; the
// fifth slot, the view ids, the group number, the cameras and the player words keep their bytes.
TEST_F(EnginePlayerViewsReviewTest, CountsPastFourWalkTheFourPlayerSlots) {
  struct Case {
    const char* name;
    uint8_t count, columns, stretch;
    bool resets_player_words;
    std::function<void()> run;
  };
  const Case cases[] = {
      {"ApplyPlayerCameras, count 5", 5, 2, 0, false, [] { game::kApplyPlayerCameras(); }},
      {"ApplyPlayerCameras, count 255", 255, 2, 0, false, [] { game::kApplyPlayerCameras(); }},
      {"ReapplyViewCameras, count 255", 255, 2, 0, false, [] { game::kReapplyViewCameras(); }},
      {"LayoutPlayerViews 255, 255", 4, 2, 0, false, [] { game::kLayoutPlayerViews(255, 255); }},
      {"LayoutPlayerViews 255, 0", 4, 2, 0, false, [] { game::kLayoutPlayerViews(255, 0); }},
      {"LayoutPlayerViews 5, 1", 4, 2, 0, false, [] { game::kLayoutPlayerViews(5, 1); }},
      {"LayoutPlayerViews 0, 0 stretched", 4, 2, 1, false, [] { game::kLayoutPlayerViews(0, 0); }},
      {"LayoutPlayerViews 255, 1 stretched", 4, 2, 1, false,
       [] { game::kLayoutPlayerViews(255, 1); }},
      {"SetViewStretch, count 255, columns 0", 255, 0, 0, false, [] { game::kSetViewStretch(1); }},
      {"ResetPlayerViews, count 200, columns 255", 200, 255, 0, true,
       [] { game::kResetPlayerViews(); }},
      {"AssignPlayerObjects, count 255, no chain", 255, 2, 0, false,
       [] { game::kAssignPlayerObjects(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearCalls();
    PlantU8(kCount, c.count);
    PlantU8(kColumns, c.columns);
    PlantU8(kStretch, c.stretch);
    const auto before = Block();
    c.run();
    for (const auto& call : CallsOf(kUpdateViewSlotCamera))
      EXPECT_LT(call.R(3), 4u);
    for (const uint32_t callee :
         {kSetRenderViewCamera, kApplyCameraToView, kStoreRenderView, kGetRenderViewCamera}) {
      for (const auto& call : CallsOf(callee)) {
        EXPECT_NE(call.R(4), 0x14u);
        EXPECT_NE(call.R(4), 0x24u);
      }
    }
    EXPECT_LE(CallsOf(kSetRenderViewCamera).size(), 4u);
    const auto after = Block();
    // The fields no walk over the player slots may write: +0xE8 to +0xF4 (group and primary
    // ids), slot 4's primary record, +0x324 to +0x344 (cameras and secondary ids), slot 4's
    // secondary record, and +0x574 to +0x5D8 (pairs and slot cameras).
    auto same = [&](uint32_t from, uint32_t to) {
      for (uint32_t i = from; i < to; ++i) {
        if (after[i] != before[i]) {
          ADD_FAILURE() << "byte +0x" << std::hex << i << " changed";
          return;
        }
      }
    };
    same(0xE8, 0xF4);
    same(0xF4 + 4 * 112, 0xF4 + 5 * 112);
    same(0x324, 0x344);
    same(0x344 + 4 * 112, 0x344 + 5 * 112);
    same(0x574, 0x5D8);
    // The player words change only through a reset (to 0) or an assignment from a chain.
    if (!c.resets_player_words) same(0xD8, 0xE8);
  }
}

TEST_F(EnginePlayerViewsReviewTest, CountSetterClampsHostileBytes) {
  struct Case {
    uint8_t count, columns, stored_count, stored_columns;
  };
  for (const Case& c :
       {Case{255, 255, 4, 255}, Case{5, 0, 4, 1}, Case{0, 255, 1, 255}, Case{4, 4, 4, 4}}) {
    game::kSetPlayerViewCount(c.count, c.columns);
    EXPECT_EQ(ReadU8(kCount), c.stored_count) << int{c.count};
    EXPECT_EQ(ReadU8(kColumns), c.stored_columns) << int{c.columns};
  }
  // 4 views in 255 columns: one row of cells of 100 / 255 = 0 percent, y0 = 50 % of 720.
  game::kSetPlayerViewCount(4, 255);
  EXPECT_EQ(ReadU32(kPrimaryRecords + 3 * 112 + 0x30), 0u);
  EXPECT_EQ(Signed(kPrimaryRecords + 3 * 112 + 0x58), 0);
  EXPECT_EQ(Signed(kPrimaryRecords + 3 * 112 + 0x5C), 360);
}

// Player chains over four records, looping in two, or naming themselves: at most the active
// views are given objects, and the walk ends.
TEST_F(EnginePlayerViewsReviewTest, PlayerChainsEndAtTheViews) {
  const uint32_t a = kScratch + 0x3000, b = a + 0x20;
  const uint32_t records[8] = {a, b, a + 0x40, a + 0x60, a + 0x80, a + 0xA0, a + 0xC0, a + 0xE0};
  struct Case {
    const char* name;
    uint8_t count;
    uint32_t next[8];  // each record's next
    std::vector<uint32_t> words;
  };
  const Case cases[] = {
      {"eight records",
       4,
       {records[1], records[2], records[3], records[4], records[5], records[6], records[7], 0},
       {0xA0, 0xA1, 0xA2, 0xA3}},
      {"eight records, count 255",
       255,
       {records[1], records[2], records[3], records[4], records[5], records[6], records[7], 0},
       {0xA0, 0xA1, 0xA2, 0xA3}},
      {"a loop of two", 4, {b, a}, {0xA0, 0xA1, 0xA0, 0xA1}},
      {"a self-loop", 3, {a}, {0xA0, 0xA0, 0xA0, 0}},
      {"the second names itself", 4, {b, b}, {0xA0, 0xA1, 0xA1, 0xA1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearCalls();
    for (uint32_t i = 0; i < 8; ++i) {
      PlantU32(records[i], 0xEEEE0000);
      PlantU32(records[i] + 4, 0xA0 + i);
      PlantU32(records[i] + 8, c.next[i]);
    }
    for (uint32_t i = 0; i < 4; ++i)
      PlantU32(kPlayerWords + 4 * i, 0);
    PlantU32(kPlayerChain, a);
    PlantU8(kCount, c.count);
    const auto before = Block();
    game::kAssignPlayerObjects();
    for (uint32_t i = 0; i < 4; ++i)
      EXPECT_EQ(Words(i), c.words[i]) << i;
    EXPECT_LE(CallsOf(kGetViewSlotObject).size(), 4u);
    // Only the four player words changed.
    auto after = Block();
    for (uint32_t i = 0xD8; i < 0xE8; ++i)
      after[i] = before[i];
    EXPECT_EQ(after, before);
  }
}

// A camera object whose links name the node itself: the fixed hops end, and only the follow
// target word is written. Index 4 with four views moves the camera object only.
TEST_F(EnginePlayerViewsReviewTest, SelfLinkedCameraObjectAndIndexFour) {
  const uint32_t target = SelfLinkedCameraObject(4);
  const auto before = Block();
  const auto scratch_before = ReadBytes(kScratch + 0x4400, 0x100);
  game::kSetPlayerObject(4, 0xAAAA0000);
  EXPECT_EQ(Block(), before);
  EXPECT_EQ(ReadU32(target), 0xAAAA0000u);
  auto scratch_after = ReadBytes(kScratch + 0x4400, 0x100);
  for (uint32_t i = 0x68; i < 0x6C; ++i)
    scratch_after[i] = scratch_before[i];
  EXPECT_EQ(scratch_after, scratch_before);
}

TEST_F(EnginePlayerViewsReviewTest, FindPlayerIndexWithHostileCounts) {
  struct Case {
    uint8_t count;
    uint32_t handle, index;
  };
  for (const Case& c : {Case{255, 0x98000003, 4}, Case{5, 0x98000003, 4}, Case{255, 0, 0},
                        Case{0, 0x98000000, 1}, Case{0, 0x98000001, 0}}) {
    PlantU8(kCount, c.count);
    EXPECT_EQ(game::kFindPlayerIndex(c.handle), c.index) << int{c.count};
  }
}

// The primary pair's float and the pose's first two translation values are c0 (planted nonzero,
// so that a neighbouring image value cannot stand in for it).
TEST_F(EnginePlayerViewsReviewTest, PairAndPoseTakeC0) {
  std::vector<float> translation;
  RegisterRawDouble(kRotateTransformFirst, [&](vdk::PPCContext& ctx, uint8_t*) {
    Record(kRotateTransformFirst, ctx);
    for (uint32_t k = 0; k < 4; ++k)
      translation.push_back(ReadFloat(ctx.r3.u32 + 52 + 4 * k));
  });
  PlantU32(kSlotCameras + 8, 0);
  game::kCreateViewSlot(2);
  EXPECT_EQ(ReadU32(kPrimaryCells + 16), 0u);
  EXPECT_EQ(ReadFloat(kPrimaryCells + 16 + 4), kC0);
  EXPECT_EQ(translation, (std::vector<float>{kC0, kC0, -3.5f, 1.0f}));
}

// A camera the renderer could not allocate: nothing is set on camera 0 (the writes would go
// through a null camera); the slot keeps camera 0, so its next creation tries again.
TEST_F(EnginePlayerViewsReviewTest, UnallocatedCameraIsNotWrittenThrough) {
  PlantU32(kSlotCameras + 4, 0);
  next_camera_ = 0;
  game::kCreateViewSlot(1);
  EXPECT_EQ(ReadU32(kSlotCameras + 4), 0u);
  for (const uint32_t callee : {kSetCameraLens, kSetCameraPlaneValues, kSetCameraTransform,
                                kSetCameraFlagByte, kSetTransformIdentity}) {
    EXPECT_TRUE(CallsOf(callee).empty()) << std::hex << callee;
  }
  // Both views are still created and bound.
  EXPECT_EQ(CallsOf(kCreateRenderView).size(), 2u);
  EXPECT_EQ(CallsOf(kBindRenderViewData).size(), 2u);

  ClearCalls();
  game::kResetCameraPose(0);
  EXPECT_TRUE(CallOrder().empty());
}

}  // namespace
