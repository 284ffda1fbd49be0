// The motion-facing and node-vector procedures, and the animation start procedures, run from
// assembled nodes through the procedure table. Object node: +4 game object G, +36 global
// transform (translation +52, +56, +60), +84 a word, +88..+120 three vectors. G +8: the motion
// cell (word 0 the motion record M; M +4 its motion source). TransformPoint 0x8221C1E0 is the
// transform library's; FaceMotionAlong 0x821ADBC0, StartObjectAnimation 0x8211CDD0,
// SwitchObjectAnimation 0x8211D2F0 and SetMotionSource 0x821AE3D0 are doubles. An animation
// record's +116 word is its motion record.

#include <bit>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "script_builtins_call_fixture.h"

namespace {

using tavo::test::script::BuiltinCallTest;
using tavo::test::script::F;
using tavo::test::script::FloatArg;
using tavo::test::script::IntArg;
using tavo::test::script::kObject;
using tavo::test::script::kOwner;
using tavo::test::script::kProcedureStatusByte;
using tavo::test::script::N;
using tavo::test::script::ObjectArg;
using tavo::test::script::VectorArg;
using Log = tavo::test::script::CallLog;

constexpr uint32_t kFace = 0x8224F2F0;
constexpr uint32_t kNodeVectors = 0x8224EEE8;
constexpr uint32_t kOwnerAnimation = 0x8224F6D8;
constexpr uint32_t kTargetAnimation = 0x8224F4E0;

constexpr uint32_t kMotionCell = 0x82960000;
constexpr uint32_t kMotion = 0x82960100;
constexpr uint32_t kOwnGlobal = 0x82960400;
constexpr uint32_t kRefNode = 0x82961000;
constexpr uint32_t kRefObject = 0x82961200;
constexpr uint32_t kRefDescriptor = 0x82961300;
constexpr uint32_t kRefGlobal = 0x82961400;
constexpr uint32_t kAnimation = 0x82962000;
constexpr uint32_t kAnimationMotion = 0x82962400;
constexpr uint32_t kIndex870Byte = 0x82B3CA19;

class MotionFacingTest : public BuiltinCallTest {
 protected:
  void SetUp() override {
    BuiltinCallTest::SetUp();
    PlantFloat(0x82005388, 1.0f);
    PlantU32(kObject + 8, kMotionCell);
    PlantU32(kMotionCell, kMotion);
    PlantU32(kOwner + 36, kOwnGlobal);
    PlantTransform(kOwnGlobal, 1.0f, 2.0f, 3.0f);
    // The reference object: a node with a translation of (10, 20, 30) and its axes turned a
    // quarter about z (x -> y, y -> -x).
    PlantU32(kRefObject + 4, kRefDescriptor);
    PlantU32(kRefDescriptor + 12, kRefNode);
    PlantU32(kRefNode + 4, kRefObject);
    PlantU32(kRefNode + 36, kRefGlobal);
    PlantTransform(kRefGlobal, 10.0f, 20.0f, 30.0f);
    PlantU32(kRefGlobal, 5);  // a rotation
    PlantFloat(kRefGlobal + 4, 0.0f);
    PlantFloat(kRefGlobal + 8, 1.0f);
    PlantFloat(kRefGlobal + 20, -1.0f);
    PlantFloat(kRefGlobal + 24, 0.0f);
    LiveObject(kRefNode, kRefObject);
    RegisterDouble<void(uint32_t, uint32_t)>(0x821ADBC0, [this](uint32_t m, uint32_t v) {
      Add("face " + N(m) + " " + F(ReadFloat(v)) + " " + F(ReadFloat(v + 4)) + " " +
          F(ReadFloat(v + 8)));
    });
    RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                            uint32_t, float)>(
        0x8211CDD0, [this](uint32_t node, uint32_t a, uint32_t restart, uint32_t z1, uint32_t z2,
                           uint32_t p, uint32_t length, uint32_t mode, float s) {
          lengths_.push_back(length);
          Add("start " + N(node) + " " + N(a) + " " + N(restart) + " " + N(z1) + " " + N(z2) + " " +
              N(p) + " " + N(mode) + " " + N(std::bit_cast<uint32_t>(s)) + " byte " +
              N(ReadU8(kIndex870Byte)));
          return start_answer_;
        });
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(0x8211D2F0, [this](uint32_t node, uint32_t a) {
      Add("switch " + N(node) + " " + N(a));
      return start_answer_ & 0xFF ? 1u : 0u;
    });
    RegisterDouble<void(uint32_t, uint32_t)>(0x821AE3D0, [this](uint32_t m, uint32_t v) {
      Add("source " + N(m) + " " + N(v));
    });
    PlantU32(kAnimation + 116, kAnimationMotion);
  }
  // Kind 2 (a translation): identity axes and the translation row.
  void PlantTransform(uint32_t t, float x, float y, float z) {
    PlantU32(t, 2);
    for (int i = 0; i < 16; ++i) PlantFloat(t + 4 + 4 * i, i % 5 == 0 ? 1.0f : 0.0f);
    PlantFloat(t + 52, x);
    PlantFloat(t + 56, y);
    PlantFloat(t + 60, z);
    for (int i = 0; i < 4; ++i) PlantFloat(t + 68 + 4 * i, 1.0f);
  }
  // The target-animation procedure under the index with the animation and the further arguments;
  // the node after the call.
  uint32_t CallTargetAnimation(uint32_t index,
                               const std::vector<tavo::test::script::ArgNode>& further) {
    PlantSlot(tavo::test::script::kProcedureTable, 8, index, kTargetAnimation);
    tavo::test::ScriptNodes nodes;
    nodes.Add(tavo::test::script::kTypeCallProcedure, index, 0);
    nodes.Add(tavo::test::script::kTypeInteger, kAnimation, 1);
    for (const auto& arg : further) nodes.Add(arg.type, arg.payload, 1);
    nodes.Add(tavo::test::script::kTypeEnd, 0, 0);
    PlantScript(kCallNode, nodes);
    return Evaluate(kCallNode);
  }
  uint32_t start_answer_ = 1;
  std::vector<uint32_t> lengths_;  // the seventh word of each start: the transition's length
};

TEST_F(MotionFacingTest, FacesAPointOfTheReferenceFrameOrItsPosition) {
  // (1, 0, 0) in the reference frame is (10, 21, 30): the direction from (1, 2, 3) is (9, 19, 27).
  EXPECT_EQ(CallProcedure(148, kFace, {ObjectArg(kRefObject), IntArg(1), FloatArg(0.0f),
                                       IntArg(0)}),
            AfterArgs(4));
  CallProcedure(149, kFace, {ObjectArg(kRefObject)});
  // The target as its own reference gives a zero direction (FaceMotionAlong ignores it).
  PlantU32(kObject + 4, kRefDescriptor + 0x100);
  PlantU32(kRefDescriptor + 0x10C, kOwner);
  CallProcedure(149, kFace, {ObjectArg(kObject)});
  EXPECT_EQ(log_, (Log{"face " + N(kMotion) + " 9.0000 19.000 27.000",
                       "face " + N(kMotion) + " 9.0000 18.000 27.000",
                       "face " + N(kMotion) + " 0.0000 0.0000 0.0000"}));
  EXPECT_TRUE(errors().empty());
}

TEST_F(MotionFacingTest, WithoutAMotionRecordOnlyTheReferenceIsConsumed) {
  PlantU32(kMotionCell, 0);
  EXPECT_EQ(CallProcedure(148, kFace, {ObjectArg(kRefObject), IntArg(1), IntArg(2), IntArg(3)}),
            AfterArgs(1));
  PlantU32(kObject + 8, 0);
  EXPECT_EQ(CallProcedure(149, kFace, {ObjectArg(kRefObject)}), AfterArgs(1));
  // Another index with a motion record does nothing after the reference.
  PlantU32(kObject + 8, kMotionCell);
  PlantU32(kMotionCell, kMotion);
  EXPECT_EQ(CallProcedure(150, kFace, {ObjectArg(kRefObject), IntArg(1)}), AfterArgs(1));
  EXPECT_TRUE(log_.empty());
}

TEST_F(MotionFacingTest, AReferenceWithoutANodeTurnsNothing) {
  PlantU32(kRefDescriptor + 12, 0);
  EXPECT_EQ(CallProcedure(148, kFace, {ObjectArg(kRefObject), IntArg(1), IntArg(2), IntArg(3)}),
            AfterArgs(4));
  EXPECT_EQ(CallProcedure(148, kFace, {ObjectArg(0x82970000), IntArg(1), IntArg(2), IntArg(3)}),
            AfterArgs(4));
  EXPECT_TRUE(log_.empty());
  EXPECT_EQ(errors(), std::vector<uint16_t>{76});
}

TEST_F(MotionFacingTest, NodeWordAndVectors) {
  const uint32_t a = PlantVector(kConstants, 1.0f, 2.0f, 3.0f);
  const uint32_t b = PlantVector(kConstants + 16, 4.0f, 5.0f, 6.0f);
  const uint32_t c = kConstants + 32;
  PlantU32(c, 0x7FA00001);  // a signalling NaN arrives as its bits
  PlantFloat(c + 4, 8.0f);
  PlantFloat(c + 8, 9.0f);
  EXPECT_EQ(CallProcedure(564, kNodeVectors, {FloatArg(2.5f)}), AfterArgs(1));
  EXPECT_EQ(ReadU32(kOwner + 84), std::bit_cast<uint32_t>(2.5f));
  EXPECT_EQ(CallProcedure(565, kNodeVectors, {VectorArg(a), VectorArg(b), VectorArg(c)}),
            AfterArgs(3));
  const std::vector<uint32_t> expected = {
      std::bit_cast<uint32_t>(1.0f), std::bit_cast<uint32_t>(2.0f), std::bit_cast<uint32_t>(3.0f),
      std::bit_cast<uint32_t>(4.0f), std::bit_cast<uint32_t>(5.0f), std::bit_cast<uint32_t>(6.0f),
      0x7FA00001,                    std::bit_cast<uint32_t>(8.0f), std::bit_cast<uint32_t>(9.0f)};
  for (uint32_t i = 0; i < 9; ++i) EXPECT_EQ(ReadU32(kOwner + 88 + 4 * i), expected[i]) << i;
  EXPECT_EQ(CallProcedure(566, kNodeVectors, {VectorArg(a)}), AfterArgs(0));
  EXPECT_EQ(errors(), std::vector<uint16_t>{39});
}

TEST_F(MotionFacingTest, TargetAnimationArgumentsByIndex) {
  struct Case {
    uint32_t index;
    std::vector<tavo::test::script::ArgNode> args;
    std::string passed;  // restart, 0, 0, p, mode, s bits, the index-870 byte
    uint32_t consumed;
  };
  const std::string zero = N(std::bit_cast<uint32_t>(0.0f));
  const std::vector<Case> cases = {
      {78, {}, "1 0 0 0 0 " + zero + " byte 0", 1},
      {79, {IntArg(5)}, "0 0 0 0 0 " + zero + " byte 0", 1},
      {80, {IntArg(5)}, "0 0 0 0 0 " + zero + " byte 0", 2},
      {83, {IntArg(5)}, "0 0 0 5 0 " + zero + " byte 0", 2},
      {85, {IntArg(5), IntArg(2)}, "0 0 0 5 0 2 byte 0", 3},
      {88, {IntArg(5), FloatArg(1.5f)}, "0 0 0 5 0 " + N(std::bit_cast<uint32_t>(1.5f)) + " byte 0",
       3},
      {868, {IntArg(6)}, "0 0 0 6 1 " + zero + " byte 0", 2},
      {869, {IntArg(6)}, "0 0 0 6 2 " + zero + " byte 0", 2},
      {870, {IntArg(6)}, "0 0 0 6 0 " + zero + " byte 1", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    log_.clear();
    PlantU32(kMotion + 4, 0);
    EXPECT_EQ(CallTargetAnimation(c.index, c.args), AfterArgs(c.consumed));
    EXPECT_EQ(log_, (Log{"start " + N(kOwner) + " " + N(kAnimation) + " " + c.passed,
                         "source " + N(kMotion) + " " + N(kAnimationMotion)}));
    EXPECT_EQ(ReadU8(kIndex870Byte), 0);
  }
}

// No index hands a script's value on as the length of a blended transition: the start's seventh
// word is 0 under every index, whatever the arguments; 868 and 869's mode is the eighth word (the
// position remap), not the length.
TEST_F(MotionFacingTest, NoIndexPassesAScriptValueAsTheTransitionLength) {
  struct Case {
    uint32_t index;
    std::vector<tavo::test::script::ArgNode> args;
  };
  const std::vector<Case> cases = {
      {78, {}},
      {80, {IntArg(30)}},
      {84, {IntArg(30)}},
      {86, {IntArg(30), IntArg(30)}},
      {868, {IntArg(30)}},
      {869, {IntArg(30)}},
      {870, {IntArg(30)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    lengths_.clear();
    CallTargetAnimation(c.index, c.args);
    EXPECT_EQ(lengths_, std::vector<uint32_t>{0});
  }
}

TEST_F(MotionFacingTest, EveryStartClearsTheIndex870ByteAndTheDefaultFloatIsTheImages) {
  // The float passed when none is given is the image's word at 0x82005390, and the index-870
  // byte is 0 after a start under any index, also when it was left at 1.
  PlantFloat(0x82005390, 0.25f);
  PlantU8(kIndex870Byte, 1);
  EXPECT_EQ(
      CallProcedure(81, kTargetAnimation, {IntArg(static_cast<int32_t>(kAnimation)), IntArg(3)}),
      AfterArgs(2));
  EXPECT_EQ(ReadU8(kIndex870Byte), 0);
  EXPECT_EQ(log_.front(), "start " + N(kOwner) + " " + N(kAnimation) + " 0 0 0 3 0 " +
                              N(std::bit_cast<uint32_t>(0.25f)) + " byte 1");
}

TEST_F(MotionFacingTest, RefusedAnimationsLeaveStatus2AndKnownSourcesAreNotSetAgain) {
  start_answer_ = 0x100;  // low byte 0: refused
  CallProcedure(81, kTargetAnimation, {IntArg(static_cast<int32_t>(kAnimation)), IntArg(1)});
  EXPECT_EQ(ValueWord(0), 2u);  // the procedure's status
  CallProcedure(1, kOwnerAnimation, {IntArg(static_cast<int32_t>(kAnimation))});
  EXPECT_EQ(ValueWord(0), 2u);
  start_answer_ = 1;
  PlantU32(kMotion + 4, kAnimationMotion);  // already the source
  CallProcedure(1, kOwnerAnimation, {IntArg(static_cast<int32_t>(kAnimation))});
  EXPECT_EQ(ValueWord(0), 0u);
  PlantU32(kMotionCell, 0);  // no motion record: the animation alone
  CallProcedure(81, kTargetAnimation, {IntArg(static_cast<int32_t>(kAnimation)), IntArg(1)});
  EXPECT_EQ(log_, (Log{"start " + N(kOwner) + " " + N(kAnimation) + " 0 0 0 1 0 0 byte 0",
                       "switch " + N(kOwner) + " " + N(kAnimation),
                       "switch " + N(kOwner) + " " + N(kAnimation),
                       "start " + N(kOwner) + " " + N(kAnimation) + " 0 0 0 1 0 0 byte 0"}));
  (void)kProcedureStatusByte;
}

// The animation's +116 word is a word of a record the script named: a motion descriptor not in
// guest memory, or a moving-object descriptor (kind 1) whose 60 bytes of settings run past it,
// is not handed to the motion record; the animation still starts.
TEST_F(MotionFacingTest, AMotionDescriptorNotWhollyInGuestMemoryIsNotSet) {
  constexpr uint32_t kPage = 0x48000000;
  Commit(kPage, 0x1000);
  const uint32_t moving = kPage + 0x1000 - 8;  // its kind word in memory, its settings not
  PlantU32(moving, 1);
  for (const uint32_t descriptor : {0x30000000u, moving}) {
    SCOPED_TRACE(descriptor);
    log_.clear();
    PlantU32(kAnimation + 116, descriptor);
    CallProcedure(1, kOwnerAnimation, {IntArg(static_cast<int32_t>(kAnimation))});
    EXPECT_EQ(log_, (Log{"switch " + N(kOwner) + " " + N(kAnimation)}));
  }
}

}  // namespace
