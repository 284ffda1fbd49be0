// The framework protocol host's endpoint tables: registration by kind, removal, the lookup that
// clones along a chain of delegate hosts, the bulk copy of the delegate's endpoints, a lost
// connection (endpoints told only when it had both registration words; only its calls fail), and
// the protocol registry's table.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_protocol_host_fixture.h"
#include "online/client_proxies/jobs/posted_jobs.h"
#include "online/client_proxies/hosts/protocol_host_tables.h"
#include "online/connections/core/connections_core_records.h"
#include "online/client_proxies/endpoints/server_protocol.h"
#include "online/connections/calls/call_context.h"
#include "online/foundation/objects/objects_methods.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/remote_calls/protocol_registry.h"
#include "online/remote_calls/singleton_access.h"

namespace {

namespace on = tavo::online;
namespace cp = tavo::online::client_proxies;
namespace rc = tavo::online::remote_calls;

class OnlineProtocolHostTablesTest : public OnlineProtocolHostTest {};

TEST_F(OnlineProtocolHostTablesTest, ConstructionLeavesEmptyMapsAndTheGuardRunning) {
  EXPECT_EQ(ReadU32(host_), cp::FrameworkProtocolHostTable());
  EXPECT_EQ(ReadU32(host_ + kHostCurrentConnection), 0u);
  EXPECT_EQ(ReadU32(host_ + kHostDelegate), 0u);
  EXPECT_EQ(ReadU32(host_ + kHostGuardMode), 3u);
  EXPECT_EQ(ReadU32(host_ + 36 + 4), 0u);  // other endpoints: count
  EXPECT_EQ(ReadU32(host_ + 44 + 4), 0u);  // kind-one endpoints: count
  const uint32_t upper = NewHost(host_);
  EXPECT_EQ(ReadU32(upper + kHostDelegate), host_);
  EXPECT_FALSE(cp::HasNoReplyDelegate(upper));
  EXPECT_TRUE(cp::HasNoReplyDelegate(host_));
}

TEST_F(OnlineProtocolHostTablesTest, EndpointsOfBothKindsShareAnIdInTheirOwnMaps) {
  const uint32_t one = NewEndpoint(10, 1, 1);
  const uint32_t other = NewEndpoint(10, 0, 1);
  const uint32_t again = NewEndpoint(10, 1, 1);
  EXPECT_TRUE(cp::AddHostEndpoint(host_, one));
  EXPECT_TRUE(cp::AddHostEndpoint(host_, other));
  // A third endpoint of an id the map holds: refused, the map keeps the first, the newcomer
  // keeps its host.
  EXPECT_FALSE(cp::AddHostEndpoint(host_, again));
  EXPECT_EQ(ReadU32(again + kEpHost), host_);
  EXPECT_EQ(cp::EndpointMapFind(cp::EndpointMapForKind(host_, 1), 10), one);
  EXPECT_EQ(cp::EndpointMapFind(cp::EndpointMapForKind(host_, 0), 10), other);
  EXPECT_EQ(cp::EndpointMapFind(cp::EndpointMapForKind(host_, 7), 10), other);
  // The serving lookup takes the other endpoints first.
  EXPECT_EQ(cp::FindServingEndpoint(host_, 10), other);
  EXPECT_EQ(cp::FindServingEndpoint(host_, 11), 0u);
  // Removal by endpoint takes the entry of its id from its kind's map, whatever it names.
  EXPECT_TRUE(cp::RemoveHostEndpoint(host_, again));
  EXPECT_EQ(cp::EndpointMapFind(cp::EndpointMapForKind(host_, 1), 10), 0u);
  EXPECT_FALSE(cp::RemoveHostEndpoint(host_, again));
  EXPECT_EQ(cp::FindServingEndpoint(host_, 10), other);
  // The second map's removal by id: false for an id it does not hold.
  EXPECT_FALSE(cp::RemoveSecondMapEntry(host_, 10));
  EXPECT_TRUE(cp::AddHostEndpoint(host_, one));
  EXPECT_TRUE(cp::RemoveSecondMapEntry(host_, 10));
  EXPECT_EQ(cp::EndpointMapFind(cp::EndpointMapForKind(host_, 0), 10), other);
}

TEST_F(OnlineProtocolHostTablesTest, AMissingEndpointIsClonedIntoEveryHostDownAChain) {
  const uint32_t middle = NewHost(0);
  const uint32_t top = NewHost(0);
  PlantU32(host_ + kHostDelegate, middle);
  PlantU32(middle + kHostDelegate, top);
  const uint32_t source = NewEndpoint(300, 1, 1);
  ASSERT_TRUE(cp::AddHostEndpoint(top, source));
  const uint32_t found = cp::FindOrCloneHostEndpoint(host_, 300, 1);
  ASSERT_EQ(cloned_.size(), 2u);
  // The middle host's copy was cloned from the top's, this host's from the middle's; each carries
  // the protocol id of the endpoint it was cloned from and is registered in its host.
  EXPECT_EQ(found, cloned_[1]);
  EXPECT_EQ(cp::EndpointMapFind(cp::EndpointMapForKind(middle, 1), 300), cloned_[0]);
  EXPECT_EQ(cp::EndpointMapFind(cp::EndpointMapForKind(host_, 1), 300), cloned_[1]);
  EXPECT_EQ(ReadU16(cloned_[0] + kEpProtocolId), 300);
  EXPECT_EQ(ReadU16(cloned_[1] + kEpProtocolId), 300);
  EXPECT_EQ(ReadU32(cloned_[1] + kEpHost), host_);
  // Found now without cloning; an id nobody holds, and another kind, give 0.
  EXPECT_EQ(cp::FindOrCloneHostEndpoint(host_, 300, 1), found);
  EXPECT_EQ(cp::FindOrCloneHostEndpoint(host_, 301, 1), 0u);
  EXPECT_EQ(cp::FindOrCloneHostEndpoint(host_, 300, 0), 0u);
  EXPECT_EQ(cloned_.size(), 2u);
}

TEST_F(OnlineProtocolHostTablesTest, ADelegateCycleEndsTheLookup) {
  const uint32_t other = NewHost(host_);
  PlantU32(host_ + kHostDelegate, other);
  EXPECT_EQ(cp::FindOrCloneHostEndpoint(host_, 5, 1), 0u);
  EXPECT_TRUE(cloned_.empty());
}

TEST_F(OnlineProtocolHostTablesTest, CopyingTheDelegatesEndpointsTwiceClonesOnlyOnce) {
  const uint32_t upper = NewHost(0);
  PlantU32(host_ + kHostDelegate, upper);
  ASSERT_TRUE(cp::AddHostEndpoint(upper, NewEndpoint(4, 1, 1)));
  ASSERT_TRUE(cp::AddHostEndpoint(upper, NewEndpoint(9, 1, 1)));
  ASSERT_TRUE(cp::AddHostEndpoint(upper, NewEndpoint(6, 0, 1)));  // not of kind 1: not copied
  ASSERT_TRUE(cp::AddHostEndpoint(host_, NewEndpoint(9, 1, 1)));  // already here
  EXPECT_TRUE(cp::CopyDelegateEndpoints(host_));
  ASSERT_EQ(cloned_.size(), 1u);
  EXPECT_EQ(cp::EndpointMapFind(cp::EndpointMapForKind(host_, 1), 4), cloned_[0]);
  EXPECT_EQ(cp::EndpointMapFind(cp::EndpointMapForKind(host_, 0), 6), 0u);
  EXPECT_TRUE(cp::CopyDelegateEndpoints(host_));
  EXPECT_EQ(cloned_.size(), 1u);
  // Without a delegate: nothing.
  EXPECT_TRUE(cp::CopyDelegateEndpoints(upper));
}

TEST_F(OnlineProtocolHostTablesTest, AClosedConnectionFailsOnlyItsCallsAndTellsEndpointsWithBothWords) {
  const uint32_t first = NewEndpoint(18, 0, 1);
  const uint32_t second = NewEndpoint(10, 1, 1);
  ASSERT_TRUE(cp::AddHostEndpoint(host_, first));
  ASSERT_TRUE(cp::AddHostEndpoint(host_, second));
  struct Case {
    uint32_t registration1, registration2;
    bool told;
  };
  for (const Case& c : {Case{0x11, 0x22, true}, Case{0, 0x22, false}, Case{0x11, 0, false}}) {
    const uint32_t closing = NewConnection(c.registration1, c.registration2, 0x0A000005);
    const uint32_t staying = NewConnection(0x33, 0x44);
    const uint32_t on_closing = BegunCall();
    const uint32_t on_staying = BegunCall();
    on::connections::BindCallToConnection(on_closing, closing, 18);
    on::connections::BindCallToConnection(on_staying, staying, 18);
    told_.clear();
    cp::HostConnectionLost(host_, closing, 7);
    EXPECT_EQ(ReadU32(on_closing + kState), kFailed);
    EXPECT_EQ(ReadU32(on_closing + kResultCode), 0x80010004u);
    EXPECT_EQ(ReadU32(on_staying + kState), kInProgress);
    if (c.told) {
      // The first map, then the second, each with a caller record of the connection.
      ASSERT_EQ(told_.size(), 2u);
      EXPECT_EQ(told_[0].endpoint, first);
      EXPECT_EQ(told_[1].endpoint, second);
      for (const Told& t : told_) {
        EXPECT_EQ(t.connection, closing);
        EXPECT_EQ(t.argument, 7u);
        EXPECT_EQ(t.scope_first, 0x11u);
        EXPECT_EQ(t.scope_second, 0x22u);
        EXPECT_EQ(t.scope_fourth, 0x0A000005u);
      }
    } else {
      EXPECT_TRUE(told_.empty()) << c.registration1 << " " << c.registration2;
    }
    EXPECT_EQ(on::connection_manager::CurrentScopeFirst(scopes_), 0u);
    FailIfInProgress(on_staying);
  }
}

TEST_F(OnlineProtocolHostTablesTest, ALostConnectionSparesACallWhoseProtocolIsItsRegistrationWord) {
  // The lost connection's second registration word is 18; the other connection's call is of
  // protocol 18: it carries its own connection's word, 0x44, and stays in progress.
  const uint32_t lost = NewConnection(0x11, 18);
  const uint32_t other = NewConnection(0x33, 0x44);
  const uint32_t on_lost = BegunCall();
  const uint32_t on_other = BegunCall();
  on::connections::BindCallToConnection(on_lost, lost, 5);
  on::connections::BindCallToConnection(on_other, other, 18);
  // The call's bound connection (+52) and bound registration word (+56).
  EXPECT_EQ(ReadU32(on_other + 52), other);
  EXPECT_EQ(ReadU32(on_other + 56), 0x44u);
  EXPECT_EQ(ReadU32(on_lost + 56), 18u);
  cp::HostConnectionLost(host_, lost, 7);
  EXPECT_EQ(ReadU32(on_lost + kState), kFailed);
  EXPECT_EQ(ReadU32(on_lost + kResultCode), 0x80010004u);
  EXPECT_EQ(ReadU32(on_other + kState), kInProgress);
  // A call carrying the lost connection's word is failed even on another connection.
  const uint32_t carrying = BegunCall();
  const uint32_t third = NewConnection(0x55, 18);
  on::connections::BindCallToConnection(carrying, third, 9);
  const uint32_t second_lost = NewConnection(0x66, 18);
  cp::HostConnectionLost(host_, second_lost, 7);
  EXPECT_EQ(ReadU32(carrying + kState), kFailed);
  EXPECT_EQ(ReadU32(on_other + kState), kInProgress);
  FailIfInProgress(on_other);
}

// An endpoint that, told of the loss, removes the next endpoint of the walk: the removed one is
// not told (it may be gone), the walk goes on to the other map.
TEST_F(OnlineProtocolHostTablesTest, AnEndpointRemovedDuringTheLossWalkIsNotTold) {
  const uint32_t ten = NewEndpoint(10, 0, 1);
  const uint32_t eleven = NewEndpoint(11, 0, 1);
  const uint32_t kind_one = NewEndpoint(12, 1, 1);
  std::vector<uint32_t> told;
  RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
      TestDouble(20), [&](uint32_t e, uint32_t, uint32_t) {
        told.push_back(e);
        EXPECT_TRUE(cp::RemoveHostEndpoint(host_, eleven));
      });
  PlantU32(ReadU32(ten) + 4 * 20, TestDouble(20));
  ASSERT_TRUE(cp::AddHostEndpoint(host_, ten));
  ASSERT_TRUE(cp::AddHostEndpoint(host_, eleven));
  ASSERT_TRUE(cp::AddHostEndpoint(host_, kind_one));
  told_.clear();
  cp::HostConnectionLost(host_, NewConnection(0x11, 0x22), 0);
  EXPECT_EQ(told, (std::vector<uint32_t>{ten}));
  ASSERT_EQ(told_.size(), 1u);
  EXPECT_EQ(told_[0].endpoint, kind_one);
}

// A call that carries the closing connection's second registration word fails with it, though
// it was sent on another connection; one carrying the first word does not.
TEST_F(OnlineProtocolHostTablesTest, ACallCarryingTheSecondRegistrationWordFailsWithTheConnection) {
  constexpr uint32_t kCallConnectionTag = 56;
  const uint32_t closing = NewConnection(0x11, 0x22);
  const uint32_t staying = NewConnection(0x33, 0x44);
  const uint32_t second = BegunCall();
  const uint32_t first = BegunCall();
  on::connections::BindCallToConnection(second, staying, 18);
  on::connections::BindCallToConnection(first, staying, 18);
  PlantU32(second + kCallConnectionTag, 0x22);
  PlantU32(first + kCallConnectionTag, 0x11);
  cp::HostConnectionLost(host_, closing, 0);
  EXPECT_EQ(ReadU32(second + kState), kFailed);
  EXPECT_EQ(ReadU32(second + kResultCode), 0x80010004u);
  EXPECT_EQ(ReadU32(first + kState), kInProgress);
  FailIfInProgress(first);
}

TEST_F(OnlineProtocolHostTablesTest, TheRegistryTableTakesAnIdOncePerKindAndDeletesTheNewcomer) {
  // The registry holds a reference on the root while it exists: give the root a class.
  PlantU32(kTables + 0xA00 + 4, on::foundation::kRefCountedAddRefEntry.kAddress);
  PlantU32(kTables + 0xA00 + 8, TestDouble(11));
  RegisterDouble<void(uint32_t)>(TestDouble(11), [this](uint32_t root) {
    PlantU32(root + 4, ReadU32(root + 4) - 1);
  });
  PlantU32(kRoot, kTables + 0xA00);
  const uint32_t registry = rc::AcquireProtocolRegistry();
  ASSERT_NE(registry, 0u);
  EXPECT_EQ(rc::GetProtocolRegistry(), registry);
  EXPECT_EQ(rc::AcquireProtocolRegistry(), registry);
  EXPECT_EQ(ReadU32(registry + 4), 2u);
  const uint32_t client = Allocate(kEndpointSize);
  cp::ConstructPeerProtocolClient(client, 1);
  const uint32_t second = Allocate(kEndpointSize);
  cp::ConstructPeerProtocolClient(second, 1);
  PlantU32(second, kTables + 0x800);
  PlantTableCopy(kTables + 0x800, ReadU32(client), kEndpointSlots);
  PlantU32(kTables + 0x800 + 4 * 18, TestDouble(kKindOneDouble));
  const uint32_t duplicate = Allocate(kEndpointSize);
  cp::ConstructPeerProtocolClient(duplicate, 1);
  std::vector<uint32_t> deleted;
  RegisterDouble<uint32_t(uint32_t, uint32_t)>(TestDouble(10), [&](uint32_t e, uint32_t flags) {
    deleted.push_back(e);
    return cp::DeletePeerProtocolClient(e, flags);
  });
  PlantTableCopy(kTables + 0x900, ReadU32(client), kEndpointSlots);
  PlantU32(kTables + 0x900, TestDouble(10));
  PlantU32(duplicate, kTables + 0x900);
  EXPECT_EQ(rc::SetProtocolIdAndRegister(registry, 36, client), 1u);
  EXPECT_EQ(rc::SetProtocolIdAndRegister(registry, 36, second), 1u);
  EXPECT_EQ(rc::SetProtocolIdAndRegister(registry, 36, duplicate), 1u);
  EXPECT_EQ(ReadU16(client + kEpProtocolId), 36);
  EXPECT_EQ(rc::FindProtocolInRegistry(registry, 36, 0), client);
  EXPECT_EQ(rc::FindProtocolInRegistry(registry, 36, 1), second);
  EXPECT_EQ(rc::FindProtocolInRegistry(registry, 37, 0), 0u);
  EXPECT_EQ(deleted, std::vector<uint32_t>{duplicate});
  // The last two references: the table and the objects it holds go with the registry.
  on::foundation::RefCountedReleaseCall(registry);
  EXPECT_EQ(rc::GetProtocolRegistry(), registry);
  on::foundation::RefCountedReleaseCall(registry);
  EXPECT_EQ(rc::GetProtocolRegistry(), 0u);
  EXPECT_EQ(ReadU32(kRoot + 4), 1u);
  PlantU32(kRoot, 0);
}

TEST_F(OnlineProtocolHostTablesTest, AServerProtocolKeepsEachMemberOnceAndLeavesThemAlive) {
  const uint32_t protocol = Allocate(88);
  EXPECT_EQ(cp::ConstructServerProtocol(protocol, 0x82930000), protocol);
  EXPECT_EQ(ReadU32(protocol), cp::ServerProtocolTable());
  EXPECT_EQ(ReadU32(protocol + kEpFlags), 1u);
  EXPECT_EQ(ReadU32(protocol + 76), 0x82930000u);  // owner
  EXPECT_EQ(cp::ServerProtocolKeyWord1(protocol), 0u);
  EXPECT_EQ(cp::ServerProtocolKeyWord2(protocol), 0u);
  const uint32_t member = Allocate(8);
  PlantU32(member, 0x5A5A5A5A);
  EXPECT_TRUE(cp::AddServerProtocolMember(protocol, member));
  EXPECT_FALSE(cp::AddServerProtocolMember(protocol, member));
  EXPECT_TRUE(cp::AddServerProtocolMember(protocol, 0x82930100));
  EXPECT_EQ(ReadU32(protocol + 68 + 4), 2u);  // the set's count
  EXPECT_FALSE(cp::RemoveServerProtocolMember(protocol, 0x82930200));
  EXPECT_TRUE(cp::RemoveServerProtocolMember(protocol, 0x82930100));
  EXPECT_FALSE(cp::RemoveServerProtocolMember(protocol, 0x82930100));
  EXPECT_EQ(ReadU32(protocol + 68 + 4), 1u);
  EXPECT_EQ(cp::DeleteServerProtocol(protocol, 1), protocol);
  EXPECT_EQ(ReadU32(member), 0x5A5A5A5Au);
}

TEST_F(OnlineProtocolHostTablesTest, APostedJobGoesToTheBackOfTheCoresReadyJobs) {
  const uint32_t ready = core_ + on::connections::kCoreReadyJobs;
  const uint32_t before = ReadU32(ready + 12);  // the list's count
  cp::PostHostJob(host_, 0, 0);
  cp::PostHostJob(host_, 0, 0);
  ASSERT_EQ(ReadU32(ready + 12), before + 2);
  const uint32_t last = ReadU32(ready + 4);  // the list's tail
  EXPECT_EQ(ReadU32(last), cp::PostedJobTable());
}

}  // namespace
