// The client end to end against a second framework instance over the loopback transport: the
// service facade's client tasks of methods 1, 4, 23, 24 and 26 served by the thirty-method test
// service on the other instance (every argument checked there), each caller completed once by its
// call id with the reply's values; a failure in the reply's result slot; a caller already in
// progress refused with nothing sent; a caller gone before its task's reply (nothing of its
// touched); and the serving side calling back into a service of the client while it serves a
// request (calls both ways on one connection).
#include <cstdint>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_end_to_end_fixture.h"
#include "online/connections/calls/call_context.h"
#include "online/remote_calls/client_tasks/client_tasks.h"

namespace end_to_end {
namespace {

namespace cp = tavo::online::client_proxies;
namespace conn = tavo::online::connections;
namespace rc = tavo::online::remote_calls;

struct Starter {
  const char* name;
  uint32_t method;
  // Sets the service's expectations and starts the task for `caller`: whether it started.
  std::function<bool(OnlineEndToEndTest& t, uint32_t caller)> start;
};

class OnlineEndToEndCallsTest : public OnlineEndToEndTest {
 protected:
  // Each starter with texts and objects of its own; what its method must receive on the other
  // instance (the built-in request provider answers with the request text itself).
  std::vector<Starter> Starters() {
    return {
        {"method 1", 1,
         [this](OnlineEndToEndTest&, uint32_t caller) {
           service_.Expect(
               1, {s30::Str("in 1"), s30::Str("req 1"), s30::U32(0x101), s30::Str("arg 1")});
           return rc::StartMethod1Task(facade_, caller, Text("in 1"), Text("req 1"), 0x101,
                                       Text("arg 1"));
         }},
        {"method 4", 4,
         [this](OnlineEndToEndTest&, uint32_t caller) {
           service_.Expect(4, {s30::Str("req 4")});
           return rc::StartMethod4Task(facade_, caller, Text("req 4"));
         }},
        {"method 23", 23,
         [this](OnlineEndToEndTest&, uint32_t caller) {
           service_.Expect(
               23, {s30::Str("req 23"), s30::Str("arg 23"), s30::Object(0x2301), s30::Object(0)});
           return rc::StartMethod23Task(facade_, caller, Text("req 23"), Text("arg 23"),
                                        Holder(0x2301), 0);
         }},
        // Received as input, text argument, request text; sent as input, text argument, the
        // provider's answer.
        {"method 24", 24,
         [this](OnlineEndToEndTest&, uint32_t caller) {
           service_.Expect(24, {s30::Str("in 24"), s30::Str("arg 24"), s30::Str("req 24")});
           return rc::StartMethod24Task(facade_, caller, Text("in 24"), Text("arg 24"),
                                        Text("req 24"));
         }},
        {"method 26", 26,
         [this](OnlineEndToEndTest&, uint32_t caller) {
           service_.Expect(26, {s30::Str("in 26"), s30::Str("req 26"), s30::U32(26),
                                s30::Str("arg 26"), s30::Object(0x2601)});
           service_.SetOut(26, {s30::U32(0xCAFE0026)});
           word_place_ = Place(0x11111111);
           return rc::StartMethod26Task(facade_, caller, Text("in 26"), Text("req 26"), 26,
                                        Text("arg 26"), Holder(0x2601), word_place_);
         }},
    };
  }
  // A new caller with `starter`'s task started, nothing served or called before it: the caller,
  // 0 when the task did not start.
  uint32_t StartAfresh(const Starter& starter) {
    service_.ClearCalls();
    served_.clear();
    const uint32_t caller = Caller();
    return Start(starter, caller) ? caller : 0;
  }
  bool Start(const Starter& starter, uint32_t caller) {
    bool started = false;
    In(kClient, [&] { started = starter.start(*this, caller); });
    return started;
  }
  // The client's scheduler has no job left.
  bool Idle() {
    uint32_t queued = 1;
    In(kClient, [&] {
      const uint32_t core = rc::GetFrameworkCore();
      queued = core == 0 ? 0 : tavo::online::shared_objects::CountQueuedJobs(core);
    });
    return queued == 0;
  }

  uint32_t word_place_ = 0;
};

TEST_F(OnlineEndToEndCallsTest, EachStartersMethodIsServedByTheOtherInstanceAndEndsItsCaller) {
  for (const Starter& starter : Starters()) {
    SCOPED_TRACE(starter.name);
    const uint32_t caller = StartAfresh(starter);
    ASSERT_NE(caller, 0u);
    EXPECT_EQ(State(caller), kInProgress);
    EXPECT_NE(ReadU32(caller + kCallId), 0u);
    ASSERT_TRUE(Run([&] { return Ended(caller); }));
    EXPECT_EQ(State(caller), kSucceeded);
    EXPECT_EQ(Code(caller), 0x00010001u);
    EXPECT_EQ(EndsOf(caller), 1u);
    // One request, of the starter's method, served on the serving side's end of the pair.
    EXPECT_EQ(service_.CallsOf(starter.method), 1u);
    EXPECT_EQ(service_.calls().size(), 1u);
    ASSERT_EQ(served_.size(), 1u);
    EXPECT_EQ(served_[0].method, starter.method);
    EXPECT_EQ(served_[0].connection, server_connection_);
    if (starter.method == 26) { EXPECT_EQ(ReadU32(word_place_), 0xCAFE0026u); }
    ASSERT_TRUE(Run([&] { return Idle(); }));
  }
}

TEST_F(OnlineEndToEndCallsTest, AFailureInTheReplysResultSlotEndsTheCallerSucceededWithIt) {
  service_.SetResult(1, 0x80010005);
  const uint32_t caller = Caller();
  const uint32_t result = Place(0);
  bool started = false;
  In(kClient, [&] {
    started =
        rc::StartResultMethodTask(facade_, caller, result, Text("i"), Text("r"), 1, Text("a"));
  });
  ASSERT_TRUE(started);
  ASSERT_TRUE(Run([&] { return Ended(caller); }));
  EXPECT_EQ(State(caller), kSucceeded);
  EXPECT_EQ(ReadU32(result), 0x80010005u);
  EXPECT_EQ(service_.CallsOf(1), 1u);
}

TEST_F(OnlineEndToEndCallsTest, ACallerAlreadyInProgressIsRefusedAndNothingIsSent) {
  for (const Starter& starter : Starters()) {
    SCOPED_TRACE(starter.name);
    const uint32_t caller = Caller();
    In(kClient, [&] { ASSERT_TRUE(conn::BeginCall(caller)); });
    const uint32_t id = ReadU32(caller + kCallId);
    EXPECT_FALSE(Start(starter, caller));
    EXPECT_EQ(State(caller), kInProgress);
    EXPECT_EQ(ReadU32(caller + kCallId), id);
    EXPECT_TRUE(Idle());
  }
  // A round trip of the reverse service shows the connection carried nothing before it.
  const uint32_t out = Place(0);
  const uint32_t call = CallClient(1, 5, out);
  ASSERT_NE(call, 0u);
  ASSERT_TRUE(Run([&] { return Ended(call); }));
  EXPECT_TRUE(served_.empty());
  EXPECT_TRUE(service_.calls().empty());
}

// The caller is destroyed (and a fresh record built in its place) while its task's request is on
// the other instance: the reply ends the task, which finds no caller under the id and touches
// nothing, not even the method-26 word target.
TEST_F(OnlineEndToEndCallsTest, ACallerGoneBeforeTheReplyIsLeftAlone) {
  for (const Starter& starter : Starters()) {
    SCOPED_TRACE(starter.name);
    const uint32_t caller = StartAfresh(starter);
    ASSERT_NE(caller, 0u);
    ASSERT_TRUE(Run([&] { return served_.size() == 1; }));
    In(kClient, [&] {
      cp::DestroyClientCall(caller);
      cp::ConstructClientCall(caller, 0);
    });
    const uint32_t ends = EndsOf(caller);  // its callbacks ran as it was destroyed
    ASSERT_TRUE(Run([&] { return Idle() && service_.calls().size() == 1; }));
    EXPECT_EQ(State(caller), kIdle);
    EXPECT_EQ(EndsOf(caller), ends);
    if (starter.method == 26) { EXPECT_EQ(ReadU32(word_place_), 0x11111111u); }
  }
}

// While it serves method 4, the serving side calls the client's own service on the same
// connection (the other direction) and the client answers it; the method-4 caller succeeds, and
// a second call back made after it is answered too.
TEST_F(OnlineEndToEndCallsTest, TheServingSideCallsBackIntoTheClientsService) {
  const uint32_t first_out = Place(0), second_out = Place(0);
  uint32_t back = 0;
  before_serving_ = [&](uint32_t connection) {
    EXPECT_EQ(connection, server_connection_);
    back = CallClient(1, 14, first_out);
  };
  const uint32_t caller = Caller();
  bool started = false;
  In(kClient, [&] { started = rc::StartMethod4Task(facade_, caller, Text("req 4")); });
  ASSERT_TRUE(started);
  ASSERT_TRUE(Run([&] { return Ended(caller) && back != 0 && Ended(back); }));
  before_serving_ = nullptr;
  EXPECT_EQ(State(caller), kSucceeded);
  EXPECT_EQ(State(back), kSucceeded);
  EXPECT_EQ(ReadU32(first_out), 42u);
  const uint32_t again = CallClient(1, 100, second_out);
  ASSERT_NE(again, 0u);
  ASSERT_TRUE(Run([&] { return Ended(again); }));
  EXPECT_EQ(State(again), kSucceeded);
  EXPECT_EQ(ReadU32(second_out), 300u);
  EXPECT_EQ(reverse_served_, (std::vector<uint32_t>{14, 100}));
}

}  // namespace
}  // namespace end_to_end
