// The endpoint-link operation: construction (members at literal offsets, the linked object's
// back link, the deadline), the address phase from a table of target addresses, the decision,
// the call phase against doubles of the registration task and the link phase (started, refused,
// nothing left to wait for, a call that cannot be sent), the whole chain through the phase driver
// to the completion function, the wake-up and the call completion from tables of states, the
// start (asynchronous, synchronous past its time-out, no core, a refused block, no endpoint),
// teardown with and without owned objects and with a call outstanding, and the unlinking a peer
// reports to its endpoint.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/heap/process_heap.h>

#include "game/online_calls_fixture.h"
#include "game/online_guest_threads.h"
#include "game/online_refused_blocks.h"
#include "online/client_proxies/value_records/record_lists.h"
#include "online/connection_manager/endpoint_address/address_parameters.h"
#include "online/connection_manager/endpoint_address/endpoint_address.h"
#include "online/connections/calls/call_context.h"
#include "online/connections/core/framework_core.h"
#include "online/core_runtime/async/operation.h"
#include "online/foundation/results/framework_result.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/remote_calls/endpoint_links/endpoint_link_operation.h"
#include "online/remote_calls/service_objects/small_service_routines.h"
#include "online/serialisation/calls/pending_calls.h"
#include "online/shared_objects/jobs/job_scheduler.h"
#include "online/strings/timing/framework_clock.h"

namespace {

namespace on = tavo::online;
namespace rc = tavo::online::remote_calls;
namespace cm = tavo::online::connection_manager;

// Literal places: the endpoint and its peer (link objects: held +4, registrations +56 and +60,
// forward link +64, back link +68, link argument +72, callback +76, its context +80, address
// +96), the endpoint's held connection (table, primary +4, secondary +8, parameter record +12)
// and its class, the primary service (a timed service client: reply container at +24), the parameter record (its word at
// +8), the secondary service, the peer's class, the linked object and the pointer to it, texts.
constexpr uint32_t kEndpoint = 0x82A40000;
constexpr uint32_t kPeer = 0x82A40200;
constexpr uint32_t kHeld = 0x82A40400;
constexpr uint32_t kHeldTable = 0x82A40500;
constexpr uint32_t kPrimary = 0x82A40600;
constexpr uint32_t kParameters = 0x82A40700;
constexpr uint32_t kSecondary = 0x82A40800;
constexpr uint32_t kPeerTable = 0x82A40900;
constexpr uint32_t kLinkedObject = 0x82A40A00;  // 352 bytes
constexpr uint32_t kLinkedPointer = 0x82A40C00;
constexpr uint32_t kChars = 0x82A40D00;
constexpr uint32_t kContainer = 0x82A40E00;
constexpr uint32_t kOut = 0x82A40F00;

// Operation offsets (literal).
constexpr uint32_t kOpTable = 0;
constexpr uint32_t kOpCount = 4;
constexpr uint32_t kOpOwner = 24;
constexpr uint32_t kOpState = 28;
constexpr uint32_t kOpPhase = 56;
constexpr uint32_t kOpFirstCall = 60;
constexpr uint32_t kOpTracked = 156;
constexpr uint32_t kOpFirstHolder = 160;
constexpr uint32_t kOpSecondHolder = 164;
constexpr uint32_t kOpSecondCall = 168;
constexpr uint32_t kOpStepContext = 264;
constexpr uint32_t kOpEndpoint = 336;
constexpr uint32_t kOpPeer = 340;
constexpr uint32_t kOpAddressList = 344;
constexpr uint32_t kOpResult = 428;
constexpr uint32_t kOpTarget = 440;
constexpr uint32_t kOpB = 516;
constexpr uint32_t kOpCompletion = 520;
constexpr uint32_t kOpLinked = 524;
constexpr uint32_t kOpDeadline = 528;
constexpr uint32_t kOpSecondParameter = 536;
constexpr uint32_t kOpFirstParameter = 540;
constexpr uint32_t kOpShared = 544;
constexpr uint32_t kOpSize = 552;

// A call context's state (+12).
constexpr uint32_t kCallState = 12;

constexpr uint32_t Double(uint32_t n) {
  return rc::kEndpointLinkMethods.Address(rc::kFirstEndpointLinkTestEntry + n);
}
constexpr uint32_t kCompletionDouble = Double(0);
constexpr uint32_t kPeerLinkDouble = Double(1);
constexpr uint32_t kCallbackDouble = Double(2);

struct Target {
  const char* host;
  uint16_t port;
  uint32_t flag;
  uint32_t first;
  uint32_t second;
};

class OnlineEndpointLinkTest : public RefusedBlocks<OnlineCallsTest> {
 protected:
  void SetUp() override {
    RefusedBlocks<OnlineCallsTest>::SetUp();
    for (uint32_t at = 0; at < 0x1000; at += 4) PlantU32(kEndpoint + at, 0);
    cm::ConstructEndpointAddress(kEndpoint + 96);
    PlantU32(kEndpoint + 4, kHeld);
    PlantU32(kEndpoint + 72, 0x1234);  // link argument
    PlantU32(kHeld, kHeldTable);
    PlantU32(kHeld + 4, kPrimary);
    PlantU32(kHeld + 8, kSecondary);
    PlantU32(kHeld + 12, kParameters);
    PlantU32(kPrimary + 24, kContainer);
    // The reply container: its first member the map of tracked objects.
    rc::ConstructMapWithValue(kContainer, 0);
    PlantU32(kParameters + 8, 0x5150);
    PlantU32(kPeer, kPeerTable);
    PlantU32(kPeer + 56, 0x77);  // the peer's first registration
    PlantU32(kPeerTable + 4 * rc::kLinkEndpointLinkSlot, kPeerLinkDouble);
    PlantU32(kLinkedPointer, kLinkedObject);
    // The held connection's registration slots: 10 add B, 11 remove B, 14 add A, 15 remove A.
    for (const uint32_t slot : {10u, 11u, 14u, 15u}) {
      const uint32_t code = Double(4 + slot);
      PlantU32(kHeldTable + 4 * slot, code);
      RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t)>(
          code, [this, slot](uint32_t, uint32_t value, uint32_t holder) {
            registrations_.emplace_back(slot, value, holder);
            return 1u;
          });
    }
    RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
        kCompletionDouble, [this](uint32_t endpoint, uint32_t result, uint32_t linked) {
          completions_.emplace_back(endpoint, ReadU32(result), linked);
        });
    RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
        kPeerLinkDouble, [this](uint32_t out, uint32_t peer, uint32_t argument) {
          peer_links_.emplace_back(peer, argument);
          on::foundation::StoreResult(out, 0x00010001);
        });
    RegisterDouble<void(uint32_t, uint32_t, uint32_t, uint32_t)>(
        kCallbackDouble,
        [this](uint32_t endpoint, uint32_t argument, uint32_t value, uint32_t context) {
          // The pair is already unlinked when the endpoint hears of it.
          callbacks_.push_back({endpoint, argument, value, context, ReadU32(kEndpoint + 64),
                                ReadU32(kPeer + 68)});
        });
    RegisterDouble(rc::kStartLinkRegistrationTaskEntry,
                   [this](uint32_t container, uint32_t call, uint32_t word, uint32_t value,
                          uint32_t out) {
                     registration_asks_.push_back({container, call, word, value, out});
                     return registration_starts_ && on::connections::BeginCall(call);
                   });
    RegisterDouble(rc::kLinkEndpointPhaseEntry, [this](uint32_t op) {
      ++link_phases_;
      if (link_phase_) link_phase_(op);
    });
    // What the first operation of a case makes once (the class's table, the address parameters'
    // keys) is made here, so that the cases count only their own blocks.
    SetTarget({"10.1.2.3", 5000, 1, 7, 9});
    const uint32_t warm = NewOperation(-1, 0);
    Run(warm);
    Delete(warm);
    cm::DestroyEndpointAddress(kEndpoint + 96);
    cm::ConstructEndpointAddress(kEndpoint + 96);
    SetTarget({"10.1.2.3", 5000, 0, 7, 9});
    const uint32_t second = NewOperation(-1, 0);
    ASSERT_TRUE(on::connections::BeginCall(second + kOpFirstCall));
    on::connections::SetCallContextStateDefault(second + kOpFirstCall, 3);
    Run(second);
    Delete(second);
    cm::DestroyEndpointAddress(kEndpoint + 96);
    cm::ConstructEndpointAddress(kEndpoint + 96);
    registration_asks_.clear();
    completions_.clear();
  }
  void TearDown() override {
    rc::DestroyU32Map(kContainer);
    cm::DestroyEndpointAddress(kEndpoint + 96);
    RefusedBlocks<OnlineCallsTest>::TearDown();
  }

  static uint32_t LiveBlocks() { return vdk::heap::ProcessHeap()->Stats().live_blocks; }

  void SetTarget(const Target& t) {
    const uint32_t address = kEndpoint + 96;
    PlantString(kChars, t.host);
    cm::SetAddressHost(address, kChars);
    cm::SetAddressPort(address, t.port);
    if (t.flag != 0) cm::SetNamedAddressParameter(address, rc::kEndpointLinkFlagParameter, t.flag);
    if (t.first != 0) cm::SetNamedAddressParameter(address, rc::kEndpointLinkFirstParameter, t.first);
    if (t.second != 0)
      cm::SetNamedAddressParameter(address, rc::kEndpointLinkSecondParameter, t.second);
  }

  uint32_t NewOperation(int32_t timeout_ms = -1, uint32_t c = kLinkedPointer) {
    const uint32_t op = on::core_runtime::FrameworkNew(kOpSize, on::core_runtime::kNoSourceFile, 0);
    EXPECT_TRUE(rc::ConstructEndpointLinkOperation(op, kEndpoint, kEndpoint + 96, 0xA, 0xB0B,
                                                   kCompletionDouble, c, timeout_ms));
    return op;
  }
  void Delete(uint32_t op) { rc::DeleteEndpointLinkOperation(op, 1); }
  // The scheduler's run of one step: Running, then the class's step slot.
  void Run(uint32_t op) {
    PlantU32(op + kOpState, 4);
    rc::RunEndpointLinkOperation(op);
  }
  // A reference-counted object of the base class (count 1).
  uint32_t NewCounted() {
    const uint32_t object = on::core_runtime::FrameworkNew(8, on::core_runtime::kNoSourceFile, 0);
    on::foundation::RefCountedInit(object);
    return object;
  }
  // A tracked registration object: the link's reference and the container map's (key 0x51).
  uint32_t NewTracked() {
    const uint32_t object = NewCounted();
    on::foundation::RefCountedAddRefCall(object);
    EXPECT_TRUE(rc::SetMapEntry(kContainer, 0x51, object));
    return object;
  }
  bool Tracks(uint32_t object) {
    uint32_t found = 0;
    return rc::FindMapEntry(kContainer, 0x51, &found) && found == object;
  }
  // The link phase double: it names the peer, moves to the final phase and its call succeeds.
  void LinkPhaseJoinsThePeer() {
    link_phase_ = [this](uint32_t at) {
      PlantU32(at + kOpPeer, kPeer);
      PlantU32(at + kOpPhase, 4);
      ASSERT_TRUE(on::connections::BeginCall(at + kOpStepContext));
      on::connections::SetCallContextStateDefault(at + kOpStepContext, 2);
      rc::CompleteEndpointLinkCall(at, at + kOpStepContext);
    };
  }
  uint32_t EntryCount(uint32_t op) { return on::client_proxies::AddressValueListCount(op + kOpAddressList); }

  struct RegistrationAsk {
    uint32_t container, call, word, value, out;
  };
  struct Callback {
    uint32_t endpoint, argument, value, context, forward_then, back_then;
  };
  std::vector<std::tuple<uint32_t, uint32_t, uint32_t>> registrations_;
  std::vector<std::tuple<uint32_t, uint32_t, uint32_t>> completions_;
  std::vector<std::tuple<uint32_t, uint32_t>> peer_links_;
  std::vector<RegistrationAsk> registration_asks_;
  std::vector<Callback> callbacks_;
  bool registration_starts_ = true;
  uint32_t link_phases_ = 0;
  std::function<void(uint32_t)> link_phase_;
};

TEST_F(OnlineEndpointLinkTest, ConstructionGivesEveryMemberItsFirstValue) {
  const uint32_t before = LiveBlocks();
  const uint32_t op = NewOperation();
  const uint32_t table = ReadU32(op + kOpTable);
  EXPECT_EQ(table, rc::EndpointLinkOperationTable());
  EXPECT_EQ(ReadU32(table + 0), rc::kDeleteEndpointLinkOperationEntry.kAddress);
  EXPECT_EQ(ReadU32(table + 12), rc::kRunEndpointLinkOperationEntry.kAddress);
  EXPECT_EQ(ReadU32(table + 40), rc::kStepEndpointLinkOperationEntry.kAddress);
  EXPECT_EQ(ReadU32(op + kOpCount), 1u);
  EXPECT_EQ(ReadU32(op + kOpOwner), 2u);
  EXPECT_EQ(ReadU32(op + kOpState), 0u);
  EXPECT_EQ(ReadU32(op + kOpPhase), 0u);
  EXPECT_EQ(ReadU32(op + kOpFirstCall + kCallState), 0u);
  EXPECT_EQ(ReadU32(op + kOpSecondCall + kCallState), 0u);
  EXPECT_EQ(ReadU32(op + kOpStepContext + kCallState), 0u);
  for (const uint32_t at : {kOpTracked, kOpFirstHolder, kOpSecondHolder, kOpPeer,
                            kOpSecondParameter, kOpFirstParameter, kOpShared})
    EXPECT_EQ(ReadU32(op + at), 0u) << at;
  EXPECT_EQ(ReadU32(op + kOpEndpoint), kEndpoint);
  EXPECT_EQ(EntryCount(op), 0u);
  EXPECT_EQ(ReadU32(op + kOpResult), 0x00010001u);
  EXPECT_EQ(ReadU32(op + kOpB), 0xB0Bu);
  EXPECT_EQ(ReadU32(op + kOpCompletion), kCompletionDouble);
  EXPECT_EQ(ReadU32(op + kOpLinked), kLinkedObject);
  EXPECT_EQ(ReadU64(op + kOpDeadline), 0u);  // time-out -1: none
  // The linked object gets the operation in the word where an operation keeps its peer.
  EXPECT_EQ(ReadU32(kLinkedObject + kOpPeer), op);
  Delete(op);
  EXPECT_EQ(LiveBlocks(), before);
}

TEST_F(OnlineEndpointLinkTest, ATimeOutSetsTheDeadlineAndANullLinkedObjectIsLeftAlone) {
  PlantU32(kLinkedPointer, 0);
  const uint64_t earliest = on::strings::CurrentTime() + 5000;
  const uint32_t op = NewOperation(5000);
  EXPECT_GE(ReadU64(op + kOpDeadline), earliest);
  EXPECT_LE(ReadU64(op + kOpDeadline), on::strings::CurrentTime() + 5000);
  EXPECT_EQ(ReadU32(op + kOpLinked), 0u);
  EXPECT_EQ(ReadU32(kLinkedPointer), 0u);
  Delete(op);
  // No pointer at all for c.
  const uint32_t second = NewOperation(-1, 0);
  EXPECT_EQ(ReadU32(second + kOpLinked), 0u);
  Delete(second);
}

TEST_F(OnlineEndpointLinkTest, AddressPhaseFromATableOfTargets) {
  struct Case {
    const char* name;
    Target target;
    uint32_t entries;
    bool finished;
  };
  const Case cases[] = {
      {"host, port, flag, first 7", {"10.1.2.3", 5000, 1, 7, 0}, 1, false},
      {"both parameters 0, an entry all the same", {"10.1.2.3", 5000, 1, 0, 0}, 1, true},
      {"no host", {"0.0.0.0", 5000, 1, 7, 0}, 0, false},
      {"port 0", {"10.1.2.3", 0, 1, 7, 0}, 0, false},
      {"flag clear", {"10.1.2.3", 5000, 0, 7, 0}, 0, false},
      {"second parameter only", {"10.1.2.3", 5000, 0, 0, 9}, 0, false},
      {"nothing at all", {"0.0.0.0", 0, 0, 0, 0}, 0, true},
  };
  for (const Case& c : cases) {
    cm::DestroyEndpointAddress(kEndpoint + 96);
    cm::ConstructEndpointAddress(kEndpoint + 96);
    SetTarget(c.target);
    const uint32_t before = LiveBlocks();
    const uint32_t op = NewOperation();
    rc::ResolveEndpointLinkAddress(op);
    EXPECT_EQ(ReadU32(op + kOpFirstParameter), c.target.first) << c.name;
    EXPECT_EQ(ReadU32(op + kOpSecondParameter), c.target.second) << c.name;
    EXPECT_EQ(EntryCount(op), c.entries) << c.name;
    if (c.entries == 1) {
      // The entry {table, address, value} lies in its node, after the node's two links.
      const uint32_t head = ReadU32(op + kOpAddressList);
      const uint32_t entry = ReadU32(head) + 8;
      EXPECT_EQ(ReadU32(entry + 80), c.target.first) << c.name;
      EXPECT_EQ(ReadBytes(cm::GetAddressSocketBlock(entry + 4), 32),
                ReadBytes(cm::GetAddressSocketBlock(op + kOpTarget), 32))
          << c.name;
      EXPECT_EQ(cm::GetNamedAddressParameter(entry + 4, rc::kEndpointLinkFlagParameter), 1u)
          << c.name;
    }
    EXPECT_EQ(ReadU32(op + kOpState), c.finished ? 5u : 0u) << c.name;
    EXPECT_EQ(ReadU32(op + kOpPhase), c.finished ? 5u : 0u) << c.name;
    EXPECT_EQ(ReadU32(op + kOpResult), c.finished ? 0x80050003u : 0x00010001u) << c.name;
    Delete(op);
    EXPECT_EQ(LiveBlocks(), before) << c.name;
  }
}

TEST_F(OnlineEndpointLinkTest, TheDecisionNeedsAllThreeInputs) {
  SetTarget({"10.1.2.3", 5000, 1, 7, 0});
  const uint32_t tracked = NewCounted();
  struct Case {
    uint32_t second;
    bool entry;
    bool tracked;
    uint32_t phase;
  };
  for (const Case& c : {Case{9, true, true, 3}, Case{0, true, true, 1}, Case{9, false, true, 1},
                        Case{9, true, false, 1}}) {
    const uint32_t op = NewOperation();
    if (c.entry) rc::ResolveEndpointLinkAddress(op);
    PlantU32(op + kOpSecondParameter, c.second);
    PlantU32(op + kOpTracked, 0);
    if (c.tracked) PlantU32(op + kOpTracked, tracked);
    PlantU32(op + kOpPhase, 2);
    rc::StepEndpointLinkOperation(op);
    EXPECT_EQ(ReadU32(op + kOpPhase), c.phase) << c.second << c.entry << c.tracked;
    PlantU32(op + kOpTracked, 0);
    Delete(op);
  }
  on::foundation::RefCountedReleaseCall(tracked);
  // A phase above 5 does nothing.
  const uint32_t op = NewOperation();
  PlantU32(op + kOpPhase, 9);
  rc::StepEndpointLinkOperation(op);
  EXPECT_EQ(ReadU32(op + kOpPhase), 9u);
  EXPECT_EQ(ReadU32(op + kOpState), 0u);
  Delete(op);
}

TEST_F(OnlineEndpointLinkTest, TheWholeChainLinksEndpointAndPeerAndTellsTheCompletion) {
  SetTarget({"10.1.2.3", 5000, 1, 7, 9});
  const uint32_t before = LiveBlocks();
  const uint32_t op = NewOperation();
  // Phases 0, 2 and 1: the address gives the entry, so only the registration call is started.
  Run(op);
  ASSERT_EQ(registration_asks_.size(), 1u);
  const RegistrationAsk ask = registration_asks_[0];
  EXPECT_EQ(ask.container, kContainer);
  EXPECT_EQ(ask.call, op + kOpFirstCall);
  EXPECT_EQ(ask.word, 0x5150u);
  EXPECT_EQ(ask.value, 9u);
  EXPECT_EQ(ask.out, op + kOpTracked);
  EXPECT_EQ(ReadU32(op + kOpSecondCall + kCallState), 0u);  // not needed
  EXPECT_EQ(ReadU32(op + kOpPhase), 2u);
  EXPECT_EQ(ReadU32(op + kOpState), 2u);
  EXPECT_TRUE(completions_.empty());  // a waiting phase ends the run without the completion
  // The registration task fills the tracked object and its call ends: the operation wakes.
  const uint32_t tracked = NewTracked();
  PlantU32(op + kOpTracked, tracked);
  on::connections::SetCallContextStateDefault(op + kOpFirstCall, 2);
  EXPECT_EQ(ReadU32(op + kOpState), 3u);
  // Phases 2 and 3: the link phase names the peer, its call succeeds.
  LinkPhaseJoinsThePeer();
  Run(op);
  EXPECT_EQ(link_phases_, 1u);
  EXPECT_EQ(ReadU32(op + kOpState), 3u);
  EXPECT_EQ(ReadU32(kEndpoint + 64), kPeer);
  EXPECT_EQ(ReadU32(kPeer + 68), kEndpoint);
  EXPECT_EQ(ReadU32(kPeer + 60), 7u);
  EXPECT_EQ(ReadU32(kEndpoint + 60), 7u);
  EXPECT_EQ(ReadU32(kEndpoint + 56), 0x77u);
  ASSERT_EQ(peer_links_.size(), 1u);
  EXPECT_EQ(peer_links_[0], std::make_tuple(kPeer, 0x1234u));
  // The endpoint's held connection saw its two registrations added (the peer holds none).
  EXPECT_EQ(registrations_, (std::vector<std::tuple<uint32_t, uint32_t, uint32_t>>{
                                {10, 7, kEndpoint}, {14, 0x77, kEndpoint}}));
  EXPECT_TRUE(completions_.empty());
  // Phase 4: finished with the stored result, the completion told.
  Run(op);
  EXPECT_EQ(ReadU32(op + kOpState), 5u);
  EXPECT_EQ(ReadU32(op + kOpPhase), 5u);
  ASSERT_EQ(completions_.size(), 1u);
  EXPECT_EQ(completions_[0], std::make_tuple(kEndpoint, 0x00010001u, op + kOpLinked));
  // Teardown hands the tracked registration back to the reply container.
  EXPECT_TRUE(Tracks(tracked));
  Delete(op);
  EXPECT_FALSE(Tracks(tracked));
  EXPECT_EQ(LiveBlocks(), before);
}

TEST_F(OnlineEndpointLinkTest, EarlyEndsOfTheCallPhase) {
  struct Case {
    const char* name;
    Target target;
    bool registration_starts;
    bool held;
    uint32_t code;
    uint32_t asks;
  };
  const Case cases[] = {
      {"no parameter at all", {"10.1.2.3", 5000, 1, 0, 0}, true, true, 0x80050003, 0},
      {"registration refused", {"10.1.2.3", 5000, 1, 7, 9}, false, true, 0x8001000D, 1},
      {"second parameter 0 and an entry: nothing to start",
       {"10.1.2.3", 5000, 1, 7, 0}, true, true, 0x8001000D, 0},
      {"endpoint without a held connection", {"10.1.2.3", 5000, 1, 7, 9}, true, false,
       0x8001000D, 0},
  };
  for (const Case& c : cases) {
    cm::DestroyEndpointAddress(kEndpoint + 96);
    cm::ConstructEndpointAddress(kEndpoint + 96);
    SetTarget(c.target);
    PlantU32(kEndpoint + 4, c.held ? kHeld : 0);
    registration_starts_ = c.registration_starts;
    registration_asks_.clear();
    completions_.clear();
    const uint32_t before = LiveBlocks();
    const uint32_t op = NewOperation();
    Run(op);
    EXPECT_EQ(ReadU32(op + kOpState), 5u) << c.name;
    EXPECT_EQ(ReadU32(op + kOpPhase), 5u) << c.name;
    EXPECT_EQ(ReadU32(op + kOpResult), c.code) << c.name;
    EXPECT_EQ(registration_asks_.size(), c.asks) << c.name;
    ASSERT_EQ(completions_.size(), 1u) << c.name;
    EXPECT_EQ(std::get<1>(completions_[0]), c.code) << c.name;
    Delete(op);
    EXPECT_EQ(LiveBlocks(), before) << c.name;
  }
}

TEST_F(OnlineEndpointLinkTest, AFailedRegistrationCallIsNotStartedAgainOnlyTheAddressCall) {
  // No address entry (flag clear): the address call is needed; the registration call has
  // already failed. The secondary service's client has no connection, so the address call
  // cannot be sent and the operation ends with 0x8001000D.
  SetTarget({"10.1.2.3", 5000, 0, 7, 9});
  const uint32_t before = LiveBlocks();
  const uint32_t op = NewOperation();
  ASSERT_TRUE(on::connections::BeginCall(op + kOpFirstCall));
  on::connections::SetCallContextStateDefault(op + kOpFirstCall, 3);
  rc::ResolveEndpointLinkAddress(op);
  PlantU32(op + kOpPhase, 1);
  PlantU32(op + kOpState, 4);
  rc::StepEndpointLinkOperation(op);
  EXPECT_TRUE(registration_asks_.empty());
  EXPECT_NE(ReadU32(op + kOpSecondCall + kCallState), 0u);  // the address call was tried
  EXPECT_EQ(ReadU32(op + kOpState), 5u);
  EXPECT_EQ(ReadU32(op + kOpResult), 0x8001000Du);
  Delete(op);
  EXPECT_EQ(LiveBlocks(), before);
}

TEST_F(OnlineEndpointLinkTest, ARegistrationCallThatEndsAtOnceGoesStraightToTheDecision) {
  SetTarget({"10.1.2.3", 5000, 1, 7, 9});
  const uint32_t tracked = NewCounted();
  RegisterDouble(rc::kStartLinkRegistrationTaskEntry,
                 [this, tracked](uint32_t, uint32_t call, uint32_t, uint32_t, uint32_t out) {
                   PlantU32(out, tracked);
                   if (!on::connections::BeginCall(call)) return false;
                   on::connections::SetCallContextStateDefault(call, 2);
                   return true;
                 });
  link_phase_ = [this](uint32_t at) {
    on::foundation::StoreResult(at + kOpResult, 0x80050003);
    PlantU32(at + kOpPhase, 5);
    on::core_runtime::AsyncOperationFinish(at);
  };
  const uint32_t op = NewOperation();
  Run(op);
  EXPECT_EQ(link_phases_, 1u);
  EXPECT_EQ(ReadU32(op + kOpState), 5u);
  ASSERT_EQ(completions_.size(), 1u);
  EXPECT_EQ(std::get<1>(completions_[0]), 0x80050003u);
  Delete(op);
}

TEST_F(OnlineEndpointLinkTest, ALinkPhaseThatNeverMovesOnHandsTheWorkerBack) {
  // The link phase leaves the operation running in phase 3: one run goes through 32 phases, then
  // the operation yields (state 1, no delay) and the completion is not told.
  const uint32_t op = NewOperation();
  PlantU32(op + kOpPhase, 3);
  Run(op);
  EXPECT_EQ(link_phases_, rc::kEndpointLinkPhasesPerRun);
  EXPECT_EQ(ReadU32(op + kOpState), 1u);
  EXPECT_EQ(ReadU32(op + 32), 0u);  // the delay
  EXPECT_TRUE(completions_.empty());
  Delete(op);
}

TEST_F(OnlineEndpointLinkTest, TheAddressPhaseIsFollowedByTheDecisionNotTheCalls) {
  // One phase from phase 0: the address is read and the decision comes next; no call is started
  // by that phase.
  SetTarget({"10.1.2.3", 5000, 0, 7, 9});
  const uint32_t op = NewOperation();
  PlantU32(op + kOpState, 4);
  rc::StepEndpointLinkOperation(op);
  EXPECT_EQ(ReadU32(op + kOpPhase), 2u);
  EXPECT_EQ(ReadU32(op + kOpState), 4u);
  EXPECT_TRUE(registration_asks_.empty());
  EXPECT_EQ(ReadU32(op + kOpFirstCall + kCallState), 0u);
  EXPECT_EQ(ReadU32(op + kOpSecondCall + kCallState), 0u);
  Delete(op);
}

TEST_F(OnlineEndpointLinkTest, ATrackedRegistrationIsNotAskedForAgain) {
  // The registration object is already there and the address list is empty: the call phase
  // starts only the address call (which cannot be sent here: no connection, 0x8001000D).
  SetTarget({"10.1.2.3", 5000, 0, 7, 9});
  const uint32_t before = LiveBlocks();
  const uint32_t tracked = NewCounted();
  const uint32_t op = NewOperation();
  rc::ResolveEndpointLinkAddress(op);
  PlantU32(op + kOpTracked, tracked);
  PlantU32(op + kOpPhase, 1);
  PlantU32(op + kOpState, 4);
  rc::StepEndpointLinkOperation(op);
  EXPECT_TRUE(registration_asks_.empty());
  EXPECT_EQ(ReadU32(op + kOpFirstCall + kCallState), 0u);
  EXPECT_NE(ReadU32(op + kOpSecondCall + kCallState), 0u);
  EXPECT_EQ(ReadU32(op + kOpResult), 0x8001000Du);
  PlantU32(op + kOpTracked, 0);
  Delete(op);
  on::foundation::RefCountedReleaseCall(tracked);
  EXPECT_EQ(LiveBlocks(), before);
}

TEST_F(OnlineEndpointLinkTest, ALateCallEndLeavesAFinishedOperationAsItIs) {
  // The operation has finished with its result; a link call that ends afterwards neither revives
  // it (state 5 stays, the scheduler would otherwise run a finished operation again) nor
  // changes the result it reported.
  const uint32_t op = NewOperation();
  PlantU32(op + kOpPeer, kPeer);
  for (const uint32_t call_state : {3u, 2u}) {
    PlantU32(op + kOpState, 5);
    PlantU32(op + kOpPhase, 5);
    PlantU32(op + kOpResult, 0x80050003);
    ASSERT_TRUE(on::connections::BeginCall(op + kOpStepContext));
    on::connections::SetCallContextStateDefault(op + kOpStepContext, call_state);
    rc::CompleteEndpointLinkCall(op, op + kOpStepContext);
    EXPECT_EQ(ReadU32(op + kOpState), 5u) << call_state;
    EXPECT_EQ(ReadU32(op + kOpResult), 0x80050003u) << call_state;
    on::connections::ResetCallContext(op + kOpStepContext);
  }
  PlantU32(kEndpoint + 64, 0);
  PlantU32(kPeer + 68, 0);
  Delete(op);
}

TEST_F(OnlineEndpointLinkTest, AWakeOnlyMovesAWaitingOperation) {
  const uint32_t op = NewOperation();
  for (const uint32_t state : {0u, 1u, 2u, 3u, 4u, 5u}) {
    PlantU32(op + kOpState, state);
    rc::WakeEndpointLinkOperation(op);
    EXPECT_EQ(ReadU32(op + kOpState), state == 2 ? 3u : state) << state;
  }
  Delete(op);
}

TEST_F(OnlineEndpointLinkTest, ALinkCallThatDidNotSucceedLeavesThePairUnlinked) {
  const uint32_t op = NewOperation();
  PlantU32(op + kOpPeer, kPeer);
  for (const uint32_t state : {3u, 4u, 1u, 0u}) {
    PlantU32(op + kOpResult, 0x00010001);
    PlantU32(op + kOpState, 2);
    if (state != 0) {
      ASSERT_TRUE(on::connections::BeginCall(op + kOpStepContext));
      if (state != 1) on::connections::SetCallContextStateDefault(op + kOpStepContext, state);
    }
    rc::CompleteEndpointLinkCall(op, op + kOpStepContext);
    EXPECT_EQ(ReadU32(op + kOpResult), 0x80050001u) << state;
    EXPECT_EQ(ReadU32(op + kOpState), 3u) << state;
    if (state == 1) on::connections::SetCallContextStateDefault(op + kOpStepContext, 4);
    on::connections::ResetCallContext(op + kOpStepContext);
  }
  // A succeeded call with no peer named yet: nothing to link.
  PlantU32(op + kOpPeer, 0);
  ASSERT_TRUE(on::connections::BeginCall(op + kOpStepContext));
  on::connections::SetCallContextStateDefault(op + kOpStepContext, 2);
  rc::CompleteEndpointLinkCall(op, op + kOpStepContext);
  EXPECT_EQ(ReadU32(op + kOpResult), 0x80050001u);
  EXPECT_EQ(ReadU32(kEndpoint + 64), 0u);
  EXPECT_EQ(ReadU32(kPeer + 68), 0u);
  EXPECT_TRUE(peer_links_.empty());
  EXPECT_TRUE(registrations_.empty());
  Delete(op);
}

TEST_F(OnlineEndpointLinkTest, TeardownReleasesEveryOwnedObject) {
  const uint32_t before = LiveBlocks();
  const uint32_t op = NewOperation();
  const uint32_t shared = NewCounted();
  const uint32_t tracked = NewTracked();
  const uint32_t held_a = NewCounted();
  const uint32_t held_b = NewCounted();
  // Holder records {error byte, held object, position}.
  const uint32_t first = on::core_runtime::FrameworkNew(12, on::core_runtime::kNoSourceFile, 0);
  const uint32_t second = on::core_runtime::FrameworkNew(12, on::core_runtime::kNoSourceFile, 0);
  PlantU32(first, 0);
  PlantU32(first + 4, held_a);
  PlantU32(first + 8, 0);
  PlantU32(second, 0);
  PlantU32(second + 4, held_b);
  PlantU32(second + 8, 0);
  PlantU32(op + kOpShared, shared);
  PlantU32(op + kOpTracked, tracked);
  PlantU32(op + kOpFirstHolder, first);
  PlantU32(op + kOpSecondHolder, second);
  EXPECT_TRUE(Tracks(tracked));
  // The destructor alone (the block freed afterwards): each owned pointer is cleared as its
  // object goes.
  rc::DestroyEndpointLinkOperation(op);
  EXPECT_FALSE(Tracks(tracked));
  for (const uint32_t at : {kOpShared, kOpTracked, kOpFirstHolder, kOpSecondHolder})
    EXPECT_EQ(ReadU32(op + at), 0u) << at;
  on::core_runtime::FrameworkDelete(op);
  EXPECT_EQ(LiveBlocks(), before);
}

TEST_F(OnlineEndpointLinkTest, ATrackedObjectWithoutAnOwnerLosesOnlyTheLinksReference) {
  PlantU32(kEndpoint + 4, 0);
  const uint32_t before = LiveBlocks();
  const uint32_t op = NewOperation();
  PlantU32(op + kOpTracked, NewCounted());
  Delete(op);
  EXPECT_EQ(LiveBlocks(), before);
}

TEST_F(OnlineEndpointLinkTest, DestructionWithACallOutstandingCancelsIt) {
  SetTarget({"10.1.2.3", 5000, 1, 7, 9});
  const uint32_t before = LiveBlocks();
  const uint32_t op = NewOperation();
  Run(op);
  ASSERT_EQ(ReadU32(op + kOpFirstCall + kCallState), 1u);
  const uint32_t id = ReadU32(op + kOpFirstCall + 48);
  EXPECT_NE(id, 0u);
  EXPECT_EQ(on::serialisation::LookUpPendingCall(table_, id), op + kOpFirstCall);
  Delete(op);
  // The call was cancelled and left the pending-call table; its wake-up found the operation
  // still whole and changed nothing that outlives it.
  EXPECT_EQ(on::serialisation::LookUpPendingCall(table_, id), 0u);
  EXPECT_EQ(on::serialisation::CountPendingCalls(table_), 0u);
  EXPECT_EQ(LiveBlocks(), before);
}

TEST_F(OnlineEndpointLinkTest, AnAsynchronousStartAnswersAtOnceAndTheSchedulerHoldsTheOperation) {
  SetTarget({"10.1.2.3", 5000, 1, 7, 9});
  const uint32_t before = LiveBlocks();
  rc::StartEndpointLink(kOut, kEndpoint, 0xA, 0xB, kCompletionDouble, kLinkedPointer, -1);
  EXPECT_EQ(ReadU32(kOut), 0x00010001u);
  const uint32_t op = ReadU32(kLinkedObject + kOpPeer);
  ASSERT_NE(op, 0u);
  EXPECT_EQ(ReadU32(op + kOpCount), 1u);  // the scheduler's
  EXPECT_EQ(ReadU32(op + kOpState), 3u);  // ready
  EXPECT_EQ(on::shared_objects::CountQueuedJobs(core_), 1u);
  EXPECT_EQ(ReadU32(op + kOpEndpoint), kEndpoint);
  EXPECT_EQ(ReadU32(op + kOpB), 0xBu);
  EXPECT_TRUE(on::shared_objects::CancelJob(core_, op));
  EXPECT_EQ(LiveBlocks(), before);
}

TEST_F(OnlineEndpointLinkTest, ASynchronousStartPastItsTimeOutReports80050008) {
  SetTarget({"10.1.2.3", 5000, 1, 7, 9});
  rc::StartEndpointLink(kOut, kEndpoint, 0, 0, 0, kLinkedPointer, 0);
  EXPECT_EQ(ReadU32(kOut), 0x80050008u);
  const uint32_t op = ReadU32(kLinkedObject + kOpPeer);
  ASSERT_NE(op, 0u);
  EXPECT_EQ(ReadU32(op + kOpCount), 1u);  // still queued, it ends on its own
  EXPECT_TRUE(on::shared_objects::CancelJob(core_, op));
}

TEST_F(OnlineEndpointLinkTest, ASynchronousStartThatFinishesAnswersTheOperationsResult) {
  // No parameters: the operation ends in its first phase with 0x80050003, run by the scheduler
  // on a second guest thread while the starter waits; the starter answers that result.
  // (Each new waiting guest thread keeps a few blocks of its own, so blocks are not counted.)
  SetTarget({"10.1.2.3", 5000, 1, 0, 0});
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    PlantU32(kOut, 0);
    std::atomic<bool> started_returned{false};
    RunOnTwoGuestThreads([&](uint32_t t) {
      if (t == 0) {
        rc::StartEndpointLink(kOut, kEndpoint, 0, 0, 0, kLinkedPointer, 20000);
        started_returned = true;
        return;
      }
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
      while (!started_returned && std::chrono::steady_clock::now() < until)
        on::connections::RunScheduler(core_, 0, 0);
    });
    EXPECT_EQ(ReadU32(kOut), 0x80050003u);
    on::connections::RunScheduler(core_, 0, 0);
    EXPECT_EQ(on::shared_objects::CountQueuedJobs(core_), 0u);
  }
}

TEST_F(OnlineEndpointLinkTest, TheSchedulerDrivesAStartedLinkToItsEnd) {
  SetTarget({"10.1.2.3", 5000, 1, 7, 9});
  const uint32_t before = LiveBlocks();
  rc::StartEndpointLink(kOut, kEndpoint, 0, 0, kCompletionDouble, kLinkedPointer, -1);
  ASSERT_EQ(ReadU32(kOut), 0x00010001u);
  const uint32_t op = ReadU32(kLinkedObject + kOpPeer);
  ASSERT_NE(op, 0u);
  on::connections::RunScheduler(core_, 0, 0);
  ASSERT_EQ(registration_asks_.size(), 1u);
  EXPECT_EQ(ReadU32(op + kOpState), 2u);
  // The registration ends: the tracked object is there and the operation wakes.
  const uint32_t tracked = NewTracked();
  PlantU32(op + kOpTracked, tracked);
  on::connections::SetCallContextStateDefault(op + kOpFirstCall, 2);
  LinkPhaseJoinsThePeer();
  for (int pass = 0; pass < 4 && completions_.empty(); ++pass)
    on::connections::RunScheduler(core_, 0, 0);
  ASSERT_EQ(completions_.size(), 1u);
  EXPECT_EQ(completions_[0], std::make_tuple(kEndpoint, 0x00010001u, op + kOpLinked));
  EXPECT_EQ(ReadU32(kEndpoint + 64), kPeer);
  // The scheduler gave its reference back once it met the operation finished.
  on::connections::RunScheduler(core_, 0, 0);
  EXPECT_EQ(on::shared_objects::CountQueuedJobs(core_), 0u);
  EXPECT_FALSE(Tracks(tracked));
  EXPECT_EQ(LiveBlocks(), before);
}

TEST_F(OnlineEndpointLinkTest, AStartWithoutCoreEndpointOrBlockAllocatesNothing) {
  const uint32_t before = LiveBlocks();
  rc::StartEndpointLink(kOut, 0, 0, 0, kCompletionDouble, kLinkedPointer, -1);
  EXPECT_EQ(ReadU32(kOut), 0x8001000Au);
  // The framework root not live: no core to schedule on.
  PlantU32(kRoot + 4, 0);
  rc::StartEndpointLink(kOut, kEndpoint, 0, 0, kCompletionDouble, kLinkedPointer, -1);
  EXPECT_EQ(ReadU32(kOut), 0x8001000Du);
  PlantU32(kRoot + 4, 1);
  EXPECT_EQ(LiveBlocks(), before);
  // The operation's block refused.
  RefuseBlocksOf(kOpSize, Double(14), Double(15));
  rc::StartEndpointLink(kOut, kEndpoint, 0, 0, kCompletionDouble, kLinkedPointer, -1);
  EXPECT_EQ(ReadU32(kOut), 0x8001000Du);
  EXPECT_EQ(ReadU32(kLinkedObject + kOpPeer), 0u);
  EXPECT_EQ(on::shared_objects::CountQueuedJobs(core_), 0u);
}

TEST_F(OnlineEndpointLinkTest, APeerTellsItsEndpointOnceAfterTheUnlinking) {
  PlantU32(kEndpoint + 76, kCallbackDouble);
  // Not linked: nothing happens.
  rc::NotifyLinkedEndpoint(kPeer, 1, 2);
  EXPECT_TRUE(callbacks_.empty());
  // Linked: both registration words of each go, the links are cleared, the callback runs once.
  PlantU32(kEndpoint + 64, kPeer);
  PlantU32(kPeer + 68, kEndpoint);
  PlantU32(kEndpoint + 56, 0x31);
  PlantU32(kEndpoint + 60, 0x32);
  PlantU32(kPeer + 60, 0x42);
  rc::NotifyLinkedEndpoint(kPeer, 0xAA, 0xBB);
  ASSERT_EQ(callbacks_.size(), 1u);
  const Callback& told = callbacks_[0];
  EXPECT_EQ(told.endpoint, kEndpoint);
  EXPECT_EQ(told.argument, 0xAAu);
  EXPECT_EQ(told.value, 0xBBu);
  EXPECT_EQ(told.context, kEndpoint + 80);
  EXPECT_EQ(told.forward_then, 0u);
  EXPECT_EQ(told.back_then, 0u);
  for (const uint32_t at : {kEndpoint + 56, kEndpoint + 60, kPeer + 56, kPeer + 60, kEndpoint + 76})
    EXPECT_EQ(ReadU32(at), 0u) << std::hex << at;
  // The endpoint's held connection saw its registrations removed.
  EXPECT_EQ(registrations_, (std::vector<std::tuple<uint32_t, uint32_t, uint32_t>>{
                                {11, 0x32, kEndpoint}, {15, 0x31, kEndpoint}}));
  rc::NotifyLinkedEndpoint(kPeer, 0xAA, 0xBB);
  EXPECT_EQ(callbacks_.size(), 1u);
  // A linked endpoint without a callback is unlinked and nothing is called.
  PlantU32(kEndpoint + 64, kPeer);
  PlantU32(kPeer + 68, kEndpoint);
  rc::NotifyLinkedEndpoint(kPeer, 1, 2);
  EXPECT_EQ(callbacks_.size(), 1u);
  EXPECT_EQ(ReadU32(kPeer + 68), 0u);
  rc::NotifyLinkedEndpoint(0, 1, 2);
  // A peer whose endpoint does not name it back (forward link 0): the endpoint is told once and
  // the peer's back link goes all the same, so a second notice tells nobody.
  PlantU32(kEndpoint + 64, 0);
  PlantU32(kPeer + 68, kEndpoint);
  PlantU32(kEndpoint + 76, kCallbackDouble);
  rc::NotifyLinkedEndpoint(kPeer, 3, 4);
  ASSERT_EQ(callbacks_.size(), 2u);
  EXPECT_EQ(ReadU32(kPeer + 68), 0u);
  PlantU32(kEndpoint + 76, kCallbackDouble);
  rc::NotifyLinkedEndpoint(kPeer, 3, 4);
  EXPECT_EQ(callbacks_.size(), 2u);
  PlantU32(kEndpoint + 76, 0);
}

}  // namespace
