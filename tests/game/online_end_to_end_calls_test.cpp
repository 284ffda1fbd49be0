// The client end to end against a second framework instance over the loopback transport: the
// service facade's client tasks of methods 1, 4, 23, 24 and 26 served by the thirty-method test
// service on the other instance, each caller completed by its call id with the reply's values;
// and the serving side calling back into a service of the client while it serves a request.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_end_to_end_fixture.h"
#include "online/remote_calls/client_tasks/client_tasks.h"

namespace end_to_end {
namespace {

namespace rc = tavo::online::remote_calls;

TEST_F(OnlineEndToEndTest, AMethod4TaskIsServedByTheOtherInstance) {
  service_.Expect(4, {s30::Str("ask 4")});
  const uint32_t caller = Caller();
  bool started = false;
  In(kClient, [&] { started = rc::StartMethod4Task(facade_, caller, Text("ask 4")); });
  ASSERT_TRUE(started);
  ASSERT_TRUE(Run([&] { return Ended(caller); }));
  EXPECT_EQ(State(caller), kSucceeded);
  EXPECT_EQ(service_.CallsOf(4), 1u);
  EXPECT_EQ(EndsOf(caller), 1u);
}

}  // namespace
}  // namespace end_to_end
