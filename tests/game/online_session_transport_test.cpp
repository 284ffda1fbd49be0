// A peer endpoint's transport and binding, and its markers' withdrawal: the factory's transport
// configured and bound (no default transport made), the default transport, no transport, a
// binding refused, the binding's members at literal offsets and its teardown, and each marker
// made once (its class, count and owner), withdrawn from the instance's object registry and
// announced again from the front of the caller's completion callbacks when its call ends, and a
// marker whose block is refused withdrawing nothing.
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/heap/process_heap.h>

#include "game/online_calls_fixture.h"
#include "game/online_guest_threads.h"
#include "game/online_refused_blocks.h"
#include "online/collections/container_lists.h"
#include "online/connections/calls/call_context.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/instances/slot_tables.h"
#include "online/foundation/objects/objects_methods.h"
#include "online/serialisation/instances/singleton_tables.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/remote_calls/endpoint_links/session_transport.h"
#include "online/remote_calls/object_announcements.h"
#include "online/remote_calls/peer_links/peer_endpoint.h"
#include "online/remote_calls/protocol_id_tables.h"
#include "online/shared_objects/jobs/completion_callbacks.h"

namespace {

namespace on = tavo::online;
namespace rc = tavo::online::remote_calls;

// Literal places: the peer endpoint (228 bytes: port +96, its byte +98, the word +100, transport
// factory +112, first marker +140, second marker +144), a factory's transport (its second word
// +4), the observers of the instance's registry, their class, words to insert.
constexpr uint32_t kEndpoint = 0x82A50000;
constexpr uint32_t kTransport = 0x82A50400;
constexpr uint32_t kObserverTable = 0x82A50500;
constexpr uint32_t kAdding = 0x82A50600;
constexpr uint32_t kRemoving = 0x82A50610;
constexpr uint32_t kWord = 0x82A50620;
constexpr uint32_t kCallbackWord = 0x82A50630;
constexpr uint32_t kRootTable = 0x82A50700;
constexpr uint32_t kHost = 0x82A51000;
constexpr uint32_t kHostTable = 0x82A50F00;

// Binding offsets (literal).
constexpr uint32_t kBindingKind = 4;
constexpr uint32_t kBindingSecondWord = 8;
constexpr uint32_t kBindingValue = 12;
constexpr uint32_t kBindingTransportWord = 20;
constexpr uint32_t kBindingClient = 24;
constexpr uint32_t kBindingSecond = 28;
constexpr uint32_t kBindingIdentity = 32;
constexpr uint32_t kBindingSize = 36;

constexpr uint32_t Double(uint32_t n) {
  return rc::kEndpointLinkMethods.Address(rc::kFirstEndpointLinkTestEntry + n);
}
constexpr uint32_t kFactoryDouble = Double(0);
constexpr uint32_t kObserverDouble = Double(1);
constexpr uint32_t kEarlierCallbackDouble = Double(2);
constexpr uint32_t kBindingCallback = 0x82ABCDEF;

struct Heard {
  std::vector<std::tuple<std::string, uint32_t>> events;
};
Heard* heard = nullptr;
std::vector<std::tuple<uint32_t, uint32_t, uint32_t, uint32_t>> configured;
std::vector<std::tuple<uint32_t, uint32_t, uint32_t>> attached;

class OnlineSessionTransportTest : public RefusedBlocks<OnlineCallsTest> {
 protected:
  void SetUp() override {
    RefusedBlocks<OnlineCallsTest>::SetUp();
    heard = &heard_;
    // The root's class: AddRef and Release count its references (the registry users take one).
    PlantU32(kRoot, kRootTable);
    PlantU32(kRootTable + 4, Double(3));
    PlantU32(kRootTable + 8, Double(4));
    RegisterDouble<uint32_t(uint32_t)>(Double(3), [this](uint32_t root) {
      PlantU32(root + 4, ReadU32(root + 4) + 1);
      return root;
    });
    RegisterDouble<void(uint32_t)>(Double(4), [this](uint32_t root) {
      PlantU32(root + 4, ReadU32(root + 4) - 1);
    });
    // A service object in slot 1 (what the service-host users hold), whose release counts down.
    PlantU32(kHostTable + 4, on::foundation::kRefCountedAddRefEntry.kAddress);
    PlantU32(kHostTable + 8, Double(4));
    PlantU32(kHost, kHostTable);
    PlantU32(kHost + 4, 1);
    PlantU32(kHost + 12 + 8, 1);       // registration: slot 1
    PlantU32(kHost + 12 + 12, kHost);  // its object
    PlantU8(kHost + 12 + 16, 1);
    ASSERT_TRUE(on::serialisation::RegisterSlot(on::core_runtime::GlobalSlotTableAddress(),
                                                kHost + 12, 1));
    configured.clear();
    attached.clear();
    for (uint32_t at = 0; at < 228; at += 4) PlantU32(kEndpoint + at, 0);
    PlantU16(kEndpoint + 96, 0x1234);
    PlantU8(kEndpoint + 98, 7);
    PlantU32(kEndpoint + 100, 0x99);
    PlantU32(kTransport + 4, 0x5EC0);
    RegisterDouble<uint32_t(uint32_t)>(kFactoryDouble, [this](uint32_t endpoint) {
      factory_asks_.push_back(endpoint);
      return factory_answer_;
    });
    rc::SessionTransportNeighbours set;
    set.configure_transport = [](uint32_t transport, uint16_t port, uint8_t byte, uint32_t word) {
      configured.emplace_back(transport, port, byte, word);
    };
    set.attach_binding = [](uint32_t transport, uint32_t binding, uint32_t callback) {
      attached.emplace_back(transport, binding, callback);
    };
    set.binding_callback = kBindingCallback;
    rc::SetSessionTransportNeighbours(set);
    // A first transport and binding made and undone, so that what is made once (class tables,
    // the registry user's references) is not counted by the cases.
    Undo(rc::CreateSessionTransport(kEndpoint));
    configured.clear();
    attached.clear();
  }
  void TearDown() override {
    heard = nullptr;
    on::serialisation::ClearSlot(on::core_runtime::GlobalSlotTableAddress(), kHost + 12, 1);
    RefusedBlocks<OnlineCallsTest>::TearDown();
  }
  static uint32_t LiveBlocks() { return vdk::heap::ProcessHeap()->Stats().live_blocks; }

  // The default transport deleted, and every binding attached.
  void Undo(uint32_t transport) {
    for (const auto& [t, binding, callback] : attached) rc::DeleteTransportBinding(binding, 1);
    if (transport != 0 && transport != kTransport) rc::DeleteProtocolIdTableOwner(transport, 1);
  }

  // Observers of the instance's object registry at levels -5 (removals) and 5 (additions), in
  // ascending order as the registry keeps them.
  void ObserveRegistry() {
    const uint32_t registry = rc::GetObjectRegistry();
    ASSERT_NE(registry, 0u);
    PlantU32(kObserverTable + 4, kObserverDouble);
    RegisterDouble<void(uint32_t, uint32_t)>(kObserverDouble, [](uint32_t observer, uint32_t object) {
      const int32_t level = static_cast<int32_t>(vdk::guest::At<vdk::be_u32>(observer + 4));
      heard->events.emplace_back(level > 0 ? "added" : "removed", object);
    });
    for (const auto& [observer, level] : {std::pair{kRemoving, 0xFFFFFFFBu}, std::pair{kAdding, 5u}}) {
      PlantU32(observer, kObserverTable);
      PlantU32(observer + 4, level);
      PlantU32(kWord, observer);
      ASSERT_NE(on::collections::ContainerListInsert(registry, ReadU32(registry), kWord, 4), 0u);
    }
  }

  Heard heard_;
  std::vector<uint32_t> factory_asks_;
  uint32_t factory_answer_ = kTransport;
};

TEST_F(OnlineSessionTransportTest, TheFactorysTransportIsConfiguredAndBound) {
  PlantU32(kEndpoint + 112, kFactoryDouble);
  const uint32_t before = LiveBlocks();
  EXPECT_EQ(rc::CreateSessionTransport(kEndpoint), kTransport);
  EXPECT_EQ(factory_asks_, std::vector<uint32_t>{kEndpoint});
  ASSERT_EQ(configured.size(), 1u);
  EXPECT_EQ(configured[0], std::make_tuple(kTransport, 0x1234u, 7u, 0x99u));
  ASSERT_EQ(attached.size(), 1u);
  const auto [transport, binding, callback] = attached[0];
  EXPECT_EQ(transport, kTransport);
  EXPECT_EQ(callback, kBindingCallback);
  EXPECT_EQ(ReadU32(binding), rc::TransportBindingTable());
  EXPECT_EQ(ReadU32(ReadU32(binding)), rc::kDeleteTransportBindingEntry.kAddress);
  EXPECT_EQ(ReadU32(binding + kBindingKind), 3u);
  EXPECT_EQ(ReadU32(binding + kBindingSecondWord), 0u);
  EXPECT_EQ(ReadU32(binding + kBindingValue), 0u);
  EXPECT_EQ(ReadU32(binding + kBindingTransportWord), 0x5EC0u);
  EXPECT_NE(ReadU32(binding + kBindingClient), 0u);
  EXPECT_NE(ReadU32(binding + kBindingSecond), 0u);
  EXPECT_EQ(ReadU32(binding + kBindingIdentity), 0u);
  // The second link service: a registry user of kind 2 with the address-exchange client of
  // protocol 11 right after its 16-byte base.
  const uint32_t second = ReadU32(binding + kBindingSecond);
  EXPECT_EQ(ReadU32(second), rc::SecondLinkServiceTable());
  EXPECT_EQ(ReadU32(ReadU32(second)), rc::kDeleteSecondLinkServiceEntry.kAddress);
  EXPECT_EQ(ReadU32(second + 4), 2u);
  EXPECT_EQ(ReadU16(second + 16 + 24), 11u);
  // Undoing the binding leaves nothing: no default transport was made beside the factory's.
  Undo(kTransport);
  EXPECT_EQ(LiveBlocks(), before);
}

TEST_F(OnlineSessionTransportTest, WithoutAFactoryTheTransportIsAProtocolIdTableOwner) {
  const uint32_t before = LiveBlocks();
  const uint32_t transport = rc::CreateSessionTransport(kEndpoint);
  ASSERT_NE(transport, 0u);
  EXPECT_EQ(ReadU32(transport), rc::ProtocolIdTableOwnerTable());
  ASSERT_EQ(configured.size(), 1u);
  EXPECT_EQ(std::get<0>(configured[0]), transport);
  ASSERT_EQ(attached.size(), 1u);
  EXPECT_EQ(ReadU32(std::get<1>(attached[0]) + kBindingTransportWord), ReadU32(transport + 4));
  Undo(transport);
  EXPECT_EQ(LiveBlocks(), before);
}

TEST_F(OnlineSessionTransportTest, NoTransportMeansNothingConfiguredOrBound) {
  PlantU32(kEndpoint + 112, kFactoryDouble);
  factory_answer_ = 0;
  const uint32_t before = LiveBlocks();
  EXPECT_EQ(rc::CreateSessionTransport(kEndpoint), 0u);
  EXPECT_TRUE(configured.empty());
  EXPECT_TRUE(attached.empty());
  EXPECT_EQ(LiveBlocks(), before);
}

TEST_F(OnlineSessionTransportTest, WithNobodyToAttachItTheBindingIsNotLeftBehind) {
  // No configuring and binding operations installed: the factory's transport is returned, and
  // the binding made for it is taken apart again (its client and second service with it).
  rc::SetSessionTransportNeighbours({});
  PlantU32(kEndpoint + 112, kFactoryDouble);
  const uint32_t before = LiveBlocks();
  EXPECT_EQ(rc::CreateSessionTransport(kEndpoint), kTransport);
  EXPECT_TRUE(configured.empty());
  EXPECT_TRUE(attached.empty());
  EXPECT_EQ(LiveBlocks(), before);
}

TEST_F(OnlineSessionTransportTest, ARefusedBindingLeavesTheTransportUnbound) {
  PlantU32(kEndpoint + 112, kFactoryDouble);
  RefuseBlocksOf(kBindingSize, Double(14), Double(15));
  const uint32_t before = LiveBlocks();
  EXPECT_EQ(rc::CreateSessionTransport(kEndpoint), kTransport);
  EXPECT_EQ(configured.size(), 1u);
  EXPECT_TRUE(attached.empty());
  EXPECT_EQ(LiveBlocks(), before);
}

TEST_F(OnlineSessionTransportTest, ABindingWhosePartsAreRefusedAndItsTeardown) {
  // Each owned part refused in turn (the timed service client is 40 bytes, the second link
  // service 76): its word stays 0 and the teardown gives back everything else.
  for (const auto& [size, field] : {std::pair{40u, kBindingClient}, std::pair{76u, kBindingSecond},
                                    std::pair{1u, 0u}}) {
    SCOPED_TRACE(size);
    RefuseBlocksOf(size, Double(14), Double(15));
    const uint32_t before = LiveBlocks();
    const uint32_t binding = on::core_runtime::FrameworkNew(kBindingSize, 0, 0);
    EXPECT_EQ(rc::ConstructTransportBinding(binding), binding);
    for (const uint32_t at : {kBindingClient, kBindingSecond})
      EXPECT_EQ(ReadU32(binding + at) == 0, at == field) << at;
    EXPECT_EQ(ReadU32(binding + kBindingTransportWord), 0u);
    EXPECT_EQ(ReadU32(binding + kBindingIdentity), 0u);
    rc::DeleteTransportBinding(binding, 1);
    EXPECT_EQ(LiveBlocks(), before);
  }
}

TEST_F(OnlineSessionTransportTest, AMarkerIsMadeOnceWithdrawnAndAnnouncedWhenTheCallEnds) {
  ObserveRegistry();
  const uint32_t first_caller = NewContext();
  const uint32_t second_caller = NewContext();
  ASSERT_TRUE(on::connections::BeginCall(first_caller));
  ASSERT_TRUE(on::connections::BeginCall(second_caller));
  // A callback added earlier runs after the announcement (that one goes to the front).
  RegisterDouble<void(uint32_t, uint32_t)>(kEarlierCallbackDouble, [](uint32_t, uint32_t) {
    heard->events.emplace_back("earlier", 0);
  });
  PlantU32(kCallbackWord, 0);
  on::shared_objects::AddCompletionCallback(first_caller, kEarlierCallbackDouble, kCallbackWord,
                                            true);
  rc::WithdrawFirstMarker(kEndpoint, first_caller);
  rc::WithdrawFirstMarker(kEndpoint, second_caller);
  const uint32_t marker = ReadU32(kEndpoint + 140);
  ASSERT_NE(marker, 0u);
  // One marker of the first class: {class, count 1, owner}.
  EXPECT_EQ(ReadU32(marker), rc::EndpointMarkerATable());
  EXPECT_EQ(ReadU32(ReadU32(marker)), rc::kDeleteEndpointMarkerAEntry.kAddress);
  EXPECT_EQ(ReadU32(marker + 4), 1u);
  EXPECT_EQ(ReadU32(marker + 8), kEndpoint);
  EXPECT_EQ(ReadU32(kEndpoint + 144), 0u);
  using Events = std::vector<std::tuple<std::string, uint32_t>>;
  EXPECT_EQ(heard_.events, (Events{{"removed", marker}, {"removed", marker}}));
  heard_.events.clear();
  on::connections::SetCallContextStateDefault(first_caller, 2);
  EXPECT_EQ(heard_.events, (Events{{"added", marker}, {"earlier", 0}}));
  heard_.events.clear();
  on::connections::SetCallContextStateDefault(second_caller, 3);
  EXPECT_EQ(heard_.events, (Events{{"added", marker}}));
  // The second field has its own marker.
  heard_.events.clear();
  const uint32_t third_caller = NewContext();
  ASSERT_TRUE(on::connections::BeginCall(third_caller));
  rc::WithdrawSecondMarker(kEndpoint, third_caller);
  const uint32_t second = ReadU32(kEndpoint + 144);
  ASSERT_NE(second, 0u);
  EXPECT_NE(second, marker);
  EXPECT_EQ(ReadU32(second), rc::EndpointMarkerBTable());
  EXPECT_EQ(ReadU32(second + 8), kEndpoint);
  EXPECT_EQ(heard_.events, (Events{{"removed", second}}));
  on::connections::DeleteCallContext(first_caller, 1);
  on::connections::DeleteCallContext(second_caller, 1);
  on::connections::DeleteCallContext(third_caller, 1);
  // The endpoint's teardown deletes them through their slot 0.
  const uint32_t before = LiveBlocks();
  vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, marker, 1u);
  vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, second, 1u);
  EXPECT_EQ(LiveBlocks(), before - 2);
}

TEST_F(OnlineSessionTransportTest, ACallerThatHasEndedLeavesTheObjectListed) {
  // A caller that has ended (Succeeded 2, Failed 3, Cancelled 4) runs no more completion
  // callbacks: withdrawing for it would leave the object withdrawn for good.
  ObserveRegistry();
  for (const uint32_t state : {2u, 3u, 4u}) {
    SCOPED_TRACE(state);
    heard_.events.clear();
    const uint32_t caller = NewContext();
    ASSERT_TRUE(on::connections::BeginCall(caller));
    on::connections::SetCallContextStateDefault(caller, state);
    ASSERT_EQ(ReadU32(caller + 12), state);
    rc::WithdrawObjectDuringCall(kEndpoint, caller, 0x82A50800);
    rc::WithdrawFirstMarker(kEndpoint, caller);
    EXPECT_TRUE(heard_.events.empty());
    on::connections::DeleteCallContext(caller, 1);
    EXPECT_TRUE(heard_.events.empty());
  }
  // An Idle caller (begun afterwards, as the open-link starters that withdraw first do) is
  // withdrawn for, and the object is announced again when it ends.
  heard_.events.clear();
  const uint32_t idle = NewContext();
  rc::WithdrawFirstMarker(kEndpoint, idle);
  const uint32_t marker = ReadU32(kEndpoint + 140);
  ASSERT_NE(marker, 0u);
  using Events = std::vector<std::tuple<std::string, uint32_t>>;
  EXPECT_EQ(heard_.events, (Events{{"removed", marker}}));
  ASSERT_TRUE(on::connections::BeginCall(idle));
  on::connections::SetCallContextStateDefault(idle, 3);
  EXPECT_EQ(heard_.events, (Events{{"removed", marker}, {"added", marker}}));
  on::connections::DeleteCallContext(idle, 1);
  vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, marker, 1u);
  PlantU32(kEndpoint + 140, 0);
}

TEST_F(OnlineSessionTransportTest, ARefusedReleaseAndWaitAnnouncesItsMarkerAgain) {
  // A close still running (its state word 1) makes the release refuse before it begins the
  // local context: the second marker withdrawn for that context is announced again.
  ObserveRegistry();
  constexpr uint32_t kRunningClose = kEndpoint + 0x300;
  PlantU32(kRunningClose + 28, 1);
  PlantU32(kEndpoint + 132, kRunningClose);
  EXPECT_FALSE(rc::ReleaseLinkAndWait(kEndpoint, 0));
  const uint32_t marker = ReadU32(kEndpoint + 144);
  ASSERT_NE(marker, 0u);
  using Events = std::vector<std::tuple<std::string, uint32_t>>;
  EXPECT_EQ(heard_.events, (Events{{"removed", marker}, {"added", marker}}));
  EXPECT_EQ(ReadU32(kEndpoint + 132), kRunningClose);  // the running close is left alone
  PlantU32(kEndpoint + 132, 0);
  vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, marker, 1u);
  PlantU32(kEndpoint + 144, 0);
}

TEST_F(OnlineSessionTransportTest, ACallerOutsideGuestMemoryWithdrawsNothing) {
  // A caller word whose record would run past the end of guest memory is refused before its
  // state is read or a callback added through it.
  ObserveRegistry();
  for (const uint32_t caller : {0xFFFFFFF0u, 0xFFFFFFFCu}) {
    SCOPED_TRACE(caller);
    rc::WithdrawObjectDuringCall(kEndpoint, caller, 0x82A50800);
    EXPECT_TRUE(heard_.events.empty());
  }
}

TEST_F(OnlineSessionTransportTest, TwoCallersWithdrawingAtOnceShareOneMarker) {
  ObserveRegistry();
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    const uint32_t before = LiveBlocks();
    const uint32_t callers[2] = {NewContext(), NewContext()};
    ASSERT_TRUE(on::connections::BeginCall(callers[0]));
    ASSERT_TRUE(on::connections::BeginCall(callers[1]));
    heard_.events.clear();
    RunOnTwoGuestThreads([&](uint32_t t) { rc::WithdrawFirstMarker(kEndpoint, callers[t]); });
    const uint32_t marker = ReadU32(kEndpoint + 140);
    ASSERT_NE(marker, 0u);
    using Events = std::vector<std::tuple<std::string, uint32_t>>;
    EXPECT_EQ(heard_.events, (Events{{"removed", marker}, {"removed", marker}}));
    on::connections::DeleteCallContext(callers[0], 1);
    on::connections::DeleteCallContext(callers[1], 1);
    vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, marker, 1u);
    PlantU32(kEndpoint + 140, 0);
    // One marker made (and deleted), the callers gone; the first round also makes what the
    // first withdrawal on new threads makes once.
    if (round > 0) { EXPECT_EQ(LiveBlocks(), before); }
  }
}

TEST_F(OnlineSessionTransportTest, AMarkerThatCannotBeMadeWithdrawsNothing) {
  ObserveRegistry();
  const uint32_t caller = NewContext();
  RefuseBlocksOf(12, Double(14), Double(15));
  ASSERT_TRUE(on::connections::BeginCall(caller));
  rc::WithdrawFirstMarker(kEndpoint, caller);
  EXPECT_EQ(ReadU32(kEndpoint + 140), 0u);
  EXPECT_TRUE(heard_.events.empty());
  on::core_runtime::SetFrameworkAllocHook(0);
  on::core_runtime::SetFrameworkReleaseHook(0);
  // A null caller or object withdraws nothing either.
  rc::WithdrawObjectDuringCall(kEndpoint, 0, 0x82A50800);
  rc::WithdrawObjectDuringCall(kEndpoint, caller, 0);
  EXPECT_TRUE(heard_.events.empty());
  // Nor does a null endpoint (its fields are not touched at all): no marker, no transport.
  const uint32_t before = LiveBlocks();
  rc::WithdrawFirstMarker(0, caller);
  rc::WithdrawSecondMarker(0, caller);
  EXPECT_EQ(rc::CreateSessionTransport(0), 0u);
  EXPECT_TRUE(heard_.events.empty());
  EXPECT_TRUE(configured.empty());
  EXPECT_EQ(LiveBlocks(), before);
  // The next withdrawal tries again and makes it.
  rc::WithdrawFirstMarker(kEndpoint, caller);
  const uint32_t marker = ReadU32(kEndpoint + 140);
  ASSERT_NE(marker, 0u);
  EXPECT_EQ(heard_.events.size(), 1u);
  on::connections::SetCallContextStateDefault(caller, 2);
  EXPECT_EQ(heard_.events.size(), 2u);
  on::connections::DeleteCallContext(caller, 1);
  vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, marker, 1u);
}

}  // namespace
