// Script lists: append, insert, read, search and removal, the set operations, the object-key
// searches and filters, lists filled from object queries, and the filter and sort by a per-item
// expression; malformed lists (a count past the room, no item array) stay inside their arrays.
#include <algorithm>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "script_interpreter_fixture.h"

namespace tavo::test::script {
namespace {

namespace interp = tavo::script::interpreter;

inline constexpr uint32_t kList = 0x82960000;
inline constexpr uint32_t kItems = 0x82960100;
inline constexpr uint32_t kListB = 0x82960010;
inline constexpr uint32_t kItemsB = 0x82960200;
inline constexpr uint32_t kListD = 0x82960020;
inline constexpr uint32_t kItemsD = 0x82960300;
inline constexpr uint32_t kWorkBuffer = 0x82961000;
inline constexpr uint32_t kScratchArray = 0x82C7F320;
inline constexpr uint32_t kEngineAlloc = 0x82189610;
inline constexpr uint32_t kEngineFree = 0x82189958;
inline constexpr uint32_t kQueryA = 0x8212D9D8;
inline constexpr uint32_t kQueryB = 0x8212E110;
inline constexpr uint32_t kQueryC = 0x8212DF68;
inline constexpr uint32_t kSortLowBound = 0x820093B8;
inline constexpr uint32_t kSortHighBound = 0x820092CC;
inline constexpr uint32_t kSentinel = 0x5E5E5E5E;
inline constexpr uint32_t kItemHandles = 0x82980000;

class ScriptListsTest : public ScriptInterpreterTest {
 protected:
  void SetUp() override {
    ScriptInterpreterTest::SetUp();
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(kEngineAlloc, [this](uint32_t size, uint32_t c) {
      allocs_.push_back({size, c});
      return alloc_answer_;
    });
    RegisterDouble<void(uint32_t, uint32_t)>(kEngineFree, [this](uint32_t word, uint32_t c) {
      frees_.push_back({ReadU32(word), c});
      PlantU32(word, 0);
    });
  }

  // A list header at list with its item array at items (capacity words, then a sentinel); both
  // are live list records, as their maker adds them.
  void PlantList(uint32_t list, uint32_t items, uint8_t capacity,
                 const std::vector<uint32_t>& values, int count = -1) {
    engine::objects::AddLiveRecord(engine::objects::LiveKind::kList, list, 8);
    if (capacity != 0) {
      engine::objects::AddLiveRecord(engine::objects::LiveKind::kList, items, 4u * capacity);
    }
    PlantU8(list, static_cast<uint8_t>(count < 0 ? values.size() : count));
    PlantU8(list + 1, capacity);
    PlantU16(list + 2, 0);
    PlantU32(list + 4, items);
    for (uint32_t i = 0; i < capacity; ++i)
      PlantU32(items + 4 * i, 0);
    for (size_t i = 0; i < values.size(); ++i)
      PlantU32(items + 4 * static_cast<uint32_t>(i), values[i]);
    PlantU32(items + 4u * capacity, kSentinel);
  }
  std::vector<uint32_t> ListItems(uint32_t list) const {
    std::vector<uint32_t> out;
    const uint32_t items = ReadU32(list + 4);
    for (uint32_t i = 0; i < ReadU8(list); ++i)
      out.push_back(ReadU32(items + 4 * i));
    return out;
  }

  // Node type 2's handler: a double that answers key_of_[owner] (as an integer, or as a float for
  // owners in float_keys_) and the next node.
  void PlantKeyNode() {
    const uint32_t handler = NextDoubleAddress();
    RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t)>(
        handler, [this](uint32_t owner, uint32_t node, uint32_t result) {
          owners_.push_back(owner);
          const auto f = float_keys_.find(owner);
          if (f != float_keys_.end()) {
            PlantFloat(result, f->second);
            PlantU32(result + 12, 8);
          } else {
            PlantU32(result, key_of_[owner]);
            PlantU32(result + 12, 6);
          }
          return node + 8;
        });
    PlantNodeHandler(2, handler);
  }
  // Node 0: the key expression (type 2, depth 1) with a child; node 2 a sibling; node 3 the end.
  uint32_t PlantKeyScript() {
    ScriptNodes nodes;
    nodes.Add(2, 0, 1);
    nodes.Add(kTypeInteger, 5, 2);
    nodes.Add(kTypeInteger, 6, 1);
    nodes.Add(kTypeEnd, 0, 0);
    return PlantScript(kNodes, nodes);
  }

  // List item n of the filter and sort tests: a live handle (its object word 0), as the items
  // that run a test or key expression as their owner must be.
  uint32_t Item(uint32_t n) {
    const uint32_t handle = kItemHandles + 0x80 * n;
    engine::objects::AddLiveRecord(engine::objects::LiveKind::kHandle, handle, 128);
    return handle;
  }

  std::vector<std::pair<uint32_t, uint32_t>> allocs_;
  std::vector<std::pair<uint32_t, uint32_t>> frees_;
  uint32_t alloc_answer_ = kWorkBuffer;
  std::map<uint32_t, uint32_t> key_of_;
  std::map<uint32_t, float> float_keys_;
  std::vector<uint32_t> owners_;
};

using Items = std::vector<uint32_t>;

TEST_F(ScriptListsTest, AppendAndInsertStoreInOrderAndAFullListReportsFourteen) {
  PlantList(kList, kItems, 3, {0xA, 0xB});
  interp::kAppendListItem(kList, 0xC);
  EXPECT_EQ(ListItems(kList), (Items{0xA, 0xB, 0xC}));
  interp::kAppendListItem(kList, 0xD);
  EXPECT_EQ(ListItems(kList), (Items{0xA, 0xB, 0xC}));
  EXPECT_EQ(ReadU32(kItems + 12), kSentinel);
  EXPECT_EQ(errors(), (std::vector<uint16_t>{14}));

  const struct {
    uint8_t position;
    Items expected;
  } inserts[] = {
      {0, {0x1, 0xA, 0xB}}, {1, {0xA, 0x1, 0xB}}, {2, {0xA, 0xB, 0x1}}, {200, {0xA, 0xB, 0x1}}};
  for (const auto& c : inserts) {
    PlantList(kList, kItems, 3, {0xA, 0xB});
    interp::kInsertListItem(kList, 0x1, c.position);
    EXPECT_EQ(ListItems(kList), c.expected) << int{c.position};
  }
  PlantList(kList, kItems, 2, {0xA, 0xB});
  interp::kInsertListItem(kList, 0x1, 0);
  EXPECT_EQ(ListItems(kList), (Items{0xA, 0xB}));
  EXPECT_EQ(errors(), (std::vector<uint16_t>{14, 14}));
}

// A list the script forged: a header in memory no list record holds, or a header inside variable
// storage whose item array is the procedure table's slot for procedure 100. Every service
// refuses it (script error 76) and writes nothing.
TEST_F(ScriptListsTest, AForgedListIsRefusedAndNothingIsWritten) {
  constexpr uint32_t kTarget = 0x828398E8 + 800;
  constexpr uint32_t kForged = 0x82968000;   // no record of the game
  constexpr uint32_t kStorage = 0x82969000;  // a live storage block
  engine::objects::AddLiveRecord(engine::objects::LiveKind::kStorageBlock, kStorage, 0x40);
  for (const uint32_t list : {kForged, kStorage + 0x10}) {
    SCOPED_TRACE(list);
    PlantU8(list, 0);
    PlantU8(list + 1, 4);
    PlantU16(list + 2, 0);
    PlantU32(list + 4, kTarget);
    PlantU32(kTarget, 0x82240100);
    const size_t before = errors().size();
    interp::kAppendListItem(list, 0x12345678);
    interp::kInsertListItem(list, 0x12345678, 0);
    EXPECT_EQ(ReadU32(kTarget), 0x82240100u);
    EXPECT_EQ(ReadU8(list), 0u);
    const std::vector<uint16_t> raised(errors().begin() + static_cast<std::ptrdiff_t>(before),
                                       errors().end());
    EXPECT_EQ(std::count(raised.begin(), raised.end(), uint16_t{76}), 2);
  }
  // The same header with its items inside the storage is a list of the game's.
  PlantU32(kStorage + 0x14, kStorage + 0x20);
  interp::kAppendListItem(kStorage + 0x10, 0x12345678);
  EXPECT_EQ(ReadU8(kStorage + 0x10), 1u);
  EXPECT_EQ(ReadU32(kStorage + 0x20), 0x12345678u);
}

TEST_F(ScriptListsTest, GetListItemReadsCountedItemsAndTheLastByIndex255) {
  PlantList(kList, kItems, 4, {0xA, 0xB, 0xC});
  PlantU32(kItems + 12, 0xEEEE);  // past the count: not an item
  const struct {
    uint8_t index;
    uint32_t expected;
  } cases[] = {{0, 0xA}, {2, 0xC}, {3, 0}, {254, 0}, {255, 0xC}};
  for (const auto& c : cases)
    EXPECT_EQ(interp::kGetListItem(kList, c.index), c.expected) << int{c.index};
  PlantList(kList, kItems, 4, {});
  EXPECT_EQ(interp::kGetListItem(kList, 0), 0u);
  EXPECT_EQ(interp::kGetListItem(kList, 255), 0u);
  EXPECT_TRUE(errors().empty());
}

TEST_F(ScriptListsTest, RemovalsByIndexAndByValue) {
  const struct {
    uint8_t index;
    Items expected;
    bool error;
  } cases[] = {{0, {0xB, 0xC}, false},
               {1, {0xA, 0xC}, false},
               {255, {0xA, 0xB}, false},
               {3, {0xA, 0xB, 0xC}, true},
               {254, {0xA, 0xB, 0xC}, true}};
  size_t expected_errors = 0;
  for (const auto& c : cases) {
    PlantList(kList, kItems, 4, {0xA, 0xB, 0xC});
    interp::kRemoveListItemAt(kList, c.index);
    EXPECT_EQ(ListItems(kList), c.expected) << int{c.index};
    if (c.error) ++expected_errors;
    EXPECT_EQ(errors().size(), expected_errors);
  }
  PlantList(kList, kItems, 4, {});
  interp::kRemoveListItemAt(kList, 255);
  EXPECT_EQ(errors().back(), 16);
  EXPECT_EQ(ReadU8(kList), 0);

  PlantList(kList, kItems, 4, {0xA, 0xB, 0xA});
  EXPECT_EQ(interp::kListContains(kList, 0xB), 1u);
  EXPECT_EQ(interp::kListContains(kList, 0xF), 0u);
  EXPECT_EQ(interp::kRemoveListValue(kList, 0xA), 1u);
  EXPECT_EQ(ListItems(kList), (Items{0xB, 0xA}));
  EXPECT_EQ(interp::kRemoveListValue(kList, 0xF), 0u);
  EXPECT_EQ(ListItems(kList), (Items{0xB, 0xA}));
}

TEST_F(ScriptListsTest, SetOperationsAppendToTheDestinationWithoutEmptyingIt) {
  PlantList(kListD, kItemsD, 8, {});
  PlantList(kList, kItems, 4, {0xA, 0xB});
  PlantList(kListB, kItemsB, 4, {0xB, 0xC});
  interp::kUniteLists(kListD, kList, kListB);
  EXPECT_EQ(ListItems(kListD), (Items{0xA, 0xB, 0xC}));

  PlantList(kListD, kItemsD, 8, {0x9});
  PlantList(kList, kItems, 4, {0xA, 0xB, 0xC});
  PlantList(kListB, kItemsB, 4, {0xB, 0xC, 0xD});
  interp::kIntersectLists(kListD, kList, kListB);
  EXPECT_EQ(ListItems(kListD), (Items{0x9, 0xB, 0xC}));

  PlantList(kListD, kItemsD, 8, {});
  interp::kSubtractLists(kListD, kList, kListB);
  EXPECT_EQ(ListItems(kListD), (Items{0xA}));

  // Merge compares with the destination's items counted at the start only.
  PlantList(kListD, kItemsD, 8, {0x7});
  PlantList(kList, kItems, 4, {0x5, 0x5, 0x7});
  interp::kMergeListInto(kListD, kList);
  EXPECT_EQ(ListItems(kListD), (Items{0x7, 0x5, 0x5}));
  EXPECT_TRUE(errors().empty());

  // A destination that fills up reports each item it cannot take.
  PlantList(kListD, kItemsD, 1, {});
  PlantList(kList, kItems, 4, {0xA, 0xB, 0xC});
  PlantList(kListB, kItemsB, 4, {});
  interp::kUniteLists(kListD, kList, kListB);
  EXPECT_EQ(ListItems(kListD), (Items{0xA}));
  EXPECT_EQ(errors(), (std::vector<uint16_t>{14, 14}));
  EXPECT_EQ(ReadU32(kItemsD + 4), kSentinel);
}

TEST_F(ScriptListsTest, MalformedListsStayInsideTheirItemArrays) {
  // A count past the capacity reads as a full list (capacity items) and is reported.
  PlantList(kList, kItems, 2, {0xA, 0xB}, 200);
  EXPECT_EQ(interp::kGetListItem(kList, 5), 0u);
  EXPECT_EQ(interp::kGetListItem(kList, 255), 0xBu);
  EXPECT_EQ(interp::kListContains(kList, kSentinel), 0u);
  interp::kAppendListItem(kList, 0xC);
  interp::kInsertListItem(kList, 0xC, 100);
  EXPECT_EQ(ReadU32(kItems + 8), kSentinel);
  EXPECT_EQ(errors(), (std::vector<uint16_t>{16, 16, 16, 16, 14, 16, 14}));

  // No list and no item array are empty lists without room.
  PlantU8(kList, 0);
  PlantU8(kList + 1, 4);
  PlantU32(kList + 4, 0);
  interp::kAppendListItem(kList, 0xC);
  interp::kAppendListItem(0, 0xC);
  interp::kRemoveListItemAt(0, 0);
  EXPECT_EQ(interp::kGetListItem(0, 255), 0u);
  EXPECT_EQ(ReadU8(kList), 0);
  EXPECT_EQ(errors().size(), 10u);
  EXPECT_EQ(errors().back(), 16);
}

TEST_F(ScriptListsTest, MalformedListsFilterAndSortOnlyTheItemsTheirArrayHolds) {
  const uint32_t a = Item(1), b = Item(2);
  PlantKeyNode();
  const uint32_t expression = PlantKeyScript();
  key_of_ = {{a, 0}, {b, 3}};
  PlantList(kList, kItems, 2, {a, b}, 200);
  interp::kFilterListByTest(kList, 1, expression);
  EXPECT_EQ(owners_, (Items{a, b}));
  EXPECT_EQ(ListItems(kList), (Items{a, b}));
  EXPECT_EQ(ReadU32(kItems + 8), kSentinel);

  owners_.clear();
  PlantList(kList, kItems, 2, {a, b}, 200);
  PlantFloat(kSortLowBound, -1.0e30f);
  interp::kSortListByKey(kList, 200, 0, expression);
  EXPECT_EQ(owners_, (Items{a, b}));
  EXPECT_EQ(ListItems(kList), (Items{b, a}));
  EXPECT_EQ(allocs_, (std::vector<std::pair<uint32_t, uint32_t>>{{8, 1}}));
  EXPECT_EQ(ReadU32(kItems + 8), kSentinel);
  EXPECT_EQ(errors(), (std::vector<uint16_t>{16, 16}));
}

// Object handles with their key chains, live records as the object layer makes them: handle +4
// the game object; object +12 the script slot, whose +0 is the holder, whose +0 is the holder
// key; object +0 the record whose +20 is the type key.
class ScriptListObjectsTest : public ScriptListsTest {
 protected:
  static constexpr uint32_t kHandles = 0x82970000;

  // live false: the same chain laid out by a script, no record of the game.
  uint32_t PlantObject(int n, uint32_t holder_key, uint32_t type_key, bool slot = true,
                       bool live = true) {
    const uint32_t base = kHandles + 0x100 * static_cast<uint32_t>(n);
    const uint32_t handle = base, object = base + 0x10, slot_record = base + 0x40,
                   holder = base + 0x50, type_record = base + 0x60;
    PlantU32(handle + 4, object);
    PlantU32(object + 0, type_record);
    PlantU32(object + 12, slot ? slot_record : 0);
    PlantU32(slot_record, holder);
    PlantU32(holder, holder_key);
    PlantU32(type_record + 20, type_key);
    if (!live) return handle;
    engine::objects::AddLiveRecord(engine::objects::LiveKind::kHandle, handle, 128);
    engine::objects::AddLiveRecord(engine::objects::LiveKind::kGameObject, object, 44);
    return handle;
  }
};

TEST_F(ScriptListObjectsTest, KeySearchesAndFiltersKeepOrderAndSkipBrokenChains) {
  const uint32_t a = PlantObject(0, 0x11, 0x21);
  const uint32_t b = PlantObject(1, 0x12, 0x22);
  const uint32_t c = PlantObject(2, 0x11, 0x22);
  const uint32_t no_slot = PlantObject(3, 0x11, 0x21, false);
  PlantList(kList, kItems, 6, {a, b, c, no_slot});
  EXPECT_EQ(interp::kListHasObjectWithHolderKey(kList, 0x12), 1u);
  EXPECT_EQ(interp::kListHasObjectWithHolderKey(kList, 0x13), 0u);
  EXPECT_EQ(interp::kListHasObjectWithTypeKey(kList, 0x22), 1u);
  EXPECT_EQ(interp::kListHasObjectWithTypeKey(kList, 0x23), 0u);

  interp::kKeepListObjectsWithTypeKey(kList, 0x21);
  EXPECT_EQ(ListItems(kList), (Items{a, no_slot}));
  EXPECT_EQ(allocs_, (std::vector<std::pair<uint32_t, uint32_t>>{{16, 1}}));
  EXPECT_EQ(frees_, (std::vector<std::pair<uint32_t, uint32_t>>{{kWorkBuffer, 1}}));

  // The holder form drops an object without a script slot and stops at an item of 0.
  PlantList(kList, kItems, 6, {a, no_slot, c, 0, a});
  interp::kKeepListObjectsWithHolderKey(kList, 0x11);
  EXPECT_EQ(ListItems(kList), (Items{a, c}));

  // Without a work buffer the kept items are gathered in place.
  alloc_answer_ = 0;
  PlantList(kList, kItems, 6, {a, b, c});
  interp::kKeepListObjectsWithTypeKey(kList, 0x22);
  EXPECT_EQ(ListItems(kList), (Items{b, c}));
  EXPECT_EQ(frees_.size(), 2u);

  // An empty list keeps nothing and asks for no work buffer (a request of 0 bytes is fatal).
  alloc_answer_ = kWorkBuffer;
  const size_t asked = allocs_.size();
  PlantList(kList, kItems, 6, {});
  interp::kKeepListObjectsWithTypeKey(kList, 0x21);
  interp::kKeepListObjectsWithHolderKey(kList, 0x11);
  EXPECT_TRUE(ListItems(kList).empty());
  EXPECT_EQ(allocs_.size(), asked);
  EXPECT_EQ(frees_.size(), 2u);
  EXPECT_TRUE(errors().empty());
}

// A word a script wrote into a list where no live handle is: the key searches find no key in
// it, and a test or key expression that would run with it as the owner (its variables walked as
// the running object's own) runs without one, reported.
TEST_F(ScriptListObjectsTest, AForgedItemIsNeitherSearchedNorRunAsTheOwner) {
  const uint32_t live = PlantObject(0, 0x11, 0x21);
  const uint32_t forged = PlantObject(1, 0x12, 0x22, true, false);
  PlantList(kList, kItems, 4, {forged, live});
  EXPECT_EQ(interp::kListHasObjectWithHolderKey(kList, 0x12), 0u);
  EXPECT_EQ(interp::kListHasObjectWithTypeKey(kList, 0x22), 0u);
  EXPECT_EQ(interp::kListHasObjectWithHolderKey(kList, 0x11), 1u);
  interp::kKeepListObjectsWithTypeKey(kList, 0x22);
  EXPECT_TRUE(ListItems(kList).empty());
  EXPECT_TRUE(errors().empty());

  PlantKeyNode();
  const uint32_t expression = PlantKeyScript();
  key_of_ = {{0, 7}, {live, 1}};
  PlantList(kList, kItems, 4, {forged, live});
  interp::kFilterListByTest(kList, 1, expression);
  EXPECT_EQ(owners_, (Items{0, live}));
  EXPECT_EQ(ListItems(kList), (Items{forged}));
  PlantList(kList, kItems, 4, {live, forged});
  PlantFloat(kSortLowBound, -1.0e30f);
  owners_.clear();
  interp::kSortListByKey(kList, 2, 0, expression);
  EXPECT_EQ(owners_, (Items{live, 0}));
  EXPECT_EQ(errors(), (std::vector<uint16_t>{76, 76}));
}

TEST_F(ScriptListsTest, QueriesFillTheEmptiedListWithinItsRoom) {
  std::vector<uint32_t> answer = {0x100, 0x200, 0x300};
  uint16_t claimed = 3;
  std::vector<uint32_t> rooms;
  auto write = [&](uint32_t array, uint32_t count_word) {
    rooms.push_back(ReadU16(count_word));
    for (size_t i = 0; i < answer.size(); ++i)
      PlantU32(array + 4 * static_cast<uint32_t>(i), answer[i]);
    PlantU16(count_word, claimed);
  };
  std::vector<std::vector<uint32_t>> calls;
  RegisterDouble<void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      kQueryA, [&](uint32_t owner, uint32_t mode, uint32_t selector, uint32_t array, uint32_t cw) {
        calls.push_back({owner, mode, selector, array});
        write(array, cw);
      });
  RegisterDouble<void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      kQueryB, [&](uint32_t owner, uint32_t mode, uint32_t selector, uint32_t array, uint32_t cw,
                   uint32_t second) {
        calls.push_back({owner, mode, selector, array, second});
        write(array, cw);
      });
  RegisterDouble<void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      kQueryC, [&](uint32_t owner, uint32_t a, uint32_t b, uint32_t array, uint32_t cw) {
        calls.push_back({owner, a, b, array});
        write(array, cw);
      });

  PlantList(kList, kItems, 5, {0x9, 0x9});
  interp::kFillListFromQueryA(kList, kOwner, 3, 0x1207);
  EXPECT_EQ(ListItems(kList), (Items{0x100, 0x200, 0x300}));
  PlantList(kList, kItems, 5, {0x9});
  interp::kFillListFromQueryB(kList, kOwner, 4, 0x0105, 0x77);
  EXPECT_EQ(ListItems(kList), (Items{0x100, 0x200, 0x300}));
  PlantList(kList, kItems, 5, {});
  interp::kFillListFromQueryC(kList, kOwner, 0x12345, 0x6789A);
  EXPECT_EQ(ListItems(kList), (Items{0x100, 0x200, 0x300}));
  EXPECT_EQ(calls, (std::vector<std::vector<uint32_t>>{{kOwner, 3, 0x07, kScratchArray},
                                                       {kOwner, 4, 0x05, kScratchArray, 0x77},
                                                       {kOwner, 0x12345, 0x6789A, kScratchArray}}));
  EXPECT_EQ(rooms, (std::vector<uint32_t>{5, 5, 5}));

  // A query that claims more than the room it was given: only the room is appended.
  claimed = 300;
  PlantList(kList, kItems, 2, {});
  interp::kFillListFromQueryA(kList, kOwner, 0, 0);
  EXPECT_EQ(ListItems(kList), (Items{0x100, 0x200}));
  EXPECT_EQ(ReadU32(kItems + 8), kSentinel);
  EXPECT_TRUE(errors().empty());

  claimed = 1;
  EXPECT_EQ(interp::kAnyObjectFromQueryA(kOwner, 1, 2), 1u);
  claimed = 0;
  EXPECT_EQ(interp::kAnyObjectFromQueryB(kOwner, 1, 2, 3), 0u);
  EXPECT_EQ(rooms.back(), 1u);
}

TEST_F(ScriptListsTest, FilterEvaluatesTheTestPerItemAsOwnerAndKeepsInOrder) {
  const uint32_t a = Item(1), b = Item(2), c = Item(3), d = Item(4);
  PlantKeyNode();
  const uint32_t test = PlantKeyScript();
  key_of_ = {{a, 1}, {b, 0}, {c, 0x101}, {d, 2}};
  PlantList(kList, kItems, 4, {a, b, c, d});
  EXPECT_EQ(interp::kFilterListByTest(kList, 1, test), test + 8);
  EXPECT_EQ(owners_, (Items{a, b, c, d}));
  EXPECT_EQ(ListItems(kList), (Items{b, d}));  // low bytes 0 and 2 differ from 1

  PlantList(kList, kItems, 4, {a, b, c});
  interp::kFilterListByTest(kList, 0, test);
  EXPECT_EQ(ListItems(kList), (Items{a, c}));

  owners_.clear();
  PlantList(kList, kItems, 4, {});
  EXPECT_EQ(interp::kFilterListByTest(kList, 0, test), test + 16);  // after the subtree
  EXPECT_TRUE(owners_.empty());
}

TEST_F(ScriptListsTest, SortKeepsTheLargestOrSmallestKeysInOrder) {
  const uint32_t a = Item(1), b = Item(2), c = Item(3), d = Item(4);
  PlantKeyNode();
  const uint32_t key = PlantKeyScript();
  PlantFloat(kSortLowBound, -1.0e30f);
  PlantFloat(kSortHighBound, 1.0e30f);
  key_of_ = {{a, 3}, {b, 7}, {d, static_cast<uint32_t>(-4)}};
  float_keys_ = {{c, 5.5f}};
  const struct {
    uint8_t keep;
    uint8_t order;
    Items expected;
  } cases[] = {
      {2, 0, {b, c}}, {4, 0, {b, c, a, d}}, {3, 1, {d, a, c}},
      {1, 9, {d}},    {9, 1, {d, a, c, b}}, {0, 0, {}},
  };
  for (const auto& row : cases) {
    allocs_.clear();
    frees_.clear();
    PlantList(kList, kItems, 4, {a, b, c, d});
    EXPECT_EQ(interp::kSortListByKey(kList, row.keep, row.order, key), key + 8);
    EXPECT_EQ(ListItems(kList), row.expected) << int{row.keep} << " " << int{row.order};
    EXPECT_EQ(allocs_, (std::vector<std::pair<uint32_t, uint32_t>>{{16, 1}}));
    EXPECT_EQ(frees_, (std::vector<std::pair<uint32_t, uint32_t>>{{kWorkBuffer, 1}}));
  }
  // Equal keys: the first wins; a key no better than the bound moves nothing.
  key_of_ = {{a, 2}, {b, 2}};
  PlantList(kList, kItems, 4, {a, b});
  interp::kSortListByKey(kList, 1, 0, key);
  EXPECT_EQ(ListItems(kList), (Items{a}));
  PlantFloat(kSortLowBound, 10.0f);
  PlantList(kList, kItems, 4, {a, b});
  interp::kSortListByKey(kList, 2, 0, key);
  EXPECT_EQ(ListItems(kList), (Items{a, b}));

  owners_.clear();
  PlantList(kList, kItems, 4, {});
  EXPECT_EQ(interp::kSortListByKey(kList, 2, 0, key), key + 16);
  EXPECT_TRUE(owners_.empty());
  EXPECT_TRUE(errors().empty());
}

}  // namespace
}  // namespace tavo::test::script
