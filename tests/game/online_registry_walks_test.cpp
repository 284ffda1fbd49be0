// Registry walks: child searches of a composite lifecycle object, the predicate search, the
// rate-meter search by serial, the locked observer broadcast in address order and the reset of
// every registered sample statistics record.
#include <cstdint>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_fixture.h"
#include "online/core_runtime/lists/intrusive_list.h"
#include "online/core_runtime/locks/framework_lock.h"
#include "online/online_methods.h"
#include "online/strings/timing/framework_clock.h"
#include "online/strings/registries/framework_registries.h"
#include "online/strings/registries/registry_walks.h"

namespace {

namespace core = tavo::online::core_runtime;
namespace str = tavo::online::strings;

// Checks searches and broadcasts that walk lists and trees in guest memory. The fixture builds
// these structures by hand, node by node, in the layout the walks read, and the test objects share
// one method table whose double records who was called. Some tests damage links or counts to show
// that a walk still ends, and others watch the lock word or switch locking off. Nodes come from a
// counter that only moves forward, so planting a structure again uses new nodes and just repoints
// its record.
constexpr uint32_t kMethod = tavo::online::MethodBlockOf(44).Address(760);
constexpr uint32_t kTable = 0x82610000;        // the test objects' class: kMethod in slots 1 and 5
constexpr uint32_t kContainer = 0x82620000;    // list and set nodes the tests plant
constexpr uint32_t kUncommitted = 0x9F000000;  // a lock step there would fault

class RegistryWalksTest : public OnlineTest {
 protected:
  // A standard list of `values` at `record` (head, count), its nodes from kContainer on.
  void PlantList(uint32_t record, const std::vector<uint32_t>& values) {
    // A node is 12 bytes: next at +0, previous at +4, value at +8. The sentinel takes a whole node
    // too, but its value word is not written.
    const uint32_t sentinel = next_node_;
    next_node_ += 12;
    uint32_t previous = sentinel;
    for (uint32_t value : values) {
      const uint32_t node = next_node_;
      next_node_ += 12;
      PlantU32(previous, node);      // previous.next
      PlantU32(node + 4, previous);  // node.prev
      PlantU32(node + 8, value);
      previous = node;
    }
    // Closes the ring. With no values, previous is still the sentinel, which then links to itself
    // in both directions, the form of an empty list.
    PlantU32(previous, sentinel);
    PlantU32(sentinel + 4, previous);
    PlantU32(record, sentinel);
    PlantU32(record + 4, static_cast<uint32_t>(values.size()));
  }

  // A balanced ordered tree of the ascending `values` at `record` (head, size).
  void PlantSet(uint32_t record, const std::vector<uint32_t>& values) {
    const uint32_t head = NewSetNode(0);
    // The byte at +13 marks the head, which also stands in for every missing child; a walk down
    // the tree can tell by it that there is no further node.
    PlantU8(head + 13, 1);
    // Builds the half-open range first to last with its middle value as the subtree's root. For
    // three values the middle is 3 / 2 = 1, so values[1] becomes the root, values[0] its left
    // child and values[2] its right one. The input must be ascending, because nothing here sorts
    // or compares it.
    std::function<uint32_t(size_t, size_t, uint32_t)> build = [&](size_t first, size_t last,
                                                                  uint32_t parent) -> uint32_t {
      // An empty range yields the head, not 0, so a leaf's two child links both name the head.
      if (first == last) return head;
      const size_t middle = (first + last) / 2;
      const uint32_t node = NewSetNode(values[middle]);
      PlantU32(node + 4, parent);
      PlantU32(node, build(first, middle, node));
      PlantU32(node + 8, build(middle + 1, last, node));
      // Stored by position, so the front of nodes_ ends up as the smallest node and the back as
      // the largest, whatever order the recursion creates them in.
      nodes_[middle] = node;
      return node;
    };
    // Must be sized before build runs, since build writes nodes_ by index.
    nodes_.assign(values.size(), 0);
    const uint32_t root = build(0, values.size(), head);
    // The head links to the root at +4, the smallest node at +0 and the largest at +8. In an empty
    // set all three name the head itself, and nodes_ has no front or back to read.
    PlantU32(head + 4, values.empty() ? head : root);
    PlantU32(head, values.empty() ? head : nodes_.front());
    PlantU32(head + 8, values.empty() ? head : nodes_.back());
    PlantU32(record, head);
    PlantU32(record + 4, static_cast<uint32_t>(values.size()));
  }

  // A node is 20 bytes: left at +0, parent at +4, right at +8, two flag bytes at +12 and +13,
  // value at +16. The links are left to the caller.
  uint32_t NewSetNode(uint32_t value) {
    const uint32_t node = next_node_;
    next_node_ += 20;
    PlantU8(node + 12, 0);  // colour
    PlantU8(node + 13, 0);  // not the head
    PlantU32(node + 16, value);
    return node;
  }

  void GiveTable(uint32_t object) { PlantU32(object, kTable); }

  void SetUp() override {
    OnlineTest::SetUp();
    // Slots 1 and 5 name the same method, so one double serves the walks that call either slot. A
    // test has to register it with the signature its own walk uses.
    PlantU32(kTable + 4, kMethod);
    PlantU32(kTable + 20, kMethod);
  }

  uint32_t next_node_ = kContainer;
  std::vector<uint32_t> nodes_;
};

constexpr uint32_t kComposite = 0x82600000;  // 36 bytes: the children list at +28
constexpr uint32_t kChildren = 0x82600100;   // child i at kChildren + 32 i

uint32_t Child(uint32_t i) {
  return kChildren + 32 * i;
}

TEST_F(RegistryWalksTest, ChildSearchesFindTheFirstMatchFrontToBack) {
  // An empty list is searched first: the sentinel links to itself, so no child is looked at.
  PlantList(kComposite + 28, {});
  EXPECT_EQ(str::FindChildInState(kComposite, 4), 0u);
  const uint32_t states[] = {1, 4, 4, 64};
  for (uint32_t i = 0; i < 4; ++i) {
    // The state a search compares is at +12 of the child, its name pointer at +8.
    PlantU32(Child(i) + 12, states[i]);
    PlantU32(Child(i) + 8, 0);
  }
  PlantList(kComposite + 28, {Child(0), Child(1), Child(2), Child(3)});
  // Children 1 and 2 are both in state 4, so the result shows that the front one wins.
  EXPECT_EQ(str::FindChildInState(kComposite, 4), Child(1));
  EXPECT_EQ(str::FindChildInState(kComposite, 64), Child(3));
  EXPECT_EQ(str::FindChildInState(kComposite, 2), 0u);
}

TEST_F(RegistryWalksTest, ChildSearchesEndAtALinkThatLeavesGuestMemory) {
  constexpr uint32_t kNowhere = 0x30000000;  // no guest memory there
  for (uint32_t i = 0; i < 2; ++i) {
    // Neither child is in state 4, so a search for 4 cannot stop early and has to run into the
    // broken link.
    PlantU32(Child(i) + 12, 1);
    PlantU32(Child(i) + 8, 0);
  }
  PlantList(kComposite + 28, {Child(0), Child(1)});
  const uint32_t head = ReadU32(kComposite + 28);
  const uint32_t first = ReadU32(head);
  struct Case {
    const char* name;
    uint32_t link_at;  // the word made to name memory that is not there
  };
  const Case cases[] = {{"the head's first link", head}, {"a node's next link", first}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The link is kept and put back after the search, so each case breaks exactly one link of an
    // otherwise whole list.
    const uint32_t kept = ReadU32(c.link_at);
    PlantU32(c.link_at, kNowhere);
    EXPECT_EQ(str::FindChildInState(kComposite, 4), 0u);
    PlantU32(c.link_at, kept);
  }
  // Now the list record names the missing memory, so even the sentinel cannot be read; the answer
  // is still 0.
  PlantU32(kComposite + 28, kNowhere);  // the head itself
  EXPECT_EQ(str::FindChildInState(kComposite, 4), 0u);
}

TEST_F(RegistryWalksTest, ChildNamesCompareExactlyWithANullNameAsTheEmptyText) {
  const uint32_t texts = 0x82600400;
  PlantString(texts, "alpha");
  PlantString(texts + 16, "Beta");
  PlantString(texts + 32, "beta");
  PlantString(texts + 48, "");
  // A null name pointer, placed at the front so that the searches for an empty name below have to
  // land on it.
  PlantU32(Child(0) + 8, 0);  // no name
  PlantU32(Child(1) + 8, texts);
  PlantU32(Child(2) + 8, texts + 16);
  PlantList(kComposite + 28, {Child(0), Child(1), Child(2)});
  const uint32_t name = 0x82600500;  // a FrameworkString word
  PlantU32(name, texts + 32);
  EXPECT_EQ(str::FindChildByName(kComposite, name), 0u);  // "beta" is not "Beta"
  PlantU32(name, texts);
  EXPECT_EQ(str::FindChildByName(kComposite, name), Child(1));
  PlantU32(name, texts + 48);
  // The name points at a real empty text while the child's pointer is null; the two still compare
  // equal.
  EXPECT_EQ(str::FindChildByName(kComposite, name), Child(0));
  PlantU32(name, 0);
  // Here both pointers are null, and the result is the same child.
  EXPECT_EQ(str::FindChildByName(kComposite, name), Child(0));
}

TEST_F(RegistryWalksTest, ThePredicateSearchStopsAtTheFirstAcceptingElement) {
  std::vector<uint32_t> asked;
  RegisterDouble<uint8_t(uint32_t, uint32_t)>(kMethod, [&](uint32_t element, uint32_t argument) {
    EXPECT_EQ(argument, 7u);
    asked.push_back(element);
    // The answer is whatever was planted at +4 of the element, narrowed to a byte, so each element
    // decides its own reply.
    return static_cast<uint8_t>(ReadU32(element + 4));
  });
  const uint32_t elements[] = {0x82600200, 0x82600210, 0x82600220, 0x82600230};
  // The third answer is 2, not 1, to show that any non-zero byte counts as acceptance.
  const uint32_t answers[] = {0, 0, 2, 1};
  for (int i = 0; i < 4; ++i) {
    GiveTable(elements[i]);
    PlantU32(elements[i] + 4, answers[i]);
  }
  const uint32_t list = 0x82600300;
  // The list record starts at +4 of the searched object, so the address passed to the search is 4
  // below the one planted.
  PlantList(list + 4, {elements[0], elements[1], elements[2], elements[3]});
  EXPECT_EQ(str::FindFirstAccepting(list, 7), elements[2]);
  // The fourth element would accept too but is never asked, which proves that the walk stopped at
  // the third.
  EXPECT_EQ(asked, (std::vector<uint32_t>{elements[0], elements[1], elements[2]}));
  PlantList(list + 4, {elements[0], elements[1]});
  EXPECT_EQ(str::FindFirstAccepting(list, 7), 0u);
}

TEST_F(RegistryWalksTest, AMeterIsFoundByItsSerialWhileRegistered) {
  const uint32_t registry = str::GetStaticRegistry();
  ASSERT_NE(registry, 0u);
  EXPECT_EQ(str::GetStaticRegistry(), registry);
  // The registry keeps its element count at +12, and this test relies on it starting empty.
  EXPECT_EQ(ReadU32(registry + 12), 0u);
  const uint32_t meters[] = {0x82600000, 0x82600080, 0x82600100};
  for (uint32_t i = 0; i < 3; ++i) {
    // The first two words of a meter are its list links, cleared before it is pushed; the serial
    // the search compares is at +8. The three meters get serials 10, 11 and 12.
    PlantU32(meters[i], 0);
    PlantU32(meters[i] + 4, 0);
    PlantU32(meters[i] + 8, 10 + i);
    core::IntrusiveListPushBack<core::ListLinks::kWords1And2>(registry, meters[i]);
  }
  EXPECT_EQ(str::FindRateMeterBySerial(11), meters[1]);
  EXPECT_EQ(str::FindRateMeterBySerial(12), meters[2]);
  EXPECT_EQ(str::FindRateMeterBySerial(13), 0u);
  core::IntrusiveListErase<core::ListLinks::kWords1And2>(registry, meters[1]);
  EXPECT_EQ(str::FindRateMeterBySerial(11), 0u);
  // The meter in front of the erased one is still found, so the erase took out only the middle
  // element.
  EXPECT_EQ(str::FindRateMeterBySerial(10), meters[0]);
}

TEST_F(RegistryWalksTest, TheMeterSearchEndsOnLinksThatLoopUnderAForgedCount) {
  const uint32_t registry = str::GetStaticRegistry();
  ASSERT_NE(registry, 0u);
  const uint32_t meters[] = {0x82600000, 0x82600080, 0x82600100};
  for (uint32_t i = 0; i < 3; ++i) {
    PlantU32(meters[i], 0);
    PlantU32(meters[i] + 4, 0);
    PlantU32(meters[i] + 8, 20 + i);
    core::IntrusiveListPushBack<core::ListLinks::kWords1And2>(registry, meters[i]);
  }
  PlantU32(meters[2], meters[1]);        // the tail's next link leads back into the list
  PlantU32(registry + 12, 0xFFFFFFFFu);  // and the count would allow billions of steps
  // Serial 21 belongs to the second meter, which is reached before the loop matters.
  EXPECT_EQ(str::FindRateMeterById(21), meters[1]);
  // Nothing has serial 99, so the walk goes from the third meter back to the second; neither the
  // end of the list nor the forged count would stop it in reasonable time.
  EXPECT_EQ(str::FindRateMeterById(99), 0u);
}

constexpr uint32_t kSubject = 0x82600000;  // table, lock holder, observer set

TEST_F(RegistryWalksTest, ObserversHearTheBroadcastInAddressOrderUnderTheSubjectsLock) {
  // Sets up the lock holder at +4 of the subject, whose word then names the critical section. This
  // has to come before the section address is read and before the broadcast takes the lock.
  core::CriticalSectionHolderInit(kSubject + 4);
  const uint32_t section = ReadU32(kSubject + 4);
  std::vector<uint32_t> heard;
  RegisterDouble<void(uint32_t, uint32_t)>(kMethod, [&](uint32_t observer, uint32_t argument) {
    EXPECT_EQ(argument, 0x99u);
    // The word at +20 of the section reads 1 while the lock is held once, and is back to 0 after
    // the broadcast.
    EXPECT_EQ(ReadU32(section + 20), 1u);  // the lock is held during each notification
    heard.push_back(observer);
  });
  const uint32_t observers[] = {0x82600080, 0x82600100, 0x82600200};
  for (uint32_t observer : observers)
    GiveTable(observer);
  // The observer set's record follows the lock holder, at +8 of the subject.
  PlantSet(kSubject + 8, {observers[0], observers[1], observers[2]});
  str::NotifyObserversLocked(kSubject, 0x99);
  EXPECT_EQ(heard, (std::vector<uint32_t>{0x82600080, 0x82600100, 0x82600200}));
  EXPECT_EQ(ReadU32(section + 20), 0u);
}

TEST_F(RegistryWalksTest, ALargerSetIsWalkedInAscendingOrderAndAnEmptyOneOnlyLocks) {
  std::vector<uint32_t> heard;
  RegisterDouble<void(uint32_t, uint32_t)>(
      kMethod, [&](uint32_t observer, uint32_t) { heard.push_back(observer); });
  std::vector<uint32_t> observers;
  // Eleven observers give a tree four levels deep: the root is number 5, and its leftmost path
  // runs through 2 and 1 to 0. The walk therefore has to climb through parents as well as descend.
  for (uint32_t i = 0; i < 11; ++i) {
    observers.push_back(0x82630000 + 16 * i);
    GiveTable(observers.back());
  }
  core::CriticalSectionHolderInit(kSubject + 4);
  PlantSet(kSubject + 8, {});
  str::NotifyObserversLocked(kSubject, 1);
  EXPECT_TRUE(heard.empty());
  // Repoints the same subject from the empty set to the full one; the lock holder is left as it
  // is.
  PlantSet(kSubject + 8, observers);
  str::BroadcastToObservers(kSubject, 1);
  EXPECT_EQ(heard, observers);
}

TEST_F(RegistryWalksTest, WithLockingDisabledNoLockIsTouched) {
  core::DisableFrameworkLocking();
  // The holder names memory where any lock step would fault, so simply getting through the
  // broadcast shows that the lock was left alone.
  PlantU32(kSubject + 4, kUncommitted);  // a critical section nobody may touch
  std::vector<uint32_t> heard;
  RegisterDouble<void(uint32_t, uint32_t)>(
      kMethod, [&](uint32_t observer, uint32_t) { heard.push_back(observer); });
  GiveTable(0x82600080);
  PlantSet(kSubject + 8, {0x82600080});
  str::NotifyObserversLocked(kSubject, 1);
  EXPECT_EQ(heard.size(), 1u);
  // The meter search and the statistics reset run while locking is off as well, and must also
  // complete.
  EXPECT_EQ(str::FindRateMeterBySerial(1), 0u);
  str::ResetAllSampleStatistics();
  // Turns locking back on, so the switch does not outlast this test.
  core::EnableFrameworkLocking();
}

TEST_F(RegistryWalksTest, ResettingSampleStatisticsClearsEveryRegisteredRecord) {
  const uint32_t registry = str::SampleStatisticsRegistry();
  ASSERT_NE(registry, 0u);
  const uint32_t records[] = {0x82600000, 0x82600100};
  for (uint32_t record : records) {
    // Fills all 72 bytes with a pattern, so a zero found later was written by the reset and a
    // surviving 0x11111111 shows a field it leaves alone.
    for (uint32_t i = 0; i < 72; i += 8)
      PlantU64(record + i, 0x1111111111111111);
  }
  // The list of records sits at +20 of the registry; it is planted directly, without a
  // registration call.
  PlantList(registry + 20, {records[0], records[1]});
  // The clock is read on both sides of the reset, so the time stamped at +40 can be checked
  // against a range, not an exact value.
  const uint64_t before = str::CurrentTime();
  str::ResetAllSampleStatistics();
  const uint64_t after = str::CurrentTime();
  for (uint32_t record : records) {
    SCOPED_TRACE(record);
    EXPECT_EQ(ReadU64(record), 0u);      // sum of squares
    EXPECT_EQ(ReadU64(record + 8), 0u);  // sum
    // This word is reset to the largest 64-bit value, unlike its neighbours, which go to zero.
    EXPECT_EQ(ReadU64(record + 16), ~uint64_t{0});
    EXPECT_EQ(ReadU64(record + 24), 0u);  // maximum
    EXPECT_EQ(ReadU64(record + 32), 0u);  // last
    EXPECT_GE(ReadU64(record + 40), before);
    EXPECT_LE(ReadU64(record + 40), after);
    EXPECT_EQ(ReadU32(record + 48), 0u);           // count
    EXPECT_EQ(ReadU32(record + 52), 0x11111111u);  // the period is kept
    EXPECT_EQ(ReadU32(record + 56), 0x11111111u);  // and the name
  }
}

}  // namespace
