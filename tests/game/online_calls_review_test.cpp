// Review cases for the calls under the master lock: call ids across the 32-bit wrap with ids in
// use on both sides of it, replies matched by id, connection and protocol after a wrap and a
// restart, and hostile records (cyclic call maps, cyclic callback lists, forged counts, states,
// vectors and foreign context pointers) that must end without touching memory they do not own.
#include <cstdint>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/guest/held.h>

#include "game/online_calls_fixture.h"
#include "online/connections/calls/call_context.h"
#include "online/collections/container_lists.h"
#include "online/collections/container_trees.h"
#include "online/core_runtime/locks/framework_lock.h"
#include "online/shared_objects/collections/locked_collections.h"
#include "online/core_runtime/locks/lock_order.h"
#include "online/serialisation/master_lock/locked_object_set.h"
#include "online/serialisation/master_lock/master_lock_operations.h"
#include "online/serialisation/calls/pending_calls.h"
#include "online/serialisation/word_key_trees.h"
#include "online/shared_objects/jobs/completion_callbacks.h"

namespace {

namespace on = tavo::online;
namespace ser = tavo::online::serialisation;
namespace con = tavo::online::connections;

// Offsets of the call context's record.
constexpr uint32_t kCount = 4;
// The values the tests meet are 0 after a reset, 1 once a payload has been posted, 2 after
// MarkCallSucceeded, 3 after MarkCallFailed and 4 after a cancel. Anything from 5 up is a forged
// state here.
constexpr uint32_t kState = 12;
// Holds the address of the list's sentinel node, not of the first callback. The sentinel's first
// word leads to the first node, and in an intact list the last node's first word leads back to the
// sentinel.
constexpr uint32_t kCallbackHead = 16;
constexpr uint32_t kCallbackCount = 20;
// First, last and end describe a vector: start of storage, end of the words in use, end of the
// storage.
constexpr uint32_t kWordsFirst = 24;
constexpr uint32_t kWordsLast = 28;
constexpr uint32_t kWordsEnd = 32;
constexpr uint32_t kResultCode = 36;
// Zero means the call is not registered: UnregisterPendingCall leaves 0 here, and id issue skips
// 0.
constexpr uint32_t kCallId = 48;
constexpr uint32_t kConnectionField = 52;
constexpr uint32_t kConnectionTag = 56;
// Offsets of the pending-call table's record: the calls map's head node and count, the next id.
constexpr uint32_t kMapHead = 24;
constexpr uint32_t kMapSize = 28;
constexpr uint32_t kNextId = 36;
// A tree node: left, parent, right.
constexpr uint32_t kLeft = 0;
// The head node uses the same three words differently: its parent is the root and its right is the
// node with the largest key. The damage cases find their targets that way.
constexpr uint32_t kParent = 4;
constexpr uint32_t kRight = 8;

constexpr uint32_t kUserWord = 0x82760000;
constexpr uint32_t kResult = 0x82760010;
constexpr uint32_t kConnection = 0x82761000;
constexpr uint32_t kOtherConnection = 0x82761100;
// An address no test commits.
constexpr uint32_t kForeign = 0xF3000000;

// Registers a double as the completion callback. Each run notes which context it was given and
// whether the master lock was held at that moment, so a test can check how often, for whom and
// where callbacks ran.
class OnlineCallsReviewTest : public OnlineCallsTest {
 protected:
  void SetUp() override {
    OnlineCallsTest::SetUp();
    // The word whose address goes with each callback; the result-word test reuses it as the source
    // of its value.
    PlantU32(kUserWord, 0x77);
    // The three-word result that MarkCallSucceeded and MarkCallFailed are given.
    PlantU32(kResult, 0x00010001);
    PlantU32(kResult + 4, 0);
    PlantU32(kResult + 8, 27);
    // Both vectors grow together, so entry i of held_master_ belongs to entry i of ran_ until a
    // test clears one of them.
    RegisterDouble<void(uint32_t, uint32_t)>(DoubleAddress(0), [this](uint32_t context, uint32_t) {
      ran_.push_back(context);
      held_master_.push_back(
          on::core_runtime::HoldsLockOfRank(on::core_runtime::LockRank::kMaster));
    });
  }

  // Makes a context and starts its call, which registers it under the next free id. EXPECT is used
  // because a gtest ASSERT cannot stand in a function that returns a value.
  uint32_t BegunContext() {
    const uint32_t context = NewContext();
    EXPECT_TRUE(con::BeginCall(context));
    return context;
  }

  // Adds the same function and user word each time. Two adds on one context still give two list
  // nodes, which the cyclic list test depends on.
  void AddCallback(uint32_t context) {
    on::shared_objects::AddCompletionCallback(context, DoubleAddress(0), kUserWord, true);
  }

  // Contexts in the order their callbacks ran; a context with two callbacks may appear twice.
  std::vector<uint32_t> ran_;
  std::vector<bool> held_master_;
};

TEST_F(OnlineCallsReviewTest, IdsAcrossTheWrapSkipZeroAndIdsInUseOnBothSides) {
  // 0xFFFFFFFE and 1 are in progress when the counter reaches 0xFFFFFFFE.
  PlantU32(table_ + kNextId, 0xFFFFFFFEu);
  const uint32_t before_wrap = BegunContext();
  ASSERT_EQ(ReadU32(before_wrap + kCallId), 0xFFFFFFFEu);
  PlantU32(table_ + kNextId, 1);
  const uint32_t after_wrap = BegunContext();
  ASSERT_EQ(ReadU32(after_wrap + kCallId), 1u);
  // Rewinds the counter onto an id in use. The first issue passes 0xFFFFFFFE and gives 0xFFFFFFFF,
  // the second passes 0 and 1 and gives 2, the third gives 3, and the counter comes to rest on 4.
  PlantU32(table_ + kNextId, 0xFFFFFFFEu);
  std::vector<uint32_t> ids;
  std::vector<uint32_t> contexts;
  for (int i = 0; i < 3; ++i) {
    contexts.push_back(BegunContext());
    ids.push_back(ReadU32(contexts.back() + kCallId));
  }
  EXPECT_EQ(ids, (std::vector<uint32_t>{0xFFFFFFFFu, 2u, 3u}));
  EXPECT_EQ(ReadU32(table_ + kNextId), 4u);
  // Every id maps to its own context: nothing was overwritten.
  EXPECT_EQ(ser::LookUpPendingCall(table_, 0xFFFFFFFEu), before_wrap);
  EXPECT_EQ(ser::LookUpPendingCall(table_, 1), after_wrap);
  for (size_t i = 0; i < ids.size(); ++i) {
    EXPECT_EQ(ser::LookUpPendingCall(table_, ids[i]), contexts[i]);
  }
  // Zero was passed over in the wrap, so no entry stands under it.
  EXPECT_EQ(ser::LookUpPendingCall(table_, 0), 0u);
  // The two calls begun around the wrap plus the three from the loop.
  EXPECT_EQ(ser::CountPendingCalls(table_), 5u);
}

// Same rule as above, but through PendingCallTableAdd directly, without BeginCall. The id comes
// back as the return value.
TEST_F(OnlineCallsReviewTest, AddAcrossTheWrapSkipsZeroAndIdsInUseToo) {
  const uint32_t held = NewContext();
  const uint32_t other = NewContext();
  PlantU32(table_ + kNextId, 1);
  ASSERT_EQ(ser::PendingCallTableAdd(table_, held), 1u);
  PlantU32(table_ + kNextId, 0xFFFFFFFFu);
  // The counter's own value is free here, so it is given unchanged. Adding the same context again
  // afterwards is allowed and yields a second id for it.
  EXPECT_EQ(ser::PendingCallTableAdd(table_, other), 0xFFFFFFFFu);
  EXPECT_EQ(ser::PendingCallTableAdd(table_, other), 2u);  // 0 and 1 skipped
  EXPECT_EQ(ser::LookUpPendingCall(table_, 1), held);
}

TEST_F(OnlineCallsReviewTest, RepliesFindOnlyTheCallOfTheirIdConnectionAndProtocol) {
  // Call 1 was sent on one connection with protocol 7; after the wrap call 2 on another with 9.
  const uint32_t first = BegunContext();
  // The first call of the test holds id 1, which the cases below rely on.
  con::BindCallToConnection(first, kConnection, 7);
  PlantU32(table_ + kNextId, 0xFFFFFFFFu);
  const uint32_t last = BegunContext();
  // Shares connection and protocol with the first call, so only the id can tell the two apart.
  con::BindCallToConnection(last, kConnection, 7);
  const uint32_t second = BegunContext();
  ASSERT_EQ(ReadU32(second + kCallId), 2u);
  // Must be in place before the bind, which puts this word into the context as its connection tag.
  PlantU32(kOtherConnection + 96, 0x6B6B);  // its second registration word
  con::BindCallToConnection(second, kOtherConnection, 9);
  EXPECT_EQ(ReadU32(second + kConnectionField), kOtherConnection);
  EXPECT_EQ(ReadU32(second + kConnectionTag), 0x6B6Bu);
  struct Case {
    uint32_t id, connection, protocol, expected;
  };
  // Most rows that expect 0 use an id in use with a wrong connection, a wrong protocol or both.
  // The two rows with id 0 show that zero matches nothing, even when connection and protocol are
  // zero too.
  const Case cases[] = {
      {1, kConnection, 7, first},          {1, kOtherConnection, 7, 0},
      {1, kConnection, 9, 0},              {0xFFFFFFFFu, kConnection, 7, last},
      {0xFFFFFFFFu, kOtherConnection, 9, 0}, {2, kOtherConnection, 9, second},
      {2, kConnection, 7, 0},              {2, kOtherConnection, 7, 0},
      {0, kConnection, 7, 0},              {0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ser::FindPendingCall(table_, c.id, c.connection, c.protocol), c.expected)
        << std::hex << c.id << " " << c.connection << " " << c.protocol;
  }
  // A restarted call answers only under its new id; the old id's reply finds nothing.
  con::MarkCallSucceeded(first, kResult);
  // An ended call may be started again. It gets a fresh id from the counter, and the table no
  // longer answers for the old one.
  ASSERT_TRUE(con::BeginCall(first));
  const uint32_t renewed = ReadU32(first + kCallId);
  EXPECT_NE(renewed, 1u);
  // Bound with the same connection and protocol as before, so the failed search for id 1 below can
  // only come from the id.
  con::BindCallToConnection(first, kConnection, 7);
  EXPECT_EQ(ser::FindPendingCall(table_, 1, kConnection, 7), 0u);
  EXPECT_EQ(ser::FindPendingCall(table_, renewed, kConnection, 7), first);
}

// Binding an id that has no entry reports false and creates none, so the later search for id 5
// still finds nothing. A null table is accepted by the search and gives 0.
TEST_F(OnlineCallsReviewTest, AnIdNobodyHoldsIsNotBound) {
  EXPECT_FALSE(ser::BindPendingCall(table_, 5, kConnection, 7));
  EXPECT_FALSE(ser::BindPendingCall(table_, 0, kConnection, 7));
  EXPECT_EQ(ser::FindPendingCall(table_, 5, kConnection, 7), 0u);
  EXPECT_EQ(ser::FindPendingCall(0, 5, kConnection, 7), 0u);
}

// The calls map damaged in each of these ways: every operation on it ends.
enum class MapDamage { kRootLoopsOnItself, kLeafPointsAtRoot, kHeadForeign, kHugeCount };

// Adds the kind of damage as the test parameter to the callback-recording fixture.
class OnlineCallsReviewMapTest : public OnlineCallsReviewTest,
                                 public ::testing::WithParamInterface<MapDamage> {};

// What the lookups return is left unchecked, because a damaged tree may have lost entries. The
// test asks that each operation returns and that the contexts' own fields still end up right.
TEST_P(OnlineCallsReviewMapTest, OperationsOnADamagedCallsMapEnd) {
  std::vector<uint32_t> contexts;
  for (int i = 0; i < 3; ++i) contexts.push_back(BegunContext());
  const uint32_t head = ReadU32(table_ + kMapHead);
  const uint32_t root = ReadU32(head + kParent);
  // The cases below write through root, so an empty tree would plant the damage at the wrong
  // addresses.
  ASSERT_NE(root, 0u);
  switch (GetParam()) {
    // Both children of the root lead to the root, so a descent or an in-order walk comes back to
    // it whichever way it turns.
    case MapDamage::kRootLoopsOnItself:
      PlantU32(root + kLeft, root);
      PlantU32(root + kRight, root);
      break;
    // Here the upper part of the tree is intact and the loop starts only below the node with the
    // largest id. A search for a higher id such as 4 goes down the right side and is then led back
    // to the root.
    case MapDamage::kLeafPointsAtRoot: {
      const uint32_t leaf = ReadU32(head + kRight);  // the largest id's node
      PlantU32(leaf + kRight, root);
      PlantU32(leaf + kLeft, root);
      break;
    }
    // The table's head word now names memory that is not committed, so reading even the root
    // through it is impossible.
    case MapDamage::kHeadForeign:
      PlantU32(table_ + kMapHead, kForeign);
      break;
    // The left side loops while the count claims 0xFFFFFFFF nodes, so a walk limited by the stored
    // count alone would take over four billion steps.
    case MapDamage::kHugeCount:
      PlantU32(table_ + kMapSize, 0xFFFFFFFFu);
      PlantU32(root + kLeft, root);
      break;
  }
  // Lookups of present and absent ids, id issue, binding, removal and the destructor all end.
  for (const uint32_t id : {1u, 2u, 3u, 4u, 0x80000000u, 0xFFFFFFFFu}) {
    ser::LookUpPendingCall(table_, id);
    ser::FindPendingCall(table_, id, kConnection, 7);
    ser::BindPendingCall(table_, id, kConnection, 7);
  }
  // Id issue has to look in the map for ids in use, so it meets the damage too.
  ser::TakeNextCallId(table_);
  const uint32_t extra = NewContext();
  // The result is ignored: whether a damaged map takes a new call is left open, only that the
  // attempt returns.
  con::BeginCall(extra);
  // The id in the context is cleared whether or not the entry could be found in the map.
  ser::UnregisterPendingCall(contexts[1]);
  EXPECT_EQ(ReadU32(contexts[1] + kCallId), 0u);
  // Ending a call also touches the map, yet the context must still reach its failed state.
  con::MarkCallFailed(contexts[0], kResult);
  EXPECT_EQ(ReadU32(contexts[0] + kState), 3u);
  // The destructor walks the same damaged map. table_ is zeroed afterwards so the fixture no
  // longer names the destroyed table.
  ser::DestroyPendingCallTable(table_);
  table_ = 0;
  SUCCEED();
}

// One run for each kind of damage, each with a table and contexts of its own.
INSTANTIATE_TEST_SUITE_P(Damage, OnlineCallsReviewMapTest,
                         ::testing::Values(MapDamage::kRootLoopsOnItself,
                                           MapDamage::kLeafPointsAtRoot, MapDamage::kHeadForeign,
                                           MapDamage::kHugeCount));

TEST_F(OnlineCallsReviewTest, ADestroyedTableSkipsAForeignContextAndCancelsTheRest) {
  const uint32_t real = BegunContext();
  // The case is only meaningful if reading the address is impossible, so that is checked first.
  ASSERT_FALSE(vdk::guest::HoldsBytes(kForeign, 4));
  // Adding takes the context as a plain word and gives it an id without reading through it. The
  // table can therefore hold addresses that its destructor has to check before following.
  const uint32_t id = ser::PendingCallTableAdd(table_, kForeign);
  ASSERT_NE(id, 0u);
  ASSERT_NE(ser::PendingCallTableAdd(table_, 0), 0u);  // a null context is skipped as well
  AddCallback(real);
  ser::DestroyPendingCallTable(table_);
  table_ = 0;
  // The real call, still in progress, ends as cancelled with the result code below. Its callback
  // runs once, after the master lock has been let go.
  EXPECT_EQ(ReadU32(real + kState), 4u);
  EXPECT_EQ(ReadU32(real + kResultCode), 0x80010001u);
  EXPECT_EQ(ran_, std::vector<uint32_t>{real});
  EXPECT_EQ(held_master_, std::vector<bool>{false});
}

// The callback list damaged: its last node leads back to its first (never to the sentinel), or
// its count is forged. Ending, resetting and destroying the call all end.
TEST_F(OnlineCallsReviewTest, ACyclicCallbackListEndsTheCallAndItsReset) {
  // With the true count of 2, a walk could stop by counting. With the forged count it has to end
  // by other means, so both rounds are needed.
  for (const bool forge_count : {false, true}) {
    const uint32_t context = BegunContext();
    AddCallback(context);
    AddCallback(context);
    const uint32_t sentinel = ReadU32(context + kCallbackHead);
    const uint32_t first = ReadU32(sentinel);
    const uint32_t second = ReadU32(first);
    // Confirms the intact ring of sentinel, first, second and sentinel before it is broken, and
    // with it that a node's first word is its next link.
    ASSERT_EQ(ReadU32(second), sentinel);
    // The ring is now first, second, first, and a walk that waits for the sentinel would not meet
    // it again.
    PlantU32(second, first);
    if (forge_count) PlantU32(context + kCallbackCount, 0xFFFFFFFFu);
    // Only ran_ is cleared, to count this round's runs. held_master_ keeps the earlier entries, so
    // the loop below checks them again, which does no harm.
    ran_.clear();
    con::MarkCallSucceeded(context, kResult);
    EXPECT_EQ(ReadU32(context + kState), 2u);
    // Two callbacks were added, so more than two runs would mean the cycle was followed. Fewer are
    // accepted.
    EXPECT_LE(ran_.size(), 2u);
    for (const bool held : held_master_) EXPECT_FALSE(held);
    // Reset has the same damaged list to empty. It must succeed from the ended state and leave the
    // context idle, ready for the destroy.
    EXPECT_TRUE(con::ResetCallContext(context));
    EXPECT_EQ(ReadU32(context + kState), 0u);
    con::DestroyCallContext(context);
  }
}

TEST_F(OnlineCallsReviewTest, AForgedStateIsNeitherEndedNorAllowedAnyRequest) {
  // 5 is the first value past cancelled; the other two are negative when read as signed, so they
  // would slip past a check that only tests for values above 4.
  for (const uint32_t forged : {5u, 0x80000000u, 0xFFFFFFFFu}) {
    const uint32_t context = NewContext();
    PlantU32(context + kState, forged);
    // The last request is the forged value itself: asking for the state the context already shows
    // is refused as well.
    for (const uint32_t requested : {0u, 1u, 2u, 3u, 4u, forged}) {
      EXPECT_FALSE(con::RequestCallState(context, requested)) << forged << " " << requested;
    }
    // A refused request leaves the state word as it was.
    EXPECT_EQ(ReadU32(context + kState), forged);
    // Reset brings it back to Idle; start then works as on any ended call.
    EXPECT_TRUE(con::ResetCallContext(context));
    EXPECT_EQ(ReadU32(context + kState), 0u);
    EXPECT_TRUE(con::BeginCall(context));
    EXPECT_NE(ReadU32(context + kCallId), 0u);
    con::DestroyCallContext(context);
    // Destroying a begun call takes its id out of the table, so each round starts from an empty
    // one.
    EXPECT_EQ(ser::CountPendingCalls(table_), 0u);
  }
}

// The result-word vector forged: storage outside guest memory, reversed, or huge. The word is
// stored only into storage the context holds; nothing is written elsewhere.
TEST_F(OnlineCallsReviewTest, AForgedResultWordVectorIsNeverWrittenThrough) {
  struct Case {
    uint32_t first, last, end;
  };
  // The rows in turn: four words in use and no room left; nothing in use and room for four; last
  // 16 bytes below first; and a length of 0x7D88FFF0 bytes.
  const Case cases[] = {
      {kForeign, kForeign + 16, kForeign + 16},
      {kForeign, kForeign, kForeign + 16},
      {0x82770010, 0x82770000, 0x82770020},
      {0x82770000, 0xFFFFFFF0, 0xFFFFFFF0},
  };
  // Replaces the fixture's 0x77 with the value each store would write.
  PlantU32(kUserWord, 0xBEEF);
  for (const Case& c : cases) {
    const uint32_t context = NewContext();
    PlantU32(context + kWordsFirst, c.first);
    PlantU32(context + kWordsLast, c.last);
    PlantU32(context + kWordsEnd, c.end);
    // Index 3 is the last word of the 16-byte rows. 0xFFFFFFFF is there for its arithmetic: adding
    // one wraps to 0, and times four it becomes 0xFFFFFFFC in 32 bits.
    for (const uint32_t index : {0u, 1u, 3u, 4095u, 4096u, 0xFFFFFFFFu}) {
      con::SetCallResultWord(context, index, kUserWord);
    }
    // Forget the forged storage before the context goes (it was never the allocator's).
    PlantU32(context + kWordsFirst, 0);
    PlantU32(context + kWordsLast, 0);
    PlantU32(context + kWordsEnd, 0);
    // With the three words at zero the destructor finds no storage to give back.
    con::DestroyCallContext(context);
  }
  SUCCEED();
}

// Ending a call under the lock puts its callbacks off until the lock is fully released, not just
// until the innermost scope closes.
TEST_F(OnlineCallsReviewTest, ACallEndedInsideNestedMasterLockScopesRunsItsCallbacksOnceAfterAll) {
  const uint32_t context = BegunContext();
  AddCallback(context);
  {
    const con::MasterLockScope outer;
    {
      const con::MasterLockScope inner;
      con::MarkCallSucceeded(context, kResult);
    }
    // The inner scope has closed here, but the outer one still holds the lock, so nothing may have
    // run.
    EXPECT_TRUE(ran_.empty());
    // One reference is the test's own and one belongs to the deferred callbacks. Without the
    // second, a caller dropping its reference inside the scope would destroy the context before
    // they ran. The count is back to 1 at the end.
    EXPECT_EQ(ReadU32(context + kCount), 2u);  // kept alive until the outer scope ends
  }
  EXPECT_EQ(ran_, std::vector<uint32_t>{context});
  EXPECT_EQ(held_master_, std::vector<bool>{false});
  EXPECT_EQ(ReadU32(context + kCount), 1u);
}

// The same deferral for a cancel made through RequestCallState rather than one of the Mark calls.
TEST_F(OnlineCallsReviewTest, ACancelRequestedUnderTheMasterLockRunsItsCallbacksOutsideIt) {
  const uint32_t context = BegunContext();
  AddCallback(context);
  {
    const con::MasterLockScope lock;
    // Going from in progress to cancelled is a permitted request, so it reports true at once even
    // though the callback is still to come.
    EXPECT_TRUE(con::RequestCallState(context, 4));
    EXPECT_TRUE(ran_.empty());
  }
  EXPECT_EQ(ReadU32(context + kState), 4u);
  EXPECT_EQ(ran_, std::vector<uint32_t>{context});
  EXPECT_EQ(held_master_, std::vector<bool>{false});
}

// Each operation whose work calls out to an object (its deletion, slot 0, or its release, slot 2)
// does that work with the master lock held; the object's methods record whether it was.
class OnlineCallsReviewLockTest : public OnlineCallsReviewTest {
 protected:
  // Method table for the planted objects. Slots are 4 bytes wide, so slot 0 is at +0 and slot 2 at
  // +8.
  static constexpr uint32_t kObjectTable = 0x82790000;
  static constexpr uint32_t kObject = 0x82790100;
  // A word that holds the object's address; the job operations are given the holder, not the
  // object.
  static constexpr uint32_t kJobHolder = 0x82790200;
  static constexpr uint32_t kResultGiven = 0x82790210;
  // Room for the record under test. Its layout depends on the operation, so each case fills it in
  // for itself.
  static constexpr uint32_t kRecord = 0x82790400;
  static constexpr uint32_t kMember = 0x82790800;

  void SetUp() override {
    OnlineCallsReviewTest::SetUp();
    PlantU32(kObjectTable + 0, DoubleAddress(5));
    PlantU32(kObjectTable + 8, DoubleAddress(6));
    // Returns the object as a deleting method does but frees nothing, because the objects are
    // words planted at fixed addresses and not allocations.
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(DoubleAddress(5), [this](uint32_t o, uint32_t) {
      Note();
      return o;
    });
    RegisterDouble<void(uint32_t)>(DoubleAddress(6), [this](uint32_t) { Note(); });
    PlantU32(kObject, kObjectTable);
    PlantU32(kJobHolder, kObject);
    PlantU32(kResultGiven, 0x00010001);
    // The member shares the object's table, so calls to either one land in the same counters.
    PlantU32(kMember, kObjectTable);
  }

  // The factory is set for the whole process by the group member case. It is taken out here so
  // that it does not reach into later tests.
  void TearDown() override {
    ser::SetGroupHandlerFactory(nullptr);
    OnlineCallsReviewTest::TearDown();
  }

  // Counts each call to a method of the object and, separately, those made without the master
  // lock.
  void Note() {
    calls_++;
    if (!on::core_runtime::HoldsLockOfRank(on::core_runtime::LockRank::kMaster)) unlocked_++;
  }

  int calls_ = 0;
  int unlocked_ = 0;
};

enum class LockedWork {
  kCompleteWaitingJob,
  kCompleteHeldJob,
  kDetachGroupMembers,
  kRemoveGroupMember,
  kObjectSetRemove,
  kClearLockedObjectSet,
  kRemoveFromGuardedSet,
};

class OnlineCallsReviewLockWorkTest : public OnlineCallsReviewLockTest,
                                      public ::testing::WithParamInterface<LockedWork> {};

// Each case prepares the least its operation needs and runs it; the two checks at the end are
// shared.
TEST_P(OnlineCallsReviewLockWorkTest, TheWorkRunsUnderTheMasterLock) {
  switch (GetParam()) {
    case LockedWork::kCompleteWaitingJob:
      // The word at +28 is the job's state: 2 while waiting, 3 once completed.
      PlantU32(kObject + 28, 2);  // waiting
      ser::CompleteWaitingJob(0, kResultGiven, kJobHolder);
      EXPECT_EQ(ReadU32(kObject + 28), 3u);
      break;
    case LockedWork::kCompleteHeldJob:
      PlantU32(kObject + 28, 2);
      ser::CompleteHeldJob(0, 0, 0, kJobHolder);
      EXPECT_EQ(ReadU32(kObject + 28), 3u);
      break;
    case LockedWork::kDetachGroupMembers:
      // Both the owned object and the member use the recording table, and the shared check allows
      // just one call between them.
      PlantU32(kRecord, kObject);  // the owned object
      on::collections::ContainerTreeInit(kRecord + 4);
      ASSERT_TRUE(ser::WordSetInsert(kRecord + 4, kMember));
      EXPECT_TRUE(ser::DetachGroupMembers(kRecord));
      break;
    case LockedWork::kRemoveGroupMember:
      // A group has its own table at +0 and two trees of 8 bytes each, at +16 and +24.
      PlantU32(kRecord, kObjectTable);
      PlantU32(kRecord + 4, 0);
      on::collections::ContainerTreeInit(kRecord + 16);
      on::collections::ContainerTreeInit(kRecord + 24);
      // Hands out kObject as the handler, so whatever is done to the handler on removal is
      // recorded.
      ser::SetGroupHandlerFactory([](uint32_t) { return kObject; });
      ASSERT_TRUE(ser::AddGroupMember(kRecord, kMember));
      EXPECT_TRUE(ser::RemoveGroupMember(kRecord, kMember));
      break;
    case LockedWork::kObjectSetRemove:
    case LockedWork::kClearLockedObjectSet:
    case LockedWork::kRemoveFromGuardedSet: {
      // The second argument makes the set an owning one. The three branches below are three ways
      // to get the same object deleted.
      ser::ConstructLockedObjectSet(kRecord, 1);
      ASSERT_TRUE(ser::LockedObjectSetInsert(kRecord, kObject));
      if (GetParam() == LockedWork::kObjectSetRemove) {
        EXPECT_TRUE(ser::ObjectSetRemove(kRecord, kObject, true));
      } else if (GetParam() == LockedWork::kClearLockedObjectSet) {
        ser::ClearLockedObjectSet(kRecord, true);
      } else {
        EXPECT_TRUE(ser::RemoveFromGuardedSet(kRecord, kObject, true));
      }
      // By now the set must be empty. If it still held the object, this would delete it again and
      // the count below would be 2.
      ser::DestroyLockedObjectSet(kRecord);
      break;
    }
  }
  // Needed beside the next check: with no call made at all, unlocked_ would be 0 as well.
  EXPECT_EQ(calls_, 1);
  EXPECT_EQ(unlocked_, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Work, OnlineCallsReviewLockWorkTest,
    ::testing::Values(LockedWork::kCompleteWaitingJob, LockedWork::kCompleteHeldJob,
                      LockedWork::kDetachGroupMembers, LockedWork::kRemoveGroupMember,
                      LockedWork::kObjectSetRemove, LockedWork::kClearLockedObjectSet,
                      LockedWork::kRemoveFromGuardedSet));

TEST_F(OnlineCallsReviewTest, APayloadTextRunningToTheEndOfCommittedMemoryStopsThere) {
  // The page ends at 0xF3000000, where committed memory stops. The text starts in its middle, so
  // 0x800 bytes can be read before the edge.
  constexpr uint32_t kPage = 0xF2FFF000;
  Commit(kPage, 0x1000);
  ASSERT_FALSE(vdk::guest::HoldsBytes(kPage + 0x1000, 1));
  for (uint32_t i = 0; i < 0x1000; i += 4) PlantU32(kPage + i, 0x61616161);  // no terminator
  const uint32_t context = NewContext();
  con::PostCallPayloadText(context, 0, kPage + 0x800, 1, 2, 3, 9);
  // The text is cut at the edge and the call is still started, not refused.
  EXPECT_EQ(ReadU32(context + kState), 1u);
}

// Lists and sets these operations walk, damaged: a list whose last link leads back to its first
// node (never to its sentinel) under its true or a forged count, and a set whose links cycle.
// Every walk ends, and nothing outside the collections' own blocks is written.
enum class ListWalk {
  kAddObserver,
  kRemoveFromList,
  kAppendIds,
  kOfferToGroup,
  kLockedListRemoveAll,
  kLockedListTakeAndRelease,
};

// Pairs each operation with a flag that says whether the list's count is forged, on top of the
// recording objects of the lock fixture.
class OnlineCallsReviewListTest : public OnlineCallsReviewLockTest,
                                  public ::testing::WithParamInterface<std::tuple<ListWalk, bool>> {
 protected:
  static constexpr uint32_t kLocked = 0x82791000;   // a lock, then the list 20 bytes on
  static constexpr uint32_t kElements = 0x82792000;  // 16 bytes apart: {table, level or id}
  // Holds the element for the next insert; ContainerListInsert is given its address and a size of
  // 4 bytes.
  static constexpr uint32_t kScratchWord = 0x82793000;
  static constexpr uint32_t kGroup = 0x82794000;

  // Four nodes holding pointers to four elements; the last node's next link leads to the first.
  uint32_t PlantCyclicList(uint32_t list, bool forge_count) {
    on::collections::ContainerListInit(list);
    for (uint32_t i = 0; i < 4; ++i) {
      PlantU32(kElements + 16 * i, kObjectTable);
      // Gives 0, 10, 20 and 30. The test's extra element uses 15, which equals none of them and
      // falls between the second and the third.
      PlantU32(kElements + 16 * i + 4, 10 * i);
      PlantU32(kScratchWord, kElements + 16 * i);
      on::collections::ContainerListInsert(list, ReadU32(list), kScratchWord, 4);
    }
    const uint32_t sentinel = ReadU32(list);
    const uint32_t first = ReadU32(sentinel);
    // The sentinel's second word is its previous link, which leads to the last node.
    const uint32_t last = ReadU32(sentinel + 4);
    // Only the forward link changes; the sentinel still names its first and last nodes.
    PlantU32(last, first);
    if (forge_count) PlantU32(list + 4, 0xFFFFFFFFu);
    return list;
  }
};

TEST_P(OnlineCallsReviewListTest, AWalkOverACyclicListEnds) {
  const auto [walk, forge_count] = GetParam();
  // Lies outside the kElements block, so no node holds it and a search for it has to go through
  // the whole list.
  const uint32_t absent = 0x82795000;
  PlantU32(absent, kObjectTable);
  PlantU32(absent + 4, 15);
  int offers = 0;
  switch (walk) {
    case ListWalk::kAddObserver:
      // The element really is added here, so the operation both walks the damaged list and inserts
      // into it.
      ser::ObjectRegistryAddObserver(PlantCyclicList(kLocked, forge_count), absent);
      break;
    case ListWalk::kRemoveFromList:
      EXPECT_FALSE(ser::RemoveFromList(PlantCyclicList(kLocked, forge_count), absent));
      break;
    case ListWalk::kAppendIds:
      ser::AppendIdsToGlobalList(PlantCyclicList(kLocked, forge_count));
      break;
    case ListWalk::kOfferToGroup: {
      // The group gets a table of its own, away from the recording one, so that its slot 2 can
      // count offers without touching calls_.
      PlantU32(kGroup, kObjectTable + 0x40);
      PlantU32(kObjectTable + 0x40 + 8, DoubleAddress(7));
      RegisterDouble<uint32_t(uint32_t, uint32_t)>(DoubleAddress(7), [&offers](uint32_t, uint32_t) {
        ++offers;
        // Zero refuses the offer, which keeps the group moving through the list and makes
        // OfferToGroup report false.
        return 0u;
      });
      PlantU32(kGroup + 4, 0);
      on::collections::ContainerTreeInit(kGroup + 16);
      on::collections::ContainerTreeInit(kGroup + 24);
      ASSERT_TRUE(ser::AddGroupMember(kGroup, kMember));
      EXPECT_FALSE(ser::OfferToGroup(kGroup, PlantCyclicList(kLocked, forge_count)));
      // A loose limit: far above the four nodes, yet far below what a walk caught in the cycle
      // would reach.
      EXPECT_LT(offers, 100);  // the walk ends
      break;
    }
    case ListWalk::kLockedListRemoveAll:
      // The lock takes the first 20 bytes and the list follows it, so the list is planted at +20.
      on::core_runtime::CriticalSectionObjectInit(kLocked, 0);
      PlantCyclicList(kLocked + 20, forge_count);
      on::shared_objects::LockedListRemoveAll(kLocked, absent);
      // The second pass looks for an element that is in the list, so a node is unlinked from
      // within the cycle.
      on::shared_objects::LockedListRemoveAll(kLocked, kElements + 16);
      break;
    case ListWalk::kLockedListTakeAndRelease:
      on::core_runtime::CriticalSectionObjectInit(kLocked, 0);
      PlantCyclicList(kLocked + 20, forge_count);
      EXPECT_FALSE(on::shared_objects::LockedListTakeAndRelease(kLocked, absent));
      // The absent element carries the recording table, so releasing it, or a listed one, by
      // mistake would show here.
      EXPECT_EQ(calls_, 0);
      break;
  }
  SUCCEED();
}

// Six operations, each with the true and the forged count, make twelve runs.
INSTANTIATE_TEST_SUITE_P(
    Walks, OnlineCallsReviewListTest,
    ::testing::Combine(::testing::Values(ListWalk::kAddObserver, ListWalk::kRemoveFromList,
                                         ListWalk::kAppendIds, ListWalk::kOfferToGroup,
                                         ListWalk::kLockedListRemoveAll,
                                         ListWalk::kLockedListTakeAndRelease),
                       ::testing::Bool()));

// An owning locked object set, an object pointer set and a detachable group whose member tree is
// damaged: clearing, releasing and detaching end, each member deleted or released at most once.
enum class SetWalk { kClearOwningSet, kDestroyOwningSet, kReleaseAll, kDetachMembers };

class OnlineCallsReviewSetTest
    : public OnlineCallsReviewLockTest,
      public ::testing::WithParamInterface<std::tuple<SetWalk, MapDamage>> {};

// Builds a set of five members in the record form the operation expects, damages its tree and runs
// the operation. tree is the address of the tree inside that record: +8, +4 or +0.
TEST_P(OnlineCallsReviewSetTest, AWalkOverADamagedSetEnds) {
  const auto [walk, damage] = GetParam();
  constexpr uint32_t kMembers = 0x82796000;  // 16 bytes apart
  uint32_t tree = 0;
  if (walk == SetWalk::kClearOwningSet || walk == SetWalk::kDestroyOwningSet) {
    ser::ConstructLockedObjectSet(kRecord, 1);
    tree = kRecord + 8;
  } else if (walk == SetWalk::kDetachMembers) {
    // No owned object, so any call counted comes from the members.
    PlantU32(kRecord, 0);
    on::collections::ContainerTreeInit(kRecord + 4);
    tree = kRecord + 4;
  } else {
    on::collections::ContainerTreeInit(kRecord);
    tree = kRecord;
  }
  for (uint32_t i = 0; i < 5; ++i) {
    PlantU32(kMembers + 16 * i, kObjectTable);
    ASSERT_TRUE(ser::WordSetInsert(tree, kMembers + 16 * i));
  }
  // Read before the damage, because kHeadForeign overwrites the word it comes from and the real
  // head is needed again for the teardown.
  const uint32_t head = ReadU32(tree);
  const uint32_t root = ReadU32(head + kParent);
  switch (damage) {
    case MapDamage::kRootLoopsOnItself:
      PlantU32(root + kLeft, root);
      PlantU32(root + kRight, root);
      break;
    case MapDamage::kLeafPointsAtRoot: {
      const uint32_t leaf = ReadU32(head + kRight);
      PlantU32(leaf + kRight, root);
      PlantU32(leaf + kLeft, root);
      break;
    }
    case MapDamage::kHeadForeign:
      PlantU32(tree, kForeign);
      break;
    case MapDamage::kHugeCount:
      PlantU32(tree + 4, 0xFFFFFFFFu);
      PlantU32(root + kLeft, root);
      break;
  }
  switch (walk) {
    case SetWalk::kClearOwningSet:
      ser::ClearLockedObjectSet(kRecord, true);
      // The clear has already met the foreign head at this point. The real one is put back so that
      // the destroy works on the tree's own nodes.
      if (damage == MapDamage::kHeadForeign) PlantU32(tree, head);
      ser::DestroyLockedObjectSet(kRecord);
      break;
    case SetWalk::kDestroyOwningSet:
      if (damage == MapDamage::kHeadForeign) PlantU32(tree, head);
      ser::DestroyLockedObjectSet(kRecord);
      break;
    case SetWalk::kReleaseAll:
      on::shared_objects::ObjectPointerSetReleaseAll(tree);
      if (damage == MapDamage::kHeadForeign) PlantU32(tree, head);
      on::collections::ContainerTreeDestroy(tree);
      break;
    case SetWalk::kDetachMembers:
      ser::DetachGroupMembers(kRecord);
      if (damage == MapDamage::kHeadForeign) PlantU32(tree, head);
      on::collections::ContainerTreeDestroy(tree);
      break;
  }
  // An upper limit only: members cut off by the damage may go uncalled, but more than five calls
  // for five members would mean one was handled twice.
  EXPECT_LE(calls_, 5);
}

// Four operations with four kinds of damage make sixteen runs.
INSTANTIATE_TEST_SUITE_P(
    Walks, OnlineCallsReviewSetTest,
    ::testing::Combine(::testing::Values(SetWalk::kClearOwningSet, SetWalk::kDestroyOwningSet,
                                         SetWalk::kReleaseAll, SetWalk::kDetachMembers),
                       ::testing::Values(MapDamage::kRootLoopsOnItself,
                                         MapDamage::kLeafPointsAtRoot, MapDamage::kHeadForeign,
                                         MapDamage::kHugeCount)));

}  // namespace
