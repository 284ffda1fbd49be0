// The pending-call table: construction and type identity, id issue across the 32-bit wrap with
// ids still in use, registration and removal, replies matched by id, connection and protocol,
// and the destructor's cancellation of the calls still registered.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_calls_fixture.h"
#include "online/collections/named_objects.h"
#include "online/connections/calls/call_context.h"
#include "online/foundation/framework/constant.h"
#include "online/serialisation/calls/pending_calls.h"
#include "online/shared_objects/jobs/completion_callbacks.h"

namespace {

namespace on = tavo::online;
namespace ser = tavo::online::serialisation;
namespace con = tavo::online::connections;

// Offsets of the table's record.
constexpr uint32_t kCount = 4;
constexpr uint32_t kName = 8;
constexpr uint32_t kMapSize = 28;
// The id the next add tries first; it moves on with each id issued and does not go back when a
// call is removed.
constexpr uint32_t kNextId = 36;
constexpr uint32_t kOwner = 40;
// Offsets of the call context's record.
constexpr uint32_t kState = 12;
constexpr uint32_t kResultCode = 36;
constexpr uint32_t kResultLine = 44;
// Zero while the context is not registered; beginning a call fills it, and unregistering or ending
// the call clears it.
constexpr uint32_t kCallId = 48;

// Adds nothing to the fixture; the subclass only gives these cases a suite name of their own.
class OnlineCallsPendingTableTest : public OnlineCallsTest {};

TEST_F(OnlineCallsPendingTableTest, AFreshTableIsEmptyCountsOneAndStartsAtIdOne) {
  EXPECT_EQ(ReadU32(table_ + kCount), 1u);
  EXPECT_EQ(ReadU32(table_ + kMapSize), 0u);
  EXPECT_EQ(ReadU32(table_ + kNextId), 1u);
  EXPECT_EQ(ReadU32(table_ + kOwner), core_);
  // The name word holds the address of a string, so it must be nonzero before the next line reads
  // through it.
  ASSERT_NE(ReadU32(table_ + kName), 0u);
  EXPECT_EQ(ReadString(ReadU32(table_ + kName)), ReadString(ser::PendingCallTableTypeName()));
}

TEST_F(OnlineCallsPendingTableTest, TheKindTestComparesAddressesNotTexts) {
  const uint32_t own = ser::GetPendingCallTableTypeName(table_);
  EXPECT_TRUE(ser::IsA(table_, own));
  // The table also answers to the type it derives from, not only to its own.
  EXPECT_TRUE(ser::IsA(table_, on::collections::NamedObjectType()));
  // The same characters at another address: a comparison of texts would accept this copy, a
  // comparison of addresses refuses it.
  const uint32_t same_text = 0x82720000;
  PlantString(same_text, ReadString(own));
  EXPECT_FALSE(ser::IsA(table_, same_text));
  EXPECT_FALSE(ser::IsA(table_, 0));
  EXPECT_EQ(ser::GetTypeName(table_), own);
}

TEST_F(OnlineCallsPendingTableTest, CallsGetIdsFromOneAndNeverAnIdAgainAfterRemoval) {
  const uint32_t a = NewContext();
  const uint32_t b = NewContext();
  ASSERT_TRUE(con::BeginCall(a));
  ASSERT_TRUE(con::BeginCall(b));
  EXPECT_EQ(ReadU32(a + kCallId), 1u);
  EXPECT_EQ(ReadU32(b + kCallId), 2u);
  EXPECT_EQ(ser::LookUpPendingCall(table_, 1), a);
  EXPECT_EQ(ser::LookUpPendingCall(table_, 2), b);
  // Removal clears the context's own id as well as the table's entry, and leaves the other call's
  // entry in place.
  ser::UnregisterPendingCall(a);
  EXPECT_EQ(ReadU32(a + kCallId), 0u);
  EXPECT_EQ(ser::LookUpPendingCall(table_, 1), 0u);
  EXPECT_EQ(ser::LookUpPendingCall(table_, 2), b);
  const uint32_t c = NewContext();
  ASSERT_TRUE(con::BeginCall(c));
  EXPECT_EQ(ReadU32(c + kCallId), 3u);
  // Three ids were issued, so the counter stands at 4 although only two calls are still
  // registered.
  EXPECT_EQ(ReadU32(table_ + kNextId), 4u);
}

TEST_F(OnlineCallsPendingTableTest, AddIssuesIdsWithoutWritingThemIntoTheContext) {
  const uint32_t a = NewContext();
  EXPECT_EQ(ser::PendingCallTableAdd(table_, a), 1u);
  // Adding the same context again is not treated as a duplicate: it takes a second entry under id
  // 2, and the count becomes 2.
  EXPECT_EQ(ser::PendingCallTableAdd(table_, a), 2u);
  EXPECT_EQ(ReadU32(table_ + kNextId), 3u);
  // The id is only returned here; in the cases that begin a call through BeginCall, the context
  // holds it afterwards.
  EXPECT_EQ(ReadU32(a + kCallId), 0u);
  EXPECT_EQ(ser::CountPendingCalls(table_), 2u);
}

TEST_F(OnlineCallsPendingTableTest, AfterTheWrapIdsSkipZeroAndIdsStillInUse) {
  // Calls 1 and 3 are still in progress when the counter comes round.
  const uint32_t first = NewContext();
  const uint32_t second = NewContext();
  const uint32_t third = NewContext();
  ASSERT_TRUE(con::BeginCall(first));   // 1
  ASSERT_TRUE(con::BeginCall(second));  // 2
  ASSERT_TRUE(con::BeginCall(third));   // 3
  con::SetCallContextStateDefault(second, 4);  // 2 ends and is free again
  // The next id issued is the last 32-bit value, so the one after it has to wrap.
  PlantU32(table_ + kNextId, 0xFFFFFFFFu);
  std::vector<uint32_t> ids;
  for (int i = 0; i < 3; ++i) {
    const uint32_t context = NewContext();
    ASSERT_TRUE(con::BeginCall(context));
    ids.push_back(ReadU32(context + kCallId));
  }
  // The first call takes 0xFFFFFFFF. The second passes over 0 and over 1, which the first context
  // still holds, and takes 2. The third passes over 3 and takes 4, which leaves the counter at 5.
  EXPECT_EQ(ids, (std::vector<uint32_t>{0xFFFFFFFFu, 2u, 4u}));
  EXPECT_EQ(ser::LookUpPendingCall(table_, 1), first);
  EXPECT_EQ(ser::LookUpPendingCall(table_, 3), third);
  EXPECT_EQ(ReadU32(table_ + kNextId), 5u);
}

TEST_F(OnlineCallsPendingTableTest, RepliesAreMatchedByIdConnectionAndProtocol) {
  constexpr uint32_t kConnection = 0x82730000;
  constexpr uint32_t kOtherConnection = 0x82730100;
  const uint32_t call = NewContext();
  ASSERT_TRUE(con::BeginCall(call));
  const uint32_t id = ReadU32(call + kCallId);
  // Planted before the bind, because binding copies this word into the context at offset 56.
  PlantU32(kConnection + 96, 0x5A5A);  // the connection's second registration word
  con::BindCallToConnection(call, kConnection, 7);
  // The context keeps the connection and its registration word; the protocol is the entry's.
  EXPECT_EQ(ReadU32(call + 52), kConnection);
  EXPECT_EQ(ReadU32(call + 56), 0x5A5Au);
  struct Case {
    uint32_t id, connection, protocol, expected;
  };
  // The first row matches in all three values and finds the call. Each other row changes just one
  // of them and must find nothing: the connection, the protocol, an id not issued yet (2 when the
  // call has 1), and 0, which is no call's id.
  const Case cases[] = {
      {id, kConnection, 7, call},       {id, kOtherConnection, 7, 0}, {id, kConnection, 8, 0},
      {id + 1, kConnection, 7, 0},      {0, kConnection, 7, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ser::FindPendingCall(table_, c.id, c.connection, c.protocol), c.expected)
        << c.id << " " << c.connection << " " << c.protocol;
  }
}

TEST_F(OnlineCallsPendingTableTest, UnregisteringAContextWhoseIdAnotherHoldsLeavesThatEntry) {
  const uint32_t holder = NewContext();
  ASSERT_TRUE(con::BeginCall(holder));
  const uint32_t stranger = NewContext();
  // The stranger was never begun; it merely carries the holder's id. Unregistering by id alone
  // would drop the holder's entry, so the entry must also be checked against the context.
  PlantU32(stranger + kCallId, ReadU32(holder + kCallId));
  ser::UnregisterPendingCall(stranger);
  EXPECT_EQ(ReadU32(stranger + kCallId), 0u);
  EXPECT_EQ(ser::LookUpPendingCall(table_, ReadU32(holder + kCallId)), holder);
}

TEST_F(OnlineCallsPendingTableTest, DestroyingCancelsTheCallsStillRegisteredInIdOrder) {
  // Calls 3 and 5 are registered (1, 2 and 4 ended).
  std::vector<uint32_t> contexts;
  for (int i = 0; i < 5; ++i) {
    contexts.push_back(NewContext());
    ASSERT_TRUE(con::BeginCall(contexts.back()));
  }
  // Context i holds id i + 1, so ending indices 0, 1 and 3 frees ids 1, 2 and 4 and leaves 3 and 5
  // registered.
  for (const int i : {0, 1, 3}) con::SetCallContextStateDefault(contexts[i], 2);
  std::vector<uint32_t> order;
  // The callback's first argument is the context that completed, so the vector records the order
  // in which the calls are cancelled.
  RegisterDouble<void(uint32_t, uint32_t)>(DoubleAddress(0), [&](uint32_t context, uint32_t) {
    order.push_back(context);
  });
  PlantU32(0x82740000, 0);
  for (const int i : {2, 4}) {
    on::shared_objects::AddCompletionCallback(contexts[i], DoubleAddress(0), 0x82740000, true);
  }
  // Compared as a difference, so tables destroyed by earlier cases do not matter.
  const uint32_t before = ser::TablesDestroyedWithCallsPending();
  ser::DestroyPendingCallTable(table_);
  // The record is gone, so the fixture's member must not go on naming it.
  table_ = 0;
  EXPECT_EQ(order, (std::vector<uint32_t>{contexts[2], contexts[4]}));
  for (const int i : {2, 4}) {
    // A cancelled call ends in state 4 with this result code and line, and its id is cleared as
    // for other ended calls.
    EXPECT_EQ(ReadU32(contexts[i] + kState), 4u);
    EXPECT_EQ(ReadU32(contexts[i] + kResultCode), 0x80010001u);
    EXPECT_EQ(ReadU32(contexts[i] + kResultLine), 20u);
    EXPECT_EQ(ReadU32(contexts[i] + kCallId), 0u);
  }
  // The counter goes up once per table, not once per call: two calls were pending, yet it grows by
  // 1.
  EXPECT_EQ(ser::TablesDestroyedWithCallsPending(), before + 1);
}

TEST_F(OnlineCallsPendingTableTest, ADestroyedTableWithAForgedCountEndsAtItsLastCall) {
  const uint32_t a = NewContext();
  const uint32_t b = NewContext();
  ASSERT_TRUE(con::BeginCall(a));
  ASSERT_TRUE(con::BeginCall(b));
  // The map holds two entries but claims 0xFFFFFFFF. The destructor has to stop when the entries
  // run out; a loop driven by the count would run on past the second call.
  PlantU32(table_ + kMapSize, 0xFFFFFFFFu);
  ser::DestroyPendingCallTable(table_);
  table_ = 0;
  EXPECT_EQ(ReadU32(a + kState), 4u);
  EXPECT_EQ(ReadU32(b + kState), 4u);
}

TEST_F(OnlineCallsPendingTableTest, DestroyingAnEmptyTableCancelsNothingAndCountsNothing) {
  const uint32_t before = ser::TablesDestroyedWithCallsPending();
  ser::DestroyPendingCallTable(table_);
  table_ = 0;
  // Only a table that still has calls registered raises the counter.
  EXPECT_EQ(ser::TablesDestroyedWithCallsPending(), before);
}

}  // namespace
