// A hostile peer against the client end to end: the serving instance keeps a method-26 call of
// the client unanswered and puts each bad reply of the fixture's corpus on the connection instead
// (replies for another call id, another protocol or another connection, messages cut before they
// name a call, bodies that do not fit the call: truncated, another method's, an unknown method).
// Each is refused: a reply that names no pending call of the client leaves the call in progress
// (the true reply then ends it with its own value), one that names it but does not read ends it
// Failed with its out-place untouched; the same bodies given as the serving side's own answer do
// the same; oversized list counts in a method-14 reply are refused; requests for methods nobody
// serves get no answer or an unserved one. Nothing crashes, and the connection carries sound calls
// afterwards.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_end_to_end_fixture.h"
#include "online/client_proxies/value_records/word_records.h"
#include "online/remote_calls/service30_call_wrappers.h"
#include "online/remote_calls/service30_lists.h"

namespace end_to_end {
namespace {

namespace cp = tavo::online::client_proxies;
namespace rc = tavo::online::remote_calls;

constexpr uint32_t kUntouched = 0x11111111;

class OnlineEndToEndHostileTest : public OnlineEndToEndTest {
 protected:
  // A method-26 call of the facade's client whose out-value lands in `out`; false when not sent.
  bool CallMethod26(uint32_t caller, uint32_t out) {
    bool sent = false;
    In(kClient, [&] {
      sent = rc::CallMethod26(rc::ServiceFacadeClient(facade_), caller, Text("in"), Text("req"),
                              Place(26), Text("arg"), Holder(0x2601), out);
    });
    return sent;
  }
  // A call of the reverse service on the serving side's `connection`, driven to its end: what
  // the serving side sent on that connection before it has been read by the client.
  void Fence(uint32_t connection) {
    In(kServer, [&] { cp::SetBoundCall(reverse_proxy_, connection); });
    const uint32_t call = CallClient(1, 1, Place(0));
    In(kServer, [&] { cp::SetBoundCall(reverse_proxy_, server_connection_); });
    ASSERT_NE(call, 0u);
    ASSERT_TRUE(Run([&] { return Ended(call); }));
    EXPECT_EQ(State(call), kSucceeded);
  }
};

TEST_F(OnlineEndToEndHostileTest, EveryBadReplyIsRefusedAndNoCallCompletesWrongly) {
  ASSERT_NE(AddServerStream(3), 0u);
  const auto [other_client, other_server] = ConnectPair(3);
  ASSERT_NE(other_server, 0u);
  serve_mode_ = ServeMode::kHold;
  for (const HostileReply& bad : EndToEndHostileReplies()) {
    SCOPED_TRACE(bad.name);
    served_.clear();
    const uint32_t caller = Caller();
    const uint32_t out = Place(kUntouched);
    ASSERT_TRUE(CallMethod26(caller, out));
    ASSERT_TRUE(Run([&] { return served_.size() == 1; }));  // held: no answer of its own
    const uint32_t id = ReadU32(caller + kCallId);
    const uint32_t connection = bad.other_connection ? other_server : server_connection_;
    EXPECT_EQ(SendMessage(kServer, connection, bad.bytes(id)), 0x00010001u);
    if (bad.outcome == Outcome::kRefused) {
      ASSERT_TRUE(Run([&] { return Ended(caller); }));
      EXPECT_EQ(State(caller), kFailed);
      EXPECT_EQ(Code(caller), bad.code);
      EXPECT_EQ(ReadU32(out), kUntouched);
    } else {
      Fence(connection);
      EXPECT_EQ(State(caller), kInProgress);
      EXPECT_EQ(ReadU32(out), kUntouched);
      // The true reply ends it with its own value.
      SendMessage(kServer, server_connection_,
                  ReplyBytes(kServiceProtocol, id, Concat({Le32(0x801A), Le32(0xCAFE0026)})));
      ASSERT_TRUE(Run([&] { return Ended(caller); }));
      EXPECT_EQ(State(caller), kSucceeded);
      EXPECT_EQ(ReadU32(out), 0xCAFE0026u);
    }
    EXPECT_EQ(EndsOf(caller), 1u);
  }
  // The connection still carries a sound call both ways.
  serve_mode_ = ServeMode::kServe;
  service_.SetOut(26, {s30::U32(0x26262626)});
  const uint32_t caller = Caller();
  const uint32_t out = Place(kUntouched);
  ASSERT_TRUE(CallMethod26(caller, out));
  ASSERT_TRUE(Run([&] { return Ended(caller); }));
  EXPECT_EQ(State(caller), kSucceeded);
  EXPECT_EQ(ReadU32(out), 0x26262626u);
  Fence(server_connection_);
}

TEST_F(OnlineEndToEndHostileTest, TheSameBodiesAnsweredByTheServingSideAreRefused) {
  serve_mode_ = ServeMode::kScripted;
  for (const HostileReply& bad : EndToEndHostileReplies()) {
    if (bad.outcome != Outcome::kRefused) continue;
    SCOPED_TRACE(bad.name);
    scripted_body_ = bad.body;
    const uint32_t caller = Caller();
    const uint32_t out = Place(kUntouched);
    ASSERT_TRUE(CallMethod26(caller, out));
    ASSERT_TRUE(Run([&] { return Ended(caller); }));
    EXPECT_EQ(State(caller), kFailed);
    EXPECT_EQ(Code(caller), bad.code);
    EXPECT_EQ(ReadU32(out), kUntouched);
    EXPECT_EQ(EndsOf(caller), 1u);
  }
  EXPECT_TRUE(service_.calls().empty());
}

// Method 14's out-value is an id-string list: counts the reply's bytes cannot hold are refused
// and the caller's list stays empty.
TEST_F(OnlineEndToEndHostileTest, OversizedListCountsAreRefusedAndTheListStaysEmpty) {
  serve_mode_ = ServeMode::kScripted;
  const std::vector<Bytes> bodies = {
      Concat({Le32(0x800E), Le32(0xFFFFFFFF)}),     // four billion entries, none there
      Concat({Le32(0x800E), Le32(1000), Le32(1)}),  // 1,000 entries, one id of them
      Concat({Le32(0x800E), Le32(0x40000000), Le32(1), {0x00, 0x00}}),
  };
  for (const Bytes& body : bodies) {
    scripted_body_ = body;
    const uint32_t caller = Caller();
    uint32_t list = 0;
    bool sent = false;
    In(kClient, [&] {
      const uint32_t pair = Allocate(12);
      cp::ConstructTwoWordRecord(pair, 0, 20);
      list = Allocate(32);
      ASSERT_TRUE(rc::ConstructIdStringList(list));
      sent = rc::CallMethod14(rc::ServiceFacadeClient(facade_), caller, Place(7), Text("t"), pair,
                              list);
    });
    ASSERT_TRUE(sent);
    ASSERT_TRUE(Run([&] { return Ended(caller); }));
    EXPECT_EQ(State(caller), kFailed);
    EXPECT_EQ(Code(caller), kDefaultFailure);
    In(kClient, [&] {
      EXPECT_TRUE(rc::IdStringListEntries(list).empty());
      rc::DestroyIdStringList(list);
    });
  }
}

// Requests a hostile client could send: methods the service does not have get no answer (their
// callers stay in progress until they are cancelled), a request cut after its call id is refused,
// and the service goes on answering.
TEST_F(OnlineEndToEndHostileTest, RequestsForMethodsNobodyServesAreNotAnswered) {
  const std::vector<Bytes> requests = {
      Concat({{0x99}, Le32(0x7001), Le32(31)}),          // method 31 of the service
      Concat({{0x99}, Le32(0x7002), Le32(0)}),           // method 0
      Concat({{0x99}, Le32(0x7003), Le32(0xFFFF)}),      // method 0xFFFF
      Concat({{0x99}, Le32(0x7004)}),                    // no method word
      Concat({{0x99}, Le32(0x7005), Le32(26), {0x05}}),  // method 26 cut in its first string
  };
  for (const Bytes& request : requests)
    EXPECT_EQ(SendMessage(kClient, client_connection_, request), 0x00010001u);
  service_.SetOut(26, {s30::U32(0x26000026)});
  const uint32_t caller = Caller();
  const uint32_t out = Place(kUntouched);
  ASSERT_TRUE(CallMethod26(caller, out));
  ASSERT_TRUE(Run([&] { return Ended(caller); }));
  EXPECT_EQ(State(caller), kSucceeded);
  EXPECT_EQ(ReadU32(out), 0x26000026u);
  // Every request reached the serving dispatcher; only the sound one reached the service.
  EXPECT_EQ(served_.size(), requests.size() + 1);
  EXPECT_EQ(service_.calls().size(), 1u);
  EXPECT_EQ(service_.CallsOf(26), 1u);
}

}  // namespace
}  // namespace end_to_end
