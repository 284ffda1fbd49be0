// Object removal, script control and list editing procedures, run from assembled nodes through
// the image's procedure table. Records at literal offsets:
//   handle: +0 type word (2), +4 game object, +8 first child, +20 next sibling; game object: +0
//   model record (+20 the type key), +4 state record (+12 the handle), +8 motion cell, +12 the
//   script-side record (+0 the variable holder, whose +0 is the holder key); path slots: count
//   0x82B3CAA4, table 0x82C7FBE0 of 1364-byte slots (+0 owner handle, +1284 points in use);
//   script list: +0 count byte, +1 capacity byte, +4 item array; object tree root word 0x82C07D80.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "script_builtins_call_fixture.h"

namespace {

using tavo::test::script::ArgNode;
using tavo::test::script::BuiltinCallTest;
using tavo::test::script::IntArg;
using tavo::test::script::kHolder;
using tavo::test::script::kInstance;
using tavo::test::script::kNodes;
using tavo::test::script::kObject;
using tavo::test::script::kOwner;
using tavo::test::script::kProcedureStatusByte;
using tavo::test::script::kSequenceCell;
using tavo::test::script::kState;
using tavo::test::script::kTypeOperator;
using tavo::test::script::kTypeVariable;
using tavo::test::script::ObjectArg;

constexpr uint32_t kRemoveObjectProcedures = 0x82244370;
constexpr uint32_t kScriptControlProcedures = 0x82244260;
constexpr uint32_t kListProcedures = 0x82244AE8;

constexpr uint32_t kSlotCount = 0x82B3CAA4;
constexpr uint32_t kSlotTable = 0x82C7FBE0;
constexpr uint32_t kSlotSize = 1364;
constexpr uint32_t kLoopDepth = 0x82B3CAAC;
constexpr uint32_t kSharedWord = 0x8283951C;
constexpr uint32_t kTreeRoot = 0x82C07D80;

// Objects: handle at kObjects + 0x400 * i, its game object +0x100, state +0x200, model +0x300.
constexpr uint32_t kObjects = 0x82970000;
constexpr uint32_t Handle(uint32_t i) {
  return kObjects + 0x400 * i;
}
constexpr uint32_t GameObject(uint32_t i) {
  return Handle(i) + 0x100;
}
constexpr uint32_t kList = 0x82980000;
constexpr uint32_t kItems = 0x82980100;

class RemovalAndListTest : public BuiltinCallTest {
 protected:
  void SetUp() override {
    BuiltinCallTest::SetUp();
    PlantU32(kOwner, 2);
    for (uint32_t i = 0; i < 8; ++i)
      PlantObject(i, 0x100 + i);
    RegisterDouble<void(uint32_t)>(0x8223FF28, [this](uint32_t slot) { resets_.push_back(slot); });
    RegisterDouble<void(uint32_t)>(0x82126C30,
                                   [this](uint32_t object) { destroyed_.push_back(object); });
  }
  // Object i with type key `key` and holder key `key` + 0x1000.
  void PlantObject(uint32_t i, uint32_t key) {
    const uint32_t h = Handle(i);
    PlantU32(h, 2);
    PlantU32(h + 4, GameObject(i));
    LiveObject(h, GameObject(i));
    PlantU32(GameObject(i), h + 0x300);       // model record
    PlantU32(GameObject(i) + 4, h + 0x200);   // state record
    PlantU32(GameObject(i) + 12, h + 0x380);  // script-side record: +0 the holder
    PlantU32(h + 0x200 + 12, h);              // the state record's handle
    PlantU32(h + 0x300 + 20, key);            // type key
    PlantU32(h + 0x380, h + 0x390);           // holder
    PlantU32(h + 0x390, key + 0x1000);        // holder key
  }
  void PlantSlot(uint32_t slot, uint32_t owner, uint32_t points) {
    PlantU32(kSlotTable + kSlotSize * slot, owner);
    PlantU32(kSlotTable + kSlotSize * slot + 1284, points);
  }
  void PlantList(std::vector<uint32_t> items, uint8_t capacity) {
    // A list record of the game's, header and item array.
    tavo::engine::objects::AddLiveRecord(tavo::engine::objects::LiveKind::kList, kList, 8);
    if (capacity != 0) {
      tavo::engine::objects::AddLiveRecord(tavo::engine::objects::LiveKind::kList, kItems,
                                           4u * capacity);
    }
    PlantU8(kList, static_cast<uint8_t>(items.size()));
    PlantU8(kList + 1, capacity);
    PlantU32(kList + 4, kItems);
    for (size_t i = 0; i < items.size(); ++i)
      PlantU32(kItems + 4 * static_cast<uint32_t>(i), items[i]);
  }
  std::vector<uint32_t> ListItems() const {
    std::vector<uint32_t> items;
    for (uint32_t i = 0; i < ReadU8(kList); ++i)
      items.push_back(ReadU32(kItems + 4 * i));
    return items;
  }
  uint32_t List(uint32_t index, std::initializer_list<ArgNode> rest) {
    std::vector<ArgNode> args{IntArg(static_cast<int32_t>(kList))};
    args.insert(args.end(), rest);
    switch (args.size()) {
      case 1:
        return CallProcedure(index, kListProcedures, {args[0]});
      case 2:
        return CallProcedure(index, kListProcedures, {args[0], args[1]});
      case 3:
        return CallProcedure(index, kListProcedures, {args[0], args[1], args[2]});
      default:
        return CallProcedure(index, kListProcedures, {args[0], args[1], args[2], args[3]});
    }
  }

  std::vector<uint32_t> resets_;
  std::vector<uint32_t> destroyed_;
};

// ---- Removal

TEST_F(RemovalAndListTest, RemovingAnObjectResetsEveryPathSlotThatRefersToIt) {
  PlantU32(kSlotCount, 5);
  PlantSlot(0, Handle(1), 3);
  PlantSlot(1, Handle(1), 0);  // no points in use: skipped
  PlantSlot(2, Handle(1), 1);
  PlantSlot(3, Handle(2), 4);
  PlantSlot(4, Handle(1), 2);
  EXPECT_EQ(CallProcedure(150, kRemoveObjectProcedures, {ObjectArg(GameObject(1))}), AfterArgs(1));
  EXPECT_EQ(resets_, (std::vector<uint32_t>{0, 2, 4}));
  EXPECT_EQ(destroyed_, (std::vector<uint32_t>{GameObject(1)}));
  EXPECT_EQ(ReadU8(kProcedureStatusByte), 0);
}

TEST_F(RemovalAndListTest, ASlotCountPastTheTableScansOnlyItsTenSlots) {
  PlantU32(kSlotCount, 500);
  PlantSlot(9, Handle(1), 1);
  PlantSlot(10, Handle(1), 1);  // past the table
  CallProcedure(150, kRemoveObjectProcedures, {ObjectArg(GameObject(1))});
  EXPECT_EQ(resets_, (std::vector<uint32_t>{9}));
}

TEST_F(RemovalAndListTest, RemovingTheOwnersOwnObjectStopsItsScript) {
  PlantU32(kSlotCount, 0);
  CallProcedure(150, kRemoveObjectProcedures, {ObjectArg(kObject)});
  EXPECT_EQ(destroyed_, (std::vector<uint32_t>{kObject}));
  EXPECT_EQ(ReadU8(kProcedureStatusByte), 3);
}

TEST_F(RemovalAndListTest, RemovalThroughAVariableClearsThatVariable) {
  struct Case {
    const char* name;
    bool operand;  // another object's variable, named by an object operand
    uint32_t loaded;
    uint32_t held;  // the game object the variable holds
  };
  const Case cases[] = {{"the owner's variable", false, 1, GameObject(3)},
                        {"another object's variable", true, 1, GameObject(3)},
                        {"an empty variable", false, 0, GameObject(3)},
                        {"a variable that holds no object", false, 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    destroyed_.clear();
    std::vector<std::string> stores;
    uint32_t holder_seen = 0;
    RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x822682C8, [&](uint32_t number, uint32_t, uint32_t holder, uint32_t value) {
          holder_seen = holder;
          PlantU32(value, c.held);
          PlantU32(value + 12, 11);
          return number == 3 ? c.loaded : 0u;
        });
    RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x822687A0, [&](uint32_t number, uint32_t, uint32_t holder, uint32_t value) {
          stores.push_back(std::to_string(number) + " " + std::to_string(holder) + " " +
                           std::to_string(ReadU32(value)));
          return 1u;
        });
    RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t)>(
        0x822665C8, [&](uint32_t, uint32_t node, uint32_t word) {
          EXPECT_EQ(node, kNodes + 16);  // the operand after the operator node
          PlantU32(word, Handle(5));
          return kNodes + 24;  // the variable node
        });
    uint32_t next = 0;
    uint32_t holder = kHolder;
    if (c.operand) {
      next = CallProcedure(151, kRemoveObjectProcedures,
                           {{kTypeOperator, 0}, {1, 0}, {kTypeVariable, 3}});
      holder = Handle(5) + 0x390;
    } else {
      next = CallProcedure(151, kRemoveObjectProcedures, {{kTypeVariable, 0x103}});
    }
    EXPECT_EQ(next, c.operand ? AfterArgs(3) : AfterArgs(1));
    EXPECT_EQ(holder_seen, holder);
    if (c.loaded == 1) {
      // No object (0) is no object to remove: nothing is destroyed.
      EXPECT_EQ(destroyed_, c.held != 0 ? std::vector<uint32_t>{c.held} : std::vector<uint32_t>{});
      EXPECT_EQ(stores, (std::vector<std::string>{"3 " + std::to_string(holder) + " 0"}));
    } else {
      EXPECT_TRUE(destroyed_.empty());
      EXPECT_TRUE(stores.empty());
    }
  }
}

TEST_F(RemovalAndListTest, ScriptControlRestartsTheLevelAndRebindsTheMotion) {
  int restarts = 0;
  std::vector<std::pair<uint32_t, uint32_t>> rebinds;
  RegisterDouble<void()>(0x82126C90, [&] { ++restarts; });
  RegisterDouble<uint32_t(uint32_t)>(0x82132ED0, [](uint32_t) { return 0x1234u; });
  RegisterDouble<void(uint32_t, uint32_t)>(
      0x821AE3D0, [&](uint32_t r, uint32_t s) { rebinds.emplace_back(r, s); });
  EXPECT_EQ(CallProcedure(92, kScriptControlProcedures, {IntArg(1)}), AfterArgs(0));
  EXPECT_EQ(restarts, 1);
  PlantU32(kObject + 8, 0);  // no motion cell: nothing
  CallProcedure(93, kScriptControlProcedures, {});
  PlantU32(kObject + 8, 0x82985000);
  PlantU32(0x82985000, 0x82985100);
  CallProcedure(93, kScriptControlProcedures, {});
  EXPECT_EQ(rebinds, (std::vector<std::pair<uint32_t, uint32_t>>{{0x82985100, 0x1234}}));
  PlantU32(kSharedWord, 99);
  CallProcedure(95, kScriptControlProcedures, {});
  EXPECT_EQ(ReadU32(kSharedWord), 0u);
}

TEST_F(RemovalAndListTest, RestartingTheOwnSequenceGoesBackToItsFirstNode) {
  PlantInstance({}, kNodes + 0x400);
  PlantU32(kInstance + 4, kNodes + 0x480);  // somewhere in the sequence
  PlantU32(kLoopDepth, 3);
  std::vector<uint32_t> cleared;
  RegisterDouble<void(uint32_t)>(0x82267DA0,
                                 [&](uint32_t instance) { cleared.push_back(instance); });
  EXPECT_EQ(CallProcedure(94, kScriptControlProcedures, {}), AfterArgs(0));
  EXPECT_EQ(cleared, (std::vector<uint32_t>{kInstance}));
  EXPECT_EQ(ReadU32(kInstance + 4), kNodes + 0x400);
  EXPECT_EQ(ReadU32(kLoopDepth), 0u);
  EXPECT_EQ(ReadU8(kProcedureStatusByte), 11);
  PlantU32(kState + 260, 0);  // no sequence
  CallProcedure(94, kScriptControlProcedures, {});
  EXPECT_EQ(ReadU32(kInstance + 4), 0u);
  (void)kSequenceCell;
}

// ---- Lists

TEST_F(RemovalAndListTest, ObjectsAreAppendedInsertedAndRemovedAsTheirHandles) {
  PlantList({}, 4);
  EXPECT_EQ(List(27, {ObjectArg(GameObject(1))}), AfterArgs(2));
  List(28, {ObjectArg(GameObject(2)), IntArg(0)});
  EXPECT_EQ(ListItems(), (std::vector<uint32_t>{Handle(2), Handle(1)}));
  List(30, {ObjectArg(GameObject(1))});
  EXPECT_EQ(ListItems(), (std::vector<uint32_t>{Handle(2)}));
  List(29, {IntArg(0)});
  EXPECT_TRUE(ListItems().empty());
  EXPECT_EQ(List(40, {IntArg(5)}), AfterArgs(1));  // not served: only the list is evaluated
}

TEST_F(RemovalAndListTest, CollectingFillsTheListInPreOrderUntilItIsFull) {
  // Root 0 with children 1 (match), 2 (no; children 3 and 4, both match), 5 and 6 (match).
  PlantU32(kTreeRoot, Handle(0));
  const auto link = [this](uint32_t parent, std::vector<uint32_t> children) {
    PlantU32(Handle(parent) + 8, Handle(children[0]));
    for (size_t i = 0; i + 1 < children.size(); ++i)
      PlantU32(Handle(children[i]) + 20, Handle(children[i + 1]));
  };
  link(0, {1, 2, 5, 6});
  link(2, {3, 4});
  for (uint32_t i : {1u, 3u, 4u, 5u, 6u})
    PlantObject(i, 0x77);
  PlantList({Handle(7), Handle(7)}, 3);
  EXPECT_EQ(List(36, {IntArg(0x77)}), AfterArgs(2));
  EXPECT_EQ(ListItems(), (std::vector<uint32_t>{Handle(1), Handle(3), Handle(4)}));
  // The walk stops at the full list: no append is tried on it, so no full-list error.
  EXPECT_TRUE(errors().empty());
  PlantList({Handle(7)}, 8);
  List(37, {IntArg(0x1077)});  // the holder key
  EXPECT_EQ(ListItems(),
            (std::vector<uint32_t>{Handle(1), Handle(3), Handle(4), Handle(5), Handle(6)}));
  PlantList({Handle(7)}, 8);
  List(36, {IntArg(0x55)});  // none matches: the list is still emptied first
  EXPECT_TRUE(ListItems().empty());
}

TEST_F(RemovalAndListTest, ACyclicTreeStopsTheCollector) {
  PlantU32(kTreeRoot, Handle(0));
  PlantU32(Handle(0) + 8, Handle(1));
  PlantU32(Handle(1) + 20, Handle(1));  // its own next sibling
  PlantU32(Handle(1) + 8, Handle(0));   // and its parent as its child
  PlantList({}, 8);
  List(36, {IntArg(0x9999)});
  EXPECT_TRUE(ListItems().empty());
}

TEST_F(RemovalAndListTest, RemovalScansKeepThePositionAfterARemoval) {
  PlantObject(1, 0x66);
  PlantObject(2, 0x66);
  PlantList({Handle(1), Handle(2), Handle(3)}, 4);
  List(38, {IntArg(0x66)});
  EXPECT_EQ(ListItems(), (std::vector<uint32_t>{Handle(3)}));
  PlantList({Handle(3), Handle(1)}, 4);
  List(39, {IntArg(0x1066)});
  EXPECT_EQ(ListItems(), (std::vector<uint32_t>{Handle(3)}));
}

TEST_F(RemovalAndListTest, ARemovalScanOverAFullListOfNoMatchEnds) {
  PlantList(std::vector<uint32_t>(255, Handle(3)), 255);
  List(38, {IntArg(0x66)});
  EXPECT_EQ(ReadU8(kList), 255);
}

TEST_F(RemovalAndListTest, FilterAndSortHandTheirExpressionNodesOn) {
  std::vector<std::string> calls;
  RegisterDouble<uint32_t(uint32_t, uint8_t, uint32_t)>(
      0x82265FD8, [&](uint32_t list, uint8_t expected, uint32_t test) {
        calls.push_back("filter " + std::to_string(list == kList) + " " + std::to_string(expected) +
                        " " + std::to_string(test == AfterArgs(1)));
        return 0x12340u;
      });
  RegisterDouble<uint32_t(uint32_t, uint8_t, uint8_t, uint32_t)>(
      0x82266088, [&](uint32_t list, uint8_t keep, uint8_t order, uint32_t key) {
        calls.push_back("sort " + std::to_string(list == kList) + " " + std::to_string(keep) + " " +
                        std::to_string(order) + " " + std::to_string(key == AfterArgs(3)));
        return 0x56780u;
      });
  PlantList({}, 4);
  EXPECT_EQ(List(31, {IntArg(1)}), 0x12340u);
  EXPECT_EQ(List(32, {IntArg(1)}), 0x12340u);
  EXPECT_EQ(List(33, {IntArg(0x102), IntArg(-1), IntArg(1)}), 0x56780u);
  EXPECT_EQ(calls, (std::vector<std::string>{"filter 1 0 1", "filter 1 1 1", "sort 1 2 255 1"}));
}

TEST_F(RemovalAndListTest, AListArgumentOfZeroIsReportedAndItsArgumentsSkipped) {
  EXPECT_EQ(CallProcedure(36, kListProcedures, {IntArg(0), IntArg(5)}), AfterArgs(2));
  EXPECT_EQ(errors(), (std::vector<uint16_t>{16}));
}

// The collectors empty the list before they walk: a list word that names no list the game made
// (a procedure's handler slot, whose first byte a count of 0 would clear) is refused (76) before
// anything is written, and the key is not evaluated.
TEST_F(RemovalAndListTest, ACollectorRefusesAForgedListBeforeWritingIt) {
  PlantHandlerSlot();
  for (const uint32_t index : {36u, 37u}) {
    SCOPED_TRACE(index);
    ExpectRefusedUnwritten(kForgedHandlerSlot, [&] {
      EXPECT_EQ(CallProcedure(index, kListProcedures,
                              {IntArg(static_cast<int32_t>(kForgedHandlerSlot)), IntArg(0x77)}),
                AfterArgs(2));
    });
  }
}

}  // namespace
