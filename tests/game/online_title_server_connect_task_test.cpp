// The title-server connect task: its fields as made, the program's path from IssueConnectTask and
// IssueConnectTaskFromRecord through the default maker and the scheduler to the caller's end
// (against a scripted platform and against the runtime's own stand-ins), every early end (a name
// of 200 characters, a name that cannot be copied, the enumeration refused, no usable server, no
// storage for the task), a second connect answered from the cache, a caller gone and forged
// field words.
#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <vdkruntime/cvar/library_flags.h>
#include <vdkruntime/heap/allocation.h>
#include <vdkruntime/net/exports.h>
#include <vdkruntime/system/completions.h>

#include "game/online_call_fields.h"
#include "game/online_calls_fixture.h"
#include "online/connections/calls/call_context.h"
#include "online/connections/core/connections_core_records.h"
#include "online/connections/core/framework_core.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/instances/slot_tables.h"
#include "online/foundation/results/framework_result.h"
#include "online/foundation/framework/state.h"
#include "online/remote_calls/remote_calls_api.h"
#include "online/shared_objects/jobs/job_scheduler.h"

namespace title_server_connect_task_test {

namespace on = tavo::online;
namespace rc = tavo::online::remote_calls;

// Literal offsets of the connect task.
constexpr uint32_t kTaskTable = 0;
constexpr uint32_t kTaskState = 28;
constexpr uint32_t kTaskStep = 68;
constexpr uint32_t kTaskDescriptor = 76;
constexpr uint32_t kTaskCallId = 88;
constexpr uint32_t kTaskOwner = 92;
constexpr uint32_t kTaskWords = 96;
constexpr uint32_t kTaskRecord = 216;
constexpr uint32_t kTaskKey = 220;

constexpr uint32_t kKey = 0x555307EF;
constexpr uint32_t kOtherKey = 0x12345678;
// Places the cases plant: texts, the caller's fields, a connect description.
constexpr uint32_t kName = 0x827A0000;
constexpr uint32_t kText = 0x827A0400;
constexpr uint32_t kField = 0x827A0800;
constexpr uint32_t kFirstOut = 0x827A0804;
constexpr uint32_t kSecondOut = 0x827A0808;
constexpr uint32_t kRecord = 0x827A0900;
constexpr uint32_t kUntouched = 0xA5A5A5A5;

constexpr uint32_t Double(uint32_t n) { return rc::kTitleServerMethods.Address(53 + n); }

// What the scripted platform answers, and what it was asked.
struct Script {
  uint32_t create = 0;
  uint32_t server = 0x0A000001;
  int32_t connect = 0;
  std::vector<std::string> names;
  int enumerations = 0;
  uint32_t drop_caller = 0;  // a caller destroyed when the secure connect is made
};
Script* g_script = nullptr;

class TitleServerConnectTaskBase : public OnlineCallsTest, protected CallFields {
 protected:
  void PlantText(uint32_t at, const std::string& text) {
    for (size_t i = 0; i <= text.size(); ++i)
      vdk::guest::At<uint8_t>(at + static_cast<uint32_t>(i)) =
          i < text.size() ? static_cast<uint8_t>(text[i]) : 0;
  }
  void PlantFields() {
    PlantU32(kField, kUntouched);
    PlantU32(kFirstOut, kUntouched);
    PlantU32(kSecondOut, kUntouched);
  }
  // The nine words of IssueConnectTask: name, field, port, first out, text, key, second out,
  // two spare words.
  static std::array<uint32_t, 9> Nine(uint32_t name = kName, uint32_t key = kKey,
                                      uint32_t field = kField) {
    return {name, field, 7777, kFirstOut, kText, key, kSecondOut, 0x11, 0x22};
  }
  bool Issue(uint32_t caller, const std::array<uint32_t, 9>& nine) {
    uint32_t words[9];
    for (size_t i = 0; i < 9; ++i) words[i] = nine[i];
    return rc::IssueConnectTask(caller, words);
  }
  // Runs the scheduler, crossing a system frame on each pass, until `done` holds or 20 s have
  // passed (steps that poll wait 100 ms of the framework's clock between looks).
  template <class Done>
  void RunUntil(Done done) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done() && std::chrono::steady_clock::now() < give_up) {
      on::connections::RunScheduler(core_, -1, 0);
      vdk::system::AdvanceSystemFrame();
      if (!done()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  void RunUntilEnded(uint32_t caller) {
    RunUntil([&] { return ReadU32(caller + kState) != kInProgress; });
  }
  void RunUntilIdle() {
    RunUntil([&] { return on::shared_objects::CountQueuedJobs(core_) == 0; });
  }
  void TearDown() override {
    RunUntilIdle();
    rc::DestroyGlobalAddressCache();
    OnlineCallsTest::TearDown();
  }
};

// The platform's entries answered from the script: one server record in the enumeration's
// buffer, its secure address the server's plus one, connected at once.
class OnlineTitleServerConnectTaskTest : public TitleServerConnectTaskBase {
 protected:
  void SetUp() override {
    TitleServerConnectTaskBase::SetUp();
    g_script = &script_;
    using vdk::guest::At;
    RegisterDouble(rc::kCreateTitleServerEnumeratorEntry,
                   [](uint32_t filter, uint32_t, uint32_t, uint32_t handle) {
                     std::string name;
                     for (uint32_t i = 0; i < 300 && At<uint8_t>(filter + i) != 0; ++i)
                       name.push_back(static_cast<char>(At<uint8_t>(filter + i)));
                     g_script->names.push_back(name);
                     if (g_script->create == 0) At<vdk::be_u32>(handle) = 0x1234;
                     return g_script->create;
                   });
    RegisterDouble(rc::kEnumerateTitleServersEntry,
                   [](uint32_t, uint32_t buffer, uint32_t, uint32_t) {
                     ++g_script->enumerations;
                     At<vdk::be_u32>(buffer) = g_script->server;
                     return 997u;
                   });
    RegisterDouble(rc::kTitleServerOverlappedResultEntry, [](uint32_t, uint32_t count) {
      At<vdk::be_u32>(count) = g_script->server != 0 ? 1u : 0u;
      return 0u;
    });
    RegisterDouble(rc::kWithdrawTitleServerRequestEntry, [](uint32_t) {});
    RegisterDouble(rc::kCloseTitleServerEnumeratorEntry, [](uint32_t) { return 0u; });
    RegisterDouble(rc::kTitleServerToSecureAddressEntry,
                   [](uint32_t, uint32_t server, uint32_t, uint32_t out) {
                     At<vdk::be_u32>(out) = server + 1;
                     return 0u;
                   });
    RegisterDouble(rc::kSecureConnectEntry, [](uint32_t, uint32_t) {
      if (const uint32_t caller = g_script->drop_caller; caller != 0) {
        on::connections::DestroyCallContext(caller);
        At<vdk::be_u32>(caller + kState) = 0x77;
      }
      return static_cast<uint32_t>(g_script->connect);
    });
    RegisterDouble(rc::kSecureConnectStatusEntry, [](uint32_t, uint32_t) { return 2u; });
    RegisterDouble(rc::kUnregisterSecureAddressEntry, [](uint32_t, uint32_t) { return 0u; });
    PlantText(kName, "servers");
    PlantText(kText, "a text");
    PlantFields();
  }
  void TearDown() override {
    TitleServerConnectTaskBase::TearDown();
    g_script = nullptr;
  }
  Script script_;
};

TEST_F(OnlineTitleServerConnectTaskTest, ANewTaskKeepsItsWordsWithCopiesOfBothTexts) {
  const uint32_t task = rc::MakeTitleServerConnectTask(
      0x4321, {kName, kField, 7777, kFirstOut, kText, kKey, kSecondOut, 3, 0, 0, 0x11, 0x22});
  ASSERT_NE(task, 0u);
  const uint32_t table = ReadU32(task + kTaskTable);
  EXPECT_EQ(table, rc::TitleServerConnectTaskTable());
  EXPECT_EQ(ReadU32(table + 0), rc::kDeleteTitleServerConnectTaskEntry.kAddress);
  EXPECT_EQ(ReadU32(table + 12), rc::kRunRequestTaskStepEntry.kAddress);
  EXPECT_EQ(ReadU32(task + kTaskCallId), 0x4321u);
  EXPECT_EQ(ReadU32(task + kTaskOwner), 0u);
  EXPECT_EQ(ReadU32(task + kTaskStep), rc::kTitleServerConnectTaskStepEntry.kAddress);
  EXPECT_EQ(ReadU32(task + kTaskDescriptor), 0x53541001u);
  const uint32_t expected[12] = {0, kField, 7777, kFirstOut, 0, kKey, kSecondOut, 3, 0, 0,
                                 0x11, 0x22};
  for (uint32_t i = 0; i < 12; ++i) {
    if (i != 0 && i != 4) {
      EXPECT_EQ(ReadU32(task + kTaskWords + 4 * i), expected[i]) << i;
    }
  }
  const uint32_t name = ReadU32(task + kTaskWords);
  const uint32_t text = ReadU32(task + kTaskWords + 16);
  EXPECT_NE(name, kName);
  EXPECT_NE(text, kText);
  EXPECT_EQ(ReadString(name), "servers");
  EXPECT_EQ(ReadString(text), "a text");
  EXPECT_EQ(ReadU32(task + kTaskRecord), 0u);
  // Slot 0 with flag 1: the copies wiped before they go back, the task freed.
  vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, task, 1u);
  EXPECT_NE(ReadString(name), "servers");
}

TEST_F(OnlineTitleServerConnectTaskTest, IssueConnectTaskReachesTheTitleServerThroughTheScheduler) {
  const uint32_t caller = NewContext();
  ASSERT_TRUE(Issue(caller, Nine()));
  EXPECT_EQ(ReadU32(caller + kState), kInProgress);
  EXPECT_EQ(on::shared_objects::CountQueuedJobs(core_), 1u);
  RunUntilEnded(caller);
  EXPECT_EQ(ReadU32(caller + kState), kSucceeded);
  EXPECT_EQ(ReadU32(caller + kResultCode), 0x00010001u);
  EXPECT_EQ(ReadU32(kField), 0x0A000002u);
  EXPECT_EQ(ReadU32(kFirstOut), kUntouched);
  EXPECT_EQ(ReadU32(kSecondOut), kUntouched);
  ASSERT_EQ(script_.names.size(), 1u);
  EXPECT_EQ(script_.names[0], "servers");
  RunUntilIdle();
  EXPECT_EQ(on::shared_objects::CountQueuedJobs(core_), 0u);
  EXPECT_EQ(rc::ResolvedAddressRecordCount(rc::GlobalAddressCache()), 1u);

  // A second connect for the same service is answered from the cache: no new enumeration.
  PlantFields();
  const uint32_t again = NewContext();
  ASSERT_TRUE(Issue(again, Nine()));
  RunUntilEnded(again);
  EXPECT_EQ(ReadU32(again + kState), kSucceeded);
  EXPECT_EQ(ReadU32(kField), 0x0A000002u);
  EXPECT_EQ(script_.enumerations, 1);
}

TEST_F(OnlineTitleServerConnectTaskTest, TheRecordsFieldsFeedTheConnectAndItsAddressFieldIsFilled) {
  // The description: first string +0, address +4, 16-bit +8, second string +12, F1 +16, F2 +20,
  // W1..W3 +24..+32. The second string is the service name, W1 the key.
  PlantText(kText, "a text");
  PlantU32(kRecord + 0, kText);
  PlantU32(kRecord + 4, kUntouched);
  vdk::guest::At<vdk::be_u16>(kRecord + 8) = 7777;
  PlantU32(kRecord + 12, kName);
  PlantU32(kRecord + 16, kUntouched);
  PlantU32(kRecord + 20, kUntouched);
  PlantU32(kRecord + 24, kOtherKey);
  PlantU32(kRecord + 28, 0x11);
  PlantU32(kRecord + 32, 0x22);
  const uint32_t caller = NewContext();
  ASSERT_TRUE(rc::IssueConnectTaskFromRecord(kRecord, caller));
  RunUntilEnded(caller);
  EXPECT_EQ(ReadU32(caller + kState), kSucceeded);
  EXPECT_EQ(ReadU32(kRecord + 4), 0x0A000002u);
  EXPECT_EQ(ReadU32(kRecord + 16), kUntouched);
  EXPECT_EQ(ReadU32(kRecord + 20), kUntouched);
  ASSERT_EQ(script_.names.size(), 1u);
  EXPECT_EQ(script_.names[0], "servers");
}

TEST_F(OnlineTitleServerConnectTaskTest, NoNameAndNoKeyStandForTheTitlesOwnService) {
  const uint32_t caller = NewContext();
  ASSERT_TRUE(Issue(caller, Nine(0, 0)));
  // The task is the only job: take it to read its key after the first step.
  const uint32_t task = ReadU32(core_ + on::connections::kCoreReadyJobs);
  ASSERT_NE(task, 0u);
  on::shared_objects::AddJobReference(task);
  RunUntilEnded(caller);
  EXPECT_EQ(ReadU32(caller + kState), kSucceeded);
  EXPECT_EQ(ReadU32(task + kTaskKey), kKey);
  ASSERT_EQ(script_.names.size(), 1u);
  EXPECT_EQ(script_.names[0], "brisko-hd-title");
  on::shared_objects::ReleaseJob(task);
}

struct EndCase {
  const char* what;
  uint32_t name_length;  // 0: "servers"
  uint32_t create;
  uint32_t server;
  int32_t connect;
  uint32_t code;
  size_t enumerators;
};

class OnlineTitleServerConnectEndTest : public OnlineTitleServerConnectTaskTest,
                                        public ::testing::WithParamInterface<EndCase> {};

TEST_P(OnlineTitleServerConnectEndTest, TheCallerEndsFailedWithTheLookupsCode) {
  const EndCase& c = GetParam();
  script_.create = c.create;
  script_.server = c.server;
  script_.connect = c.connect;
  if (c.name_length != 0) PlantText(kName, std::string(c.name_length, 'n'));
  const uint32_t caller = NewContext();
  ASSERT_TRUE(Issue(caller, Nine()));
  RunUntilEnded(caller);
  EXPECT_EQ(ReadU32(caller + kState), kFailed);
  EXPECT_EQ(ReadU32(caller + kResultCode), c.code);
  EXPECT_EQ(script_.names.size(), c.enumerators);
  // The field was cleared when the task began and nothing was written after.
  EXPECT_EQ(ReadU32(kField), 0u);
  RunUntilIdle();
  EXPECT_EQ(on::shared_objects::CountQueuedJobs(core_), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, OnlineTitleServerConnectEndTest,
    ::testing::Values(
        EndCase{"NameOf200Characters", 200, 0, 0x0A000001, 0, 0x8001000C, 0},
        EndCase{"NameOf199CharactersRefusedByThePlatform", 199, 87, 0x0A000001, 0, 0x8001000C,
                1},
        EndCase{"EnumeratorRefused", 0, 87, 0x0A000001, 0, 0x8001000C, 1},
        EndCase{"NoServer", 0, 0, 0, 0, 0x80030077, 1},
        EndCase{"ConnectRefused", 0, 0, 0x0A000001, 10051, 0x80030077, 1}),
    [](const ::testing::TestParamInfo<EndCase>& p) { return std::string(p.param.what); });

TEST_F(OnlineTitleServerConnectTaskTest, ACallerAlreadyInProgressIsRefusedAndNothingIsMade) {
  const uint32_t caller = NewContext();
  ASSERT_TRUE(Issue(caller, Nine()));
  EXPECT_FALSE(Issue(caller, Nine()));
  EXPECT_EQ(on::shared_objects::CountQueuedJobs(core_), 1u);
  RunUntilEnded(caller);
  EXPECT_EQ(ReadU32(caller + kState), kSucceeded);
}

TEST_F(OnlineTitleServerConnectTaskTest, NoStorageForTheTaskEndsTheCallerFailed8001000D) {
  RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      Double(0), [](uint32_t total, uint32_t, uint32_t, uint32_t, uint32_t category) {
        return category == 3 ? 0u : vdk::crt::Malloc(total);
      });
  const uint32_t caller = NewContext();
  // The framework's global lock is made before objects are refused.
  ASSERT_NE(on::core_runtime::FrameworkGlobalLockAddress(), 0u);
  on::core_runtime::SetFrameworkAllocHook(Double(0));
  const bool issued = Issue(caller, Nine());
  on::core_runtime::SetFrameworkAllocHook(0);
  EXPECT_FALSE(issued);
  EXPECT_EQ(ReadU32(caller + kState), kFailed);
  EXPECT_EQ(ReadU32(caller + kResultCode), 0x8001000Du);
  EXPECT_EQ(on::shared_objects::CountQueuedJobs(core_), 0u);
}

TEST_F(OnlineTitleServerConnectTaskTest, ACallerGoneBeforeTheTaskRunsIsLeftAlone) {
  const uint32_t caller = NewContext();
  ASSERT_TRUE(Issue(caller, Nine()));
  on::connections::DestroyCallContext(caller);
  PlantU32(caller + kState, 0x77);
  RunUntilIdle();
  EXPECT_EQ(on::shared_objects::CountQueuedJobs(core_), 0u);
  EXPECT_EQ(ReadU32(caller + kState), 0x77u);
  // Its field is neither cleared nor filled.
  EXPECT_EQ(ReadU32(kField), kUntouched);
}

TEST_F(OnlineTitleServerConnectTaskTest, ACallerGoneWhileTheLookupRunsIsLeftAlone) {
  const uint32_t caller = NewContext();
  ASSERT_TRUE(Issue(caller, Nine()));
  // The caller goes while the lookup connects to the server (after the task cleared its field).
  script_.drop_caller = caller;
  RunUntilIdle();
  EXPECT_EQ(ReadU32(caller + kState), 0x77u);
  EXPECT_EQ(ReadU32(kField), 0u);
  EXPECT_EQ(on::shared_objects::CountQueuedJobs(core_), 0u);
  // The outcome stays cached for the next caller.
  EXPECT_EQ(rc::ResolvedAddressRecordCount(rc::GlobalAddressCache()), 1u);
}

TEST_F(OnlineTitleServerConnectTaskTest, ForgedWordsAreRefusedOrLeftUnwritten) {
  // A name word outside guest memory cannot be copied: refused as the enumeration would be.
  const uint32_t a = NewContext();
  ASSERT_TRUE(Issue(a, Nine(0xFFFFFFF0)));
  RunUntilEnded(a);
  EXPECT_EQ(ReadU32(a + kState), kFailed);
  EXPECT_EQ(ReadU32(a + kResultCode), 0x8001000Cu);
  EXPECT_TRUE(script_.names.empty());
  // A field word outside guest memory: the connect succeeds and nothing is written.
  const uint32_t b = NewContext();
  ASSERT_TRUE(Issue(b, Nine(kName, kKey, 0xFFFFFFFE)));
  RunUntilEnded(b);
  EXPECT_EQ(ReadU32(b + kState), kSucceeded);
  // A name with no end inside 4,096 characters is refused too.
  const uint32_t c = NewContext();
  for (uint32_t i = 0; i < 5000; ++i) vdk::guest::At<uint8_t>(kName + 0x2000 + i) = 'x';
  vdk::guest::At<uint8_t>(kName + 0x2000 + 5000) = 0;
  ASSERT_TRUE(Issue(c, Nine(kName + 0x2000)));
  RunUntilEnded(c);
  EXPECT_EQ(ReadU32(c + kResultCode), 0x8001000Cu);
  EXPECT_EQ(script_.names.size(), 1u);
}

TEST_F(OnlineTitleServerConnectTaskTest, AnUnpreparedTaskAsksNothingOfTheCache) {
  const uint32_t task = rc::MakeTitleServerConnectTask(
      0x4321, {kName, kField, 7777, kFirstOut, kText, kKey, kSecondOut, 3, 0, 0, 0, 0});
  ASSERT_NE(task, 0u);
  rc::ConnectTitleServer(task, kName, 0, kField, 7777, kFirstOut, kText, kSecondOut, 3, kKey);
  EXPECT_EQ(rc::PendingAddressLookupCount(rc::GlobalAddressCache()), 0u);
  EXPECT_EQ(ReadU32(task + kTaskState), 0u);
  EXPECT_EQ(ReadU32(task + kTaskStep), rc::kTitleServerConnectTaskStepEntry.kAddress);
  vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, task, 1u);
}

TEST_F(OnlineTitleServerConnectTaskTest, ALookupEndingWithoutARecordOrAFailureCodeFailsTheCaller) {
  // {lookup ends Succeeded, code stored}: Succeeded with no record, Cancelled with a success code.
  const std::array<std::pair<bool, uint32_t>, 2> cases{{{true, 0x00010001}, {false, 0x00010001}}};
  for (const auto& [succeeded, code] : cases) {
    const uint32_t caller = NewContext();
    ASSERT_TRUE(on::connections::BeginCall(caller));
    const uint32_t task = rc::MakeTitleServerConnectTask(
        ReadU32(caller + kCallId),
        {kName, kField, 7777, kFirstOut, kText, kKey, kSecondOut, 3, 0, 0, 0, 0});
    ASSERT_NE(task, 0u);
    const uint32_t lookup = task + 144;
    ASSERT_TRUE(on::connections::BeginCall(lookup));
    const uint32_t result = kRecord + 0x100;
    on::foundation::StoreResult(result, code);
    if (succeeded) {
      on::connections::MarkCallSucceeded(lookup, result);
    } else {
      on::connections::MarkCallCompleted(lookup, result);
      PlantU32(lookup + kState, kCancelled);
    }
    rc::TitleServerConnectedStep(task);
    EXPECT_EQ(ReadU32(caller + kState), kFailed) << succeeded;
    EXPECT_EQ(ReadU32(caller + kResultCode), 0x80010001u) << succeeded;
    EXPECT_EQ(ReadU32(kField), kUntouched) << succeeded;
    EXPECT_EQ(ReadU32(task + kTaskState), 5u) << succeeded;
    vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, task, 1u);
  }
}

// The runtime's own stand-ins, the server listed by the title-server setting.
class OnlineTitleServerConnectRuntimeTest : public TitleServerConnectTaskBase {
 protected:
  void SetUp() override {
    TitleServerConnectTaskBase::SetUp();
    saved_ = vdk::cvar::Library().net_title_servers.Get();
    ASSERT_EQ(vdk::net::NetDll_XNetStartup(1, 0), 0);
    PlantText(kName, "servers");
    PlantText(kText, "a text");
    PlantFields();
  }
  void TearDown() override {
    TitleServerConnectTaskBase::TearDown();
    vdk::system::DropPendingRequests();
    vdk::net::NetDll_XNetCleanup(1);
    vdk::cvar::Library().net_title_servers.Set(saved_);
  }
  std::string saved_;
};

TEST_F(OnlineTitleServerConnectRuntimeTest, AListedLoopbackServerIsConnected) {
  vdk::cvar::Library().net_title_servers.Set("127.0.0.1=servers;10.9.9.9=others");
  const uint32_t caller = NewContext();
  ASSERT_TRUE(Issue(caller, Nine()));
  RunUntilEnded(caller);
  EXPECT_EQ(ReadU32(caller + kState), kSucceeded);
  EXPECT_EQ(ReadU32(kField), 0x7F000001u);
}

TEST_F(OnlineTitleServerConnectRuntimeTest, NoServerListedEndsWithNoUsableServer) {
  vdk::cvar::Library().net_title_servers.Set("");
  const uint32_t caller = NewContext();
  ASSERT_TRUE(Issue(caller, Nine()));
  RunUntilEnded(caller);
  EXPECT_EQ(ReadU32(caller + kState), kFailed);
  EXPECT_EQ(ReadU32(caller + kResultCode), 0x80030077u);
}

}  // namespace title_server_connect_task_test

namespace title_server_connect_task_defaults_test {

namespace on = tavo::online;
namespace rc = tavo::online::remote_calls;

using ConnectMakerFunction = uint32_t (*)(uint32_t, const uint32_t (&)[12]);

class OnlineTitleServerConnectDefaultsTest : public OnlineTest {};

TEST_F(OnlineTitleServerConnectDefaultsTest, EveryFrameworkResetInstallsTheConnectTaskAgain) {
  rc::ConnectTaskMaker installed = rc::SetConnectTaskMaker({});
  ASSERT_TRUE(installed);
  const ConnectMakerFunction* function = installed.target<ConnectMakerFunction>();
  ASSERT_NE(function, nullptr);
  EXPECT_EQ(*function, &rc::MakeTitleServerConnectTask);
  on::foundation::ResetFrameworkState();
  const rc::ConnectTaskMaker again = rc::SetConnectTaskMaker(std::move(installed));
  ASSERT_TRUE(again);
  ASSERT_NE(again.target<ConnectMakerFunction>(), nullptr);
  EXPECT_EQ(*again.target<ConnectMakerFunction>(), &rc::MakeTitleServerConnectTask);
}

}  // namespace title_server_connect_task_defaults_test

namespace title_server_connect_task_test {

TEST_F(OnlineTitleServerConnectTaskTest, AStepRunAgainWhileTheLookupRunsStillEndsTheCallerOnce) {
  const uint32_t caller = NewContext();
  ASSERT_TRUE(Issue(caller, Nine()));
  const uint32_t task = ReadU32(core_ + on::connections::kCoreReadyJobs);
  ASSERT_NE(task, 0u);
  on::shared_objects::AddJobReference(task);
  // The secure connection stays pending until the step has run again.
  static bool connected = false;
  connected = false;
  RegisterDouble(rc::kSecureConnectStatusEntry,
                 [](uint32_t, uint32_t) { return connected ? 2u : 1u; });
  // The first step asks the cache; the lookup is still under way when the step runs again.
  on::connections::RunScheduler(core_, -1, 0);
  ASSERT_EQ(ReadU32(task + 144 + kState), kInProgress);
  rc::TitleServerConnectTaskStep(task);
  connected = true;
  RunUntilEnded(caller);
  EXPECT_EQ(ReadU32(caller + kState), kSucceeded);
  EXPECT_EQ(ReadU32(caller + kResultCode), 0x00010001u);
  EXPECT_EQ(ReadU32(kField), 0x0A000002u);
  EXPECT_EQ(script_.enumerations, 1);
  RunUntilIdle();
  EXPECT_EQ(ReadU32(task + kTaskState), 5u);
  // The lookup's end handled once more after the caller ended: its field is not written again.
  PlantU32(kField, kUntouched);
  rc::TitleServerConnectedStep(task);
  EXPECT_EQ(ReadU32(kField), kUntouched);
  EXPECT_EQ(ReadU32(caller + kState), kSucceeded);
  EXPECT_EQ(ReadU32(caller + kResultCode), 0x00010001u);
  on::shared_objects::ReleaseJob(task);
}

TEST_F(OnlineTitleServerConnectTaskTest, SlotZeroRunTwiceWipesAndGivesBackEachCopyOnce) {
  const uint32_t task = rc::MakeTitleServerConnectTask(
      0x4321, {kName, kField, 7777, kFirstOut, kText, kKey, kSecondOut, 3, 0, 0, 0, 0});
  ASSERT_NE(task, 0u);
  const uint32_t name = ReadU32(task + kTaskWords);
  const uint32_t text = ReadU32(task + kTaskWords + 16);
  ASSERT_NE(name, 0u);
  ASSERT_NE(text, 0u);
  vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, task, 0u);
  // Both copies given back and forgotten.
  EXPECT_EQ(ReadU32(task + kTaskWords), 0u);
  EXPECT_EQ(ReadU32(task + kTaskWords + 16), 0u);
  EXPECT_EQ(ReadU32(task + kTaskRecord), 0u);
  // Once more, now freeing the task: nothing is given back twice.
  vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, task, 1u);
}

TEST_F(OnlineTitleServerConnectTaskTest, TheTextCopiesAreClearedBeforeTheirBlocksGoBack) {
  // Every block of the task's own given back through a release double that keeps its first
  // bytes as they were when it came back.
  static std::vector<std::string> released;
  released.clear();
  RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      rc::kTitleServerMethods.Address(62),
      [](uint32_t total, uint32_t, uint32_t, uint32_t, uint32_t) {
        return vdk::crt::Malloc(total);
      });
  RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
      rc::kTitleServerMethods.Address(63), [](uint32_t block, uint32_t, uint32_t) {
        std::string bytes;
        for (uint32_t i = 0; i < 32; ++i)
          bytes.push_back(static_cast<char>(vdk::guest::At<uint8_t>(block + i)));
        released.push_back(bytes);
        vdk::crt::Free(block);
      });
  on::core_runtime::SetFrameworkAllocHook(rc::kTitleServerMethods.Address(62));
  on::core_runtime::SetFrameworkReleaseHook(rc::kTitleServerMethods.Address(63));
  const uint32_t task = rc::MakeTitleServerConnectTask(
      0x4321, {kName, kField, 7777, kFirstOut, kText, kKey, kSecondOut, 3, 0, 0, 0, 0});
  on::core_runtime::SetFrameworkAllocHook(0);
  on::core_runtime::SetFrameworkReleaseHook(0);
  ASSERT_NE(task, 0u);
  vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, task, 1u);
  ASSERT_GE(released.size(), 3u);  // both copies and the task
  for (const std::string& bytes : released) {
    EXPECT_EQ(bytes.find("servers"), std::string::npos);
    EXPECT_EQ(bytes.find("a text"), std::string::npos);
  }
}

}  // namespace title_server_connect_task_test
