// A warp to an entry point of the running level: the focus node takes the entry point's
// transform, is re-attached under the global root, keeps its saved place, and each player view
// is placed in front of it; a sector change renames the current level.
//   Focus node: +4 object record; +28 parent; +36 global transform. Object record: +0 first
//   word (saved values at it + 0x18), +4 descriptor (+0x28 insert-first flag), +0x10 state
//   record, +0x20 sector link (first word: the sector).
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "engine/game/game_api.h"
#include "engine_game_world_sequencing_fixture.h"

namespace tavo::engine::game::test {
namespace {

constexpr uint32_t kRecord = 0x82A10000;
constexpr uint32_t kFocus = 0x82A10100;
constexpr uint32_t kObject = 0x82A10200;
constexpr uint32_t kFirstWord = 0x82A10300;
constexpr uint32_t kDescriptor = 0x82A10400;
constexpr uint32_t kState = 0x82A10500;
constexpr uint32_t kSectorLink = 0x82A10600;
constexpr uint32_t kFocusGlobal = 0x82A10700;
constexpr uint32_t kOldParent = 0x82A10800;
constexpr uint32_t kRoot = 0x82A10900;
constexpr uint32_t kSaved = 0x82A10A00;
constexpr uint32_t kView = 0x82A10B00;
constexpr uint32_t kViewObject = 0x82A10C00;
constexpr uint32_t kViewState = 0x82A10D00;
constexpr uint32_t kEntryTransform = 0x82A10E00;
constexpr uint32_t kRootChild = 0x82A10F00;
constexpr uint32_t kTransformBytes = 84;

class EngineWorldSeqWarpTest : public EngineWorldSeqFixture {
 protected:
  void SetUp() override {
    EngineWorldSeqFixture::SetUp();
    PlantString(kCurrentName, "here_10");
    PlantU32(kEntryWordAt, 1u << 16);
    RecordCalls(kFocusRecordOf, kRecord);
    RecordCalls(kRecordObjectOf, kFocus);
    RecordCalls(kFindEntry, kEntryTransform);
    RecordCalls(kFindSaved, kSaved);
    RegisterRawDouble(kViewSlotObject, [this](vdk::PPCContext& c, uint8_t*) {
      Record(kViewSlotObject, c);
      c.r3.u64 = c.r3.u32 == 0 ? kView : 0;
    });
    PlantU32(kFocus + 4, kObject);
    PlantU32(kFocus + 36, kFocusGlobal);
    PlantU32(kObject + 0, kFirstWord);
    PlantU32(kObject + 4, kDescriptor);
    PlantU32(kObject + 0x10, kState);
    PlantU32(kObject + 0x20, kSectorLink);
    PlantU32(kSectorLink, 0x11);
    for (uint32_t k = 0; k < kTransformBytes; k += 4)
      PlantU32(kEntryTransform + k, 0xE0000 + k);
    // The focus node is the only child of its old parent; the root has one child.
    PlantU32(kOldParent + 8, kFocus);
    PlantU32(kOldParent + 12, kFocus);
    PlantU32(kOldParent + 16, 1);
    PlantU32(kFocus + 28, kOldParent);
    PlantU32(kRoot + 8, kRootChild);
    PlantU32(kRoot + 12, kRootChild);
    PlantU32(kRoot + 16, 1);
    PlantU32(kRootChild + 28, kRoot);
    PlantU32(kGlobalRootAt, kRoot);
    PlantU8(kViewCount, 1);
    PlantU32(kView + 4, kViewObject);
    PlantU32(kViewObject + 0x10, kViewState);
  }
  void Warp(const char* target) {
    PlantTarget(target);
    kGoToNextLevel(kTarget, 0);
  }
};

TEST_F(EngineWorldSeqWarpTest, TheFocusNodeTakesTheEntryPointAndTheViewsFollow) {
  Warp("here_10$4$2");
  EXPECT_EQ(CallOrder(), (std::vector<uint32_t>{
                             kStopSounds, kFocusRecordOf, kRecordObjectOf, kFindEntry, kFindSaved,
                             kNotify, kDeriveLocal, kSnapCamera, kViewSlotObject, kResetMotion,
                             kResetHistory, kTransformPointAt, kSetPosition, kAim, kUpdateState}));
  EXPECT_EQ(CallsOf(kRecordObjectOf)[0].R(3), kRecord);
  EXPECT_EQ(CallsOf(kFindEntry)[0].R(4), (4u << 16) | 2u);
  EXPECT_EQ(CallsOf(kFindSaved)[0].R(3), kFirstWord + 0x18);
  EXPECT_EQ(CallsOf(kFindSaved)[0].R(4), 50u);
  EXPECT_EQ(CallsOf(kNotify)[0].R(3), kObject);
  EXPECT_EQ(CallsOf(kNotify)[0].R(4), 3u);
  EXPECT_EQ(CallsOf(kDeriveLocal)[0].R(3), kFocus);
  EXPECT_EQ(CallsOf(kSnapCamera)[0].R(3), kFocus);
  EXPECT_EQ(CallsOf(kResetMotion)[0].R(3), kViewState);
  EXPECT_EQ(CallsOf(kResetHistory)[0].R(3), kViewState);
  for (uint32_t k = 0; k < kTransformBytes; k += 4) {
    EXPECT_EQ(ReadU32(kFocusGlobal + k), 0xE0000 + k);
    EXPECT_EQ(ReadU32(kSaved + k), 0xE0000 + k);
  }
  // The view goes to (c, b, b) carried by the focus node's transform, aimed with (c, c, a) from
  // the focus node's position (its global transform's translation at +52).
  const auto point = CallsOf(kTransformPointAt)[0];
  EXPECT_EQ(point.R(4), kFocusGlobal);
  EXPECT_EQ(ReadFloat(point.R(5)), 0.0f);
  EXPECT_EQ(ReadFloat(point.R(5) + 4), 2.0f);
  EXPECT_EQ(ReadFloat(point.R(5) + 8), 2.0f);
  EXPECT_EQ(CallsOf(kSetPosition)[0].R(3), kView);
  EXPECT_EQ(CallsOf(kSetPosition)[0].R(4), point.R(3));
  const auto aim = CallsOf(kAim)[0];
  EXPECT_EQ(aim.R(3), kView);
  EXPECT_EQ(aim.R(4), kFocusGlobal + 52);
  EXPECT_EQ(ReadFloat(aim.R(5)), 0.0f);
  EXPECT_EQ(ReadFloat(aim.R(5) + 4), 0.0f);
  EXPECT_EQ(ReadFloat(aim.R(5) + 8), 1.0f);
  EXPECT_EQ(CallsOf(kUpdateState)[0].R(3), kView);
  // Re-attached as the root's last child; the old parent is empty; same sector: no rename.
  EXPECT_EQ(ReadU32(kFocus + 28), kRoot);
  EXPECT_EQ(ReadU32(kRoot + 12), kFocus);
  EXPECT_EQ(ReadU32(kRoot + 16), 2u);
  EXPECT_EQ(ReadU32(kFocus + 24), kRootChild);
  EXPECT_EQ(ReadU32(kOldParent + 16), 0u);
  EXPECT_EQ(ReadU32(kOldParent + 8), 0u);
  EXPECT_EQ(ReadString(kCurrentName, 30), "here_10");
  EXPECT_EQ(ReadString(kNextName, 30), "NEXT");
  EXPECT_EQ(ReadU8(kModeByte), 9u);
}

TEST_F(EngineWorldSeqWarpTest, TheInsertFirstFlagPrependsAndAMissingMIsZero) {
  PlantU8(kDescriptor + 0x28, 1);
  Warp("HERE_10$7");
  EXPECT_EQ(CallsOf(kFindEntry)[0].R(4), 7u << 16);
  EXPECT_EQ(ReadU32(kRoot + 8), kFocus);
  EXPECT_EQ(ReadU32(kFocus + 20), kRootChild);
  EXPECT_EQ(ReadU32(kRootChild + 24), kFocus);
}

TEST_F(EngineWorldSeqWarpTest, ASectorChangeMovesTheObjectAndRenamesTheCurrentLevel) {
  RegisterRawDouble(kDeriveLocal, [this](vdk::PPCContext& c, uint8_t*) {
    Record(kDeriveLocal, c);
    PlantU32(kSectorLink, 0x22);
  });
  Warp("here_10$4$2");
  const auto change = CallsOf(kChangeSector);
  ASSERT_EQ(change.size(), 1u);
  EXPECT_EQ(change[0].R(3), kFocus);
  EXPECT_EQ(change[0].R(4), 0x22u);
  EXPECT_EQ(change[0].R(5), 0x11u);
  EXPECT_EQ(CallOrder().back(), kChangeSector);
  EXPECT_EQ(ReadString(kCurrentName, 30), "here_10");
  EXPECT_EQ(ReadU32(kEntryWordAt) >> 16, 4u);
}

TEST_F(EngineWorldSeqWarpTest, NoEntryPointMovesNothing) {
  RecordCalls(kFindEntry, 0);
  Warp("here_10$4");
  EXPECT_EQ(CallOrder(),
            (std::vector<uint32_t>{kStopSounds, kFocusRecordOf, kRecordObjectOf, kFindEntry}));
  EXPECT_EQ(ReadU32(kFocus + 28), kOldParent);
  EXPECT_EQ(ReadU32(kFocusGlobal), 0u);
}

TEST_F(EngineWorldSeqWarpTest, ViewCountZeroRepositionsNoViewAndTheRootChildStays) {
  PlantU8(kViewCount, 0);
  PlantU32(kFocus + 28, kRoot);  // already under the root: not moved
  Warp("here_10$2");
  EXPECT_TRUE(CallsOf(kViewSlotObject).empty());
  EXPECT_TRUE(CallsOf(kSetPosition).empty());
  EXPECT_EQ(ReadU32(kRoot + 16), 1u);
  EXPECT_EQ(ReadU32(kOldParent + 16), 1u);
}

TEST_F(EngineWorldSeqWarpTest, NoFocusNodeOrNoSavedValueIsSkipped) {
  RecordCalls(kFindSaved, 0);
  Warp("here_10$2");
  EXPECT_EQ(ReadU32(kSaved), 0u);
  EXPECT_EQ(CallsOf(kNotify).size(), 1u);
  ClearCalls();
  RecordCalls(kRecordObjectOf, 0);
  Warp("here_10$3");
  EXPECT_TRUE(CallsOf(kFindEntry).empty());
}

}  // namespace
}  // namespace tavo::engine::game::test
