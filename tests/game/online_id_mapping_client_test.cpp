// The id-mapping client and its connect procedure on one framework instance, with doubles of the
// server session (lookup, login, attach: the event session's fixture) on the driven clock: the
// object's fields, the direct and the looked-up connect, their failures, a second start, the
// dotted address text, the idle waiter, the requests' refusals, the disconnect and a client
// destroyed while its connect task is still scheduled.
#include <cstdint>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "game/online_client_calls_and_texts.h"
#include "game/online_event_session_fixture.h"
#include "game/online_guest_threads.h"
#include "online/client_proxies/calls/client_call.h"
#include "online/call_handlers/calls/call_state_operations.h"
#include "online/call_handlers/utilities/counted_references.h"
#include "online/connections/calls/call_context.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/sockets/network_settings.h"
#include "online/protocol_types/event_session/event_session.h"
#include "online/protocol_types/event_session/event_session_settings.h"
#include "online/protocol_types/id_mapping/id_mapping_client.h"
#include "online/protocol_types/id_mapping/id_mapping_containers.h"
#include "online/protocol_types/id_mapping/id_server_connect.h"
#include "online/protocol_types/event_session/server_session.h"
#include "online/serialisation/instances/per_instance_values.h"
#include "online/strings/registries/framework_registries.h"
#include "online/strings/text/framework_string.h"

namespace id_mapping_client_test {

namespace on = tavo::online;
namespace cp = tavo::online::client_proxies;
namespace pt = tavo::online::protocol_types;
namespace rt = tavo::online::core_runtime;
namespace conn = tavo::online::connections;

// Literal offsets: the client's fields, an operation's state (+28, 5 finished) and a call's
// state (+12) and result code (+36).
constexpr uint32_t kSessionLink = 4, kShortSetting = 8, kServerSession = 12,
                   kCurrentOperation = 16, kConnectTask = 20, kIdleWaiter = 24,
                   kProtocolTarget = 28, kIdProxy = 32;
constexpr uint32_t kOperationState = 28, kFinished = 5;
constexpr uint32_t kCallState = 12, kCallCode = 36;
constexpr uint32_t kIdle = 0, kInProgress = 1, kSucceeded = 2, kFailed = 3, kCancelled = 4;
constexpr uint32_t kClientSize = 40, kCallSize = 96;
// The protocol target's attachment words (+8 the record, +12 the attached byte).
constexpr uint32_t kAttachment = 8, kAttached = 12;
constexpr uint32_t kFakeOperation = 0x82790000;

class OnlineIdMappingClientTest : public OnlineEventSessionFixture {
 protected:
  void SetUp() override {
    OnlineEventSessionFixture::SetUp();
    attach_ = [](EventSessionDoubles*, uint32_t target, uint32_t record) {
      return pt::DefaultAttachExtension(0, target, record);
    };
    client_ = rt::FrameworkNew(kClientSize, 0, 0);
    pt::ConstructIdMappingClient(client_);
  }

  void TearDown() override {
    if (client_ != 0) pt::DeleteIdMappingClient(client_, 1);
    owned_.Release();
    pt::SetUseServerLookup(0);
    pt::RemoveConfigurationText(pt::kIdServerKey);
    pt::SetConfigurationAvailable(true);
    OnlineEventSessionFixture::TearDown();
  }

  uint32_t NewCall() { return owned_.NewCall(); }
  uint32_t Text(const std::string& text) { return owned_.Text(text); }

  bool Connect(uint32_t call, const std::string& host, uint32_t lookup_id = 0) {
    return pt::StartIdServerConnect(client_, call, 0x0009000000000042ull, Text("player-one"),
                                    lookup_id, 3074, Text(host));
  }

  uint32_t Field(uint32_t offset) { return ReadU32(client_ + offset); }

  uint32_t client_ = 0;
  OnlineClientCallsAndTexts owned_;
};

TEST_F(OnlineIdMappingClientTest, ABuiltClientIsEmptyAndTakesTheInstanceSetting) {
  for (const uint32_t offset : {kSessionLink, kServerSession, kCurrentOperation, kConnectTask,
                                kIdleWaiter, kProtocolTarget, kIdProxy})
    EXPECT_EQ(Field(offset), 0u) << offset;
  const uint32_t setting = on::serialisation::GetInstanceShortSetting() & 0xFFFF;
  EXPECT_EQ(ReadU16(client_ + kShortSetting), setting);
  EXPECT_FALSE(pt::IsConnectTaskRunning(client_));
  EXPECT_FALSE(pt::IsIdleWaiterRunning(client_));
  // With the framework switch on, one more (16-bit), and the framework's named value set to 1.
  constexpr uint32_t kEntry = 0x82790300;  // a named value of the framework's registry
  PlantString(kTexts, "event_reporting");
  on::strings::NamedValueInit(kEntry, kTexts, 0);
  on::foundation::SetSwitchByte1(1);
  const uint32_t other = rt::FrameworkNew(kClientSize, 0, 0);
  pt::ConstructIdMappingClient(other);
  EXPECT_EQ(ReadU16(other + kShortSetting), (setting + 1) & 0xFFFF);
  EXPECT_EQ(ReadU32(kEntry + 12), 1u);
  on::strings::NamedValueDestroy(kEntry);
  on::foundation::SetSwitchByte1(0);
  pt::DeleteIdMappingClient(other, 1);
}

TEST_F(OnlineIdMappingClientTest, ADirectConnectLogsInToTheDottedHostAndBuildsTheTarget) {
  const uint32_t call = NewCall();
  ASSERT_TRUE(Connect(call, "10.0.0.5"));
  EXPECT_EQ(ReadU32(call + kCallState), kInProgress);
  EXPECT_TRUE(pt::IsConnectTaskRunning(client_));
  EXPECT_TRUE(pt::IsOperationRunning(client_));
  // The login was started by the task's constructor: the caller's name, the host, the port.
  EXPECT_EQ(logins_, 1u);
  EXPECT_EQ(lookups_, 0u);
  EXPECT_EQ(login_name_, "player-one");
  EXPECT_EQ(login_address_, "10.0.0.5");
  EXPECT_EQ(login_port_, 3074u);
  Tick(0);
  EXPECT_EQ(ReadU32(call + kCallState), kSucceeded);
  EXPECT_EQ(ReadU32(call + kCallCode), 0x00010001u);
  EXPECT_EQ(Field(kSessionLink), kSessionRecord);
  const uint32_t target = Field(kProtocolTarget);
  ASSERT_NE(target, 0u);
  EXPECT_EQ(attaches_, 1u);
  EXPECT_EQ(ReadU32(target + kAttachment), kSessionRecord);
  EXPECT_EQ(ReadU8(target + kAttached), 1u);
  EXPECT_FALSE(pt::IsConnectTaskRunning(client_));
  EXPECT_FALSE(pt::IsOperationRunning(client_));
  EXPECT_EQ(ReadU32(Field(kConnectTask) + kOperationState), kFinished);
}

TEST_F(OnlineIdMappingClientTest, ALookedUpServerIsReachedByItsDottedAddress) {
  pt::SetUseServerLookup(1);
  const uint32_t call = NewCall();
  ASSERT_TRUE(Connect(call, "ids.test", 7));
  EXPECT_EQ(lookups_, 0u);  // the lookup is the task's first step
  Tick(0);
  EXPECT_EQ(lookups_, 1u);
  EXPECT_EQ(looked_up_id_, 7u);
  EXPECT_EQ(looked_up_name_, "ids.test");
  for (int i = 0; i < 4 && ReadU32(call + kCallState) == kInProgress; ++i) Tick(100);
  EXPECT_EQ(logins_, 1u);
  EXPECT_EQ(login_address_, "10.0.0.5");
  EXPECT_EQ(ReadU32(call + kCallState), kSucceeded);
  EXPECT_EQ(Field(kSessionLink), kSessionRecord);
  EXPECT_NE(Field(kProtocolTarget), 0u);
}

TEST_F(OnlineIdMappingClientTest, TheServerSessionTakesTheClientSettingOnBothPaths) {
  // The server session's 16-bit value (+4) is the client's setting whether the login or the
  // lookup made the session.
  constexpr uint32_t kSessionShortValue = 4;
  for (const bool lookup : {false, true}) {
    SCOPED_TRACE(lookup ? "looked up" : "direct");
    pt::SetUseServerLookup(lookup ? 1 : 0);
    uint32_t client = rt::FrameworkNew(kClientSize, 0, 0);
    pt::ConstructIdMappingClient(client);
    PlantU16(client + kShortSetting, 0x1234);
    std::swap(client, client_);
    const uint32_t call = NewCall();
    ASSERT_TRUE(Connect(call, lookup ? "ids.test" : "10.0.0.5", 7));
    for (int i = 0; i < 4 && ReadU32(call + kCallState) == kInProgress; ++i) Tick(100);
    EXPECT_EQ(ReadU32(call + kCallState), kSucceeded);
    const uint32_t session = Field(kServerSession);
    ASSERT_NE(session, 0u);
    EXPECT_EQ(ReadU16(session + kSessionShortValue), 0x1234u);
    std::swap(client, client_);
    pt::DeleteIdMappingClient(client, 1);
  }
}

TEST_F(OnlineIdMappingClientTest, AFailedLookupOrLoginFailsTheCallAndBuildsNothing) {
  struct Case {
    const char* name;
    bool lookup;
    bool lookup_ok;
    bool login_starts;
    bool login_ok;
    uint32_t record;  // the session record a succeeded login gives
    bool started;
    uint32_t logins;
  };
  const Case cases[] = {
      {"lookup fails", true, false, true, true, kSessionRecord, true, 0},
      {"login does not start", false, true, false, true, kSessionRecord, false, 1},
      {"login fails", false, true, true, false, kSessionRecord, true, 1},
      {"looked up, login fails", true, true, true, false, kSessionRecord, true, 1},
      {"login succeeds without a record", false, true, true, true, 0, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pt::SetUseServerLookup(c.lookup ? 1 : 0);
    lookup_ok_ = c.lookup_ok;
    login_starts_ = c.login_starts;
    login_ok_ = c.login_ok;
    session_record_ = c.record;
    logins_ = 0;
    const uint32_t call = NewCall();
    EXPECT_EQ(Connect(call, c.lookup ? "ids.test" : "10.0.0.5", 7), c.started);
    for (int i = 0; i < 4 && ReadU32(call + kCallState) == kInProgress; ++i) Tick(100);
    EXPECT_EQ(ReadU32(call + kCallState), kFailed);
    EXPECT_EQ(ReadU32(call + kCallCode), 0x80010001u);
    EXPECT_EQ(logins_, c.logins);
    EXPECT_EQ(Field(kSessionLink), 0u);
    EXPECT_EQ(Field(kProtocolTarget), 0u);
    EXPECT_FALSE(pt::IsConnectTaskRunning(client_));
  }
}

TEST_F(OnlineIdMappingClientTest, TheConfiguredServerIsReachedByItsAddressOrItsParameters) {
  struct Case {
    const char* name;
    bool available;
    const char* text;  // nullptr: no text under the key
    bool lookup;
    bool started;
    const char* login_address;
    uint32_t lookup_id;
  };
  // A configured text is read up to 255 characters: one of 255 is used, one of 256 refused.
  const std::string prefix = "udp://address=10.0.0.5;port=3074;host=";
  const std::string longest = prefix + std::string(255 - prefix.size(), 'h');
  const std::string too_long = longest + "h";
  const Case cases[] = {
      {"255 characters", true, longest.c_str(), false, true, "10.0.0.5", 0},
      {"256 characters", true, too_long.c_str(), false, false, "", 0},
      {"no store", false, "udp://address=10.0.0.5;port=3074", false, false, "", 0},
      {"no text", true, nullptr, false, false, "", 0},
      {"no address", true, "udp://a", false, false, "", 0},
      {"dotted", true, "udp://address=10.0.0.5;port=3074;host=ids.test;lookupid=7", false, true,
       "10.0.0.5", 0},
      {"looked up", true, "udp://address=10.0.0.9;port=3074;host=ids.test;lookupid=7", true, true,
       "10.0.0.5", 7},
      {"no lookup number", true, "udp://address=10.0.0.9;port=3074;host=ids.test;lookupid=x",
       true, true, "10.0.0.5", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pt::SetConfigurationAvailable(c.available);
    if (c.text != nullptr)
      pt::SetConfigurationText(pt::kIdServerKey, c.text);
    else
      pt::RemoveConfigurationText(pt::kIdServerKey);
    pt::SetUseServerLookup(c.lookup ? 1 : 0);
    lookups_ = 0;
    logins_ = 0;
    login_address_.clear();
    looked_up_id_ = 99;
    const uint32_t call = NewCall();
    EXPECT_EQ(pt::StartIdServerConnectFromConfiguration(client_, call, 1, Text("player-one")),
              c.started);
    if (!c.started) {
      EXPECT_EQ(ReadU32(call + kCallState), kIdle);
      continue;
    }
    for (int i = 0; i < 4 && ReadU32(call + kCallState) == kInProgress; ++i) Tick(100);
    EXPECT_EQ(ReadU32(call + kCallState), kSucceeded);
    EXPECT_EQ(login_address_, c.login_address);
    EXPECT_EQ(login_port_, 3074u);
    EXPECT_EQ(lookups_, c.lookup ? 1u : 0u);
    if (c.lookup) {
      EXPECT_EQ(looked_up_name_, "ids.test");
      EXPECT_EQ(looked_up_id_, c.lookup_id);
    }
  }
}

TEST_F(OnlineIdMappingClientTest, ASecondStartWaitsForTheFirstTaskAndThenReplacesIt) {
  const uint32_t first = NewCall();
  ASSERT_TRUE(Connect(first, "10.0.0.5"));
  const uint32_t task = Field(kConnectTask);
  const uint32_t second = NewCall();
  EXPECT_FALSE(Connect(second, "10.0.0.6"));
  EXPECT_EQ(ReadU32(second + kCallState), kIdle);
  EXPECT_EQ(Field(kConnectTask), task);
  Tick(0);
  ASSERT_EQ(ReadU32(first + kCallState), kSucceeded);
  EXPECT_TRUE(Connect(second, "10.0.0.6"));
  EXPECT_NE(Field(kConnectTask), 0u);
  EXPECT_EQ(login_address_, "10.0.0.6");
  Tick(0);
  EXPECT_EQ(ReadU32(second + kCallState), kSucceeded);
}

TEST_F(OnlineIdMappingClientTest, TheDottedTextOfAnAddressHasAtMostFifteenCharacters) {
  const uint32_t out = rt::FrameworkNew(16, 0, 0);
  struct Case {
    uint32_t address;
    const char* text;
  };
  for (const Case& c : {Case{0x0A000001, "10.0.0.1"}, Case{0xFFFFFFFF, "255.255.255.255"},
                        Case{0, "0.0.0.0"}, Case{0xC0A80114, "192.168.1.20"}}) {
    for (uint32_t i = 0; i < 16; ++i) PlantU8(out + i, 0xEE);
    pt::FormatDottedAddress(out, c.address);
    EXPECT_EQ(ReadString(out), c.text);
    EXPECT_EQ(ReadU8(out + 15), 0u);
  }
  rt::FrameworkDelete(out);
}

TEST_F(OnlineIdMappingClientTest, TheIdleWaiterEndsItsCallOnceTheCurrentOperationHasFinished) {
  // No current operation: the call ends at the waiter's first step.
  const uint32_t at_once = NewCall();
  pt::AwaitIdClientIdle(client_, at_once);
  EXPECT_EQ(ReadU32(at_once + kCallState), kInProgress);
  EXPECT_TRUE(pt::IsIdleWaiterRunning(client_));
  Tick(0);
  EXPECT_EQ(ReadU32(at_once + kCallState), kSucceeded);
  EXPECT_EQ(ReadU32(at_once + kCallCode), 0x00010001u);
  EXPECT_FALSE(pt::IsIdleWaiterRunning(client_));
  // A running operation: polled every 100 ms until it has finished.
  PlantU32(kFakeOperation + kOperationState, 1);
  PlantU32(client_ + kCurrentOperation, kFakeOperation);
  const uint32_t later = NewCall();
  pt::AwaitIdClientIdle(client_, later);
  const uint32_t waiter = Field(kIdleWaiter);
  for (int i = 0; i < 3; ++i) Tick(100);
  EXPECT_EQ(ReadU32(later + kCallState), kInProgress);
  // A second wait while the first polls makes no second waiter; nothing would end its call, so
  // it fails at once (0x80010001) instead of staying in progress for ever.
  const uint32_t second = NewCall();
  pt::AwaitIdClientIdle(client_, second);
  EXPECT_EQ(Field(kIdleWaiter), waiter);
  EXPECT_EQ(ReadU32(second + kCallState), kFailed);
  EXPECT_EQ(ReadU32(second + kCallCode), 0x80010001u);
  PlantU32(kFakeOperation + kOperationState, kFinished);
  Tick(100);
  EXPECT_EQ(ReadU32(later + kCallState), kSucceeded);
  EXPECT_EQ(ReadU32(second + kCallState), kFailed);
  PlantU32(client_ + kCurrentOperation, 0);
}

TEST_F(OnlineIdMappingClientTest, AWaiterWhoseCallWasCancelledFinishesWithoutTouchingIt) {
  PlantU32(kFakeOperation + kOperationState, 1);
  PlantU32(client_ + kCurrentOperation, kFakeOperation);
  const uint32_t call = NewCall();
  pt::AwaitIdClientIdle(client_, call);
  ASSERT_TRUE(conn::RequestCallState(call, kCancelled));
  PlantU32(kFakeOperation + kOperationState, kFinished);
  Tick(100);
  EXPECT_EQ(ReadU32(call + kCallState), kCancelled);
  EXPECT_FALSE(pt::IsIdleWaiterRunning(client_));
  PlantU32(client_ + kCurrentOperation, 0);
}

TEST_F(OnlineIdMappingClientTest, RequestsAreRefusedBeforeTheConnectAndWithoutTheirArguments) {
  const uint32_t ids = rt::FrameworkNew(8, 0, 0);
  const uint32_t map = rt::FrameworkNew(8, 0, 0);
  const uint32_t flags = rt::FrameworkNew(8, 0, 0);
  pt::ConstructUInt64List(ids);
  pt::ConstructUInt64ToUInt32Map(map);
  pt::ConstructUInt64ToBoolMap(flags);
  const uint32_t call = NewCall();
  // Not connected: no session link, no protocol target, no proxy made.
  pt::AppendToUInt64List(ids, 5);
  EXPECT_FALSE(pt::RequestShortIds(client_, call, ids, map));
  EXPECT_FALSE(pt::RequestIdFlagA(client_, call, ids, flags));
  EXPECT_EQ(pt::GetIdMappingProxy(client_), 0u);
  EXPECT_EQ(Field(kIdProxy), 0u);
  const uint32_t connect = NewCall();
  ASSERT_TRUE(Connect(connect, "10.0.0.5"));
  Tick(0);
  ASSERT_EQ(ReadU32(connect + kCallState), kSucceeded);
  // Connected: an empty list, a missing call or a missing flag map is refused.
  pt::ClearUInt64List(ids);
  EXPECT_FALSE(pt::RequestShortIds(client_, call, ids, map));
  pt::AppendToUInt64List(ids, 5);
  EXPECT_FALSE(pt::RequestShortIds(client_, 0, ids, map));
  EXPECT_FALSE(pt::RequestIdFlagA(client_, call, ids, 0));
  EXPECT_FALSE(pt::RequestIdFlagB(client_, call, ids, 0));
  EXPECT_EQ(ReadU32(call + kCallState), kIdle);
  // The links released: the target stays but the short and long id requests need the link.
  ASSERT_NE(Field(kProtocolTarget), 0u);
  PlantU32(client_ + kSessionLink, 0);
  EXPECT_FALSE(pt::RequestShortIds(client_, call, ids, map));
  EXPECT_FALSE(pt::RequestLongIds(client_, call, ids, map));
  EXPECT_EQ(ReadU32(call + kCallState), kIdle);
  PlantU32(client_ + kSessionLink, kSessionRecord);
  // The proxy is made once and kept.
  const uint32_t proxy = pt::GetIdMappingProxy(client_);
  ASSERT_NE(proxy, 0u);
  EXPECT_EQ(pt::GetIdMappingProxy(client_), proxy);
  EXPECT_EQ(Field(kIdProxy), proxy);
  pt::DestroyUInt64List(ids);
  pt::DestroyUInt64ToUInt32Map(map);
  pt::DestroyUInt64ToBoolMap(flags);
  for (const uint32_t block : {ids, map, flags}) rt::FrameworkDelete(block);
}

TEST_F(OnlineIdMappingClientTest, TwoThreadsAskingForTheProxyAtOnceGetTheSameOne) {
  for (int round = 0; round < 10; ++round) {
    SCOPED_TRACE(round);
    const uint32_t connect = NewCall();
    ASSERT_TRUE(Connect(connect, "10.0.0.5"));
    Tick(0);
    ASSERT_EQ(ReadU32(connect + kCallState), kSucceeded);
    uint32_t proxies[2] = {0, 0};
    RunOnTwoGuestThreads([&](uint32_t t) { proxies[t] = pt::GetIdMappingProxy(client_); });
    EXPECT_NE(proxies[0], 0u);
    EXPECT_EQ(proxies[0], proxies[1]);
    EXPECT_EQ(Field(kIdProxy), proxies[0]);
    pt::DisconnectIdMappingClient(client_, NewCall(), 0);
    EXPECT_EQ(Field(kIdProxy), 0u);
  }
}

TEST_F(OnlineIdMappingClientTest, DisconnectDropsTheProxyAndTargetAndLogsOut) {
  // A client that never connected: the call ends Succeeded at once.
  const uint32_t plain = NewCall();
  pt::DisconnectIdMappingClient(client_, plain, 0);
  EXPECT_EQ(ReadU32(plain + kCallState), kSucceeded);
  const uint32_t connect = NewCall();
  ASSERT_TRUE(Connect(connect, "10.0.0.5"));
  Tick(0);
  ASSERT_NE(pt::GetIdMappingProxy(client_), 0u);
  const uint32_t call = NewCall();
  pt::DisconnectIdMappingClient(client_, call, 0);
  EXPECT_EQ(Field(kIdProxy), 0u);
  EXPECT_EQ(Field(kProtocolTarget), 0u);
  EXPECT_EQ(Field(kSessionLink), 0u);
  EXPECT_EQ(ReadU32(call + kCallState), kSucceeded);  // the default log-out ends at once
  // Releasing the links keeps a running task and drops a finished one.
  pt::ReleaseIdMappingLinks(client_);
  EXPECT_EQ(Field(kConnectTask), 0u);
  EXPECT_TRUE(pt::DisconnectIdMappingClientAndWait(client_, 0));
  // Connected again: the next request's proxy is a new one.
  const uint32_t again = NewCall();
  ASSERT_TRUE(Connect(again, "10.0.0.5"));
  Tick(0);
  ASSERT_EQ(ReadU32(again + kCallState), kSucceeded);
  EXPECT_NE(pt::GetIdMappingProxy(client_), 0u);
  EXPECT_NE(Field(kProtocolTarget), 0u);
}

TEST_F(OnlineIdMappingClientTest, ALookupInProgressIsPolledEveryHundredMilliseconds) {
  namespace ch = tavo::online::call_handlers;
  uint32_t lookup_call = 0;
  uint32_t result_word = 0;
  RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      SessionDouble(0), [&](uint32_t, uint32_t call, uint32_t, uint32_t, uint32_t word) {
        ++lookups_;
        lookup_call = call;
        result_word = word;
        return conn::BeginCall(call) ? 1u : 0u;
      });
  pt::SetUseServerLookup(1);
  const uint32_t call = NewCall();
  ASSERT_TRUE(Connect(call, "ids.test", 7));
  Tick(0);
  ASSERT_NE(lookup_call, 0u);
  for (int i = 0; i < 4; ++i) Tick(100);
  EXPECT_EQ(lookups_, 1u);  // polled, not asked again
  EXPECT_EQ(logins_, 0u);
  EXPECT_EQ(ReadU32(call + kCallState), kInProgress);
  // The reply: 192.168.1.20.
  const uint32_t result = pt::CreateServerLookupResult(0xC0A80114);
  ch::InitCountedRef(result_word, result);
  ch::CountedRelease(result);
  ch::MarkCallSucceededDefault(lookup_call);
  // The next poll, 100 ms on, sees the reply and logs in.
  Tick(100);
  EXPECT_EQ(logins_, 1u);
  for (int i = 0; i < 3 && ReadU32(call + kCallState) == kInProgress; ++i) Tick(100);
  EXPECT_EQ(login_address_, "192.168.1.20");
  EXPECT_EQ(ReadU32(call + kCallState), kSucceeded);
}

TEST_F(OnlineIdMappingClientTest, DestroyingALinkedClientLogsItsSessionOutAndWaits) {
  uint32_t logged_out = 0;
  uint32_t record = 0;
  PlantU32(kServerClass + 4 * pt::kServerSessionLogOutSlot, SessionDouble(6));
  RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t)>(
      SessionDouble(6), [&](uint32_t, uint32_t call, uint32_t session_record) {
        ++logged_out;
        record = session_record;
        if (!conn::BeginCall(call)) return 0u;
        on::call_handlers::MarkCallSucceededDefault(call);
        return 1u;
      });
  // Never connected: no log-out.
  const uint32_t plain = rt::FrameworkNew(kClientSize, 0, 0);
  pt::ConstructIdMappingClient(plain);
  pt::DeleteIdMappingClient(plain, 1);
  EXPECT_EQ(logged_out, 0u);
  const uint32_t call = NewCall();
  ASSERT_TRUE(Connect(call, "10.0.0.5"));
  Tick(0);
  ASSERT_EQ(ReadU32(call + kCallState), kSucceeded);
  pt::DeleteIdMappingClient(client_, 1);
  client_ = 0;
  EXPECT_EQ(logged_out, 1u);
  EXPECT_EQ(record, kSessionRecord);
}

TEST_F(OnlineIdMappingClientTest, AClientDestroyedUnderItsScheduledTaskIsNotReachedByIt) {
  const uint32_t call = NewCall();
  ASSERT_TRUE(Connect(call, "10.0.0.5"));
  pt::ReleaseIdMappingLinks(client_);  // a running task stays
  EXPECT_NE(Field(kConnectTask), 0u);
  pt::DeleteIdMappingClient(client_, 1);
  client_ = 0;
  Tick(0);
  EXPECT_EQ(ReadU32(call + kCallState), kFailed);
  EXPECT_EQ(ReadU32(call + kCallCode), 0x80010001u);
}

}  // namespace id_mapping_client_test
