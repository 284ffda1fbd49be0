// The display set-up and its accessors through their guest entries, with the two descriptions
// read at their literal offsets.
//   SetUpDisplay 0x82806208; globals: main view id 0x82CA7778 (16 bits), display flag
//   0x82CA7880, height 0x82CA7884, width 0x82CA7888, main view group 0x82CA788C (16 bits), camera
//   cell 0x82CA7890; owner word 0x82BC90BC.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/crt/exit.h>

#include "engine/game/game_api.h"
#include "engine_game_main_fixture.h"

namespace tavo::engine::game::test {
namespace {

// Runs the display set-up against doubles that stand in for the renderer and record their calls.
// Set-up passes two capability checks, asks for the size and flag, creates a group and then a
// view, binds the camera cell, and applies a camera if the cell holds one. The creation doubles
// copy the descriptions and write ids back through the pointers they are given, so the later calls
// can be checked for those ids. Tests change a double's result to stop set-up at a chosen stage.
constexpr uint32_t kViewId = 0x82CA7778;
constexpr uint32_t kFlag = 0x82CA7880;
constexpr uint32_t kHeight = 0x82CA7884;
constexpr uint32_t kWidth = 0x82CA7888;
constexpr uint32_t kGroup = kMainViewGroup;
constexpr uint32_t kCameraCell = 0x82CA7890;
constexpr uint32_t kOwnerWord = 0x82BC90BC;

constexpr uint32_t kCapabilityA = 0x821BD0F0;
constexpr uint32_t kCapabilityB = 0x821BD0E8;
constexpr uint32_t kRendererHeight = 0x821BD0C8;
constexpr uint32_t kRendererWidth = 0x821BD0C0;
constexpr uint32_t kRendererFlag = 0x821BD0B8;
constexpr uint32_t kCreateGroup = 0x821BE538;
constexpr uint32_t kCreateView = 0x821BE6A8;
constexpr uint32_t kBindCell = 0x821BE2B0;
constexpr uint32_t kApplyCamera = 0x821C1808;
constexpr uint32_t kGroupClear = 0x821BE528;
constexpr uint32_t kEndFrame = 0x821BDE98;

class EngineMainDisplayTest : public EngineMainFixture {
 protected:
  void SetUp() override {
    EngineMainFixture::SetUp();
    // By default each stage succeeds; a test overrides only the one it wants to fail.
    RecordCalls(kCapabilityA, 1);
    RecordCalls(kCapabilityB, 1);
    RecordCalls(kRendererHeight, 720);
    RecordCalls(kRendererWidth, 1280);
    RecordCalls(kRendererFlag, 1);
    RecordCalls(kApplyCamera);
    RegisterRawDouble(kCreateGroup, [this](vdk::PPCContext& c, uint8_t*) {
      Record(kCreateGroup, c);
      // Copied during the call, since the tests look at the description after set-up has returned.
      group_description_ = ReadBytes(c.r3.u32, 96);
      // r4 points to where the new group id goes. The id is written even when the result is 0, so
      // set-up has to go by the result and not by the id.
      PlantU16(c.r4.u32, 2);
      c.r3.u64 = create_group_;
    });
    RegisterRawDouble(kCreateView, [this](vdk::PPCContext& c, uint8_t*) {
      Record(kCreateView, c);
      view_description_ = ReadBytes(c.r4.u32, 112);
      // The id fits group 2: 0x21 / 16 = 2, a relation the first test checks.
      PlantU16(c.r5.u32, 0x21);
      c.r3.u64 = create_view_;
    });
    RecordCalls(kBindCell, 1);
  }
  // A 32-bit big-endian field of a description.
  static uint32_t Word(const std::vector<uint8_t>& d, size_t offset) {
    // Each byte is widened to unsigned before shifting, so a high first byte does not run into a
    // sign bit. Bytes 00 00 05 00 give 1280.
    return uint32_t{d[offset]} << 24 | uint32_t{d[offset + 1]} << 16 |
           uint32_t{d[offset + 2]} << 8 | d[offset + 3];
  }
  std::vector<uint8_t> group_description_;
  std::vector<uint8_t> view_description_;
  // Read at the moment of the call, so a test can change these without registering the doubles
  // again.
  uint32_t create_group_ = 1;
  uint32_t create_view_ = 1;
};

TEST_F(EngineMainDisplayTest, CreatesTheMainGroupAndView) {
  EXPECT_EQ(kSetUpDisplay(), 1u);
  // No camera is applied in this order, because the camera cell is empty.
  EXPECT_EQ(CallOrder(), (Order{kCapabilityA, kCapabilityB, kRendererHeight, kRendererWidth,
                                kRendererFlag, kCreateGroup, kCreateView, kBindCell}));
  EXPECT_EQ(ReadU32(kWidth), 1280u);
  EXPECT_EQ(ReadU32(kHeight), 720u);
  EXPECT_EQ(ReadU32(kFlag), 1u);
  EXPECT_EQ(ReadU16(kGroup), 2u);
  EXPECT_EQ(ReadU16(kViewId), 0x21u);
  EXPECT_EQ(ReadU16(kViewId) / 16, ReadU16(kGroup));
  EXPECT_EQ(CallsOf(kCreateGroup).at(0).R(4), kGroup);
  const Call view = CallsOf(kCreateView).at(0);
  EXPECT_EQ(view.R(3), 2u);
  EXPECT_EQ(view.R(5), kViewId);
  const Call bind = CallsOf(kBindCell).at(0);
  EXPECT_EQ(bind.R(3), 2u);
  EXPECT_EQ(bind.R(4), 0x21u);
  // The bind receives the address of the cell, not its contents.
  EXPECT_EQ(bind.R(5), kCameraCell);
}

TEST_F(EngineMainDisplayTest, DescriptionsAtTheirOffsets) {
  kSetUpDisplay();
  ASSERT_EQ(group_description_.size(), 96u);
  // Starts as zeros and is compared whole, so a stray value in a field not named here fails as
  // well.
  std::vector<uint8_t> group(96, 0);
  const auto put = [](std::vector<uint8_t>& d, size_t offset, uint32_t v) {
    d[offset] = v >> 24;
    d[offset + 1] = v >> 16;
    d[offset + 2] = v >> 8;
    d[offset + 3] = v;
  };
  put(group, 28, 1280);
  put(group, 32, 720);
  put(group, 36, 16);
  // A single byte and not a word: seen as a big-endian word at 48 it is 0x01000000, which the
  // check below confirms.
  group[48] = 1;  // the owner word is 0
  put(group, 52, 10);
  EXPECT_EQ(group_description_, group);
  EXPECT_EQ(Word(group_description_, 48), 0x01000000u);

  ASSERT_EQ(view_description_.size(), 112u);
  std::vector<uint8_t> view(112, 0);
  put(view, 48, 100);
  put(view, 52, 100);
  put(view, 76, 1000);
  put(view, 84, 1000);
  EXPECT_EQ(view_description_, view);
}

TEST_F(EngineMainDisplayTest, OwnerWordClearsTheGroupByte) {
  // The opposite of the case above, where an owner word of 0 sets this byte to 1.
  PlantU32(kOwnerWord, 1);
  kSetUpDisplay();
  EXPECT_EQ(group_description_.at(48), 0u);
}

TEST_F(EngineMainDisplayTest, CameraInTheCellIsApplied) {
  EXPECT_EQ(kSetUpDisplay(), 1u);
  EXPECT_TRUE(CallsOf(kApplyCamera).empty());
  // Drops the calls of the first run, so the single camera call counted below belongs to the
  // second.
  ClearCalls();
  PlantU32(kCameraCell, 0x82B00000);
  EXPECT_EQ(kSetUpDisplay(), 1u);
  const auto applied = CallsOf(kApplyCamera);
  ASSERT_EQ(applied.size(), 1u);
  EXPECT_EQ(applied[0].R(3), 2u);
  EXPECT_EQ(applied[0].R(4), 0x21u);
  // Here the value held in the cell is passed, unlike the bind, which gets the cell's address.
  EXPECT_EQ(applied[0].R(5), 0x82B00000u);
}

TEST_F(EngineMainDisplayTest, CreationFailuresReturnZero) {
  create_group_ = 0;
  EXPECT_EQ(kSetUpDisplay(), 0u);
  // Each failure must also keep the next stage from running, not just return 0.
  EXPECT_TRUE(CallsOf(kCreateView).empty());
  create_group_ = 1;
  create_view_ = 0;
  ClearCalls();
  EXPECT_EQ(kSetUpDisplay(), 0u);
  EXPECT_TRUE(CallsOf(kBindCell).empty());
  create_view_ = 1;
  RecordCalls(kBindCell, 0);
  // A camera is planted so that the missing apply call can only come from the failed bind and not
  // from an empty cell.
  PlantU32(kCameraCell, 0x82B00000);
  ClearCalls();
  EXPECT_EQ(kSetUpDisplay(), 0u);
  EXPECT_TRUE(CallsOf(kApplyCamera).empty());
}

TEST_F(EngineMainDisplayTest, FailedCapabilityEndsTheProcess) {
  // Fails one check at a time, so either alone must end the process with -1 before a group is
  // created.
  for (const uint32_t check : {kCapabilityA, kCapabilityB}) {
    RecordCalls(kCapabilityA, check == kCapabilityA ? 0 : 1);
    RecordCalls(kCapabilityB, check == kCapabilityB ? 0 : 1);
    ClearCalls();
    EXPECT_EQ(ExitCodeOf([] { kSetUpDisplay(); }), -1);
    EXPECT_TRUE(CallsOf(kCreateGroup).empty());
  }
}

TEST_F(EngineMainDisplayTest, Accessors) {
  kSetDisplaySize(640, 480);
  EXPECT_EQ(ReadU32(kWidth), 640u);
  EXPECT_EQ(ReadU32(kHeight), 480u);
  EXPECT_EQ(kGetDisplayWidth(), 640u);
  EXPECT_EQ(kGetDisplayHeight(), 480u);
  kSetDisplayFlag(7);
  EXPECT_EQ(kGetDisplayFlag(), 7u);
  PlantU16(kViewId, 0x35);
  PlantU16(kGroup, 3);
  EXPECT_EQ(kGetMainViewId(), 0x35u);
  EXPECT_EQ(kGetMainViewIdAddress(), kViewId);
  EXPECT_EQ(kGetMainViewGroupAddress(), kGroup);
  // None of these inputs equals the planted group id 3, so an entry that merely left r3 as it was
  // would fail.
  for (const uint32_t r3 : {0u, 1u, 0xFFFFFFFFu}) {
    ctx().r3.u64 = r3;
    CallRaw(0x828067F8);
    EXPECT_EQ(ctx().r3.u32, 3u);
  }
}

TEST_F(EngineMainDisplayTest, ExtraPresentClearsThenPresentsTheMainGroup) {
  PlantU16(kGroup, 3);
  RecordCalls(kGroupClear, 1);
  RecordCalls(kEndFrame, 1);
  EXPECT_EQ(kPresentExtraFrame(), 1u);
  EXPECT_EQ(CallOrder(), (Order{kGroupClear, kEndFrame}));
  EXPECT_EQ(CallsOf(kGroupClear).at(0).R(3), 3u);
  EXPECT_EQ(CallsOf(kEndFrame).at(0).R(3), 3u);
  EXPECT_EQ(CallsOf(kEndFrame).at(0).R(4), 255u);
  // With the clear still succeeding, a 0 from the present call alone must become the result.
  RecordCalls(kEndFrame, 0);
  EXPECT_EQ(kPresentExtraFrame(), 0u);
}

}  // namespace
}  // namespace tavo::engine::game::test
