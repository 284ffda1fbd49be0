// Request serving and reply delivery of the framework protocol host: RunIncomingRequest with and
// without the unlocked flag (the master lock, the meters, the caller record, the binding), routed
// requests answered with the golden bytes of their reply, unserved protocols, deferred replies,
// replies matched by call id, connection and protocol, a reply that runs short, and local
// delivery of a method the endpoint does not serve.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <map>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <vdkruntime/guest_thread_scope.h>

#include "game/online_driven_clock.h"
#include "game/online_protocol_host_fixture.h"
#include "online/client_proxies/calls/call_framing.h"
#include "online/client_proxies/calls/call_observer_hook.h"
#include "online/client_proxies/hosts/incoming_call_scope.h"
#include "online/client_proxies/hosts/protocol_host_base.h"
#include "online/client_proxies/hosts/protocol_traffic.h"
#include "online/client_proxies/hosts/request_serving.h"
#include "online/connections/calls/call_context.h"
#include "online/core_runtime/locks/framework_lock.h"
#include "online/core_runtime/statistics/rate_meter.h"
#include "online/core_runtime/locks/lock_order.h"
#include "online/foundation/objects/holder_attachments.h"
#include "online/foundation/objects/objects_methods.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/foundation/time/performance_clock.h"
#include "online/remote_calls/protocol_registry.h"
#include "online/serialisation/messages/call_message.h"
#include "online/serialisation/streams/message_stream.h"
#include "online/strings/timing/framework_clock.h"

namespace {

namespace on = tavo::online;
namespace cp = tavo::online::client_proxies;
namespace ser = tavo::online::serialisation;
using Bytes = std::vector<uint8_t>;

constexpr uint32_t kMessage = 0x82920000;
constexpr uint32_t kReply = 0x82920100;
constexpr uint32_t kWritten = 0x82920200;
constexpr uint32_t kRecord = 0x82920300;
constexpr uint32_t kResult = 0x82920400;
constexpr uint32_t kValue = 0x82920500;
constexpr uint32_t kRootTable = 0x82920600;

Bytes U32(uint32_t v) {
  return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
          static_cast<uint8_t>(v >> 24)};
}
Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

class OnlineRequestServingTest : public OnlineProtocolHostTest {
 protected:
  void SetUp() override {
    OnlineProtocolHostTest::SetUp();
    // Method 1 of every served endpoint answers 0x8001 and the word 0x01020304.
    dispatch_ = [this](uint32_t, uint32_t request, uint32_t reply, uint32_t written, uint32_t) {
      const uint32_t method = cp::ReadMethodId(request);
      if ((method & 0xFFFF) != 1) return;  // not served: no reply
      cp::BeginMessage(reply, cp::ReplyNumber(1));
      cp::BeginMessage(reply, 0x01020304);
      PlantU8(written, 1);
    };
    cp::ConstructIncomingCallRecord(kRecord);
  }

  // A received buffer holding `payload` after its length header (one reference, the caller's).
  uint32_t Received(const Bytes& payload) {
    ser::CallMessageInit(kMessage);
    if (!payload.empty()) { EXPECT_TRUE(ser::StreamWriteHostBytes(kMessage, payload)); }
    const uint32_t buffer = ser::FinishMessage(kMessage);
    on::foundation::RefCountedAddRefCall(buffer);
    on::foundation::DetachAndReleaseHeld(kMessage);
    return buffer;
  }
  void Route(const Bytes& payload, uint32_t connection) {
    const uint32_t buffer = Received(payload);
    cp::RouteReceivedMessage(host_, kRecord, connection, buffer);
    on::foundation::RefCountedReleaseCall(buffer);
  }
  uint32_t MeterTotal(uint32_t meter) {
    return on::core_runtime::RateMeterTotal(meter, on::strings::CurrentTime());
  }
  uint32_t DispatchTotal(cp::DispatchMeter meter) {
    return MeterTotal(cp::DispatchMeterAddress(meter));
  }

  // A protocol registry whose table holds `proxy`; the root gets a class, as the registry holds a
  // reference on it.
  void RegisterProxy(uint32_t proxy) {
    PlantU32(kRootTable + 4, on::foundation::kRefCountedAddRefEntry.kAddress);
    PlantU32(kRootTable + 8, TestDouble(12));
    RegisterDouble<void(uint32_t)>(TestDouble(12), [this](uint32_t root) {
      PlantU32(root + 4, ReadU32(root + 4) - 1);
    });
    PlantU32(kRoot, kRootTable);
    registry_ = on::remote_calls::AcquireProtocolRegistry();
    on::remote_calls::SetProtocolIdAndRegister(registry_, ReadU16(proxy + kEpProtocolId), proxy);
    std::erase(endpoints_, proxy);  // the registry's table owns it now
  }
  void TearDown() override {
    if (registry_ != 0) on::foundation::RefCountedReleaseCall(registry_);
    PlantU32(kRoot, 0);
    OnlineProtocolHostTest::TearDown();
  }

  uint32_t registry_ = 0;
};

TEST_F(OnlineRequestServingTest, ARequestRunsUnderTheMasterLockUnlessItsEndpointSaysOtherwise) {
  struct Case {
    uint32_t flags;
    bool locked;
    bool answers;
  };
  for (const Case& c : {Case{0x1, true, true}, Case{0x1 | 0x2, false, true},
                        Case{0x1 | 0x8, true, false}}) {
    const uint32_t endpoint = NewEndpoint(10, 0, c.flags);
    const uint32_t connection = NewConnection(0x51, 0x52, 0x0A000009);
    std::vector<uint32_t> seen;
    dispatch_ = [&](uint32_t e, uint32_t, uint32_t reply, uint32_t written, uint32_t conn) {
      seen = {ReadU32(e + kEpReplyConnection), ReadU32(e + kEpTag1), ReadU32(e + kEpTag2),
              on::connection_manager::CurrentScopeFirst(scopes_),
              on::connection_manager::CurrentScopeSecond(scopes_),
              on::connection_manager::CurrentScopeFourth(scopes_), conn};
      cp::BeginMessage(reply, cp::ReplyNumber(1));
      PlantU8(written, 1);
    };
    const uint32_t locked_before = DispatchTotal(cp::DispatchMeter::kLocked);
    const uint32_t unlocked_before = DispatchTotal(cp::DispatchMeter::kUnlocked);
    ser::CallMessageInit(kMessage);
    ASSERT_TRUE(ser::StreamWriteHostBytes(kMessage, U32(1)));
    ser::CallMessageInit(kReply);
    PlantU8(kWritten, 0);
    master_held_in_dispatch_.clear();
    cp::RunIncomingRequest(endpoint, kMessage, kReply, kWritten, connection);
    ASSERT_EQ(master_held_in_dispatch_.size(), 1u);
    EXPECT_EQ(master_held_in_dispatch_[0], c.locked) << c.flags;
    EXPECT_EQ(DispatchTotal(cp::DispatchMeter::kLocked), locked_before + (c.locked ? 1 : 0));
    EXPECT_EQ(DispatchTotal(cp::DispatchMeter::kUnlocked), unlocked_before + (c.locked ? 0 : 1));
    // Bound to the caller and its record pushed during the run, unbound and popped after.
    EXPECT_EQ(seen, (std::vector<uint32_t>{connection, 0x51, 0x52, 0x51, 0x52, 0x0A000009,
                                           connection}));
    EXPECT_EQ(ReadU32(endpoint + kEpReplyConnection), 0u);
    EXPECT_EQ(ReadU32(endpoint + kEpTag1), 0u);
    EXPECT_EQ(ReadU32(endpoint + kEpTag2), 0u);
    EXPECT_EQ(on::connection_manager::CurrentScopeFirst(scopes_), 0u);
    // The endpoint's meters: one call, the request's 4 payload bytes, the reply's 4 unless the
    // endpoint never answers.
    EXPECT_EQ(ReadU8(kWritten), c.answers ? 1 : 0);
    ASSERT_NE(ReadU32(endpoint + kEpMeters), 0u);
    EXPECT_EQ(MeterTotal(ReadU32(endpoint + kEpMeters)), 1u);
    EXPECT_EQ(MeterTotal(ReadU32(endpoint + kEpMeters + 4)), 4u);
    EXPECT_EQ(MeterTotal(ReadU32(endpoint + kEpMeters + 8)), c.answers ? 4u : 0u);
    on::foundation::DetachAndReleaseHeld(kMessage);
    on::foundation::DetachAndReleaseHeld(kReply);
  }
}

TEST_F(OnlineRequestServingTest, ALocalRequestKeepsALocalEndpointsBindingAndNamesNoAddress) {
  const uint32_t endpoint = NewEndpoint(10, 0, 1);
  cp::SetExplicitTarget(endpoint, 0x61, 0x62);
  std::vector<uint32_t> seen;
  dispatch_ = [&](uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {
    seen = {on::connection_manager::CurrentScopeFirst(scopes_),
            on::connection_manager::CurrentScopeSecond(scopes_),
            on::connection_manager::CurrentScopeFourth(scopes_)};
  };
  ser::CallMessageInit(kMessage);
  ASSERT_TRUE(ser::StreamWriteHostBytes(kMessage, Join({U32(3), U32(1)})));  // bytes to count
  ser::CallMessageInit(kReply);
  cp::RunIncomingRequest(endpoint, kMessage, kReply, kWritten, 0);
  EXPECT_EQ(seen, (std::vector<uint32_t>{0x61, 0x62, 0}));
  EXPECT_EQ(ReadU8(endpoint + kEpExplicit), 1);
  EXPECT_EQ(ReadU32(endpoint + kEpTag1), 0x61u);
  EXPECT_EQ(ReadU32(endpoint + kEpTag2), 0x62u);
  // No connection: no bytes counted.
  EXPECT_EQ(MeterTotal(ReadU32(endpoint + kEpMeters + 4)), 0u);
  on::foundation::DetachAndReleaseHeld(kMessage);
  on::foundation::DetachAndReleaseHeld(kReply);
}

TEST_F(OnlineRequestServingTest, SlowRunsAreCountedFromTheDrivenClock) {
  DrivenCounter clock;
  clock.SetFrameworkTime(10000);
  const uint32_t endpoint = NewEndpoint(10, 0, 1);
  for (const uint64_t spent : {200u, 500u, 501u, 600u}) {
    dispatch_ = [&](uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) { clock.Advance(spent); };
    const uint32_t request_before = DispatchTotal(cp::DispatchMeter::kSlowRequest);
    const uint32_t dispatch_before = DispatchTotal(cp::DispatchMeter::kSlowDispatch);
    ser::CallMessageInit(kMessage);
    ser::CallMessageInit(kReply);
    cp::RunIncomingRequest(endpoint, kMessage, kReply, kWritten, 0);
    const uint32_t slow = spent > 500 ? 1 : 0;
    EXPECT_EQ(DispatchTotal(cp::DispatchMeter::kSlowRequest), request_before + slow) << spent;
    EXPECT_EQ(DispatchTotal(cp::DispatchMeter::kSlowDispatch), dispatch_before + slow) << spent;
    on::foundation::DetachAndReleaseHeld(kMessage);
    on::foundation::DetachAndReleaseHeld(kReply);
  }
}

// A millisecond counter that jumps by `wait` the first time it is read while the master lock is
// held: the time a request spent waiting for the lock before its dispatcher ran.
class LockWaitCounter final : public on::foundation::PerformanceCounterSource {
 public:
  explicit LockWaitCounter(uint64_t wait) : wait_(wait) {
    on::foundation::SetPerformanceCounterSource(this);
    on::strings::CurrentTime();
    on::strings::SetTimeOffset(counter_.load(), 10000);
  }
  ~LockWaitCounter() override { on::foundation::SetPerformanceCounterSource(nullptr); }
  uint64_t Counter() const override {
    if (!waited_ && on::core_runtime::HoldsLockOfRank(on::core_runtime::LockRank::kMaster)) {
      waited_ = true;
      counter_.fetch_add(wait_);
    }
    return counter_.load();
  }
  uint64_t Frequency() const override { return 1000; }
  void Advance(uint64_t ticks) { counter_.fetch_add(ticks); }

 private:
  uint64_t wait_;
  mutable bool waited_ = false;
  mutable std::atomic<uint64_t> counter_{0};
};

// 400 ms waiting for the master lock and 200 ms in the dispatcher: a slow request, not a slow
// dispatch.
TEST_F(OnlineRequestServingTest, TimeSpentWaitingForTheLockMakesASlowRequestButNoSlowDispatch) {
  LockWaitCounter clock(400);
  const uint32_t endpoint = NewEndpoint(10, 0, 1);
  dispatch_ = [&](uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) { clock.Advance(200); };
  const uint32_t request_before = DispatchTotal(cp::DispatchMeter::kSlowRequest);
  const uint32_t dispatch_before = DispatchTotal(cp::DispatchMeter::kSlowDispatch);
  ser::CallMessageInit(kMessage);
  ser::CallMessageInit(kReply);
  cp::RunIncomingRequest(endpoint, kMessage, kReply, kWritten, 0);
  EXPECT_EQ(DispatchTotal(cp::DispatchMeter::kSlowRequest), request_before + 1);
  EXPECT_EQ(DispatchTotal(cp::DispatchMeter::kSlowDispatch), dispatch_before);
  on::foundation::DetachAndReleaseHeld(kMessage);
  on::foundation::DetachAndReleaseHeld(kReply);
}

TEST_F(OnlineRequestServingTest, RoutedRequestsAreAnsweredWithTheirReplysGoldenBytes) {
  ASSERT_TRUE(cp::AddHostEndpoint(host_, NewEndpoint(10, 0, 1)));
  const uint32_t connection = NewConnection(0x71, 0x72);
  struct Case {
    Bytes request;
    Bytes reply;  // after the length header; empty: no reply
  };
  const std::vector<Case> cases = {
      // Protocol 10, call 7, method 1: header 0x0A, status 1, the call id, 0x8001, the value.
      {Join({{0x8A}, U32(7), U32(1)}),
       Join({{0x0A, 0x01}, U32(7), U32(0x8001), U32(0x01020304)})},
      // The escaped form of protocol 10 is read as 10 and answered in the short form.
      {Join({{0xFF, 0x0A, 0x00}, U32(8), U32(1)}),
       Join({{0x0A, 0x01}, U32(8), U32(0x8001), U32(0x01020304)})},
      // A method the endpoint does not serve: no reply.
      {Join({{0x8A}, U32(9), U32(5)}), {}},
      // Protocol 300, served by nobody: 7F 2C 01, status 0 with 0x80010002, the call id.
      {Join({{0xFF, 0x2C, 0x01}, U32(11), U32(1)}),
       Join({{0x7F, 0x2C, 0x01, 0x00}, U32(0x80010002), U32(11)})},
      // Protocol 1, served by nobody: nothing, the call id not read.
      {Join({{0x81}, U32(12), U32(1)}), {}},
      // No header at all: dropped.
      {{}, {}},
  };
  for (const Case& c : cases) {
    sent_.clear();
    Route(c.request, connection);
    if (c.reply.empty()) {
      EXPECT_TRUE(sent_.empty());
      continue;
    }
    ASSERT_EQ(sent_.size(), 1u);
    EXPECT_EQ(sent_[0].connection, connection);
    EXPECT_EQ(sent_[0].options, 1u);
    EXPECT_EQ(sent_[0].bytes, Join({U32(static_cast<uint32_t>(c.reply.size())), c.reply}));
  }
  // The traffic of protocol 10: three requests in, two replies out of 18 bytes each.
  const uint32_t entry = cp::GetProtocolTrafficEntry(host_ + 80, 10);
  EXPECT_EQ(ReadU32(cp::IncomingTraffic(entry) + 24), 3u);
  EXPECT_EQ(ReadU32(cp::OutgoingTraffic(entry) + 24), 2u);
  EXPECT_EQ(ReadU32(cp::OutgoingTraffic(entry) + 20), 36u);
  // Each of the five requests entered the record's scope once, and left it.
  EXPECT_EQ(ReadU32(kRecord + kRecordGeneration), 5u);
  EXPECT_EQ(cp::HostCurrentIncomingCall(host_), 0u);
}

TEST_F(OnlineRequestServingTest, ADeferredReplyIsNotSent) {
  ASSERT_TRUE(cp::AddHostEndpoint(host_, NewEndpoint(10, 0, 1)));
  const uint32_t connection = NewConnection(0x71, 0x72);
  dispatch_ = [this](uint32_t, uint32_t, uint32_t reply, uint32_t written, uint32_t) {
    cp::BeginMessage(reply, cp::ReplyNumber(1));
    PlantU8(written, 1);
    PlantU8(kRecord + kRecordDeferred, 1);
  };
  Route(Join({{0x8A}, U32(7), U32(1)}), connection);
  EXPECT_TRUE(sent_.empty());
}

TEST_F(OnlineRequestServingTest, RepliesEndOnlyTheCallTheyMatch) {
  const uint32_t proxy = NewProxy(10);
  RegisterProxy(proxy);
  const uint32_t connection = NewConnection(0x81, 0x82);
  const uint32_t other = NewConnection(0x91, 0x92);
  std::vector<uint32_t> read_for;
  read_reply_ = [&](uint32_t, uint32_t reply, uint32_t call) {
    read_for.push_back(call);
    EXPECT_EQ(cp::ReadMethodId(reply), 0x8001u);
    cp::ReadMethodId(reply);  // the value: present or not
  };
  struct Case {
    const char* name;
    uint16_t bound_protocol;
    bool other_connection;
    Bytes reply_after_id;  // after the header and call id; the status is part of it
    uint32_t state;
    uint32_t code;
    bool read;
  };
  const std::vector<Case> cases = {
      {"success", 10, false, Join({{0x01}, {}}), kSucceeded, 0x00010001, true},
      {"failure status", 10, false, Join({{0x00}, U32(0x80010004)}), kFailed, 0x80010004, false},
      {"other connection", 10, true, {0x01}, kInProgress, 0, false},
      {"other protocol", 11, false, {0x01}, kInProgress, 0, false},
  };
  for (const Case& c : cases) {
    const uint32_t call = BegunCall();
    const uint32_t id = ReadU32(call + kCallId);
    on::connections::BindCallToConnection(call, connection, c.bound_protocol);
    read_for.clear();
    const Bytes status = c.reply_after_id;
    Bytes body = status[0] == 1 ? Join({U32(0x8001), U32(5)}) : Bytes{};
    Route(Join({{0x0A}, status, U32(id), body}), c.other_connection ? other : connection);
    EXPECT_EQ(ReadU32(call + kState), c.state) << c.name;
    if (c.code != 0) { EXPECT_EQ(ReadU32(call + kResultCode), c.code) << c.name; }
    EXPECT_EQ(read_for.size(), c.read ? 1u : 0u) << c.name;
    FailIfInProgress(call);
  }
  // A reply for an id no call has: nothing read, nothing ended.
  read_for.clear();
  Route(Join({{0x0A, 0x01}, U32(0x7777), U32(0x8001)}), connection);
  EXPECT_TRUE(read_for.empty());
  // The proxy now names the connection the last reply came on.
  EXPECT_EQ(ReadU32(proxy + kEpReplyConnection), connection);
  EXPECT_EQ(ReadU32(proxy + kEpTag2), 0x82u);
}

TEST_F(OnlineRequestServingTest, AReplyThatEndsBeforeItsValuesFailsTheCall) {
  const uint32_t proxy = NewProxy(10);
  RegisterProxy(proxy);
  const uint32_t connection = NewConnection(0x81, 0x82);
  read_reply_ = [&](uint32_t, uint32_t reply, uint32_t) {
    cp::ReadMethodId(reply);
    cp::ReadMethodId(reply);  // the value the reply lacks: the error flag is set
  };
  const uint32_t call = BegunCall();
  on::connections::BindCallToConnection(call, connection, 10);
  Route(Join({{0x0A, 0x01}, U32(ReadU32(call + kCallId)), U32(0x8001)}), connection);
  EXPECT_EQ(ReadU32(call + kState), kFailed);
  EXPECT_EQ(ReadU32(call + kResultCode), 0x80010001u);
}

TEST_F(OnlineRequestServingTest, ALocalCallOfAMethodNobodyServesReturnsNotServed) {
  const uint32_t proxy = NewProxy(10);
  const uint32_t endpoint = NewEndpoint(10, 0, 1);
  dispatch_ = [this](uint32_t e, uint32_t, uint32_t, uint32_t, uint32_t) {
    PlantU32(kValue, 0x80010002);
    PlantU32(kValue + 4, 0);
    PlantU32(kValue + 8, 27);
    cp::RecordDispatchError(e, kValue);
  };
  std::vector<uint32_t> read_for;
  read_reply_ = [&](uint32_t, uint32_t, uint32_t call) { read_for.push_back(call); };
  ASSERT_TRUE(cp::AddHostEndpoint(host_, endpoint));
  ser::CallMessageInit(kMessage);
  ASSERT_TRUE(ser::StreamWriteHostBytes(kMessage, Join({U32(3), U32(9)})));
  EXPECT_EQ(cp::DeliverLocalCall(kResult, host_, kMessage, proxy, endpoint, 0), kResult);
  EXPECT_EQ(ReadU32(kResult), 0x80010002u);
  EXPECT_TRUE(read_for.empty());
  EXPECT_EQ(cp::HostCurrentIncomingCall(host_), 0u);
  on::foundation::DetachAndReleaseHeld(kMessage);
}

// A local call from an explicit-target proxy gives the endpoint the proxy's target: the request
// runs with the proxy's two tags as its caller record, and the endpoint keeps them.
TEST_F(OnlineRequestServingTest, ALocalCallCarriesAnExplicitTargetToTheEndpoint) {
  const uint32_t proxy = NewProxy(10);
  cp::SetExplicitTarget(proxy, 0x61, 0x62);
  const uint32_t endpoint = NewEndpoint(10, 0, 1);
  std::vector<uint32_t> seen;
  dispatch_ = [&](uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {
    seen = {on::connection_manager::CurrentScopeFirst(scopes_),
            on::connection_manager::CurrentScopeSecond(scopes_),
            on::connection_manager::CurrentScopeFourth(scopes_)};
  };
  ASSERT_TRUE(cp::AddHostEndpoint(host_, endpoint));
  ser::CallMessageInit(kMessage);
  ASSERT_TRUE(ser::StreamWriteHostBytes(kMessage, Join({U32(3), U32(1)})));
  cp::DeliverLocalCall(kResult, host_, kMessage, proxy, endpoint, 0);
  EXPECT_EQ(seen, (std::vector<uint32_t>{0x61, 0x62, 0}));
  EXPECT_EQ(ReadU8(endpoint + kEpExplicit), 1);
  EXPECT_EQ(ReadU32(endpoint + kEpTag1), 0x61u);
  EXPECT_EQ(ReadU32(endpoint + kEpTag2), 0x62u);
  on::foundation::DetachAndReleaseHeld(kMessage);
}

// Replies routed on one thread while the connection they come on is lost on another: every call
// ends once, Succeeded with its values read or Failed with 0x80010004 and nothing read.
TEST_F(OnlineRequestServingTest, RepliesRacingTheLossOfTheirConnectionEndEachCallOnce) {
  constexpr uint32_t kThreadMessage = 0x82920800;
  constexpr int kCount = 48;
  const uint32_t proxy = NewProxy(10);
  RegisterProxy(proxy);
  const uint32_t connection = NewConnection(0x81, 0x82);
  std::vector<uint32_t> calls;
  std::vector<uint32_t> ids;
  for (int i = 0; i < kCount; ++i) {
    calls.push_back(BegunCall());
    ids.push_back(ReadU32(calls.back() + kCallId));
    on::connections::BindCallToConnection(calls.back(), connection, 10);
  }
  std::map<uint32_t, int> reads;  // changed under the master lock only
  read_reply_ = [&](uint32_t, uint32_t reply, uint32_t call) {
    EXPECT_TRUE(on::core_runtime::HoldsLockOfRank(on::core_runtime::LockRank::kMaster));
    EXPECT_EQ(ReadU32(call + kState), kInProgress);
    ++reads[call];
    cp::ReadMethodId(reply);
    cp::ReadMethodId(reply);
  };
  std::thread router([&] {
    vdk::runtime::GuestThreadScope guest;
    for (const uint32_t id : ids) {
      ser::CallMessageInit(kThreadMessage);
      EXPECT_TRUE(ser::StreamWriteHostBytes(kThreadMessage,
                                            Join({{0x0A, 0x01}, U32(id), U32(0x8001), U32(5)})));
      const uint32_t buffer = ser::FinishMessage(kThreadMessage);
      on::foundation::RefCountedAddRefCall(buffer);
      on::foundation::DetachAndReleaseHeld(kThreadMessage);
      cp::RouteReceivedMessage(host_, kRecord, connection, buffer);
      on::foundation::RefCountedReleaseCall(buffer);
    }
  });
  for (int pass = 0; pass < 20; ++pass) cp::HostConnectionLost(host_, connection, 0);
  router.join();
  cp::HostConnectionLost(host_, connection, 0);
  for (const uint32_t call : calls) {
    const uint32_t state = ReadU32(call + kState);
    ASSERT_TRUE(state == kSucceeded || state == kFailed) << std::hex << call;
    EXPECT_EQ(ReadU32(call + kResultCode), state == kSucceeded ? 0x00010001u : 0x80010004u);
    EXPECT_EQ(reads.count(call) != 0 ? reads.at(call) : 0, state == kSucceeded ? 1 : 0);
  }
}

TEST_F(OnlineRequestServingTest, TheRoutedConnectionIsTheHostsOnlyWhileItsMessageIsRouted) {
  const uint32_t endpoint = NewEndpoint(10, 0, 1);
  ASSERT_TRUE(cp::AddHostEndpoint(host_, endpoint));
  const uint32_t connection = NewConnection(0x71, 0x72);
  uint32_t during = 0;
  dispatch_ = [&](uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {
    during = ReadU32(host_ + kHostCurrentConnection);
  };
  const uint32_t buffer = Received(Join({{0x8A}, U32(7), U32(1)}));
  cp::RouteReceivedMessageFromConnection(host_, kRecord, connection, buffer);
  on::foundation::RefCountedReleaseCall(buffer);
  EXPECT_EQ(during, connection);
  EXPECT_EQ(ReadU32(host_ + kHostCurrentConnection), 0u);
}

TEST_F(OnlineRequestServingTest, RepliesGoThroughTheReplyDelegate) {
  const uint32_t proxy = NewProxy(10);
  RegisterProxy(proxy);
  const uint32_t delegate = NewHost(0);
  PlantU32(host_ + kHostDelegate, delegate);
  // The delegate's class with its reply slot (3) recorded.
  PlantTableCopy(kTables + 0xC00, ReadU32(delegate), 14);
  std::vector<uint32_t> delivered;
  RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
      TestDouble(13), [&](uint32_t host, uint32_t id, uint32_t, uint32_t) {
        delivered = {host, id};
        // The routing holds the master lock across the delegate's reply operation.
        EXPECT_TRUE(on::core_runtime::HoldsLockOfRank(on::core_runtime::LockRank::kMaster));
        return 0u;
      });
  PlantU32(kTables + 0xC00 + 4 * 3, TestDouble(13));
  PlantU32(delegate, kTables + 0xC00);
  Route(Join({{0x0A, 0x01}, U32(1), U32(0x8001)}), NewConnection(1, 2));
  EXPECT_EQ(delivered, (std::vector<uint32_t>{delegate, 10}));
}

TEST_F(OnlineRequestServingTest, ALocalReplyLeavesAnExplicitTargetProxyAsItWas) {
  const uint32_t proxy = NewProxy(10);
  cp::SetExplicitTarget(proxy, 0x61, 0x62);
  ser::CallMessageInit(kReply);
  ASSERT_TRUE(ser::StreamWriteHostBytes(kReply, Join({{0x01}, U32(0x7777)})));
  cp::HandleProxyReply(proxy, kReply, 0);
  EXPECT_EQ(ReadU8(proxy + kEpExplicit), 1);
  EXPECT_EQ(ReadU32(proxy + kEpTag1), 0x61u);
  EXPECT_EQ(ReadU32(proxy + kEpTag2), 0x62u);
  on::foundation::DetachAndReleaseHeld(kReply);
}

TEST_F(OnlineRequestServingTest, APeerNamingEverNewProtocolsMakesAtMostTheBoundOfTrafficEntries) {
  const uint32_t connection = NewConnection(1, 2);
  for (uint32_t id = 1000; id < 1000 + cp::kMaxTrafficProtocols + 40; ++id)
    Route(Join({{0x7F, static_cast<uint8_t>(id), static_cast<uint8_t>(id >> 8), 0x01}, U32(1)}),
          connection);
  EXPECT_EQ(ReadU32(host_ + 80 + 4), cp::kMaxTrafficProtocols);  // the map's count
  EXPECT_EQ(cp::GetProtocolTrafficEntry(host_ + 80, 2000), 0u);
  EXPECT_NE(cp::GetProtocolTrafficEntry(host_ + 80, 1000), 0u);
}

TEST_F(OnlineRequestServingTest, ADispatchStartedUnderAnObjectLockAborts) {
  constexpr uint32_t kObjectLock = 0x82920700;
  on::core_runtime::CriticalSectionHolderInit(kObjectLock);
  const uint32_t endpoint = NewEndpoint(10, 0, 0x1 | 0x2);
  ser::CallMessageInit(kMessage);
  ser::CallMessageInit(kReply);
  EXPECT_DEATH(
      {
        on::core_runtime::FrameworkLock(kObjectLock);
        cp::RunIncomingRequest(endpoint, kMessage, kReply, kWritten, 0);
      },
      "a remote-call request dispatch entered holding object lock");
  on::foundation::DetachAndReleaseHeld(kMessage);
  on::foundation::DetachAndReleaseHeld(kReply);
  on::core_runtime::CriticalSectionRelease(kObjectLock);
}

TEST_F(OnlineRequestServingTest, TheCallObserverHearsARequestStartAndEnd) {
  ASSERT_TRUE(cp::AddHostEndpoint(host_, NewEndpoint(10, 0, 1)));
  const uint32_t connection = NewConnection(0x71, 0x72);
  const uint32_t hook = Allocate(16);
  cp::ConstructCallObserverHook(hook);
  std::vector<uint32_t> heard;
  RegisterDouble<void(uint32_t)>(TestDouble(14), [&](uint32_t) { heard.push_back(1); });
  RegisterDouble<void(uint32_t, uint32_t)>(TestDouble(15),
                                           [&](uint32_t, uint32_t c) { heard.push_back(c); });
  RegisterDouble<uint32_t(uint32_t)>(TestDouble(16), [](uint32_t) { return 1u; });
  PlantTableCopy(kTables + 0xD00, ReadU32(hook), 2);
  PlantU32(kTables + 0xD00 + 8, TestDouble(14));
  PlantU32(kTables + 0xD00 + 12, TestDouble(15));
  PlantU32(kTables + 0xD00 + 16, TestDouble(16));
  const uint32_t own_table = ReadU32(hook);
  PlantU32(hook, kTables + 0xD00);
  Route(Join({{0x8A}, U32(7), U32(1)}), connection);
  EXPECT_EQ(heard, (std::vector<uint32_t>{1, connection}));
  // A reply is no request: nothing heard.
  Route(Join({{0x0A, 0x01}, U32(7)}), connection);
  EXPECT_EQ(heard.size(), 2u);
  PlantU32(hook, own_table);
  cp::DestroyCallObserverHook(hook);
}


// Hostile messages against a host serving protocol 10 (an endpoint that answers every method it
// reads) with one pending call of protocol 10 on each of two connections: what is sent back and
// which call ends, per message.
TEST_F(OnlineRequestServingTest, HostileMessagesAreAnsweredOrDroppedAsTheirBytesSay) {
  ASSERT_TRUE(cp::AddHostEndpoint(host_, NewEndpoint(10, 0, 1)));
  const uint32_t proxy = NewProxy(10);
  RegisterProxy(proxy);
  dispatch_ = [this](uint32_t, uint32_t request, uint32_t reply, uint32_t written, uint32_t) {
    cp::BeginMessage(reply, cp::ReplyNumber(cp::ReadMethodId(request)));
    PlantU8(written, 1);
  };
  read_reply_ = [](uint32_t, uint32_t reply, uint32_t) {
    cp::ReadMethodId(reply);
    cp::ReadMethodId(reply);
  };
  const uint32_t a = NewConnection(0x81, 0x82);
  const uint32_t b = NewConnection(0x91, 0x92);
  constexpr uint32_t kSame = 0xFFFFFFFF;  // placeholder: the call on A's id
  struct Case {
    const char* name;
    Bytes message;       // after the length header
    uint32_t forged_length;  // 0: the true length header
    Bytes reply;         // after the length header; empty: nothing sent
    uint32_t state_a;    // the call bound to A afterwards
  };
  auto id_bytes = [](uint32_t id) { return U32(id); };
  std::vector<Case> cases = {
      {"forged length header: the buffer's size rules", Join({{0x8A}, U32(7), U32(1)}), 0xFFFFFF00u,
       Join({{0x0A, 0x01}, U32(7), U32(0x8001)}), kInProgress},
      {"escaped unknown protocol 0x7FFF", Join({{0xFF, 0xFF, 0x7F}, U32(9)}), 0,
       Join({{0x7F, 0xFF, 0x7F, 0x00}, U32(0x80010002), U32(9)}), kInProgress},
      {"escaped id cut after one byte", {0xFF, 0x0A}, 0, {}, kInProgress},
      {"escaped protocol 1: nothing", Join({{0xFF, 0x01, 0x00}, U32(9)}), 0, {}, kInProgress},
      {"escaped id 0 request", Join({{0xFF, 0x00, 0x00}, U32(4)}), 0,
       Join({{0x00, 0x00}, U32(0x80010002), U32(4)}), kInProgress},
      {"reply for an unknown protocol", Join({{0x0B, 0x01}, U32(kSame), U32(0x8001), U32(5)}), 0, {},
       kInProgress},
      {"reply cut in its call id", Join({{0x0A, 0x01}, {0x01, 0x00}}), 0, {}, kInProgress},
      {"failure reply cut in its code", Join({{0x0A, 0x00}, {0x04, 0x00}}), 0, {}, kInProgress},
      {"reply with an unknown status byte", Join({{0x0A, 0x05}, U32(kSame)}), 0, {}, kFailed},
      {"reply ending in the middle of a value", Join({{0x0A, 0x01}, U32(kSame), U32(0x8001), {0x05}}),
       0, {}, kFailed},
  };
  for (Case& c : cases) {
    const uint32_t on_a = BegunCall();
    const uint32_t on_b = BegunCall();
    on::connections::BindCallToConnection(on_a, a, 10);
    on::connections::BindCallToConnection(on_b, b, 10);
    const Bytes kSameBytes = id_bytes(kSame);
    const Bytes real = id_bytes(ReadU32(on_a + kCallId));
    for (size_t i = 0; i + 4 <= c.message.size(); ++i)
      if (std::equal(kSameBytes.begin(), kSameBytes.end(), c.message.begin() + i))
        std::copy(real.begin(), real.end(), c.message.begin() + i);
    sent_.clear();
    const uint32_t buffer = Received(c.message);
    if (c.forged_length != 0) PlantU32(ReadU32(buffer + 8), c.forged_length);
    cp::RouteReceivedMessage(host_, kRecord, a, buffer);
    on::foundation::RefCountedReleaseCall(buffer);
    if (c.reply.empty()) {
      EXPECT_TRUE(sent_.empty()) << c.name;
    } else {
      ASSERT_EQ(sent_.size(), 1u) << c.name;
      EXPECT_EQ(sent_[0].connection, a) << c.name;
      EXPECT_EQ(sent_[0].bytes, Join({U32(static_cast<uint32_t>(c.reply.size())), c.reply}))
          << c.name;
    }
    EXPECT_EQ(ReadU32(on_a + kState), c.state_a) << c.name;
    if (c.state_a == kFailed) { EXPECT_EQ(ReadU32(on_a + kResultCode), 0x80010001u) << c.name; }
    EXPECT_EQ(ReadU32(on_b + kState), kInProgress) << c.name;
    EXPECT_EQ(cp::HostCurrentIncomingCall(host_), 0u) << c.name;
    FailIfInProgress(on_a);
    FailIfInProgress(on_b);
  }
}

// A received buffer shorter than its length header holds no message: its bytes are not read as
// a protocol header and nothing is served or answered.
TEST_F(OnlineRequestServingTest, ABufferShorterThanItsLengthHeaderIsDropped) {
  ASSERT_TRUE(cp::AddHostEndpoint(host_, NewEndpoint(10, 0, 1)));
  uint32_t dispatched = 0;
  dispatch_ = [&](uint32_t, uint32_t, uint32_t reply, uint32_t written, uint32_t) {
    ++dispatched;
    cp::BeginMessage(reply, cp::ReplyNumber(0));
    PlantU8(written, 1);
  };
  const uint32_t connection = NewConnection(0x71, 0x72);
  for (const uint32_t size : {1u, 2u, 3u}) {
    sent_.clear();
    const uint32_t buffer = Received(Join({{0x8A}, U32(7), U32(1)}));
    const uint32_t data = ReadU32(buffer + 8);
    PlantU8(data, 0x8A);  // what a reader starting at the first byte would take for a request
    PlantU8(data + 1, 0x07);
    PlantU8(data + 2, 0x00);
    PlantU32(buffer + 12, size);
    cp::RouteReceivedMessage(host_, kRecord, connection, buffer);
    on::foundation::RefCountedReleaseCall(buffer);
    EXPECT_TRUE(sent_.empty()) << size;
  }
  EXPECT_EQ(dispatched, 0u);
  EXPECT_EQ(ReadU32(kRecord + kRecordGeneration), 0u);
}

}  // namespace
