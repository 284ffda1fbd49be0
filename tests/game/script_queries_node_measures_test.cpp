// The node transform vector and the measures to another object, run from assembled nodes
// through the image's function table.
//   Object node +32 local, +36 global transform. Game object +0 the animation record: +0x94 its
//   part records (140 bytes, +0 the part's node), +0x98 their count. Game object +8 the motion
//   cell, its word the motion record: +8 flags (0x8: answer the up axis for index 247).

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <vector>

#include "script_queries_objects_fixture.h"

namespace tavo::test::script {
namespace {

constexpr uint32_t kTransformVector = 0x8225D8C0;
constexpr uint32_t kMeasure = 0x822607B0;
constexpr uint32_t kAnimation = 0x82977000;
constexpr uint32_t kParts = 0x82977400;
constexpr uint32_t kPartNode = 0x82977800;
constexpr uint32_t kPartGlobal = 0x82977900;
constexpr uint32_t kOther = 0x82978000;        // another object's node
constexpr uint32_t kOtherObject = 0x82978100;  // its game object
constexpr uint32_t kOtherInfo = 0x82978200;    // its descriptor: +12 the node
constexpr uint32_t kOtherGlobal = 0x82978300;

// The target's local and global transforms differ in scale, position and their X and Y axes, so
// those reads show which transform they came from.
class NodeMeasuresTest : public ObjectQueryTest {
 protected:
  void SetUp() override {
    ObjectQueryTest::SetUp();
    // The target turned a quarter about z: X = (0, 1, 0), Y = (-1, 0, 0), at (4, 5, 6).
    PlantTransform(kGlobalTransform, 5, {0, 1, 0, -1, 0, 0, 0, 0, 1}, {4, 5, 6});
    PlantTransform(kLocalTransform, 3, {3, 0, 0, 0, 3, 0, 0, 0, 3}, {1, 2, 3});
    // The scale is also kept as three floats from +68, beside the matrix whose rows already carry
    // it.
    for (uint32_t i = 0; i < 3; ++i) PlantFloat(kLocalTransform + 68 + 4 * i, 3.0f);
    PlantU32(kObject, kAnimation);
    PlantU32(kAnimation + 0x94, kParts);
    PlantU32(kAnimation + 0x98, 2);
    // Part records are 140 bytes apart, so this gives part 1 a node and leaves part 0 without one,
    // the case that falls back to the target.
    PlantU32(kParts + 140, kPartNode);
    PlantU32(kPartNode + 36, kPartGlobal);
    PlantU32(kPartNode + 32, kPartGlobal);
    PlantTransform(kPartGlobal, 2, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {7, 8, 9});
    PlantU32(kOther, 2);
    PlantU32(kOther + 4, kOtherObject);
    PlantU32(kOther + 36, kOtherGlobal);
    PlantU32(kOtherObject + 4, kOtherInfo);
    // The tests pass the game object, yet the measure has to receive the node; this link leads
    // from the one to the other.
    PlantU32(kOtherInfo + 12, kOther);
    PlantTransform(kOtherGlobal, 2, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {10, 5, 6});
    LiveObject(kOther, kOtherObject);
  }
};

TEST_F(NodeMeasuresTest, VectorsOfTheTargetsTransforms) {
  EXPECT_EQ(CallFunction(244, kTransformVector, {}), AfterArgs(0));
  ExpectVector(3, 3, 3, "244 local scale");
  EXPECT_EQ(CallFunction(246, kTransformVector, {}), AfterArgs(0));
  ExpectVector(0, 1, 0, "246 global X");
  EXPECT_EQ(CallFunction(247, kTransformVector, {}), AfterArgs(0));
  ExpectVector(0, 0, 1, "247 global Z");
  EXPECT_EQ(CallFunction(299, kTransformVector, {IntArg(0)}), AfterArgs(1));
  ExpectVector(4, 5, 6, "299 part 0 has no node: the target's position");
  EXPECT_EQ(CallFunction(299, kTransformVector, {IntArg(1)}), AfterArgs(1));
  ExpectVector(7, 8, 9, "299 part 1");
  EXPECT_EQ(CallFunction(300, kTransformVector, {IntArg(0)}), AfterArgs(1));
  ExpectVector(1, 2, 3, "300 local position");
  EXPECT_EQ(CallFunction(299, kTransformVector, {IntArg(2)}), AfterArgs(1));
  ExpectVector(4, 5, 6, "299 part 2 past the count: the target");
  EXPECT_EQ(CallFunction(301, kTransformVector, {IntArg(0)}), AfterArgs(1));
  ExpectVector(3, 3, 3, "301 local scale");
  // From 302 to 304 the index picks the axis and the last argument the transform, 1 for global and
  // 0 for local. Global X is (0, 1, 0), so the (1, 0, 0) from 303 can only be the local row (3, 0,
  // 0) divided by 3.
  EXPECT_EQ(CallFunction(302, kTransformVector, {IntArg(0), IntArg(1)}), AfterArgs(2));
  // Compared as words because -0 equals 0 as a float: negating Y = (-1, 0, 0) gives (1, -0, -0).
  ExpectWords(std::bit_cast<uint32_t>(1.0f), 0x80000000u, 0x80000000u, "302 -Y, signs flipped");
  EXPECT_EQ(CallFunction(303, kTransformVector, {IntArg(0), IntArg(0)}), AfterArgs(2));
  ExpectVector(1, 0, 0, "303 local X (scale divided out)");
  EXPECT_EQ(CallFunction(304, kTransformVector, {IntArg(0), IntArg(1)}), AfterArgs(2));
  ExpectVector(0, 0, 1, "304 global Z");
  EXPECT_TRUE(errors().empty());
}

TEST_F(NodeMeasuresTest, PartTwoHundredFiftyFiveAnswersZeroAndSkipsTheRest) {
  // 300 consumes one argument for part 0 but three here, so part 255 also passes over the
  // arguments that follow it.
  EXPECT_EQ(CallFunction(300, kTransformVector, {IntArg(255), IntArg(1), IntArg(2)}),
            AfterArgs(3));
  ExpectVector(0, 0, 0, "300 part 255");
}

TEST_F(NodeMeasuresTest, TheUpAxisOfAnUprightMotionRecord) {
  // The third axis is now (-1, 0, 0). In the set-up it equals the up axis, and the two answers
  // would look alike.
  PlantTransform(kGlobalTransform, 5, {0, 0, 1, 0, 1, 0, -1, 0, 0}, {4, 5, 6});
  PlantU32(kObject + 8, 0x82979000);
  PlantU32(0x82979000, 0x82979100);
  PlantU32(0x82979100 + 8, 0x8);
  CallFunction(247, kTransformVector, {});
  ExpectVector(0, 0, 1, "247 upright");
  // 0x7 sets the three bits below 0x8, so the return to the third axis shows that they do not
  // select the up axis.
  PlantU32(0x82979100 + 8, 0x7);
  CallFunction(247, kTransformVector, {});
  ExpectVector(-1, 0, 0, "247 the third axis");
}

TEST_F(NodeMeasuresTest, IndicesItDoesNotServeAreErrorThirtyNine) {
  // These are neighbours of the served indices 244, 246, 247 and 299 to 304. Each call logs one
  // error, consumes no argument and leaves the old value word in place.
  for (const uint32_t index : {245u, 248u, 298u, 305u}) {
    PlantValue(kValue, 0x1234, 77);
    EXPECT_EQ(CallFunction(index, kTransformVector, {IntArg(1)}), AfterArgs(0));
    EXPECT_EQ(ValueWord(0), 0x1234u);
  }
  EXPECT_EQ(errors(), (std::vector<uint16_t>{39, 39, 39, 39}));
}

TEST_F(NodeMeasuresTest, MeasuresToAnObjectByIndex) {
  std::vector<uint32_t> selectors;
  RegisterDouble<float(uint32_t, uint32_t, uint32_t)>(
      0x822626B8, [&](uint32_t a, uint32_t b, uint32_t s) {
        EXPECT_EQ(a, kOwner);
        EXPECT_EQ(b, kOther);
        selectors.push_back(s);
        return 1.5f;
      });
  const uint32_t indices[] = {1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 40};
  for (const uint32_t index : indices) {
    EXPECT_EQ(CallFunction(index, kMeasure, {ObjectArg(kOtherObject)}), AfterArgs(1));
    EXPECT_EQ(ValueFloat(0), 1.5f);
    EXPECT_EQ(ValueType(), 8u);
  }
  // Selectors in the order of the calls: indices 4 to 9 give 1, 2, 4, 3, 5, 6, and 11 to 16 give
  // the same plus 128, so 13 gives 4 + 128 = 132. The other indices in this list give 0.
  EXPECT_EQ(selectors, (std::vector<uint32_t>{0, 0, 1, 2, 4, 3, 5, 6, 0, 129, 130, 132, 131, 133,
                                              134, 0, 0}));
  EXPECT_EQ(CallFunction(0, kMeasure, {ObjectArg(kOtherObject)}), AfterArgs(0));
  ExpectVector(4, 5, 6, "0: the target's position");
}

TEST_F(NodeMeasuresTest, TheFacingAngleToAnObject) {
  // Headings: the vector's x; wrap: the angle itself; difference: to - from.
  RegisterDouble<float(uint32_t)>(0x82262870, [this](uint32_t v) { return ReadFloat(v); });
  RegisterDouble<float(float, float, float)>(0x822621F8, [](float, float, float x) { return x; });
  RegisterDouble<float(float, float)>(0x82262938, [](float from, float to) { return to - from; });
  // Facing: (0, -1, 0) turned by the target gives (1, 0, 0); the offset to the other is (6, 0, 0).
  EXPECT_EQ(CallFunction(2, kMeasure, {ObjectArg(kOtherObject)}), AfterArgs(1));
  // The facing's x is 1 and the offset's is 6, so the difference from facing to offset is 5 and
  // the answer 10; with the two swapped it would be -10.
  EXPECT_EQ(ValueFloat(0), 2.0f * (6.0f - 1.0f));
  EXPECT_EQ(ValueType(), 8u);
}

TEST_F(NodeMeasuresTest, TheDistanceToAPositionRecord) {
  RegisterDouble<float(uint32_t, uint32_t)>(0x82262598, [](uint32_t node, uint32_t record) {
    // Wrong arguments answer -1, which neither check below accepts.
    return node == kOwner && record == 0x82979800 ? 12.5f : -1.0f;
  });
  EXPECT_EQ(CallFunction(20, kMeasure, {IntArg(static_cast<int32_t>(0x82979800))}), AfterArgs(1));
  EXPECT_EQ(ValueFloat(0), 12.5f);
  // A record address where no guest memory is: error 76 and zero, nothing read.
  EXPECT_EQ(CallFunction(20, kMeasure, {IntArg(0x10)}), AfterArgs(1));
  EXPECT_EQ(ValueFloat(0), 0.0f);
  EXPECT_EQ(errors(), (std::vector<uint16_t>{76}));
}

TEST_F(NodeMeasuresTest, AnObjectThatIsNoLiveObjectMeasuresNothing) {
  RegisterDouble<float(uint32_t, uint32_t, uint32_t)>(
      0x822626B8, [](uint32_t, uint32_t, uint32_t) { return 1.5f; });
  // The set-up makes no live object of this address. The double would answer 1.5, so the zero
  // shows that its result was not used; the argument is still consumed.
  EXPECT_EQ(CallFunction(5, kMeasure, {ObjectArg(0x82979F00)}), AfterArgs(1));
  EXPECT_EQ(ValueFloat(0), 0.0f);
  EXPECT_EQ(errors(), (std::vector<uint16_t>{76}));
}

}  // namespace
}  // namespace tavo::test::script
