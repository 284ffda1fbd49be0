// Client call wrappers, request builders, reply values and the call observer: a call with three
// out-parameters (the middle one null: its value read and dropped) delivered locally through the
// framework's protocol host to a serving test endpoint and read back by the proxy's reply reader;
// the request's golden bytes for short and escaped protocol headers; five null out-parameters
// registered in order; a builder whose call cannot start leaves the message as it was; string and
// bool reply values; the observer installed, told and removed.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/guest/call.h>

#include "game/online_calls_fixture.h"
#include "online/client_proxies/calls/call_framing.h"
#include "online/client_proxies/calls/call_observer_hook.h"
#include "online/client_proxies/calls/call_values.h"
#include "online/client_proxies/calls/client_call.h"
#include "online/client_proxies/calls/client_call_sending.h"
#include "online/client_proxies/endpoint_methods.h"
#include "online/client_proxies/endpoints/protocol_endpoints.h"
#include "online/client_proxies/hosts/protocol_host_tables.h"
#include "online/connections/core/framework_core.h"
#include "online/core_runtime/locks/lock_order.h"
#include "online/foundation/objects/holder_attachments.h"
#include "online/protocol_types/small_types/holder_factory.h"
#include "online/protocol_types/record_roots/id_records.h"
#include "online/serialisation/messages/call_message.h"
#include "online/serialisation/streams/message_stream.h"
#include "online/strings/text/framework_string.h"

namespace {

namespace cp = tavo::online::client_proxies;
namespace ser = tavo::online::serialisation;
namespace rt = tavo::online::core_runtime;

using Bytes = std::vector<uint8_t>;

// Planted objects and places (literal offsets: endpoint protocol id +24, bound connection +28,
// flags +36, explicit target +44; call state +12, result code +36, call id +48; the pending-call
// table's next call id +36).
constexpr uint32_t kHost = 0x82810000;  // 88 bytes
constexpr uint32_t kPeer = 0x82810100;  // 68 bytes
constexpr uint32_t kPeerTable = 0x82810200;
constexpr uint32_t kProxy = 0x82810300;  // 60 bytes
constexpr uint32_t kProxyTable = 0x82810400;
constexpr uint32_t kConnection = 0x82810500;
constexpr uint32_t kConnectionTable = 0x82810600;
constexpr uint32_t kObserverA = 0x82810700;
constexpr uint32_t kObserverB = 0x82810710;
constexpr uint32_t kObserverTable = 0x82810800;
constexpr uint32_t kMessage = 0x82810900;
constexpr uint32_t kValues = 0x82810A00;  // caller-owned places
constexpr uint32_t kSentinel = 0xEEEEEEEE;

// Doubles: the second half of the tasks run of subsystem 52.
constexpr uint32_t Double(uint32_t n) { return cp::kCallObserverMethods.Address(48 + n); }
enum : uint32_t { kDispatch = 0, kReplyReader, kSend, kRequestStart, kRequestEnd, kWantsEnd };

class OnlineClientCallWrappersTest : public OnlineCallsTest {
 protected:
  void SetUp() override {
    OnlineCallsTest::SetUp();
    // The serving endpoint of protocol 300: method 5 takes (a, b) and answers (a + 1, a + 2, b).
    cp::ConstructFrameworkProtocolHost(kHost, 0);
    cp::ConstructPeerProtocolClient(kPeer, 1);
    const auto slots = cp::EndpointBaseSlots(cp::kDeletePeerProtocolClientEntry.kAddress);
    for (uint32_t slot = 0; slot < slots.size(); ++slot) PlantU32(kPeerTable + 4 * slot, slots[slot]);
    PlantU32(kPeerTable + 4 * cp::kEndpointDispatchSlot, Double(kDispatch));
    PlantU32(kPeer, kPeerTable);
    cp::SetProtocolId(kPeer, 300);
    EXPECT_TRUE(cp::AddHostEndpoint(kHost, kPeer));
    RegisterDouble<void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        Double(kDispatch),
        [this](uint32_t, uint32_t request, uint32_t body, uint32_t flag, uint32_t) {
          if ((cp::ReadMethodId(request) & 0xFFFF) != 5) return;
          const uint32_t a = cp::ReadMethodId(request);
          const uint32_t b = cp::ReadMethodId(request);
          cp::BeginMessage(body, cp::ReplyNumber(5));
          cp::BeginMessage(body, a + 1);
          if (!short_reply_) cp::BeginMessage(body, a + 2);
          cp::BeginMessage(body, b);
          vdk::guest::At<uint8_t>(flag) = 1;
        });
    // The proxy: the endpoint base (with room for a target word) bound to local delivery; its
    // reply reader reads the three values into the call's out-parameters.
    for (uint32_t offset = 0; offset < 60; offset += 4) PlantU32(kProxy + offset, 0);
    cp::ConstructProtocolClient(kProxy, 1);
    PlantTableCopy(kProxyTable, ReadU32(kProxy), cp::kEndpointDispatchSlot + 1);
    PlantU32(kProxyTable + 4 * cp::kEndpointDispatchSlot, Double(kReplyReader));
    PlantU32(kProxy, kProxyTable);
    cp::SetProtocolId(kProxy, 300);
    cp::SetHost(kProxy, kHost);
    cp::SetExplicitTarget(kProxy, 0, 0);
    RegisterDouble<cp::ProxyReplyReaderSignature>(
        Double(kReplyReader), [this](uint32_t, uint32_t reply, uint32_t call) {
          EXPECT_EQ(cp::ReadMethodId(reply), cp::ReplyNumber(5));
          for (uint32_t i = 0; i < 3; ++i) cp::ReadU32ReplyValue(reply, call, i);
          reader_ran_ = true;
        });
    // A connection whose send (slot 23) keeps the payload after the length header.
    PlantRecordingConnection(kConnection, kConnectionTable, Double(kSend), sent_);
  }
  void TearDown() override {
    for (const uint32_t call : calls_) cp::DeleteClientCall(call, 1);
    cp::DestroyFrameworkProtocolHost(kHost);
    PlantU32(kPeer, cp::PeerProtocolClientTable());
    cp::DestroyPeerProtocolClient(kPeer);
    PlantU32(kProxy, cp::ProtocolClientTable());
    cp::DestroyProtocolClient(kProxy);
    OnlineCallsTest::TearDown();
  }
  uint32_t NewCall() {
    const uint32_t call = rt::FrameworkAllocate(96, rt::AllocationCategory::kObject);
    cp::ConstructClientCall(call, 0);
    calls_.push_back(call);
    return call;
  }
  // The proxy sends on kConnection instead of delivering locally.
  void SendOnConnection(uint16_t protocol, uint32_t flags = 1) {
    PlantU16(kProxy + 24, protocol);
    PlantU32(kProxy + 28, kConnection);
    PlantU32(kProxy + 36, flags);
    PlantU8(kProxy + 44, 0);
  }
  static Bytes Le32(uint32_t v) {
    return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
            static_cast<uint8_t>(v >> 24)};
  }

  bool short_reply_ = false;
  bool reader_ran_ = false;
  std::vector<Bytes> sent_;
  std::vector<uint32_t> calls_;
};

TEST_F(OnlineClientCallWrappersTest, ThreeOutParametersOneNullAreFilledThroughLocalDelivery) {
  struct Case {
    bool short_reply;
    uint32_t state, code, first, third;
  };
  const std::vector<Case> cases = {
      // The null middle value is read and dropped, the third lands in its own place.
      {false, 2, 0x00010001, 41, 7},
      // A reply one value short ends the call Failed with the default failure.
      {true, 3, 0x80010001, 41, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.short_reply);
    short_reply_ = c.short_reply;
    reader_ran_ = false;
    for (uint32_t i = 0; i < 4; ++i) PlantU32(kValues + 4 * i, i == 3 ? kSentinel : 0);
    const uint32_t call = NewCall();
    const uint32_t a = 40;
    const uint32_t b = 7;
    const std::vector<uint32_t> outs = {kValues, 0, kValues + 8};
    // Handed to the serving endpoint either way: the call's end tells the rest.
    EXPECT_TRUE(cp::RunCallWrapper(kProxy, call, 5, outs, [&](uint32_t message) {
      cp::BeginMessage(message, a);
      cp::BeginMessage(message, b);
    }));
    EXPECT_TRUE(reader_ran_);
    EXPECT_EQ(ReadU32(call + 12), c.state);
    EXPECT_EQ(ReadU32(call + 36), c.code);
    EXPECT_EQ(ReadU32(kValues), c.first);
    EXPECT_EQ(ReadU32(kValues + 4), 0u);  // no place of the null entry's neighbours touched
    EXPECT_EQ(ReadU32(kValues + 8), c.third);
    EXPECT_EQ(ReadU32(kValues + 12), kSentinel);
    // The call is no longer pending: a second reply with its id finds nothing.
    EXPECT_EQ(ser::LookUpPendingCall(table_, ReadU32(call + 48)), 0u);
  }
}

TEST_F(OnlineClientCallWrappersTest, TheRequestCarriesHeaderCallIdMethodAndInputsInOrder) {
  struct Case {
    uint16_t protocol;
    Bytes header;
  };
  const std::vector<Case> cases = {
      {10, {0x8A}}, {126, {0xFE}}, {127, {0xFF, 0x7F, 0x00}}, {300, {0xFF, 0x2C, 0x01}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.protocol);
    SendOnConnection(c.protocol);
    sent_.clear();
    PlantU32(table_ + 36, 9);  // the pending-call table's next id
    const uint32_t call = NewCall();
    PlantU32(kValues, 5);
    PlantU32(kValues + 4, 6);
    const std::vector<uint32_t> five_nulls(5, 0);
    ASSERT_TRUE(cp::RunCallWrapper(kProxy, call, 3, five_nulls, [](uint32_t message) {
      cp::WriteU32Parameter(message, kValues);
      cp::WriteU32Parameter(message, kValues + 4);
    }));
    ASSERT_EQ(ReadU32(call + 48), 9u);
    ASSERT_EQ(sent_.size(), 1u);
    Bytes expected = c.header;
    for (const uint32_t v : {9u, 3u, 5u, 6u})
      for (const uint8_t byte : Le32(v)) expected.push_back(byte);
    EXPECT_EQ(sent_[0], expected);
    // Five null out-parameters are five entries, in order.
    EXPECT_EQ(cp::OutParameterCount(call), 5u);
    for (uint32_t i = 0; i < 5; ++i) EXPECT_EQ(cp::GetOutParameterPointer(call, i), 0u);
    EXPECT_EQ(ReadU32(call + 12), 1u);  // waiting for its reply
    // Cancelled and gone, so the next case's call takes id 9 again.
    cp::DeleteClientCall(call, 1);
    calls_.pop_back();
  }
}

TEST_F(OnlineClientCallWrappersTest, ABuilderWritesTheCallPartOnlyWhenTheCallStarts) {
  const uint32_t call = NewCall();
  ser::CallMessageInit(kMessage);
  cp::WriteProtocolHeader(kMessage, 10, 1);
  PlantU32(table_ + 36, 9);
  PlantU32(kValues, 5);
  const auto inputs = [](uint32_t message) { cp::WriteU32Parameter(message, kValues); };
  ASSERT_TRUE(cp::BuildCallRequest(call, kMessage, 3, std::vector<uint32_t>{kValues + 8}, inputs));
  const uint32_t buffer = ReadU32(kMessage + 4);
  Bytes expected = {0, 0, 0, 0, 0x8A};
  for (const uint32_t v : {9u, 3u, 5u})
    for (const uint8_t byte : Le32(v)) expected.push_back(byte);
  EXPECT_EQ(ReadBytes(ReadU32(buffer + 8), ReadU32(buffer + 12)), expected);
  EXPECT_EQ(cp::OutParameterCount(call), 1u);
  EXPECT_TRUE(sent_.empty());
  tavo::online::foundation::DetachAndReleaseHeld(kMessage);

  // The call is still in progress: a second builder leaves the message as it was (header only)
  // and the out-parameters as they were.
  ser::CallMessageInit(kMessage);
  cp::WriteProtocolHeader(kMessage, 10, 1);
  EXPECT_FALSE(cp::BuildCallRequest(call, kMessage, 3, std::vector<uint32_t>{0, 0}, inputs));
  const uint32_t second = ReadU32(kMessage + 4);
  EXPECT_EQ(ReadBytes(ReadU32(second + 8), ReadU32(second + 12)), (Bytes{0, 0, 0, 0, 0x8A}));
  EXPECT_EQ(cp::OutParameterCount(call), 1u);
  tavo::online::foundation::DetachAndReleaseHeld(kMessage);
}

TEST_F(OnlineClientCallWrappersTest, ReplyValuesOfEveryKindLandInTheirPlacesOrAreDropped) {
  const uint32_t call = NewCall();
  const uint32_t text = kValues;      // a FrameworkString
  const uint32_t flag = kValues + 8;  // a bool byte
  PlantU32(text, 0);
  PlantU8(flag, 0);
  ASSERT_TRUE(cp::AddOutParameter(call, text));
  ASSERT_TRUE(cp::AddOutParameter(call, 0));
  ASSERT_TRUE(cp::AddOutParameter(call, flag));
  ser::CallMessageInit(kMessage);
  // "hi", "dropped", true, then a u32 past the registered out-parameters.
  ser::StreamWriteHostBytes(kMessage, Bytes{2, 0, 'h', 'i', 7, 0, 'd', 'r', 'o', 'p', 'p', 'e',
                                            'd', 1, 0x2A, 0, 0, 0});
  EXPECT_TRUE(cp::ReadStringReplyValue(kMessage, call, 0));
  EXPECT_TRUE(cp::ReadStringReplyValue(kMessage, call, 1));
  EXPECT_TRUE(cp::ReadBoolReplyValue(kMessage, call, 2));
  EXPECT_TRUE(cp::ReadU32ReplyValue(kMessage, call, 3));
  ASSERT_NE(ReadU32(text), 0u);
  EXPECT_EQ(ReadString(ReadU32(text)), "hi");
  EXPECT_EQ(ReadU8(flag), 1u);
  // Nothing is left, and a further value is a short read.
  EXPECT_FALSE(cp::ReadU32ReplyValue(kMessage, call, 0));
  tavo::online::strings::StringDestroy(text);
  tavo::online::foundation::DetachAndReleaseHeld(kMessage);
}

TEST_F(OnlineClientCallWrappersTest, ADataObjectIsWrittenInItsTaggedFormThroughTheReader) {
  constexpr uint32_t kRecord = kValues + 0x100;  // an id record: its u64 id at +8
  tavo::online::protocol_types::ConstructIdValue(kRecord);
  PlantU32(kRecord + 8, 0x01020304);
  PlantU32(kRecord + 12, 0x05060708);
  ser::CallMessageInit(kMessage);
  // No reader installed: nothing written.
  EXPECT_FALSE(cp::WriteDataObjectParameter(kMessage, kRecord));
  const uint32_t buffer = ReadU32(kMessage + 4);
  EXPECT_EQ(ReadU32(buffer + 12), 4u);  // the length header alone
  // The framework's default reader (the prototype registry): type name, u32 length, content.
  tavo::online::protocol_types::InstallDefaultHolderFactory();
  EXPECT_TRUE(cp::WriteDataObjectParameter(kMessage, kRecord));
  // The name as a string field (its count holds the terminator), then a u32 length and that many
  // content bytes, which end with the id's eight bytes, least significant first.
  const std::string name = "framework id record";
  Bytes prefix = {static_cast<uint8_t>(name.size() + 1), 0};
  prefix.insert(prefix.end(), name.begin(), name.end());
  prefix.push_back(0);
  const uint32_t after = ReadU32(kMessage + 4);
  const Bytes all = ReadBytes(ReadU32(after + 8), ReadU32(after + 12));
  const Bytes tagged(all.begin() + 4, all.end());
  ASSERT_GE(tagged.size(), prefix.size() + 4 + 8);
  EXPECT_EQ(Bytes(tagged.begin(), tagged.begin() + prefix.size()), prefix);
  const uint8_t* length = tagged.data() + prefix.size();
  const uint32_t count = length[0] | length[1] << 8 | length[2] << 16 | uint32_t{length[3]} << 24;
  EXPECT_EQ(tagged.size(), prefix.size() + 4 + count);
  EXPECT_EQ(Bytes(tagged.end() - 8, tagged.end()),
            (Bytes{0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01}));
  tavo::online::foundation::DetachAndReleaseHeld(kMessage);
  tavo::online::protocol_types::DestroyIdRecord(kRecord);
}

TEST_F(OnlineClientCallWrappersTest, TheObserverIsToldUnderTheMasterLockWhileInstalled) {
  std::vector<std::string> told;
  bool wants_end = false;
  RegisterDouble<void(uint32_t)>(Double(kRequestStart), [&](uint32_t hook) {
    EXPECT_TRUE(rt::HoldsLockOfRank(rt::LockRank::kMaster));
    told.push_back("start " + std::to_string(hook == kObserverA ? 0 : 1));
  });
  RegisterDouble<void(uint32_t, uint32_t)>(Double(kRequestEnd), [&](uint32_t, uint32_t c) {
    EXPECT_TRUE(rt::HoldsLockOfRank(rt::LockRank::kMaster));
    told.push_back("end " + std::to_string(c));
  });
  RegisterDouble<uint32_t(uint32_t)>(Double(kWantsEnd), [&](uint32_t) { return wants_end ? 1u : 0u; });

  // Nothing installed: nothing told.
  cp::NotifyRequestStart();
  cp::NotifyRequestEnd(5);
  EXPECT_TRUE(told.empty());

  // A derived observer: the hook's class with the three operations filled in.
  const auto derive = [&](uint32_t hook) {
    cp::ConstructCallObserverHook(hook);
    PlantTableCopy(kObserverTable, ReadU32(hook), 2);
    PlantU32(kObserverTable + 8, Double(kRequestStart));
    PlantU32(kObserverTable + 12, Double(kRequestEnd));
    PlantU32(kObserverTable + 16, Double(kWantsEnd));
    PlantU32(hook, kObserverTable);
  };
  derive(kObserverA);
  EXPECT_EQ(cp::InstalledCallObserver(), kObserverA);
  cp::NotifyRequestStart();
  cp::NotifyRequestEnd(5);  // slot 4 says no
  wants_end = true;
  cp::NotifyRequestEnd(6);
  EXPECT_EQ(told, (std::vector<std::string>{"start 0", "end 6"}));

  // B replaces A; destroying A leaves none installed, its class back to the base interface's.
  derive(kObserverB);
  EXPECT_EQ(cp::InstalledCallObserver(), kObserverB);
  vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(cp::kCallObserverDeleteSlot, kObserverA, 0u);
  EXPECT_EQ(cp::InstalledCallObserver(), 0u);
  EXPECT_EQ(ReadU32(kObserverA), tavo::online::protocol_types::InterfaceBaseATable());
  told.clear();
  cp::NotifyRequestStart();
  EXPECT_TRUE(told.empty());
}

}  // namespace

namespace {

// The held object set again while the call holds its only reference: a counted double whose
// release records the object's end.
TEST_F(OnlineClientCallWrappersTest, SettingTheHeldObjectAgainKeepsItAlive) {
  constexpr uint32_t kObject = 0x82810B00;
  constexpr uint32_t kObjectTable = 0x82810B10;
  uint32_t count = 1;
  bool ended = false;
  PlantU32(kObject, kObjectTable);
  PlantU32(kObjectTable + 4, Double(6));
  PlantU32(kObjectTable + 8, Double(7));
  RegisterDouble<uint32_t(uint32_t)>(Double(6), [&](uint32_t) { return ++count; });
  RegisterDouble<void(uint32_t)>(Double(7), [&](uint32_t) {
    if (--count == 0) ended = true;
  });
  const uint32_t call = NewCall();
  cp::SetHeldObject(call, kObject);
  --count;  // the caller's own reference given up: the call's is the only one
  cp::SetHeldObject(call, kObject);
  EXPECT_FALSE(ended);
  EXPECT_EQ(count, 1u);
  EXPECT_EQ(ReadU32(call + 92), kObject);
  cp::SetHeldObject(call, 0);
  EXPECT_TRUE(ended);
  EXPECT_EQ(ReadU32(call + 92), 0u);
}

}  // namespace

namespace {

// Without a live framework root (its count not positive) there is no master lock and no
// pending-call table: the wrapper sends nothing, registers nothing and answers 0.
TEST_F(OnlineClientCallWrappersTest, WithoutALiveRootAWrapperSendsNothing) {
  SendOnConnection(10);
  const uint32_t call = NewCall();
  PlantU32(kRoot + 4, 0);
  EXPECT_FALSE(cp::RunCallWrapper(kProxy, call, 3, std::vector<uint32_t>{kValues},
                                  [](uint32_t message) { cp::WriteU32Parameter(message, kValues); }));
  PlantU32(kRoot + 4, 1);
  EXPECT_TRUE(sent_.empty());
  EXPECT_NE(ReadU32(call + 12), 1u);  // not waiting for a reply
  EXPECT_EQ(ser::LookUpPendingCall(table_, ReadU32(call + 48)), 0u);
}

}  // namespace
