// The query and fetch tasks: construction (fields at literal offsets), the starters (a caller
// already in progress refused with nothing allocated), the call step and its check (not sent,
// failed, cancelled, succeeded with a failure in the caller's result place, ended before the step
// returned), the exchange steps (the built-in provider, a provider that refuses or ends Failed,
// the switch's synchronous path, a reply read or unreadable), a caller destroyed before its task
// ends, and the teardown of every task the scheduler finishes.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/guest/method.h>
#include <vdkruntime/cvar/library_flags.h>
#include <vdkruntime/heap/allocation.h>

#include "game/online_calls_fixture.h"
#include "game/online_refused_blocks.h"
#include "online/client_proxies/client_proxies_endpoint_records.h"
#include "online/client_proxies/endpoints/protocol_endpoints.h"
#include "online/client_proxies/small_protocols/service_proxies.h"
#include "online/connections/calls/call_context.h"
#include "online/connections/core/framework_core.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/numbers/byte_array.h"
#include "online/remote_calls/client_tasks/exchange_steps.h"
#include "online/remote_calls/client_tasks/exchange_tasks.h"
#include "online/strings/text/framework_string.h"

namespace exchange_tasks_test {

namespace on = tavo::online;
namespace rc = tavo::online::remote_calls;
namespace conn = tavo::online::connections;

// Literal places of the case: the timed service client (40 bytes: client +16, deadline +32), its
// reply container (word, owner), the caller's out-places and result place, texts.
constexpr uint32_t kService = 0x82B00000;
constexpr uint32_t kContainer = 0x82B00100;
constexpr uint32_t kSlotA = 0x82B00200, kSlotB = 0x82B00210, kSlotC = 0x82B00220;
constexpr uint32_t kResultPlace = 0x82B00300;
constexpr uint32_t kHolder = 0x82B00400;
constexpr uint32_t kChars = 0x82B00500;
constexpr uint32_t kName = 0x82B00600;
constexpr uint32_t kEnd = 0x82B00700;
constexpr uint32_t kProtocolClient = 0x82B10000;
constexpr uint32_t kMember = 0x82B20000;

// Literal offsets of the tasks.
constexpr uint32_t kStateWord = 28, kStepRecord = 68, kCallId = 88, kContainerWord = 92,
                   kExchangeContext = 96, kExchangeBytes = 168;
constexpr uint32_t kQAccount = 188, kQPassword = 192, kQSlotA = 196, kQSlotC = 200,
                   kQSlotB = 204, kQExtra = 208, kQRemote = 212, kQReplyBuffer = 308,
                   kQFailure = 328, kQSuccess = 332;
constexpr uint32_t kFPassword = 188, kFSlotA = 192, kFSlotB = 196, kFHolder = 200,
                   kFRemote = 204, kFReplyBuffer = 300, kFFailure = 320;
// Call context fields and states.
constexpr uint32_t kCtxState = 12, kCtxResult = 36, kCtxCallId = 48, kCtxStamp = 64;
constexpr uint32_t kIdle = 0, kInProgress = 1, kSucceeded = 2, kFailed = 3, kCancelled = 4;
// The core's ready list count.
constexpr uint32_t kReadyCount = 80 + 12;

class OnlineExchangeTasksTest : public OnlineCallsTest {
 protected:
  void SetUp() override {
    OnlineCallsTest::SetUp();
    for (uint32_t i = 0; i < 40; i += 4) PlantU32(kService + i, 0);
    PlantU32(kService + 16, kProtocolClient);
    PlantU64(kService + 32, 0x0000000123456789ull);
    PlantU32(kContainer, 0);
    PlantU32(kContainer + 4, kService);
    PlantU32(kSlotA, 0xA0A0A0A0);
    PlantU32(kSlotB, 0);
    PlantU32(kSlotC, 0);
    PlantU32(kHolder, 0);
    PlantU32(kHolder + 4, 0);
    PlantString(kChars, "hunter2-secret");
    PlantString(kChars + 0x40, "player-one");
    on::strings::StringFromCString(kName, kChars + 0x40);
    caller_ = NewContext();
    rc::SetExchangeTaskCallers(
        [this](const rc::QueryCallArguments& a) {
          queries_.push_back(a);
          account_names_.push_back(ReadString(ReadU32(a.account_name)));
          return Send(a.remote_call);
        },
        [this](const rc::FetchCallArguments& a) {
          fetches_.push_back(a);
          return Send(a.remote_call);
        });
  }
  void TearDown() override {
    rc::SetExchangeTaskCallers(nullptr, nullptr);
    rc::SetPeerExchangeHooks({});
    vdk::cvar::Library().net_force_exchange.Set(false);
    on::strings::StringDestroy(kName);
    if (caller_ != 0) DestroyCaller();
    OnlineCallsTest::TearDown();
  }

  // The call double: sent begins the call; `end_at_once_` ends it Succeeded before answering.
  bool Send(uint32_t call) {
    remote_calls_.push_back(call);
    if (!send_) return false;
    if (!conn::BeginCall(call)) return false;
    if (end_at_once_) End(call, 0x00010001);
    return true;
  }
  void End(uint32_t call, uint32_t code) {
    PlantU32(kEnd, code);
    PlantU32(kEnd + 4, 5);
    PlantU32(kEnd + 8, 9);
    if ((code & 0x80000000u) == 0)
      conn::MarkCallSucceeded(call, kEnd);
    else
      conn::MarkCallFailed(call, kEnd);
  }
  void DestroyCaller() {
    conn::DestroyCallContext(caller_);
    on::core_runtime::FrameworkRelease(caller_, on::core_runtime::AllocationCategory::kObject);
    caller_ = 0;
  }
  void Run() { conn::RunReadyJobs(core_, 0, 0); }
  uint32_t Ready() const { return ReadU32(core_ + kReadyCount); }
  // The first task on the ready list (the one a starter scheduled).
  uint32_t ReadyTask() const { return ReadU32(core_ + 80); }

  bool StartQuery(uint32_t extra = 0) {
    return rc::StartQueryTask(kContainer, caller_, kResultPlace, kName, kChars, kSlotA, kSlotB,
                              kSlotC, extra);
  }
  bool StartFetch() {
    return rc::StartFetchTask(kContainer, caller_, kResultPlace, kChars, kSlotA, kSlotB, kHolder);
  }
  // A query started and run until it waits for its remote call; the remote call returned.
  uint32_t QueryWaiting() {
    EXPECT_TRUE(StartQuery());
    Run();
    EXPECT_EQ(remote_calls_.size(), 1u);
    return remote_calls_.empty() ? 0 : remote_calls_.back();
  }
  void PlantPlace(uint32_t code) {
    PlantU32(kResultPlace, code);
    PlantU32(kResultPlace + 4, 0);
    PlantU32(kResultPlace + 8, 0);
  }
  // A peer whose exchange member is kMember and whose reply reads as `read_`.
  void InstallPeer() {
    rc::PeerExchangeHooks hooks;
    hooks.exchange_member = [](uint32_t) { return kMember; };
    hooks.peer_id = [](uint32_t) { return 0x1122334455667788ull; };
    hooks.prepare_exchange = [this](uint32_t member, uint32_t bytes) {
      // The exchange context's state as the peer is handed the bytes.
      prepared_.push_back(
          {member, bytes, ReadU32(bytes - kExchangeBytes + kExchangeContext + kCtxState)});
    };
    hooks.read_exchange_reply = [this](uint32_t member, uint32_t target, uint32_t buffer) {
      reads_.push_back({member, target, buffer});
      return read_;
    };
    if (provider_) {
      hooks.submit_exchange = [this](uint32_t context, uint32_t source, uint32_t password,
                                     uint32_t bytes, uint64_t peer_id) {
        submits_.push_back({context, source, password, bytes});
        submitted_context_ = context;
        submit_stamp_ = peer_id;
        submit_deadline_ = ReadU64(context + kCtxStamp);
        submit_password_ = ReadString(password);
        return submit_accepts_ && conn::BeginCall(context);
      };
    }
    hooks.build_exchange_bytes = [this](uint32_t source, uint32_t password, uint32_t bytes) {
      builds_.push_back({source, password, bytes});
      const uint8_t data[3] = {1, 2, 3};
      PlantBytes(kChars + 0xC0, data);
      on::core_runtime::ByteArrayAssign(bytes, kChars + 0xC0, 3);
    };
    rc::SetPeerExchangeHooks(hooks);
  }

  uint32_t caller_ = 0;
  bool send_ = true;
  bool end_at_once_ = false;
  bool read_ = true;
  bool provider_ = false;
  bool submit_accepts_ = true;
  uint32_t submitted_context_ = 0;
  uint64_t submit_stamp_ = 0;
  uint64_t submit_deadline_ = 0;
  std::string submit_password_;
  std::vector<rc::QueryCallArguments> queries_;
  std::vector<rc::FetchCallArguments> fetches_;
  std::vector<std::string> account_names_;
  std::vector<uint32_t> remote_calls_;
  std::vector<std::vector<uint32_t>> prepared_, reads_, submits_, builds_;
};

TEST_F(OnlineExchangeTasksTest, AQueryTaskKeepsItsArgumentsAndArmsItsCallStep) {
  const uint32_t task = on::core_runtime::FrameworkNew(rc::kQueryTaskSize, 0, 0);
  ASSERT_EQ(rc::ConstructQueryTask(task, 0x1234, kContainer, kResultPlace, kName, kChars, kSlotA,
                                   kSlotB, kSlotC, 0x77),
            task);
  EXPECT_EQ(ReadU32(task), rc::QueryTaskTable());
  EXPECT_EQ(ReadU32(task + 24), 2u);  // the operation's owner word
  EXPECT_EQ(ReadU32(task + kCallId), 0x1234u);
  EXPECT_EQ(ReadU32(task + kContainerWord), kContainer);
  EXPECT_EQ(ReadU32(task + kExchangeContext + kCtxState), kIdle);
  EXPECT_EQ(ReadU32(task + kExchangeBytes + 8), ReadU32(task + kExchangeBytes + 12));  // empty
  EXPECT_EQ(ReadString(ReadU32(task + kQAccount)), "player-one");
  EXPECT_NE(ReadU32(task + kQAccount), ReadU32(kName));  // a copy of its own
  EXPECT_EQ(ReadString(ReadU32(task + kQPassword)), "hunter2-secret");
  EXPECT_NE(ReadU32(task + kQPassword), kChars);
  EXPECT_EQ(ReadU32(task + kQSlotA), kSlotA);
  EXPECT_EQ(ReadU32(task + kQSlotC), kSlotC);
  EXPECT_EQ(ReadU32(task + kQSlotB), kSlotB);
  EXPECT_EQ(ReadU32(task + kQExtra), 0x77u);
  EXPECT_EQ(ReadU32(task + kQRemote + kCtxState), kIdle);
  EXPECT_EQ(ReadU32(task + kQReplyBuffer + 16), 1024u);  // the reply buffer's capacity
  EXPECT_EQ(ReadU32(task + kQFailure), kResultPlace);
  EXPECT_EQ(ReadU32(task + kQSuccess), kSucceeded);
  EXPECT_EQ(ReadU32(task + kStepRecord), rc::kRunQueryTaskCallEntry.kAddress);
  EXPECT_EQ(ReadU32(task + kStepRecord + 8), rc::kRunQueryTaskCallDescriptor);
  const uint32_t table = rc::QueryTaskTable();
  EXPECT_EQ(ReadU32(table + 0), rc::kDeleteQueryTaskEntry.kAddress);
  EXPECT_EQ(ReadU32(table + 12), rc::kRunQueryTaskStepEntry.kAddress);
  rc::DeleteQueryTask(task, 1);

  // No account name and no password: an empty name, a null password.
  const uint32_t bare = on::core_runtime::FrameworkNew(rc::kQueryTaskSize, 0, 0);
  rc::ConstructQueryTask(bare, 1, kContainer, kResultPlace, 0, 0, kSlotA, kSlotB, kSlotC, 0);
  EXPECT_EQ(ReadString(ReadU32(bare + kQAccount)), "");
  EXPECT_EQ(ReadU32(bare + kQPassword), 0u);
  rc::DeleteQueryTask(bare, 1);
}

TEST_F(OnlineExchangeTasksTest, AFetchTaskKeepsItsArgumentsOneWordEarlier) {
  const uint32_t task = on::core_runtime::FrameworkNew(rc::kFetchTaskSize, 0, 0);
  ASSERT_EQ(rc::ConstructFetchTask(task, 0x55, kContainer, kResultPlace, kChars, kSlotA, kSlotB,
                                   kHolder),
            task);
  EXPECT_EQ(ReadU32(task), rc::FetchTaskTable());
  EXPECT_EQ(ReadU32(task + kCallId), 0x55u);
  EXPECT_EQ(ReadString(ReadU32(task + kFPassword)), "hunter2-secret");
  EXPECT_EQ(ReadU32(task + kFSlotA), kSlotA);
  EXPECT_EQ(ReadU32(task + kFSlotB), kSlotB);
  EXPECT_EQ(ReadU32(task + kFHolder), kHolder);
  EXPECT_EQ(ReadU32(task + kFRemote + kCtxState), kIdle);
  EXPECT_EQ(ReadU32(task + kFReplyBuffer + 16), 1024u);
  EXPECT_EQ(ReadU32(task + kFFailure), kResultPlace);
  EXPECT_EQ(ReadU32(task + kStepRecord), rc::kRunFetchTaskCallEntry.kAddress);
  EXPECT_EQ(ReadU32(task + kStepRecord + 8), rc::kRunFetchTaskCallDescriptor);
  rc::DeleteFetchTask(task, 1);
}

TEST_F(OnlineExchangeTasksTest, AStarterRefusesACallerAlreadyInProgressAndAllocatesNothing) {
  ASSERT_TRUE(conn::BeginCall(caller_));
  const uint32_t id = ReadU32(caller_ + kCtxCallId);
  EXPECT_FALSE(StartQuery());
  EXPECT_FALSE(StartFetch());
  EXPECT_EQ(Ready(), 0u);
  EXPECT_EQ(ReadU32(caller_ + kCtxState), kInProgress);
  EXPECT_EQ(ReadU32(caller_ + kCtxCallId), id);
  EXPECT_FALSE(rc::StartQueryTask(kContainer, 0, kResultPlace, kName, kChars, kSlotA, kSlotB,
                                  kSlotC, 0));  // no caller at all
  Run();
  EXPECT_TRUE(remote_calls_.empty());
}

TEST_F(OnlineExchangeTasksTest, TheQueryCallGoesOutWithTheServicesClientAndDeadline) {
  for (const uint32_t extra : {0u, 0x99u}) {
    SCOPED_TRACE(extra);
    queries_.clear();
    remote_calls_.clear();
    ASSERT_TRUE(StartQuery(extra));
    EXPECT_EQ(ReadU32(caller_ + kCtxState), kInProgress);
    const uint32_t task = ReadyTask();
    EXPECT_EQ(ReadU32(task + kCallId), ReadU32(caller_ + kCtxCallId));
    Run();
    ASSERT_EQ(queries_.size(), 1u);
    const rc::QueryCallArguments& a = queries_[0];
    EXPECT_EQ(a.client, kProtocolClient);
    EXPECT_EQ(a.remote_call, task + kQRemote);
    EXPECT_EQ(a.failure_result, kResultPlace);
    EXPECT_EQ(account_names_.back(), "player-one");
    EXPECT_EQ(a.out_slot_a, kSlotA);
    EXPECT_EQ(a.reply_buffer, task + kQReplyBuffer);
    EXPECT_EQ(a.out_slot_b, kSlotB);
    EXPECT_EQ(a.out_slot_c, kSlotC);
    EXPECT_EQ(a.extra_word, extra);  // 0: the short form, else the long one with the word
    EXPECT_EQ(ReadU64(task + kQRemote + kCtxStamp), 0x0000000123456789ull);
    EXPECT_EQ(ReadU32(task + kStateWord), 2u);  // waiting for the call
    End(task + kQRemote, 0x80010004);
    Run();
    EXPECT_EQ(ReadU32(caller_ + kCtxState), kFailed);
    EXPECT_EQ(ReadU32(caller_ + kCtxResult), 0x80010004u);
    conn::ResetCallContext(caller_);
  }
}

TEST_F(OnlineExchangeTasksTest, ACallThatIsNotSentFailsTheCallerWith8001000D) {
  send_ = false;
  ASSERT_TRUE(StartQuery());
  Run();
  EXPECT_EQ(ReadU32(caller_ + kCtxState), kFailed);
  EXPECT_EQ(ReadU32(caller_ + kCtxResult), 0x8001000Du);
  conn::ResetCallContext(caller_);
  ASSERT_TRUE(StartFetch());
  Run();
  EXPECT_EQ(ReadU32(caller_ + kCtxState), kFailed);
  EXPECT_EQ(ReadU32(caller_ + kCtxResult), 0x8001000Du);
  conn::ResetCallContext(caller_);
  // No sender installed and a service without a client: the data protocol client's own senders
  // refuse.
  rc::SetExchangeTaskCallers(nullptr, nullptr);
  PlantU32(kService + 16, 0);
  ASSERT_TRUE(StartQuery());
  Run();
  EXPECT_EQ(ReadU32(caller_ + kCtxResult), 0x8001000Du);
  conn::ResetCallContext(caller_);
  ASSERT_TRUE(StartFetch());
  Run();
  EXPECT_EQ(ReadU32(caller_ + kCtxResult), 0x8001000Du);
  conn::ResetCallContext(caller_);
  // A container without an owner: no service to send through.
  PlantU32(kContainer + 4, 0);
  ASSERT_TRUE(StartFetch());
  Run();
  EXPECT_EQ(ReadU32(caller_ + kCtxResult), 0x8001000Du);
}

TEST_F(OnlineExchangeTasksTest, TheDataProtocolClientCarriesTheCallsWhenNoSenderIsInstalled) {
  // A named-buffer proxy of protocol 10 with no connection: the calls go to it and end the caller
  // Failed; nothing is left running.
  rc::SetExchangeTaskCallers(nullptr, nullptr);
  const uint32_t proxy = on::core_runtime::FrameworkNew(
      sizeof(on::client_proxies::ServiceProtocolClientRecord), 0, 0);
  on::client_proxies::ConstructNamedBufferServiceProxy(proxy, 0);
  on::client_proxies::SetProtocolId(proxy, 10);
  PlantU32(kService + 16, proxy);
  for (const uint32_t extra : {0u, kHolder}) {
    SCOPED_TRACE(extra);
    ASSERT_TRUE(StartQuery(extra));
    Run();
    EXPECT_EQ(ReadU32(caller_ + kCtxState), kFailed);
    EXPECT_EQ(Ready(), 0u);
    conn::ResetCallContext(caller_);
  }
  ASSERT_TRUE(StartFetch());
  Run();
  EXPECT_EQ(ReadU32(caller_ + kCtxState), kFailed);
  EXPECT_EQ(Ready(), 0u);
  vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, proxy, 1u);
}

TEST_F(OnlineExchangeTasksTest, TheCallsEndDecidesTheCallersEndWhenTheExchangeDoesNotStart) {
  struct Case {
    uint32_t code;        // how the remote call ends (0: cancelled)
    uint32_t place;       // what the caller's result place holds
    uint32_t state;       // the caller's end state
    uint32_t result;      // the caller's result code
  };
  const Case cases[] = {
      {0x80010004, 0x00010001, kFailed, 0x80010004},     // the call failed
      {0x80010001, 0x00010001, kFailed, 0x80010001},
      {0x00010001, 0x80030063, kSucceeded, 0x00010001},  // the remote side reported a failure
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    remote_calls_.clear();
    PlantPlace(c.place);
    const uint32_t call = QueryWaiting();
    End(call, c.code);
    Run();
    EXPECT_EQ(ReadU32(caller_ + kCtxState), c.state);
    EXPECT_EQ(ReadU32(caller_ + kCtxResult), c.result);
    EXPECT_EQ(ReadU32(kResultPlace), c.place);  // the failure stays in the place
    conn::ResetCallContext(caller_);
  }
  // Cancelled: Failed with the call's result.
  remote_calls_.clear();
  PlantPlace(0x00010001);
  const uint32_t call = QueryWaiting();
  conn::SetCallContextStateDefault(call, kCancelled);
  const uint32_t stored = ReadU32(call + kCtxResult);
  Run();
  EXPECT_EQ(ReadU32(caller_ + kCtxState), kFailed);
  EXPECT_EQ(ReadU32(caller_ + kCtxResult), stored);
}

TEST_F(OnlineExchangeTasksTest, TheBuiltInProviderLetsTheExchangeFinishUnreadWithoutAPeer) {
  PlantPlace(0x00010001);
  const uint32_t call = QueryWaiting();
  End(call, 0x00010001);
  Run();
  // No peer: the reply cannot be read: Succeeded with 0x8003006A, 0x80030065 in the place.
  EXPECT_EQ(ReadU32(caller_ + kCtxState), kSucceeded);
  EXPECT_EQ(ReadU32(caller_ + kCtxResult), 0x8003006Au);
  EXPECT_EQ(ReadU32(kResultPlace), 0x80030065u);
  EXPECT_EQ(Ready(), 0u);
}

TEST_F(OnlineExchangeTasksTest, AReadReplyEndsTheCallerInTheSuccessState) {
  provider_ = true;
  InstallPeer();
  PlantPlace(0x00010001);
  const uint32_t call = QueryWaiting();
  const uint32_t task = call - kQRemote;
  End(call, 0x00010001);
  Run();
  // The provider got slot A's word and the password; the peer's id in the context.
  ASSERT_EQ(submits_.size(), 1u);
  EXPECT_EQ(submits_[0][0], task + kExchangeContext);
  EXPECT_EQ(submits_[0][1], 0xA0A0A0A0u);
  EXPECT_EQ(submit_password_, "hunter2-secret");
  EXPECT_EQ(submits_[0][3], task + kExchangeBytes);
  EXPECT_EQ(submit_stamp_, 0x1122334455667788ull);  // the peer's id handed over
  EXPECT_EQ(submit_deadline_, 0u);                  // the context's deadline left alone
  EXPECT_EQ(ReadU32(caller_ + kCtxState), kInProgress);  // waiting for the provider
  End(submitted_context_, 0x00010001);
  Run();
  ASSERT_EQ(prepared_.size(), 1u);
  EXPECT_EQ(prepared_[0][0], kMember);
  EXPECT_EQ(prepared_[0][1], task + kExchangeBytes);
  ASSERT_EQ(reads_.size(), 1u);
  EXPECT_EQ(reads_[0][1], task + kQReplyBuffer);
  EXPECT_EQ(ReadU32(caller_ + kCtxState), kSucceeded);
  EXPECT_EQ(ReadU32(caller_ + kCtxResult), 0x00010001u);
  EXPECT_EQ(ReadU32(kResultPlace), 0x00010001u);
}

TEST_F(OnlineExchangeTasksTest, AnUnreadableReplyLeaves80030065InTheRequestersPlace) {
  provider_ = true;
  read_ = false;
  InstallPeer();
  PlantPlace(0x00010001);
  ASSERT_TRUE(StartFetch());
  Run();
  ASSERT_EQ(fetches_.size(), 1u);
  EXPECT_EQ(fetches_[0].input_holder, kHolder);
  EXPECT_EQ(fetches_[0].client, kProtocolClient);
  End(fetches_[0].remote_call, 0x00010001);
  Run();
  ASSERT_EQ(submits_.size(), 1u);
  EXPECT_EQ(submits_[0][1], 0xA0A0A0A0u);  // the fetch task's slot A, one word earlier
  EXPECT_EQ(submit_password_, "hunter2-secret");
  End(submitted_context_, 0x00010001);
  Run();
  EXPECT_EQ(reads_.size(), 1u);
  EXPECT_EQ(ReadU32(caller_ + kCtxState), kSucceeded);
  EXPECT_EQ(ReadU32(caller_ + kCtxResult), 0x8003006Au);
  EXPECT_EQ(ReadU32(kResultPlace), 0x80030065u);
}

TEST_F(OnlineExchangeTasksTest, AProviderThatRefusesOrFailsEndsTheCaller) {
  provider_ = true;
  submit_accepts_ = false;
  InstallPeer();
  PlantPlace(0x00010001);
  End(QueryWaiting(), 0x00010001);
  Run();
  EXPECT_EQ(ReadU32(caller_ + kCtxState), kFailed);
  EXPECT_EQ(ReadU32(caller_ + kCtxResult), 0x80010001u);
  conn::ResetCallContext(caller_);

  // Accepted, then the provider's context ends Failed: that state and result reach the caller.
  submit_accepts_ = true;
  InstallPeer();
  remote_calls_.clear();
  End(QueryWaiting(), 0x00010001);
  Run();
  End(submitted_context_, 0x80010004);
  Run();
  EXPECT_TRUE(prepared_.empty());
  EXPECT_EQ(ReadU32(caller_ + kCtxState), kFailed);
  EXPECT_EQ(ReadU32(caller_ + kCtxResult), 0x80010004u);
}

TEST_F(OnlineExchangeTasksTest, WithTheSwitchSetTheBytesAreBuiltAtOnceAndNeverSubmitted) {
  vdk::cvar::Library().net_force_exchange.Set(true);
  EXPECT_TRUE(rc::ExchangeSwitchSet());
  provider_ = true;
  InstallPeer();
  PlantPlace(0x00010001);
  const uint32_t call = QueryWaiting();
  const uint32_t task = call - kQRemote;
  End(call, 0x00010001);
  Run();
  EXPECT_TRUE(submits_.empty());
  ASSERT_EQ(builds_.size(), 1u);
  EXPECT_EQ(builds_[0][0], 0xA0A0A0A0u);
  // The exchange context stayed Idle and the peer still got the three bytes.
  ASSERT_EQ(prepared_.size(), 1u);
  EXPECT_EQ(ReadU32(caller_ + kCtxState), kSucceeded);
  EXPECT_EQ(ReadU32(caller_ + kCtxResult), 0x00010001u);
  EXPECT_EQ(prepared_[0][1], task + kExchangeBytes);
  EXPECT_EQ(prepared_[0][2], kIdle);
}

TEST_F(OnlineExchangeTasksTest, ACallThatEndsBeforeTheStepReturnsReachesTheCheckStep) {
  end_at_once_ = true;
  provider_ = true;
  InstallPeer();
  PlantPlace(0x00010001);
  ASSERT_TRUE(StartQuery());
  Run();
  ASSERT_EQ(submits_.size(), 1u);  // the check passed and the exchange started
  End(submitted_context_, 0x00010001);
  Run();
  EXPECT_EQ(ReadU32(caller_ + kCtxState), kSucceeded);
  EXPECT_EQ(ReadU32(caller_ + kCtxResult), 0x00010001u);
}

TEST_F(OnlineExchangeTasksTest, ACallerDestroyedBeforeItsTaskEndsIsLeftAlone) {
  PlantPlace(0x00010001);
  const uint32_t call = QueryWaiting();
  DestroyCaller();
  End(call, 0x80010004);
  Run();
  EXPECT_EQ(Ready(), 0u);
  // Destroyed during the exchange: the same.
  caller_ = NewContext();
  provider_ = true;
  InstallPeer();
  remote_calls_.clear();
  End(QueryWaiting(), 0x00010001);
  Run();
  DestroyCaller();
  End(submitted_context_, 0x00010001);
  Run();
  EXPECT_EQ(Ready(), 0u);
}

TEST_F(OnlineExchangeTasksTest, TheAccountNameAndPasswordAreWipedBeforeTheirBlocksGo) {
  // Every framework block goes back through a hook that keeps what it held at that moment.
  std::vector<std::string> released;
  const uint32_t hook = rc::kExchangeTaskMethods.Address(rc::kFirstExchangeTaskTestEntry);
  RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
      hook, [this, &released](uint32_t block, uint32_t pointer, uint32_t) {
        const std::vector<uint8_t> bytes = ReadBytes(pointer, 48);
        released.emplace_back(bytes.begin(), bytes.end());
        vdk::crt::Free(block);
      });
  // The hook is written into each block's header when it is made.
  on::core_runtime::SetFrameworkReleaseHook(hook);
  PlantString(kChars + 0x80, "pw-secret-88");
  PlantString(kChars + 0xA0, "secret-player");
  const uint32_t name = kName + 0x10;
  on::strings::StringFromCString(name, kChars + 0xA0);
  const uint32_t query = on::core_runtime::FrameworkNew(rc::kQueryTaskSize, 0, 0);
  rc::ConstructQueryTask(query, 1, kContainer, kResultPlace, name, kChars + 0x80, kSlotA, kSlotB,
                         kSlotC, 0);
  const uint32_t fetch = on::core_runtime::FrameworkNew(rc::kFetchTaskSize, 0, 0);
  rc::ConstructFetchTask(fetch, 1, kContainer, kResultPlace, kChars + 0x80, kSlotA, kSlotB,
                         kHolder);
  on::strings::StringDestroy(name);  // the caller's copy goes first, unwiped
  released.clear();
  rc::DeleteQueryTask(query, 1);
  rc::DeleteFetchTask(fetch, 1);
  on::core_runtime::SetFrameworkReleaseHook(0);
  ASSERT_FALSE(released.empty());
  for (const std::string& bytes : released) {
    EXPECT_EQ(bytes.find("pw-secret-88"), std::string::npos);
    EXPECT_EQ(bytes.find("secret-player"), std::string::npos);
  }
}

class OnlineExchangeStartersRefusedTest : public RefusedBlocks<OnlineExchangeTasksTest> {};

TEST_F(OnlineExchangeStartersRefusedTest, AStarterThatGetsNoTaskFailsTheBegunCallerAndAnswersFalse) {
  const uint32_t alloc = rc::kExchangeTaskMethods.Address(rc::kFirstExchangeTaskTestEntry + 2);
  const uint32_t release = rc::kExchangeTaskMethods.Address(rc::kFirstExchangeTaskTestEntry + 3);
  RefuseBlocksOf(rc::kQueryTaskSize, alloc, release);
  EXPECT_FALSE(StartQuery());
  EXPECT_EQ(ReadU32(caller_ + kCtxState), kFailed);
  EXPECT_EQ(ReadU32(caller_ + kCtxResult), 0x8001000Du);
  EXPECT_EQ(Ready(), 0u);
  conn::ResetCallContext(caller_);
  RefuseBlocksOf(rc::kFetchTaskSize, alloc, release);
  EXPECT_FALSE(StartFetch());
  EXPECT_EQ(ReadU32(caller_ + kCtxState), kFailed);
  EXPECT_EQ(ReadU32(caller_ + kCtxResult), 0x8001000Du);
  EXPECT_EQ(Ready(), 0u);
  on::core_runtime::SetFrameworkAllocHook(0);
  on::core_runtime::SetFrameworkReleaseHook(0);
}

}  // namespace exchange_tasks_test
