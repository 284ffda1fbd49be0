// The spatial and attachment conditions: inside a sphere, a small vector, attachment to another
// object and an animation channel stored into script variables.
#include <bit>
#include <cstdint>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "script/view_control/view_control_api.h"
#include "script_interpreter_fixture.h"

namespace tavo::test::script {
namespace {

namespace vc = ::tavo::script::view_control;

constexpr uint32_t kChannelHandler = 0x8280E000;
constexpr uint32_t kHandle = 0x82966000;  // a second object: handle, object, owner node
constexpr uint32_t kOtherObject = 0x82966100;
constexpr uint32_t kNode = 0x82966200;
constexpr uint32_t kTransform = 0x82966300;
constexpr uint32_t kPosition = 0x82966400;
constexpr uint32_t kAnimation = 0x82967000;
constexpr uint32_t kStoreVariable = 0x822687A0;
constexpr uint32_t kResolveWorldPosition = 0x82263860;
constexpr uint32_t kTransformDirection = 0x8221C2E0;
constexpr uint32_t kLimit = 0x820092E8;
constexpr uint32_t kMinusOne = 0x82005DBC;
constexpr uint32_t kSegmentHitsScene = 0x822FAAF8;

uint32_t Bits(float f) {
  return std::bit_cast<uint32_t>(f);
}

class SpatialConditionTest : public ScriptInterpreterTest {
 protected:
  void SetUp() override {
    ScriptInterpreterTest::SetUp();
    for (uint32_t k = 42; k <= 44; ++k)
      PlantSlot(kConditionTable, 8, k, kChannelHandler);
    PlantSlot(kConditionTable, 8, 58, kChannelHandler + 16);
    BindRegisteredSlots();
    PlantU32(kOwner, 2);
    LiveObject(kHandle, kOtherObject);
    PlantU32(kHandle, 2);
    PlantU32(kHandle + 4, kOtherObject);
    PlantU32(kOtherObject + 12, kNode);
    PlantU32(kNode + 36, kTransform);
    PlantFloat(kTransform + 52, 1.0f);
    PlantFloat(kTransform + 56, 2.0f);
    PlantFloat(kTransform + 60, 3.0f);
    PlantFloat(kMinusOne, -1.0f);
    RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
        kStoreVariable, [this](uint32_t number, uint32_t, uint32_t holder, uint32_t value) {
          stores_.push_back({number, holder, ReadU32(value), ReadU32(value + 4), ReadU32(value + 8),
                             ReadU32(value + 12)});
          return store_result_;
        });
  }
  struct Operand {
    uint8_t type;
    uint32_t payload;
  };
  uint32_t Condition(uint32_t k, const std::vector<Operand>& operands = {}) {
    ScriptNodes nodes;
    nodes.Add(kTypeCallCondition, k, 1);
    for (const Operand& o : operands)
      nodes.Add(o.type, o.payload, 2);
    nodes.Add(kTypeEmpty, 0, 1);
    PlantScript(kNodes, nodes);
    next_ = Evaluate(kNodes);
    return ValueWord(0);
  }
  void PlantHandler(uint32_t k, uint32_t (*handler)(uint32_t, uint32_t, uint32_t)) {
    PlantCondition(k, [handler](uint32_t o, uint32_t f, uint32_t t) { return handler(o, f, t); });
  }
  uint32_t next_ = 0;
  uint32_t store_result_ = 1;
  std::vector<std::vector<uint32_t>> stores_;
};

// The line from the owner's point to the second object's: the two objects' volumes, then the
// volumes the portals of the owner's volume lead to.
TEST_F(SpatialConditionTest, ClearLineThroughTheVolumesAndPortals) {
  constexpr uint32_t kOwnVolumeLink = 0x82968000;  // object +32: its word 0 is the volume
  constexpr uint32_t kOtherVolumeLink = 0x82968010;
  constexpr uint32_t kVolumeA = 0x82968100;  // volume nodes: +4 their descriptor
  constexpr uint32_t kVolumeB = 0x82968200;
  constexpr uint32_t kDescriptor = 0x82968300;  // +36 first portal cell, +44 portal count
  constexpr uint32_t kCells = 0x82968400;       // 12-byte cells: +4 target, +8 next
  constexpr uint32_t kPortalA = 0x82968500;
  constexpr uint32_t kPortalB = 0x82968600;
  constexpr uint32_t kOwnTransform = 0x82968700;
  PlantU32(kOwner + 4, kObject);
  PlantU32(kOwner + 36, kOwnTransform);
  PlantU32(kOwner + 56, 0);
  PlantFloat(kOwnTransform + 52, 0.5f);
  PlantFloat(kOwnTransform + 56, -1.0f);
  PlantFloat(kOwnTransform + 60, 4.0f);
  PlantU32(kNode, 2);
  PlantU32(kNode + 4, kOtherObject);
  PlantU32(kNode + 56, 0);
  PlantU32(kObject + 32, kOwnVolumeLink);
  PlantU32(kOwnVolumeLink, kVolumeA);
  PlantU32(kOtherObject + 32, kOtherVolumeLink);
  PlantU32(kOtherVolumeLink, kVolumeB);
  PlantU32(kVolumeA + 4, kDescriptor);
  PlantU32(kDescriptor + 36, kCells);
  PlantU32(kDescriptor + 44, 3);
  const uint32_t targets[] = {kPortalA, kVolumeB, kPortalB};
  for (uint32_t i = 0; i < 3; ++i) {
    PlantU32(kCells + 12 * i + 4, targets[i]);
    PlantU32(kCells + 12 * i + 8, i < 2 ? kCells + 12 * (i + 1) : 0);
  }
  std::vector<uint32_t> tested;
  std::vector<float> segment;
  uint32_t blocking = 0;
  RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t)>(
      kSegmentHitsScene, [&](uint32_t start, uint32_t delta, uint32_t node) {
        tested.push_back(node);
        segment.clear();
        for (uint32_t i = 0; i < 3; ++i)
          segment.push_back(ReadFloat(start + 4 * i));
        for (uint32_t i = 0; i < 3; ++i)
          segment.push_back(ReadFloat(delta + 4 * i));
        return node == blocking ? 1u : 0u;
      });
  const std::vector<Operand> arg = {{kTypeObject, kHandle}};
  EXPECT_EQ(Condition(58, arg), 1u);
  EXPECT_EQ(next_, kNodes + 16);
  // From the owner's translation to the other node's (1, 2, 3).
  EXPECT_EQ(tested, (std::vector<uint32_t>{kVolumeA, kVolumeB, kPortalA, kPortalB}));
  EXPECT_EQ(segment, (std::vector<float>{0.5f, -1.0f, 4.0f, 0.5f, 3.0f, -1.0f}));
  for (uint32_t node : {kVolumeA, kVolumeB, kPortalB}) {
    blocking = node;
    EXPECT_EQ(Condition(58, arg), 0u) << node;
  }
  // The count bounds the walk (the skipped portal counts); a ring of cells ends it as well.
  blocking = 0;
  PlantU32(kDescriptor + 44, 2);
  tested.clear();
  EXPECT_EQ(Condition(58, arg), 1u);
  EXPECT_EQ(tested, (std::vector<uint32_t>{kVolumeA, kVolumeB, kPortalA}));
  PlantU32(kDescriptor + 44, 0x7FFFFFFF);
  PlantU32(kCells + 8, kCells);
  tested.clear();
  EXPECT_EQ(Condition(58, arg), 1u);
  EXPECT_LT(tested.size(), 100000u);
  PlantU32(kDescriptor + 44, 0xFFFFFFFF);  // a negative count walks nothing
  tested.clear();
  EXPECT_EQ(Condition(58, arg), 1u);
  EXPECT_EQ(tested.size(), 2u);
  // One volume for both: tested once, and every portal to it skipped.
  PlantU32(kDescriptor + 44, 1);
  PlantU32(kCells + 4, kVolumeA);
  PlantU32(kOtherVolumeLink, kVolumeA);
  tested.clear();
  EXPECT_EQ(Condition(58, arg), 1u);
  EXPECT_EQ(tested, std::vector<uint32_t>{kVolumeA});
  // An object in no volume makes the line clear without a test; so does a value naming no
  // object.
  PlantU32(kOtherVolumeLink, 0);
  blocking = kVolumeA;
  tested.clear();
  EXPECT_EQ(Condition(58, arg), 1u);
  EXPECT_EQ(Condition(58, {{kTypeInteger, 0x82969000}}), 1u);
  EXPECT_TRUE(tested.empty());
  // Under another index: false, the argument not evaluated.
  PlantSlot(kConditionTable, 8, 59, kChannelHandler + 16);
  EXPECT_EQ(Condition(59, arg), 0u);
  EXPECT_EQ(next_, kNodes + 8);
  EXPECT_TRUE(tested.empty());
}

TEST_F(SpatialConditionTest, WithinRadius) {
  PlantHandler(150, vc::CondWithinRadius);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float x, y, z, r;
    uint32_t truth;
  };
  const Case cases[] = {
      {1.0f, 2.0f, 3.0f, 0.0f, 1},   // the centre, radius 0: s - r*r = 0
      {4.0f, 6.0f, 3.0f, 5.0f, 1},   // on the sphere: 9 + 16 - 25 = 0
      {4.0f, 6.0f, 3.0f, 4.99f, 0},  // just outside
      {1.5f, 2.0f, 3.0f, 1.0f, 1},   // inside
      {nan, 2.0f, 3.0f, 1.0f, 1},    // unordered counts as inside
  };
  for (const Case& c : cases) {
    PlantFloat(kPosition, c.x);
    PlantFloat(kPosition + 4, c.y);
    PlantFloat(kPosition + 8, c.z);
    PlantFloat(kPosition + 12, c.r);
    PlantU32(kPosition + 16, 0);
    EXPECT_EQ(Condition(150, {{kTypeObject, kHandle}, {kTypeInteger, kPosition}}), c.truth)
        << c.x << " " << c.r;
    EXPECT_EQ(next_, kNodes + 24);
  }
  // A reference node: the world position comes from the record's frame.
  RegisterDouble<void(uint32_t, uint32_t)>(kResolveWorldPosition, [this](uint32_t, uint32_t out) {
    PlantFloat(out, 1.0f);
    PlantFloat(out + 4, 2.0f);
    PlantFloat(out + 8, 10.0f);
  });
  PlantU32(kPosition + 16, kNode);
  PlantFloat(kPosition + 12, 6.0f);
  EXPECT_EQ(Condition(150, {{kTypeObject, kHandle}, {kTypeInteger, kPosition}}), 0u);
  PlantFloat(kPosition + 12, 7.0f);
  EXPECT_EQ(Condition(150, {{kTypeObject, kHandle}, {kTypeInteger, kPosition}}), 1u);
  // A reference node the script forged, outside guest memory or without a global transform,
  // leaves no world position: false, nothing read through it.
  for (uint32_t forged : {0x00001000u, kScratch + 0x300}) {
    PlantU32(kPosition + 16, forged);
    PlantU32(kScratch + 0x300 + 36, 0);
    EXPECT_EQ(Condition(150, {{kTypeObject, kHandle}, {kTypeInteger, kPosition}}), 0u) << forged;
  }
  // No position record, or an object value that is no live handle: false.
  EXPECT_EQ(Condition(150, {{kTypeObject, kHandle}, {kTypeInteger, 0}}), 0u);
  EXPECT_EQ(Condition(150, {{kTypeObject, kScratch}, {kTypeInteger, kPosition}}), 0u);
}

TEST_F(SpatialConditionTest, VectorBelowLimit) {
  PlantHandler(150, vc::CondVectorBelowLimit);
  PlantFloat(kLimit, 0.5f);
  struct Case {
    float x, y, z;
    uint32_t truth;
  };
  const Case cases[] = {{0.4f, -0.4f, 0.49f, 1},
                        {0.5f, 0.0f, 0.0f, 0},
                        {0.0f, -0.5f, 0.0f, 0},
                        {0.0f, 0.0f, std::numeric_limits<float>::quiet_NaN(), 0}};
  for (const Case& c : cases) {
    PlantValue(kScratch, Bits(c.x), 21, Bits(c.y), Bits(c.z));
    EXPECT_EQ(Condition(150, {{kTypeVectorConstant, kScratch}}), c.truth) << c.x << c.y << c.z;
  }
}

TEST_F(SpatialConditionTest, AttachedThroughTheLinkOrAsAChild) {
  PlantHandler(150, vc::CondIsAttachedTo);
  constexpr uint32_t kFlagsLink = 0x82968000;
  constexpr uint32_t kFlags = 0x82968100;
  PlantU32(kObject + 8, kFlagsLink);
  PlantU32(kFlagsLink, kFlags);
  PlantU32(kFlags + 12, 0x4);
  PlantU32(kFlags + 636, kNode);
  EXPECT_EQ(Condition(150, {{kTypeObject, kHandle}}), 1u);
  PlantU32(kFlags + 636, kNode + 4);
  EXPECT_EQ(Condition(150, {{kTypeObject, kHandle}}), 0u);
  // Without the attachment bit: the target among the node's direct children.
  PlantU32(kFlags + 12, 0);
  PlantU32(kNode + 8, kScratch + 0x100);
  PlantU32(kScratch + 0x100 + 20, kOwner);
  PlantU32(kOwner + 20, 0);
  EXPECT_EQ(Condition(150, {{kTypeObject, kHandle}}), 1u);
  PlantU32(kScratch + 0x100 + 20, 0);
  EXPECT_EQ(Condition(150, {{kTypeObject, kHandle}}), 0u);
  PlantU32(kScratch + 0x100 + 20, kScratch + 0x100);  // a sibling ring ends the walk
  EXPECT_EQ(Condition(150, {{kTypeObject, kHandle}}), 0u);
}

TEST_F(SpatialConditionTest, ChannelFlagsAndTheStoredVectors) {
  PlantU32(kObject, kAnimation);
  PlantU8(kAnimation + 341, 0x06);
  PlantFloat(kAnimation + 256 + 52, 7.0f);
  PlantFloat(kAnimation + 256 + 56, 8.0f);
  PlantFloat(kAnimation + 256 + 60, 9.0f);
  std::vector<uint32_t> directions;
  RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
      kTransformDirection, [&](uint32_t out, uint32_t transform, uint32_t in) {
        directions = {transform == 0 ? 0u : ReadU32(transform + 52), ReadU32(in), ReadU32(in + 4),
                      ReadU32(in + 8)};
        PlantFloat(out, 0.25f);
        PlantFloat(out + 4, 0.5f);
        PlantFloat(out + 8, 0.75f);
      });
  EXPECT_EQ(Condition(42, {{kTypeInteger, 1}}), 1u);
  EXPECT_EQ(next_, kNodes + 16);
  EXPECT_EQ(Condition(42, {{kTypeInteger, 0x103}}), 0u);  // channel 3 (the low byte): clear
  EXPECT_EQ(Condition(42, {{kTypeInteger, 8}}), 0u);
  EXPECT_TRUE(stores_.empty());

  EXPECT_EQ(Condition(43, {{kTypeInteger, 0}, {kTypeInteger, 0x105}}), 0u);  // clear: no store
  EXPECT_EQ(next_, kNodes + 24);
  EXPECT_TRUE(stores_.empty());
  EXPECT_EQ(Condition(43, {{kTypeInteger, 2}, {kTypeInteger, 0x105}}), 1u);
  ASSERT_EQ(stores_.size(), 1u);
  EXPECT_EQ(stores_[0],
            (std::vector<uint32_t>{5, kHolder, Bits(7.0f), Bits(8.0f), Bits(9.0f), 21}));

  stores_.clear();
  EXPECT_EQ(Condition(44, {{kTypeInteger, 1}, {kTypeInteger, 3}, {kTypeInteger, 4}}), 1u);
  EXPECT_EQ(next_, kNodes + 32);
  ASSERT_EQ(stores_.size(), 2u);
  EXPECT_EQ(stores_[1],
            (std::vector<uint32_t>{4, kHolder, Bits(0.25f), Bits(0.5f), Bits(0.75f), 21}));
  EXPECT_EQ(directions, (std::vector<uint32_t>{Bits(7.0f), Bits(0.0f), Bits(-1.0f), Bits(0.0f)}));
  // Channel 8 stores nothing and consumes the identifier nodes all the same.
  stores_.clear();
  EXPECT_EQ(Condition(44, {{kTypeInteger, 8}, {kTypeInteger, 3}, {kTypeInteger, 4}}), 0u);
  EXPECT_EQ(next_, kNodes + 32);
  EXPECT_TRUE(stores_.empty());
  // A failed store answers false.
  store_result_ = 0;
  EXPECT_EQ(Condition(43, {{kTypeInteger, 1}, {kTypeInteger, 3}}), 0u);
}

}  // namespace
}  // namespace tavo::test::script
