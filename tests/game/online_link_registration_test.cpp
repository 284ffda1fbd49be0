// The endpoint link's registration task and its link phase. The task: started on a caller (begun,
// the service's deadline copied, one job queued), run by the scheduler (a registration {key,
// word, count 1} written and the caller Succeeded), and every early end: a caller of 0 or already
// InProgress, no place to write, no storage for the task or the registration, a caller cancelled
// or destroyed before the task runs, a place already holding a registration. The link phase: the
// pair joined when every input is there, 0x80050003 for each missing one.
// Literal offsets: a call's state +12, result code +36, call id +48, deadline +64; a timed service
// client's deadline +32; a reply container {word +0, owner +4}; a registration {class +0, count
// +4, key +8, word +12}; the link operation's state +28, phase +56, tracked registration +156,
// step context +264 (its state +276), endpoint +336, peer +340, address list +344, result +428,
// second parameter +536, first +540; a link endpoint's held object +4, registrations +56 / +60,
// forward link +64, back link +68, link argument +72.
#include <array>
#include <cstdint>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/heap/process_heap.h>

#include "game/online_calls_fixture.h"
#include "game/online_refused_blocks.h"
#include "online/client_proxies/value_records/record_lists.h"
#include "online/connection_manager/endpoint_address/address_parameters.h"
#include "online/connection_manager/endpoint_address/endpoint_address.h"
#include "online/connections/calls/call_context.h"
#include "online/connections/core/framework_core.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/foundation/results/framework_result.h"
#include "online/remote_calls/endpoint_links/endpoint_link_operation.h"
#include "online/remote_calls/endpoint_links/link_registration.h"
#include "online/shared_objects/jobs/completion_callbacks.h"
#include "online/shared_objects/jobs/job_scheduler.h"

namespace {

namespace on = tavo::online;
namespace rc = tavo::online::remote_calls;
namespace cm = tavo::online::connection_manager;

constexpr uint32_t kClient = 0x82A80000, kContainer = 0x82A80100, kOut = 0x82A80200,
                   kEndpoint = 0x82A80400, kPeer = 0x82A80600, kPeerTable = 0x82A80800,
                   kEntry = 0x82A80900;
constexpr uint32_t kCallState = 12, kCallCode = 36, kCallDeadline = 64;
constexpr uint32_t kOpState = 28, kOpPhase = 56, kOpTracked = 156, kOpStepState = 276,
                   kOpPeer = 340, kOpAddressList = 344, kOpResult = 428, kOpSecond = 536,
                   kOpFirst = 540, kOpSize = 552;
constexpr uint32_t kTaskSize = 104, kRegistrationSize = 16;
constexpr uint64_t kDeadline = 0x0000001122334455ull;

// Free test entries of the link run.
constexpr uint32_t Double(uint32_t n) {
  return rc::kEndpointLinkMethods.Address(rc::kFirstEndpointLinkTestEntry + 5 + n);
}
constexpr uint32_t kAllocHook = Double(0), kReleaseHook = Double(1), kPeerLinkDouble = Double(2);

class OnlineLinkRegistrationTest : public RefusedBlocks<OnlineCallsTest> {
 protected:
  void SetUp() override {
    RefusedBlocks<OnlineCallsTest>::SetUp();
    for (uint32_t at = 0; at < 0x1000; at += 4)
      PlantU32(kClient + at, 0);
    PlantU64(kClient + 32, kDeadline);
    PlantU32(kContainer + 4, kClient);
    // What the first task makes once (its class, the scheduler's storage) is made here.
    const uint32_t warm = NewContext();
    ASSERT_TRUE(rc::StartLinkRegistrationTask(kContainer, warm, 1, 2, kOut));
    on::connections::RunScheduler(core_, 0, 0);
    on::foundation::RefCountedReleaseCall(ReadU32(kOut));
    PlantU32(kOut, 0);
    caller_ = NewContext();
  }
  static uint32_t LiveBlocks() { return vdk::heap::ProcessHeap()->Stats().live_blocks; }
  uint32_t Queued() const { return on::shared_objects::CountQueuedJobs(core_); }
  // A link operation of a zeroed endpoint (its address +96), or 0.
  uint32_t NewLinkOperation() {
    for (uint32_t at = 0; at < 0x200; at += 4)
      PlantU32(kEndpoint + at, 0);
    cm::ConstructEndpointAddress(kEndpoint + 96);
    const uint32_t op =
        on::core_runtime::FrameworkNew(kOpSize, on::core_runtime::kNoSourceFile, 0);
    return rc::ConstructEndpointLinkOperation(op, kEndpoint, kEndpoint + 96, 0, 0, 0, 0, -1) ? op
                                                                                              : 0;
  }
  // The block of an operation already torn down, and the endpoint's address.
  static void DeleteLinkOperation(uint32_t op) {
    on::core_runtime::FrameworkDelete(op);
    cm::DestroyEndpointAddress(kEndpoint + 96);
  }
  uint32_t caller_ = 0;
};

TEST_F(OnlineLinkRegistrationTest, TheTaskWritesANewRegistrationAndTheCallerSucceeds) {
  const uint32_t before = LiveBlocks();
  ASSERT_TRUE(rc::StartLinkRegistrationTask(kContainer, caller_, 0x5150, 9, kOut));
  EXPECT_EQ(ReadU32(caller_ + kCallState), 1u);
  EXPECT_EQ(ReadU64(caller_ + kCallDeadline), kDeadline);
  EXPECT_EQ(Queued(), 1u);
  EXPECT_EQ(ReadU32(kOut), 0u);  // nothing before the task runs
  on::connections::RunScheduler(core_, 0, 0);
  EXPECT_EQ(Queued(), 0u);
  EXPECT_EQ(ReadU32(caller_ + kCallState), 2u);
  EXPECT_EQ(ReadU32(caller_ + kCallCode), 0x00010001u);
  const uint32_t registration = ReadU32(kOut);
  ASSERT_NE(registration, 0u);
  EXPECT_EQ(ReadU32(registration), on::foundation::RefCountedTable());
  EXPECT_EQ(ReadU32(registration + 4), 1u);
  EXPECT_EQ(ReadU32(registration + 8), 9u);
  EXPECT_EQ(ReadU32(registration + 12), 0x5150u);
  // The link's reference is the only one: giving it back frees everything the start made.
  on::foundation::RefCountedReleaseCall(registration);
  EXPECT_EQ(LiveBlocks(), before);
}

TEST_F(OnlineLinkRegistrationTest, AContainerWithoutAServiceLeavesTheCallersDeadline) {
  for (const uint32_t container : {0u, kEntry}) {
    const uint32_t caller = NewContext();
    PlantU64(caller + kCallDeadline, 0x99);
    PlantU32(kEntry + 4, 0);
    ASSERT_TRUE(rc::StartLinkRegistrationTask(container, caller, 1, 2, kOut)) << container;
    EXPECT_EQ(ReadU64(caller + kCallDeadline), 0x99u) << container;
    on::connections::RunScheduler(core_, 0, 0);
    EXPECT_EQ(ReadU32(caller + kCallState), 2u) << container;
    on::foundation::RefCountedReleaseCall(ReadU32(kOut));
    PlantU32(kOut, 0);
  }
}

TEST_F(OnlineLinkRegistrationTest, AServiceWithoutADeadlineClearsTheCallers) {
  PlantU64(caller_ + kCallDeadline, 0x99);
  PlantU64(kClient + 32, 0);
  ASSERT_TRUE(rc::StartLinkRegistrationTask(kContainer, caller_, 1, 2, kOut));
  EXPECT_EQ(ReadU64(caller_ + kCallDeadline), 0u);
  on::connections::RunScheduler(core_, 0, 0);
  EXPECT_EQ(ReadU32(caller_ + kCallState), 2u);
  on::foundation::RefCountedReleaseCall(ReadU32(kOut));
  PlantU32(kOut, 0);
}

TEST_F(OnlineLinkRegistrationTest, ACallerThatCannotBeBegunIsRefusedWithNothingMade) {
  const uint32_t before = LiveBlocks();
  EXPECT_FALSE(rc::StartLinkRegistrationTask(kContainer, 0, 1, 2, kOut));
  EXPECT_FALSE(rc::StartLinkRegistrationTask(kContainer, caller_, 1, 2, 0));
  EXPECT_EQ(ReadU32(caller_ + kCallState), 0u);  // not begun for a missing place
  EXPECT_EQ(LiveBlocks(), before);
  ASSERT_TRUE(on::connections::BeginCall(caller_));
  const uint32_t begun = LiveBlocks();  // the pending-call table's entry
  EXPECT_FALSE(rc::StartLinkRegistrationTask(kContainer, caller_, 1, 2, kOut));
  EXPECT_EQ(ReadU32(caller_ + kCallState), 1u);
  EXPECT_EQ(Queued(), 0u);
  EXPECT_EQ(LiveBlocks(), begun);
}

TEST_F(OnlineLinkRegistrationTest, NoStorageForTheTaskFailsTheCallerWithNotStarted) {
  const uint32_t before = LiveBlocks();
  RefuseBlocksOf(kTaskSize, kAllocHook, kReleaseHook);
  EXPECT_FALSE(rc::StartLinkRegistrationTask(kContainer, caller_, 1, 2, kOut));
  EXPECT_EQ(ReadU32(caller_ + kCallState), 3u);
  EXPECT_EQ(ReadU32(caller_ + kCallCode), 0x8001000Du);
  EXPECT_EQ(Queued(), 0u);
  EXPECT_EQ(ReadU32(kOut), 0u);
  EXPECT_EQ(LiveBlocks(), before);
}

TEST_F(OnlineLinkRegistrationTest, NoStorageForTheRegistrationFailsTheCallerAndWritesNothing) {
  const uint32_t before = LiveBlocks();
  ASSERT_TRUE(rc::StartLinkRegistrationTask(kContainer, caller_, 1, 2, kOut));
  RefuseBlocksOf(kRegistrationSize, kAllocHook, kReleaseHook);
  on::connections::RunScheduler(core_, 0, 0);
  EXPECT_EQ(ReadU32(caller_ + kCallState), 3u);
  EXPECT_EQ(ReadU32(caller_ + kCallCode), 0x8001000Du);
  EXPECT_EQ(ReadU32(kOut), 0u);
  EXPECT_EQ(Queued(), 0u);
  EXPECT_EQ(LiveBlocks(), before);
}

TEST_F(OnlineLinkRegistrationTest, ACallerCancelledOrGoneBeforeTheTaskRunsGetsNothingWritten) {
  const uint32_t before = LiveBlocks();
  // Cancelled: it stays Cancelled, the place stays empty, the task finishes and goes.
  ASSERT_TRUE(rc::StartLinkRegistrationTask(kContainer, caller_, 1, 2, kOut));
  ASSERT_TRUE(on::connections::RequestCallState(caller_, 4));
  on::connections::RunScheduler(core_, 0, 0);
  EXPECT_EQ(ReadU32(caller_ + kCallState), 4u);
  EXPECT_EQ(ReadU32(kOut), 0u);
  EXPECT_EQ(Queued(), 0u);
  EXPECT_EQ(LiveBlocks(), before);
  // Destroyed: the task finds no caller under its id.
  const uint32_t gone = NewContext();
  ASSERT_TRUE(rc::StartLinkRegistrationTask(kContainer, gone, 1, 2, kOut));
  on::connections::DestroyCallContext(gone);
  on::core_runtime::FrameworkDelete(gone);
  on::connections::RunScheduler(core_, 0, 0);
  EXPECT_EQ(ReadU32(kOut), 0u);
  EXPECT_EQ(Queued(), 0u);
  EXPECT_EQ(LiveBlocks(), before);
  // Still registered but no longer in progress (its state word changed under it): nothing
  // written either, and the state is left as it is.
  const uint32_t ended = NewContext();
  ASSERT_TRUE(rc::StartLinkRegistrationTask(kContainer, ended, 1, 2, kOut));
  PlantU32(ended + kCallState, 2);
  on::connections::RunScheduler(core_, 0, 0);
  EXPECT_EQ(ReadU32(kOut), 0u);
  EXPECT_EQ(ReadU32(ended + kCallState), 2u);
  EXPECT_EQ(Queued(), 0u);
  on::connections::DestroyCallContext(ended);
  on::core_runtime::FrameworkDelete(ended);
  EXPECT_EQ(LiveBlocks(), before);
}

TEST_F(OnlineLinkRegistrationTest, APlaceThatAlreadyHoldsARegistrationKeepsIt) {
  const uint32_t before = LiveBlocks();
  PlantU32(kOut, 0xABCD0000);
  ASSERT_TRUE(rc::StartLinkRegistrationTask(kContainer, caller_, 1, 2, kOut));
  on::connections::RunScheduler(core_, 0, 0);
  EXPECT_EQ(ReadU32(kOut), 0xABCD0000u);
  EXPECT_EQ(ReadU32(caller_ + kCallState), 2u);
  EXPECT_EQ(LiveBlocks(), before);
}

TEST_F(OnlineLinkRegistrationTest, ALinkTornDownBeforeItsTaskRunsIsNeverWrittenTo) {
  const uint32_t op = NewLinkOperation();
  ASSERT_NE(op, 0u);
  const uint32_t before = LiveBlocks();
  // The link's first call asks for the registration into the link's tracked word.
  ASSERT_TRUE(rc::StartLinkRegistrationTask(kContainer, op + 60, 1, 2, op + kOpTracked));
  EXPECT_EQ(ReadU32(op + 60 + kCallState), 1u);
  // The link goes (its destructor, the block kept so it can be read) before the task runs.
  rc::DestroyEndpointLinkOperation(op);
  EXPECT_EQ(ReadU32(op + 60 + kCallState), 4u);
  on::connections::RunScheduler(core_, 0, 0);
  EXPECT_EQ(Queued(), 0u);
  EXPECT_EQ(ReadU32(op + kOpTracked), 0u);
  DeleteLinkOperation(op);
  EXPECT_LT(LiveBlocks(), before);
}

TEST_F(OnlineLinkRegistrationTest, ATaskRunDuringTheLinksTeardownWritesNothingIntoIt) {
  const uint32_t op = NewLinkOperation();
  ASSERT_NE(op, 0u);
  const uint32_t before = LiveBlocks();
  ASSERT_TRUE(rc::StartLinkRegistrationTask(kContainer, op + 60, 1, 2, op + kOpTracked));
  // The link's step context is in progress with a callback that runs the scheduler: the
  // teardown cancels the step context after it has given the tracked word up, so the task runs
  // in the middle of the teardown.
  constexpr uint32_t kRunSchedulerDouble = Double(8), kStepContext = 264, kArgument = kOut + 16;
  uint32_t runs = 0;
  RegisterDouble<void(uint32_t, uint32_t)>(kRunSchedulerDouble, [&](uint32_t, uint32_t) {
    ++runs;
    on::connections::RunScheduler(core_, 0, 0);
  });
  ASSERT_TRUE(on::connections::StartCallContext(op + kStepContext));
  PlantU32(kArgument, 0);
  on::shared_objects::AddCompletionCallback(op + kStepContext, kRunSchedulerDouble, kArgument,
                                            true);
  rc::DestroyEndpointLinkOperation(op);
  EXPECT_EQ(runs, 1u);
  EXPECT_EQ(Queued(), 0u);
  EXPECT_EQ(ReadU32(op + kOpTracked), 0u);  // no registration left in a link that has gone
  EXPECT_EQ(ReadU32(op + 60 + kCallState), 4u);
  DeleteLinkOperation(op);
  EXPECT_LT(LiveBlocks(), before);
}

// --- The link phase -------------------------------------------------------------------------

class OnlineLinkPhaseTest : public OnlineCallsTest {
 protected:
  void SetUp() override {
    OnlineCallsTest::SetUp();
    for (uint32_t at = 0; at < 0x1000; at += 4)
      PlantU32(kEndpoint + at, 0);
    cm::ConstructEndpointAddress(kEndpoint + 96);
    PlantU32(kEndpoint + 72, 0x1234);
    PlantU32(kPeer, kPeerTable);
    PlantU32(kPeerTable + 4 * rc::kLinkEndpointLinkSlot, kPeerLinkDouble);
    RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
        kPeerLinkDouble, [this](uint32_t out, uint32_t peer, uint32_t argument) {
          peer_links_.emplace_back(peer, argument);
          on::foundation::StoreResult(out, 0x00010001);
        });
    op_ = on::core_runtime::FrameworkNew(kOpSize, on::core_runtime::kNoSourceFile, 0);
    ASSERT_TRUE(rc::ConstructEndpointLinkOperation(op_, kEndpoint, kEndpoint + 96, 0, 0, 0, 0, -1));
    on::client_proxies::ConstructAddressValueRecord(kEntry);
    ASSERT_TRUE(on::client_proxies::AppendAddressValue(op_ + kOpAddressList, kEntry));
    on::client_proxies::DestroyAddressValueRecord(kEntry);
    registration_ = on::core_runtime::FrameworkNew(kRegistrationSize, 0, 0);
    on::foundation::RefCountedInit(registration_);
    PlantU32(registration_ + 8, 0x66);
    PlantU32(op_ + kOpTracked, registration_);
    PlantU32(op_ + kOpSecond, 9);
    PlantU32(op_ + kOpFirst, 7);
    PlantU32(op_ + kOpPeer, kPeer);
    PlantU32(op_ + kOpPhase, 3);
    PlantU32(op_ + kOpState, 4);
  }
  void TearDown() override {
    rc::DeleteEndpointLinkOperation(op_, 1);  // gives the registration back
    cm::DestroyEndpointAddress(kEndpoint + 96);
    OnlineCallsTest::TearDown();
  }
  uint32_t op_ = 0, registration_ = 0;
  std::vector<std::tuple<uint32_t, uint32_t>> peer_links_;
};

TEST_F(OnlineLinkPhaseTest, EveryInputThereJoinsThePairAndTheFinalPhaseReportsSuccess) {
  rc::StepEndpointLinkOperation(op_);
  EXPECT_EQ(ReadU32(op_ + kOpStepState), 2u);
  EXPECT_EQ(ReadU32(op_ + kOpPhase), 4u);
  EXPECT_EQ(ReadU32(op_ + kOpState), 3u);  // ready for the final phase
  EXPECT_EQ(ReadU32(kEndpoint + 64), kPeer);
  EXPECT_EQ(ReadU32(kPeer + 68), kEndpoint);
  EXPECT_EQ(peer_links_, (std::vector<std::tuple<uint32_t, uint32_t>>{{kPeer, 0x1234}}));
  // The peer's first registration is the registration's key, and the endpoint takes it; both
  // second registrations the first parameter.
  EXPECT_EQ(ReadU32(kPeer + 56), 0x66u);
  EXPECT_EQ(ReadU32(kEndpoint + 56), 0x66u);
  EXPECT_EQ(ReadU32(kPeer + 60), 7u);
  EXPECT_EQ(ReadU32(kEndpoint + 60), 7u);
  PlantU32(op_ + kOpState, 4);
  rc::StepEndpointLinkOperation(op_);
  EXPECT_EQ(ReadU32(op_ + kOpState), 5u);
  EXPECT_EQ(ReadU32(op_ + kOpResult), 0x00010001u);
}

TEST_F(OnlineLinkPhaseTest, AMissingInputEndsTheOperationWithNoParameters) {
  struct Case {
    const char* what;
    uint32_t offset, value;
  };
  for (const Case c :
       {Case{"no second parameter", kOpSecond, 0}, Case{"no registration", kOpTracked, 0},
        Case{"a registration outside guest memory", kOpTracked, 0xFFFFFFFC},
        Case{"no peer", kOpPeer, 0}, Case{"a peer without a class", kOpPeer, kEntry + 0x100},
        Case{"no endpoint", 336, 0}}) {
    const uint32_t kept = ReadU32(op_ + c.offset);
    PlantU32(op_ + c.offset, c.value);
    PlantU32(op_ + kOpPhase, 3);
    PlantU32(op_ + kOpState, 4);
    PlantU32(op_ + kOpResult, 0x00010001);
    rc::StepEndpointLinkOperation(op_);
    EXPECT_EQ(ReadU32(op_ + kOpState), 5u) << c.what;
    EXPECT_EQ(ReadU32(op_ + kOpPhase), 5u) << c.what;
    EXPECT_EQ(ReadU32(op_ + kOpResult), 0x80050003u) << c.what;
    EXPECT_EQ(ReadU32(kEndpoint + 64), 0u) << c.what;
    PlantU32(op_ + c.offset, kept);
  }
  // An empty address list.
  on::client_proxies::ClearAddressValueList(op_ + kOpAddressList);
  PlantU32(op_ + kOpPhase, 3);
  PlantU32(op_ + kOpState, 4);
  rc::StepEndpointLinkOperation(op_);
  EXPECT_EQ(ReadU32(op_ + kOpResult), 0x80050003u);
  EXPECT_TRUE(peer_links_.empty());
}

// The whole chain on the scheduler: the address phase finds the target's entry, the call phase
// starts the registration task (the address call is not needed), the task's end wakes the link,
// the decision finds every input, the link phase joins the pair and the final phase reports
// success to the completion function.
TEST_F(OnlineLinkPhaseTest, ALinkPhaseRunAgainJoinsTheSamePairAgainAndNothingElse) {
  rc::StepEndpointLinkOperation(op_);
  // The phase word set back (a driver that runs the step twice): the same pair, the same result.
  PlantU32(op_ + kOpPhase, 3);
  PlantU32(op_ + kOpState, 4);
  rc::StepEndpointLinkOperation(op_);
  EXPECT_EQ(ReadU32(op_ + kOpPhase), 4u);
  EXPECT_EQ(ReadU32(op_ + kOpState), 3u);
  EXPECT_EQ(ReadU32(op_ + kOpStepState), 2u);
  EXPECT_EQ(ReadU32(kEndpoint + 64), kPeer);
  EXPECT_EQ(ReadU32(kPeer + 68), kEndpoint);
  EXPECT_EQ(ReadU32(kEndpoint + 56), 0x66u);
  EXPECT_EQ(peer_links_.size(), 2u);
  EXPECT_EQ(ReadU32(op_ + kOpResult), 0x00010001u);
  EXPECT_EQ(ReadU32(op_ + kOpTracked), registration_);
}

class OnlineLinkChainTest : public OnlineCallsTest {
 protected:
  static constexpr uint32_t kHeldConnection = 0x82A80A00, kPrimary = 0x82A80B00,
                            kParameters = 0x82A80C00, kChars = 0x82A80D00;
  void SetUp() override {
    OnlineCallsTest::SetUp();
    for (uint32_t at = 0; at < 0x1000; at += 4)
      PlantU32(kEndpoint + at, 0);
    for (uint32_t at = 0; at < 0x400; at += 4)
      PlantU32(kHeldConnection + at, 0);
    cm::ConstructEndpointAddress(kEndpoint + 96);
    PlantString(kChars, "10.1.2.3");
    cm::SetAddressHost(kEndpoint + 96, kChars);
    cm::SetAddressPort(kEndpoint + 96, 5000);
    cm::SetNamedAddressParameter(kEndpoint + 96, rc::kEndpointLinkFlagParameter, 1);
    cm::SetNamedAddressParameter(kEndpoint + 96, rc::kEndpointLinkFirstParameter, 7);
    cm::SetNamedAddressParameter(kEndpoint + 96, rc::kEndpointLinkSecondParameter, 9);
    PlantU32(kEndpoint + 4, 0);  // no held object: the registrations are plain words
    PlantU32(kEndpoint + 72, 0x1234);
    PlantU32(kPeer, kPeerTable);
    PlantU32(kPeerTable + 4 * rc::kLinkEndpointLinkSlot, kPeerLinkDouble);
    RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
        kPeerLinkDouble, [this](uint32_t out, uint32_t peer, uint32_t) {
          ++peer_links_;
          on::foundation::StoreResult(out, 0x00010001);
          (void)peer;
        });
    RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
        kCompletionDouble, [this](uint32_t endpoint, uint32_t result, uint32_t) {
          completions_.emplace_back(endpoint, ReadU32(result));
        });
  }
  void TearDown() override {
    cm::DestroyEndpointAddress(kEndpoint + 96);
    OnlineCallsTest::TearDown();
  }
  static constexpr uint32_t kCompletionDouble = Double(3);
  uint32_t peer_links_ = 0;
  std::vector<std::tuple<uint32_t, uint32_t>> completions_;
};

TEST_F(OnlineLinkChainTest, TheRegistrationTaskAndTheLinkPhaseCarryALinkToSuccess) {
  // The endpoint's held connection: the primary service (its reply container +24, whose owner is
  // the service), the parameter record (its word +8).
  PlantU32(kEndpoint + 4, kHeldConnection);
  PlantU32(kHeldConnection + 4, kPrimary);
  PlantU32(kHeldConnection + 12, kParameters);
  PlantU32(kPrimary + 24, kContainer);
  PlantU32(kContainer + 4, kPrimary);
  PlantU32(kParameters + 8, 0x5150);
  // The held connection's class: its registration slots (10, 11, 14, 15) accept everything.
  constexpr uint32_t kHeldTable = kHeldConnection + 0x100;
  PlantU32(kHeldConnection, kHeldTable);
  for (uint32_t i = 0; i < 4; ++i) {
    const uint32_t slot = std::array<uint32_t, 4>{10, 11, 14, 15}[i];
    PlantU32(kHeldTable + 4 * slot, Double(4 + i));
    RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t)>(
        Double(4 + i), [](uint32_t, uint32_t, uint32_t) { return 1u; });
  }
  const uint32_t op = on::core_runtime::FrameworkNew(kOpSize, on::core_runtime::kNoSourceFile, 0);
  ASSERT_TRUE(rc::ConstructEndpointLinkOperation(op, kEndpoint, kEndpoint + 96, 0, 0,
                                                 kCompletionDouble, 0, -1));
  PlantU32(op + kOpPeer, kPeer);
  PlantU32(op + kOpState, 4);
  rc::RunEndpointLinkOperation(op);
  EXPECT_EQ(ReadU32(op + kOpState), 2u);  // waiting for the registration call
  EXPECT_EQ(ReadU32(op + 60 + kCallState), 1u);
  EXPECT_EQ(ReadU32(op + kOpTracked), 0u);
  on::connections::RunScheduler(core_, 0, 0);
  const uint32_t registration = ReadU32(op + kOpTracked);
  ASSERT_NE(registration, 0u);
  EXPECT_EQ(ReadU32(registration + 8), 9u);
  EXPECT_EQ(ReadU32(registration + 12), 0x5150u);
  EXPECT_EQ(ReadU32(op + 60 + kCallState), 2u);
  EXPECT_EQ(ReadU32(op + kOpState), 3u);  // woken
  PlantU32(op + kOpState, 4);
  rc::RunEndpointLinkOperation(op);  // decision, link phase
  EXPECT_EQ(ReadU32(kEndpoint + 64), kPeer);
  EXPECT_EQ(ReadU32(kEndpoint + 56), 9u);  // the registration's key, through the peer
  EXPECT_EQ(peer_links_, 1u);
  PlantU32(op + kOpState, 4);
  rc::RunEndpointLinkOperation(op);  // final phase
  EXPECT_EQ(ReadU32(op + kOpState), 5u);
  EXPECT_EQ(completions_, (std::vector<std::tuple<uint32_t, uint32_t>>{{kEndpoint, 0x00010001}}));
  rc::DeleteEndpointLinkOperation(op, 1);
}

}  // namespace
