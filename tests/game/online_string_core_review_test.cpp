// Damaged records fed to the lists, the sequence-keyed maps, the token list and the argument
// splitter: links that cycle, children that point back at an ancestor, forged counts and
// lengths, null links. Every call returns, writes nothing outside the records it was given and
// leaves what it reports consistent.
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <vdkruntime/heap/allocation.h>

#include "game/online_string_core_fixture.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/lists/intrusive_list.h"
#include "online/core_runtime/locks/framework_lock.h"
#include "online/online_methods.h"
#include "online/strings/events/slot_registration.h"
#include "online/strings/text/argument_splitting.h"
#include "online/strings/text/framework_string.h"
#include "online/strings/containers/intrusive_list_ranges.h"
#include "online/strings/containers/key_orderings.h"
#include "online/strings/containers/sequence_map.h"
#include "online/strings/text/token_list.h"

namespace {

namespace core = tavo::online::core_runtime;
namespace str = tavo::online::strings;
using core::ListLinks;

// Lists: {head, tail, end, count}; elements of 16 bytes with next and prev in words 3 and 4.
constexpr uint32_t kList = 0x82600000;
constexpr uint32_t kOther = 0x82600010;
constexpr uint32_t kE1 = 0x82600100;
constexpr uint32_t kE2 = 0x82600110;
constexpr uint32_t kE3 = 0x82600120;
constexpr uint32_t kOutside = 0x82600130;

// Maps: {head, count}; nodes {left, parent, right, colour, is-nil, pad, key u16, pad, value}.
constexpr uint32_t kMap = 0x82600200;
constexpr uint32_t kHead = 0x82600300;
constexpr uint32_t kRoot = 0x82600400;
constexpr uint32_t kChild = 0x82600500;

constexpr uint32_t kText = 0x82600600;
constexpr uint32_t kTokens = 0x82600800;  // a TokenList (132 bytes)
constexpr uint32_t kVector = 0x82600A00;

constexpr uint32_t kHugeCount = 0xFFFFFFFF;
constexpr uint32_t kCategoryContainer = 7;

class OnlineStringCoreReviewTest : public OnlineStringCoreTest {
 protected:
  uint32_t Next(uint32_t e) { return ReadU32(e + 8); }
  uint32_t Prev(uint32_t e) { return ReadU32(e + 12); }

  // The list record and the four elements' links as given; each element's leading words marked.
  void PlantList(uint32_t list, uint32_t head, uint32_t tail, uint32_t count) {
    PlantU32(list, head);
    PlantU32(list + 4, tail);
    PlantU32(list + 8, 0);
    PlantU32(list + 12, count);
  }
  void PlantLinks(uint32_t e, uint32_t next, uint32_t prev) {
    PlantU32(e, 0xAAAA0000 + e);
    PlantU32(e + 4, 0xBBBB0000 + e);
    PlantU32(e + 8, next);
    PlantU32(e + 12, prev);
  }
  void ExpectMarked(uint32_t e) {
    EXPECT_EQ(ReadU32(e), 0xAAAA0000 + e);
    EXPECT_EQ(ReadU32(e + 4), 0xBBBB0000 + e);
  }

  // A head node, and a map record counting `count` nodes under the root `root` (the head for
  // none).
  void PlantMap(uint32_t root, uint32_t count) {
    PlantU32(kMap, kHead);
    PlantU32(kMap + 4, count);
    PlantNode(kHead, root, root, root, 1, 1, 0);
  }
  void PlantNode(uint32_t node, uint32_t left, uint32_t parent, uint32_t right, uint8_t colour,
                 uint8_t is_nil, uint16_t key) {
    PlantU32(node, left);
    PlantU32(node + 4, parent);
    PlantU32(node + 8, right);
    PlantU8(node + 12, colour);
    PlantU8(node + 13, is_nil);
    PlantU16(node + 16, key);
    PlantU32(node + 20, 0x1000u + key);
  }
};

// --- Lists -----------------------------------------------------------------------------------

struct FindCase {
  const char* what;
  uint32_t next1, next2, next3;  // the elements' next links
  uint32_t first, last, sought;
  uint32_t expected;
};

TEST_F(OnlineStringCoreReviewTest, FindOverLinksThatCycleEndsAtTheLastPosition) {
  const std::vector<FindCase> cases = {
      {"an element linked to itself", kE1, 0, 0, kE1, 0, kOutside, 0},
      {"three in a ring", kE2, kE3, kE1, kE1, 0, kOutside, 0},
      {"a ring found", kE2, kE3, kE1, kE1, 0, kE3, kE3},
      {"a ring that meets last", kE2, kE3, kE1, kE2, kE1, kOutside, kE1},
      {"a ring behind the first", kE2, kE3, kE2, kE1, 0, kOutside, 0},
      {"a ring and a foreign last", kE2, kE1, 0, kE1, kOutside, kE3, kOutside},
      {"no ring, not found", kE2, kE3, 0, kE1, 0, kOutside, 0},
  };
  for (const FindCase& c : cases) {
    SCOPED_TRACE(c.what);
    PlantLinks(kE1, c.next1, 0);
    PlantLinks(kE2, c.next2, 0);
    PlantLinks(kE3, c.next3, 0);
    EXPECT_EQ(str::IntrusiveListFind<ListLinks::kWords3And4>(c.first, c.last, c.sought),
              c.expected);
    for (uint32_t e : {kE1, kE2, kE3})
      ExpectMarked(e);
  }
}

struct MoveCase {
  const char* what;
  uint32_t next1, prev1, next2, prev2;
  uint32_t count;
  std::vector<uint32_t> moved;
};

TEST_F(OnlineStringCoreReviewTest, MovingADamagedListMovesEachElementOnce) {
  const std::vector<MoveCase> cases = {
      {"a ring of two under a huge count", kE2, kE2, kE1, kE1, kHugeCount, {kE1, kE2}},
      {"an element linked to itself", kE1, kE1, 0, 0, 5, {kE1}},
      {"a count below the links", kE2, 0, 0, kE1, 1, {kE1}},
      {"a sound pair", kE2, 0, 0, kE1, 2, {kE1, kE2}},
  };
  for (const MoveCase& c : cases) {
    SCOPED_TRACE(c.what);
    PlantLinks(kE1, c.next1, c.prev1);
    PlantLinks(kE2, c.next2, c.prev2);
    PlantList(kOther, kE1, kE2, c.count);
    // The destination holds one element already.
    PlantList(kList, 0, 0, 0);
    PlantLinks(kE3, 0, 0);
    core::IntrusiveListPushBack<ListLinks::kWords3And4>(kList, kE3);

    str::IntrusiveListMoveAll<ListLinks::kWords3And4>(kList, kOther);

    EXPECT_EQ(ReadU32(kOther), 0u);  // the source's head is its end
    std::vector<uint32_t> expected{kE3};
    expected.insert(expected.end(), c.moved.begin(), c.moved.end());
    // The destination is a sound list: linked both ways, its tail's next null, counted.
    EXPECT_EQ(ReadU32(kList), expected.front());
    EXPECT_EQ(ReadU32(kList + 4), expected.back());
    EXPECT_EQ(ReadU32(kList + 12), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(Next(expected[i]), i + 1 < expected.size() ? expected[i + 1] : 0u) << i;
      EXPECT_EQ(Prev(expected[i]), i > 0 ? expected[i - 1] : 0u) << i;
      ExpectMarked(expected[i]);
    }
  }
}

TEST_F(OnlineStringCoreReviewTest, ClearingARingUnderAHugeCountEnds) {
  // A ring linked both ways, head E1, tail E3, under a count that would take 2^32 steps.
  PlantLinks(kE1, kE2, kE3);
  PlantLinks(kE2, kE3, kE1);
  PlantLinks(kE3, kE1, kE2);
  PlantList(kList, kE1, kE3, kHugeCount);
  str::IntrusiveListClearB(kList);
  EXPECT_EQ(ReadU32(kList), 0u);  // empty: the head is the end
  for (uint32_t e : {kE1, kE2, kE3}) {
    EXPECT_EQ(Next(e), 0u);
    EXPECT_EQ(Prev(e), 0u);
    ExpectMarked(e);
  }
}

// --- Sequence-keyed maps ---------------------------------------------------------------------

struct TreeCase {
  const char* what;
  // The root's and the child's left and right links (0 stands for the head).
  uint32_t root_left, root_right, child_left, child_right;
  uint32_t count;
  uint16_t key;  // a key whose descent follows the cycle
};

TEST_F(OnlineStringCoreReviewTest, MapsWhoseLinksLeadBackEndTheirSearchesAndInsertNothing) {
  auto link = [](uint32_t l) { return l == 0 ? kHead : l; };
  const std::vector<TreeCase> cases = {
      {"a root that is its own left child", kRoot, 0, 0, 0, kHugeCount, 1},
      {"a root that is its own right child", 0, kRoot, 0, 0, kHugeCount, 30},
      {"a child whose left is the root", kChild, 0, kRoot, 0, kHugeCount, 1},
      {"a child whose right is the root", 0, kChild, 0, kRoot, kHugeCount, 30},
      {"a root that is its own child under a count of 1", kRoot, kRoot, 0, 0, 1, 1},
      {"the same, a larger key", kRoot, kRoot, 0, 0, 1, 30},
  };
  for (const TreeCase& c : cases) {
    SCOPED_TRACE(c.what);
    PlantMap(kRoot, c.count);
    PlantNode(kRoot, link(c.root_left), kHead, link(c.root_right), 1, 0, 10);
    PlantNode(kChild, link(c.child_left), kRoot, link(c.child_right), 0, 0,
              c.root_left == kChild ? 5 : 15);
    allocs_.clear();
    EXPECT_EQ(str::SequenceMapFind(kMap, c.key), kHead);
    EXPECT_EQ(str::SequenceMapSubscript(kMap, c.key), 0u);
    str::SequenceMapLowerBound(kMap, c.key);
    str::SequenceMapEqualRange(kMap, c.key);
    EXPECT_EQ(str::SequenceMapFind(kMap, 10), kRoot);
    EXPECT_EQ(str::SequenceMapSubscript(kMap, 10), kRoot + 20);
    EXPECT_TRUE(allocs_.empty());
    EXPECT_EQ(ReadU32(kMap + 4), c.count);
    EXPECT_EQ(ReadU32(kRoot), link(c.root_left));
    EXPECT_EQ(ReadU32(kRoot + 8), link(c.root_right));
    EXPECT_EQ(ReadU32(kChild), link(c.child_left));
    EXPECT_EQ(ReadU32(kChild + 8), link(c.child_right));
  }
}

TEST_F(OnlineStringCoreReviewTest, AMapCountedBelowItsNodesInsertsNothing) {
  // Root 10 with a right child 20, counted as empty: a search meets the root only, an insertion
  // would hang a node below a tree that says it has none.
  PlantMap(kRoot, 0);
  PlantNode(kRoot, kHead, kHead, kChild, 1, 0, 10);
  PlantNode(kChild, kHead, kRoot, kHead, 0, 0, 20);
  allocs_.clear();
  EXPECT_EQ(str::SequenceMapSubscript(kMap, 30), 0u);
  EXPECT_TRUE(allocs_.empty());
  EXPECT_EQ(ReadU32(kChild + 8), kHead);
  EXPECT_EQ(ReadU32(kMap + 4), 0u);
}

TEST_F(OnlineStringCoreReviewTest, AMapWithoutItsHeadNodeFindsNothingAndInsertsNothing) {
  // A destroyed map: head 0, whatever its count says.
  for (uint32_t count : {0u, 3u, kHugeCount}) {
    SCOPED_TRACE(count);
    PlantU32(kMap, 0);
    PlantU32(kMap + 4, count);
    allocs_.clear();
    EXPECT_EQ(str::SequenceMapFind(kMap, 7), 0u);
    EXPECT_EQ(str::SequenceMapSubscript(kMap, 7), 0u);
    EXPECT_EQ(str::SequenceMapLowerBound(kMap, 7), 0u);
    EXPECT_TRUE(allocs_.empty());
    EXPECT_EQ(ReadU32(kMap), 0u);
    EXPECT_EQ(ReadU32(kMap + 4), count);
  }
}

TEST_F(OnlineStringCoreReviewTest, NullLinksEndADescentAndReadAsBlackLeavesInAFixUp) {
  // Root 10 (black) whose right link is null; its left child 5 (red) has a null left link.
  PlantMap(kRoot, 2);
  PlantU32(kHead, kChild);  // the smallest
  PlantNode(kRoot, kChild, kHead, 0, 1, 0, 10);
  PlantNode(kChild, 0, kRoot, kHead, 0, 0, 5);
  allocs_.clear();
  // Descents that meet a null link: found nothing, inserted nothing.
  EXPECT_EQ(str::SequenceMapFind(kMap, 3), kHead);
  EXPECT_EQ(str::SequenceMapFind(kMap, 30), kHead);
  EXPECT_EQ(str::SequenceMapSubscript(kMap, 3), 0u);
  EXPECT_EQ(str::SequenceMapSubscript(kMap, 30), 0u);
  EXPECT_TRUE(allocs_.empty());
  EXPECT_EQ(str::SequenceMapFind(kMap, 5), kChild);
  // 7 goes right of 5; its fix-up reads the null uncle as a black leaf and rotates 7 to the root.
  const uint32_t value = str::SequenceMapSubscript(kMap, 7);
  ASSERT_NE(value, 0u);
  const uint32_t node = value - 20;
  EXPECT_EQ(ReadU16(node + 16), 7u);
  EXPECT_EQ(ReadU32(value), 0u);
  EXPECT_EQ(ReadU32(kMap + 4), 3u);
  EXPECT_EQ(ReadU32(kHead + 4), node);  // the root
  EXPECT_EQ(ReadU32(node), kChild);
  EXPECT_EQ(ReadU32(node + 8), kRoot);
  EXPECT_EQ(ReadU8(node + 12), 1u);
  EXPECT_EQ(ReadU32(kRoot), kHead);
  EXPECT_EQ(ReadU32(kRoot + 8), 0u);
  EXPECT_EQ(ReadU32(kChild), 0u);
  EXPECT_EQ(str::SequenceMapFind(kMap, 10), kRoot);
  core::FrameworkFree(core::CurrentFrameworkAllocator(), node, kCategoryContainer);
}

// --- Token list and argument splitting -------------------------------------------------------

TEST_F(OnlineStringCoreReviewTest, ATokenListWithAForgedCountTakesNothingAndReleasesNoGarbage) {
  for (uint32_t i = 0; i < 32; ++i)
    PlantU32(kTokens + 4 * i, 0);
  for (uint32_t count : {32u, 33u, kHugeCount}) {
    SCOPED_TRACE(count);
    PlantU32(kTokens + 128, count);
    PlantString(kText, "a b c");
    allocs_.clear();
    str::TokenListSplit(kTokens, kText, 0);
    PlantString(kText + 16, " ");
    str::TokenListSplit(kTokens, kText, kText + 16);
    EXPECT_TRUE(allocs_.empty());
    EXPECT_EQ(ReadU32(kTokens + 128), count);
    releases_.clear();
    str::TokenListDestroy(kTokens);  // every slot 0: nothing to release
    EXPECT_TRUE(releases_.empty());
    EXPECT_EQ(ReadU32(kTokens + 128), 0u);
  }
}

struct FillCase {
  const char* what;
  std::string text;
  int32_t length;
  uint32_t slots;
  uint32_t written;
};

TEST_F(OnlineStringCoreReviewTest, FillingWithForgedLengthsAndSlotsStaysInItsBounds) {
  const std::vector<FillCase> cases = {
      {"a negative length", "a b", -5, 4, 1},
      {"the most negative length", "a b", INT32_MIN, 4, 1},
      {"no slots", "a b", 3, 0, 0},
      {"fewer slots than arguments", "a b c d", 7, 2, 2},
      {"a length that stops inside a quote", "\"a b\" c", 3, 4, 1},
  };
  for (const FillCase& c : cases) {
    SCOPED_TRACE(c.what);
    PlantString(kText, c.text);
    for (uint32_t i = 0; i < 8; ++i)
      PlantU32(kVector + 4 * i, 0xCCCCCCCC);
    EXPECT_EQ(str::SplitArgumentsFill(kText, c.length, kVector, c.slots), c.written);
    for (uint32_t i = 0; i < 8; ++i) {
      const uint32_t slot = ReadU32(kVector + 4 * i);
      if (i >= c.written) {
        EXPECT_EQ(slot, 0xCCCCCCCCu) << i;
        continue;
      }
      ASSERT_NE(slot, 0u);
      EXPECT_TRUE(Terminated(slot));
      str::FreeStringBuffer(slot);
    }
  }
}

// --- Event object registration ---------------------------------------------------------------

TEST_F(OnlineStringCoreReviewTest, RegistrationHoldsTheObjectsLockWhileItTakesTheSlot) {
  // An event object of one slot whose key array is zero; no events (the reset finds none).
  constexpr uint32_t kObject = 0x82600C00;  // SlotEventTable (36 bytes)
  constexpr uint32_t kCell = 0x82600D00;
  constexpr uint32_t kKeys = 0x82600D10;
  core::CriticalSectionObjectInit(kObject, 0x40000000);
  PlantU32(kObject + 20, kCell);
  PlantU32(kCell, 0);
  PlantU32(kObject + 24, kKeys);
  PlantU32(kObject + 28, 0);
  PlantU16(kObject + 32, 1);
  PlantU32(kKeys, 0);
  const uint32_t section = ReadU32(kObject);
  ASSERT_NE(section, 0u);
  ASSERT_EQ(ReadU32(section + 16), 0xFFFFFFFFu);  // the lock count of a free section
  // The record's allocation is the one call out while the slot is being taken: it sees the
  // object's section entered.
  constexpr uint32_t kWatchHook =
      tavo::online::MethodRun(44, tavo::online::MethodGroup::kText).Address(61);
  std::vector<uint32_t> lock_counts;
  RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      kWatchHook, [&](uint32_t total, uint32_t, uint32_t, uint32_t, uint32_t) {
        lock_counts.push_back(ReadU32(section + 16));
        return vdk::crt::Malloc(total);
      });
  core::SetFrameworkAllocHook(kWatchHook);
  const uint32_t registration = str::EventObjectRegister(kObject, 0, 0);
  core::SetFrameworkAllocHook(kAllocHook);
  ASSERT_NE(registration, 0u);
  ASSERT_EQ(lock_counts.size(), 1u);
  EXPECT_NE(lock_counts[0], 0xFFFFFFFFu);            // held during the slot's taking
  EXPECT_EQ(ReadU32(section + 16), 0xFFFFFFFFu);     // and free again after
  EXPECT_EQ(ReadU32(kKeys), registration);
  core::FrameworkFree(core::CurrentFrameworkAllocator(), registration, 3);
  core::CriticalSectionRelease(kObject);
}

}  // namespace
