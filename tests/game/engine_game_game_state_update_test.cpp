// The game-state update: its call order, the paused frame, the sequence frame, the anchor and the
// follow step of the first view's camera object, and the steps skipped without a player record or
// a camera object.
#include <cstdint>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/game/game_api.h"
#include "engine_game_sectors_fixture.h"

namespace {

namespace game = tavo::engine::game;
using ::testing::ElementsAre;

constexpr uint32_t kClearCache = 0x8213A2C8;
constexpr uint32_t kSoundFrame = 0x82144800;
constexpr uint32_t kIsPaused = 0x82102528;
constexpr uint32_t kStamp = 0x822F73F8;
constexpr uint32_t kSectorPass = 0x8210F8B8;
constexpr uint32_t kDuringSequence = 0x82129268;
constexpr uint32_t kPersistent = 0x82129148;
constexpr uint32_t kInTransition = 0x821034C8;
constexpr uint32_t kResetStack = 0x822F67C0;
constexpr uint32_t kSequenceStep = 0x82117B18;
constexpr uint32_t kViewSlotObject = 0x8211D7F8;
constexpr uint32_t kPrepareTree = 0x8210EB88;
constexpr uint32_t kUpdateTree = 0x8210E948;
constexpr uint32_t kMultiply = 0x8221CBA0;
constexpr uint32_t kPermanent = 0x8211DA18;
constexpr uint32_t kFileInSector = 0x8211F8C8;
constexpr uint32_t kFollow = 0x8211F938;
constexpr uint32_t kViewSlots = 0x8211DCC0;
constexpr uint32_t kReportTime = 0x821CAC50;

// Read as a halfword. The value 2 planted below selects the sequence branch of the frame.
constexpr uint32_t kSequenceState = 0x82876320;
constexpr uint32_t kFollowFlag = 0x82C06095;
// This word holds the address of the anchor's header, not the header itself.
constexpr uint32_t kAnchorHeaderWord = 0x82C06220 + 0x1B54;
constexpr uint32_t kFollowCheck = 0x82C06220 + 0x1B3C;
constexpr uint32_t kLastFrameMs = 0x82C06220 + 0x70;

// Runs the real update over planted guest objects with its callees replaced by recorders, and
// checks which steps run, in what order and with which arguments. The members paused_ to
// permanent_ are what the doubles answer, so a test steers the frame by setting them. PlantCamera
// and PlantAnchor supply the two things most later steps depend on: a camera object for the first
// view and an anchor in force.
class EngineSectorsGameStateTest : public EngineSectorsTest {
 protected:
  void SetUp() override {
    EngineSectorsTest::SetUp();
    // Three guest floats holding 0, -1 and 1, the values that make up the turn checked in the
    // paused frame test.
    PlantFloat(0x82005390, 0.0f);
    PlantFloat(0x82005DBC, -1.0f);
    PlantFloat(0x82005388, 1.0f);
    PlantU32(kLastFrameMs, 16);
    RecordCalls({kClearCache, kSoundFrame, kStamp, kSectorPass, kDuringSequence, kPersistent,
                 kResetStack, kPrepareTree, kUpdateTree, kFileInSector, kFollow, kViewSlots,
                 kReportTime});
    // The variable is passed by reference, so a test can set it after SetUp and still change the
    // answer.
    Answer(kIsPaused, paused_);
    Answer(kInTransition, transition_);
    Answer(kSequenceStep, sequence_step_);
    Answer(kViewSlotObject, node0_);
    Answer(kPermanent, permanent_);
    RegisterRawDouble(kMultiply, [this](vdk::PPCContext& c, uint8_t*) {
      Record(kMultiply, c);
      // The third argument points to a kind word followed by 20 floats, 84 bytes in all, the size
      // PlantCamera allocates for a global transform. It is copied during the call, so the checks
      // do not rely on that memory staying unchanged afterwards.
      const uint32_t t = c.r5.u32;
      turn_kind_ = ReadU32(t);
      // Only the turn of the latest multiply is kept.
      turn_.clear();
      for (uint32_t i = 0; i < 20; ++i) turn_.push_back(ReadFloat(t + 4 + 4 * i));
    });
  }
  // A recording double answering what the variable holds at the call.
  void Answer(uint32_t address, const uint32_t& value) {
    RegisterRawDouble(address, [this, address, &value](vdk::PPCContext& c, uint8_t*) {
      Record(address, c);
      c.r3.u64 = value;
    });
  }

  // The first view's camera object: a game object with a state record whose two blocks are
  // planted, the current one following focus, whose global transform is planted.
  struct Camera {
    // Apart from object, the fields are guest addresses, kept so that tests can plant into the
    // records or compare them with call arguments.
    PlantedObject object;
    uint32_t global, state, current_block, saved_block, focus, focus_global;
  };
  // Each call builds a new camera and makes it the answer for the first view through node0_.
  // Without a call node0_ stays 0, which stands for no camera object.
  Camera PlantCamera() {
    Camera cam{};
    cam.object = NewObject({}, global_root_);
    cam.global = Allocate(84);
    PlantU32(cam.object.node + 0x24, cam.global);
    cam.state = Allocate(600);
    cam.current_block = Allocate(124);
    cam.saved_block = Allocate(124);
    PlantU32(cam.object.object + 0x10, cam.state);
    // The state record points to both blocks: the current one at +0x04 and the saved one at +0x0C.
    PlantU32(cam.state + 0x04, cam.current_block);
    PlantU32(cam.state + 0x0C, cam.saved_block);
    cam.focus = NewNode(2, 0);
    cam.focus_global = Allocate(84);
    PlantU32(cam.focus + 0x24, cam.focus_global);
    // The focus is reached through the current block only; the saved block gets none.
    PlantU32(cam.current_block + 0x68, cam.focus);
    node0_ = cam.object.node;
    return cam;
  }
  // The named-record list header with its anchor in force.
  uint32_t PlantAnchor(float x_scale) {
    const uint32_t header = Allocate(100);
    // The anchor's transform starts at +0x0C. Past its kind word of 4 bytes and 16 matrix floats
    // of 64 bytes lies +0x50, the first scale.
    PlantFloat(header + 0x50, x_scale);
    // A nonzero word here puts the anchor in force; ViewSlotUpdateOnlyWithoutAnchorInForce plants
    // 0 to end it.
    PlantU32(header + 0x60, 1);
    PlantU32(kAnchorHeaderWord, header);
    return header;
  }

  uint32_t paused_ = 0;
  uint32_t transition_ = 0;
  // 1 lets a sequence frame run on to its last steps, 0 ends it at the sequence step.
  uint32_t sequence_step_ = 1;
  uint32_t node0_ = 0;
  uint32_t permanent_ = 0;
  uint32_t turn_kind_ = 0;
  std::vector<float> turn_;
};

TEST_F(EngineSectorsGameStateTest, FrameCallOrderWithoutAnchor) {
  const Camera cam = PlantCamera();
  game::kGameStateUpdate();
  // With no anchor there is neither a multiply nor a follow step, and the view slots are updated
  // instead.
  EXPECT_THAT(CallOrder(),
              ElementsAre(kClearCache, kSoundFrame, kIsPaused, kStamp, kSectorPass, kInTransition,
                          kPersistent, kResetStack, kViewSlotObject, kPrepareTree, kUpdateTree,
                          kViewSlots, kReportTime));
  EXPECT_EQ(CallsOf(kViewSlotObject)[0].R(3), 0u);
  EXPECT_EQ(CallsOf(kPrepareTree)[0].R(3), global_root_);
  const Call tree = CallsOf(kUpdateTree)[0];
  EXPECT_EQ(tree.R(3), global_root_);
  EXPECT_EQ(tree.R(4), cam.focus);
  // +0x34 is 52 bytes: the kind word and 12 floats. The tree update thus gets the address of the
  // fourth matrix row of the focus's transform.
  EXPECT_EQ(tree.R(5), cam.focus_global + 0x34);
  EXPECT_EQ(CallsOf(kReportTime)[0].F(1), 16.0f);
}

TEST_F(EngineSectorsGameStateTest, FrameTimeIsTheUnsignedDuration) {
  // Taken as signed, this duration would be reported as -2147483648.
  PlantU32(kLastFrameMs, 0x80000000u);
  game::kGameStateUpdate();
  EXPECT_EQ(CallsOf(kReportTime)[0].F(1), 2147483648.0f);
}

TEST_F(EngineSectorsGameStateTest, PausedFrameOnlyReanchorsTheCamera) {
  const Camera cam = PlantCamera();
  const uint32_t header = PlantAnchor(2.0f);
  paused_ = 1;
  game::kGameStateUpdate();
  // The pause ends the frame before the stamp, the sector pass and the time report, yet the camera
  // is still placed from the anchor.
  EXPECT_THAT(CallOrder(), ElementsAre(kClearCache, kSoundFrame, kIsPaused, kViewSlotObject,
                                       kMultiply));
  const Call multiply = CallsOf(kMultiply)[0];
  EXPECT_EQ(multiply.R(3), cam.global);
  EXPECT_EQ(multiply.R(4), header + 0x0C);
  EXPECT_EQ(turn_kind_, 5u);
  // Sixteen matrix floats, then the scales 1, 1, 1 and a 0. The matrix negates x and y and keeps
  // z, which is a half turn about the z axis.
  const std::vector<float> expected{-1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 1, 1, 0};
  EXPECT_EQ(turn_, expected);
  EXPECT_EQ(ReadFloat(header + 0x50), 2.0f);
}

TEST_F(EngineSectorsGameStateTest, PausedFrameWithoutCameraObject) {
  paused_ = 1;
  PlantAnchor(1.0f);
  game::kGameStateUpdate();
  // The camera is looked up, but with 0 as the answer there is no transform to multiply into.
  EXPECT_THAT(CallOrder(), ElementsAre(kClearCache, kSoundFrame, kIsPaused, kViewSlotObject));
}

// Only an x scale below 0 is mirrored into both state blocks and reset to 1.
TEST_F(EngineSectorsGameStateTest, NegativeAnchorScaleMirroredIntoBothBlocks) {
  struct Case {
    float x_scale, mirrored, after;
  };
  // -2.5 is stored as 2.5 in both blocks and the anchor's scale becomes 1. Zero, negative zero and
  // 3 are not below 0, so the blocks keep their 7.
  for (const Case& k : {Case{-2.5f, 2.5f, 1.0f}, Case{0.0f, 7.0f, 0.0f}, Case{3.0f, 7.0f, 3.0f},
                        Case{-0.0f, 7.0f, -0.0f}}) {
    ClearCalls();
    const Camera cam = PlantCamera();
    // 7 is no result of any case, so an untouched block can be told from a written one.
    PlantFloat(cam.current_block + 0x5C, 7.0f);
    PlantFloat(cam.saved_block + 0x5C, 7.0f);
    const uint32_t header = PlantAnchor(k.x_scale);
    paused_ = 1;
    game::kGameStateUpdate();
    EXPECT_EQ(ReadFloat(cam.current_block + 0x5C), k.mirrored) << k.x_scale;
    EXPECT_EQ(ReadFloat(cam.saved_block + 0x5C), k.mirrored) << k.x_scale;
    EXPECT_EQ(ReadFloat(header + 0x50), k.after) << k.x_scale;
  }
}

TEST_F(EngineSectorsGameStateTest, SequenceStepEndingTheFrame) {
  PlantCamera();
  // In the sequence branch the sequence routine stands in place of the transition check and the
  // persistent objects, and the camera is never looked up.
  PlantU16(kSequenceState, 2);
  sequence_step_ = 0;
  game::kGameStateUpdate();
  EXPECT_THAT(CallOrder(), ElementsAre(kClearCache, kSoundFrame, kIsPaused, kStamp, kSectorPass,
                                       kDuringSequence, kResetStack, kSequenceStep));
  // The same frame with an answer of 1 goes on to the view slots and the time report.
  ClearCalls();
  sequence_step_ = 1;
  game::kGameStateUpdate();
  EXPECT_THAT(CallOrder(), ElementsAre(kClearCache, kSoundFrame, kIsPaused, kStamp, kSectorPass,
                                       kDuringSequence, kResetStack, kSequenceStep, kViewSlots,
                                       kReportTime));
}

TEST_F(EngineSectorsGameStateTest, LevelTransitionSkipsPersistentObjectsAndFollow) {
  const Camera cam = PlantCamera();
  PlantAnchor(1.0f);
  transition_ = 1;
  game::kGameStateUpdate();
  // The transition is asked about twice: first before the persistent objects, then again before
  // the follow step, which is why both are missing here.
  EXPECT_THAT(CallOrder(),
              ElementsAre(kClearCache, kSoundFrame, kIsPaused, kStamp, kSectorPass, kInTransition,
                          kResetStack, kViewSlotObject, kPrepareTree, kUpdateTree, kMultiply,
                          kPermanent, kInTransition, kReportTime));
  (void)cam;
}

TEST_F(EngineSectorsGameStateTest, PendingObjectOfTheHeadRecordOnly) {
  const auto records = SetPlayers({0x11110000, 0x22220000});
  // Word 0 of a record holds the pending object and word 4 the one in use. For the head record
  // 0x33330000 moves from the first to the second and the pending word is cleared; the second
  // record keeps both of its words.
  PlantU32(records[0], 0x33330000);
  PlantU32(records[1], 0x44440000);
  game::kGameStateUpdate();
  EXPECT_EQ(ReadU32(records[0] + 0), 0u);
  EXPECT_EQ(ReadU32(records[0] + 4), 0x33330000u);
  EXPECT_EQ(ReadU32(records[1] + 0), 0x44440000u);
  EXPECT_EQ(ReadU32(records[1] + 4), 0x22220000u);
}

// Mended: without a player record or a camera object the steps that need them are skipped.
TEST_F(EngineSectorsGameStateTest, NoPlayerRecordAndNoCameraObjectSkipTheirSteps) {
  PlantAnchor(1.0f);
  PlantU8(kFollowFlag, 1);
  game::kGameStateUpdate();
  // The view slots are missing because the anchor is in force, not because the camera is absent.
  EXPECT_THAT(CallOrder(), ElementsAre(kClearCache, kSoundFrame, kIsPaused, kStamp, kSectorPass,
                                       kInTransition, kPersistent, kResetStack, kViewSlotObject,
                                       kReportTime));
  ClearCalls();
  PlantCamera();
  permanent_ = 1;
  game::kGameStateUpdate();  // the follow flag with no first player: no sector to take over
  // SetPlayers is never called here, so there is no player whose sector the camera could take.
  EXPECT_TRUE(CallsOf(kFileInSector).empty());
  EXPECT_EQ(CallsOf(kMultiply).size(), 1u);
}

TEST_F(EngineSectorsGameStateTest, FollowFlagTakesOverTheFirstPlayersSector) {
  const Camera cam = PlantCamera();
  const auto sector = NewSector();
  const auto player = NewObject({.sector = sector.node}, global_root_);
  SetPlayers({player.node});
  PlantAnchor(1.0f);
  PlantU8(kFollowFlag, 1);
  permanent_ = 1;
  game::kGameStateUpdate();
  // The camera's own cell word changes to the player's sector, and its node is then filed in that
  // sector. This replaces the follow step for the frame.
  EXPECT_EQ(ReadU32(cam.object.cell), sector.node);
  ASSERT_EQ(CallsOf(kFileInSector).size(), 1u);
  EXPECT_EQ(CallsOf(kFileInSector)[0].R(3), sector.node);
  EXPECT_EQ(CallsOf(kFileInSector)[0].R(4), cam.object.node);
  EXPECT_TRUE(CallsOf(kFollow).empty());
  EXPECT_TRUE(CallsOf(kViewSlots).empty());  // the anchor is in force
}

// The follow update and what holds it off.
TEST_F(EngineSectorsGameStateTest, FollowUpdateAndItsHoldOffs) {
  struct Case {
    uint32_t node_flags;
    uint32_t permanent;
    uint8_t follow_check;
    uint16_t saved_flags;
    uint32_t motion_behaviour, motion_state;
    int8_t countdown;
    bool follows;
  };
  // The check hold-off needs all three of its conditions: a permanent object, a check byte of 1
  // and bit 0x40 in the saved flags. The motion hold-off needs bit 0x02 in both words and a
  // running countdown. The rows marked true each take one condition away, apart from the first,
  // which has none.
  const Case cases[] = {
      {0x00, 0, 0, 0, 0, 0, 0, true},
      {0x20, 0, 0, 0, 0, 0, 0, false},          // anchor hold-off
      {0x00, 1, 1, 0x40, 0, 0, 0, false},       // follow check with the saved block's bit
      {0x00, 1, 0, 0x40, 0, 0, 0, true},        // check byte not 1
      {0x00, 0, 1, 0x40, 0, 0, 0, true},        // not a permanent object
      {0x00, 0, 0, 0, 0x02, 0x02, 3, false},    // both motion flags and a countdown
      {0x00, 0, 0, 0, 0x02, 0x02, 0, true},
      {0x00, 0, 0, 0, 0x00, 0x02, 3, true},
      {0x00, 0, 0, 0, 0x02, 0x00, 3, true},
  };
  for (const Case& k : cases) {
    ClearCalls();
    // A new camera for each case keeps planted flags from carrying over. The check byte lies at a
    // fixed address, so every case writes it.
    const Camera cam = PlantCamera();
    PlantU32(cam.object.node + 0x30, k.node_flags);
    PlantU8(kFollowCheck, k.follow_check);
    PlantU16(cam.saved_block + 0x70, k.saved_flags);
    // The motion record is reached in two hops: the object's word at +0x08 points to a cell whose
    // first word points to the record.
    const uint32_t cell = Allocate(12);
    const uint32_t motion = Allocate(808);
    PlantU32(cam.object.object + 0x08, cell);
    PlantU32(cell, motion);
    PlantU32(motion + 0x08, k.motion_behaviour);
    PlantU32(motion + 0x0C, k.motion_state);
    PlantU8(motion + 0x1D0, static_cast<uint8_t>(k.countdown));
    permanent_ = k.permanent;
    // The follow step belongs to the anchored path, so without this even the unhindered cases
    // would not follow.
    PlantAnchor(1.0f);
    game::kGameStateUpdate();
    const auto follows = CallsOf(kFollow);
    EXPECT_EQ(follows.size(), k.follows ? 1u : 0u) << "flags " << k.node_flags;
    if (!follows.empty()) {
      EXPECT_EQ(follows[0].R(3), cam.object.node);
    }
  }
}

// The view-slot update runs when the anchor is not in force, read after the follow step.
TEST_F(EngineSectorsGameStateTest, ViewSlotUpdateOnlyWithoutAnchorInForce) {
  PlantCamera();
  const uint32_t header = PlantAnchor(1.0f);
  // The header is still present but its anchor is off, so the multiply is skipped and the view
  // slots are updated.
  PlantU32(header + 0x60, 0);
  game::kGameStateUpdate();
  EXPECT_EQ(CallsOf(kViewSlots).size(), 1u);
  EXPECT_TRUE(CallsOf(kMultiply).empty());
  ClearCalls();
  PlantU32(header + 0x60, 1);
  // The anchor is in force when the camera is placed and gone once the follow step returns. One
  // multiply and one view-slot update in the same frame show that the word is read again
  // afterwards.
  RegisterRawDouble(kFollow, [&](vdk::PPCContext& c, uint8_t*) {
    Record(kFollow, c);
    PlantU32(header + 0x60, 0);  // the anchor ends during the follow step
  });
  game::kGameStateUpdate();
  EXPECT_EQ(CallsOf(kViewSlots).size(), 1u);
  EXPECT_EQ(CallsOf(kMultiply).size(), 1u);
}

}  // namespace
