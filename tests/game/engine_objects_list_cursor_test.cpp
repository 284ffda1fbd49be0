// The list cursor component (kind 6): binding, counting, stepping with and without wrap mode,
// item and link-value reads, the kind functions and the list holder. Cursor: +0 list, +4
// position, +8 wrap byte. Script list: +0 first node, +8 count; node: +0 next, +0x0C value.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/objects/objects_component_api.h"
#include "engine_objects_component_fixture.h"
#include "script/typed_values/node_graphs_api.h"
#include "support/log_capture.h"

namespace tavo::engine::objects::test {
namespace {

using Cursor = vdk::GuestPtr<ListCursor>;

// The addresses below are the calls the cursor code makes out to other code. SetUp puts a double
// at each of them, so a test sees the calls and their order in log_ instead of their effects.
inline constexpr uint32_t kClearCursor = 0x82121158;
inline constexpr uint32_t kNewList = 0x82250560;
inline constexpr uint32_t kFreeList = 0x82251998;
inline constexpr uint32_t kFindLink = 0x82251ED8;
inline constexpr uint32_t kPushPhase = 0x82103898;
inline constexpr uint32_t kPopPhase = 0x82103440;

// Fixture for the cursor calls. The clear is a double here: a test that uses this class directly
// sees that a clear was asked for, but the cursor's fields stay as they were.
class ListCursorTest : public ComponentTest {
 protected:
  void SetUp() override {
    ComponentTest::SetUp();
    RegisterDouble<void(uint32_t)>(kClearCursor,
                                   [this](uint32_t c) { Note("clear cursor " + Hex(c)); });
    // Returns fresh memory of the size MakeList uses for a list, and logs its address so a test
    // can match the word stored by the caller with this call.
    RegisterDouble<uint32_t()>(kNewList, [this] {
      const uint32_t list = Allocate(20);
      Note("new list " + Hex(list));
      return list;
    });
    RegisterDouble<void(uint32_t)>(kFreeList, [this](uint32_t l) { Note("free list " + Hex(l)); });
    // The out word is written only on result 0. With link_result_ at -1 the caller gets a failure
    // and an untouched out word, so a 0 returned then has to come from the caller's own handling.
    RegisterDouble<int32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
        kFindLink, [this](uint32_t list, uint32_t a, uint32_t b, uint32_t out) {
          Note("find " + Hex(list) + " " + Hex(a) + " " + Hex(b));
          if (link_result_ == 0) PlantU32(out, link_value_);
          return link_result_;
        });
    RegisterDouble<void(uint32_t)>(kPushPhase, [this](uint32_t o) { Note("push " + Hex(o)); });
    RegisterDouble<void()>(kPopPhase, [this] { Note("pop"); });
  }

  // A list of the values in next-link order, and a cursor bound to it.
  uint32_t MakeList(const std::vector<uint32_t>& values) {
    // Nodes are appended, so the first value ends up at the head. Cursor indexes run the other
    // way: the last value given here is index 0.
    const uint32_t list = Allocate(20);
    uint32_t previous = 0;
    for (uint32_t value : values) {
      const uint32_t node = Allocate(16);
      PlantU32(node + 12, value);
      // A list keeps its first node at +0 and a node keeps its next at +0, so one write serves
      // both. For {10, 20} the first pass stores node 10 in the list, the second stores node 20 in
      // node 10.
      PlantU32(previous == 0 ? list : previous, node);
      previous = node;
    }
    // The count is a field of its own and is not derived from the chain, which lets tests
    // overwrite it with a number that disagrees with the nodes.
    PlantU32(list + 8, static_cast<uint32_t>(values.size()));
    return list;
  }
  // Nothing is checked here: tests plant positions outside the list on purpose, and -1 is stored
  // as 0xFFFFFFFF.
  Cursor MakeCursor(uint32_t list, uint8_t wrap, int32_t position) {
    const uint32_t cursor = Allocate(12);
    PlantU32(cursor, list);
    PlantU32(cursor + 4, static_cast<uint32_t>(position));
    PlantU8(cursor + 8, wrap);
    return Cursor(cursor);
  }

  // What the find double answers: its result, and the value it hands out when that result is 0.
  // Tests may change both between calls.
  int32_t link_result_ = 0;
  uint32_t link_value_ = 0;
};

TEST_F(ListCursorTest, NewCursorIsClearedThroughTheListReference) {
  EXPECT_EQ(kGetListCursorSize(), 12u);
  const uint32_t cursor = kNewListCursor().address();
  EXPECT_EQ(allocations_, (std::vector<std::pair<uint32_t, uint32_t>>{{12, 0}}));
  EXPECT_EQ(log_, (Log{"clear cursor " + Hex(cursor)}));
}

// The starting position 5 lies outside the two-item list, so the 0 read after binding must have
// been written by the bind. Binding the list already held must not free it, since the cursor goes
// on using it.
TEST_F(ListCursorTest, BindingReleasesAnotherListAndStartsAtZero) {
  const uint32_t first = MakeList({1, 2});
  const uint32_t second = MakeList({3});
  const Cursor cursor = MakeCursor(first, 0, 5);
  kBindListCursor(cursor, first, 1);  // the same list: position and wrap only
  EXPECT_TRUE(log_.empty());
  EXPECT_EQ(ReadU32(cursor.address() + 4), 0u);
  EXPECT_EQ(ReadU8(cursor.address() + 8), 1);
  kBindListCursor(cursor, second, 0);
  EXPECT_EQ(log_, (Log{"free list " + Hex(first)}));
  EXPECT_EQ(ReadU32(cursor.address()), second);
  // A null list is refused as a whole: the wrap argument 1 is not stored either, which the later
  // read of 0 at +8 shows. The log still holds one entry, so the second list was not freed.
  kBindListCursor(cursor, 0, 1);
  kBindListCursor(Cursor(0), first, 1);
  EXPECT_EQ(ReadU32(cursor.address()), second);
  EXPECT_EQ(ReadU8(cursor.address() + 8), 0);
  EXPECT_EQ(log_.size(), 1u);
}

TEST_F(ListCursorTest, CountAndCheck) {
  const Cursor bound = MakeCursor(MakeList({4, 5, 6}), 0, 0);
  const Cursor empty = MakeCursor(0, 0, -1);
  EXPECT_EQ(kGetCursorListCount(bound), 3);
  EXPECT_EQ(kCheckListCursor(bound), 0);
  // A cursor without a list and a null cursor give the same answers, and -1 keeps both apart from
  // a bound but empty list, whose count is 0.
  for (const Cursor& c : {empty, Cursor(0)}) {
    EXPECT_EQ(kGetCursorListCount(c), -1);
    EXPECT_EQ(kCheckListCursor(c), -1);
  }
}

TEST_F(ListCursorTest, SteppingWithAndWithoutWrap) {
  // Each case gives the start, the step, the value returned and the position stored afterwards.
  // The last two differ when a step without wrap is cut short.
  struct Case {
    uint8_t wrap;
    int32_t from, delta, result, position;
  };
  const uint32_t list = MakeList({10, 20, 30});
  // Without wrap, a step past either end stores the nearest end but returns -1: 2 + 1 gives
  // position 2 and result -1. With wrap the sum is taken modulo the count and made non-negative: 0
  // - 7 leaves remainder -1, plus 3 is 2, and 1 + 7 = 8 leaves 2.
  for (const Case& c : {Case{0, 2, 1, -1, 2}, Case{0, 2, -2, 0, 0}, Case{0, 0, -1, -1, 0},
                        Case{0, 1, 1, 2, 2}, Case{1, 2, 1, 0, 0}, Case{1, 0, -1, 2, 2},
                        Case{1, 0, -7, 2, 2}, Case{1, 1, 7, 2, 2}, Case{1, 0, 3, 0, 0}}) {
    SCOPED_TRACE(testing::Message() << int(c.wrap) << " " << c.from << " " << c.delta);
    const Cursor cursor = MakeCursor(list, c.wrap, c.from);
    EXPECT_EQ(kStepListCursor(cursor, c.delta), c.result);
    EXPECT_EQ(static_cast<int32_t>(ReadU32(cursor.address() + 4)), c.position);
  }
  EXPECT_EQ(kStepListCursor(MakeCursor(0, 1, 0), 1), -1);
  EXPECT_EQ(kStepListCursor(Cursor(0), 1), -1);
}

TEST_F(ListCursorTest, WrappedStepOverAnEmptyListTrapsAndKeepsThePosition) {
  // The capture is set up before the cursor calls so that the trap lines they log are collected.
  tavo::test::LogCapture capture;
  // Wrap mode divides by the count, which is 0 here. The calls still return: the step gives -1 and
  // leaves position 4 alone, the reads give 0.
  const Cursor cursor = MakeCursor(MakeList({}), 1, 4);
  EXPECT_EQ(kStepListCursor(cursor, 1), -1);
  EXPECT_EQ(ReadU32(cursor.address() + 4), 4u);
  EXPECT_EQ(kGetCursorLinkValue(cursor, 0), 0u);
  EXPECT_EQ(kGetCursorItem(cursor, 0), 0u);
  int traps = 0;
  for (const std::string& line : capture.Lines())
    if (line.find("tw/td trap hit (type 0)") != std::string::npos) ++traps;
  // The two traps are a total over the three calls above, so a change in how any of them handles a
  // zero count can alter this number.
  EXPECT_EQ(traps, 2);
}

// Index i is the node count - 1 - i links after the first. With three nodes, index 0 is two links
// on (30) and index 2 is the first node (10). Wrap brings -4 to 2 and so to 10; without wrap an
// index out of range reads as 0, the same as a null cursor.
TEST_F(ListCursorTest, ItemsCountFromTheLastNode) {
  const uint32_t list = MakeList({10, 20, 30});
  const Cursor plain = MakeCursor(list, 0, 0);
  const Cursor wrapping = MakeCursor(list, 1, 0);
  EXPECT_EQ(kGetCursorItem(plain, 0), 30u);
  EXPECT_EQ(kGetCursorItem(plain, 1), 20u);
  EXPECT_EQ(kGetCursorItem(plain, 2), 10u);
  EXPECT_EQ(kGetCursorItem(plain, 3), 0u);
  EXPECT_EQ(kGetCursorItem(plain, -1), 0u);
  EXPECT_EQ(kGetCursorItem(wrapping, -1), 10u);
  EXPECT_EQ(kGetCursorItem(wrapping, 3), 30u);
  EXPECT_EQ(kGetCursorItem(wrapping, -4), 10u);
  EXPECT_EQ(kGetCursorItem(Cursor(0), 0), 0u);
}

// The index is turned into a link count from the stored count, not from the real length. With
// count 5, index 3 is one link on (20) and index 4 is the first node (10), while index 0 needs
// four links and runs out of nodes, giving 0.
TEST_F(ListCursorTest, AListShorterThanItsCountNamesNoItem) {
  const uint32_t list = MakeList({10, 20});
  PlantU32(list + 8, 5);  // a count past the nodes
  EXPECT_EQ(kGetCursorItem(MakeCursor(list, 0, 0), 0), 0u);
  EXPECT_EQ(kGetCursorItem(MakeCursor(list, 0, 0), 3), 20u);
  EXPECT_EQ(kGetCursorItem(MakeCursor(list, 0, 0), 4), 10u);
}

TEST_F(ListCursorTest, LinkValuesBetweenConsecutiveItems) {
  const uint32_t list = MakeList({10, 20, 30});
  link_result_ = 0;
  link_value_ = 0x99;
  const Cursor plain = MakeCursor(list, 0, 0);
  EXPECT_EQ(kGetCursorLinkValue(plain, 0), 0x99u);
  // The item at the index comes first, then the one at the next index: 30 is 1E and 20 is 14. As
  // indexes run from the last node, this order is against the next links.
  EXPECT_EQ(log_, (Log{"find " + Hex(list) + " 1E 14"}));
  log_.clear();
  EXPECT_EQ(kGetCursorLinkValue(plain, 2), 0u);  // no item after the last without wrap
  EXPECT_EQ(kGetCursorLinkValue(plain, -1), 0u);
  EXPECT_EQ(kGetCursorLinkValue(plain, 3), 0u);
  // An index without an item, or without a following item, is settled before the lookup, so the
  // find double is not reached.
  EXPECT_TRUE(log_.empty());
  const Cursor wrapping = MakeCursor(list, 1, 0);
  EXPECT_EQ(kGetCursorLinkValue(wrapping, 2), 0x99u);
  EXPECT_EQ(kGetCursorLinkValue(wrapping, -1), 0x99u);
  // With wrap, index 2 (value 10, A) is followed by index 0 (value 30, 1E). Index -1 wraps to 2
  // and so asks for the same pair.
  EXPECT_EQ(log_, (Log{"find " + Hex(list) + " A 1E", "find " + Hex(list) + " A 1E"}));
  // link_value_ is still 0x99, so the 0 expected next shows that a failed lookup does not pass on
  // a value.
  link_result_ = -1;
  EXPECT_EQ(kGetCursorLinkValue(plain, 0), 0u);
  EXPECT_EQ(kGetCursorLinkValue(Cursor(0), 0), 0u);
}

// The object holds its cursor at +24. A second create reports error 13 and keeps the first cursor.
// Destroy and link each clear the cursor but leave the pointer in place, and reset does its clear
// between a push and a pop.
TEST_F(ListCursorTest, KindFunctions) {
  const uint32_t object = NewObject();
  const vdk::GuestPtr<GameObject> o(object);
  kCreateListCursorComponent(o);
  const uint32_t cursor = ReadU32(object + 24);
  ASSERT_NE(cursor, 0u);
  kCreateListCursorComponent(o);
  EXPECT_EQ(ReadU32(object + 24), cursor);
  kDestroyListCursorComponent(o);
  EXPECT_EQ(ReadU32(object + 24), cursor);
  kLinkListCursorFromTemplate(o, vdk::GuestPtr<GameObject>(NewObject()));
  kResetListCursorComponent(o, 9);
  const std::string c = "clear cursor " + Hex(cursor);
  EXPECT_EQ(log_, (Log{c, "clear 0", "error 13", c, c, "push " + Hex(object), c, "pop"}));

  log_.clear();
  const uint32_t bare = NewObject();
  // The pop must follow the push even when there is no cursor to clear, or the phase stack would
  // stay one deeper. A missing component reports 15, a null object 14.
  kResetListCursorComponent(vdk::GuestPtr<GameObject>(bare), 0);
  kDestroyListCursorComponent(vdk::GuestPtr<GameObject>(0));
  EXPECT_EQ(log_, (Log{"push " + Hex(bare), "clear 0", "error 15", "pop", "clear 0", "error 14"}));
}

TEST_F(ListCursorTest, ListHolder) {
  EXPECT_EQ(kGetListHolderSize(), 12u);
  const uint32_t holder = Allocate(12);
  // A nonzero byte is planted first, so the 0 read later shows that the init wrote it.
  PlantU8(holder + 8, 7);
  kInitListHolder(vdk::GuestPtr<ListHolder>(holder));
  ASSERT_EQ(log_.size(), 1u);
  const uint32_t list = ReadU32(holder);
  EXPECT_EQ(log_[0], "new list " + Hex(list));
  EXPECT_EQ(ReadU32(holder + 4), 0xCDCDCDCDu);
  EXPECT_EQ(ReadU8(holder + 8), 0);
  // No list is planted at this address. The test only needs the same word back from +0 and from
  // the getter.
  kSetListHolderList(vdk::GuestPtr<ListHolder>(holder), 0x82345670);
  kSetListHolderFlag(vdk::GuestPtr<ListHolder>(holder), 3);
  EXPECT_EQ(ReadU32(holder), 0x82345670u);
  EXPECT_EQ(ReadU8(holder + 8), 3);
  EXPECT_EQ(kGetListHolderList(vdk::GuestPtr<ListHolder>(holder)), 0x82345670u);
}

}  // namespace
}  // namespace tavo::engine::objects::test

namespace tavo::engine::objects::test {
namespace {

// The script list reference operations (cursor: +0 list, +4 position, +8 wrap byte; list: +0
// first node, +8 count; node: +0 next, +12 value). The cursor's clear is the real one here.
class ListReferenceTest : public ListCursorTest {
 protected:
  void SetUp() override {
    // The parent must run first, because it registers the clear double that the loop then
    // replaces. In the other order the double would win.
    ListCursorTest::SetUp();
    for (const vdk::PPCFuncMapping& m : vdk::guest::Registry::Global().BuildMappings()) {
      // An entry with a null host function ends the table.
      if (m.host == nullptr) break;
      if (m.guest == kClearCursor) RegisterRaw(kClearCursor, m.host);
    }
  }
};

TEST_F(ListReferenceTest, ClearReleasesTheListAndResetsTheReference) {
  const Cursor c = MakeCursor(MakeList({1, 2}), 1, 1);
  const uint32_t list = ReadU32(c.address());
  kClearListCursor(c);
  EXPECT_EQ(log_, (Log{"free list " + Hex(list)}));
  EXPECT_EQ(ReadU32(c.address()), 0u);
  EXPECT_EQ(ReadU32(c.address() + 4), 0xFFFFFFFFu);
  EXPECT_EQ(ReadU8(c.address() + 8), 0);
  log_.clear();
  // With no list there is nothing to free, but position and wrap byte are still reset. A null
  // cursor is ignored.
  const Cursor empty = MakeCursor(0, 1, 3);
  kClearListCursor(empty);
  kClearListCursor(Cursor(0));
  EXPECT_TRUE(log_.empty());
  EXPECT_EQ(ReadU32(empty.address() + 4), 0xFFFFFFFFu);
  EXPECT_EQ(ReadU8(empty.address() + 8), 0);
}

TEST_F(ListReferenceTest, PositionLastIndexAndNormalisedSet) {
  EXPECT_EQ(kGetCursorPosition(Cursor(0)), -1);
  EXPECT_EQ(kGetCursorLastIndex(Cursor(0)), -1);
  EXPECT_EQ(kSetCursorPosition(Cursor(0), 3), -1);
  // Without a list the getter answers -1 whatever the position field holds, here 5, and the setter
  // leaves that field untouched.
  const Cursor none = MakeCursor(0, 0, 5);
  EXPECT_EQ(kGetCursorPosition(none), -1);
  EXPECT_EQ(kSetCursorPosition(none, 3), -1);
  EXPECT_EQ(ReadU32(none.address() + 4), 5u);  // nothing stored

  struct Case {
    uint32_t count;
    uint8_t wrap;
    int32_t index, expected;
  };
  // With wrap the index is reduced modulo the count: 7 becomes 2, -1 becomes 4, -5 becomes 0.
  // Without wrap it is held to the ends: 7 becomes 4, -3 becomes 0. An empty list stores 0
  // although its last index is -1, so a stored position does not prove that an item exists.
  for (const Case& c : {Case{5, 1, 7, 2}, Case{5, 1, -1, 4}, Case{5, 1, -5, 0}, Case{5, 1, 3, 3},
                        Case{5, 0, 7, 4}, Case{5, 0, -3, 0}, Case{5, 0, 2, 2}, Case{0, 0, 4, 0}}) {
    const Cursor cursor = MakeCursor(MakeList(std::vector<uint32_t>(c.count, 9)), c.wrap, 1);
    EXPECT_EQ(kGetCursorLastIndex(cursor), static_cast<int32_t>(c.count) - 1);
    EXPECT_EQ(kSetCursorPosition(cursor, c.index), c.expected) << c.index;
    EXPECT_EQ(static_cast<int32_t>(ReadU32(cursor.address() + 4)), c.expected);
    EXPECT_EQ(kGetCursorPosition(cursor), c.expected);
  }
}

TEST_F(ListReferenceTest, FindCountsFromTheLastNode) {
  // C is the first of three nodes, so its index is 3 - 1 - 0 = 2, the numbering the item reads
  // use. A value not in the list and a cursor without a list both give -1.
  const Cursor c = MakeCursor(MakeList({0xC, 0xB, 0xA}), 0, 0);
  EXPECT_EQ(kFindCursorItem(c, 0xC), 2);
  EXPECT_EQ(kFindCursorItem(c, 0xB), 1);
  EXPECT_EQ(kFindCursorItem(c, 0xA), 0);
  EXPECT_EQ(kFindCursorItem(c, 0xD), -1);
  EXPECT_EQ(kFindCursorItem(MakeCursor(0, 0, 0), 0xC), -1);
  // A count shorter than the chain: the walk stops at the count.
  PlantU32(ReadU32(c.address()) + 8, 2);
  EXPECT_EQ(kFindCursorItem(c, 0xA), -1);
}

TEST_F(ListReferenceTest, LinkOperationsBetweenAnIndexAndTheNext) {
  std::vector<std::string> calls;
  // The result 5 is neither success nor -1, so seeing it again from the cursor call shows that the
  // graph's answer is passed through. The doubles hold the test's locals by reference and are
  // valid only while this test runs.
  RegisterDouble(
      script::typed_values::kChangeEdgeFlagsByKeys,
      [&](script::typed_values::GraphRef, uint32_t a, uint32_t b, uint32_t mask, uint32_t op) {
        calls.push_back("flags " + Hex(a) + " " + Hex(b) + " " + Hex(mask) + " " + Hex(op));
        return 5;
      });
  RegisterDouble(script::typed_values::kSetEdgeWeightByKeys,
                 [&](script::typed_values::GraphRef, uint32_t a, uint32_t b, uint32_t weight) {
                   calls.push_back("set " + Hex(a) + " " + Hex(b) + " " + Hex(weight));
                   return 0;
                 });
  // Read by the double at each call, so setting it later in the test turns the following weight
  // reads into failures.
  int32_t weight_result = 0;
  RegisterDouble(
      script::typed_values::kGetEdgeWeightByKeys,
      [&](script::typed_values::GraphRef, uint32_t a, uint32_t b, vdk::GuestPtr<vdk::be_u32> out) {
        calls.push_back("get " + Hex(a) + " " + Hex(b));
        if (weight_result == 0) *out = 0x77;
        return weight_result;
      });
  // Values from the first node C, B, A: index 0 is A, 1 is B, 2 is C.
  const Cursor clamped = MakeCursor(MakeList({0xC, 0xB, 0xA}), 0, 0);
  const Cursor wrapped = MakeCursor(MakeList({0xC, 0xB, 0xA}), 1, 0);
  EXPECT_EQ(kChangeCursorLinkFlags(clamped, 0, 0x10, 2), 5);
  EXPECT_EQ(kSetCursorLinkWeight(clamped, 1, 0x99), 0);
  EXPECT_EQ(kGetCursorLinkWeight(clamped, 0), 0x77u);
  EXPECT_EQ(calls, (std::vector<std::string>{"flags A B 10 2", "set B C 99", "get A B"}));
  calls.clear();
  // The last index: no next item without wrap; the first item with it.
  EXPECT_EQ(kGetCursorLinkWeight(clamped, 2), 0u);
  // A missing next item makes the set and flag calls return -1, while the weight read returns 0,
  // which a caller cannot tell from a stored weight of 0.
  EXPECT_EQ(kSetCursorLinkWeight(clamped, 2, 1), -1);
  EXPECT_EQ(kChangeCursorLinkFlags(clamped, -1, 1, 1), -1);
  EXPECT_EQ(kChangeCursorLinkFlags(clamped, 3, 1, 1), -1);
  EXPECT_TRUE(calls.empty());
  // Index 2 is C and its next wraps round to index 0, A. Index -1 becomes 2 and names the same
  // pair.
  EXPECT_EQ(kGetCursorLinkWeight(wrapped, 2), 0x77u);
  EXPECT_EQ(kChangeCursorLinkFlags(wrapped, -1, 1, 3), 5);
  EXPECT_EQ(calls, (std::vector<std::string>{"get C A", "flags C A 1 3"}));
  weight_result = -1;
  EXPECT_EQ(kGetCursorLinkWeight(clamped, 0), 0u);
  EXPECT_EQ(kGetCursorLinkWeight(Cursor(0), 0), 0u);
  EXPECT_EQ(kSetCursorLinkWeight(MakeCursor(0, 0, 0), 0, 1), -1);
}

TEST_F(ListReferenceTest, ObjectResetChecksThenClears) {
  const uint32_t object = NewObject();
  const Cursor c = MakeCursor(MakeList({1}), 1, 0);
  const uint32_t list = ReadU32(c.address());
  PlantU32(object + 24, c.address());
  // Called by address with the cursor at +24 of the object. Unlike the component reset tested
  // earlier, the log shows no push or pop around the clear.
  vdk::guest::Call<void(uint32_t)>(0x82121878, object);
  EXPECT_EQ(log_, (Log{"free list " + Hex(list)}));
  EXPECT_EQ(ReadU32(c.address() + 4), 0xFFFFFFFFu);
  log_.clear();
  PlantU32(object + 24, 0);
  // An object without a cursor reports error 15 and a null object error 14, each preceded by a
  // clear of the error state.
  vdk::guest::Call<void(uint32_t)>(0x82121878, object);
  vdk::guest::Call<void(uint32_t)>(0x82121878, 0u);
  EXPECT_EQ(log_, (Log{"clear 0", "error 15", "clear 0", "error 14"}));
}

}  // namespace
}  // namespace tavo::engine::objects::test
