// A peer endpoint's open-link end to end: the serving instance is the title server the setting
// lists (net_title_servers "127.0.0.1=..."), which the client's address cache resolves through the
// platform's enumeration stand-in; the client instance's endpoint opens a link to that address
// (stream port 1) through its transport's connector; the primary connection is
// established, the link's service client sends the query over protocol 10, the serving side
// answers it with reply word 2 and a framed exchange reply under the link's password, the query
// reads it through the link's exchange member, and the open ends Succeeded with the link (no
// secondary connect: reply word 2). The link is then released, and a second open-link works. The
// connection dropped while the serving side holds the query fails the open, the link released,
// and a second open-link works.
#include <cstdint>

#include <gtest/gtest.h>

#include "game/online_end_to_end_links.h"
#include "online/connection_manager/connection/transport_connections.h"
#include "online/remote_calls/client_tasks/peer_exchange_member.h"
#include "online/remote_calls/peer_links/peer_endpoint.h"

namespace end_to_end {
namespace {

namespace cm = tavo::online::connection_manager;
namespace rc = tavo::online::remote_calls;

using OnlineEndToEndOpenLinkTest = OnlineEndToEndLinksTest;

// Reply word 2: linked without a secondary connect, so the (null) secondary connection becomes
// the primary one and the first primary is closed.
TEST_F(OnlineEndToEndOpenLinkTest, AnOpenLinkConnectsQueriesAndLinksThenIsReleasedAndOpensAgain) {
  const uint32_t link_out = Place(0);
  const uint32_t caller = OpenLink(link_out);
  ASSERT_NE(caller, 0u);
  EXPECT_EQ(State(caller), kSucceeded);
  EXPECT_EQ(Code(caller), 0x00010001u);
  EXPECT_EQ(queries_, 1u);
  const uint32_t link = ReadU32(endpoint_ + kEndpointPeer);
  ASSERT_NE(link, 0u);
  EXPECT_EQ(ReadU32(link_out), link);
  EXPECT_EQ(ReadU32(link + kLinkReplyWord), kReplyWord);
  EXPECT_EQ(ReadU32(link + kLinkLinked), 1u);
  EXPECT_EQ(ReadU32(link + kLinkPrimary), 0u);
  EXPECT_EQ(ReadU32(link + kLinkSecondary), 0u);
  // The exchange reply was read through the link's member: the peer's id.
  uint64_t id = 0;
  In(kClient, [&] { EXPECT_TRUE(rc::PeerExchangeId(rc::FindPeerExchangeMember(link), &id)); });
  EXPECT_EQ(id, kPeer);

  // Released, and opened again.
  const uint32_t release = ReleaseTheLink(link);
  ASSERT_NE(release, 0u);
  EXPECT_EQ(State(release), kSucceeded);
  const uint32_t again = OpenLink(Place(0));
  ASSERT_NE(again, 0u);
  EXPECT_EQ(State(again), kSucceeded);
  EXPECT_EQ(queries_, 2u);
  EXPECT_NE(ReadU32(endpoint_ + kEndpointPeer), 0u);
}

// The serving side keeps the query unanswered and drops the open's connection: the query call
// ends with the connection gone, so the open fails after releasing the link; a second open-link
// then works.
TEST_F(OnlineEndToEndOpenLinkTest, AConnectionDroppedDuringTheQueryEndsTheOpenAndASecondOpenWorks) {
  const uint32_t stream = ServerStream(kLinkStream);
  const uint32_t caller = StartHeldOpenLink();
  ASSERT_NE(caller, 0u);
  EXPECT_EQ(State(caller), kInProgress);
  ASSERT_EQ(AcceptedCount(stream), 1u);
  EXPECT_EQ(DisconnectServerEnd(Accepted(stream, 0)), 0x00010001u);
  ASSERT_TRUE(Run([&] { return Ended(caller); }));
  // Failed (the query task ends its caller with a failure of its own; the link released first).
  EXPECT_EQ(State(caller), kFailed);
  EXPECT_NE(Code(caller) & 0x80000000u, 0u);
  ASSERT_TRUE(Run([&] { return ReadU32(endpoint_ + kEndpointPeer) == 0; }));
  // The serving side's end, idle once its disconnect was acknowledged, leaves its stream.
  ASSERT_TRUE(Run([&] { return ReadU32(Accepted(stream, 0) + kConnectionState) == kIdle; }));
  In(kServer, [&] { cm::RemoveStreamConnection(stream, Accepted(stream, 0)); });

  HoldQueries(false);
  const uint32_t again = OpenLink(Place(0));
  ASSERT_NE(again, 0u);
  EXPECT_EQ(State(again), kSucceeded);
  EXPECT_EQ(Code(again), 0x00010001u);
  EXPECT_EQ(queries_, 2u);
}

}  // namespace
}  // namespace end_to_end
