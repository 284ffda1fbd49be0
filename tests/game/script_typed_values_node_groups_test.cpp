// The node-group move and item procedures, run from assembled nodes through the procedure table;
// the node-group services of the animation layer are doubles that log their calls, and the
// registry of groups is planted (count at 0x82C07D64, array address at 0x82C07D6C).

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "script_builtins_call_fixture.h"

namespace {

using tavo::test::script::BuiltinCallTest;
using tavo::test::script::CallLog;
using tavo::test::script::F;
using tavo::test::script::IntArg;
using tavo::test::script::ObjectArg;
using tavo::test::script::VectorArg;

// Handler addresses for CallProcedure. The first takes a node and looks up its group; the other
// two take the address of a group.
constexpr uint32_t kMoveObjectGroup = 0x8224E9D0;
constexpr uint32_t kMoveGroup = 0x8224EA30;
constexpr uint32_t kEditItems = 0x8224EA88;

// SetUp plants one registered group, a scene node, a position record and an object, and replaces
// the group services with doubles that write to log_. A test calls a procedure by index and
// compares the log, so both the chosen service and the computed arguments are checked.
class NodeGroupTest : public BuiltinCallTest {
 protected:
  static constexpr uint32_t kGroup = 0x82969000;
  static constexpr uint32_t kGroupNode = 0x82969200;
  static constexpr uint32_t kGroupGlobal = 0x82969300;
  // Word array of item modes that the group points to at +0x6C; the removal test plants the mode
  // of its item in the first word.
  static constexpr uint32_t kModes = 0x82969400;
  static constexpr uint32_t kRegistry = 0x82969F00;
  static constexpr uint32_t kVector = 0x82944000;
  static constexpr uint32_t kSceneNode = 0x8296A000;
  static constexpr uint32_t kLocal = 0x8296A200;
  static constexpr uint32_t kPosition = 0x8296B000;
  // Object B is reached through a handle, the object and a descriptor that leads back to the
  // handle; SetUp links the three.
  static constexpr uint32_t kHandleB = 0x8296C000;
  static constexpr uint32_t kObjectB = 0x8296C100;
  static constexpr uint32_t kDescriptorB = 0x8296C200;

  void SetUp() override {
    BuiltinCallTest::SetUp();
    PlantFloat(0x82005388, 1.0f);
    // Zeroes the group first, so the fields that aren't planted below read as 0.
    PlantBytes(kGroup, std::vector<uint8_t>(0x70, 0));
    PlantU32(kGroup, kGroupNode);
    PlantFloat(kGroup + 0x38, 10.0f);  // the saved translation Q
    PlantFloat(kGroup + 0x3C, 20.0f);
    PlantFloat(kGroup + 0x40, 30.0f);
    PlantU32(kGroup + 0x58, 1);
    PlantU32(kGroup + 0x6C, kModes);
    // The node leads at +36 to its global transform, whose translation starts at +52. The group
    // itself has no copy of P.
    PlantU32(kGroupNode + 36, kGroupGlobal);
    PlantFloat(kGroupGlobal + 52, 1.0f);  // the node's position P
    PlantFloat(kGroupGlobal + 56, 2.0f);
    PlantFloat(kGroupGlobal + 60, 3.0f);
    // The registry holds exactly one group. Another address is refused, however much its content
    // resembles a group.
    PlantU32(0x82C07D64, 1);
    PlantU32(0x82C07D6C, kRegistry);
    PlantU32(kRegistry, kGroup);
    // The script's vector argument V = (4, 5, 6). With P = (1, 2, 3) and Q = (10, 20, 30) the sums
    // and differences used below stay distinguishable.
    PlantVector(kVector, 4, 5, 6);
    // A scene node with a local transform, a position record and object B (its node's local).
    PlantBytes(kSceneNode, std::vector<uint8_t>(128, 0));
    PlantU32(kSceneNode + 32, kLocal);
    PlantBytes(kLocal, std::vector<uint8_t>(84, 0));
    // The first word 5 and the 42 at +52 are markers: finding them in the logged transform shows
    // that it was taken from kLocal.
    PlantU32(kLocal, 5);
    PlantFloat(kLocal + 52, 42.0f);
    // Registers the node as live; the item procedures refuse an address without such an entry.
    LiveObject(kSceneNode, 0x8296A100);
    PlantVector(kPosition, 7, 8, 9);
    tavo::engine::objects::AddLiveRecord(tavo::engine::objects::LiveKind::kRecord, kPosition, 20);
    PlantBytes(kHandleB, std::vector<uint8_t>(128, 0));
    PlantU32(kHandleB, 2);
    PlantU32(kHandleB + 4, kObjectB);
    // Object B's node shares kLocal with the scene node, so adding either one logs the same 5 and
    // 42.
    PlantU32(kHandleB + 32, kLocal);
    PlantU32(kObjectB + 4, kDescriptorB);
    PlantU32(kDescriptorB + 12, kHandleB);
    LiveObject(kHandleB, kObjectB);

    // Only kGroupNode belongs to a group; other nodes get 0, which stands for no group.
    RegisterDouble<uint32_t(uint32_t)>(0x8213A698, [this](uint32_t node) {
      Add("find group");
      return node == kGroupNode ? kGroup : 0u;
    });
    // The first number logged is 1 when the service received kGroup; the three floats are the
    // delta read from guest memory.
    RegisterDouble<void(uint32_t, uint32_t)>(0x8213B530, [this](uint32_t g, uint32_t d) {
      Add("translate " + std::to_string(g == kGroup) + " " + F(ReadFloat(d)) + " " +
          F(ReadFloat(d + 4)) + " " + F(ReadFloat(d + 8)));
    });
    RegisterDouble<void(uint32_t)>(0x8213B938, [this](uint32_t g) {
      Add("restore " + std::to_string(g == kGroup));
    });
    // The transform is read while the call runs, so the log keeps its content at that moment, even
    // if the caller reuses the memory afterwards.
    RegisterDouble<void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x8213AAE8, [this](uint32_t g, uint32_t item, uint32_t kind, uint32_t t, uint32_t mode) {
          Add("add " + std::to_string(g == kGroup) + " " + std::to_string(item) + " " +
              std::to_string(kind) + " " + std::to_string(ReadU32(t)) + " " +
              F(ReadFloat(t + 52)) + " " + F(ReadFloat(t + 56)) + " " + F(ReadFloat(t + 60)) +
              " " + F(ReadFloat(t + 64)) + " " + std::to_string(mode));
        });
    // Answers a position, with 0 for an absent item. The found item gets position 1, and that is
    // the number the removal service is expected to receive.
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(0x8213A4D8, [this](uint32_t, uint32_t item) {
      Add("find item " + std::to_string(item));
      return item == found_item_ ? 1u : 0u;
    });
    RegisterDouble<void(uint32_t, uint32_t)>(0x8213ABB8, [this](uint32_t g, uint32_t position) {
      Add("remove " + std::to_string(g == kGroup) + " " + std::to_string(position));
    });
  }
  // The item the find double recognises; the removal test sets it to object B.
  uint32_t found_item_ = 0;
};

TEST_F(NodeGroupTest, MoveOperationsByIndexComputeTheirDelta) {
  struct Case {
    uint32_t index;
    CallLog log;
  };
  // Per axis: 478 and 483 move by V - P (4 - 1 = 3), 479 by Q + V - P (10 + 4 - 1 = 13), 480 by V
  // itself, 481 and 486 by Q - P (10 - 1 = 9), while 482 and 487 call the restore service. The
  // indices 477 and 488 call no service.
  const Case cases[] = {{478, {"translate 1 3.0000 3.0000 3.0000"}},
                        {479, {"translate 1 13.000 23.000 33.000"}},
                        {480, {"translate 1 4.0000 5.0000 6.0000"}},
                        {481, {"translate 1 9.0000 18.000 27.000"}},
                        {482, {"restore 1"}},
                        {483, {"translate 1 3.0000 3.0000 3.0000"}},
                        {486, {"translate 1 9.0000 18.000 27.000"}},
                        {487, {"restore 1"}},
                        {477, {}},
                        {488, {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    log_.clear();
    // Both arguments are consumed for the unserved indices too, so the script goes on at the right
    // node.
    EXPECT_EQ(CallProcedure(c.index, kMoveGroup,
                            {IntArg(static_cast<int32_t>(kGroup)), VectorArg(kVector)}),
              AfterArgs(2));
    EXPECT_EQ(log_, c.log);
  }
}

TEST_F(NodeGroupTest, TheObjectNodeNamesItsGroupAndAnUngroupedObjectMovesNothing) {
  // The node is first turned into its group, then index 480 moves that group by V as in the table
  // above.
  EXPECT_EQ(CallProcedure(480, kMoveObjectGroup,
                          {IntArg(static_cast<int32_t>(kGroupNode)), VectorArg(kVector)}),
            AfterArgs(2));
  // The scene node has no group, so the log gains the lookup but no translation.
  EXPECT_EQ(CallProcedure(480, kMoveObjectGroup,
                          {IntArg(static_cast<int32_t>(kSceneNode)), VectorArg(kVector)}),
            AfterArgs(2));
  EXPECT_EQ(log_, (CallLog{"find group", "translate 1 4.0000 5.0000 6.0000", "find group"}));
}

TEST_F(NodeGroupTest, AGroupAddressThatIsNoRegisteredGroupIsRefused) {
  constexpr uint32_t kForged = 0x8296D000;
  PlantBytes(kForged, std::vector<uint8_t>(0x70, 0));
  // The copy names the same node as the real group, so only the registry can tell the two apart.
  PlantU32(kForged, kGroupNode);
  EXPECT_EQ(CallProcedure(480, kMoveGroup,
                          {IntArg(static_cast<int32_t>(kForged)), VectorArg(kVector)}),
            AfterArgs(2));
  EXPECT_EQ(CallProcedure(490, kEditItems,
                          {IntArg(static_cast<int32_t>(kForged)), IntArg(static_cast<int32_t>(kSceneNode))}),
            AfterArgs(2));
  // Address 0 is passed over quietly: the two errors expected below come from the forged address
  // alone.
  EXPECT_EQ(CallProcedure(480, kMoveGroup, {IntArg(0), VectorArg(kVector)}), AfterArgs(2));
  EXPECT_TRUE(log_.empty());
  EXPECT_EQ(errors(), (std::vector<uint16_t>{76, 76}));
}

TEST_F(NodeGroupTest, ItemsAreAddedWithASnapshotAndTheScriptMode) {
  const std::string b = std::to_string(kObjectB);
  const std::string s = std::to_string(kSceneNode);
  const std::string p = std::to_string(kPosition);
  struct Case {
    const char* name;
    uint32_t index;
    tavo::test::script::ArgNode item;
    CallLog log;
  };
  // The log reads: group matched, item, kind, first word of the transform, its floats at +52, +56,
  // +60 and +64, then the mode. Objects and scene nodes show the planted 5 and 42. A position
  // record has no transform of its own, so one is built around it with first word 2, the
  // translation 7 8 9 and 1.0 at +64.
  const Case cases[] = {
      {"an object: the game object of its node, kind 2", 488, ObjectArg(kObjectB),
       {"add 1 " + b + " 2 5 42.000 0.0000 0.0000 0.0000 2"}},
      {"a position record: translation only, kind 3", 489,
       IntArg(static_cast<int32_t>(kPosition)), {"add 1 " + p + " 3 2 7.0000 8.0000 9.0000 1.0000 2"}},
      {"a scene node, kind 1", 490, IntArg(static_cast<int32_t>(kSceneNode)),
       {"add 1 " + s + " 1 5 42.000 0.0000 0.0000 0.0000 2"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared per case, because each expected log holds one entry.
    log_.clear();
    EXPECT_EQ(CallProcedure(c.index, kEditItems, {IntArg(static_cast<int32_t>(kGroup)), c.item}),
              AfterArgs(2));
    EXPECT_EQ(log_, c.log);
  }
  EXPECT_TRUE(errors().empty());
}

TEST_F(NodeGroupTest, ItemsThatAreNoLiveRecordsAreNotAdded) {
  // Only the two indices that take plain addresses are tried. Nothing is registered at 0x8296E000,
  // so each call reports error 76 and never reaches the add service.
  for (uint32_t index : {489u, 490u}) {
    EXPECT_EQ(CallProcedure(index, kEditItems,
                            {IntArg(static_cast<int32_t>(kGroup)), IntArg(0x8296E000)}),
              AfterArgs(2));
  }
  EXPECT_TRUE(log_.empty());
  EXPECT_EQ(errors(), (std::vector<uint16_t>{76, 76}));
}

TEST_F(NodeGroupTest, OnlyItemsAScriptAddedAreRemoved) {
  struct Case {
    const char* name;
    uint32_t index;
    tavo::test::script::ArgNode item;
    uint32_t mode;
    bool removed;
  };
  // The lookup runs in each case. Mode 2 lets the removal follow, mode 1 stops after the lookup,
  // and item 5 is unknown to the double, which answers 0.
  const Case cases[] = {{"491 by object", 491, ObjectArg(kObjectB), 2, true},
                        {"492 by address", 492, IntArg(static_cast<int32_t>(kObjectB)), 2, true},
                        {"493 by address", 493, IntArg(static_cast<int32_t>(kObjectB)), 2, true},
                        {"an item the level placed (mode 1) stays", 492,
                         IntArg(static_cast<int32_t>(kObjectB)), 1, false},
                        {"an absent item", 492, IntArg(5), 2, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log_.clear();
    found_item_ = kObjectB;
    // The mode belongs to position 1, the answer of the find double, and is stored in the first
    // word of the array.
    PlantU32(kModes, c.mode);
    EXPECT_EQ(CallProcedure(c.index, kEditItems, {IntArg(static_cast<int32_t>(kGroup)), c.item}),
              AfterArgs(2));
    ASSERT_FALSE(log_.empty());
    // Two entries mean lookup and removal; one means that the procedure stopped after the lookup.
    EXPECT_EQ(log_.size(), c.removed ? 2u : 1u);
    if (c.removed) { EXPECT_EQ(log_.back(), "remove 1 1"); }
  }
  log_.clear();
  // Index 494 is not served: the group argument is consumed, the item argument isn't, and no
  // service runs.
  EXPECT_EQ(CallProcedure(494, kEditItems, {IntArg(static_cast<int32_t>(kGroup)), IntArg(1)}),
            AfterArgs(1));
  EXPECT_TRUE(log_.empty());
}

}  // namespace
