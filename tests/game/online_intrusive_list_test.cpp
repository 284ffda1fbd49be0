// The intrusive list: erase, push and pop at both ends, the link step, the bounded walk and the
// range operations (erase range, find, move all, clear) at each link-pair place, on lists planted
// in guest memory.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_fixture.h"
#include "online/core_runtime/lists/intrusive_list.h"
#include "online/strings/containers/intrusive_list_ranges.h"

namespace {

namespace core = tavo::online::core_runtime;
namespace strings = tavo::online::strings;
using core::ListLinks;

constexpr uint32_t kList = 0x82600000;
constexpr uint32_t kOtherList = 0x82600020;
// Elements of 32 bytes from here; element i at kElements + 32 i.
constexpr uint32_t kElements = 0x82600100;
constexpr uint32_t kElementSize = 32;

constexpr uint32_t Element(uint32_t i) {
  return kElements + i * kElementSize;
}

template <ListLinks kLinks>
struct LinksAt {
  static constexpr ListLinks kValue = kLinks;
  static constexpr uint32_t kNext = static_cast<uint32_t>(kLinks);
  static constexpr uint32_t kPrev = kNext + 4;
};

template <typename Links>
class IntrusiveListTest : public OnlineTest {
 protected:
  static constexpr ListLinks kLinks = Links::kValue;

  uint32_t Next(uint32_t element) { return ReadU32(element + Links::kNext); }
  uint32_t Prev(uint32_t element) { return ReadU32(element + Links::kPrev); }

  // An empty list record (all four words zero) and elements with null links and a marker
  // word everywhere else, so a write outside the links shows.
  void SetUp() override {
    OnlineTest::SetUp();
    Plant();
  }

  void Plant() {
    for (uint32_t word = 0; word < 4; ++word) {
      PlantU32(kList + 4 * word, 0);
      PlantU32(kOtherList + 4 * word, 0);
    }
    for (uint32_t i = 0; i < 8; ++i) {
      for (uint32_t word = 0; word < kElementSize / 4; ++word) {
        PlantU32(Element(i) + 4 * word, 0xA5A5A5A5);
      }
      PlantU32(Element(i) + Links::kNext, 0);
      PlantU32(Element(i) + Links::kPrev, 0);
    }
  }

  void PushAll(uint32_t list, std::initializer_list<uint32_t> indexes) {
    for (uint32_t i : indexes)
      core::IntrusiveListPushBack<kLinks>(list, Element(i));
  }

  // Checks the list holds exactly these elements, linked both ways, with the rules kept.
  void ExpectList(uint32_t list, std::vector<uint32_t> indexes) {
    SCOPED_TRACE(::testing::Message() << "list at " << std::hex << list);
    EXPECT_EQ(ReadU32(list + 12), indexes.size());
    EXPECT_EQ(ReadU32(list + 8), 0u);  // the end position never changes
    if (indexes.empty()) {
      EXPECT_EQ(ReadU32(list), 0u);
      EXPECT_EQ(ReadU32(list + 4), 0u);
      return;
    }
    EXPECT_EQ(ReadU32(list), Element(indexes.front()));
    EXPECT_EQ(ReadU32(list + 4), Element(indexes.back()));
    for (size_t k = 0; k < indexes.size(); ++k) {
      const uint32_t e = Element(indexes[k]);
      EXPECT_EQ(Next(e), k + 1 < indexes.size() ? Element(indexes[k + 1]) : 0u) << k;
      EXPECT_EQ(Prev(e), k > 0 ? Element(indexes[k - 1]) : 0u) << k;
    }
  }

  void ExpectUnlinked(uint32_t i) {
    EXPECT_EQ(Next(Element(i)), 0u) << i;
    EXPECT_EQ(Prev(Element(i)), 0u) << i;
  }

  // No word outside the links of any element was written.
  void ExpectMarkersKept() {
    for (uint32_t i = 0; i < 8; ++i) {
      for (uint32_t word = 0; word < kElementSize / 4; ++word) {
        const uint32_t offset = 4 * word;
        if (offset == Links::kNext || offset == Links::kPrev) continue;
        EXPECT_EQ(ReadU32(Element(i) + offset), 0xA5A5A5A5u) << i << " +" << offset;
      }
    }
  }
};

using LinkPlaces =
    ::testing::Types<LinksAt<ListLinks::kWords1And2>, LinksAt<ListLinks::kWords2And3>,
                     LinksAt<ListLinks::kWords3And4>>;
TYPED_TEST_SUITE(IntrusiveListTest, LinkPlaces);

TYPED_TEST(IntrusiveListTest, PushingAtTheBackKeepsTheOrderAndAtTheFrontReversesIt) {
  constexpr ListLinks kPlace = TestFixture::kLinks;
  core::IntrusiveListPushBack<kPlace>(kList, Element(0));
  this->ExpectList(kList, {0});
  this->PushAll(kList, {1, 2});
  this->ExpectList(kList, {0, 1, 2});

  core::IntrusiveListPushFront<kPlace>(kOtherList, Element(3));
  this->ExpectList(kOtherList, {3});
  core::IntrusiveListPushFront<kPlace>(kOtherList, Element(4));
  core::IntrusiveListPushFront<kPlace>(kOtherList, Element(5));
  this->ExpectList(kOtherList, {5, 4, 3});
  this->ExpectMarkersKept();
}

TYPED_TEST(IntrusiveListTest, AppendIsThePushAtTheBack) {
  core::IntrusiveListAppend<TestFixture::kLinks>(kList, Element(0));
  core::IntrusiveListAppend<TestFixture::kLinks>(kList, Element(1));
  this->ExpectList(kList, {0, 1});
}

TYPED_TEST(IntrusiveListTest, ErasingAnyElementRelinksItsNeighboursAndClearsItsLinks) {
  constexpr ListLinks kPlace = TestFixture::kLinks;
  struct Case {
    uint32_t erased;
    std::vector<uint32_t> left;
    uint32_t next;  // the element index yielded, 99 for the end position
  };
  const Case cases[] = {{0, {1, 2}, 1}, {1, {0, 2}, 2}, {2, {0, 1}, 99}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.erased);
    this->Plant();
    this->PushAll(kList, {0, 1, 2});
    const uint32_t next = core::IntrusiveListErase<kPlace>(kList, Element(c.erased));
    EXPECT_EQ(next, c.next == 99 ? 0u : Element(c.next));
    this->ExpectList(kList, c.left);
    this->ExpectUnlinked(c.erased);
    this->ExpectMarkersKept();
  }
}

TYPED_TEST(IntrusiveListTest, ErasingTheOnlyElementEmptiesTheListAndTheElementGoesElsewhere) {
  constexpr ListLinks kPlace = TestFixture::kLinks;
  this->PushAll(kList, {0});
  EXPECT_EQ(core::IntrusiveListErase<kPlace>(kList, Element(0)), 0u);
  this->ExpectList(kList, {});
  this->ExpectUnlinked(0);
  // Both links are null again, so it goes straight into another list.
  this->PushAll(kOtherList, {1});
  core::IntrusiveListPushBack<kPlace>(kOtherList, Element(0));
  this->ExpectList(kOtherList, {1, 0});
}

TYPED_TEST(IntrusiveListTest, PoppingTakesTheHeadOrTheTail) {
  constexpr ListLinks kPlace = TestFixture::kLinks;
  this->PushAll(kList, {0, 1, 2});
  core::IntrusiveListPopFront<kPlace>(kList);
  this->ExpectList(kList, {1, 2});
  this->ExpectUnlinked(0);
  this->PushAll(kOtherList, {3, 4, 5});
  core::IntrusiveListPopBack<kPlace>(kOtherList);
  this->ExpectList(kOtherList, {3, 4});
  this->ExpectUnlinked(5);
}

TYPED_TEST(IntrusiveListTest, PoppingAnEmptyListOrErasingAtTheEndChangesNothing) {
  constexpr ListLinks kPlace = TestFixture::kLinks;
  core::IntrusiveListPopFront<kPlace>(kList);
  core::IntrusiveListPopBack<kPlace>(kList);
  this->ExpectList(kList, {});
  this->PushAll(kList, {0, 1});
  EXPECT_EQ(core::IntrusiveListErase<kPlace>(kList, 0), 0u);
  this->ExpectList(kList, {0, 1});
  // A count left above its elements: moving stops at the end position instead of looping.
  this->PushAll(kOtherList, {2});
  this->PlantU32(kOtherList + 12, 3);
  strings::IntrusiveListMoveAll<kPlace>(kList, kOtherList);
  this->ExpectList(kList, {0, 1, 2});
  EXPECT_EQ(this->ReadU32(kOtherList), 0u);
  this->ExpectMarkersKept();
}

TYPED_TEST(IntrusiveListTest, ErasingARangeUnlinksItsElementsAndYieldsItsLastPosition) {
  constexpr ListLinks kPlace = TestFixture::kLinks;
  this->PushAll(kList, {0, 1, 2, 3, 4});
  // Empty range: nothing changes.
  EXPECT_EQ(strings::IntrusiveListEraseRange<kPlace>(kList, Element(2), Element(2)), Element(2));
  this->ExpectList(kList, {0, 1, 2, 3, 4});
  // The middle: 1 and 2 go, 0 is linked to 3.
  EXPECT_EQ(strings::IntrusiveListEraseRange<kPlace>(kList, Element(1), Element(3)), Element(3));
  this->ExpectList(kList, {0, 3, 4});
  this->ExpectUnlinked(1);
  this->ExpectUnlinked(2);
  // From the head to the end position: the list empties.
  EXPECT_EQ(strings::IntrusiveListEraseRange<kPlace>(kList, Element(0), 0), 0u);
  this->ExpectList(kList, {});
  for (uint32_t i = 0; i < 5; ++i)
    this->ExpectUnlinked(i);
  this->ExpectMarkersKept();
}

TYPED_TEST(IntrusiveListTest, ARangeWhoseLastIsNeverMetStopsAtTheTailOrWhenTheCountIsSpent) {
  constexpr ListLinks kPlace = TestFixture::kLinks;
  this->PushAll(kList, {0, 1, 2});
  // Element 0 lies before the first position: the walk runs to the tail.
  EXPECT_EQ(strings::IntrusiveListEraseRange<kPlace>(kList, Element(1), Element(0)), 0u);
  this->ExpectList(kList, {0});
  // A damaged list whose tail links back to its head: the walk ends, the tail (whose next no
  // longer links back to it) refused.
  this->Plant();
  this->PushAll(kList, {0, 1, 2});
  this->PlantU32(Element(2) + static_cast<uint32_t>(kPlace), Element(0));
  strings::IntrusiveListEraseRange<kPlace>(kList, Element(0), 0);
  EXPECT_EQ(this->ReadU32(kList + 12), 1u);
  // Finding past the tail stops at the end.
  this->Plant();
  this->PushAll(kList, {0, 1});
  EXPECT_EQ(strings::IntrusiveListFind<kPlace>(Element(0), Element(5), Element(6)), 0u);
}

TYPED_TEST(IntrusiveListTest, FindingStopsAtTheElementOrAtTheLastPosition) {
  constexpr ListLinks kPlace = TestFixture::kLinks;
  this->PushAll(kList, {0, 1, 2, 3});
  EXPECT_EQ(strings::IntrusiveListFind<kPlace>(Element(0), 0, Element(2)), Element(2));
  EXPECT_EQ(strings::IntrusiveListFind<kPlace>(Element(0), 0, Element(0)), Element(0));
  // Outside the range [1, 3): the last position.
  EXPECT_EQ(strings::IntrusiveListFind<kPlace>(Element(1), Element(3), Element(3)), Element(3));
  EXPECT_EQ(strings::IntrusiveListFind<kPlace>(Element(1), Element(3), Element(0)), Element(3));
  EXPECT_EQ(strings::IntrusiveListFind<kPlace>(Element(0), 0, Element(7)), 0u);
  // An empty range yields its first position without reading it.
  EXPECT_EQ(strings::IntrusiveListFind<kPlace>(Element(2), Element(2), Element(0)), Element(2));
  this->ExpectList(kList, {0, 1, 2, 3});
}

TYPED_TEST(IntrusiveListTest, MovingAllAppendsTheSourceInOrderAndEmptiesIt) {
  constexpr ListLinks kPlace = TestFixture::kLinks;
  this->PushAll(kList, {0, 1});
  this->PushAll(kOtherList, {2, 3, 4});
  strings::IntrusiveListMoveAll<kPlace>(kList, kOtherList);
  this->ExpectList(kList, {0, 1, 2, 3, 4});
  this->ExpectList(kOtherList, {});
  // Into itself, or from an empty list: nothing changes.
  strings::IntrusiveListMoveAll<kPlace>(kList, kList);
  strings::IntrusiveListMoveAll<kPlace>(kList, kOtherList);
  this->ExpectList(kList, {0, 1, 2, 3, 4});
  // Into an empty list.
  strings::IntrusiveListMoveAll<kPlace>(kOtherList, kList);
  this->ExpectList(kOtherList, {0, 1, 2, 3, 4});
  this->ExpectList(kList, {});
}

TYPED_TEST(IntrusiveListTest, ClearingUnlinksEveryElement) {
  constexpr ListLinks kPlace = TestFixture::kLinks;
  strings::IntrusiveListClear<kPlace>(kList);
  this->ExpectList(kList, {});
  this->PushAll(kList, {0, 1, 2});
  strings::IntrusiveListClear<kPlace>(kList);
  this->ExpectList(kList, {});
  for (uint32_t i = 0; i < 3; ++i)
    this->ExpectUnlinked(i);
  this->ExpectMarkersKept();
}

TYPED_TEST(IntrusiveListTest, TheWalkVisitsInOrderUntilAVisitStopsIt) {
  constexpr ListLinks kPlace = TestFixture::kLinks;
  std::vector<uint32_t> visited;
  EXPECT_EQ(core::IntrusiveListWalk<kPlace>(kList,
                                            [&](uint32_t e) {
                                              visited.push_back(e);
                                              return false;
                                            }),
            0u);
  EXPECT_TRUE(visited.empty());

  this->PushAll(kList, {0, 1, 2, 3});
  EXPECT_EQ(core::IntrusiveListWalk<kPlace>(kList,
                                            [&](uint32_t e) {
                                              visited.push_back(e);
                                              return false;
                                            }),
            0u);
  EXPECT_EQ(visited, (std::vector<uint32_t>{Element(0), Element(1), Element(2), Element(3)}));

  visited.clear();
  EXPECT_EQ(core::IntrusiveListWalk<kPlace>(kList,
                                            [&](uint32_t e) {
                                              visited.push_back(e);
                                              return e == Element(1);
                                            }),
            Element(1));
  EXPECT_EQ(visited, (std::vector<uint32_t>{Element(0), Element(1)}));
}

TYPED_TEST(IntrusiveListTest, TheWalkEndsAtTheListsCountWhenTheLinksGoOnOrLoop) {
  constexpr ListLinks kPlace = TestFixture::kLinks;
  this->PushAll(kList, {0, 1, 2});
  struct Case {
    uint32_t count;
    uint32_t tail_next;  // the tail's next link as damaged
    uint32_t visits;
  };
  const Case cases[] = {
      {2, 0, 2},           // the count says fewer than are linked
      {3, Element(0), 3},  // the tail links back to the head
      {9, 0x30000000, 3},  // the tail links into memory the guest does not hold
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    this->PlantU32(kList + 12, c.count);
    this->PlantU32(Element(2) + TypeParam::kNext, c.tail_next);
    uint32_t visits = 0;
    EXPECT_EQ(core::IntrusiveListWalk<kPlace>(kList,
                                              [&](uint32_t) {
                                                ++visits;
                                                return false;
                                              }),
              0u);
    EXPECT_EQ(visits, c.visits);
  }
}

TYPED_TEST(IntrusiveListTest, TheWalkMeetsElementsAVisitLinks) {
  constexpr ListLinks kPlace = TestFixture::kLinks;
  this->PushAll(kList, {0});
  std::vector<uint32_t> visited;
  core::IntrusiveListWalk<kPlace>(kList, [&](uint32_t e) {
    visited.push_back(e);
    if (e == Element(0)) core::IntrusiveListPushBack<kPlace>(kList, Element(1));
    return false;
  });
  EXPECT_EQ(visited, (std::vector<uint32_t>{Element(0), Element(1)}));
}

using IntrusiveListFixedPlaceTest = IntrusiveListTest<LinksAt<ListLinks::kWords3And4>>;

TEST_F(IntrusiveListFixedPlaceTest, TheLinkStepLinksTwoElementsOneWayEach) {
  core::IntrusiveListLink(Element(0), Element(1));
  EXPECT_EQ(Next(Element(0)), Element(1));
  EXPECT_EQ(Prev(Element(1)), Element(0));
  EXPECT_EQ(Prev(Element(0)), 0u);
  EXPECT_EQ(Next(Element(1)), 0u);
}

TEST_F(IntrusiveListFixedPlaceTest, ClearingAHeldListFindsItAfterTheOwnersTableAndCount) {
  constexpr uint32_t kOwner = 0x82600040;
  PlantU32(kOwner, 0x11111111);
  PlantU32(kOwner + 4, 3);
  for (uint32_t word = 0; word < 4; ++word)
    PlantU32(kOwner + 8 + 4 * word, 0);
  PushAll(kOwner + 8, {0, 1});
  strings::IntrusiveListClearHeld(kOwner);
  ExpectList(kOwner + 8, {});
  ExpectUnlinked(0);
  ExpectUnlinked(1);
  EXPECT_EQ(ReadU32(kOwner), 0x11111111u);
  EXPECT_EQ(ReadU32(kOwner + 4), 3u);
}

}  // namespace
