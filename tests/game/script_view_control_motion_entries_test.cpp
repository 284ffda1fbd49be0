// The motion step function built-ins: the record of the caller's view slot, the boolean of the
// dispatcher's low byte, the argument node handed back, and objects bound to no slot 0 to 2.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "script/view_control/view_control_api.h"
#include "script_view_control_motion_a_fixture.h"

namespace tavo::test::script {
namespace {

namespace view_control = ::tavo::script::view_control;

// Where the test's function table reaches the three entries.
constexpr uint32_t kStepAAt = 0x82809100;
constexpr uint32_t kStepBAt = 0x82809108;
constexpr uint32_t kStepCAt = 0x82809110;
constexpr uint32_t kGateByte = 0x82962700;
constexpr uint32_t kIndex = 12;

class MotionEntriesTest : public MotionATest {
 protected:
  void SetUp() override {
    MotionATest::SetUp();
    RegisterTyped<&view_control::FuncMotionStepA>(kStepAAt);
    RegisterTyped<&view_control::FuncMotionStepB>(kStepBAt);
    RegisterTyped<&view_control::FuncMotionStepC>(kStepCAt);
    PlantU32(r_ + 60, kGateByte);
    for (uint32_t address : {0x8227AC50u, kSpawnEffectAddress, kQuadAddress})
      RegisterRawDouble(address, [](vdk::PPCContext&, uint8_t*) {});
    PlantU32(kScratch + 0x800, 0);
    PlantU32(r_ + 72, kScratch + 0x800);  // the reset request byte: clear
    PlantU32(r_ + 152, kScratch + 0x900);
    PlantVector(r_ + 412, 5.0f, 5.0f, 5.0f);
  }
  uint32_t Step(std::initializer_list<ArgNode> args = {}, uint32_t entry = kStepAAt) {
    PlantU32(kValue, 0xFFFFFFFF);
    PlantU32(kValue + 4, 0x11111111);
    PlantU32(kValue + 12, 0);
    return CallFunction(kIndex, entry, args);
  }
};

TEST_F(MotionEntriesTest, TheCallersSlotNamesItsRecordAndTheAnswerIsFalse) {
  // Slot 2 holds a copy of the prepared record.
  const std::vector<uint8_t> prepared = ReadBytes(r_, kMotionRecordSize);
  PlantBytes(Record(2), prepared);
  for (uint32_t slot : {0u, 2u}) {
    SCOPED_TRACE(slot);
    PlantSlotIndex(static_cast<int32_t>(slot));
    PlantU32(kCurrentStateWord, 0);
    PlantVector(Record(slot) + 412, 5.0f, 5.0f, 5.0f);
    EXPECT_EQ(Step({IntArg(3)}), kNodes + 8);  // the argument node, unevaluated
    EXPECT_EQ(ReadU32(kCurrentStateWord), kStateRecord);
    EXPECT_EQ(ReadFloat(Record(slot) + 416), -1.0f);  // the step ran on this record
    EXPECT_EQ(ReadU32(kValue), 0u);
    EXPECT_EQ(ReadU32(kValue + 12), 6u);
    EXPECT_EQ(ReadU32(kValue + 4), 0x11111111u);
  }
  EXPECT_EQ(ReadFloat(Record(1) + 416), 0.0f);
}

TEST_F(MotionEntriesTest, DispatchersBAndCAnswerTheirStatusesAsBooleans) {
  // B stops at its set gate byte with 3; C at a clear one with 2 (its look direction written).
  struct Case {
    uint32_t entry;
    uint8_t gate;
    uint32_t answer;
  };
  for (const Case c : {Case{kStepBAt, 1, 3}, Case{kStepCAt, 0, 2}}) {
    SCOPED_TRACE(c.answer);
    PlantU8(kGateByte, c.gate);
    PlantU32(kCurrentStateWord, 0);
    PlantVector(r_ + 412, 5.0f, 5.0f, 5.0f);
    EXPECT_EQ(Step({}, c.entry), kNodes + 8);
    EXPECT_EQ(ReadU32(kValue), c.answer);
    EXPECT_EQ(ReadU32(kValue + 12), 6u);
    EXPECT_EQ(ReadU32(kCurrentStateWord), kStateRecord);
    EXPECT_TRUE(queries_.empty());  // stopped before any query
  }
  EXPECT_EQ(ReadFloat(r_ + 416), -1.0f);  // C's look direction
}

TEST_F(MotionEntriesTest, AnObjectBoundToNoSlotAnswersFalseAndTouchesNoRecord) {
  for (int32_t slot : {-1, 3, 4, 0x7FFFFFFF, -0x7FFFFFFF - 1}) {
    SCOPED_TRACE(slot);
    PlantBytes(kMotionTable, std::vector<uint8_t>(kMotionStorageEnd - kMotionTable, 0xA5));
    PlantSlotIndex(slot);
    log_.clear();
    queries_.clear();
    for (uint32_t entry : {kStepAAt, kStepBAt, kStepCAt}) {
      EXPECT_EQ(Step({}, entry), kNodes + 8);
      EXPECT_EQ(ReadU32(kValue), 0u);
      EXPECT_EQ(ReadU32(kValue + 12), 6u);
    }
    EXPECT_EQ(ReadBytes(kMotionTable, kMotionStorageEnd - kMotionTable),
              std::vector<uint8_t>(kMotionStorageEnd - kMotionTable, 0xA5));
    EXPECT_TRUE(queries_.empty());
    EXPECT_TRUE(errors().empty());
  }
}

}  // namespace
}  // namespace tavo::test::script

namespace tavo::test::script {
namespace {

// Three objects bound to slots 0, 1 and 2, stepped by dispatchers A, B and C over several
// frames: each step works on its own object's record and state, and the motion globals' state
// record is the last caller's.
class ThreeViewsTest : public MotionEntriesTest {
 protected:
  struct Driven {
    uint32_t node, object, state, blocks, global;
  };
  static Driven Object(uint32_t k) {
    const uint32_t base = 0x82964000 + 0x1000 * k;
    return {base, base + 0x100, base + 0x200, base + 0x400, base + 0x800};
  }
  void PlantDriven(uint32_t slot, const Driven& d) {
    PlantU32(d.node + 4, d.object);
    PlantU32(d.node + 36, d.global);
    PlantRotation(d.global, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0});
    PlantU32(d.object + 16, d.state);
    for (uint32_t b = 0; b < 4; ++b) {
      PlantU32(d.state + 4 * b, d.blocks + 0x80 * b);
      PlantBytes(d.blocks + 0x80 * b, std::vector<uint8_t>(124, 0));
      PlantFloat(d.blocks + 0x80 * b + 24 + 4 * (584 - 573), -7.0f);
    }
    PlantU32(d.blocks + 0x80 + 116, slot);  // the current block names the slot
    const uint32_t record = Record(slot);
    PlantBytes(record, ReadBytes(r_, kMotionRecordSize));
    PlantU32(record + 100, d.node);
    PlantU32(record + 156, d.state);
    PlantU32(record + 436, d.global + 52);
    PlantU32(record + 168, kSubjectMotion);
  }
  static constexpr uint32_t kSubjectMotion = 0x82962800;
};

TEST_F(ThreeViewsTest, EachDispatcherStepsItsOwnObjectsRecordFrameAfterFrame) {
  PlantFloat(kParams + 0, 0.0f);    // base pitch of A and C
  PlantFloat(kParams + 4, 12.0f);   // nominal distance of A and C
  PlantFloat(kParams + 12, 20.0f);  // and of B
  // The low-pitch rule: lowest pitch -2 and near distance 2. A's pitch stays at the base pitch
  // (no shortening); C's pitch without an aim target is its pitch offset -1, half way down:
  // 2 + 0.5 x (12 - 2) = 7.
  PlantFloat(0x820151EC, -2.0f);
  PlantFloat(0x82009398, 2.0f);
  PlantFloat(0x8200F470, -1.0f);
  // The turn rule: C's look direction -y against the subject's facing +x is a quarter turn,
  // beyond both thresholds, so each step starts a turn from the shortened 7 and blends it toward
  // K0. Close below 4 over an upward hit normal, C's look offset is raised.
  PlantDouble(0x82015220, 0.5);   // turn threshold
  PlantFloat(0x82005DC8, 1.5f);   // second angle threshold
  PlantFloat(0x820093C0, 2.0f);   // K0
  PlantFloat(0x82015228, 0.25f);  // K1
  PlantFloat(0x82009C94, 9.0f);   // turn state value
  PlantFloat(0x82009390, 4.0f);   // close distance
  PlantFloat(0x8200FBD0, 0.5f);   // lift
  PlantU8(kGateByte, 1);            // B's gate lifted by its +596; C runs with the byte set
  const Driven objects[3] = {Object(0), Object(1), Object(2)};
  for (uint32_t slot = 0; slot < 3; ++slot)
    PlantDriven(slot, objects[slot]);
  PlantU32(Record(1) + 596, 1);
  PlantU32(Record(0) + 544, 1);  // A in the free mode: no turn to follow
  PlantFloat(Record(2) + 240, 1.0f);
  PlantVector(kSubjectMotion, 0.0f, 0.0f, 0.0f);
  uint32_t (*const entries[3])(uint32_t, uint32_t, uint32_t) = {
      view_control::FuncMotionStepA, view_control::FuncMotionStepB,
      view_control::FuncMotionStepC};
  const auto saved = [](const Driven& d) { return d.blocks + 0x80 * 3; };
  for (int frame = 0; frame < 3; ++frame) {
    for (uint32_t slot = 0; slot < 3; ++slot) {
      SCOPED_TRACE(std::to_string(frame) + " " + std::to_string(slot));
      PlantU32(kValue + 12, 0);
      PlantVector(Record(slot) + 412, 5.0f, 5.0f, 5.0f);
      EXPECT_EQ(entries[slot](objects[slot].node, kNodes + 8, kValue), kNodes + 8);
      EXPECT_EQ(ReadU32(kValue + 12), 6u);
      EXPECT_EQ(ReadU32(kCurrentStateWord), objects[slot].state);
      EXPECT_EQ(ReadFloat(Record(slot) + 416), -1.0f);  // the look direction of its own node
    }
    EXPECT_EQ(ReadFloat(Record(1) + 476), 20.0f);
    // The distance (573) in its own object's current block: A at the nominal 12.
    EXPECT_EQ(ReadFloat(objects[0].blocks + 0x80 + 24), 12.0f);
    EXPECT_EQ(ReadU32(Record(0) + 588), 0u);
    // C: shortened to 7 by the low pitch, the turn started there, then blended.
    const float a = std::fabs(ReadFloat(Record(2) + 488));
    EXPECT_NEAR(a, 1.5707963f, 1e-6f);
    EXPECT_EQ(ReadU32(Record(2) + 588), 1u);
    EXPECT_EQ(ReadFloat(Record(2) + 608), 7.0f);
    const float blend = std::fma(0.25f * (a - 1.5f), 7.0f - 2.0f, 2.0f);
    EXPECT_EQ(ReadFloat(Record(2) + 480), blend);
    EXPECT_EQ(ReadFloat(objects[2].blocks + 0x80 + 24), blend);
    // C's turn values and raised look offset (572's height) in its own saved block only.
    EXPECT_EQ(ReadFloat(saved(objects[2]) + 24 + 4 * (587 - 573)), 9.0f);
    EXPECT_EQ(ReadFloat(saved(objects[2]) + 20), std::fma(4.0f - blend, 0.5f, 0.0f));
    EXPECT_EQ(ReadFloat(saved(objects[0]) + 24 + 4 * (587 - 573)), 0.0f);
    EXPECT_EQ(ReadFloat(saved(objects[0]) + 20), 0.0f);
  }
  // B published its distance value (584) in its own object only.
  EXPECT_NE(ReadFloat(objects[1].blocks + 0x80 + 24 + 4 * 11), -7.0f);
  EXPECT_EQ(ReadFloat(objects[0].blocks + 0x80 + 24 + 4 * 11), -7.0f);
  EXPECT_EQ(ReadFloat(objects[2].blocks + 0x80 + 24 + 4 * 11), -7.0f);
  EXPECT_TRUE(errors().empty());
}

}  // namespace
}  // namespace tavo::test::script
