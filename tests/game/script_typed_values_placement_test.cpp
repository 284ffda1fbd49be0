// The object position, engine state byte, node flag and attachment procedures, run from assembled
// nodes through the image's procedure table, with doubles for the scene, camera and motion and
// variable services they call. Unserved indices are cases; the hostile cases name forged
// objects, nodes and lists, objects without nodes and targets without parents: nothing is ever
// linked under node 0.
//   node: +0 type word, +4 game object, +8 first child, +20 next sibling, +28 parent,
//   +36 global transform (+0 kind, +52..+64 translation row), +48 flag word.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/objects/live_records.h"
#include "script_typed_values_motion_fixture.h"

namespace {

using namespace tavo::test::script;
using tavo::engine::objects::AddLiveRecord;
using tavo::engine::objects::LiveKind;

// Several procedure indices share one handler, and the index picks the action inside it: through
// kAttachToObject, 318 attaches and 319 detaches. This is why the tests pass an index together
// with the handler address.
constexpr uint32_t kSetObjectPosition = 0x822482B0;
constexpr uint32_t kEngineStateBytes = 0x82248150;
constexpr uint32_t kSetNodeFlagBit = 0x82249D88;
constexpr uint32_t kSetTargetFlagBit = 0x82249E50;
constexpr uint32_t kSetTargetBitZeroInverted = 0x8224A9C0;
constexpr uint32_t kSetMotionAttachBit = 0x8224AA38;
constexpr uint32_t kAttachToObject = 0x82249EF0;
constexpr uint32_t kSetParentObject = 0x82249FA0;
constexpr uint32_t kAddVectorToListedMotion = 0x8224A1A8;
constexpr uint32_t kSetMotionVectors = 0x8224A328;
constexpr uint32_t kSetMotionGlobalFloat = 0x8224A428;

// Services called.
constexpr uint32_t kMotionPlaceAt = 0x821AD7F0;
constexpr uint32_t kDeriveLocalTransform = 0x822F7558;
constexpr uint32_t kReparentNode = 0x822F75A0;
constexpr uint32_t kAttachToRoot = 0x8210EDE0;
constexpr uint32_t kNodeAttachesFirst = 0x82125160;
constexpr uint32_t kAttachFollowed = 0x821BA8C8;
constexpr uint32_t kDetachFollowed = 0x821BA8F8;
constexpr uint32_t kLoadMotionWord = 0x821B0498;
constexpr uint32_t kStoreObjectVariable = 0x822687A0;

// Transform that SetUp hangs on the other object's node at +36. Its +52..+64 words show whether a
// position was written directly.
constexpr uint32_t kTransform = 0x82974000;
constexpr uint32_t kModeCell = 0x82974100;
// The node is at the base and its object at +0x100, so tests pass kForged where a node or list is
// expected and kForged + 0x100 where an object is expected.
constexpr uint32_t kForged = 0x82975000;  // a copy of an object and node nobody made
constexpr uint32_t kBareObject = 0x82975200;  // a live object without a descriptor
constexpr uint32_t kList = 0x82976000;
constexpr uint32_t kItems = 0x82976010;
// The spacing must stay above 52 bytes, because the flag word at +48 is the last field used. Eight
// children fit before the grandchild that the flag test puts at +0x400.
constexpr uint32_t kChildren = 0x82977000;  // child nodes, 0x80 apart
constexpr uint32_t kLastFlagged = 0x82B3CB10;
constexpr uint32_t kSharedFloat = 0x82837EE8;
constexpr uint32_t kStateBytes = 0x82C07D54;  // two values, a third, the guard

// The service doubles write to the shared log_, and the tests compare it as an exact list, so an
// extra, missing or reordered call fails. The two query doubles, kNodeAttachesFirst and
// kLoadMotionWord, return an answer without logging.
class PlacementProceduresTest : public MotionProcedureTest {
 protected:
  void SetUp() override {
    MotionProcedureTest::SetUp();
    PlantU32(kOtherHandle + 36, kTransform);
    // A forged object and node: the same layout as the other object's, never made live.
    PlantU32(kForged, 2);
    // The chain from node to object to the other object's real descriptor is complete, so
    // following pointers alone would not expose the forgery. What it lacks is the live
    // registration.
    PlantU32(kForged + 4, kForged + 0x100);
    PlantU32(kForged + 0x104, kOtherDescriptor);
    // Node 0 with a live object: the object passes the live check but has no node to place or
    // attach to. Handlers must then do nothing and report no error.
    LiveObject(0, kBareObject);
    RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
        kMotionPlaceAt, [this](uint32_t record, uint32_t node, uint32_t point) {
          Add("place " + N(record) + " " + N(node) + " " + F(ReadFloat(point)) + " " +
              F(ReadFloat(point + 4)) + " " + F(ReadFloat(point + 8)));
        });
    RegisterDouble<void(uint32_t)>(kDeriveLocalTransform,
                                   [this](uint32_t node) { Add("derive " + N(node)); });
    RegisterDouble<void(uint32_t, uint32_t, uint8_t)>(
        kReparentNode, [this](uint32_t node, uint32_t parent, uint8_t first) {
          Add("reparent " + N(node) + " " + N(parent) + " " + N(first));
        });
    RegisterDouble<void(uint32_t)>(kAttachToRoot, [this](uint32_t node) { Add("root " + N(node)); });
    // Answers with first_, which a test sets before the call to choose the last argument that
    // kReparentNode receives.
    RegisterDouble<uint32_t(uint32_t)>(kNodeAttachesFirst, [this](uint32_t) { return first_; });
    RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
        kAttachFollowed, [this](uint32_t record, uint32_t node, uint32_t followed) {
          Add("attach " + N(record) + " " + N(node) + " " + N(followed));
        });
    RegisterDouble<void(uint32_t, uint32_t)>(kDetachFollowed, [this](uint32_t record, uint32_t node) {
      Add("detach " + N(record) + " " + N(node));
    });
    // Reads the word from test memory, so a mode planted in kModeCell takes effect on the next
    // call.
    RegisterDouble<uint32_t(uint32_t)>(kLoadMotionWord,
                                       [this](uint32_t address) { return ReadU32(address); });
    RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
        kStoreObjectVariable,
        [this](uint32_t number, uint32_t element, uint32_t holder, uint32_t value) {
          // Logs the stored word and the type word at +12 of the value, so a test can check both
          // what was stored and as which type.
          Add("store " + N(number) + " " + N(element) + " " + N(holder) + " " +
              N(ReadU32(value)) + " type " + N(ReadU32(value + 12)));
          return 1u;
        });
  }

  // A live list of the capacity at kList (items at kItems).
  void PlantList(uint8_t count, uint8_t capacity) {
    // Header layout: count byte at +0, capacity byte at +1, item pointer at +4. The count is
    // planted as given and may exceed the capacity, which lets a test start from a stale count.
    PlantU8(kList, count);
    PlantU8(kList + 1, capacity);
    PlantU32(kList + 4, kItems);
    AddLiveRecord(LiveKind::kList, kList, 8);
    // The items are registered as a live record of their own, apart from the 8-byte header. With
    // capacity 0 there is no item memory to register.
    if (capacity != 0) AddLiveRecord(LiveKind::kList, kItems, 4u * capacity);
  }

  // Children of the node, each with the type word given, linked first to last.
  void PlantChildren(uint32_t parent, const std::vector<uint32_t>& types) {
    // Each call rewrites the first-child word and the sibling links, so a shorter chain replaces a
    // longer one. The children's own +8 and +48 words are left alone, and tests that need them
    // plant them afterwards.
    PlantU32(parent + 8, types.empty() ? 0 : kChildren);
    for (size_t i = 0; i < types.size(); ++i) {
      const uint32_t child = kChildren + 0x80 * static_cast<uint32_t>(i);
      PlantU32(child, types[i]);
      PlantU32(child + 20, i + 1 < types.size() ? child + 0x80 : 0);
      PlantU32(child + 28, parent);
    }
  }

  // Reply of the kNodeAttachesFirst double: 1 makes the reinsertion ask for the first place, 0
  // does not.
  uint32_t first_ = 0;
};

// ---- Object position.

TEST_F(PlacementProceduresTest, PositionOfAnObjectWithMotionGoesThroughTheMotionLayer) {
  // The motion record is two steps from the object: object +8 holds a cell, and the cell's word is
  // the record. Planting both is what sends the handler to the motion layer.
  constexpr uint32_t kOtherCell = 0x82973000;
  PlantU32(kOtherObject + 8, kOtherCell);
  PlantU32(kOtherCell, kMotion);
  const uint32_t point = PlantVector(kConstants, 1.0f, 2.0f, 3.0f);
  // Both served indices must behave alike. The log is cleared on each pass because the comparison
  // expects exactly one entry.
  for (const uint32_t index : {219u, 220u}) {
    log_.clear();
    EXPECT_EQ(Call(index, kSetObjectPosition, {ObjectArg(kOtherObject), VectorArg(point)}),
              AfterArgs(2));
    EXPECT_EQ(log_, (CallLog{"place " + N(kMotion) + " " + N(kOtherHandle) + " 1.0000 2.0000 " +
                             "3.0000"}));
  }
  // The transform's kind word is still 0: with a motion record the point is handed over and the
  // kind is not touched.
  EXPECT_EQ(ReadU32(kTransform), 0u);
}

// Without a motion record the handler writes the point to +52, +56 and +60 and 1.0 to +64, then
// the log must show one derive call for the node and no place call.
TEST_F(PlacementProceduresTest, PositionWithoutMotionWritesTheGlobalTranslation) {
  struct Case {
    uint32_t kind_before;
    uint32_t kind_after;
  };
  const uint32_t point = PlantVector(kConstants, 4.0f, 5.0f, 6.0f);
  // Kind 1 becomes 2 once a translation is written, while 2 and 5 stay as they are.
  for (const Case& c : {Case{1, 2}, Case{2, 2}, Case{5, 5}}) {
    SCOPED_TRACE("kind " + std::to_string(c.kind_before));
    log_.clear();
    PlantU32(kTransform, c.kind_before);
    PlantFloat(kTransform + 4, 0.5f);  // a rotation element: kept
    EXPECT_EQ(Call(220, kSetObjectPosition, {ObjectArg(kOtherObject), VectorArg(point)}),
              AfterArgs(2));
    EXPECT_EQ(ReadU32(kTransform), c.kind_after);
    EXPECT_EQ(ReadFloat(kTransform + 4), 0.5f);
    EXPECT_EQ(ReadFloat(kTransform + 52), 4.0f);
    EXPECT_EQ(ReadFloat(kTransform + 56), 5.0f);
    EXPECT_EQ(ReadFloat(kTransform + 60), 6.0f);
    EXPECT_EQ(ReadFloat(kTransform + 64), 1.0f);
    EXPECT_EQ(log_, (CallLog{"derive " + N(kOtherHandle)}));
  }
}

// Indices 218 and 221 lie just outside the served pair and report error 40. The forged object
// reports 76, while the bare object and object 0 are passed over silently.
TEST_F(PlacementProceduresTest, PositionOfAnotherIndexOrObjectMovesNothing) {
  const uint32_t point = PlantVector(kConstants, 4.0f, 5.0f, 6.0f);
  struct Case {
    uint32_t index;
    uint32_t object;
    std::vector<uint16_t> errors;
  };
  const std::vector<Case> cases = {
      {218, kOtherObject, {40}}, {221, kOtherObject, {40}}, {219, kForged + 0x100, {76}},
      {219, kBareObject, {}},    {219, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("index " + std::to_string(c.index) + " object " + N(c.object));
    // Errors pile up over the cases, so only those added since this point are compared with the
    // row.
    const size_t errors_before = errors().size();
    // Both arguments are consumed even when nothing moves, so evaluation continues at the right
    // node.
    EXPECT_EQ(Call(c.index, kSetObjectPosition, {ObjectArg(c.object), VectorArg(point)}),
              AfterArgs(2));
    EXPECT_EQ(std::vector<uint16_t>(errors().begin() + errors_before, errors().end()), c.errors);
  }
  EXPECT_TRUE(log_.empty());
  EXPECT_EQ(ReadU32(kTransform + 52), 0u);
}

// ---- Engine state bytes.

TEST_F(PlacementProceduresTest, StateBytesAreStoredUnlessGuarded) {
  // Values are cut to their low byte: 300 is 0x12C and is stored as 0x2C, and -1 is stored as
  // 0xFF.
  EXPECT_EQ(Call(375, kEngineStateBytes, {IntArg(300), IntArg(-1)}), AfterArgs(2));
  EXPECT_EQ(ReadU8(kStateBytes), 0x2Cu);
  EXPECT_EQ(ReadU8(kStateBytes + 1), 0xFFu);
  EXPECT_EQ(Call(377, kEngineStateBytes, {IntArg(0x105)}), AfterArgs(1));
  EXPECT_EQ(ReadU8(kStateBytes + 2), 5u);
  // A non-zero guard byte makes 375 drop its two values, though it still consumes them. The bytes
  // keep 0x2C and 0xFF.
  PlantU8(kStateBytes + 3, 1);
  EXPECT_EQ(Call(375, kEngineStateBytes, {IntArg(7), IntArg(8)}), AfterArgs(2));
  EXPECT_EQ(ReadU8(kStateBytes), 0x2Cu);
  EXPECT_EQ(ReadU8(kStateBytes + 1), 0xFFu);
  EXPECT_EQ(Call(377, kEngineStateBytes, {IntArg(9)}), AfterArgs(1));  // not guarded
  EXPECT_EQ(ReadU8(kStateBytes + 2), 9u);
  // The neighbouring indices consume no arguments, unlike the guarded 375, which still takes both.
  for (const uint32_t index : {374u, 378u}) {
    EXPECT_EQ(Call(index, kEngineStateBytes, {IntArg(1), IntArg(2)}), AfterArgs(0));
  }
  EXPECT_EQ(ReadU8(kStateBytes + 2), 9u);
}

TEST_F(PlacementProceduresTest, StateBytesAreCopiedIntoTheNamedVariables) {
  PlantU8(kStateBytes, 2);
  PlantU8(kStateBytes + 1, 200);
  // The low byte of the payload names the variable: 0x103 stores to variable 3.
  const std::vector<ArgNode> variables = {{kTypeVariable, 0x103}, {kTypeVariable, 4}};
  EXPECT_EQ(Call(376, kEngineStateBytes, variables), AfterArgs(2));
  EXPECT_EQ(log_, (CallLog{"store 3 0 " + N(kHolder) + " 2 type 6",
                           "store 4 0 " + N(kHolder) + " 200 type 6"}));
  EXPECT_EQ(ReadU8(kStateBytes), 2u);
  log_.clear();
  // With the guard set, 376 does more than hide the values: the variables receive 0 and both state
  // bytes are cleared as well, so the 2 and 200 are lost.
  PlantU8(kStateBytes + 3, 1);
  EXPECT_EQ(Call(376, kEngineStateBytes, variables), AfterArgs(2));
  EXPECT_EQ(log_, (CallLog{"store 3 0 " + N(kHolder) + " 0 type 6",
                           "store 4 0 " + N(kHolder) + " 0 type 6"}));
  EXPECT_EQ(ReadU8(kStateBytes), 0u);
  EXPECT_EQ(ReadU8(kStateBytes + 1), 0u);
}

// ---- Node flags.

TEST_F(PlacementProceduresTest, NodeFlagBitTable) {
  // The expected bits follow from the low six bits of the number. 64 gives 0 and sets 0x1, and
  // 0x141 gives 1 and sets 0x2. 32 and 0x60 both give 32, which is outside a 32-bit word, so
  // nothing changes.
  struct Case {
    uint32_t index;
    uint32_t bit_number;
    int32_t set;
    uint32_t before;
    uint32_t after;
    uint32_t child_after;  // each direct child, planted with `before`
  };
  const std::vector<Case> cases = {
      {341, 3, 1, 0, 0x8, 0},
      {341, 31, 1, 0, 0x80000000, 0},
      {341, 31, 0, 0xFFFFFFFF, 0x7FFFFFFF, 0xFFFFFFFF},
      {341, 32, 1, 0, 0, 0},
      {341, 64, 1, 0, 0x1, 0},
      {341, 0x141, 1, 0, 0x2, 0},  // the low 8 bits: 0x41
      {341, 0x60, 1, 0, 0, 0},     // bit value 0x20 set: no bit
      {342, 1, 1, 0, 0x2, 0x2},
      {342, 1, 0, 0xFF, 0xFD, 0xFD},
      {340, 1, 1, 0, 0, 0},
      {343, 1, 1, 0, 0, 0},
  };
  PlantChildren(kOtherHandle, {2, 2});
  // Hung under the first child to show that 342 goes one level down and no further: its word must
  // equal `before` in every row.
  const uint32_t grandchild = kChildren + 0x400;
  PlantU32(kChildren + 8, grandchild);
  for (const Case& c : cases) {
    SCOPED_TRACE("index " + std::to_string(c.index) + " bit " + std::to_string(c.bit_number));
    PlantU32(kOtherHandle + 48, c.before);
    PlantU32(kChildren + 48, c.before);
    PlantU32(kChildren + 0x80 + 48, c.before);
    PlantU32(grandchild + 48, c.before);
    EXPECT_EQ(Call(c.index, kSetNodeFlagBit,
                   {IntArg(static_cast<int32_t>(kOtherHandle)),
                    IntArg(static_cast<int32_t>(c.bit_number)), IntArg(c.set)}),
              AfterArgs(3));
    EXPECT_EQ(ReadU32(kOtherHandle + 48), c.after);
    // Index 342 is the one that also changes the direct children, so for the other rows
    // child_after is ignored and the planted word is expected.
    const uint32_t children = c.index == 342 ? c.child_after : c.before;
    EXPECT_EQ(ReadU32(kChildren + 48), children);
    EXPECT_EQ(ReadU32(kChildren + 0x80 + 48), children);
    EXPECT_EQ(ReadU32(grandchild + 48), c.before);
  }
  EXPECT_TRUE(errors().empty());
  // A forged node is refused.
  PlantU32(kForged + 48, 0);
  // The node comes in as a plain integer, so the handler has to check that it is a live node
  // before writing to +48.
  Call(341, kSetNodeFlagBit, {IntArg(static_cast<int32_t>(kForged)), IntArg(0), IntArg(1)});
  EXPECT_EQ(ReadU32(kForged + 48), 0u);
  EXPECT_EQ(errors(), std::vector<uint16_t>{76});
}

TEST_F(PlacementProceduresTest, TargetFlagBitsAndTheLastFlaggedNode) {
  // Bit 4 is already set, so the first call leaves the word at 0x10. Its visible effect is that
  // the owner is recorded as the last flagged node.
  PlantU32(kOwner + 48, 0x10);
  EXPECT_EQ(Call(500, kSetTargetFlagBit, {IntArg(4), IntArg(1)}), AfterArgs(2));
  EXPECT_EQ(ReadU32(kLastFlagged), kOwner);
  EXPECT_EQ(ReadU32(kOwner + 48), 0x10u);
  // With flag 1 the call acts on the pending target instead of the owner: bit 2 gives 0x4 in the
  // other node, which also becomes the last flagged one.
  PlantU32(kPendingTargetWord, kOtherHandle);
  Call(500, kSetTargetFlagBit, {IntArg(2), IntArg(1)}, /*flag=*/1);
  EXPECT_EQ(ReadU32(kLastFlagged), kOtherHandle);
  EXPECT_EQ(ReadU32(kOtherHandle + 48), 0x4u);
  Call(500, kSetTargetFlagBit, {IntArg(4), IntArg(0)});
  EXPECT_EQ(ReadU32(kOwner + 48), 0u);

  // The sense is reversed: 0 sets bit 0 and a non-zero value clears it.
  EXPECT_EQ(Call(501, kSetTargetBitZeroInverted, {IntArg(0)}), AfterArgs(1));
  EXPECT_EQ(ReadU32(kOwner + 48), 1u);
  Call(501, kSetTargetBitZeroInverted, {IntArg(7)});
  EXPECT_EQ(ReadU32(kOwner + 48), 0u);
}

TEST_F(PlacementProceduresTest, MotionAttachBitTakesTheLowByte) {
  EXPECT_EQ(Call(502, kSetMotionAttachBit, {IntArg(1)}), AfterArgs(1));
  EXPECT_EQ(ReadU32(kMotion + 8), 0x40000000u);
  // 256 has a low byte of 0, so it counts as false and clears the 0x40000000 that the call before
  // had set.
  Call(502, kSetMotionAttachBit, {IntArg(256)});
  EXPECT_EQ(ReadU32(kMotion + 8), 0u);
  // Without a motion record the argument is still consumed, in contrast to 318, which leaves its
  // argument in place.
  PlantU32(kMotionCell, 0);
  EXPECT_EQ(Call(502, kSetMotionAttachBit, {IntArg(1)}), AfterArgs(1));
}

// ---- Attachment.

TEST_F(PlacementProceduresTest, AttachAndDetachThroughTheMotionRecord) {
  EXPECT_EQ(Call(318, kAttachToObject, {ObjectArg(kOtherObject)}), AfterArgs(1));
  // 319 takes no argument. The one supplied here must be left unread, which the returned position
  // shows.
  EXPECT_EQ(Call(319, kAttachToObject, {ObjectArg(kOtherObject)}), AfterArgs(0));
  EXPECT_EQ(Call(317, kAttachToObject, {ObjectArg(kOtherObject)}), AfterArgs(0));
  EXPECT_EQ(log_, (CallLog{"attach " + N(kMotion) + " " + N(kOwner) + " " + N(kOtherHandle),
                           "detach " + N(kMotion) + " " + N(kOwner)}));
  log_.clear();
  // Without a motion record 318 returns before reading its object, so even that argument is not
  // consumed.
  PlantU32(kMotionCell, 0);
  EXPECT_EQ(Call(318, kAttachToObject, {ObjectArg(kOtherObject)}), AfterArgs(0));
  EXPECT_EQ(Call(319, kAttachToObject, {}), AfterArgs(0));
  EXPECT_TRUE(log_.empty());
}

TEST_F(PlacementProceduresTest, SetParentPlacesUnderTheObjectOrReinsertsUnderTheParent) {
  constexpr uint32_t kParent = 0x82978000;
  PlantU32(kOwner + 28, kParent);
  // An object argument moves the owner under that object's node. The integer 0 instead reinserts
  // it under its present parent from +28, with first_ deciding the last argument, hence the 1 and
  // then the 0 in the log.
  EXPECT_EQ(Call(330, kSetParentObject, {ObjectArg(kOtherObject)}), AfterArgs(1));
  first_ = 1;
  EXPECT_EQ(Call(330, kSetParentObject, {IntArg(0)}), AfterArgs(1));
  first_ = 0;
  Call(330, kSetParentObject, {IntArg(0)});
  // 331 moves the owner to the root and takes no argument. 333 is not served: it consumes nothing
  // and adds no log entry.
  EXPECT_EQ(Call(331, kSetParentObject, {}), AfterArgs(0));
  EXPECT_EQ(Call(333, kSetParentObject, {IntArg(0)}), AfterArgs(0));
  EXPECT_EQ(log_, (CallLog{"reparent " + N(kOwner) + " " + N(kOtherHandle) + " 0",
                           "reparent " + N(kOwner) + " " + N(kParent) + " 1",
                           "reparent " + N(kOwner) + " " + N(kParent) + " 0",
                           "root " + N(kOwner)}));
  // In attach mode (the motion record's mode word is 1) the attach services are used.
  log_.clear();
  PlantU32(kMotion + 4, kModeCell);
  PlantU32(kModeCell, 1);
  Call(330, kSetParentObject, {ObjectArg(kOtherObject)});
  Call(331, kSetParentObject, {});
  // Only mode 1 selects the attach services. With mode 2 the same 331 call goes back to the root
  // path.
  PlantU32(kModeCell, 2);
  Call(331, kSetParentObject, {});
  EXPECT_EQ(log_, (CallLog{"attach " + N(kMotion) + " " + N(kOwner) + " " + N(kOtherHandle),
                           "detach " + N(kMotion) + " " + N(kOwner), "root " + N(kOwner)}));
}

// Attach or reparent under node 0 leaves the node where it is.
TEST_F(PlacementProceduresTest, HostileAttachmentsLinkNothingUnderNodeZero) {
  struct Case {
    uint32_t index;
    uint32_t handler;
    ArgNode object;
    bool attach_mode;
    std::vector<uint16_t> errors;
  };
  const std::vector<Case> cases = {
      {318, kAttachToObject, IntArg(0), false, {}},
      {318, kAttachToObject, ObjectArg(kBareObject), false, {}},
      {318, kAttachToObject, ObjectArg(kForged + 0x100), false, {76}},
      {330, kSetParentObject, ObjectArg(kBareObject), false, {}},
      {330, kSetParentObject, ObjectArg(kBareObject), true, {}},
      {330, kSetParentObject, ObjectArg(kForged + 0x100), false, {76}},
      {330, kSetParentObject, IntArg(0), false, {}},  // the target has no parent
  };
  // With no parent, the integer 0 passed to 330 has nowhere to reinsert the owner, so the last row
  // must make no call.
  PlantU32(kOwner + 28, 0);
  PlantU32(kModeCell, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE("index " + std::to_string(c.index) + " object " + N(c.object.payload));
    // A zero mode pointer turns attach mode off, so the bare object is tried on both the reparent
    // path and the attach path.
    PlantU32(kMotion + 4, c.attach_mode ? kModeCell : 0);
    const size_t errors_before = errors().size();
    // Here the argument is consumed in every row, whether the object is refused with 76 or merely
    // has no node.
    EXPECT_EQ(Call(c.index, c.handler, {c.object}), AfterArgs(1));
    EXPECT_EQ(std::vector<uint16_t>(errors().begin() + errors_before, errors().end()), c.errors);
  }
  // Checked once after the loop: no row may have reached an attach, reparent or root service.
  EXPECT_TRUE(log_.empty());
}

TEST_F(PlacementProceduresTest, ChildObjectsAreListedUpToTheCapacity) {
  struct Case {
    uint8_t capacity;
    std::vector<uint32_t> types;
    std::vector<uint32_t> listed;  // child numbers
  };
  // Children of type 2 are listed. With capacity 2 and types 2, 1, 2, 2, 2, child 1 is skipped,
  // children 0 and 2 fill the list, and 3 and 4 are dropped without an error.
  const std::vector<Case> cases = {
      {0, {2, 2}, {}},
      {2, {2, 1, 2, 2, 2}, {0, 2}},
      {4, {3, 2, 0}, {1}},
      {3, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("capacity " + std::to_string(c.capacity));
    // The list starts with a stale count of 5, so a handler that appended without resetting the
    // count would fail even the empty rows.
    PlantList(5, c.capacity);
    PlantChildren(kOwner, c.types);
    EXPECT_EQ(Call(332, kSetParentObject, {IntArg(static_cast<int32_t>(kList))}), AfterArgs(1));
    // Stops the test on a wrong count, since the loop below compares items by the expected number.
    ASSERT_EQ(ReadU8(kList), c.listed.size());
    for (size_t i = 0; i < c.listed.size(); ++i)
      EXPECT_EQ(ReadU32(kItems + 4 * static_cast<uint32_t>(i)), kChildren + 0x80 * c.listed[i]);
  }
  EXPECT_TRUE(errors().empty());
  // A list nobody made is refused and not written.
  PlantU8(kForged, 3);
  Call(332, kSetParentObject, {IntArg(static_cast<int32_t>(kForged))});
  EXPECT_EQ(ReadU8(kForged), 3u);
  EXPECT_EQ(errors(), std::vector<uint16_t>{76});
}

// A list header without an item array has no room: the walk ends at the first append that adds
// nothing, and a sibling chain that loops ends at the capacity.
TEST_F(PlacementProceduresTest, ChildListingEndsOnAListWithoutRoomAndOnALoopingChain) {
  PlantList(0, 3);
  PlantU32(kList + 4, 0);  // no item array
  // Five eligible children but a single error 14 below: the walk must give up after the first
  // failed append instead of reporting one error per child.
  PlantChildren(kOwner, {2, 2, 2, 2, 2});
  EXPECT_EQ(Call(332, kSetParentObject, {IntArg(static_cast<int32_t>(kList))}), AfterArgs(1));
  EXPECT_EQ(ReadU8(kList), 0u);
  EXPECT_EQ(errors(), std::vector<uint16_t>{14});
  // Puts back the item pointer that was zeroed above, so the second half has room for three items.
  PlantList(0, 3);
  PlantChildren(kOwner, {2});
  PlantU32(kChildren + 20, kChildren);  // the child is its own next sibling
  EXPECT_EQ(Call(332, kSetParentObject, {IntArg(static_cast<int32_t>(kList))}), AfterArgs(1));
  // The looping child is listed three times, and the full list is what ends the walk. Error 14
  // below is still the one from the first half.
  EXPECT_EQ(ReadU8(kList), 3u);
  for (uint32_t i = 0; i < 3; ++i)
    EXPECT_EQ(ReadU32(kItems + 4 * i), kChildren);
  EXPECT_EQ(errors(), std::vector<uint16_t>{14});
}

// A sibling chain that loops ends: each direct child's word is changed, then the node's.
TEST_F(PlacementProceduresTest, NodeFlagWalkEndsOnALoopingChildChain) {
  PlantChildren(kOtherHandle, {2, 2});
  // Setting the same bit twice gives the same word, so the values below cannot reveal a repeated
  // visit. The point is that the call returns at all.
  PlantU32(kChildren + 0x80 + 20, kChildren);  // the second child leads back to the first
  EXPECT_EQ(Call(342, kSetNodeFlagBit,
                 {IntArg(static_cast<int32_t>(kOtherHandle)), IntArg(5), IntArg(1)}),
            AfterArgs(3));
  EXPECT_EQ(ReadU32(kOtherHandle + 48), 0x20u);
  EXPECT_EQ(ReadU32(kChildren + 48), 0x20u);
  EXPECT_EQ(ReadU32(kChildren + 0x80 + 48), 0x20u);
  EXPECT_TRUE(errors().empty());
}

TEST_F(PlacementProceduresTest, VectorIsAddedToListedObjectsUpToTheFirstWithoutMotion) {
  constexpr uint32_t kHandles = 0x82979000;  // three objects: handle, object, cell, record
  PlantList(4, 4);
  for (uint32_t i = 0; i < 4; ++i) {
    // Each 0x1000 block holds the node at +0, its object at +0x100, the motion cell at +0x200 and
    // the record at +0x400. Object +8, here +0x108, points to the cell.
    const uint32_t handle = kHandles + 0x1000 * i;
    PlantU32(handle, 2);
    PlantU32(handle + 4, handle + 0x100);
    // Object 2 gets no motion cell, which ends the walk there.
    PlantU32(handle + 0x108, i == 2 ? 0 : handle + 0x200);
    PlantU32(handle + 0x200, handle + 0x400);
    PlantU32(handle + 0x400 + 12, kLargestClassCode);
    PlantVector(handle + 0x400 + 380, 1.0f, 1.0f, 1.0f);
    LiveObject(handle, handle + 0x100);
    PlantU32(kItems + 4 * i, handle);
  }
  const uint32_t vector = PlantVector(kConstants, 0.5f, 2.0f, -1.0f);
  EXPECT_EQ(Call(308, kAddVectorToListedMotion,
                 {IntArg(static_cast<int32_t>(kList)), VectorArg(vector)}),
            AfterArgs(2));
  for (uint32_t i = 0; i < 4; ++i) {
    SCOPED_TRACE("object " + std::to_string(i));
    const uint32_t record = kHandles + 0x1000 * i + 0x400;
    // Objects 0 and 1 change from 1, 1, 1 to 1.5, 3, 0. Object 3 has a motion record too but comes
    // after object 2, so it keeps its values.
    const bool added = i < 2;
    EXPECT_EQ(ReadFloat(record + 380), added ? 1.5f : 1.0f);
    EXPECT_EQ(ReadFloat(record + 384), added ? 3.0f : 1.0f);
    EXPECT_EQ(ReadFloat(record + 388), added ? 0.0f : 1.0f);
  }
  // Another index consumes both arguments and adds nothing.
  EXPECT_EQ(Call(307, kAddVectorToListedMotion,
                 {IntArg(static_cast<int32_t>(kList)), VectorArg(vector)}),
            AfterArgs(2));
  EXPECT_EQ(ReadFloat(kHandles + 0x400 + 380), 1.5f);
  // A forged item ends the walk: nothing is written through it.
  PlantU32(kItems, kForged);
  // The forged node leads to a complete motion record, so it is the missing live registration, not
  // missing motion, that must stop the walk.
  PlantU32(kForged + 0x100 + 8, kForged + 0x200);
  PlantU32(kForged + 0x200, kForged + 0x400);
  PlantU32(kForged + 0x400 + 12, kLargestClassCode);
  Call(308, kAddVectorToListedMotion, {IntArg(static_cast<int32_t>(kList)), VectorArg(vector)});
  EXPECT_EQ(ReadU32(kForged + 0x400 + 380), 0u);
  // Object 1 follows the forged item and stays at 1.5. A walk that merely skipped the item would
  // have made it 2.0.
  EXPECT_EQ(ReadFloat(kHandles + 0x1000 + 0x400 + 380), 1.5f);
}

TEST_F(PlacementProceduresTest, MotionVectorsAndTheSharedFloat) {
  struct Case {
    uint32_t index;
    uint32_t offset;  // 0: nothing written
    uint32_t flags2_after;
  };
  // 320 writes the vector at +72 and also sets 0x1000 in the word at +12, turning 0x7 into 0x1007.
  // 321 writes at +352 and leaves that word alone. 319 and 322 consume three arguments and write
  // nothing.
  const std::vector<Case> cases = {
      {320, 72, 0x1007}, {321, 352, 0x7}, {319, 0, 0x7}, {322, 0, 0x7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("index " + std::to_string(c.index));
    // The record is cleared for each row so that a vector written by the row before cannot be
    // mistaken for this one's.
    PlantBytes(kMotion, std::vector<uint8_t>(kMotionSize, 0));
    PlantU32(kMotion + 12, kLargestClassCode);
    EXPECT_EQ(Call(c.index, kSetMotionVectors, Floats({1.0f, 2.0f, 3.0f})), AfterArgs(3));
    std::map<uint32_t, uint32_t> words{{12, c.flags2_after}};
    if (c.offset != 0) {
      words[c.offset] = Bits(1.0f);
      words[c.offset + 4] = Bits(2.0f);
      words[c.offset + 8] = Bits(3.0f);
    }
    ExpectRecordWords(kMotion, kMotionSize, words, "record");
  }
  // Without a motion record 320 consumes none of its three arguments, as 318 does.
  PlantU32(kMotionCell, 0);
  EXPECT_EQ(Call(320, kSetMotionVectors, Floats({1.0f, 2.0f, 3.0f})), AfterArgs(0));

  PlantU32(kPendingTargetWord, kOtherHandle);
  EXPECT_EQ(Call(510, kSetMotionGlobalFloat, {FloatArg(0.75f)}, /*flag=*/1), AfterArgs(1));
  EXPECT_EQ(ReadFloat(kSharedFloat), 0.75f);
  // The call used up the pending target even though the value it wrote is a shared global and not
  // a field of that node.
  EXPECT_EQ(ReadU32(kPendingTargetWord), 0u);
}

}  // namespace
