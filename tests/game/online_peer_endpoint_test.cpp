// The peer endpoint: construction (fields at literal offsets, the references it takes, the server
// protocol), teardown (references back, nothing left, a link closed first), the link-release and
// close starters and their gates, the link-release and close step chains against doubles of the
// link, its transport, its service objects and the connector, the open-link starters, a caller
// already InProgress, refused blocks, and callers that go before their operation ends.
#include <cstdint>
#include <functional>
#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/guest/method.h>
#include <vdkruntime/heap/process_heap.h>

#include "game/online_calls_fixture.h"
#include "game/online_driven_clock.h"
#include "game/online_refused_blocks.h"
#include "online/collections/secret_strings.h"
#include "online/connection_manager/address_lists/address_lists.h"
#include "online/connection_manager/address_lists/address_lists_walk.h"
#include "online/connection_manager/endpoint_address/address_parameters.h"
#include "online/connection_manager/endpoint_address/endpoint_address.h"
#include "online/connection_manager/service_host/service_host_records.h"
#include "online/connections/calls/call_context.h"
#include "online/connections/core/framework_core.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/async/async_methods.h"
#include "online/core_runtime/async/operation.h"
#include "online/foundation/objects/objects_methods.h"
#include "online/foundation/objects/objects_records.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/protocol_types/record_roots/owning_pointer.h"
#include "online/remote_calls/endpoint_links/session_transport.h"
#include "online/remote_calls/peer_links/link_release_operation.h"
#include "online/remote_calls/peer_links/open_link_operations.h"
#include "online/remote_calls/protocol_id_tables.h"
#include "online/remote_calls/protocol_registry_user.h"
#include "online/remote_calls/peer_links/peer_endpoint.h"
#include "online/remote_calls/peer_links/peer_endpoint_neighbours.h"
#include "online/remote_calls/request_completion.h"
#include "online/remote_calls/singleton_access.h"
#include "online/serialisation/instances/per_instance_values.h"
#include "online/serialisation/instances/singleton_tables.h"
#include "online/shared_objects/jobs/job_scheduler.h"
#include "online/strings/text/framework_string.h"

namespace peer_endpoint_test {

namespace on = tavo::online;
namespace rc = tavo::online::remote_calls;
namespace cm = tavo::online::connection_manager;
namespace conn = tavo::online::connections;
namespace core_rt = tavo::online::core_runtime;

// Literal offsets of the endpoint.
constexpr uint32_t kEpWord = 4, kEpFlag = 8, kEpCall = 12, kEpCloseCall = 84, kEpTimeout = 88,
                   kEpPeer = 92, kEpPort = 96, kEpPortByte = 98, kEpPortWord = 100,
                   kEpServerProtocol = 104, kEpFactory = 112, kEpHolder = 116, kEpOpen = 124,
                   kEpLink = 128, kEpClose = 132, kEpRequestTimeout = 136, kEpFirstMarker = 140,
                   kEpSecondMarker = 144, kEpReady = 148, kEpAddress = 152;
constexpr uint32_t kClientEndpointBytes = 256;
// The server protocol: its protocol id (u16) and flag word.
constexpr uint32_t kSpProtocolId = 24, kSpFlags = 36;
// The link: count, reply word, connection word, account, password, transport, connections.
constexpr uint32_t kLinkCount = 4, kLinkConnectionWord = 12, kLinkAccount = 16, kLinkPassword = 20,
                   kLinkTransport = 24, kLinkPrimary = 28, kLinkSecondary = 32, kLinkBytes = 36;
// Operations: state +28, the armed record +68, the call id +88, the endpoint +92.
constexpr uint32_t kOpCount = 4, kOpState = 28, kOpRecord = 68, kOpCallId = 88, kOpEndpoint = 92,
                   kOpLink = 96, kOpTaken = 100, kOpOwnCall = 104, kCloseOwnCall = 96;
constexpr uint32_t kLinkReleaseBytes = 176, kCloseBytes = 168, kOpenBytes = 672;
// The open-link operation: its caller's id, account name, password, host, port, link_out, the
// endpoint, result_out, the two extra out-places, the deadline, the stopped byte; the twin's
// result_out.
constexpr uint32_t kOlCallId = 88, kOlAccount = 92, kOlPassword = 96, kOlHost = 100, kOlPort = 104,
                   kOlLinkOut = 108, kOlEndpoint = 324, kOlResultOut = 568, kOlExtra1 = 572,
                   kOlExtra2 = 576, kOlDeadline = 592, kOwResultOut = 564;
// Call contexts: state +12, result code +36, call id +48.
constexpr uint32_t kCallState = 12, kCallResult = 36, kCallId = 48;
constexpr uint32_t kIdle = 0, kInProgress = 1, kSucceeded = 2, kFailed = 3;
constexpr uint32_t kSuccess = 0x00010001, kNotStarted = 0x8001000D;

// Literal places of the case.
constexpr uint32_t kRootTable = 0x82B70000;
constexpr uint32_t kHostTable = 0x82B70100;
constexpr uint32_t kLinkTable = 0x82B70200;
constexpr uint32_t kOpenTable = 0x82B70400;
constexpr uint32_t kDerivedTable = 0x82B70500;
constexpr uint32_t kClientTable = 0x82B70600;
constexpr uint32_t kTexts = 0x82B70800;
constexpr uint32_t kLinkOut = 0x82B70900;

constexpr uint32_t Double(uint32_t n) {
  return rc::kPeerEndpointMethods.Address(rc::kFirstPeerEndpointTestEntry + n);
}
enum : uint32_t {
  kLinkDelete = 0,
  kOpenDelete,
  kOpenRun,
  kOpenStop,
  kEndpointReset,
  kClientClosePrimary,
  kRootRelease,
  kHostRelease,
  kAllocHook,
  kReleaseHook,
  kHeldRelease,
  kObjectDelete,
};


class PeerEndpointTest : public RefusedBlocks<OnlineCallsTest> {
 protected:
  void SetUp() override {
    RefusedBlocks<OnlineCallsTest>::SetUp();
    clock_ = std::make_unique<DrivenCounter>();
    clock_->SetFrameworkTime(1000);
    current_ = this;
    // The root's class counts the references the endpoint takes and gives back.
    PlantU32(kRootTable + 4, on::foundation::kRefCountedAddRefEntry.kAddress);
    PlantU32(kRootTable + 8, Double(kRootRelease));
    PlantU32(kRoot, kRootTable);
    RegisterDouble<void(uint32_t)>(Double(kRootRelease),
                                   [this](uint32_t root) { PlantU32(root + 4, ReadU32(root + 4) - 1); });
    PlantHost();
    // A watched link: its own class but for slot 0, which records the deletion.
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(Double(kLinkDelete),
                                                 [this](uint32_t link, uint32_t flags) {
                                                   links_deleted_.push_back(link);
                                                   deleted_link_words_.push_back(
                                                       {ReadU32(link + kLinkPrimary),
                                                        ReadU32(link + kLinkSecondary)});
                                                   return rc::DeletePeerLink(link, flags);
                                                 });
    // The open-link operation: a timed operation whose step ends its caller as scripted.
    const auto slots = core_rt::AsyncOperationSlots(Double(kOpenRun), Double(kOpenDelete));
    for (uint32_t i = 0; i < slots.size(); ++i) PlantU32(kOpenTable + 4 * i, slots[i]);
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(Double(kOpenDelete),
                                                 [](uint32_t op, uint32_t flags) {
                                                   on::foundation::RefCountedDestroy(op);
                                                   if ((flags & 1) != 0) core_rt::FrameworkDelete(op);
                                                   return op;
                                                 });
    RegisterDouble<uint32_t(uint32_t)>(Double(kOpenRun), [this](uint32_t op) {
      ++open_runs_;
      if (on_open_run_) std::exchange(on_open_run_, nullptr)();
      if (open_finishes_) {
        PlantResult(kTexts + 0x80, kSuccess);
        rc::CompleteOperationCallWithResult(op, rc::kTimedRequestOperation, kTexts + 0x80);
      } else {
        core_rt::AsyncOperationWaitDelay(op, 100);
      }
      return 0u;
    });
      RegisterDouble<uint32_t(uint32_t)>(Double(kEndpointReset), [this](uint32_t endpoint) {
      resets_.push_back(endpoint);
      return 0u;
    });
    RegisterDouble<uint32_t(uint32_t)>(Double(kClientClosePrimary),
                                       [this](uint32_t) { return close_primary_ ? 1u : 0u; });
    InstallNeighbours();
  }
  void TearDown() override {
    rc::SetPeerEndpointNeighbours({});
    for (uint32_t call : calls_) {
      if (ReadU32(call + kCallState) == kInProgress) conn::MarkCallFailed(call, call + kCallResult);
      conn::DestroyCallContext(call);
      core_rt::FrameworkDelete(call);
    }
    current_ = nullptr;
    RefusedBlocks<OnlineCallsTest>::TearDown();
    clock_.reset();
  }

  // A fake service object in slot 1: counted, with an empty address list at +32.
  void PlantHost() {
    host_ = core_rt::FrameworkNew(sizeof(cm::ServiceHost), core_rt::kNoSourceFile, 0);
    for (uint32_t i = 0; i < sizeof(cm::ServiceHost); i += 4) PlantU32(host_ + i, 0);
    PlantU32(kHostTable + 4, on::foundation::kRefCountedAddRefEntry.kAddress);
    PlantU32(kHostTable + 8, Double(kHostRelease));
    RegisterDouble<void(uint32_t)>(Double(kHostRelease),
                                   [this](uint32_t host) { PlantU32(host + 4, ReadU32(host + 4) - 1); });
    PlantU32(host_, kHostTable);
    PlantU32(host_ + 4, 1);
    PlantU32(host_ + 12 + 8, 1);      // registration: slot 1
    PlantU32(host_ + 12 + 12, host_);  // its object
    PlantU8(host_ + 12 + 16, 1);
    ASSERT_TRUE(on::serialisation::RegisterSlot(core_rt::GlobalSlotTableAddress(), host_ + 12, 1));
    cm::ConstructLockedAddressList(host_ + 32);
  }
  uint32_t HostList() const { return host_ + 32 + 4; }

  void InstallNeighbours() {
    rc::PeerEndpointNeighbours n;
    n.link_service_client = [](uint32_t) { return current_->service_client_; };
    n.link_second_service = [](uint32_t) { return current_->second_service_; };
    n.start_connection_release = [](uint32_t transport, uint32_t call, uint32_t connection) {
      current_->released_.push_back({transport, call, connection});
      return current_->release_starts_ && conn::BeginCall(call);
    };
    n.start_connection_close = [](uint32_t transport, uint32_t call, uint32_t connection) {
      current_->closed_.push_back({transport, call, connection});
      return current_->close_starts_ && conn::BeginCall(call);
    };
    n.shut_down_transport = [](uint32_t transport) {
      current_->shut_down_.push_back(transport);
      current_->shut_down_tables_.push_back(current_->ReadU32(transport));  // still alive
    };
    rc::SetPeerEndpointNeighbours(n);
  }

  uint32_t MakeOpen(uint32_t op, uint32_t call_id) {
    core_rt::TimedOperationInit(op, 2);
    PlantU32(op, kOpenTable);
    PlantU32(op + kOpCallId, call_id);
    return op;
  }

  void PlantResult(uint32_t at, uint32_t code) {
    PlantU32(at, code);
    PlantU32(at + 4, 0);
    PlantU32(at + 8, 0);
  }
  std::string TextOf(uint32_t string) const {
    const uint32_t chars = ReadU32(string);
    return chars == 0 ? std::string() : ReadString(chars);
  }
  uint32_t CText(uint32_t index, const std::string& text) {
    const uint32_t at = kTexts + 0x100 + 0x40 * index;
    PlantString(at, text);
    return at;
  }

  uint32_t Call() {
    const uint32_t call = core_rt::FrameworkNew(72, core_rt::kNoSourceFile, 0);
    conn::ConstructCallContext(call);
    calls_.push_back(call);
    return call;
  }
  uint32_t State(uint32_t call) const { return ReadU32(call + kCallState); }
  uint32_t Code(uint32_t call) const { return ReadU32(call + kCallResult); }

  // A client endpoint in a block of its own.
  uint32_t Make() {
    const uint32_t endpoint =
        core_rt::FrameworkNew(kClientEndpointBytes, core_rt::kNoSourceFile, 0);
    EXPECT_EQ(rc::ConstructClientPeerEndpoint(endpoint), endpoint);
    return endpoint;
  }
  void Delete(uint32_t endpoint) {
    vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, endpoint, 1u);
  }
  // The endpoint given a link as an accepted open-link request leaves one: the link and its
  // transport, the link watched.
  uint32_t Linked(uint32_t endpoint) {
    const uint32_t link = core_rt::FrameworkNew(kLinkBytes, core_rt::kNoSourceFile, 0);
    rc::ConstructPeerLink(link, 0, rc::CreateSessionTransport(endpoint));
    rc::SetPeerLinkAccount(link, CText(0, "acct"), CText(1, "pw"));
    PlantU32(endpoint + kEpPeer, link);
    return Watch(link);
  }
  // The link's class replaced by a copy whose slot 0 records the deletion. Returns the link.
  uint32_t Watch(uint32_t link) {
    if (link == 0) return 0;
    PlantTableCopy(kLinkTable, rc::PeerLinkTable(), 3);
    PlantU32(kLinkTable, Double(kLinkDelete));
    PlantU32(link, kLinkTable);
    return link;
  }
  // An open-link operation of the endpoint that keeps running until open_finishes_ is set (a
  // double: its step then ends its caller Succeeded by call id), held in the endpoint's slot and
  // scheduled as an accepted request leaves it, with a link: its caller.
  uint32_t StartRunningOpen(uint32_t endpoint) {
    open_finishes_ = false;
    if (ReadU32(endpoint + kEpPeer) == 0) Linked(endpoint);
    const uint32_t opener = Call();
    if (!conn::BeginCall(opener)) return 0;
    const uint32_t op = core_rt::FrameworkNew(kOpenBytes, core_rt::kNoSourceFile, 0);
    MakeOpen(op, ReadU32(opener + kCallId));
    PlantU32(endpoint + kEpOpen, op);
    on::foundation::RefCountedAddRefCall(op);
    on::shared_objects::ScheduleJob(rc::GetFrameworkCore(), op, false);
    return opener;
  }
  // Runs the instance's scheduler until `done` (or 20 s of framework time).
  void Pump(const std::function<bool()>& done) {
    const uint32_t core = rc::GetFrameworkCore();
    for (int i = 0; i < 2000 && !done(); ++i) {
      on::shared_objects::PromoteDueJobs(core);
      conn::RunReadyJobs(core, 0, 0);
      if (!done()) clock_->Advance(10);
    }
  }
  uint32_t Descriptor(uint32_t op) const { return ReadU32(op + kOpRecord + 8); }
  uint32_t Armed(uint32_t op) const { return ReadU32(op + kOpRecord); }
  static uint32_t LiveBlocks() { return vdk::heap::ProcessHeap()->Stats().live_blocks; }

  // An address of the host's list with a connection and flags.
  void AddAddress(uint32_t connection, uint32_t flags, uint32_t peer_id) {
    const uint32_t temp = kTexts + 0x400;
    cm::ConstructEndpointAddress(temp);
    rc::SetAddressConnection(temp, connection);
    if (flags != 0) cm::SetAddressFlags(temp, flags);
    cm::SetOrRemoveAddressParameter(temp, peer_id);
    EXPECT_TRUE(cm::AppendAddressCopy(HostList(), temp));
    cm::DestroyEndpointAddress(temp);
  }

  struct ConnectionAsk {
    uint32_t transport, call, connection;
    bool operator==(const ConnectionAsk&) const = default;
  };

  // The classes' tables, the registry's first use and the like, made once: later rounds of the
  // same work leave no block behind.
  void WarmUp() {
    const uint32_t endpoint = Make();
    Delete(endpoint);
  }

  static inline PeerEndpointTest* current_ = nullptr;
  std::unique_ptr<DrivenCounter> clock_;
  uint32_t host_ = 0;
  std::vector<uint32_t> calls_;
  std::vector<uint32_t> links_deleted_, resets_, detached_,
      shut_down_;
  std::vector<uint32_t> objects_deleted_;
  std::vector<ConnectionAsk> released_, closed_;
  uint32_t open_runs_ = 0;
  std::vector<uint32_t> shut_down_tables_;
  std::vector<std::pair<uint32_t, uint32_t>> deleted_link_words_;  // primary, secondary
  std::function<void()> on_open_run_;  // run once inside the open's next step (the worker)
  uint32_t service_client_ = 0, second_service_ = 0;
  bool open_finishes_ = true, release_starts_ = true, close_starts_ = true, close_primary_ = false;
};

// --- Construction and teardown ------------------------------------------------------------------

TEST_F(PeerEndpointTest, ConstructionFillsTheFieldsAndTakesThreeReferences) {
  const uint32_t root_count = ReadU32(kRoot + 4);
  const uint32_t endpoint = Make();
  EXPECT_EQ(ReadU32(endpoint), rc::ClientPeerEndpointTable());
  EXPECT_NE(rc::ClientPeerEndpointTable(), rc::PeerEndpointTable());
  EXPECT_EQ(ReadU32(endpoint + kEpWord), 0u);
  EXPECT_EQ(ReadU8(endpoint + kEpFlag), 0u);
  EXPECT_EQ(ReadU32(endpoint + kEpCall + kCallState), kIdle);
  EXPECT_EQ(ReadU32(endpoint + kEpCloseCall), 0u);
  EXPECT_EQ(ReadU32(endpoint + kEpTimeout), 30000u);
  EXPECT_EQ(ReadU32(endpoint + kEpPeer), 0u);
  EXPECT_EQ(ReadU16(endpoint + kEpPort), on::serialisation::GetInstanceShortSetting() & 0xFFFF);
  EXPECT_EQ(ReadU8(endpoint + kEpPortByte), 0u);
  EXPECT_EQ(ReadU32(endpoint + kEpPortWord), 1u);
  EXPECT_EQ(ReadU32(endpoint + kEpFactory), 0u);
  EXPECT_EQ(ReadU32(endpoint + kEpHolder + 4), 0u);
  for (uint32_t offset = kEpOpen; offset <= kEpSecondMarker; offset += 4)
    EXPECT_EQ(ReadU32(endpoint + offset), 0u) << offset;
  EXPECT_EQ(ReadU8(endpoint + kEpReady), 1u);
  const uint32_t protocol = ReadU32(endpoint + kEpServerProtocol);
  ASSERT_NE(protocol, 0u);
  EXPECT_EQ(ReadU16(protocol + kSpProtocolId), 14u);
  EXPECT_NE(ReadU32(protocol + kSpFlags) & 8u, 0u);
  // The root, the slot-1 object and the registry (made on first demand).
  EXPECT_EQ(ReadU32(kRoot + 4), root_count + 2);  // the endpoint's and the new registry's
  EXPECT_EQ(ReadU32(host_ + 4), 2u);
  EXPECT_NE(rc::GetProtocolRegistry(), 0u);
  Delete(endpoint);
  EXPECT_EQ(ReadU32(kRoot + 4), root_count);
  EXPECT_EQ(ReadU32(host_ + 4), 1u);
  EXPECT_EQ(rc::GetProtocolRegistry(), 0u);
}

TEST_F(PeerEndpointTest, TeardownWithoutLinkMakesNoCloseAndLeavesNothing) {
  WarmUp();
  const uint32_t before = LiveBlocks();
  const uint32_t endpoint = Make();
  rc::DestroyClientPeerEndpoint(endpoint);
  // The base class left in the block, its flag 0, no close operation made.
  EXPECT_EQ(ReadU32(endpoint), rc::PeerEndpointTable());
  EXPECT_EQ(ReadU8(endpoint + kEpFlag), 0u);
  EXPECT_EQ(ReadU32(endpoint + kEpClose), 0u);
  EXPECT_EQ(ReadU32(endpoint + kEpServerProtocol), 0u);
  core_rt::FrameworkDelete(endpoint);
  EXPECT_EQ(LiveBlocks(), before);
}

TEST_F(PeerEndpointTest, TeardownClosesAnOpenLinkFirstAndLeavesNothing) {
  {
    const uint32_t endpoint = Make();
    Linked(endpoint);
    Delete(endpoint);
    Pump([] { return false; });
    links_deleted_.clear();
    shut_down_.clear();
  }
  const uint32_t before = LiveBlocks();
  const uint32_t endpoint = Make();
  const uint32_t link = Linked(endpoint);
  ASSERT_NE(link, 0u);
  PlantU32(link + kLinkConnectionWord, 0);
  Delete(endpoint);
  EXPECT_EQ(links_deleted_, std::vector<uint32_t>{link});
  EXPECT_EQ(shut_down_.size(), 1u);
  // Every operation has left the scheduler.
  Pump([] { return false; });
  EXPECT_EQ(LiveBlocks(), before);
}

// --- Link release: starters and gates -----------------------------------------------------------

TEST_F(PeerEndpointTest, ATeardownOnTheWorkerKeepsTheEndpointWhileItsCloseRuns) {
  // The endpoint's block (and those its construction makes) report when they are given back
  // (the hook stays with the blocks, so the list outlives the case's frame).
  const auto given_back = std::make_shared<std::vector<uint32_t>>();
  RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
      Double(kReleaseHook), [given_back](uint32_t block, uint32_t pointer, uint32_t) {
        given_back->push_back(pointer);
        vdk::crt::Free(block);
      });
  const uint32_t root_count = ReadU32(kRoot + 4);
  core_rt::SetFrameworkReleaseHook(Double(kReleaseHook));
  const uint32_t endpoint = Make();
  core_rt::SetFrameworkReleaseHook(0);
  const auto freed = [&] {
    return std::find(given_back->begin(), given_back->end(), endpoint) != given_back->end();
  };
  const uint32_t opener = StartRunningOpen(endpoint);
  ASSERT_NE(opener, 0u);
  const uint32_t link = ReadU32(endpoint + kEpPeer);
  const uint32_t protocol = ReadU32(endpoint + kEpServerProtocol);
  ASSERT_NE(protocol, 0u);
  // Read right after the delete, inside the scheduler's run: kept whole (its class, its server
  // protocol, a running close that still reads it) and not freed.
  bool deleted = false, freed_at_delete = true;
  uint32_t kept_table = 0, kept_protocol = 0, close = 0, close_state = 0;
  on_open_run_ = [&] {
    Delete(endpoint);  // inside the scheduler's run: the wait for the close cannot be served
    deleted = true;
    freed_at_delete = freed();
    kept_table = ReadU32(endpoint);
    kept_protocol = ReadU32(endpoint + kEpServerProtocol);
    close = ReadU32(endpoint + kEpClose);
    if (close != 0) {
      close_state = ReadU32(close + kOpState);
      on::foundation::RefCountedAddRefCall(close);  // the close's record stays readable
    }
    open_finishes_ = true;
  };
  // The framework's own update, as the worker runs it.
  for (int i = 0; i < 2000 && !deleted; ++i) {
    conn::RunScheduler(rc::GetFrameworkCore(), -1, 0);
    if (!deleted) clock_->Advance(10);
  }
  ASSERT_TRUE(deleted);
  EXPECT_FALSE(freed_at_delete);
  EXPECT_EQ(kept_table, rc::ClientPeerEndpointTable());
  EXPECT_EQ(kept_protocol, protocol);
  ASSERT_NE(close, 0u);
  EXPECT_NE(close_state, 5u);
  // Once the close has ended the teardown runs by itself (with no master lock held): the link
  // released and deleted, the server protocol deleted, the references on the root given back
  // and the block freed, with no second delete from the owner.
  Pump([&] { return freed(); });
  EXPECT_TRUE(freed());
  EXPECT_EQ(ReadU32(close + kOpState), 5u);
  EXPECT_EQ(links_deleted_, std::vector<uint32_t>{link});
  EXPECT_NE(std::find(given_back->begin(), given_back->end(), protocol), given_back->end());
  EXPECT_EQ(ReadU32(kRoot + 4), root_count);  // every reference on the root given back
  // Given back once: the scheduler's later rounds run no second teardown.
  Pump([] { return false; });
  EXPECT_EQ(std::count(given_back->begin(), given_back->end(), endpoint), 1);
  EXPECT_EQ(std::count(given_back->begin(), given_back->end(), protocol), 1);
  vdk::guest::CallMethod<void(uint32_t)>(on::foundation::kReleaseSlot, close);
}

TEST_F(PeerEndpointTest, ACloseWaitsForARunningReleaseAndTakesItsOutcome) {
  const uint32_t endpoint = Make();
  const uint32_t link = Linked(endpoint);
  PlantU32(link + kLinkSecondary, 0x44);
  // A release of the owner's, held up by the connector.
  const uint32_t releaser = Call();
  ASSERT_TRUE(rc::ReleaseLink(endpoint, releaser, link));
  Pump([&] { return !released_.empty(); });
  ASSERT_EQ(released_.size(), 1u);
  // Entered again while it runs: refused, the second caller untouched.
  const uint32_t again = Call();
  EXPECT_FALSE(rc::ReleaseLink(endpoint, again, link));
  EXPECT_FALSE(rc::StartLinkRelease(endpoint, again, link));
  EXPECT_EQ(State(again), kIdle);
  const uint32_t first_own = ReadU32(endpoint + kEpLink) + kOpOwnCall;
  const uint32_t closer = Call();
  ASSERT_TRUE(rc::CloseLink(endpoint, closer));
  const uint32_t close = ReadU32(endpoint + kEpClose);
  for (int i = 0; i < 5; ++i) Pump([] { return false; });
  EXPECT_EQ(State(closer), kInProgress);  // still waiting for the release
  PlantResult(kTexts + 0x90, kSuccess);
  conn::SetCallContextState(first_own, kSucceeded, kTexts + 0x90, true);
  Pump([&] { return State(releaser) != kInProgress; });
  EXPECT_EQ(State(releaser), kSucceeded);
  Pump([&] { return State(closer) != kInProgress || ReadU32(close + kOpState) == 5; });
  EXPECT_EQ(State(closer), kSucceeded);
  EXPECT_EQ(Code(closer), kSuccess);
  EXPECT_EQ(links_deleted_, std::vector<uint32_t>{link});
  Delete(endpoint);
}

TEST_F(PeerEndpointTest, ACloseTakesTheEndStateAndResultOfItsOwnRelease) {
  const uint32_t endpoint = Make();
  const uint32_t link = Linked(endpoint);
  PlantU32(link + kLinkSecondary, 0x44);
  const uint32_t closer = Call();
  ASSERT_TRUE(rc::CloseLink(endpoint, closer));
  Pump([&] { return !released_.empty(); });
  ASSERT_EQ(released_.size(), 1u);
  const uint32_t close = ReadU32(endpoint + kEpClose);
  const uint32_t release = ReadU32(endpoint + kEpLink);
  // The close's own call ends Failed with a code of its own: the close caller takes both.
  PlantResult(kTexts + 0x90, 0x80010004);
  conn::SetCallContextState(close + kCloseOwnCall, kFailed, kTexts + 0x90, true);
  Pump([&] { return State(closer) != kInProgress; });
  EXPECT_EQ(State(closer), kFailed);
  EXPECT_EQ(Code(closer), 0x80010004u);
  // The release still ends (its caller gone by then is left alone).
  PlantResult(kTexts + 0xA0, kSuccess);
  conn::SetCallContextState(release + kOpOwnCall, kSucceeded, kTexts + 0xA0, true);
  Pump([&] { return ReadU32(release + kOpState) == 5; });
  EXPECT_EQ(ReadU32(release + kOpState), 5u);
  EXPECT_EQ(ReadU32(endpoint + kEpPeer), 0u);
  Delete(endpoint);
}

TEST_F(PeerEndpointTest, TheOpenLinksTemporaryAccountNameIsWipedWhenFreed) {
  const uint32_t endpoint = Make();
  const uint32_t caller = Call();
  std::vector<std::string> released;
  RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
      Double(kReleaseHook), [&](uint32_t block, uint32_t pointer, uint32_t) {
        const std::vector<uint8_t> bytes = ReadBytes(pointer, 32);
        released.emplace_back(bytes.begin(), bytes.end());
        vdk::crt::Free(block);
      });
  core_rt::SetFrameworkReleaseHook(Double(kReleaseHook));
  const bool accepted = rc::OpenLink(endpoint, caller, CText(0, "acct-secret-42"), CText(1, "pw"),
                                     CText(2, "srv"), 1, kLinkOut);
  core_rt::SetFrameworkReleaseHook(0);
  ASSERT_TRUE(accepted);
  ASSERT_FALSE(released.empty());
  for (const std::string& bytes : released) EXPECT_EQ(bytes.find("acct-secret-42"), std::string::npos);
  Pump([&] { return State(caller) != kInProgress; });
  Delete(endpoint);
}

TEST_F(PeerEndpointTest, ReleaseWithoutLinkSucceedsAtOnceAndSchedulesNothing) {
  const uint32_t endpoint = Make();
  const uint32_t caller = Call();
  const uint32_t before = LiveBlocks();
  EXPECT_TRUE(rc::StartLinkRelease(endpoint, caller, 0));
  EXPECT_EQ(State(caller), kSucceeded);
  EXPECT_EQ(Code(caller), kSuccess);
  EXPECT_EQ(ReadU32(endpoint + kEpLink), 0u);
  EXPECT_EQ(LiveBlocks(), before);
  Delete(endpoint);
}

TEST_F(PeerEndpointTest, EveryEntryRefusesACallerAlreadyInProgressAndMakesNothing) {
  const uint32_t endpoint = Make();
  const uint32_t link = Linked(endpoint);
  ASSERT_NE(link, 0u);
  const uint32_t busy = Call();
  ASSERT_TRUE(conn::BeginCall(busy));
  const uint32_t before = LiveBlocks();
  EXPECT_FALSE(rc::StartLinkRelease(endpoint, busy, link));
  EXPECT_FALSE(rc::ReleaseLink(endpoint, busy, link));
  EXPECT_FALSE(rc::ReleaseLinkForward(endpoint, busy, link));
  EXPECT_FALSE(rc::CloseLink(endpoint, busy));
  EXPECT_FALSE(rc::OpenLink(endpoint, busy, CText(0, "a"), CText(1, "p"), CText(2, "h"), 1,
                            kLinkOut));
  EXPECT_FALSE(rc::StartOpenLinkWithObjects(endpoint, busy, 0, CText(1, "p"), CText(2, "h"), 1,
                                            0, 0, kLinkOut));
  EXPECT_EQ(State(busy), kInProgress);
  EXPECT_EQ(ReadU32(endpoint + kEpLink), 0u);
  EXPECT_EQ(ReadU32(endpoint + kEpClose), 0u);
  EXPECT_EQ(ReadU32(endpoint + kEpCloseCall), 0u);
  EXPECT_EQ(ReadU32(endpoint + kEpOpen), 0u);
  EXPECT_EQ(LiveBlocks(), before);
  Delete(endpoint);
}

TEST_F(PeerEndpointTest, ReleaseIsRefusedWhileAnOpenRunsAndStartsOnceItFinished) {
  const uint32_t endpoint = Make();
  const uint32_t opener = StartRunningOpen(endpoint);
  ASSERT_NE(opener, 0u);
  const uint32_t open = ReadU32(endpoint + kEpOpen);
  ASSERT_NE(open, 0u);
  const uint32_t link = ReadU32(endpoint + kEpPeer);
  const uint32_t caller = Call();
  EXPECT_FALSE(rc::ReleaseLink(endpoint, caller, link));
  EXPECT_EQ(State(caller), kIdle);
  EXPECT_EQ(ReadU32(endpoint + kEpOpen), open);
  EXPECT_EQ(ReadU32(endpoint + kEpLink), 0u);
  // The open ends: the next release drops it and starts.
  open_finishes_ = true;
  Pump([&] { return State(opener) != kInProgress; });
  ASSERT_EQ(State(opener), kSucceeded);
  EXPECT_EQ(ReadU32(open + kOpCount), 1u);  // the endpoint's reference only
  EXPECT_TRUE(rc::ReleaseLink(endpoint, caller, link));
  EXPECT_EQ(ReadU32(endpoint + kEpOpen), 0u);
  const uint32_t release = ReadU32(endpoint + kEpLink);
  ASSERT_NE(release, 0u);
  // A new release: caller id, endpoint, link, nothing taken, Idle own call, ReleaseLinkStep armed.
  EXPECT_EQ(ReadU32(release + kOpCallId), ReadU32(caller + kCallId));
  EXPECT_EQ(ReadU32(release + kOpEndpoint), endpoint);
  EXPECT_EQ(ReadU32(release + kOpLink), link);
  EXPECT_EQ(ReadU32(release + kOpTaken), 0u);
  EXPECT_EQ(ReadU32(release + kOpOwnCall + kCallState), kIdle);
  EXPECT_EQ(Armed(release), rc::kPeerEndpointMethods.Address(18));
  EXPECT_EQ(Descriptor(release), 0x53540304u);
  EXPECT_EQ(ReadU32(release + kOpCount), 2u);  // the slot's and the scheduler's
  // A second release while it runs is refused.
  const uint32_t second = Call();
  EXPECT_FALSE(rc::StartLinkRelease(endpoint, second, link));
  EXPECT_EQ(State(second), kIdle);
  Pump([&] { return State(caller) != kInProgress; });
  EXPECT_EQ(State(caller), kSucceeded);
  Delete(endpoint);
}

TEST_F(PeerEndpointTest, AReleaseThatCannotBeMadeFailsItsBegunCaller) {
  const uint32_t endpoint = Make();
  const uint32_t link = Linked(endpoint);
  RefuseBlocksOf(kLinkReleaseBytes, Double(kAllocHook), Double(kReleaseHook));
  const uint32_t caller = Call();
  EXPECT_FALSE(rc::ReleaseLink(endpoint, caller, link));
  EXPECT_EQ(State(caller), kFailed);
  EXPECT_EQ(Code(caller), kNotStarted);
  EXPECT_EQ(ReadU32(endpoint + kEpLink), 0u);
  EXPECT_FALSE(rc::ReleaseLinkAndWait(endpoint, link));
  Delete(endpoint);
}

// --- Link release: the step chain ---------------------------------------------------------------

struct ChainCase {
  const char* name;
  uint32_t secondary;     // the link's secondary connection
  bool release_starts;    // the connector starts its release
  uint32_t release_ends;  // the release's end state (Succeeded or Failed)
};

class PeerEndpointChainTest : public PeerEndpointTest,
                              public ::testing::WithParamInterface<ChainCase> {};

TEST_P(PeerEndpointChainTest, TheReleaseTakesTheLinkApartAndSucceeds) {
  const ChainCase& c = GetParam();
  const uint32_t endpoint = Make();
  // The endpoint's slot 3 recorded (a copy of its class).
  PlantTableCopy(kDerivedTable, rc::ClientPeerEndpointTable(), rc::kPeerEndpointSlotCount);
  PlantU32(kDerivedTable + 12, Double(kEndpointReset));
  PlantU32(endpoint, kDerivedTable);
  const uint32_t link = Linked(endpoint);
  ASSERT_NE(link, 0u);
  const uint32_t transport = ReadU32(link + kLinkTransport);
  PlantU32(link + kLinkSecondary, c.secondary);
  PlantU32(link + kLinkPrimary, 0x66);  // the chain leaves the primary connection alone
  PlantU32(link + kLinkConnectionWord, 0x5A);
  // The second service: a registry user holding a counted object, which the reset lets go.
  second_service_ = core_rt::FrameworkNew(16, core_rt::kNoSourceFile, 0);
  rc::ConstructProtocolRegistryUser(second_service_, 2);
  const uint32_t held = kTexts + 0x600;
  PlantU32(kTexts + 0x620 + 4, on::foundation::kRefCountedAddRefEntry.kAddress);
  PlantU32(kTexts + 0x620 + 8, Double(kHeldRelease));
  PlantU32(held, kTexts + 0x620);
  PlantU32(held + 4, 1);
  RegisterDouble<void(uint32_t)>(Double(kHeldRelease),
                                 [this](uint32_t object) { detached_.push_back(object); });
  PlantU32(second_service_ + 8, held);
  release_starts_ = c.release_starts;
  cm::SetAddressPortParameter(endpoint + kEpAddress, 99);
  AddAddress(0x5A, 2, 11);  // removed
  AddAddress(0x5A, 0, 12);  // keeps its place, loses the parameter
  AddAddress(0x77, 2, 13);  // another connection: untouched
  const uint32_t caller = Call();
  ASSERT_TRUE(rc::ReleaseLink(endpoint, caller, link));
  const uint32_t release = ReadU32(endpoint + kEpLink);
  if (c.secondary != 0 && c.release_starts) {
    Pump([&] { return !released_.empty(); });
    const uint32_t own = release + kOpOwnCall;
    EXPECT_EQ(released_, (std::vector<ConnectionAsk>{{transport, own, c.secondary}}));
    EXPECT_TRUE(resets_.empty());  // waits for the release
    EXPECT_EQ(State(own), kInProgress);
    PlantResult(kTexts + 0x90, c.release_ends == kSucceeded ? kSuccess : 0x80010004);
    conn::SetCallContextState(own, c.release_ends, kTexts + 0x90, true);
  }
  Pump([&] { return State(caller) != kInProgress; });
  EXPECT_EQ(State(caller), kSucceeded);
  EXPECT_EQ(Code(caller), kSuccess);
  if (c.secondary != 0) {
    EXPECT_EQ(detached_, std::vector<uint32_t>{kTexts + 0x600});
    EXPECT_EQ(ReadU32(second_service_ + 8), 0u);
    EXPECT_EQ(resets_, std::vector<uint32_t>{endpoint});
    EXPECT_EQ(cm::GetAddressPortParameter(endpoint + kEpAddress), 0u);
  } else {
    // Straight to the record purge: no release asked, no reset.
    EXPECT_TRUE(released_.empty());
    EXPECT_TRUE(resets_.empty());
    EXPECT_EQ(cm::GetAddressPortParameter(endpoint + kEpAddress), 99u);
  }
  const auto addresses = cm::OwnedListElements<on::shared_objects::EndpointAddressRecord>(HostList());
  ASSERT_EQ(addresses.size(), 2u);
  EXPECT_EQ(cm::GetAddressPeerId(addresses[0]), 12u);
  EXPECT_EQ(rc::GetAddressConnection(addresses[0]), 0u);
  EXPECT_EQ(cm::GetAddressPeerId(addresses[1]), 13u);
  EXPECT_EQ(rc::GetAddressConnection(addresses[1]), 0x77u);
  // The transport taken over, shut down and deleted; the link forgotten and deleted.
  const uint32_t transport_table = rc::ProtocolIdTableOwnerTable();
  EXPECT_EQ(shut_down_, std::vector<uint32_t>{transport});
  EXPECT_EQ(shut_down_tables_, std::vector<uint32_t>{transport_table});  // shut down, then deleted
  EXPECT_EQ(links_deleted_, std::vector<uint32_t>{link});
  EXPECT_EQ(deleted_link_words_, (std::vector<std::pair<uint32_t, uint32_t>>{{0x66, 0}}));
  EXPECT_EQ(ReadU32(endpoint + kEpPeer), 0u);
  Delete(endpoint);
  if (c.secondary == 0) PlantU32(second_service_ + 8, 0);
  rc::DeleteProtocolRegistryUser(second_service_, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Chains, PeerEndpointChainTest,
    ::testing::Values(ChainCase{"ReleasedSucceeded", 0x31, true, kSucceeded},
                      ChainCase{"ReleasedFailed", 0x31, true, kFailed},
                      ChainCase{"ReleaseNotStarted", 0x31, false, kSucceeded},
                      ChainCase{"NoSecondary", 0, true, kSucceeded}),
    [](const ::testing::TestParamInfo<ChainCase>& chain) { return std::string(chain.param.name); });

TEST_F(PeerEndpointTest, AConnectionWordOfZeroLeavesTheAddressTableAlone) {
  const uint32_t endpoint = Make();
  const uint32_t link = Linked(endpoint);
  PlantU32(link + kLinkConnectionWord, 0);
  AddAddress(0, 2, 21);
  const uint32_t caller = Call();
  ASSERT_TRUE(rc::ReleaseLink(endpoint, caller, link));
  Pump([&] { return State(caller) != kInProgress; });
  EXPECT_EQ(State(caller), kSucceeded);
  EXPECT_EQ(cm::AddressListCount(HostList()), 1u);
  Delete(endpoint);
}

TEST_F(PeerEndpointTest, APrimaryCloseRunsBeforeTheReleaseWhenTheServiceClientAsks) {
  const uint32_t endpoint = Make();
  const uint32_t link = Linked(endpoint);
  PlantU32(link + kLinkPrimary, 0x41);
  const uint32_t client = 0x82B70B00;
  PlantU32(kClientTable + 8, Double(kClientClosePrimary));
  PlantU32(client, kClientTable);
  service_client_ = client;
  const uint32_t op = core_rt::FrameworkNew(kLinkReleaseBytes, core_rt::kNoSourceFile, 0);
  rc::ConstructLinkReleaseOperation(op, 0, endpoint, link);
  // Not asked: straight on with the release.
  rc::ReleasePrimaryConnectionStep(op);
  EXPECT_TRUE(closed_.empty());
  EXPECT_EQ(Armed(op), rc::kPeerEndpointMethods.Address(18));
  // Asked: the close waits on the own call, then the primary connection is forgotten.
  close_primary_ = true;
  rc::ReleasePrimaryConnectionStep(op);
  EXPECT_EQ(closed_, (std::vector<ConnectionAsk>{{ReadU32(link + kLinkTransport), op + kOpOwnCall,
                                                  0x41}}));
  EXPECT_EQ(Armed(op), rc::kPeerEndpointMethods.Address(16));
  EXPECT_EQ(Descriptor(op), 0x53540302u);
  PlantResult(kTexts + 0x90, kSuccess);
  conn::MarkCallSucceeded(op + kOpOwnCall, kTexts + 0x90);
  rc::ContinueAfterPrimaryClose(op);
  EXPECT_EQ(ReadU32(link + kLinkPrimary), 0u);
  EXPECT_EQ(Armed(op), rc::kPeerEndpointMethods.Address(18));
  // A close that does not start does not stop the release.
  close_starts_ = false;
  PlantU32(link + kLinkPrimary, 0x42);
  rc::ReleasePrimaryConnectionStep(op);
  EXPECT_EQ(Armed(op), rc::kPeerEndpointMethods.Address(17));
  rc::EndReleaseWithoutClose(op);
  EXPECT_EQ(Armed(op), rc::kPeerEndpointMethods.Address(18));
  on::foundation::RefCountedReleaseCall(op);
  Delete(endpoint);
}

TEST_F(PeerEndpointTest, ACallerDestroyedBeforeTheReleaseEndsIsLeftAlone) {
  const uint32_t endpoint = Make();
  const uint32_t link = Linked(endpoint);
  const uint32_t caller = Call();
  ASSERT_TRUE(rc::ReleaseLink(endpoint, caller, link));
  const uint32_t release = ReadU32(endpoint + kEpLink);
  conn::DestroyCallContext(caller);
  const uint32_t state = State(caller);
  PlantU32(caller + kCallResult, 0xDEADBEEF);
  Pump([&] { return ReadU32(release + kOpState) == 5; });
  EXPECT_EQ(ReadU32(release + kOpState), 5u);
  EXPECT_EQ(State(caller), state);
  EXPECT_EQ(Code(caller), 0xDEADBEEFu);
  EXPECT_EQ(ReadU32(endpoint + kEpPeer), 0u);
  conn::ConstructCallContext(caller);  // the fixture destroys it again
  Delete(endpoint);
}

// --- Close --------------------------------------------------------------------------------------

TEST_F(PeerEndpointTest, CloseWithoutLinkSucceedsWithoutARelease) {
  const uint32_t endpoint = Make();
  const uint32_t caller = Call();
  ASSERT_TRUE(rc::CloseLink(endpoint, caller));
  EXPECT_EQ(ReadU32(endpoint + kEpCloseCall), caller);
  const uint32_t close = ReadU32(endpoint + kEpClose);
  ASSERT_NE(close, 0u);
  EXPECT_EQ(ReadU32(close + kOpCallId), ReadU32(caller + kCallId));
  EXPECT_EQ(ReadU32(close + kOpEndpoint), endpoint);
  EXPECT_EQ(ReadU32(close + kCloseOwnCall + kCallState), kIdle);
  EXPECT_EQ(Armed(close), rc::kPeerEndpointMethods.Address(25));
  EXPECT_EQ(Descriptor(close), 0x53540309u);
  // A second close while the first runs is refused, its caller untouched.
  const uint32_t second = Call();
  EXPECT_FALSE(rc::CloseLink(endpoint, second));
  EXPECT_FALSE(rc::StartCloseOperation(endpoint));
  EXPECT_EQ(State(second), kIdle);
  Pump([&] { return State(caller) != kInProgress; });
  EXPECT_EQ(State(caller), kSucceeded);
  EXPECT_EQ(Code(caller), kSuccess);
  EXPECT_EQ(ReadU32(endpoint + kEpLink), 0u);
  Delete(endpoint);
}

TEST_F(PeerEndpointTest, CloseStopsARunningOpenWaitsForItThenReleasesTheLink) {
  const uint32_t endpoint = Make();
  const uint32_t opener = StartRunningOpen(endpoint);
  ASSERT_NE(opener, 0u);
  const uint32_t link = Watch(ReadU32(endpoint + kEpPeer));
  const uint32_t caller = Call();
  ASSERT_TRUE(rc::CloseLink(endpoint, caller));
  const uint32_t close = ReadU32(endpoint + kEpClose);
  const uint32_t open = ReadU32(endpoint + kEpOpen);
  Pump([&] { return Armed(close) == rc::kPeerEndpointMethods.Address(26); });
  // The open here is a double of its own class, which the stop leaves alone (a real open-link
  // operation's stop byte is checked with the operation itself): the close waits for it.
  EXPECT_NE(open, 0u);
  EXPECT_EQ(State(caller), kInProgress);
  EXPECT_EQ(Descriptor(close), 0x5354030Au);
  // The open ends; the close then releases the link and takes the release's outcome.
  open_finishes_ = true;
  Pump([&] { return State(caller) != kInProgress; });
  EXPECT_EQ(State(opener), kSucceeded);
  EXPECT_EQ(State(caller), kSucceeded);
  EXPECT_EQ(Code(caller), kSuccess);
  EXPECT_EQ(links_deleted_, std::vector<uint32_t>{link});
  EXPECT_EQ(ReadU32(endpoint + kEpPeer), 0u);
  Delete(endpoint);
}

TEST_F(PeerEndpointTest, ACloseThatCannotBeMadeFailsItsBegunCaller) {
  const uint32_t endpoint = Make();
  RefuseBlocksOf(kCloseBytes, Double(kAllocHook), Double(kReleaseHook));
  const uint32_t caller = Call();
  EXPECT_FALSE(rc::CloseLink(endpoint, caller));
  EXPECT_EQ(State(caller), kFailed);
  EXPECT_EQ(Code(caller), kNotStarted);
  EXPECT_EQ(ReadU32(endpoint + kEpClose), 0u);
  Delete(endpoint);
}

TEST_F(PeerEndpointTest, CloseWaitsForTheEndpointsOwnPendingCall) {
  const uint32_t endpoint = Make();
  ASSERT_TRUE(conn::BeginCall(endpoint + kEpCall));
  const uint32_t caller = Call();
  ASSERT_TRUE(rc::CloseLink(endpoint, caller));
  EXPECT_EQ(ReadU32(endpoint + kEpClose), 0u);
  PlantResult(kTexts + 0x90, kSuccess);
  conn::MarkCallSucceeded(endpoint + kEpCall, kTexts + 0x90);
  EXPECT_NE(ReadU32(endpoint + kEpClose), 0u);
  Pump([&] { return State(caller) != kInProgress; });
  EXPECT_EQ(State(caller), kSucceeded);
  Delete(endpoint);
}

// --- Open-link requests -----------------------------------------------------------------------

TEST_F(PeerEndpointTest, AnOpenLinkMakesTheLinkOnceAndSchedulesItsOperation) {
  const uint32_t endpoint = Make();
  const uint32_t caller = Call();
  ASSERT_TRUE(rc::OpenLinkWithReplies(endpoint, caller, CText(0, "player"), CText(1, "secret"),
                                      CText(2, "srv"), 0x12345, 0x82B70C00, kLinkOut,
                                      0x82B70C04));
  EXPECT_EQ(State(caller), kInProgress);
  const uint32_t link = ReadU32(endpoint + kEpPeer);
  ASSERT_NE(link, 0u);
  EXPECT_EQ(ReadU32(link), rc::PeerLinkTable());
  const uint32_t transport = ReadU32(link + kLinkTransport);
  // The endpoint's own transport (a protocol id table owner, which has no link slot).
  EXPECT_EQ(ReadU32(transport), rc::ProtocolIdTableOwnerTable());
  EXPECT_EQ(TextOf(link + kLinkAccount), "player");
  EXPECT_EQ(TextOf(link + kLinkPassword), "secret");
  EXPECT_EQ(ReadU32(endpoint + kEpRequestTimeout), 30000u);
  // The operation: the caller's id, the texts, the port's 16 bits, the out-places, the endpoint.
  const uint32_t open = ReadU32(endpoint + kEpOpen);
  ASSERT_NE(open, 0u);
  EXPECT_EQ(ReadU32(open), rc::OpenLinkOperationTable());
  EXPECT_EQ(ReadU32(open + kOpCount), 2u);  // the slot's and the scheduler's
  EXPECT_EQ(ReadU32(open + kOlCallId), ReadU32(caller + kCallId));
  EXPECT_EQ(TextOf(open + kOlAccount), "player");
  EXPECT_EQ(TextOf(open + kOlPassword), "secret");
  EXPECT_EQ(TextOf(open + kOlHost), "srv");
  EXPECT_EQ(ReadU16(open + kOlPort), 0x2345u);
  EXPECT_EQ(ReadU32(open + kOlLinkOut), kLinkOut);
  EXPECT_EQ(ReadU32(open + kOlEndpoint), endpoint);
  EXPECT_EQ(ReadU32(open + kOlResultOut), 0u);
  EXPECT_EQ(ReadU32(open + kOlExtra1), 0x82B70C04u);
  EXPECT_EQ(ReadU32(open + kOlExtra2), 0x82B70C00u);
  EXPECT_EQ(ReadU64(open + kOlDeadline), on::strings::CurrentTime() + 30000);
  // A later request after that one finished: it is released, the link reused with new texts, a
  // request time-out set before kept.
  PlantU32(open + kOpState, 5);
  PlantU32(endpoint + kEpRequestTimeout, 5000);
  const uint32_t next = Call();
  ASSERT_TRUE(rc::OpenLink(endpoint, next, CText(3, "other"), 0, CText(2, "srv"), 1, kLinkOut));
  EXPECT_EQ(ReadU32(endpoint + kEpPeer), link);
  EXPECT_EQ(TextOf(link + kLinkAccount), "other");
  EXPECT_EQ(ReadU32(link + kLinkPassword), 0u);
  const uint32_t second = ReadU32(endpoint + kEpOpen);
  EXPECT_NE(second, open);
  EXPECT_EQ(ReadU64(second + kOlDeadline), on::strings::CurrentTime() + 5000);
  EXPECT_EQ(ReadU32(second + kOlExtra1), 0u);
  EXPECT_EQ(ReadU32(second + kOlExtra2), 0u);
  // A third while that one runs: refused, its caller untouched.
  const uint32_t third = Call();
  EXPECT_FALSE(rc::OpenLink(endpoint, third, CText(0, "x"), 0, CText(2, "srv"), 1, kLinkOut));
  EXPECT_EQ(State(third), kIdle);
  // The second ends (no password: 0x8001000A), its failure releasing the link.
  Pump([&] { return State(next) != kInProgress; });
  EXPECT_EQ(State(next), kFailed);
  EXPECT_EQ(Code(next), 0x8001000Au);
  EXPECT_EQ(ReadU32(endpoint + kEpPeer), 0u);
  PlantU32(caller + kCallState, kFailed);  // the first was finished by hand
  Delete(endpoint);
}

TEST_F(PeerEndpointTest, TheEntriesForwardTheirArgumentsAndWithdrawTheirMarkers) {
  const uint32_t endpoint = Make();
  const uint32_t a = Call();
  ASSERT_TRUE(rc::OpenLinkAfterWithdraw(endpoint, a, CText(0, "n"), CText(1, "p"), CText(2, "h"),
                                        3, kLinkOut, 0x82B70C08));
  EXPECT_NE(ReadU32(endpoint + kEpFirstMarker), 0u);
  EXPECT_EQ(ReadU32(ReadU32(endpoint + kEpOpen) + kOlExtra1), 0x82B70C08u);
  Pump([&] { return State(a) != kInProgress; });
  const uint32_t b = Call();
  ASSERT_TRUE(rc::OpenLinkWithReply(endpoint, b, CText(0, "n"), CText(1, "p"), CText(2, "h"), 3,
                                    kLinkOut, 0x82B70C0C));
  EXPECT_EQ(ReadU32(ReadU32(endpoint + kEpOpen) + kOlExtra1), 0x82B70C0Cu);
  EXPECT_EQ(ReadU32(ReadU32(endpoint + kEpOpen) + kOlExtra2), 0u);
  Pump([&] { return State(b) != kInProgress; });
  const uint32_t link = Linked(endpoint);
  const uint32_t c = Call();
  rc::ReleaseLinkAfterWithdraw(endpoint, c, link);
  EXPECT_NE(ReadU32(endpoint + kEpSecondMarker), 0u);
  Pump([&] { return State(c) != kInProgress; });
  EXPECT_EQ(State(c), kSucceeded);
  Delete(endpoint);
}

TEST_F(PeerEndpointTest, AnOpenLinkThatCannotMakeItsOperationOrLinkFailsItsBegunCaller) {
  for (const uint32_t refused : {kOpenBytes, kLinkBytes}) {
    SCOPED_TRACE(refused);
    const uint32_t endpoint = Make();
    RefuseBlocksOf(refused, Double(kAllocHook), Double(kReleaseHook));
    const uint32_t caller = Call();
    EXPECT_FALSE(rc::OpenLink(endpoint, caller, CText(0, "n"), CText(1, "p"), CText(2, "h"), 3,
                              kLinkOut));
    EXPECT_EQ(State(caller), kFailed);
    EXPECT_EQ(Code(caller), kNotStarted);
    EXPECT_EQ(ReadU32(endpoint + kEpOpen), 0u);
    EXPECT_EQ(ReadU32(endpoint + kEpPeer) != 0, refused == kOpenBytes);
    core_rt::SetFrameworkAllocHook(0);
    core_rt::SetFrameworkReleaseHook(0);
    Delete(endpoint);
  }
}

TEST_F(PeerEndpointTest, TheOpenWithObjectsTakesTheAccountObjectsName) {
  const uint32_t endpoint = Make();
  // The account holder's object: its class (slot 0 deletes it), a word, then its name.
  const uint32_t object = kTexts + 0x500;
  PlantU32(kTexts + 0x540, Double(kObjectDelete));
  RegisterDouble<uint32_t(uint32_t, uint32_t)>(Double(kObjectDelete), [this](uint32_t o, uint32_t) {
    on::strings::StringDestroy(o + 8);
    objects_deleted_.push_back(o);
    return o;
  });
  PlantU32(object, kTexts + 0x540);
  PlantU32(object + 4, 0);
  on::strings::StringInitEmpty(object + 8);
  on::strings::StringAssignCStr(object + 8, CText(0, "holder-name"));
  const uint32_t holder = kTexts + 0x520;
  on::protocol_types::ConstructOwningPointer(holder, 0);
  PlantU32(holder + 4, object);
  const uint32_t caller = Call();
  ASSERT_TRUE(rc::StartOpenLinkWithObjects(endpoint, caller, 0x82B70C10, CText(1, "pw"),
                                           CText(2, "h"), 9, holder, 0, kLinkOut));
  EXPECT_EQ(TextOf(ReadU32(endpoint + kEpPeer) + kLinkAccount), "holder-name");
  const uint32_t open = ReadU32(endpoint + kEpOpen);
  EXPECT_EQ(ReadU32(open), rc::OpenLinkWithObjectsOperationTable());
  EXPECT_EQ(ReadU32(open + kOwResultOut), 0x82B70C10u);
  EXPECT_EQ(ReadU32(holder + 4), 0u);  // the object moved into the operation
  Pump([&] { return State(caller) != kInProgress; });
  Delete(endpoint);
  Pump([] { return false; });
  EXPECT_EQ(objects_deleted_, std::vector<uint32_t>{object});
}

}  // namespace peer_endpoint_test


namespace peer_endpoint_test {

// Null endpoints and callers are refused; a link outside guest memory is passed over by the
// release's steps (nothing read or written there) and the caller still ends.
TEST_F(PeerEndpointTest, NullObjectsAreRefusedAndAForeignLinkIsPassedOver) {
  const uint32_t endpoint = Make();
  const uint32_t caller = Call();
  EXPECT_FALSE(rc::StartLinkRelease(0, caller, 0));
  EXPECT_FALSE(rc::StartLinkRelease(endpoint, 0, 0));
  EXPECT_FALSE(rc::ReleaseLink(endpoint, 0, 0));
  EXPECT_FALSE(rc::CloseLink(0, caller));
  EXPECT_FALSE(rc::CloseLink(endpoint, 0));
  EXPECT_FALSE(rc::StartCloseOperation(0));
  EXPECT_FALSE(rc::ReleaseLinkAndWait(0, 0));
  EXPECT_FALSE(rc::StartCloseOperationFromPointer(0xFFFFFFFE));  // no guest memory there
  PlantU32(kTexts + 0x700, 0);
  EXPECT_FALSE(rc::StartCloseOperationFromPointer(kTexts + 0x700));  // names no endpoint
  EXPECT_EQ(ReadU32(endpoint + kEpClose), 0u);
  EXPECT_FALSE(rc::OpenLink(endpoint, 0, CText(0, "n"), CText(1, "p"), CText(2, "h"), 1, kLinkOut));
  EXPECT_FALSE(rc::StartOpenLinkWithObjects(0, caller, 0, 0, 0, 0, 0, 0, 0));
  EXPECT_EQ(State(caller), kIdle);
  // A peer word naming no guest memory.
  PlantU32(endpoint + kEpPeer, 0xFFFFFFF0);
  ASSERT_TRUE(rc::ReleaseLink(endpoint, caller, 0xFFFFFFF0));
  Pump([&] { return State(caller) != kInProgress; });
  EXPECT_EQ(State(caller), kSucceeded);
  EXPECT_TRUE(released_.empty());
  EXPECT_TRUE(shut_down_.empty());
  EXPECT_EQ(ReadU32(endpoint + kEpPeer), 0u);
  Delete(endpoint);
}

}  // namespace peer_endpoint_test


namespace peer_endpoint_test {

// The waiting release: the second marker withdrawn for its own context, the release driven to its
// end by the wait, true for a success; without a link it succeeds at once.
TEST_F(PeerEndpointTest, ReleaseAndWaitAnswersTheReleasesOutcome) {
  const uint32_t endpoint = Make();
  EXPECT_EQ(ReadU32(endpoint + kEpSecondMarker), 0u);
  EXPECT_TRUE(rc::ReleaseLinkAndWait(endpoint, 0));
  const uint32_t link = Linked(endpoint);
  ASSERT_NE(link, 0u);
  EXPECT_TRUE(rc::ReleaseLinkAndWait(endpoint, link));
  EXPECT_NE(ReadU32(endpoint + kEpSecondMarker), 0u);
  EXPECT_EQ(links_deleted_, std::vector<uint32_t>{link});
  EXPECT_EQ(ReadU32(endpoint + kEpPeer), 0u);
  Delete(endpoint);
}


// With the link's own record and open-link operation: an open that cannot connect (no connector installed) releases the
// link through the endpoint's release and fails its caller 0x8001000D; the endpoint then goes.
// The first round makes the classes' tables and the like; the second must leave nothing but the
// caller's completion entry that put the marker back (a caller keeps its entries until it is
// reset or destroyed).
TEST_F(PeerEndpointTest, WithTheLinksOwnCodeAnOpenThatCannotConnectReleasesTheLink) {
  for (uint32_t round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    const uint32_t caller = Call();
    const uint32_t before = LiveBlocks();
    const uint32_t endpoint = Make();
    ASSERT_TRUE(rc::OpenLinkAfterWithdraw(endpoint, caller, CText(0, "player"),
                                          CText(1, "secret"), CText(2, "127.0.0.1"), 7000,
                                          kLinkOut, 0));
    EXPECT_NE(ReadU32(endpoint + kEpFirstMarker), 0u);
    const uint32_t link = ReadU32(endpoint + kEpPeer);
    ASSERT_NE(link, 0u);
    EXPECT_EQ(ReadU32(link), rc::PeerLinkTable());
    EXPECT_NE(ReadU32(link + kLinkTransport), 0u);
    EXPECT_EQ(ReadU32(ReadU32(endpoint + kEpOpen)), rc::OpenLinkOperationTable());
    Pump([&] { return State(caller) != kInProgress; });
    EXPECT_EQ(State(caller), kFailed);
    EXPECT_EQ(Code(caller), kNotStarted);
    EXPECT_EQ(ReadU32(endpoint + kEpPeer), 0u);
    EXPECT_EQ(shut_down_.size(), round + 1);
    Delete(endpoint);
    Pump([] { return false; });
    if (round == 1) {
      EXPECT_EQ(LiveBlocks(), before + 1);
    }
  }
}

}  // namespace peer_endpoint_test
