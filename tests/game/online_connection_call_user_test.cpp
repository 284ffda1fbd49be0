// The connection's call user on the loopback pair's connections: the carrying class keeps the
// connection's own slots but its four; a connection with a listener of its own is not taken, and a
// detached one is the transport's again; an unfinished message is dropped through the keep-alive's
// slot only when it is older than the time-out; a user detached while its own message is being
// routed is freed once the routing is over (the reply still leaves); a connection its stream lets
// go takes its user with it.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/guest/call.h>
#include <vdkruntime/heap/guest_heap.h>
#include <vdkruntime/heap/process_heap.h>

#include "game/online_loopback_pair.h"
#include "online/client_proxies/calls/call_framing.h"
#include "online/client_proxies/calls/client_call.h"
#include "online/client_proxies/calls/client_call_sending.h"
#include "online/client_proxies/endpoint_methods.h"
#include "online/connection_manager/transport_connection_methods.h"
#include "online/foundation/framework/class.h"
#include "online/shared_objects/buffers/pooled_buffer.h"

namespace {

namespace ch = tavo::online::call_handlers;
namespace cm = tavo::online::connection_manager;
namespace cp = tavo::online::client_proxies;
namespace fn = tavo::online::foundation;
namespace so = tavo::online::shared_objects;

// Literal offsets: a connection's listener word (+84); a call user's reassembly fields: the
// unfinished message (+28), the next fragment number (+32), the fragments held (+36) and the
// arrival of the last one (+40, u64); a pooled buffer's reference count (+4); a call's state (+12).
constexpr uint32_t kListenerWord = 84;
constexpr uint32_t kUnfinished = 28, kNextFragment = 32, kFragmentsHeld = 36, kLastFragment = 40;
constexpr uint32_t kBufferCount = 4;
// The header word in front of a framework block.
constexpr uint32_t kBlockHeader = 4;
constexpr uint32_t kCallState = 12, kSucceeded = 2;

constexpr uint32_t Double(uint32_t n) {
  return ch::kCallUserMethods.Address(ch::kFirstCallUserTestEntry + 8 + n);
}
enum : uint32_t { kDispatch = 0, kReplyReader };

constexpr auto kServingSlots = OnlineLoopbackPairTest::EndpointSlots(
    cp::kDeletePeerProtocolClientEntry.kAddress, Double(kDispatch));
constinit const fn::FrameworkClass kServingClass{"DetachingServer", kServingSlots};
constexpr auto kProxySlots =
    OnlineLoopbackPairTest::EndpointSlots(cp::kDeleteProtocolClientEntry.kAddress, Double(kReplyReader));
constinit const fn::FrameworkClass kProxyClass{"DetachingProxy", kProxySlots};

class OnlineConnectionCallUserTest : public OnlineLoopbackPairTest {
 protected:
  void SetUp() override {
    OnlineLoopbackPairTest::SetUp();
    ASSERT_NE(ConnectPair().first, 0u);
  }
};

TEST_F(OnlineConnectionCallUserTest, TheCarryingClassKeepsTheConnectionsOwnSlotsButFour) {
  const uint32_t table = ch::CallCarryingConnectionTable();
  ASSERT_EQ(ReadU32(client_connection_), table);
  for (uint32_t slot = 0; slot < cm::kConnectionSlotCount; ++slot) {
    SCOPED_TRACE(slot);
    const bool replaced = slot == 0 || slot == 29 || slot == 34 || slot == 35;
    if (replaced) {
      EXPECT_NE(ReadU32(table + 4 * slot), cm::kConnectionMethods.Address(slot));
      EXPECT_NE(ReadU32(table + 4 * slot), 0u);
    } else {
      EXPECT_EQ(ReadU32(table + 4 * slot), cm::kConnectionMethods.Address(slot));
    }
  }
}

TEST_F(OnlineConnectionCallUserTest, AConnectionWithAListenerOfItsOwnIsNotTaken) {
  In(kClient, [&] {
    const uint32_t connection = client_connection_;
    const uint32_t user = ch::ConnectionCallUserOf(connection);
    ASSERT_NE(user, 0u);
    EXPECT_EQ(ReadU32(connection + kListenerWord), user);
    // Detached: the transport's class and no listener.
    ch::DetachConnectionCallUser(connection);
    EXPECT_EQ(ReadU32(connection), cm::TransportConnectionTable());
    EXPECT_EQ(ReadU32(connection + kListenerWord), 0u);
    EXPECT_EQ(ch::ConnectionCallUserOf(connection), 0u);
    // A listener of another kind keeps the connection from being taken.
    const uint32_t other = Allocate(8);
    PlantU32(connection + kListenerWord, other);
    EXPECT_EQ(ch::AttachConnectionCallUser(connection, sides_[kClient].host), 0u);
    EXPECT_EQ(ReadU32(connection), cm::TransportConnectionTable());
    EXPECT_EQ(ReadU32(connection + kListenerWord), other);
    PlantU32(connection + kListenerWord, 0);
    const uint32_t again = ch::AttachConnectionCallUser(connection, sides_[kClient].host);
    EXPECT_NE(again, 0u);
    EXPECT_EQ(ch::ConnectionCallUserOf(connection), again);
    EXPECT_EQ(ReadU32(connection), ch::CallCarryingConnectionTable());
  });
}

TEST_F(OnlineConnectionCallUserTest, AnUnfinishedMessageGoesOnlyWhenOlderThanTheTimeOut) {
  In(kClient, [&] {
    const uint32_t user = ch::ConnectionCallUserOf(client_connection_);
    ASSERT_NE(user, 0u);
    // Fragment 1 of a message held since 10,000 ms; the test keeps a reference of its own.
    const uint32_t buffer = so::PooledBufferObjectAlloc();
    so::PooledBufferCreate(buffer, 16);
    fn::RefCountedAddRefCall(buffer);
    PlantU32(user + kUnfinished, buffer);
    PlantU8(user + kNextFragment, 2);
    PlantU32(user + kFragmentsHeld, 1);
    PlantU64(user + kLastFragment, 10000);
    const auto drop = [&](uint64_t now) {
      vdk::guest::CallMethod<void(uint32_t, uint64_t, uint32_t)>(
          cm::kDropStaleReassemblySlot, client_connection_, now, 5000u);
    };
    drop(15000);  // exactly the time-out: kept
    EXPECT_EQ(ReadU32(user + kUnfinished), buffer);
    EXPECT_EQ(ReadU32(buffer + kBufferCount), 2u);
    drop(15001);  // past it: dropped, its reference released once
    EXPECT_EQ(ReadU32(user + kUnfinished), 0u);
    EXPECT_EQ(ReadU8(user + kNextFragment), 1u);
    EXPECT_EQ(ReadU32(buffer + kBufferCount), 1u);
    fn::RefCountedReleaseCall(buffer);
  });
}

// A connection whose disconnect is done (idle, no close notice) and that its stream then lets go
// is deleted through its class: its user's block goes with it.
TEST_F(OnlineConnectionCallUserTest, AConnectionItsStreamLetsGoTakesItsUserWithIt) {
  const uint32_t stream = sides_[kServer].stream;
  const uint32_t connection = server_connection_;
  const uint32_t user = ch::ConnectionCallUserOf(connection);
  ASSERT_NE(user, 0u);
  // The framework block's heap block starts at its header word, 4 bytes in front.
  ASSERT_TRUE(vdk::heap::ProcessHeap()->IsLive(user - kBlockHeader));
  EXPECT_EQ(DisconnectServerEnd(connection), 0x00010001u);
  ASSERT_TRUE(Drive([&] { return ReadU32(connection + kConnectionState) == kIdle; }));
  EXPECT_EQ(ch::ConnectionCallUserOf(connection), user);  // a local disconnect tells no one
  In(kServer, [&] { cm::RemoveStreamConnection(stream, connection); });
  EXPECT_EQ(AcceptedCount(stream), 0u);
  EXPECT_FALSE(vdk::heap::ProcessHeap()->IsLive(user - kBlockHeader));
}

TEST_F(OnlineConnectionCallUserTest, AUserDetachedWhileItsMessageIsRoutedIsFreedAfterTheRouting) {
  // The serving endpoint answers method 1 and, while it runs, its connection stops carrying calls.
  std::vector<uint32_t> detached;
  RegisterDouble<void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      Double(kDispatch), [&](uint32_t, uint32_t, uint32_t body, uint32_t flag, uint32_t connection) {
        ch::DetachConnectionCallUser(connection);
        detached.push_back(ch::ConnectionCallUserOf(connection));
        cp::BeginMessage(body, cp::ReplyNumber(1));
        PlantU8(flag, 1);
      });
  RegisterDouble<cp::ProxyReplyReaderSignature>(Double(kReplyReader),
                                                [](uint32_t, uint32_t, uint32_t) {});
  ASSERT_NE(ServeEndpoint(40, kServingClass.Table()), 0u);
  const uint32_t proxy = ClientProxy(40, kProxyClass.Table());
  const uint32_t call = NewClientCall();
  In(kClient, [&] { EXPECT_TRUE(cp::RunCallWrapper(proxy, call, 1, {}, [](uint32_t) {})); });
  // The reply still leaves on the connection the request came on.
  ASSERT_TRUE(Drive([&] { return ReadU32(call + kCallState) != 1; }));
  EXPECT_EQ(ReadU32(call + kCallState), kSucceeded);
  EXPECT_EQ(detached, (std::vector<uint32_t>{0}));
  EXPECT_EQ(ReadU32(server_connection_), cm::TransportConnectionTable());
  // The connection is the transport's again: its later data reach no host.
  EXPECT_EQ(ReceivedMessages(kServer, 40), 1u);
}

}  // namespace
