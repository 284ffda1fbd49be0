// A connection dropped in the middle of a call, end to end: the serving instance holds a client
// task's request and then closes its end of the connection; the task's call ends with the
// connection gone (0x80010004), and so does its caller, once, its out-place untouched; the closed
// connection carries no calls any more. Connected again (the facade's client bound to the new
// connection), a new task is served and its caller succeeds.
#include <cstdint>

#include <gtest/gtest.h>

#include "game/online_end_to_end_fixture.h"
#include "online/call_handlers/calls/connection_call_user.h"
#include "online/remote_calls/client_tasks/client_tasks.h"

namespace end_to_end {
namespace {

namespace ch = tavo::online::call_handlers;
namespace cp = tavo::online::client_proxies;
namespace rc = tavo::online::remote_calls;

TEST_F(OnlineEndToEndTest, ACallCutByTheDroppedConnectionEndsConnectionGoneAndANewConnectionWorks) {
  serve_mode_ = ServeMode::kHold;
  const uint32_t caller = Caller();
  const uint32_t word = Place(0x11111111);
  bool started = false;
  In(kClient, [&] {
    started = rc::StartMethod26Task(facade_, caller, Text("in"), Text("req"), 26, Text("arg"),
                                    Holder(0x2601), word);
  });
  ASSERT_TRUE(started);
  ASSERT_TRUE(Run([&] { return served_.size() == 1; }));
  EXPECT_EQ(State(caller), kInProgress);
  // The serving side's end goes: its Disconnect reaches the client's end.
  EXPECT_EQ(DisconnectServerEnd(), 0x00010001u);
  ASSERT_TRUE(Run([&] { return Ended(caller); }));
  EXPECT_EQ(State(caller), kFailed);
  EXPECT_EQ(Code(caller), kConnectionGone);
  EXPECT_EQ(EndsOf(caller), 1u);
  EXPECT_EQ(ReadU32(word), 0x11111111u);
  EXPECT_EQ(ch::ConnectionCallUserOf(client_connection_), 0u);

  // A new connection: the facade's client and the serving side's proxy bound to its ends.
  const uint32_t old_connection = client_connection_;
  ASSERT_NE(ConnectPair().first, 0u);
  EXPECT_NE(client_connection_, old_connection);
  In(kClient, [&] { BindFacade(client_connection_); });
  In(kServer, [&] { cp::SetBoundCall(reverse_proxy_, server_connection_); });
  serve_mode_ = ServeMode::kServe;
  served_.clear();
  service_.SetOut(26, {s30::U32(0xCAFE0026)});
  const uint32_t again = Caller();
  In(kClient, [&] {
    started = rc::StartMethod26Task(facade_, again, Text("in"), Text("req"), 26, Text("arg"),
                                    Holder(0x2601), word);
  });
  ASSERT_TRUE(started);
  ASSERT_TRUE(Run([&] { return Ended(again); }));
  EXPECT_EQ(State(again), kSucceeded);
  EXPECT_EQ(ReadU32(word), 0xCAFE0026u);
  ASSERT_EQ(served_.size(), 1u);
  EXPECT_EQ(served_[0].connection, server_connection_);
  // And the other direction on the new connection.
  const uint32_t out = Place(0);
  const uint32_t back = CallClient(1, 2, out);
  ASSERT_NE(back, 0u);
  ASSERT_TRUE(Run([&] { return Ended(back); }));
  EXPECT_EQ(State(back), kSucceeded);
  EXPECT_EQ(ReadU32(out), 6u);
}

}  // namespace
}  // namespace end_to_end
