// The address cache and the title-server connect operation: the operation's fields and armed
// first step, every end of its step chain against a scripted platform (enumeration not started,
// failed, still running, no server, translation or connect refused, a connection pending then
// lost, connected), the cache's answers (a connected record at once, a stale record dropped and
// resolved again, a lookup joined, the same key under another name), the recording of outcomes
// (waiters ended, the first of two equal lookups only) and the record's removal from the cache.
#include <algorithm>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <vdkruntime/heap/allocation.h>
#include <vdk/guest/strings.h>
#include <vdkruntime/cvar/library_flags.h>
#include <vdkruntime/net/exports.h>
#include <vdkruntime/system/completions.h>

#include "game/online_call_fields.h"
#include "game/online_calls_fixture.h"
#include "online/call_handlers/utilities/counted_references.h"
#include "online/collections/container_lists.h"
#include "online/connections/calls/call_context.h"
#include "online/connections/core/connections_core_records.h"
#include "online/connections/core/framework_core.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/async/operation.h"
#include "online/foundation/results/framework_result.h"
#include "online/foundation/time/performance_clock.h"
#include "online/remote_calls/remote_calls_api.h"
#include "online/remote_calls/remote_calls_records.h"
#include "online/shared_objects/jobs/completion_callbacks.h"
#include "online/shared_objects/jobs/job_scheduler.h"
#include "online/strings/text/framework_string.h"

namespace address_cache_test {

namespace on = tavo::online;
namespace rc = tavo::online::remote_calls;

// Literal offsets of the connect operation.
constexpr uint32_t kOpState = 28;
constexpr uint32_t kOpDelay = 32;
constexpr uint32_t kOpStep = 68;
constexpr uint32_t kOpDescriptor = 76;
constexpr uint32_t kOpKey = 88;
constexpr uint32_t kOpFilter = 92;
constexpr uint32_t kOpHandle = 96;
constexpr uint32_t kOpCount = 100;
constexpr uint32_t kOpSecure = 104;
constexpr uint32_t kOpServers = 108;
constexpr uint32_t kOpOverlapped = 2188;
// Of a resolved record: count +4, secure address +8, name +12, key +16.
constexpr uint32_t kRecordCount = 4;
constexpr uint32_t kRecordSecure = 8;
constexpr uint32_t kRecordKey = 16;

constexpr uint32_t kNames = 0x82780000;
constexpr uint32_t kSlots = 0x82780400;
constexpr uint32_t kKey = 0x555307EF;

// What the scripted platform answers, and what it was asked.
struct Script {
  uint32_t create = 0;
  uint32_t enumerate = 997;
  std::deque<uint32_t> overlapped{0};
  uint32_t servers = 1;
  int32_t to_in_addr = 0;
  int32_t connect = 0;
  std::deque<uint32_t> statuses{2};
  std::vector<uint32_t> translated;
  std::vector<uint32_t> unregistered;
  std::vector<uint32_t> closed;
  std::vector<uint32_t> cancelled;
  std::vector<uint32_t> status_asked;
};
Script* g_script = nullptr;

uint32_t Next(std::deque<uint32_t>& answers) {
  const uint32_t value = answers.front();
  if (answers.size() > 1) answers.pop_front();
  return value;
}

class OnlineAddressCacheTest : public OnlineCallsTest, protected CallFields {
 protected:
  void SetUp() override {
    OnlineCallsTest::SetUp();
    g_script = &script_;
    RegisterScriptedPlatform();
    cache_ = rc::GlobalAddressCache();
    ASSERT_NE(cache_, 0u);
    PlantName(kNames, "servers");
    PlantName(kNames + 0x100, "others");
    for (uint32_t i = 0; i < 8; ++i) PlantU32(kSlots + 4 * i, 0);
  }
  void TearDown() override {
    for (uint32_t i = 0; i < 8; ++i)
      on::call_handlers::ExchangeCountedRef(kSlots + 4 * i);
    for (const uint32_t op : taken_) on::shared_objects::ReleaseJob(op);
    rc::DestroyGlobalAddressCache();
    g_script = nullptr;
    OnlineCallsTest::TearDown();
  }

  // Doubles at the platform's entries answering from the script.
  void RegisterScriptedPlatform() {
    using vdk::guest::At;
    RegisterDouble(rc::kCreateTitleServerEnumeratorEntry,
                   [](uint32_t, uint32_t count, uint32_t, uint32_t handle) {
                     EXPECT_EQ(count, 10u);
                     if (g_script->create == 0) At<vdk::be_u32>(handle) = 0x1234;
                     return g_script->create;
                   });
    RegisterDouble(rc::kEnumerateTitleServersEntry,
                   [](uint32_t handle, uint32_t, uint32_t size, uint32_t) {
                     EXPECT_EQ(handle, 0x1234u);
                     EXPECT_EQ(size, 2080u);
                     return g_script->enumerate;
                   });
    RegisterDouble(rc::kTitleServerOverlappedResultEntry, [](uint32_t, uint32_t count) {
      const uint32_t rc_value = Next(g_script->overlapped);
      if (rc_value == 0) At<vdk::be_u32>(count) = g_script->servers;
      return rc_value;
    });
    RegisterDouble(rc::kWithdrawTitleServerRequestEntry,
                   [](uint32_t overlapped) { g_script->cancelled.push_back(overlapped); });
    RegisterDouble(rc::kCloseTitleServerEnumeratorEntry, [](uint32_t handle) {
      g_script->closed.push_back(handle);
      return 0u;
    });
    RegisterDouble(rc::kTitleServerToSecureAddressEntry,
                   [](uint32_t caller, uint32_t server, uint32_t key, uint32_t out) {
                     EXPECT_EQ(caller, 1u);
                     EXPECT_EQ(key, kKey);
                     g_script->translated.push_back(server);
                     if (g_script->to_in_addr == 0) At<vdk::be_u32>(out) = server + 1;
                     return static_cast<uint32_t>(g_script->to_in_addr);
                   });
    RegisterDouble(rc::kSecureConnectEntry, [](uint32_t caller, uint32_t) {
      EXPECT_EQ(caller, 1u);
      return static_cast<uint32_t>(g_script->connect);
    });
    RegisterDouble(rc::kSecureConnectStatusEntry, [](uint32_t, uint32_t address) {
      g_script->status_asked.push_back(address);
      return Next(g_script->statuses);
    });
    RegisterDouble(rc::kUnregisterSecureAddressEntry, [](uint32_t, uint32_t address) {
      g_script->unregistered.push_back(address);
      return 0u;
    });
  }

  // A FrameworkString word at `at` whose characters (a block of the string's own) follow it.
  void PlantName(uint32_t at, const std::string& text) {
    for (size_t i = 0; i <= text.size(); ++i)
      vdk::guest::At<uint8_t>(at + 16 + static_cast<uint32_t>(i)) =
          i < text.size() ? static_cast<uint8_t>(text[i]) : 0;
    on::strings::StringFromCString(at, at + 16);
  }

  // The connect operation the last request scheduled, taken from the scheduler with a
  // reference of the test's own (released at the end).
  uint32_t TakeScheduled() {
    const uint32_t op = ReadU32(core_ + on::connections::kCoreReadyJobs);
    EXPECT_NE(op, 0u);
    if (op == 0) return 0;
    on::shared_objects::AddJobReference(op);
    EXPECT_TRUE(on::shared_objects::CancelJob(core_, op));
    taken_.push_back(op);
    return op;
  }
  // Runs the armed step of `op`; the step's address is read from its step record.
  void RunArmed(uint32_t op) {
    vdk::guest::Call<void(uint32_t)>(ReadU32(op + kOpStep), op);
  }
  // Runs steps until the operation finishes (state 5), at most `steps` of them.
  void RunToEnd(uint32_t op, int steps = 12) {
    for (int i = 0; i < steps && ReadU32(op + kOpState) != 5; ++i) RunArmed(op);
    EXPECT_EQ(ReadU32(op + kOpState), 5u);
  }
  // A success result {0x00010001} in guest memory.
  uint32_t OkResult() {
    on::foundation::StoreResult(kSlots + 0x100, 0x00010001);
    return kSlots + 0x100;
  }
  uint32_t Request(uint32_t caller, uint32_t name, uint32_t slot, uint32_t key = kKey) {
    rc::RequestResolvedAddress(cache_, caller, key, name, slot);
    return caller;
  }

  Script script_;
  uint32_t cache_ = 0;
  std::vector<uint32_t> taken_;
};

TEST_F(OnlineAddressCacheTest, ANewConnectOperationHasNoHandleNoBlockAndItsEnumerationArmed) {
  const uint32_t op = on::core_runtime::FrameworkNew(2192, 0, 0);
  rc::ConstructTitleServerConnectOperation(op, 0x11223344, kNames);
  EXPECT_EQ(ReadU32(op + kOpKey), 0x11223344u);
  EXPECT_EQ(ReadU32(op + kOpHandle), 0xFFFFFFFFu);
  EXPECT_EQ(ReadU32(op + kOpCount), 0u);
  EXPECT_EQ(ReadU32(op + kOpSecure), 0u);
  EXPECT_EQ(ReadU32(op + kOpOverlapped), 0u);
  EXPECT_EQ(ReadU32(op + 24), 0u);  // owner word
  const uint32_t filter = ReadU32(op + kOpFilter);
  EXPECT_NE(filter, ReadU32(kNames));  // a copy of its own
  EXPECT_EQ(vdk::guest::ReadString(filter, 16), "servers");
  EXPECT_EQ(ReadU32(op + kOpStep), rc::kStartServerEnumerationStepEntry.kAddress);
  EXPECT_EQ(ReadU32(op + kOpStep + 4), 0u);
  EXPECT_EQ(ReadU32(op + kOpDescriptor), 0x53540601u);
  rc::DeleteTitleServerConnectOperation(op, 1);
  EXPECT_TRUE(script_.closed.empty());
}

struct ChainCase {
  const char* name;
  uint32_t create;
  uint32_t enumerate;
  std::deque<uint32_t> overlapped;
  uint32_t servers;
  int32_t to_in_addr;
  int32_t connect;
  std::deque<uint32_t> statuses;
  uint32_t result;           // the caller's end
  bool unregistered;         // the translated address given back
};

class OnlineTitleServerChainTest : public OnlineAddressCacheTest,
                                   public testing::WithParamInterface<ChainCase> {};

TEST_P(OnlineTitleServerChainTest, EndsTheWaitingCallerAsTheChainEnds) {
  const ChainCase& c = GetParam();
  script_.create = c.create;
  script_.enumerate = c.enumerate;
  script_.overlapped = c.overlapped;
  script_.servers = c.servers;
  script_.to_in_addr = c.to_in_addr;
  script_.connect = c.connect;
  script_.statuses = c.statuses;
  const uint32_t caller = Request(NewContext(), kNames, kSlots);
  EXPECT_EQ(ReadU32(caller + kState), kInProgress);
  EXPECT_EQ(rc::PendingAddressLookupCount(cache_), 1u);
  const uint32_t op = TakeScheduled();
  ASSERT_NE(op, 0u);
  PlantU32(op + kOpServers, 0x0A000001);  // the first server's address
  RunToEnd(op);
  EXPECT_EQ(ReadU32(caller + kResultCode), c.result);
  EXPECT_EQ(ReadU32(caller + kState), c.result == 0x00010001 ? kSucceeded : kFailed);
  EXPECT_EQ(rc::PendingAddressLookupCount(cache_), 0u);
  EXPECT_EQ(rc::ResolvedAddressRecordCount(cache_), c.result == 0x00010001 ? 1u : 0u);
  if (c.result == 0x00010001) {
    const uint32_t record = ReadU32(kSlots);
    ASSERT_NE(record, 0u);
    EXPECT_EQ(ReadU32(record + kRecordSecure), 0x0A000002u);
    EXPECT_EQ(ReadU32(record + kRecordKey), kKey);
    EXPECT_EQ(ReadU32(record + kRecordCount), 2u);  // the slot's and the cache's
  } else {
    EXPECT_EQ(ReadU32(kSlots), 0u);
    EXPECT_EQ(ReadU32(op + kOpSecure), 0u);
  }
  EXPECT_EQ(script_.unregistered, c.unregistered ? std::vector<uint32_t>{0x0A000002}
                                                 : std::vector<uint32_t>{});
}

INSTANTIATE_TEST_SUITE_P(
    Ends, OnlineTitleServerChainTest,
    testing::Values(
        ChainCase{"Connected", 0, 997, {0}, 1, 0, 0, {2}, 0x00010001, false},
        ChainCase{"EnumeratorRefused", 87, 997, {0}, 1, 0, 0, {2}, 0x8001000C, false},
        ChainCase{"EnumerationNotPending", 0, 18, {0}, 1, 0, 0, {2}, 0x8001000C, false},
        ChainCase{"EnumerationDoneAtOnce", 0, 0, {0}, 1, 0, 0, {2}, 0x8001000C, false},
        ChainCase{"EnumerationFailed", 0, 997, {1627}, 1, 0, 0, {2}, 0x80030074, false},
        ChainCase{"RunningThenDone", 0, 997, {996, 996, 0}, 1, 0, 0, {2}, 0x00010001, false},
        ChainCase{"NoServer", 0, 997, {0}, 0, 0, 0, {2}, 0x80030077, false},
        ChainCase{"TranslationRefused", 0, 997, {0}, 1, 10022, 0, {2}, 0x80030077, false},
        ChainCase{"ConnectRefused", 0, 997, {0}, 1, 0, 10051, {2}, 0x80030077, true},
        ChainCase{"PendingThenLost", 0, 997, {0}, 1, 0, 0, {1, 1, 3}, 0x80030077, true},
        ChainCase{"Idle", 0, 997, {0}, 1, 0, 0, {0}, 0x80030077, true}),
    [](const testing::TestParamInfo<ChainCase>& param) { return std::string(param.param.name); });

TEST_F(OnlineAddressCacheTest, AStepStillWaitingPollsAgainAfter100Ms) {
  script_.overlapped = {996, 0};
  script_.statuses = {1, 2};
  Request(NewContext(), kNames, kSlots);
  const uint32_t op = TakeScheduled();
  RunArmed(op);  // the enumeration started
  EXPECT_EQ(ReadU32(op + kOpStep), rc::kWaitServerEnumerationEntry.kAddress);
  EXPECT_EQ(ReadU32(op + kOpDescriptor), 0x53540602u);
  EXPECT_NE(ReadU32(op + kOpOverlapped), 0u);
  RunArmed(op);  // still running
  EXPECT_EQ(ReadU32(op + kOpState), 1u);
  EXPECT_EQ(ReadU32(op + kOpDelay), 100u);
  EXPECT_EQ(ReadU32(op + kOpStep), rc::kWaitServerEnumerationEntry.kAddress);
  RunArmed(op);  // done
  EXPECT_EQ(ReadU32(op + kOpStep), rc::kConnectToTitleServerEntry.kAddress);
  EXPECT_EQ(ReadU32(op + kOpDescriptor), 0x53540603u);
  RunArmed(op);
  EXPECT_EQ(ReadU32(op + kOpStep), rc::kPollTitleServerConnectEntry.kAddress);
  EXPECT_EQ(ReadU32(op + kOpDescriptor), 0x53540604u);
  RunArmed(op);  // pending
  EXPECT_EQ(ReadU32(op + kOpState), 1u);
  EXPECT_EQ(ReadU32(op + kOpDelay), 100u);
  RunArmed(op);
  EXPECT_EQ(ReadU32(op + kOpState), 5u);
}

TEST_F(OnlineAddressCacheTest, OneServerIsAlwaysChosenAndSeveralStayWithinTheList) {
  script_.servers = 1;
  Request(NewContext(), kNames, kSlots);
  uint32_t op = TakeScheduled();
  PlantU32(op + kOpServers, 0x0A000001);
  RunToEnd(op);
  EXPECT_EQ(script_.translated, std::vector<uint32_t>{0x0A000001});
  // Three servers: the chosen one is one of them.
  script_.servers = 3;
  script_.translated.clear();
  Request(NewContext(), kNames + 0x100, kSlots + 4);
  op = TakeScheduled();
  for (uint32_t i = 0; i < 10; ++i) PlantU32(op + kOpServers + 208 * i, 0x0A000010 + i);
  RunToEnd(op);
  ASSERT_EQ(script_.translated.size(), 1u);
  EXPECT_GE(script_.translated[0], 0x0A000010u);
  EXPECT_LE(script_.translated[0], 0x0A000012u);
  // A count beyond the list's room picks among the ten records only.
  script_.servers = 0xFFFFFFFF;
  script_.translated.clear();
  PlantName(kNames + 0x200, "third");
  Request(NewContext(), kNames + 0x200, kSlots + 8);
  op = TakeScheduled();
  for (uint32_t i = 0; i < 10; ++i) PlantU32(op + kOpServers + 208 * i, 0x0A000020 + i);
  RunToEnd(op);
  ASSERT_EQ(script_.translated.size(), 1u);
  EXPECT_GE(script_.translated[0], 0x0A000020u);
  EXPECT_LE(script_.translated[0], 0x0A000029u);
}

TEST_F(OnlineAddressCacheTest, AConnectedRecordAnswersAtOnceAndAStaleOneIsResolvedAgain) {
  const uint32_t first = Request(NewContext(), kNames, kSlots);
  uint32_t op = TakeScheduled();
  PlantU32(op + kOpServers, 0x0A000001);
  RunToEnd(op);
  ASSERT_EQ(ReadU32(first + kState), kSucceeded);
  const uint32_t record = ReadU32(kSlots);

  // Connected: at once, the slot refers to the cached record, nothing scheduled.
  script_.statuses = {2};
  const uint32_t second = Request(NewContext(), kNames, kSlots + 4);
  EXPECT_EQ(ReadU32(second + kState), kSucceeded);
  EXPECT_EQ(ReadU32(second + kResultCode), 0x00010001u);
  EXPECT_EQ(ReadU32(kSlots + 4), record);
  EXPECT_EQ(ReadU32(core_ + on::connections::kCoreReadyJobs), 0u);
  EXPECT_EQ(script_.status_asked.back(), 0x0A000002u);

  // Lost: the record leaves the cache, a new lookup resolves it again.
  script_.statuses = {3, 2};
  const uint32_t third = Request(NewContext(), kNames, kSlots + 8);
  EXPECT_EQ(ReadU32(third + kState), kInProgress);
  EXPECT_EQ(ReadU32(kSlots + 8), record);  // kept until the lookup fills it
  EXPECT_EQ(rc::ResolvedAddressRecordCount(cache_), 0u);
  EXPECT_EQ(rc::PendingAddressLookupCount(cache_), 1u);
  op = TakeScheduled();
  PlantU32(op + kOpServers, 0x0A000005);
  RunToEnd(op);
  EXPECT_EQ(ReadU32(third + kState), kSucceeded);
  const uint32_t fresh = ReadU32(kSlots + 8);
  EXPECT_NE(fresh, record);
  EXPECT_EQ(ReadU32(fresh + kRecordSecure), 0x0A000006u);
  EXPECT_EQ(rc::ResolvedAddressRecordCount(cache_), 1u);
  // The stale record lives on while two slots hold it.
  EXPECT_EQ(ReadU32(record + kRecordCount), 2u);
}

TEST_F(OnlineAddressCacheTest, ASecondRequestJoinsTheLookupAndAnotherNameIsAnotherLookup) {
  const uint32_t a = Request(NewContext(), kNames, kSlots);
  const uint32_t b = Request(NewContext(), kNames, kSlots + 4);
  EXPECT_EQ(rc::PendingAddressLookupCount(cache_), 1u);
  EXPECT_EQ(on::shared_objects::CountQueuedJobs(core_), 1u);
  const uint32_t other = Request(NewContext(), kNames + 0x100, kSlots + 8);
  EXPECT_EQ(rc::PendingAddressLookupCount(cache_), 2u);
  const uint32_t op = TakeScheduled();
  PlantU32(op + kOpServers, 0x0A000001);
  RunToEnd(op);
  EXPECT_EQ(ReadU32(a + kState), kSucceeded);
  EXPECT_EQ(ReadU32(b + kState), kSucceeded);
  EXPECT_NE(ReadU32(kSlots), 0u);
  EXPECT_EQ(ReadU32(kSlots), ReadU32(kSlots + 4));
  EXPECT_EQ(ReadU32(other + kState), kInProgress);
  EXPECT_EQ(rc::PendingAddressLookupCount(cache_), 1u);
}

TEST_F(OnlineAddressCacheTest, RecordingEndsTheFirstOfTwoEqualLookupsAndAFailureLeavesNoRecord) {
  // Two equal lookups (planted: the cache itself never makes two).
  const uint32_t a = Request(NewContext(), kNames, kSlots);
  const uint32_t second = on::core_runtime::FrameworkNew(16, 0, 0);
  rc::ConstructKeyedNamedMap(second, kKey, kNames);
  const uint32_t b = NewContext();
  ASSERT_TRUE(on::connections::BeginCall(b));
  ASSERT_TRUE(rc::SetMapEntry(second + 8, ReadU32(b + kCallId), kSlots + 4));
  vdk::guest::StackLocal<vdk::be_u32> word;
  *word = second;
  on::collections::ContainerListInsert(cache_ + 8, ReadU32(cache_ + 8), word.address(), 4);
  vdk::guest::StackLocal<on::foundation::FrameworkResult> failure;
  on::foundation::StoreResult(failure.address(), 0x80030077);
  vdk::guest::StackLocal<vdk::be_u32> address;
  *address = 0x0A000009;
  rc::RecordAddressResolution(cache_, failure.address(), address.address(), kKey, kNames);
  EXPECT_EQ(ReadU32(a + kState), kFailed);
  EXPECT_EQ(ReadU32(a + kResultCode), 0x80030077u);
  EXPECT_EQ(ReadU32(b + kState), kInProgress);
  EXPECT_EQ(rc::ResolvedAddressRecordCount(cache_), 0u);
  EXPECT_EQ(rc::PendingAddressLookupCount(cache_), 1u);
  // An outcome nobody waits for only adds its record.
  vdk::guest::StackLocal<on::foundation::FrameworkResult> success;
  on::foundation::StoreResult(success.address(), 0x00010001);
  rc::RecordAddressResolution(cache_, success.address(), address.address(), 7, kNames);
  EXPECT_EQ(rc::ResolvedAddressRecordCount(cache_), 1u);
  EXPECT_EQ(rc::PendingAddressLookupCount(cache_), 1u);
}

TEST_F(OnlineAddressCacheTest, ANullNameMatchesTheEmptyName) {
  PlantName(kNames + 0x300, "");
  PlantU32(kNames + 0x380, 0);  // a string word holding no characters
  const uint32_t a = Request(NewContext(), kNames + 0x300, kSlots);
  const uint32_t b = Request(NewContext(), kNames + 0x380, kSlots + 4);
  EXPECT_EQ(rc::PendingAddressLookupCount(cache_), 1u);
  const uint32_t op = TakeScheduled();
  script_.create = 87;  // an empty filter the double refuses: both waiters fail together
  RunToEnd(op);
  EXPECT_EQ(ReadU32(a + kResultCode), 0x8001000Cu);
  EXPECT_EQ(ReadU32(b + kResultCode), 0x8001000Cu);
}

TEST_F(OnlineAddressCacheTest, AStaleRecordLosingItsLastHolderUnderTheMasterLockIsFreed) {
  // Resolved, then found stale: the new lookup's end replaces the only slot holding it, under
  // the master lock (the lock-order check is on: no cache lock may be taken then).
  Request(NewContext(), kNames, kSlots);
  uint32_t op = TakeScheduled();
  PlantU32(op + kOpServers, 0x0A000001);
  RunToEnd(op);
  const uint32_t stale = ReadU32(kSlots);
  ASSERT_NE(stale, 0u);
  script_.statuses = {3, 2};
  const uint32_t caller = Request(NewContext(), kNames, kSlots);
  EXPECT_EQ(ReadU32(stale + kRecordCount), 1u);  // the slot's only
  op = TakeScheduled();
  PlantU32(op + kOpServers, 0x0A000003);
  RunToEnd(op);
  EXPECT_EQ(ReadU32(caller + kState), kSucceeded);
  EXPECT_NE(ReadU32(kSlots), stale);
  EXPECT_EQ(rc::ResolvedAddressRecordCount(cache_), 1u);
}

TEST_F(OnlineAddressCacheTest, HostileOrMissingArgumentsDoNothing) {
  rc::RequestResolvedAddress(0, NewContext(), kKey, kNames, kSlots);
  rc::RequestResolvedAddress(cache_, 0, kKey, kNames, kSlots);
  const uint32_t caller = NewContext();
  rc::RequestResolvedAddress(cache_, caller, kKey, kNames, 0);
  EXPECT_EQ(ReadU32(caller + kState), 0u);
  EXPECT_EQ(rc::PendingAddressLookupCount(cache_), 0u);
  rc::RecordAddressResolution(0, 0, 0, 0, 0);
}

TEST_F(OnlineAddressCacheTest, ADestroyedOperationWithdrawsItsEnumerationAndClosesItsHandle) {
  Request(NewContext(), kNames, kSlots);
  const uint32_t op = TakeScheduled();
  RunArmed(op);
  const uint32_t overlapped = ReadU32(op + kOpOverlapped);
  ASSERT_NE(overlapped, 0u);
  taken_.clear();
  on::shared_objects::ReleaseJob(op);
  EXPECT_EQ(script_.cancelled, std::vector<uint32_t>{overlapped});
  EXPECT_EQ(script_.closed, std::vector<uint32_t>{0x1234});
}

TEST_F(OnlineAddressCacheTest, TheTitleServiceAddressStepGoesOnWithoutWithOrAfterALookup) {
  // Literal offsets of the operation: want byte +88, record word +92, lookup context +96, the
  // three steps +168, +172, +176 and their descriptor +180.
  const uint32_t op = on::core_runtime::FrameworkNew(184, 0, 0);
  on::core_runtime::TimedOperationInit(op, 0);
  on::connections::ConstructCallContext(op + 96);
  PlantU32(op + 168, 0x82001000);
  PlantU32(op + 172, 0x82002000);
  PlantU32(op + 176, 0x82003000);
  PlantU32(op + 180, 0x53540630);
  PlantU32(op + 92, 0);
  vdk::guest::At<uint8_t>(op + 88) = 0;
  rc::RequestTitleServerAddressStep(op);
  EXPECT_EQ(ReadU32(op + kOpStep), 0x82001000u);
  EXPECT_EQ(ReadU32(op + kOpDescriptor), 0x53540630u);
  vdk::guest::At<uint8_t>(op + 88) = 1;
  PlantU32(op + 92, 0x82790000);
  rc::RequestTitleServerAddressStep(op);
  EXPECT_EQ(ReadU32(op + kOpStep), 0x82002000u);
  EXPECT_EQ(rc::PendingAddressLookupCount(cache_), 0u);
  PlantU32(op + 92, 0);
  rc::RequestTitleServerAddressStep(op);
  EXPECT_EQ(ReadU32(op + kOpStep), 0x82003000u);
  EXPECT_EQ(ReadU32(op + 96 + kState), kInProgress);
  ASSERT_EQ(rc::PendingAddressLookupCount(cache_), 1u);
  const uint32_t connect = TakeScheduled();
  EXPECT_EQ(ReadU32(connect + kOpKey), 0x555307EFu);
  EXPECT_EQ(vdk::guest::ReadString(ReadU32(connect + kOpFilter), 64), "brisko-hd-title");
  PlantU32(connect + kOpServers, 0x0A000001);
  RunToEnd(connect);
  EXPECT_EQ(ReadU32(op + 96 + kState), kSucceeded);
  EXPECT_NE(ReadU32(op + 92), 0u);
  on::call_handlers::ExchangeCountedRef(op + 92);
  on::connections::DestroyCallContext(op + 96);
  on::core_runtime::FrameworkDelete(op);
}

TEST_F(OnlineAddressCacheTest, TakingTheCacheDownFreesWhatNobodyHolds) {
  vdk::guest::StackLocal<on::foundation::FrameworkResult> success;
  on::foundation::StoreResult(success.address(), 0x00010001);
  vdk::guest::StackLocal<vdk::be_u32> address;
  *address = 0x0A000001;
  rc::RecordAddressResolution(cache_, success.address(), address.address(), kKey, kNames);
  Request(NewContext(), kNames, kSlots);  // answered from the record: the slot holds it
  const uint32_t held = ReadU32(kSlots);
  ASSERT_NE(held, 0u);
  EXPECT_EQ(ReadU32(held + kRecordCount), 2u);
  Request(NewContext(), kNames + 0x100, kSlots + 4);  // a pending lookup
  TakeScheduled();
  rc::DestroyGlobalAddressCache();
  EXPECT_EQ(ReadU32(held + kRecordCount), 1u);  // the slot's reference only
  cache_ = rc::GlobalAddressCache();
  EXPECT_EQ(rc::ResolvedAddressRecordCount(cache_), 0u);
  EXPECT_EQ(rc::PendingAddressLookupCount(cache_), 0u);
}

TEST_F(OnlineAddressCacheTest, TakingTheCacheDownEndsItsWaitersAndStopsItsConnect) {
  // Two waiters of one lookup; its connect operation has translated and connected (the server
  // 0x0A000001 as 0x0A000002) and waits to poll the connection when the cache goes.
  const uint32_t first = Request(NewContext(), kNames, kSlots);
  const uint32_t second = Request(NewContext(), kNames, kSlots + 4);
  const uint32_t op = TakeScheduled();
  ASSERT_NE(op, 0u);
  PlantU32(op + kOpServers, 0x0A000001);
  for (int i = 0; i < 3; ++i) RunArmed(op);
  ASSERT_EQ(ReadU32(op + kOpSecure), 0x0A000002u);
  ASSERT_EQ(ReadU32(op + kOpStep), rc::kPollTitleServerConnectEntry.kAddress);
  rc::DestroyGlobalAddressCache();
  // The waiters end Failed with the default failure and an empty word.
  for (const uint32_t caller : {first, second}) {
    EXPECT_EQ(ReadU32(caller + kState), kFailed);
    EXPECT_EQ(ReadU32(caller + kResultCode), 0x80010001u);
  }
  EXPECT_EQ(ReadU32(kSlots), 0u);
  EXPECT_EQ(ReadU32(kSlots + 4), 0u);
  // The operation is stopped and its secure address given back.
  EXPECT_EQ(ReadU32(op + kOpState), 5u);
  EXPECT_EQ(ReadU32(op + kOpSecure), 0u);
  EXPECT_EQ(script_.unregistered, std::vector<uint32_t>{0x0A000002});
  // Its end, should a step of it still run, records into no cache.
  RunArmed(op);
  rc::FinishAddressResolution(op, OkResult());
  cache_ = rc::GlobalAddressCache();
  EXPECT_EQ(rc::ResolvedAddressRecordCount(cache_), 0u);
  EXPECT_EQ(rc::PendingAddressLookupCount(cache_), 0u);
  // A new lookup after the exit is served by the new cache as usual.
  const uint32_t again = Request(NewContext(), kNames, kSlots);
  EXPECT_EQ(ReadU32(again + kState), kInProgress);
  EXPECT_EQ(rc::PendingAddressLookupCount(cache_), 1u);
  const uint32_t next = TakeScheduled();
  ASSERT_NE(next, 0u);
  PlantU32(next + kOpServers, 0x0A000001);
  RunToEnd(next);
  EXPECT_EQ(ReadU32(again + kState), kSucceeded);
  EXPECT_EQ(rc::ResolvedAddressRecordCount(cache_), 1u);
}

TEST_F(OnlineAddressCacheTest, AStoppedConnectsLateEndGivesBackWhatItMadeAndStaysFinished) {
  // The cache goes before the operation has translated anything; a step of it that still ran
  // afterwards made the secure address 0x0A000003 and set it running again.
  Request(NewContext(), kNames, kSlots);
  const uint32_t op = TakeScheduled();
  ASSERT_NE(op, 0u);
  rc::DestroyGlobalAddressCache();
  EXPECT_EQ(ReadU32(op + kOpState), 5u);
  EXPECT_TRUE(script_.unregistered.empty());
  PlantU32(op + kOpSecure, 0x0A000003);
  PlantU32(op + kOpState, 1);
  // Its successful end records nothing, gives the address back and leaves it finished.
  rc::FinishAddressResolution(op, OkResult());
  EXPECT_EQ(script_.unregistered, std::vector<uint32_t>{0x0A000003});
  EXPECT_EQ(ReadU32(op + kOpSecure), 0u);
  EXPECT_EQ(ReadU32(op + kOpState), 5u);
  cache_ = rc::GlobalAddressCache();
  EXPECT_EQ(rc::ResolvedAddressRecordCount(cache_), 0u);
  EXPECT_EQ(rc::PendingAddressLookupCount(cache_), 0u);
}

}  // namespace address_cache_test

namespace address_cache_runtime_test {

namespace on = tavo::online;
namespace rc = tavo::online::remote_calls;

constexpr uint32_t kName = 0x82781000;
constexpr uint32_t kSlot = 0x82781400;

// The chain against the runtime's stand-ins: the title servers the setting lists.
class OnlineTitleServerRuntimeTest : public OnlineCallsTest, protected CallFields {
 protected:
  void SetUp() override {
    OnlineCallsTest::SetUp();
    saved_ = vdk::cvar::Library().net_title_servers.Get();
    ASSERT_EQ(vdk::net::NetDll_XNetStartup(1, 0), 0);
    for (size_t i = 0; i < 8; ++i) vdk::guest::At<uint8_t>(kName + 16 + i) = "servers"[i];
    on::strings::StringFromCString(kName, kName + 16);
    PlantU32(kSlot, 0);
  }
  void TearDown() override {
    on::call_handlers::ExchangeCountedRef(kSlot);
    for (const uint32_t op : taken_) on::shared_objects::ReleaseJob(op);
    rc::DestroyGlobalAddressCache();
    vdk::system::DropPendingRequests();
    vdk::net::NetDll_XNetCleanup(1);
    vdk::cvar::Library().net_title_servers.Set(saved_);
    OnlineCallsTest::TearDown();
  }
  // Requests the address and runs the scheduled operation to its end, crossing a system frame
  // whenever the enumeration is still running. The caller.
  uint32_t Resolve() {
    const uint32_t caller = NewContext();
    rc::RequestResolvedAddress(rc::GlobalAddressCache(), caller, 0x555307EF, kName, kSlot);
    const uint32_t op = ReadU32(core_ + on::connections::kCoreReadyJobs);
    EXPECT_NE(op, 0u);
    if (op == 0) return caller;
    on::shared_objects::AddJobReference(op);
    EXPECT_TRUE(on::shared_objects::CancelJob(core_, op));
    taken_.push_back(op);
    for (int i = 0; i < 12 && ReadU32(op + 28) != 5; ++i) {
      vdk::guest::Call<void(uint32_t)>(ReadU32(op + 68), op);
      vdk::system::AdvanceSystemFrame();
    }
    EXPECT_EQ(ReadU32(op + 28), 5u);
    return caller;
  }

  std::string saved_;
  std::vector<uint32_t> taken_;
};

TEST_F(OnlineTitleServerRuntimeTest, NoServerListedEndsWithNoUsableServer) {
  vdk::cvar::Library().net_title_servers.Set("");
  const uint32_t caller = Resolve();
  EXPECT_EQ(ReadU32(caller + kState), kFailed);
  EXPECT_EQ(ReadU32(caller + kResultCode), 0x80030077u);
  EXPECT_EQ(ReadU32(kSlot), 0u);
}

TEST_F(OnlineTitleServerRuntimeTest, AListedLoopbackServerIsResolvedAndCached) {
  vdk::cvar::Library().net_title_servers.Set("127.0.0.1=servers;10.9.9.9=others");
  const uint32_t caller = Resolve();
  EXPECT_EQ(ReadU32(caller + kState), kSucceeded);
  const uint32_t record = ReadU32(kSlot);
  ASSERT_NE(record, 0u);
  EXPECT_EQ(ReadU32(record + 8), 0x7F000001u);
  // Asked again: answered from the cache at once.
  const uint32_t again = NewContext();
  rc::RequestResolvedAddress(rc::GlobalAddressCache(), again, 0x555307EF, kName, kSlot);
  EXPECT_EQ(ReadU32(again + kState), kSucceeded);
  EXPECT_EQ(ReadU32(core_ + on::connections::kCoreReadyJobs), 0u);
}

TEST_F(OnlineTitleServerRuntimeTest, ANameOf200CharactersCannotStartTheEnumeration) {
  vdk::cvar::Library().net_title_servers.Set("127.0.0.1");
  const std::string long_name(200, 'n');
  for (size_t i = 0; i <= long_name.size(); ++i)
    vdk::guest::At<uint8_t>(kName + 16 + static_cast<uint32_t>(i)) =
        i < long_name.size() ? 'n' : 0;
  on::strings::StringFromCString(kName, kName + 16);
  const uint32_t caller = Resolve();
  EXPECT_EQ(ReadU32(caller + kResultCode), 0x8001000Cu);
}

}  // namespace address_cache_runtime_test

namespace address_cache_test {

TEST_F(OnlineAddressCacheTest, AWaiterAskingAgainFromItsCallbackStartsAFreshLookup) {
  const uint32_t caller = NewContext();
  const uint32_t again = NewContext();
  // The first caller's completion asks for the same address again at once.
  RegisterDouble<void(uint32_t, uint32_t)>(rc::kTitleServerMethods.Address(60),
                                           [this, again](uint32_t, uint32_t) {
                                             rc::RequestResolvedAddress(cache_, again, kKey,
                                                                        kNames, kSlots + 4);
                                           });
  Request(caller, kNames, kSlots);
  PlantU32(kSlots + 28, 0);
  tavo::online::shared_objects::AddCompletionCallback(caller, rc::kTitleServerMethods.Address(60),
                                                      kSlots + 28, true);
  const uint32_t op = TakeScheduled();
  script_.connect = 10051;  // this lookup fails
  PlantU32(op + kOpServers, 0x0A000001);
  RunToEnd(op);
  EXPECT_EQ(ReadU32(caller + kState), kFailed);
  // The second request did not join the lookup that had just ended: it has one of its own.
  EXPECT_EQ(ReadU32(again + kState), kInProgress);
  EXPECT_EQ(rc::PendingAddressLookupCount(cache_), 1u);
  script_.connect = 0;
  const uint32_t fresh = TakeScheduled();
  PlantU32(fresh + kOpServers, 0x0A000001);
  RunToEnd(fresh);
  EXPECT_EQ(ReadU32(again + kState), kSucceeded);
}

}  // namespace address_cache_test

namespace address_cache_test {

TEST_F(OnlineAddressCacheTest, NoStorageForTheLookupEndsTheCallerFailed8001000D) {
  // Objects are refused; container nodes (the call's registration) are served.
  RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      rc::kTitleServerMethods.Address(61),
      [](uint32_t total, uint32_t, uint32_t, uint32_t, uint32_t category) {
        return category == 3 ? 0u : vdk::crt::Malloc(total);
      });
  const uint32_t caller = NewContext();
  on::core_runtime::SetFrameworkAllocHook(rc::kTitleServerMethods.Address(61));
  Request(caller, kNames, kSlots);
  on::core_runtime::SetFrameworkAllocHook(0);
  EXPECT_EQ(ReadU32(caller + kState), kFailed);
  EXPECT_EQ(ReadU32(caller + kResultCode), 0x8001000Du);
  EXPECT_EQ(rc::PendingAddressLookupCount(cache_), 0u);
  EXPECT_EQ(on::shared_objects::CountQueuedJobs(core_), 0u);
}

}  // namespace address_cache_test

namespace address_cache_test {

TEST_F(OnlineAddressCacheTest, TheSchedulerRunsTheChainThroughTheClassStep) {
  const uint32_t caller = Request(NewContext(), kNames, kSlots);
  // The first record's address is whatever the operation's list holds: answered by the script.
  for (int pass = 0; pass < 50 && ReadU32(caller + kState) == kInProgress; ++pass)
    on::connections::RunScheduler(core_, -1, 0);
  EXPECT_EQ(ReadU32(caller + kState), kSucceeded);
  EXPECT_NE(ReadU32(kSlots), 0u);
  EXPECT_EQ(on::shared_objects::CountQueuedJobs(core_), 0u);
}

}  // namespace address_cache_test

namespace address_cache_test {

// A counter that stands still at a value the test sets, a million ticks a second: the
// microsecond clock reads that value.
class StillCounter final : public on::foundation::PerformanceCounterSource {
 public:
  uint64_t Counter() const override { return value; }
  uint64_t Frequency() const override { return 1000000; }
  uint64_t value = 0;
};

TEST_F(OnlineAddressCacheTest, ACountAboveTheListsRoomNeverPicksPastItsTenRecords) {
  // Eleven servers reported: whatever the clock, the pick is one of the ten records held.
  StillCounter counter;
  on::foundation::SetPerformanceCounterSource(&counter);
  script_.servers = 11;
  std::vector<bool> seen(10, false);
  for (uint64_t seed = 0; seed < 200; ++seed) {
    counter.value = seed * 7919;
    script_.translated.clear();
    script_.connect = 10051;  // each lookup fails, so the next one enumerates again
    Request(NewContext(), kNames, kSlots);
    const uint32_t op = TakeScheduled();
    ASSERT_NE(op, 0u);
    for (uint32_t i = 0; i < 10; ++i) PlantU32(op + kOpServers + 208 * i, 0x0A000030 + i);
    RunToEnd(op);
    ASSERT_EQ(script_.translated.size(), 1u);
    const uint32_t chosen = script_.translated[0];
    ASSERT_GE(chosen, 0x0A000030u) << seed;
    ASSERT_LE(chosen, 0x0A000039u) << seed;
    seen[chosen - 0x0A000030] = true;
  }
  on::foundation::SetPerformanceCounterSource(nullptr);
  // The pick depends on the clock: more than one record is chosen over the seeds.
  EXPECT_GT(std::count(seen.begin(), seen.end(), true), 1);
}

TEST_F(OnlineAddressCacheTest, ARecordTheListCannotTakeStillReachesTheWaiters) {
  const uint32_t caller = Request(NewContext(), kNames, kSlots);
  // The resolved list (its size word at +4) planted full: it refuses the new record.
  PlantU32(cache_ + 4, 0xFFFFFFFF);
  vdk::guest::StackLocal<on::foundation::FrameworkResult> success;
  on::foundation::StoreResult(success.address(), 0x00010001);
  vdk::guest::StackLocal<vdk::be_u32> address;
  *address = 0x0A000007;
  rc::RecordAddressResolution(cache_, success.address(), address.address(), kKey, kNames);
  EXPECT_EQ(ReadU32(cache_ + 4), 0xFFFFFFFFu);  // nothing listed
  PlantU32(cache_ + 4, 0);
  EXPECT_EQ(rc::PendingAddressLookupCount(cache_), 0u);
  EXPECT_EQ(ReadU32(caller + kState), kSucceeded);
  const uint32_t record = ReadU32(kSlots);
  ASSERT_NE(record, 0u);
  EXPECT_EQ(ReadU32(record + kRecordCount), 1u);  // the slot's only
  EXPECT_EQ(ReadU32(record + kRecordSecure), 0x0A000007u);
  EXPECT_EQ(ReadU32(record + kRecordKey), kKey);
  // Not taken apart: its name (+12) is still its copy.
  ASSERT_NE(ReadU32(record + 12), 0u);
  EXPECT_EQ(vdk::guest::ReadString(ReadU32(record + 12), 16), "servers");
}

TEST_F(OnlineAddressCacheTest, ACallerGoneBeforeTheOutcomeIsLeftAlone) {
  const uint32_t caller = Request(NewContext(), kNames, kSlots);
  const uint32_t op = TakeScheduled();
  on::connections::DestroyCallContext(caller);
  PlantU32(caller + kState, 0x77);
  PlantU32(kSlots, 0);
  PlantU32(op + kOpServers, 0x0A000001);
  RunToEnd(op);
  EXPECT_EQ(ReadU32(caller + kState), 0x77u);
  EXPECT_EQ(ReadU32(kSlots), 0u);
  EXPECT_EQ(rc::PendingAddressLookupCount(cache_), 0u);
  // The outcome is kept for the next caller.
  EXPECT_EQ(rc::ResolvedAddressRecordCount(cache_), 1u);
}

TEST_F(OnlineAddressCacheTest, EveryObjectALookupMakesGoesBackByTheEnd) {
  // Objects made while the hooks are in place are counted as they come and go.
  static int live = 0;
  live = 0;
  RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      rc::kTitleServerMethods.Address(57),
      [](uint32_t total, uint32_t, uint32_t, uint32_t, uint32_t category) {
        if (category == 3) ++live;
        return vdk::crt::Malloc(total);
      });
  RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
      rc::kTitleServerMethods.Address(58), [](uint32_t block, uint32_t, uint32_t category) {
        if (category == 3) --live;
        vdk::crt::Free(block);
      });
  const uint32_t callers[2] = {NewContext(), NewContext()};
  on::core_runtime::SetFrameworkAllocHook(rc::kTitleServerMethods.Address(57));
  on::core_runtime::SetFrameworkReleaseHook(rc::kTitleServerMethods.Address(58));
  for (const int32_t connect : {0, 10051}) {  // one success, one failure
    script_.connect = connect;
    Request(callers[connect == 0 ? 0 : 1], kNames + (connect == 0 ? 0 : 0x100),
            kSlots + (connect == 0 ? 0 : 4));
    const uint32_t op = TakeScheduled();
    PlantU32(op + kOpServers, 0x0A000001);
    RunToEnd(op);
  }
  EXPECT_GT(live, 0);  // the resolved record, the operations
  for (const uint32_t op : taken_) on::shared_objects::ReleaseJob(op);
  taken_.clear();
  on::call_handlers::ExchangeCountedRef(kSlots);
  rc::DestroyGlobalAddressCache();
  on::core_runtime::SetFrameworkAllocHook(0);
  on::core_runtime::SetFrameworkReleaseHook(0);
  EXPECT_EQ(live, 0);
}

}  // namespace address_cache_test

namespace address_cache_test {

TEST_F(OnlineAddressCacheTest, ForgedListWordsOutsideMemoryAreSteppedOver) {
  // Words naming nothing in guest memory planted in both lists (resolved at +0, pending at +8).
  vdk::guest::StackLocal<vdk::be_u32> word;
  for (const uint32_t list : {cache_, cache_ + 8}) {
    for (const uint32_t forged : {0xFFFFFFF0u, 0u}) {
      *word = forged;
      ASSERT_NE(on::collections::ContainerListInsert(list, ReadU32(list), word.address(), 4), 0u);
    }
  }
  const uint32_t caller = Request(NewContext(), kNames, kSlots);
  EXPECT_EQ(ReadU32(caller + kState), kInProgress);
  EXPECT_EQ(rc::PendingAddressLookupCount(cache_), 3u);
  const uint32_t op = TakeScheduled();
  PlantU32(op + kOpServers, 0x0A000001);
  RunToEnd(op);
  EXPECT_EQ(ReadU32(caller + kState), kSucceeded);
  EXPECT_EQ(rc::PendingAddressLookupCount(cache_), 2u);
  EXPECT_EQ(rc::ResolvedAddressRecordCount(cache_), 3u);
  // Taking the cache down passes over them too.
  rc::DestroyGlobalAddressCache();
  cache_ = rc::GlobalAddressCache();
}

}  // namespace address_cache_test
