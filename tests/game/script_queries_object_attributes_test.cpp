// The object attribute built-ins and the world query by index, run from assembled nodes through
// the image's function table.
//   Node +0 kind (2: game object), +4 game object, +28 parent. Game object +0 head record (+342,
//   +362 state bytes), +4 descriptor (+12 node, +28 property byte), +8 motion cell, +20
//   collision list set (bit words +48, +56, +52, +60 of lists 0 to 3, +64 a byte), +40 the
//   animation word record (+0, +4).

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <vector>

#include "script_queries_objects_fixture.h"

namespace tavo::test::script {
namespace {

// Checks built-ins that answer from a game object's records or from world state. SetUp hangs five
// records off kObject; a test plants fields in them, calls a built-in by index and address through
// CallFunction, then compares the result value, its type and the error list. Guest memory, the
// result and the errors last for the whole test, so later calls see what earlier ones planted or
// reported, and the order of the blocks matters. Where a built-in would enter another image
// routine, a double takes its place and records the arguments.
constexpr uint32_t kPropertyByte = 0x8225CA60;
constexpr uint32_t kShapeCentre = 0x8225CAE0;
constexpr uint32_t kParentObject = 0x8225EDE0;
constexpr uint32_t kShapeBits = 0x8225EEA0;
constexpr uint32_t kStateByte = 0x8225EF78;
constexpr uint32_t kAnimationWordHigh = 0x8225F4F8;
constexpr uint32_t kWorldQuery = 0x82261480;

// The spacing keeps the records apart: the furthest head field planted, +362, lands at 0x8297B16A,
// below kInfo. A larger offset needs this checked again.
constexpr uint32_t kHead = 0x8297B000;
constexpr uint32_t kInfo = 0x8297B200;
constexpr uint32_t kCell = 0x8297B300;
constexpr uint32_t kSet = 0x8297B400;
constexpr uint32_t kWords = 0x8297B500;
constexpr uint32_t kParent1 = 0x8297C000;
constexpr uint32_t kParent2 = 0x8297C080;
constexpr uint32_t kAncestorObject = 0x8297C100;

class ObjectAttributesTest : public ObjectQueryTest {
 protected:
  // The base SetUp has to run first: it makes kOwner a kind 2 node, and without that kind these
  // built-ins read nothing of the object.
  void SetUp() override {
    ObjectQueryTest::SetUp();
    PlantU32(kObject + 0, kHead);
    PlantU32(kObject + 4, kInfo);
    PlantU32(kObject + 8, kCell);
    // The cell must hold a non-zero word to count as having a motion record;
    // TheNearestGameObjectAncestor clears it to get the other branch.
    PlantU32(kCell, 0x8297B380);
    PlantU32(kObject + 20, kSet);
    PlantU32(kObject + 40, kWords);
    // This is the link from the object back to its node. Queries that receive kObject as an
    // argument are expected to pass kOwner on to the doubles.
    PlantU32(kInfo + 12, kOwner);
  }
  // Compares word 0 and the type only; vector answers go through ExpectVector, which checks three
  // words.
  void ExpectAnswer(uint32_t word, uint32_t type, const char* what) {
    EXPECT_EQ(ValueWord(0), word) << what;
    EXPECT_EQ(ValueType(), type) << what;
  }
};

TEST_F(ObjectAttributesTest, ThePropertyByte) {
  PlantU8(kInfo + 28, 0x5A);
  EXPECT_EQ(CallFunction(226, kPropertyByte, {}), AfterArgs(0));
  ExpectAnswer(0x5A, 3, "226");
  // An index this function does not serve answers 0 with the usual type and reports no error,
  // unlike the functions below that report 39.
  CallFunction(225, kPropertyByte, {});
  ExpectAnswer(0, 3, "another index");
  PlantU32(kOwner, 1);
  CallFunction(226, kPropertyByte, {});
  ExpectAnswer(0, 3, "a target that is no game object");
  EXPECT_TRUE(errors().empty());
}

TEST_F(ObjectAttributesTest, TheCentreOfAShapeById) {
  std::vector<uint32_t> lists;
  // The double writes the centre only for id 7 in lists 0 to 3 and otherwise leaves the output
  // alone, so the zero vectors expected later cannot come from it.
  RegisterDouble<void(uint32_t, uint16_t, uint8_t, uint8_t, uint32_t)>(
      0x8225A830, [&](uint32_t node, uint16_t id, uint8_t list, uint8_t world, uint32_t out) {
        EXPECT_EQ(node, kOwner);
        EXPECT_EQ(world, 0);
        lists.push_back(list);
        if (id == 7 && list < 4) PlantVector(out, 1.0f, 2.0f, 3.0f);
      });
  for (const uint32_t index : {227u, 228u, 229u, 230u}) {
    // The id is cut to 16 bits on its way to the lookup: 0x10007 arrives as 7 and finds the shape.
    EXPECT_EQ(CallFunction(index, kShapeCentre, {ObjectArg(kObject), IntArg(0x10007)}),
              AfterArgs(2));
    ExpectVector(1, 2, 3, "id 7");
  }
  CallFunction(227, kShapeCentre, {ObjectArg(kObject), IntArg(8)});
  ExpectVector(0, 0, 0, "no shape with id 8");
  // Index 231 still reaches the lookup, with list number 255, which the double declines.
  CallFunction(231, kShapeCentre, {ObjectArg(kObject), IntArg(7)});
  ExpectVector(0, 0, 0, "231: no list");
  // The record fixes the index to list mapping, which is not in order: 227 asks list 2, 228 list
  // 1, 229 list 3 and 230 list 0. The last two entries are the id 8 call and index 231.
  EXPECT_EQ(lists, (std::vector<uint32_t>{2, 1, 3, 0, 2, 255}));
}

TEST_F(ObjectAttributesTest, TheNearestGameObjectAncestor) {
  // The walk starts at the owner's parent, not at the owner, which is itself kind 2. It passes
  // kParent1 (kind 1), stops at kParent2 (kind 2) and answers the object at its +4.
  PlantU32(kOwner + 28, kParent1);
  PlantU32(kParent1, 1);
  PlantU32(kParent1 + 28, kParent2);
  PlantU32(kParent2, 2);
  PlantU32(kParent2 + 4, kAncestorObject);
  EXPECT_EQ(CallFunction(332, kParentObject, {}), AfterArgs(0));
  ExpectAnswer(kAncestorObject, 11, "332");
  PlantU32(kParent2, 1);
  CallFunction(332, kParentObject, {});
  ExpectAnswer(0, 11, "no game-object ancestor");
  PlantU32(kParent2 + 28, kParent1);  // a loop in the parent links ends the walk
  CallFunction(332, kParentObject, {});
  ExpectAnswer(0, 11, "a loop");
  EXPECT_TRUE(errors().empty());
  CallFunction(331, kParentObject, {});
  EXPECT_EQ(errors(), (std::vector<uint16_t>{39}));
  // With no motion record the built-in returns before it looks at the index: 332 leaves the
  // planted word and type, and 331, which reported 39 above, adds no error.
  PlantU32(kCell, 0);
  PlantValue(kValue, 0x1234, 77);
  CallFunction(332, kParentObject, {});
  ExpectAnswer(0x1234, 77, "no motion record: nothing written");
  CallFunction(331, kParentObject, {});
  EXPECT_EQ(errors().size(), 1u);
}

// Each list packs sixteen 2-bit fields in a word, numbered from 1: field n is (word >> 2(n - 1)) &
// 3. In 0xC0000002 field 1 is 2, field 2 is 0 and field 16, after a shift of 30, is 3. Numbers 0
// and 17 answer 0 without an error.
TEST_F(ObjectAttributesTest, TheTwoBitFieldsOfACollisionList) {
  PlantU32(kSet + 48, 0xC0000002);
  PlantU32(kSet + 56, 0x00000004);
  PlantU32(kSet + 60, 0x00000001);
  const struct {
    uint32_t index;
    int32_t n;
    uint32_t v;
  } cases[] = {
      {333, 1, 2}, {333, 16, 3}, {333, 17, 0}, {333, 0, 0}, {333, 2, 0},
      {334, 2, 1}, {336, 1, 1},  {335, 1, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CallFunction(c.index, kShapeBits, {IntArg(c.n)}), AfterArgs(1));
    EXPECT_EQ(ValueWord(0), c.v) << c.index << " " << c.n;
    EXPECT_EQ(ValueType(), 6u);
  }
  EXPECT_EQ(CallFunction(337, kShapeBits, {IntArg(1)}), AfterArgs(1));
  EXPECT_EQ(errors(), (std::vector<uint16_t>{39}));
  PlantU32(kObject + 20, 0);
  CallFunction(333, kShapeBits, {IntArg(1)});
  ExpectAnswer(0, 6, "no collision list set");
}

TEST_F(ObjectAttributesTest, TheStateBytes) {
  PlantU8(kSet + 64, 9);
  PlantU8(kHead + 342, 4);
  PlantU8(kHead + 362, 5);
  CallFunction(337, kStateByte, {});
  ExpectAnswer(9, 3, "337");
  CallFunction(338, kStateByte, {});
  ExpectAnswer(4, 3, "338");
  CallFunction(339, kStateByte, {});
  ExpectAnswer(5, 3, "339");
  // A missing record answers 1 here, where the other built-ins answer 0. The planted 9, 4 and 5
  // all differ from 1, so a stale read would show.
  PlantU32(kObject + 0, 0);
  PlantU32(kObject + 20, 0);
  for (const uint32_t index : {337u, 338u, 339u}) {
    CallFunction(index, kStateByte, {});
    ExpectAnswer(1, 3, "no record: 1");
  }
  EXPECT_TRUE(errors().empty());
  // The unknown index is reported although both records are gone, so here a missing record does
  // not hide the error.
  CallFunction(340, kStateByte, {});
  EXPECT_EQ(errors(), (std::vector<uint16_t>{39}));
}

TEST_F(ObjectAttributesTest, TheUpperHalvesOfTheAnimationWords) {
  // The upper half is sign-extended: 0xFFFF8000 gives 0xFFFF and so -1, while 0x12345678 gives
  // 0x1234.
  PlantU32(kWords, 0xFFFF8000);
  PlantU32(kWords + 4, 0x12345678);
  CallFunction(359, kAnimationWordHigh, {});
  ExpectAnswer(0xFFFFFFFF, 6, "359: -1");
  CallFunction(360, kAnimationWordHigh, {});
  ExpectAnswer(0x1234, 6, "360");
  CallFunction(361, kAnimationWordHigh, {});
  ExpectAnswer(0, 6, "361");
  EXPECT_EQ(errors(), (std::vector<uint16_t>{39}));
  // Without the word record even index 361 reports nothing; the count stays at the one error from
  // before.
  PlantU32(kObject + 40, 0);
  CallFunction(361, kAnimationWordHigh, {});
  ExpectAnswer(0, 6, "no record");
  EXPECT_EQ(errors().size(), 1u);
}

// A target that is no game object (its +4 word still names the object): nothing of the object is
// read; the answers are those of a missing record.
TEST_F(ObjectAttributesTest, ATargetThatIsNoGameObjectReadsNoObjectRecord) {
  // Each planted value would give a telling answer if it were read: 3 for 333, 9 and 4 for the
  // state bytes, 0x1234 for 359.
  PlantU32(kSet + 48, 0x3);
  PlantU8(kSet + 64, 9);
  PlantU8(kHead + 342, 4);
  PlantU32(kWords, 0x12345678);
  PlantU32(kOwner, 1);
  CallFunction(333, kShapeBits, {IntArg(1)});
  ExpectAnswer(0, 6, "333");
  for (const uint32_t index : {337u, 338u}) {
    CallFunction(index, kStateByte, {});
    ExpectAnswer(1, 3, "a state byte");
  }
  CallFunction(359, kAnimationWordHigh, {});
  ExpectAnswer(0, 6, "359");
  // This differs from a walk that finds no ancestor, which writes 0 with type 11: here neither
  // word nor type may change.
  PlantValue(kValue, 0x1234, 77);
  CallFunction(332, kParentObject, {});
  ExpectAnswer(0x1234, 77, "332 writes nothing");
  EXPECT_TRUE(errors().empty());
}

// ---- The world query

constexpr uint32_t kSpawned = 0x8297D000;        // the spawned instance's node
constexpr uint32_t kSpawnedObject = 0x8297D100;  // its game object
constexpr uint32_t kWorldRoot = 0x8297D200;

TEST_F(ObjectAttributesTest, WorldFactsByIndex) {
  PlantU8(0x82C07D56, 1);
  // The halves differ, 7 above and 3 below, so the expected 7 can only be the upper one.
  PlantU32(0x82C068E4, 0x00070003);
  EXPECT_EQ(CallFunction(80, kWorldQuery, {}), AfterArgs(0));
  ExpectAnswer(1, 6, "80");
  EXPECT_EQ(CallFunction(81, kWorldQuery, {}), AfterArgs(0));
  ExpectAnswer(7, 6, "81");
  PlantValue(kValue, 0x1234, 77);
  // An argument is supplied but AfterArgs(0) is expected: 82 consumes none and writes no result.
  EXPECT_EQ(CallFunction(82, kWorldQuery, {IntArg(1)}), AfterArgs(0));
  ExpectAnswer(0x1234, 77, "82 leaves the result");
  EXPECT_EQ(CallFunction(305, kWorldQuery, {FloatArg(2.5f)}), AfterArgs(1));
  ExpectAnswer(std::bit_cast<uint32_t>(2.5f), 22, "305");
  std::vector<uint32_t> owners;
  RegisterDouble<uint32_t(uint32_t)>(0x821290E0, [&](uint32_t owner) {
    owners.push_back(owner);
    return 3u;
  });
  // The double receives the object's node, not the object, and its return value becomes the
  // answer.
  EXPECT_EQ(CallFunction(79, kWorldQuery, {ObjectArg(kObject)}), AfterArgs(1));
  ExpectAnswer(3, 6, "79");
  EXPECT_EQ(owners, (std::vector<uint32_t>{kOwner}));
  EXPECT_TRUE(errors().empty());
}

TEST_F(ObjectAttributesTest, ACopySpawnedAtAPoint) {
  PlantU32(kInfo + 4, 0x00012345);  // the object's template key
  PlantU32(0x82C07D80, kWorldRoot);
  PlantU32(kSpawned, 2);
  PlantU32(kSpawned + 4, kSpawnedObject);
  // Both variables are captured by reference, so changing them between calls steers the doubles
  // without registering them again.
  uint32_t spawnable = 1;
  uint32_t answer = kSpawned;
  RegisterDouble<uint32_t(uint32_t)>(0x821284D8, [&](uint32_t) { return spawnable; });
  std::vector<std::vector<uint32_t>> spawns;
  RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      0x82128980, [&](uint32_t key, uint32_t parent, uint32_t owner, uint32_t unused, uint32_t t) {
        // The transform's words are copied during the call, so the check does not depend on that
        // memory afterwards. They are the kind, the three translation floats and the 1.0 at +64.
        spawns.push_back({key, parent, owner, unused, ReadU32(t), ReadU32(t + 52), ReadU32(t + 56),
                          ReadU32(t + 60), ReadU32(t + 64)});
        return answer;
      });
  const uint32_t point = PlantVector(kConstants, 1.0f, -2.0f, 3.0f);
  EXPECT_EQ(CallFunction(78, kWorldQuery, {ObjectArg(kObject), VectorArg(point)}), AfterArgs(2));
  ExpectAnswer(kSpawnedObject, 11, "spawned");
  ASSERT_EQ(spawns.size(), 1u);
  EXPECT_EQ(spawns[0], (std::vector<uint32_t>{0x00012345, kWorldRoot, kOwner, 0, 2,
                                               std::bit_cast<uint32_t>(1.0f),
                                               std::bit_cast<uint32_t>(-2.0f),
                                               std::bit_cast<uint32_t>(3.0f),
                                               std::bit_cast<uint32_t>(1.0f)}));
  answer = 0;
  CallFunction(78, kWorldQuery, {ObjectArg(kObject), VectorArg(point)});
  ExpectAnswer(0, 11, "the spawn failed");
  answer = kSpawned;
  // The spawner still returns a handle, but its kind is now 1, so the answer is 0 and not the
  // object at its +4.
  PlantU32(kSpawned, 1);
  CallFunction(78, kWorldQuery, {ObjectArg(kObject), VectorArg(point)});
  ExpectAnswer(0, 11, "a handle that is no game object");
  spawnable = 0;
  CallFunction(78, kWorldQuery, {ObjectArg(kObject), VectorArg(point)});
  ExpectAnswer(0, 11, "cannot spawn");
  CallFunction(78, kWorldQuery, {ObjectArg(0), VectorArg(point)});
  ExpectAnswer(0, 11, "no object");
  // Three of the five calls reach the spawner: the success, the failed spawn and the wrong kind.
  // The refused spawn and the null object stop before it.
  EXPECT_EQ(spawns.size(), 3u);
}

}  // namespace
}  // namespace tavo::test::script
