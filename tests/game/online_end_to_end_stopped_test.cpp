// The serving instance's transport stopped in the middle of a call, end to end: while the serving
// side holds an open-link's query, its stream on the link's port stops (its connections end
// without a word to the client). The client's end hears nothing more, so its keep-alive finds the
// peer silent once the inactivity time-out has passed on the framework clock: the query's remote
// call fails with the connection gone (0x80010004), the query call of the open with it, and the
// open ends with the result the query reported, still the default failure (0x80010001: no reply
// came; 0x80010004 is the open's own code only when a release stops it while the query runs),
// after its link was released. Once the stream is back, a second open-link works.
#include <cstdint>
#include <functional>

#include <gtest/gtest.h>

#include "game/online_end_to_end_links.h"
#include "online/remote_calls/peer_links/peer_endpoint.h"

namespace end_to_end {
namespace {


// Literal offsets: a peer endpoint's open operation (+124); an open-link operation's query call
// (+184: a client call, its state +12 and code +36) and the result the query reports (+280).
inline constexpr uint32_t kEndpointOpenOperation = 124;
inline constexpr uint32_t kOpenQueryCall = 184, kOpenQueryResult = 280;
// How far the framework clock moves on per round while the client waits for the silent peer.
inline constexpr uint32_t kSilentRoundMs = 1000;

class OnlineEndToEndStoppedTransportTest : public OnlineEndToEndLinksTest {
 protected:
  // Run() with the framework clock moving on kSilentRoundMs more per round.
  bool RunSilent(const std::function<bool()>& done) {
    const auto rounds = on_each_round_;
    on_each_round_ = [&] {
      rounds();
      clock_->Advance(kSilentRoundMs);
    };
    const bool ended = Run(done);
    on_each_round_ = rounds;
    return ended;
  }
};

TEST_F(OnlineEndToEndStoppedTransportTest,
       TheServingStreamStoppedDuringTheQueryEndsItConnectionGoneAndASecondOpenWorks) {
  const uint32_t caller = StartHeldOpenLink();
  ASSERT_NE(caller, 0u);
  EXPECT_EQ(State(caller), kInProgress);
  const uint32_t open = ReadU32(endpoint_ + kEndpointOpenOperation);
  ASSERT_NE(open, 0u);
  EXPECT_EQ(State(open + kOpenQueryCall), kInProgress);

  // The serving side's link stream stops: no disconnect reaches the client.
  ASSERT_TRUE(StopServerStream(kLinkStream));
  ASSERT_TRUE(RunSilent([&] { return Ended(caller); }));
  EXPECT_EQ(State(open + kOpenQueryCall), kFailed);
  EXPECT_EQ(Code(open + kOpenQueryCall), kConnectionGone);
  EXPECT_EQ(ReadU32(open + kOpenQueryResult), kDefaultFailure);
  EXPECT_EQ(State(caller), kFailed);
  EXPECT_EQ(Code(caller), kDefaultFailure);
  EXPECT_EQ(EndsOf(caller), 1u);
  // The link was released before the open ended.
  EXPECT_EQ(ReadU32(endpoint_ + kEndpointPeer), 0u);
  EXPECT_EQ(queries_, 1u);

  // The stream back: a second open-link connects, is answered and links.
  ASSERT_NE(AddServerStream(kLinkStream), 0u);
  HoldQueries(false);
  const uint32_t link_out = Place(0);
  const uint32_t again = OpenLink(link_out);
  ASSERT_NE(again, 0u);
  EXPECT_EQ(State(again), kSucceeded);
  EXPECT_EQ(Code(again), 0x00010001u);
  EXPECT_EQ(queries_, 2u);
  const uint32_t link = ReadU32(endpoint_ + kEndpointPeer);
  ASSERT_NE(link, 0u);
  EXPECT_EQ(ReadU32(link_out), link);
  EXPECT_EQ(ReadU32(link + kLinkLinked), 1u);
}

}  // namespace
}  // namespace end_to_end
