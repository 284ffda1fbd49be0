// What the program runs by default (after a framework reset, with nothing installed by the case):
// IssueTaskWithArguments reaches a real client task (the built-in request provider answers and the
// task sends method 1 of the facade's client with the arguments); the address announcements send
// method 1 of protocol 11 with the collected list, and UpdateLocalAddresses sends method 4 with the
// options' data object when the options hold one; a session call (BeginSessionCall) is settled
// (a first task still running stopped) and then ends as the holder's session stands.
#include <chrono>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/guest/method.h>

#include "game/online_fixture.h"
#include "game/online_proxy_calls_fixture.h"
#include "game/online_service30_test_values.h"
#include "game/online_wire_bytes.h"
#include "online/client_proxies/calls/client_call.h"
#include "online/client_proxies/small_protocols/service_proxies.h"
#include "online/client_proxies/small_protocols/small_protocol_methods.h"
#include "online/connection_manager/endpoint_address/endpoint_address.h"
#include "online/connections/calls/call_context.h"
#include "online/connections/core/framework_core.h"
#include "online/core_runtime/async/operation.h"
#include "online/foundation/framework/state.h"
#include "online/foundation/objects/objects_methods.h"
#include "online/protocol_types/small_types/holder_factory.h"
#include "online/protocol_types/record_roots/owning_pointer.h"
#include "online/remote_calls/client_tasks/client_tasks.h"
#include "online/remote_calls/protocol_registry.h"
#include "online/remote_calls/protocol_registry_user.h"
#include "online/remote_calls/request_completion.h"
#include "online/remote_calls/request_tasks/request_task_defaults.h"
#include "online/remote_calls/request_tasks/request_task_member_methods.h"
#include "online/remote_calls/request_tasks/request_tasks.h"
#include "online/remote_calls/service_objects/local_address_announcements.h"
#include "online/remote_calls/service_objects/service_facade_forwarders.h"
#include "online/remote_calls/service_objects/service_objects.h"
#include "online/remote_calls/singleton_access.h"
#include "online/shared_objects/jobs/job_scheduler.h"
#include "online/strings/text/framework_string.h"
#include "online/strings/jobs/timed_operations.h"

namespace {

namespace on = tavo::online;
namespace conn = tavo::online::connections;
namespace pt = tavo::online::protocol_types;
namespace rc = tavo::online::remote_calls;
using Bytes = std::vector<uint8_t>;

// Literal offsets: the facade (76 bytes: held object +8, its client +16); an endpoint's bound
// connection +28; a call's state +12, result code +36, call id +48.
constexpr uint32_t kFacadeSize = 76, kFacadeClient = 16;
constexpr uint32_t kEpBoundConnection = 28;
constexpr uint32_t kState = 12, kCode = 36, kCallId = 48;
constexpr uint32_t kInProgress = 1;
// The root's release: a double at an entry of the request tasks' small members' run.
constexpr uint32_t kRootRelease =
    rc::kRequestTaskMemberMethods.Address(rc::kFirstRequestTaskMemberTestEntry + 6);
// The serving double of protocol 11's method 1.
constexpr uint32_t kResolveDouble =
    rc::kRequestTaskMemberMethods.Address(rc::kFirstRequestTaskMemberTestEntry + 7);

class OnlineRequestTaskDefaultsTest : public OnlineProxyCallsTest {
 protected:
  void SetUp() override {
    // The fixture's framework reset leaves the program's defaults installed.
    OnlineProxyCallsTest::SetUp();
    // The root's class counts the references the protocol registry takes on it.
    RegisterDouble<void(uint32_t)>(
        kRootRelease, [this](uint32_t root) { PlantU32(root + 4, ReadU32(root + 4) - 1); });
    const uint32_t root_table = kTables + 0x100 * next_table_++;
    PlantU32(root_table, 0);
    PlantU32(root_table + 4, on::foundation::kRefCountedAddRefEntry.kAddress);
    PlantU32(root_table + 8, kRootRelease);
    PlantU32(kRoot, root_table);
    facade_ = Allocate(kFacadeSize);
    for (uint32_t i = 0; i < kFacadeSize; i += 4)
      PlantU32(facade_ + i, 0);
    rc::ConstructServiceFacade(facade_);
    client_ = facade_ + kFacadeClient;
    PlantU32(client_ + kEpBoundConnection, connection_);
  }
  void TearDown() override {
    // Requests nobody answers: ended here, so that nothing is left pending at the shutdown.
    for (const uint32_t call : calls_) {
      if (ReadU32(call + kState) == kInProgress) conn::MarkCallFailed(call, call + kCode);
    }
    for (const uint32_t caller : callers_) {
      if (ReadU32(caller + kState) == kInProgress) conn::MarkCallFailed(caller, caller + kCode);
      conn::DestroyCallContext(caller);
    }
    for (const uint32_t text : texts_)
      on::strings::StringDestroy(text);
    rc::DeleteServiceFacade(facade_, 1);
    OnlineProxyCallsTest::TearDown();
  }
  uint32_t Caller() {
    const uint32_t caller = NewContext();
    callers_.push_back(caller);
    return caller;
  }
  uint32_t Text(const std::string& text) {
    const uint32_t word = Allocate(4);
    const uint32_t chars = Allocate(static_cast<uint32_t>(text.size()) + 1);
    PlantString(chars, text);
    on::strings::StringFromCString(word, chars);
    texts_.push_back(word);
    return word;
  }
  static uint32_t Le32At(const Bytes& bytes, size_t at) {
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | uint32_t(bytes[at + 3]) << 24;
  }

  uint32_t facade_ = 0;
  uint32_t client_ = 0;
  std::vector<uint32_t> callers_;
  std::vector<uint32_t> texts_;
};

TEST_F(OnlineRequestTaskDefaultsTest, TaskWithArgumentsRunsTheClientTaskOfTheFacadesClient) {
  constexpr uint16_t kProtocol = 25;
  PlantU16(client_ + kEpProtocolId, kProtocol);
  const uint32_t result = Allocate(12);
  PlantU32(result, 0x5A5A5A5A);
  const uint32_t caller = Caller();
  // (result, input, request text, word, text argument).
  ASSERT_TRUE(rc::IssueTaskWithArguments(facade_, caller, result, Text("in"), Text("request"), 0x77,
                                         Text("arg")));
  // Begun and waiting for the task, not failed at once.
  EXPECT_EQ(ReadU32(caller + kState), kInProgress);
  // The provider's answer, then the remote call: bounded passes of the scheduler.
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (sent_.empty() && std::chrono::steady_clock::now() < limit)
    conn::RunScheduler(core_, 10, conn::kRunWaitWhenIdle);
  ASSERT_EQ(sent_.size(), 1u);
  const Bytes sent = LastSent();
  ASSERT_GE(sent.size(), 9u);
  EXPECT_EQ(sent[0], 0x80 | kProtocol);
  EXPECT_EQ(Le32At(sent, 5), 1u);  // method 1
  const std::string body(sent.begin() + 9, sent.end());
  // The built-in provider answers with the request text's own bytes; the input and the text
  // argument go with them.
  EXPECT_NE(body.find("in"), std::string::npos);
  EXPECT_NE(body.find("request"), std::string::npos);
  EXPECT_NE(body.find("arg"), std::string::npos);
  // In method 1's order: the input, the provider's text, the word (0x77), the text argument.
  const size_t at_input = body.find("in"), at_request = body.find("request"),
               at_word = body.find('\x77'), at_arg = body.find("arg");
  EXPECT_LT(at_input, at_request);
  EXPECT_LT(at_request, at_word);
  EXPECT_LT(at_word, at_arg);
  EXPECT_EQ(ReadU32(caller + kState), kInProgress);
  // The reply (0x8001, its result code) ends the remote call; the task then ends the caller and
  // gives its result target the reply's result.
  const uint32_t remote = rc::FindPendingCallContext(Le32At(sent, 1));
  ASSERT_NE(remote, 0u);
  EXPECT_EQ(Answer(client_, remote,
                   online_wire::Concat({online_wire::Le32(0x8001), online_wire::Le32(0x00010002)})),
            0u);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (ReadU32(caller + kState) == kInProgress && std::chrono::steady_clock::now() < until)
    conn::RunScheduler(core_, 10, conn::kRunWaitWhenIdle);
  EXPECT_EQ(ReadU32(caller + kState), 2u);
  EXPECT_EQ(ReadU32(result), 0x00010002u);
}

TEST_F(OnlineRequestTaskDefaultsTest, ANullServiceEndsTheCallerNotStarted) {
  const uint32_t caller = Caller();
  EXPECT_FALSE(rc::IssueTaskWithArguments(0, caller, 0, 0, 0, 0, 0));
  EXPECT_EQ(ReadU32(caller + kState), 3u);
  EXPECT_EQ(ReadU32(caller + kCode), 0x8001000Du);
  EXPECT_TRUE(sent_.empty());
}

TEST_F(OnlineRequestTaskDefaultsTest, TheAnnouncementSendsMethod1OfProtocol11WithTheList) {
  PlantU16(client_ + kEpProtocolId, 11);
  const uint32_t call = NewCall();
  const uint32_t result = Allocate(12);
  const uint32_t address = Allocate(0x80);
  EXPECT_EQ(rc::AnnounceLocalAddresses(facade_, call, result, address), 1u);
  ASSERT_EQ(sent_.size(), 1u);
  // 0x8B, the call id, method 1, an empty address list (count 0: no platform addresses).
  EXPECT_EQ(LastSent(), Request(11, ReadU32(call + kCallId), 1, online_wire::Le32(0)));

  // Options whose second word is 0: exactly the same call.
  const uint32_t options = Allocate(8);
  PlantU32(options, 0);
  PlantU32(options + 4, 0);
  const uint32_t again = NewCall();
  EXPECT_EQ(rc::UpdateLocalAddresses(facade_, again, result, address, options), 1u);
  ASSERT_EQ(sent_.size(), 2u);
  EXPECT_EQ(LastSent(), Request(11, ReadU32(again + kCallId), 1, online_wire::Le32(0)));
}

TEST_F(OnlineRequestTaskDefaultsTest, OptionsHoldingAnObjectSendMethod4WithIt) {
  PlantU16(client_ + kEpProtocolId, 11);
  pt::InstallDefaultHolderFactory();
  const uint32_t options = Allocate(8);
  pt::ConstructOwningPointer(options, s30::detail::MakeObject(0x1234));
  const uint32_t call = NewCall();
  const uint32_t result = Allocate(12);
  const uint32_t address = Allocate(0x80);
  EXPECT_EQ(rc::UpdateLocalAddresses(facade_, call, result, address, options), 1u);
  ASSERT_EQ(sent_.size(), 1u);
  const Bytes sent = LastSent();
  ASSERT_GE(sent.size(), 13u);
  EXPECT_EQ(sent[0], 0x8B);
  EXPECT_EQ(Le32At(sent, 1), ReadU32(call + kCallId));
  EXPECT_EQ(Le32At(sent, 5), 4u);  // method 4
  EXPECT_EQ(Le32At(sent, 9), 0u);  // the empty list, then the data object
  EXPECT_GT(sent.size(), 13u);
  pt::DestroyOwningPointer(options);
}

TEST_F(OnlineRequestTaskDefaultsTest, TheServiceEndpointsAddressListReplyFillsTheResult) {
  // The serving side of protocol 11 on the same host: method 1 answers 0x80030007 and value 7.
  RegisterDouble<void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      kResolveDouble, [this](uint32_t result, uint32_t, uint32_t, uint32_t value, uint32_t) {
        PlantU32(result, 0x80030007);
        PlantU32(value, 7);
      });
  ServeWith(11, on::client_proxies::kDispatchAddressExchangeCallEntry.kAddress, {kResolveDouble});
  const Bytes served = Served(11, 1, online_wire::Le32(0));
  ASSERT_GT(served.size(), 6u);
  const Bytes body(served.begin() + 6, served.end());  // after header, status and call id

  // The service endpoint's client is the address-exchange proxy, and so is its companion.
  const uint32_t endpoint = Allocate(kFacadeSize);
  for (uint32_t i = 0; i < kFacadeSize; i += 4)
    PlantU32(endpoint + i, 0);
  rc::ConstructServiceEndpoint(endpoint);
  const uint32_t client = endpoint + kFacadeClient;
  const uint32_t exchange = on::client_proxies::ServiceProxyTable(
      on::client_proxies::ServiceProxyClass::kAddressExchangeService);
  EXPECT_EQ(ReadU32(client), exchange);
  const uint32_t registry = rc::GetProtocolRegistry();
  ASSERT_NE(registry, 0u);
  const uint32_t companion = rc::FindProtocolInRegistry(registry, 11, 0);
  ASSERT_NE(companion, 0u);
  EXPECT_EQ(ReadU32(companion), exchange);

  PlantU32(client + kEpBoundConnection, connection_);
  // The endpoint's held object (+8): the reply's value is not written into it.
  const uint32_t held = Allocate(8);
  PlantU32(held, 0xC0DE0000);
  PlantU32(held + 4, 0);
  PlantU32(endpoint + 8, held);
  const uint32_t call = NewCall();
  const uint32_t result = Allocate(12);
  for (uint32_t i = 0; i < 12; i += 4)
    PlantU32(result + i, 0x5A5A5A5A);
  const uint32_t address = Allocate(0x80);
  on::connection_manager::ConstructEndpointAddress(address);
  const uint32_t options = Allocate(8);
  PlantU32(options, 0);
  PlantU32(options + 4, 0);
  sent_.clear();
  ASSERT_EQ(rc::UpdateLocalAddresses(endpoint, call, result, address, options), 1u);
  ASSERT_EQ(sent_.size(), 1u);
  EXPECT_EQ(LastSent(), Request(11, ReadU32(call + kCallId), 1, online_wire::Le32(0)));
  // The reply, read by the registered companion's reader as the program routes it.
  EXPECT_EQ(Answer(companion, call, body), 0u);
  EXPECT_EQ(ReadU32(call + kState), 2u);
  EXPECT_EQ(ReadU32(result), 0x80030007u);
  EXPECT_EQ(ReadU32(held), 0xC0DE0000u);
  EXPECT_EQ(ReadU32(held + 4), 0u);
  PlantU32(endpoint + 8, 0);
  on::connection_manager::DestroyEndpointAddress(address);
  rc::DeleteServiceEndpoint(endpoint, 1);
}

TEST_F(OnlineRequestTaskDefaultsTest, ACaseThatEmptiesTheCallsSendsNothing) {
  // (The next case's framework reset installs the defaults again.)
  PlantU16(client_ + kEpProtocolId, 11);
  rc::SetAddressListCalls({});
  EXPECT_EQ(rc::AnnounceLocalAddresses(facade_, NewCall(), Allocate(12), Allocate(0x80)), 0u);
  EXPECT_TRUE(sent_.empty());
}

// A framework reset installs the default makers again, whatever a case installed before it.
using OnlineRequestTaskDefaultsResetTest = OnlineTest;
TEST_F(OnlineRequestTaskDefaultsResetTest, AFrameworkResetInstallsTheDefaultsAgain) {
  rc::SetArgumentTaskMaker({});
  rc::SetOwnerSettleSteps({});
  on::foundation::ResetFrameworkState();
  rc::ArgumentTaskMaker maker = rc::SetArgumentTaskMaker({});
  rc::OwnerSettleSteps steps = rc::SetOwnerSettleSteps({});
  using Maker = uint32_t (*)(uint32_t, uint32_t, const uint32_t (&)[10]);
  ASSERT_NE(maker.target<Maker>(), nullptr);
  EXPECT_EQ(*maker.target<Maker>(), &rc::MakeArgumentTask);
  EXPECT_EQ(steps.settle_continue, rc::kOwnerSettleStepEntry.kAddress);
  EXPECT_EQ(steps.session_start, rc::kStartHeldSessionStepEntry.kAddress);
  rc::SetArgumentTaskMaker(std::move(maker));
  rc::SetOwnerSettleSteps(std::move(steps));
}

// The session holder (104 bytes): its own context +12, caller +84, session +88, first slot +92,
// retry slot +96, start slot +100.
constexpr uint32_t kHolderSize = 104, kHolderOwnCall = 12, kHolderSession = 88, kFirstSlot = 92,
                   kStartSlot = 100;
constexpr uint32_t kOperationState = 28, kWaitDone = 2, kFinished = 5;

class OnlineOwnerSettleDefaultsTest : public OnlineRequestTaskDefaultsTest {
 protected:
  void SetUp() override {
    OnlineRequestTaskDefaultsTest::SetUp();
    holder_ = Allocate(kHolderSize);
    for (uint32_t i = 0; i < kHolderSize; i += 4)
      PlantU32(holder_ + i, 0);
    conn::ConstructCallContext(holder_ + kHolderOwnCall);
    session_ = Allocate(20);
    for (uint32_t i = 0; i < 20; i += 4)
      PlantU32(session_ + i, 0);
  }
  void TearDown() override {
    // The holder's reference on its settle task, and the planted first task.
    if (const uint32_t settle = ReadU32(holder_ + kStartSlot); settle != 0) {
      on::shared_objects::CancelJob(core_, settle);
      vdk::guest::CallMethod<void(uint32_t)>(2, settle);
    }
    if (first_ != 0) on::core_runtime::FrameworkDelete(first_);
    if (ReadU32(holder_ + kHolderOwnCall + kState) == kInProgress)
      conn::MarkCallFailed(holder_ + kHolderOwnCall, holder_ + kHolderOwnCall + kCode);
    conn::DestroyCallContext(holder_ + kHolderOwnCall);
    OnlineRequestTaskDefaultsTest::TearDown();
  }
  bool RunUntilEnded(uint32_t caller) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (ReadU32(caller + kState) == kInProgress && std::chrono::steady_clock::now() < limit)
      conn::RunScheduler(core_, 10, conn::kRunWaitWhenIdle);
    return ReadU32(caller + kState) != kInProgress;
  }

  uint32_t holder_ = 0;
  uint32_t session_ = 0;
  uint32_t first_ = 0;
};

TEST_F(OnlineOwnerSettleDefaultsTest, ASessionCallEndsAsTheHoldersSessionStandsOnceSettled) {
  struct Case {
    bool session;
    uint32_t state, code;
  };
  for (const Case c : {Case{true, 2, 0x00010001}, Case{false, 3, 0x80010004}}) {
    PlantU32(holder_ + kHolderSession, c.session ? session_ : 0);
    const uint32_t caller = Caller();
    ASSERT_TRUE(rc::BeginSessionCall(holder_, caller)) << c.session;
    EXPECT_EQ(ReadU32(caller + kState), kInProgress);
    ASSERT_TRUE(RunUntilEnded(caller)) << c.session;
    EXPECT_EQ(ReadU32(caller + kState), c.state) << c.session;
    EXPECT_EQ(ReadU32(caller + kCode), c.code) << c.session;
    const uint32_t settle = ReadU32(holder_ + kStartSlot);
    ASSERT_NE(settle, 0u);
    EXPECT_EQ(ReadU32(settle + kOperationState), kFinished);
  }
}

TEST_F(OnlineOwnerSettleDefaultsTest, TheFirstSlotsTaskIsStoppedAndTheSettleGoesOn) {
  PlantU32(holder_ + kHolderSession, session_);
  // An operation of the first slot that waits for a completion that never comes.
  first_ = on::core_runtime::FrameworkNew(88, on::core_runtime::kNoSourceFile, 0);
  ASSERT_NE(first_, 0u);
  for (uint32_t i = 0; i < 88; i += 4)
    PlantU32(first_ + i, 0);
  on::core_runtime::TimedOperationInit(first_, 0);
  PlantU32(first_ + kOperationState, kWaitDone);
  PlantU32(holder_ + kFirstSlot, first_);
  const uint32_t caller = Caller();
  ASSERT_TRUE(rc::BeginSessionCall(holder_, caller));
  ASSERT_TRUE(RunUntilEnded(caller));
  EXPECT_EQ(ReadU32(first_ + kOperationState), kFinished);
  EXPECT_EQ(ReadU32(caller + kState), 2u);
  EXPECT_EQ(ReadU32(caller + kCode), 0x00010001u);
  PlantU32(holder_ + kFirstSlot, 0);
}

TEST_F(OnlineOwnerSettleDefaultsTest, ACallerGoneBeforeTheSessionStartIsLeftAlone) {
  PlantU32(holder_ + kHolderSession, session_);
  const uint32_t caller = NewContext();
  ASSERT_TRUE(rc::BeginSessionCall(holder_, caller));
  conn::DestroyCallContext(caller);
  for (uint32_t offset = 0; offset < 64; offset += 4)
    PlantU32(caller + offset, 0xA5A5A5A5);
  const uint32_t settle = ReadU32(holder_ + kStartSlot);
  ASSERT_NE(settle, 0u);
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (ReadU32(settle + kOperationState) != kFinished && std::chrono::steady_clock::now() < limit)
    conn::RunScheduler(core_, 10, conn::kRunWaitWhenIdle);
  EXPECT_EQ(ReadU32(settle + kOperationState), kFinished);
  for (uint32_t offset = 0; offset < 64; offset += 4)
    EXPECT_EQ(ReadU32(caller + offset), 0xA5A5A5A5u) << offset;
}

}  // namespace
