// The view slots: creating the five slots (secondary view, camera, primary view) against the
// renderer model of the fixture, the cameras' default pose, re-applying cameras, one camera value,
// swapping two players' views and releasing the secondary views.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "engine/game/game_api.h"
#include "engine_game_player_views_fixture.h"

namespace {

namespace game = tavo::engine::game;
using namespace tavo::test::player_views;

// The image's lens, plane and pose values, planted.
constexpr float kL1 = 0.9f, kL2 = 0.75f, kP1 = 0.125f, kP2 = 5000.0f;
constexpr float kZ0 = -3.5f, kC3 = 1.0f, kA1 = 0.25f, kA2 = 0.5f;

// Builds, swaps and releases the view slots against a model of the renderer. A slot is a secondary
// view, a camera and a primary view, kept in parallel tables of ids, records, cells and cameras
// indexed by slot. The model records the calls it receives and keeps its views in views_, by id,
// so a test can check both the requests and the outcome. Tests that need ready slots call
// AddPlayerSlots first; kCount then says how many of them are active.
class EnginePlayerViewsSlotsTest : public EnginePlayerViewsFixture {
 protected:
  void SetUp() override {
    EnginePlayerViewsFixture::SetUp();
    // The values planted here all differ, so a constant read from the wrong address shows up as a
    // wrong argument in the tests.
    PlantFloat(0x8200539C, kL1);
    PlantFloat(0x82005DD0, kL2);
    PlantFloat(0x820056A4, kP1);
    PlantFloat(0x82005DA8, kP2);
    // This zero serves the pose as both the x and the y of its translation.
    PlantFloat(0x82005390, 0.0f);
    PlantFloat(0x82005DCC, kZ0);
    PlantFloat(0x82005388, kC3);
    PlantFloat(0x82005DC8, kA1);
    PlantFloat(0x82005DC4, kA2);
  }
};

// The calls that make one slot, in order. The camera steps stand between the two views, so the
// camera is applied and attached to the secondary view and the primary one is made without any.
const std::vector<uint32_t> kOneSlot = {
    kCreateRenderView,     kBindRenderViewData,    kCopyRenderView,       kCreateCamera,
    kSetCameraLens,        kSetCameraPlaneValues,  kSetTransformIdentity, kRotateTransformFirst,
    kSetTransformIdentity, kRotateTransformSecond, kMultiplyTransforms,   kNormalizeTransformKind,
    kSetCameraTransform,   kApplyCameraToView,     kSetRenderViewCamera,  kSetCameraFlagByte,
    kCreateRenderView,     kBindRenderViewData,    kCopyRenderView};

TEST_F(EnginePlayerViewsSlotsTest, CreateAllGivesEverySlotTwoViewsAndANewCamera) {
  // Slot 0's secondary record holds old bytes the new-view values do not cover.
  for (uint32_t i = 0; i < kRecordBytes; i += 4) PlantU32(kSecondaryRecords + i, 0xABABABAB);
  // Stale values go into the camera and primary cells. A camera left in place would be reused
  // instead of created, as the test of a single slot shows.
  for (uint32_t s = 0; s < 5; ++s) {
    PlantU32(kSlotCameras + 4 * s, 0x99000000);  // cleared before each slot is made
    PlantU32(kPrimaryCells + 8 * s, 0xDEAD);
    PlantU32(kPrimaryCells + 8 * s + 4, 0xBEEF);
  }
  struct Pose {
    uint32_t kind;
    float x, y, z, w;
  };
  std::vector<Pose> poses;
  // The first transform is overwritten later by the product, so its contents have to be copied
  // while this call runs. The double also records the call, because the order check below counts
  // on it.
  RegisterRawDouble(kRotateTransformFirst, [&](vdk::PPCContext& c, uint8_t*) {
    Record(kRotateTransformFirst, c);
    const uint32_t t = c.r3.u32;
    // The transform starts with its kind word, and the four floats from offset 52 are its
    // translation row.
    poses.push_back({ReadU32(t), ReadFloat(t + 52), ReadFloat(t + 56), ReadFloat(t + 60),
                     ReadFloat(t + 64)});
  });

  EXPECT_EQ(game::kCreateAllViewSlots(), 1u);

  std::vector<uint32_t> expected;
  // Each slot is finished before the next one begins, so the order is the list for one slot
  // repeated five times.
  for (int s = 0; s < 5; ++s) expected.insert(expected.end(), kOneSlot.begin(), kOneSlot.end());
  EXPECT_EQ(CallOrder(), expected);

  const auto creates = CallsOf(kCreateRenderView);
  const auto binds = CallsOf(kBindRenderViewData);
  const auto lenses = CallsOf(kSetCameraLens);
  const auto planes = CallsOf(kSetCameraPlaneValues);
  const auto flags = CallsOf(kSetCameraFlagByte);
  // Two creations a slot, the secondary view first: index 2s is the secondary view of slot s and
  // 2s + 1 its primary view.
  ASSERT_EQ(creates.size(), 10u);
  for (uint32_t s = 0; s < 5; ++s) {
    const uint32_t camera = 0x93000000 + 0x100 * s;
    // The model numbers views from 0x40 in the order of creation, so slot 3 gets 0x46 for its
    // secondary view and 0x47 for its primary view.
    const uint16_t secondary = static_cast<uint16_t>(0x40 + 2 * s);
    const uint16_t primary = static_cast<uint16_t>(0x41 + 2 * s);
    EXPECT_EQ(creates[2 * s].R(3), kGroupNumber);
    EXPECT_EQ(creates[2 * s].R(4), kSecondaryRecords + 112 * s);
    EXPECT_EQ(creates[2 * s].R(5), kSecondaryIds + 2 * s);
    EXPECT_EQ(creates[2 * s + 1].R(4), kPrimaryRecords + 112 * s);
    EXPECT_EQ(creates[2 * s + 1].R(5), kPrimaryIds + 2 * s);
    EXPECT_EQ(binds[2 * s].R(4), secondary);
    EXPECT_EQ(binds[2 * s].R(5), kSecondaryCells + 8 * s);
    EXPECT_EQ(binds[2 * s + 1].R(4), primary);
    EXPECT_EQ(binds[2 * s + 1].R(5), kPrimaryCells + 8 * s);
    EXPECT_EQ(ReadU16(kSecondaryIds + 2 * s), secondary);
    EXPECT_EQ(ReadU16(kPrimaryIds + 2 * s), primary);
    EXPECT_EQ(ReadU32(kSlotCameras + 4 * s), camera);
    // The camera went into the secondary view's cell; the primary pair is word 0 and c0.
    EXPECT_EQ(ReadU32(kSecondaryCells + 8 * s), camera);
    // These words held 0xDEAD and 0xBEEF, so the zeros were written while the slot was made.
    EXPECT_EQ(ReadU32(kPrimaryCells + 8 * s), 0u);
    EXPECT_EQ(ReadU32(kPrimaryCells + 8 * s + 4), 0u);
    EXPECT_EQ(lenses[s].R(3), camera);
    EXPECT_EQ(lenses[s].F(1), kL1);
    EXPECT_EQ(lenses[s].F(2), kL2);
    EXPECT_EQ(planes[s].F(1), kP1);
    EXPECT_EQ(planes[s].F(2), kP2);
    EXPECT_EQ(flags[s].R(3), camera);
    EXPECT_EQ(flags[s].R(4), 0u);
    EXPECT_EQ(CallsOf(kApplyCameraToView)[s].R(4), secondary);
    EXPECT_EQ(CallsOf(kApplyCameraToView)[s].R(5), camera);
    EXPECT_EQ(CallsOf(kSetRenderViewCamera)[s].R(4), secondary);
    EXPECT_EQ(CallsOf(kSetRenderViewCamera)[s].R(5), camera);
    EXPECT_EQ(CallsOf(kCreateCamera)[s].R(4), 103u);
  }
  // The new-view form: 100 %, 100 %, per mille 0, 1000, 0, 1000, position 0, 0; the rest kept.
  const auto& form = created_forms_[0];
  // The first word and the one at 0x60 still show the old pattern, so the values were filled into
  // the existing record and the rest of it was not cleared.
  EXPECT_EQ(Word(form, 0x00), 0xABABABABu);
  EXPECT_EQ(Word(form, 0x30), 100u);
  EXPECT_EQ(Word(form, 0x34), 100u);
  EXPECT_EQ(Word(form, 0x48), 0u);
  EXPECT_EQ(Word(form, 0x4C), 1000u);
  EXPECT_EQ(Word(form, 0x50), 0u);
  EXPECT_EQ(Word(form, 0x54), 1000u);
  EXPECT_EQ(Word(form, 0x58), 0u);
  EXPECT_EQ(Word(form, 0x5C), 0u);
  EXPECT_EQ(Word(form, 0x60), 0xABABABABu);
  // The pose: kind 2, translation (c0, c0, z0, c3) before the first rotation.
  ASSERT_EQ(poses.size(), 5u);
  EXPECT_EQ(poses[0].kind, 2u);
  EXPECT_EQ(poses[0].x, 0.0f);
  EXPECT_EQ(poses[0].y, 0.0f);
  EXPECT_EQ(poses[0].z, kZ0);
  EXPECT_EQ(poses[0].w, kC3);
  const auto first = CallsOf(kRotateTransformFirst)[0];
  const auto second = CallsOf(kRotateTransformSecond)[0];
  const auto product = CallsOf(kMultiplyTransforms)[0];
  EXPECT_EQ(first.F(1), kA1);
  EXPECT_EQ(second.F(1), kA2);
  // T = R x T, normalised, handed to the camera.
  EXPECT_EQ(product.R(3), first.R(3));
  EXPECT_EQ(product.R(4), second.R(3));
  EXPECT_EQ(product.R(5), first.R(3));
  EXPECT_NE(second.R(3), first.R(3));
  EXPECT_EQ(CallsOf(kNormalizeTransformKind)[0].R(3), first.R(3));
  EXPECT_EQ(CallsOf(kSetCameraTransform)[0].R(3), 0x93000000u);
  EXPECT_EQ(CallsOf(kSetCameraTransform)[0].R(4), first.R(3));
}

TEST_F(EnginePlayerViewsSlotsTest, CreateAllAtItsSecondEntry) {
  // The same function reached by a second address, which must give the same result and the same
  // five cameras.
  EXPECT_EQ(vdk::guest::Call<uint32_t()>(0x82110EE8), 1u);
  EXPECT_EQ(CallsOf(kCreateCamera).size(), 5u);
}

TEST_F(EnginePlayerViewsSlotsTest, CreateSlotKeepsAnExistingCamera) {
  // Offset 8 is the entry of slot 2, at four bytes a camera.
  PlantU32(kSlotCameras + 8, 0x94000000);
  game::kCreateViewSlot(2);
  // A single create does not clear the camera entry beforehand, so the camera found there is kept
  // and is still applied, attached and given its flag byte.
  EXPECT_TRUE(CallsOf(kCreateCamera).empty());
  EXPECT_EQ(CallsOf(kApplyCameraToView)[0].R(5), 0x94000000u);
  EXPECT_EQ(CallsOf(kSetRenderViewCamera)[0].R(5), 0x94000000u);
  EXPECT_EQ(CallsOf(kSetCameraFlagByte)[0].R(3), 0x94000000u);
  EXPECT_EQ(ReadU32(kSlotCameras + 8), 0x94000000u);
}

TEST_F(EnginePlayerViewsSlotsTest, ViewsTheRendererRefusesRaiseError40) {
  // The module byte, which must come back as the second argument of each error.
  PlantU8(0x82836E18, 9);
  create_result_ = 0;
  game::kCreateViewSlot(1);
  // Both creations and both bindings of views that do not exist fail.
  EXPECT_EQ(CallOrderOf({kClearError, kRaiseError}),
            (std::vector<uint32_t>{kClearError, kRaiseError, kClearError, kRaiseError,
                                   kClearError, kRaiseError, kClearError, kRaiseError}));
  for (const auto& call : CallsOf(kRaiseError)) {
    EXPECT_EQ(call.R(3), 48u);
    EXPECT_EQ(call.R(4), 9u);
    EXPECT_EQ(call.R(5), 0u);
    EXPECT_EQ(call.R(6), 40u);
    EXPECT_EQ(call.R(7), 0xFFFFFFFFu);
    EXPECT_EQ(call.R(8), 255u);
    EXPECT_EQ(call.R(9), 255u);
    EXPECT_EQ(call.R(10), 0u);
  }
  EXPECT_EQ(CallsOf(kClearError)[0].R(3), 0u);
}

TEST_F(EnginePlayerViewsSlotsTest, SlotsPastFiveAreRefused) {
  // 5 is the first index past the table. The three functions check it themselves and return before
  // any renderer call.
  game::kCreateViewSlot(5);
  game::kInitPrimaryView(200);
  game::kCreateViewCamera(5);
  EXPECT_TRUE(CallOrder().empty());
}

TEST_F(EnginePlayerViewsSlotsTest, ApplyPlayerCamerasTouchesTheActiveViewsOnly) {
  AddPlayerSlots(4);
  // Five cameras are planted although four players is the limit, so a loop running one too far
  // would pass a camera that the size check notices.
  for (uint32_t i = 0; i < 5; ++i) PlantU32(kPrimaryCameras + 4 * i, 0x95000000 + i);
  struct Case {
    uint8_t count;
    size_t calls;
  };
  // A count of 9 is cut to 4, and a count of 0 makes no call at all.
  for (const Case& c : {Case{0, 0}, Case{2, 2}, Case{4, 4}, Case{9, 4}}) {
    ClearCalls();
    PlantU8(kCount, c.count);
    game::kApplyPlayerCameras();
    const auto calls = CallsOf(kSetRenderViewCamera);
    ASSERT_EQ(calls.size(), c.calls) << int{c.count};
    EXPECT_EQ(CallOrder().size(), c.calls);
    for (uint32_t i = 0; i < c.calls; ++i) {
      EXPECT_EQ(calls[i].R(3), kGroupNumber);
      // Ids from 0x10 are the primary views, so slot i is paired with entry i of the primary
      // camera table.
      EXPECT_EQ(calls[i].R(4), 0x10 + i);
      EXPECT_EQ(calls[i].R(5), 0x95000000 + i);
    }
  }
}

TEST_F(EnginePlayerViewsSlotsTest, ReapplyGoesPrimaryThenSecondaryWhereACameraIs) {
  AddPlayerSlots(3);
  // The view's word at 0x68 points to its cell, and the cell holds the camera. The cell is emptied
  // while the view stays valid.
  PlantU32(Word(views_.at(0x21), 0x68), 0);  // slot 1's secondary view has no camera
  PlantU8(kCount, 2);
  game::kReapplyViewCameras();
  std::vector<uint32_t> asked;
  for (const auto& call : CallsOf(kGetRenderViewCamera)) asked.push_back(call.R(4));
  // View 0x21 is asked for its camera like the others, and the null answer leads to three
  // applications instead of four. Slot 2 exists but lies beyond the count of 2, so it is not
  // asked.
  EXPECT_EQ(asked, (std::vector<uint32_t>{0x10, 0x20, 0x11, 0x21}));
  const auto applied = CallsOf(kApplyCameraToView);
  ASSERT_EQ(applied.size(), 3u);
  EXPECT_EQ(applied[0].R(4), 0x10u);
  EXPECT_EQ(applied[0].R(5), 0x91000000u);
  EXPECT_EQ(applied[1].R(4), 0x20u);
  EXPECT_EQ(applied[1].R(5), 0x92000000u);
  EXPECT_EQ(applied[2].R(4), 0x11u);
  EXPECT_EQ(applied[2].R(5), 0x91000100u);

  ClearCalls();
  PlantU8(kCount, 0);
  game::kReapplyViewCameras();
  EXPECT_TRUE(CallOrder().empty());
}

TEST_F(EnginePlayerViewsSlotsTest, CameraValueGoesToTheChosenViewsCamera) {
  AddPlayerSlots(2);
  // The second argument picks the view: 1 the primary one, with the camera at 0x91000100, and 0
  // the secondary one, with the camera at 0x92000100.
  game::kSetViewCameraValue(1, 1, 1.5f);
  // 0x101 is cut to 1, so this reaches slot 1 and not an index outside the table.
  game::kSetViewCameraValue(0x101, 0, 2.5f);  // the slot is the low byte
  const auto factors = CallsOf(kSetCameraLensFactor);
  ASSERT_EQ(factors.size(), 2u);
  EXPECT_EQ(factors[0].R(3), 0x91000100u);
  EXPECT_EQ(factors[0].F(1), 1.5f);
  EXPECT_EQ(factors[1].R(3), 0x92000100u);
  EXPECT_EQ(factors[1].F(1), 2.5f);
  // A changed lens factor has to be followed by applying the camera to its view again, or the view
  // would keep the old projection.
  EXPECT_EQ(CallOrderOf({kSetCameraLensFactor, kApplyCameraToView}),
            (std::vector<uint32_t>{kSetCameraLensFactor, kApplyCameraToView,
                                   kSetCameraLensFactor, kApplyCameraToView}));
  EXPECT_EQ(CallsOf(kApplyCameraToView)[1].R(4), 0x21u);

  ClearCalls();
  PlantU32(Word(views_.at(0x10), 0x68), 0);
  game::kSetViewCameraValue(0, 1, 3.0f);
  // Without a camera the function stops after asking, so no null camera reaches the lens call.
  EXPECT_EQ(CallOrder(), (std::vector<uint32_t>{kGetRenderViewCamera}));
}

TEST_F(EnginePlayerViewsSlotsTest, SwapExchangesRecordsAndKeepsEachViewsCameraForItsProjection) {
  AddPlayerSlots(2);
  PlantU8(kCount, 2);
  // A different marker in each of the four records, so that the word found in a view after the
  // swap tells where its record came from.
  SetWord(views_.at(0x20), 0x30, 11);
  SetWord(views_.at(0x21), 0x30, 22);
  SetWord(views_.at(0x10), 0x30, 33);
  SetWord(views_.at(0x11), 0x30, 44);
  // The cell addresses are noted before the swap, because the calls below exchange them between
  // the views.
  const uint32_t cell_20 = ModelWord(0x20, 0x68), cell_21 = ModelWord(0x21, 0x68);
  const uint32_t cell_10 = ModelWord(0x10, 0x68), cell_11 = ModelWord(0x11, 0x68);

  game::kSwapPlayerViews(0, 1);

  EXPECT_EQ(ModelWord(0x20, 0x30), 22u);
  EXPECT_EQ(ModelWord(0x21, 0x30), 11u);
  EXPECT_EQ(ModelWord(0x10, 0x30), 44u);
  EXPECT_EQ(ModelWord(0x11, 0x30), 33u);
  // The cell pointer travels with the rest of the record, so view 0x20 ends up with the cell that
  // belonged to 0x21.
  EXPECT_EQ(ModelWord(0x20, 0x68), cell_21);
  EXPECT_EQ(ModelWord(0x21, 0x68), cell_20);
  EXPECT_EQ(ModelWord(0x10, 0x68), cell_11);
  EXPECT_EQ(ModelWord(0x11, 0x68), cell_10);
  // The ids stay.
  EXPECT_EQ(ReadU16(kSecondaryIds), 0x20u);
  EXPECT_EQ(ReadU16(kPrimaryIds), 0x10u);
  std::vector<uint32_t> stored;
  for (const auto& call : CallsOf(kStoreRenderView)) stored.push_back(call.R(4));
  // The secondary pair is stored first, then the primary pair.
  EXPECT_EQ(stored, (std::vector<uint32_t>{0x20, 0x21, 0x10, 0x11}));
  const auto applied = CallsOf(kApplyCameraToView);
  ASSERT_EQ(applied.size(), 4u);
  EXPECT_EQ(applied[0].R(4), 0x20u);
  // Although the records changed places, view 0x20 is applied with 0x92000000, the camera it had
  // before the swap, and likewise for the other three.
  EXPECT_EQ(applied[0].R(5), 0x92000000u);
  EXPECT_EQ(applied[1].R(4), 0x21u);
  EXPECT_EQ(applied[1].R(5), 0x92000100u);
  EXPECT_EQ(applied[2].R(4), 0x10u);
  EXPECT_EQ(applied[2].R(5), 0x91000000u);
  EXPECT_EQ(applied[3].R(4), 0x11u);
  EXPECT_EQ(applied[3].R(5), 0x91000100u);
  EXPECT_EQ(CallOrderOf({kStoreRenderView, kApplyCameraToView}).front(), kStoreRenderView);
}

TEST_F(EnginePlayerViewsSlotsTest, SwapOfEqualOrInactiveSlotsDoesNothing) {
  // Four slots exist but two are active, so the refusals of slots 2 and 3 come from the count and
  // not from absent views.
  AddPlayerSlots(4);
  PlantU8(kCount, 2);
  struct Case {
    uint8_t a, b;
  };
  // The second and third cases put the inactive slot on either side, so both arguments have to be
  // checked.
  for (const Case& c : {Case{1, 1}, Case{0, 2}, Case{3, 0}, Case{200, 1}}) {
    game::kSwapPlayerViews(c.a, c.b);
    EXPECT_TRUE(CallOrder().empty()) << int{c.a} << " " << int{c.b};
  }
}

TEST_F(EnginePlayerViewsSlotsTest, SwapPairStopsWhenEitherViewHasNoCamera) {
  AddPlayerSlots(2);
  // Takes the camera away from the primary view of slot 1; the first argument of 1 below selects
  // the primary pair.
  PlantU32(ModelWord(0x11, 0x68), 0);
  game::kSwapViewPair(1, 0, 1);
  // Both cameras are fetched before anything is stored, so a missing one leaves both records
  // untouched and never half swapped.
  EXPECT_EQ(CallOrder(), (std::vector<uint32_t>{kGetRenderViewCamera, kGetRenderViewCamera}));
  ClearCalls();
  // The same pair in the other order, with the missing camera now asked for first; the second one
  // is still asked for.
  game::kSwapViewPair(1, 1, 0);
  EXPECT_EQ(CallOrder(), (std::vector<uint32_t>{kGetRenderViewCamera, kGetRenderViewCamera}));
}

TEST_F(EnginePlayerViewsSlotsTest, ReleaseFreesTheFourSecondaryViewsWhateverTheCount) {
  AddPlayerSlots(4);
  // A fifth secondary id at two bytes an id. If the release went over all five slots, 0x24 would
  // turn up among the calls.
  PlantU16(kSecondaryIds + 8, 0x24);
  PlantU8(kCount, 1);
  game::kReleaseSecondaryViews();
  // A second address of the same function, so the eight calls are two runs of four.
  vdk::guest::Call<void()>(0x82110B70);
  const auto calls = CallsOf(kReleaseRenderView);
  ASSERT_EQ(calls.size(), 8u);
  for (uint32_t i = 0; i < 8; ++i) {
    EXPECT_EQ(calls[i].R(3), kGroupNumber);
    // The ids start again at 0x20 in the second run, so the first release did not wipe the id
    // table.
    EXPECT_EQ(calls[i].R(4), 0x20 + i % 4);
  }
}

}  // namespace
