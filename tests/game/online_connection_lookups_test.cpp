// The in-order queue's next value at the sequence wrap, the handler list's lookups through planted
// handler classes, and the finds of 32-bit keyed maps and the deadline queue.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_fixture.h"
#include "online/collections/connection_lookups.h"
#include "online/core_runtime/numbers/sequence_order.h"
#include "online/online_methods.h"
#include "online/collections/container_trees.h"
#include "online/strings/containers/ordered_tree_search.h"

namespace {

namespace collections = tavo::online::collections;
namespace strings = tavo::online::strings;
namespace core = tavo::online::core_runtime;
using tavo::online::MethodGroup;
using tavo::online::MethodRun;

// Tests lookups over containers laid out in guest memory at fixed addresses. The sequence and word
// maps are trees filled through ContainerTreeEmplaceUnique, and several tests reuse kQueue for
// them, with TearDown destroying the tree left there. PlantHandlers writes a handler list by hand
// and routes table slots to doubles, some of which log to calls_ so that a test can check the
// order of the calls. The deadline map is planted node by node, which fixes its shape.
constexpr uint32_t kQueue = 0x82600000;  // {map, expected}
constexpr uint32_t kOwner = 0x82600100;  // {handler list, context}
constexpr uint32_t kSentinel = 0x82600200;
constexpr uint32_t kNodes = 0x82601000;
constexpr uint32_t kHandlers = 0x82602000;  // handlers {table, accepted key, name}, 0x40 apart
constexpr uint32_t kNames = 0x82603000;
constexpr uint32_t kTable = 0x82604000;
constexpr uint32_t kResolved = 0x82605000;
constexpr uint32_t kResolvedTable = 0x82605100;
constexpr uint32_t kMethods = MethodRun(45, MethodGroup::kCollectionsAndValues).Address(56);

class OnlineContainersConnectionLookupsTest : public OnlineTest {
 protected:
  void TearDown() override {
    // The handler and deadline tests build no tree at kQueue, so a first word of 0 means there is
    // nothing to destroy.
    if (ReadU32(kQueue) != 0) collections::ContainerTreeDestroy(kQueue);
    OnlineTest::TearDown();
  }
  void Put(uint32_t map, uint32_t key, uint32_t value, bool sixteen = false) {
    // The first callback says whether the new key sorts before an element, the second whether the
    // element sorts before the new key, and the third fills the new 8-byte element with the key at
    // +0 and the value at +4. Both comparisons must follow the order that the lookup under test
    // uses.
    collections::ContainerTreeEmplaceUnique(
        map, 8,
        // Sequence numbers under their wrap-around order, words unsigned.
        [=, this](uint32_t e) {
          // In wrap-around order 0xFFFF comes before 0x0001, while plain unsigned order would put
          // it last.
          return sixteen ? core::SequenceLessOf(static_cast<uint16_t>(key), ReadU16(e))
                         : key < ReadU32(e);
        },
        [=, this](uint32_t e) {
          return sixteen ? core::SequenceLessOf(ReadU16(e), static_cast<uint16_t>(key))
                         : ReadU32(e) < key;
        },
        [=, this](uint32_t e) {
          if (sixteen) {
            // The shift puts the 16-bit key in the half of the word that ReadU16 at the element's
            // start reads back; the comparisons above depend on this.
            PlantU32(e, key << 16);
          } else {
            PlantU32(e, key);
          }
          PlantU32(e + 4, value);
        });
  }

  // Handlers, in list order, each accepting one key and named by its text.
  void PlantHandlers(const std::vector<std::pair<uint32_t, std::string>>& handlers) {
    // The handlers share one table: slot 5 accepts a key, slot 6 gives the name, slot 9 resolves
    // and slot 31 answers a query. Slot 20 belongs to the resolved object's table and receives the
    // context.
    PlantU32(kTable + 5 * 4, kMethods);
    PlantU32(kTable + 6 * 4, kMethods + 4);
    PlantU32(kTable + 9 * 4, kMethods + 8);
    PlantU32(kTable + 31 * 4, kMethods + 12);
    PlantU32(kResolvedTable + 20 * 4, kMethods + 16);
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(kMethods, [this](uint32_t h, uint32_t key) {
      calls_.push_back("accept");
      return ReadU32(h + 4) == key ? 1u : 0u;
    });
    RegisterDouble<uint32_t(uint32_t)>(kMethods + 4, [this](uint32_t h) { return ReadU32(h + 8); });
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(kMethods + 8, [this](uint32_t, uint32_t) {
      calls_.push_back("resolve");
      return resolve_to_;
    });
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(kMethods + 12, [](uint32_t h, uint32_t key) {
      // The result mixes the handler's low address half with the key, so a wrong handler or a
      // wrong key changes the answer.
      return (h & 0xFFFF) + key;
    });
    RegisterDouble<void(uint32_t, uint32_t)>(kMethods + 16, [this](uint32_t y, uint32_t context) {
      EXPECT_EQ(y, kResolved);
      calls_.push_back("context " + std::to_string(context));
    });
    PlantU32(kResolved, kResolvedTable);
    PlantU32(kOwner, kSentinel);
    PlantU32(kOwner + 4, static_cast<uint32_t>(handlers.size()));
    PlantU32(kOwner + 8, 66);
    // The list is circular through the sentinel, with next at +0, previous at +4 and the handler
    // at +8. With no handlers the loop is skipped and the sentinel ends up linked to itself.
    uint32_t prev = kSentinel;
    for (uint32_t i = 0; i < handlers.size(); ++i) {
      const uint32_t node = kNodes + i * 0x20, handler = kHandlers + i * 0x40;
      PlantU32(handler, kTable);
      PlantU32(handler + 4, handlers[i].first);
      // This text stands for a null name pointer, which lets a test place a nameless handler ahead
      // of the named ones.
      if (handlers[i].second == "(null)") {
        PlantU32(handler + 8, 0);
      } else {
        PlantString(kNames + i * 0x40, handlers[i].second);
        PlantU32(handler + 8, kNames + i * 0x40);
      }
      PlantU32(prev, node);
      PlantU32(node + 4, prev);
      PlantU32(node + 8, handler);
      prev = node;
    }
    PlantU32(prev, kSentinel);
    PlantU32(kSentinel + 4, prev);
  }

  std::vector<std::string> calls_;
  uint32_t resolve_to_ = kResolved;
};

TEST_F(OnlineContainersConnectionLookupsTest, TheQueueTakesTheExpectedNumberAndWraps) {
  ASSERT_TRUE(collections::ContainerTreeInit(kQueue));
  Put(kQueue, 0xFFFF, 0xA, true);
  Put(kQueue, 0x0001, 0xC, true);
  // The expected number lives at +8, after the map's own two words, and must be set before the
  // first take.
  PlantU16(kQueue + 8, 0xFFFF);
  EXPECT_EQ(collections::SequenceMapTakeNext(kQueue), 0xAu);
  EXPECT_EQ(ReadU16(kQueue + 8), 0x0000u);  // wrapped
  EXPECT_EQ(ReadU32(kQueue + 4), 2u);       // the element stays
  // 0 is absent: 0 on every call, though 1 is there.
  EXPECT_EQ(collections::SequenceMapTakeNext(kQueue), 0u);
  EXPECT_EQ(collections::SequenceMapTakeNext(kQueue), 0u);
  EXPECT_EQ(ReadU16(kQueue + 8), 0x0000u);
  Put(kQueue, 0x0000, 0xB, true);
  EXPECT_EQ(collections::SequenceMapTakeNext(kQueue), 0xBu);
  EXPECT_EQ(collections::SequenceMapTakeNext(kQueue), 0xCu);  // the following number
  EXPECT_EQ(ReadU16(kQueue + 8), 2u);

  constexpr uint32_t kReferrer = 0x82606000;
  PlantU32(kReferrer, kQueue);
  // Taking never removes elements, so setting the expected number back makes 0xA available again,
  // this time through a word that holds the queue's address.
  PlantU16(kQueue + 8, 0xFFFF);
  EXPECT_EQ(collections::SequenceMapTakeNextVia(kReferrer), 0xAu);
}

TEST_F(OnlineContainersConnectionLookupsTest, HandlersAreFoundByNameIgnoringCaseAndByKey) {
  PlantHandlers({{1, "(null)"}, {2, "Echo"}, {3, "echo"}, {4, "Other"}});
  EXPECT_EQ(collections::FindHandlerByName(kOwner, 0x82607000), 0u);  // a name nobody has
  PlantString(0x82607000, "ECHO");
  // Both "Echo" and "echo" match; the earlier one in list order wins, and the nameless handler
  // before it is passed over.
  EXPECT_EQ(collections::FindHandlerByName(kOwner, 0x82607000), kHandlers + 0x40);
  EXPECT_EQ(collections::FindHandlerByName(kOwner, 0), 0u);  // a null name never matches
  PlantString(0x82607000, "ech");
  EXPECT_EQ(collections::FindHandlerByName(kOwner, 0x82607000), 0u);

  EXPECT_EQ(collections::FindAcceptingHandler(kOwner, 3), kHandlers + 0x80);
  EXPECT_EQ(calls_.size(), 3u);  // asked in order up to the first that accepts
  EXPECT_EQ(collections::FindAcceptingHandler(kOwner, 9), 0u);
  // The handler for key 4 is at 0x826020C0, so the expected answer is 0x20C0 + 4 = 0x20C4.
  EXPECT_EQ(collections::QueryAcceptingHandler(kOwner, 4), ((kHandlers + 0xC0) & 0xFFFF) + 4);
  EXPECT_EQ(collections::QueryAcceptingHandler(kOwner, 9), 0u);
}

TEST_F(OnlineContainersConnectionLookupsTest, ResolveTellsTheObjectTheContextUnlessItIsNull) {
  PlantHandlers({{1, "a"}, {2, "b"}});
  calls_.clear();
  EXPECT_EQ(collections::ResolveThroughHandler(kOwner, 2), kResolved);
  // Two accepts because the first handler refuses key 2. The 66 is the word at kOwner + 8, handed
  // over only after resolve has returned an object.
  EXPECT_EQ(calls_, (std::vector<std::string>{"accept", "accept", "resolve", "context 66"}));
  calls_.clear();
  resolve_to_ = 0;
  EXPECT_EQ(collections::ResolveThroughHandler(kOwner, 1), 0u);
  EXPECT_EQ(calls_, (std::vector<std::string>{"accept", "resolve"}));
  calls_.clear();
  EXPECT_EQ(collections::ResolveThroughHandler(kOwner, 7), 0u);
  EXPECT_EQ(calls_, (std::vector<std::string>{"accept", "accept"}));
}

TEST_F(OnlineContainersConnectionLookupsTest, WordMapsFindUnderUnsignedAndSignedOrders) {
  ASSERT_TRUE(collections::ContainerTreeInit(kQueue));
  // Flipping the lowest bit makes each value differ from its key (5 is stored with 4), so a find
  // that lands on the wrong element or field is noticed.
  for (uint32_t key : {5u, 0x80000000u, 0xFFFFFFFFu}) Put(kQueue, key, key ^ 1);
  for (uint32_t key : {5u, 0x80000000u, 0xFFFFFFFFu}) {
    const uint32_t node = collections::WordMapFind(kQueue, key);
    ASSERT_NE(node, strings::TreeEnd(kQueue));
    // The element starts at node + 16, so its value is at node + 20.
    EXPECT_EQ(ReadU32(node + 20), key ^ 1);
  }
  EXPECT_EQ(collections::WordMapFind(kQueue, 6), strings::TreeEnd(kQueue));
  // The unsigned tree must go before kQueue is initialised again for the signed one; TearDown sees
  // only the last tree.
  collections::ContainerTreeDestroy(kQueue);

  // The signed map: -1 sorts before 0.
  ASSERT_TRUE(collections::ContainerTreeInit(kQueue));
  for (int32_t key : {-1, 0, 7}) {
    collections::ContainerTreeEmplaceUnique(
        kQueue, 8, [=, this](uint32_t e) { return key < static_cast<int32_t>(ReadU32(e)); },
        [=, this](uint32_t e) { return static_cast<int32_t>(ReadU32(e)) < key; },
        [=, this](uint32_t e) {
          PlantU32(e, static_cast<uint32_t>(key));
          // The value for -1 is 100 - 1 = 99, by unsigned wrap-around.
          PlantU32(e + 4, 100 + static_cast<uint32_t>(key));
        });
  }
  const uint32_t head = ReadU32(kQueue);
  EXPECT_EQ(ReadU32(ReadU32(head) + 16), 0xFFFFFFFFu);  // the leftmost element
  const uint32_t found = collections::SignedWordMapFind(kQueue, 0xFFFFFFFF);
  ASSERT_NE(found, head);
  EXPECT_EQ(ReadU32(found + 20), 99u);
  EXPECT_EQ(collections::SignedWordMapFind(kQueue, 8), head);
  // Compared as unsigned, 0xFFFFFFFF lies above 0 and 7, so the search moves right, away from the
  // leftmost node that holds it.
  EXPECT_EQ(collections::WordMapFind(kQueue, 0xFFFFFFFF), head);  // the wrong order misses it
}

TEST_F(OnlineContainersConnectionLookupsTest, TheDeadlineRangeSpansEqualDeadlines) {
  // A multimap planted by hand: deadlines 10, 20, 20, 30 in order (nodes 0..3; root node 1).
  constexpr uint32_t kMap = 0x82608000, kHead = 0x82608010, kN = 0x82609000;
  auto node = [](uint32_t i) { return kN + i * 0x40; };
  auto plant = [this](uint32_t at, uint32_t l, uint32_t p, uint32_t r, uint8_t nil) {
    PlantU32(at, l);
    PlantU32(at + 4, p);
    PlantU32(at + 8, r);
    PlantU8(at + 12, 1);
    PlantU8(at + 13, nil);
  };
  PlantU32(kMap, kHead);
  PlantU32(kMap + 4, 4);
  // The head stores the leftmost node, the root and the rightmost node in its three links, and its
  // nil byte is 1. Missing children point back to it, which is how a search knows where to stop.
  plant(kHead, node(0), node(1), node(3), 1);
  plant(node(1), node(0), kHead, node(2), 0);
  plant(node(0), kHead, node(1), kHead, 0);
  plant(node(2), kHead, node(1), node(3), 0);
  plant(node(3), kHead, node(2), kHead, 0);
  // The last deadline needs more than 32 bits and its low word is 0, so comparing low words alone
  // would sort it before 10.
  const uint64_t deadlines[] = {10, 20, 20, 0x100000000ull};
  for (uint32_t i = 0; i < 4; ++i) PlantU64(node(i) + 16, deadlines[i]);
  auto [lower, upper] = collections::DeadlineQueueEqualRange(kMap, 20);
  // The range is half open: it starts at the first 20, node 1, and ends at the first later
  // deadline, node 3. For 15 both ends are node 1, an empty range at the place where 15 would go.
  EXPECT_EQ(lower, node(1));
  EXPECT_EQ(upper, node(3));
  std::tie(lower, upper) = collections::DeadlineQueueEqualRange(kMap, 15);
  EXPECT_EQ(lower, node(1));
  EXPECT_EQ(upper, node(1));
  std::tie(lower, upper) = collections::DeadlineQueueEqualRange(kMap, 0x100000001ull);
  EXPECT_EQ(lower, kHead);
  EXPECT_EQ(upper, kHead);
}

}  // namespace
