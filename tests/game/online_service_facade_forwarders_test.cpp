// The service facade's call forwarders: each one hands the embedded client's connection the same
// request its method's call wrapper sends with the forwarded arguments (u32 inputs by value, the
// rest by address), registers the same reply places, and sets the call's failure target of its
// result's kind (with-result forms only). Refusals, the by-value list's teardown and a failed send
// filling the caller's variable.
#include <cstdint>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/heap/process_heap.h>

#include "game/online_calls_fixture.h"
#include "game/online_holder_factory_double.h"
#include "game/online_service30_typed_calls.h"
#include "online/client_proxies/calls/client_call.h"
#include "online/client_proxies/calls/client_call_sending.h"
#include "online/client_proxies/endpoints/endpoint_object_methods.h"
#include "online/client_proxies/endpoints/protocol_endpoints.h"
#include "online/client_proxies/value_records/word_records.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/protocol_types/record_roots/id_records.h"
#include "online/protocol_types/record_roots/owning_pointer.h"
#include "online/remote_calls/protocol_registry_user.h"
#include "online/remote_calls/service30_lists.h"
#include "online/remote_calls/service_objects/service_facade_forwarders.h"
#include "online/strings/text/framework_string.h"

namespace {

namespace cp = tavo::online::client_proxies;
namespace rc = tavo::online::remote_calls;
namespace rt = tavo::online::core_runtime;
namespace pt = tavo::online::protocol_types;
namespace str = tavo::online::strings;
using Arguments = std::vector<uint32_t>;
using Bytes = std::vector<uint8_t>;

// Planted places (literal offsets: a client call's state +12, call id +48, failure flag target
// +84, failure result target +88; the pending-call table's next call id +36; the facade's client
// +16).
constexpr uint32_t kFacade = 0x82840000;  // 76 bytes
constexpr uint32_t kConnection = 0x82840100;
constexpr uint32_t kConnectionTable = 0x82840200;
constexpr uint32_t kFailingConnection = 0x82840400;
constexpr uint32_t kFailingTable = 0x82840500;
constexpr uint32_t kInputs = 0x82841000;
constexpr uint32_t kOuts = 0x82842000;
constexpr uint32_t kFirstCallId = 7;

constexpr uint32_t kU32 = kInputs + 0x00;    // the direct call's copy of the u32 input
constexpr uint32_t kU64 = kInputs + 0x10;
constexpr uint32_t kS1 = kInputs + 0x30;     // "alpha"
constexpr uint32_t kS2 = kInputs + 0x34;     // "beta"
constexpr uint32_t kS3 = kInputs + 0x38;     // a null string
constexpr uint32_t kH1 = kInputs + 0x40;     // holds an object with id 0x77
constexpr uint32_t kH2 = kInputs + 0x50;     // holds none
constexpr uint32_t kPair = kInputs + 0x60;
constexpr uint32_t kList = kInputs + 0x70;
constexpr uint32_t kText = kInputs + 0x100;
constexpr uint32_t kR = kOuts, kO1 = kOuts + 0x40, kO2 = kOuts + 0x80, kO3 = kOuts + 0xC0;
constexpr uint32_t kValue = 0x11223344;

enum class Target { kNone, kFlag, kResult };

struct Case {
  const char* name;
  uint32_t method;
  // The forwarder on (facade, call).
  std::function<bool(uint32_t, uint32_t)> forward;
  // What the method's wrapper must receive after (client, call).
  Arguments wrapper;
  Target target;
};

class OnlineServiceFacadeForwardersTest : public WithHolderFactoryDouble<OnlineCallsTest> {
 protected:
  void SetUp() override {
    WithHolderFactoryDouble<OnlineCallsTest>::SetUp();
    PlantU32(kU32, kValue);
    PlantU32(kU64, 0x01020304);
    PlantU32(kU64 + 4, 0x05060708);
    PlantString(kText, "alpha");
    PlantU32(kS1, 0);
    str::StringAssignCStr(kS1, kText);
    PlantString(kText + 0x10, "beta");
    PlantU32(kS2, 0);
    str::StringAssignCStr(kS2, kText + 0x10);
    PlantU32(kS3, 0);
    const uint32_t object = rt::FrameworkNew(16, 0, 0);
    pt::ConstructIdValue(object);
    PlantU32(object + 12, 0x77);
    pt::ConstructOwningPointer(kH1, object);
    pt::ConstructOwningPointer(kH2, 0);
    cp::ConstructTwoWordRecord(kPair, 0xA1, 20);
    ASSERT_TRUE(rc::ConstructU32List(kList));
    ASSERT_TRUE(rc::AppendToU32List(kList, 7));
    ASSERT_TRUE(rc::AppendToU32List(kList, 9));
    // The facade's embedded client of id 25, bound to a connection that keeps what it is handed
    // (the facade's registry user is not needed by the forwarders).
    for (uint32_t offset = 0; offset < 76; offset += 4) PlantU32(kFacade + offset, 0);
    rc::ConstructServiceCallClient(kFacade + 16, 0);
    cp::SetProtocolId(kFacade + 16, 25);
    PlantRecordingConnection(kConnection, kConnectionTable, DoubleAddress(0), sent_);
    cp::SetBoundCall(kFacade + 16, kConnection);
  }
  void TearDown() override {
    for (const uint32_t call : calls_) cp::DeleteClientCall(call, 1);
    cp::DestroyServiceProtocolClient(kFacade + 16);
    rc::DestroyU32List(kList);
    pt::DestroyOwningPointer(kH1);
    pt::DestroyOwningPointer(kH2);
    str::StringDestroy(kS1);
    str::StringDestroy(kS2);
    WithHolderFactoryDouble<OnlineCallsTest>::TearDown();
  }
  static uint32_t LiveBlocks() { return vdk::heap::ProcessHeap()->Stats().live_blocks; }
  // A new client call whose id will be kFirstCallId.
  uint32_t FreshCall() {
    PlantU32(table_ + 36, kFirstCallId);
    const uint32_t call = rt::FrameworkAllocate(96, rt::AllocationCategory::kObject);
    cp::ConstructClientCall(call, 0);
    calls_.push_back(call);
    return call;
  }
  void DropCall(uint32_t call) {
    cp::DeleteClientCall(call, 1);
    calls_.erase(std::find(calls_.begin(), calls_.end(), call));
  }
  static Arguments Registered(uint32_t call) {
    Arguments places;
    for (uint32_t i = 0; i < cp::OutParameterCount(call); ++i)
      places.push_back(cp::GetOutParameterPointer(call, i));
    return places;
  }
  // A by-value copy of a list at a planted place (head and nodes from the allocator), the
  // forwarder's to destroy.
  static uint32_t ListCopy(uint32_t place, std::vector<uint32_t> values) {
    EXPECT_TRUE(rc::ConstructU32List(place));
    for (const uint32_t v : values) EXPECT_TRUE(rc::AppendToU32List(place, v));
    return place;
  }

  std::vector<Bytes> sent_;
  std::vector<uint32_t> calls_;
};

constexpr uint32_t kListCopy = kInputs + 0x200;

std::vector<Case> Cases() {
  using F = std::function<bool(uint32_t, uint32_t)>;
  return {
      {"2", 2, F([](uint32_t f, uint32_t c) { return rc::InvokeMethod2(f, c, kValue); }), {kU32},
       Target::kNone},
      {"3r", 3,
       F([](uint32_t f, uint32_t c) { return rc::InvokeMethod3WithResult(f, c, kR, kValue, kU64, kS1); }),
       {kR, kU32, kU64, kS1}, Target::kResult},
      {"3", 3, F([](uint32_t f, uint32_t c) { return rc::InvokeMethod3(f, c, kValue, kU64, kS1); }),
       {0, kU32, kU64, kS1}, Target::kNone},
      {"5r", 5, F([](uint32_t f, uint32_t c) { return rc::InvokeMethod5WithResult(f, c, kR, kValue); }),
       {kR, kU32}, Target::kFlag},
      {"7", 7, F([](uint32_t f, uint32_t c) { return rc::InvokeMethod7(f, c, kO1); }), {0, kO1},
       Target::kNone},
      {"8r", 8, F([](uint32_t f, uint32_t c) { return rc::InvokeMethod8WithResult(f, c, kR, kO1); }),
       {kR, kO1}, Target::kFlag},
      {"8", 8, F([](uint32_t f, uint32_t c) { return rc::InvokeMethod8(f, c, kO1); }), {0, kO1},
       Target::kNone},
      {"9r", 9,
       F([](uint32_t f, uint32_t c) { return rc::InvokeMethod9WithResult(f, c, kR, kValue, kO1); }),
       {kR, kU32, kO1}, Target::kFlag},
      {"10", 10,
       F([](uint32_t f, uint32_t c) {
         rc::ConstructU32List(kListCopy);
         rc::AppendToU32List(kListCopy, 7);
         rc::AppendToU32List(kListCopy, 9);
         return rc::InvokeMethod10(f, c, kListCopy, kO1);
       }),
       {0, kList, kO1}, Target::kNone},
      {"11r", 11, F([](uint32_t f, uint32_t c) { return rc::InvokeMethod11WithResult(f, c, kR, kS1); }),
       {kR, kS1}, Target::kResult},
      {"12", 12, F([](uint32_t f, uint32_t c) { return rc::InvokeMethod12(f, c, kS1); }), {0, kS1},
       Target::kNone},
      {"13r", 13,
       F([](uint32_t f, uint32_t c) { return rc::InvokeMethod13WithResult(f, c, kR, kH1, kH2); }),
       {kR, kH1, kH2}, Target::kResult},
      {"13", 13, F([](uint32_t f, uint32_t c) { return rc::InvokeMethod13(f, c, kH2, kH1); }),
       {0, kH2, kH1}, Target::kNone},
      {"14", 14,
       F([](uint32_t f, uint32_t c) { return rc::InvokeMethod14(f, c, kValue, kS1, kPair, kO1); }),
       {kU32, kS1, kPair, kO1}, Target::kNone},
      {"15", 15, F([](uint32_t f, uint32_t c) { return rc::InvokeMethod15(f, c, kValue, kU64, kS2); }),
       {kU32, kU64, kS2}, Target::kNone},
      {"16", 16, F([](uint32_t f, uint32_t c) { return rc::InvokeMethod16(f, c, kValue, kU64, kS1); }),
       {kU32, kU64, kS1}, Target::kNone},
      {"17", 17, F([](uint32_t f, uint32_t c) { return rc::InvokeMethod17(f, c, kS2); }), {kS2},
       Target::kNone},
      {"18", 18, F([](uint32_t f, uint32_t c) { return rc::InvokeMethod18(f, c, kValue, kO1); }),
       {kU32, kO1}, Target::kNone},
      {"19", 19,
       F([](uint32_t f, uint32_t c) { return rc::InvokeMethod19(f, c, kValue, kO1, kO2, kO3); }),
       {kU32, kO1, kO2, kO3}, Target::kNone},
      {"20", 20, F([](uint32_t f, uint32_t c) { return rc::InvokeMethod20(f, c); }), {0},
       Target::kNone},
      {"22", 22, F([](uint32_t f, uint32_t c) { return rc::InvokeMethod22(f, c, kO3, kO1, kO2); }),
       {kO3, kO1, kO2}, Target::kNone},
      {"29", 29, F([](uint32_t f, uint32_t c) { return rc::InvokeMethod29(f, c, kValue); }), {0, kU32},
       Target::kNone},
      {"30", 30, F([](uint32_t f, uint32_t c) { return rc::InvokeMethod30(f, c); }), {0},
       Target::kNone},
      // The service endpoint's forms (the same shape: its client at +16).
      {"e5", 5, F([](uint32_t f, uint32_t c) { return rc::ServiceMethod5Forwarder(f, c, kValue); }),
       {0, kU32}, Target::kNone},
      {"e6", 6,
       F([](uint32_t f, uint32_t c) { return rc::ServiceMethod6Forwarder(f, c, kValue, kO1); }),
       {kU32, kO1}, Target::kNone},
      {"e7", 7, F([](uint32_t f, uint32_t c) { return rc::ServiceMethod7Forwarder(f, c, kR, kO1); }),
       {kR, kO1}, Target::kResult},
      {"e9", 9,
       F([](uint32_t f, uint32_t c) { return rc::ServiceMethod9Forwarder(f, c, kValue, kO1); }),
       {0, kU32, kO1}, Target::kNone},
      {"e10", 10,
       F([](uint32_t f, uint32_t c) {
         rc::ConstructU32List(kListCopy);
         rc::AppendToU32List(kListCopy, 7);
         rc::AppendToU32List(kListCopy, 9);
         return rc::ServiceMethod10Forwarder(f, c, kR, kListCopy, kO1);
       }),
       {kR, kList, kO1}, Target::kFlag},
      {"e11", 11, F([](uint32_t f, uint32_t c) { return rc::ServiceMethod11Forwarder(f, c, kS2); }),
       {0, kS2}, Target::kNone},
      {"e12", 12,
       F([](uint32_t f, uint32_t c) { return rc::ServiceMethod12Forwarder(f, c, kR, kS1); }),
       {kR, kS1}, Target::kResult},
      {"e25", 25,
       F([](uint32_t f, uint32_t c) {
         return rc::ServiceMethod25Forwarder(f, c, kValue, kS2, kPair, kO1);
       }),
       {kU32, kS2, kPair, kO1}, Target::kNone},
  };
}

TEST_F(OnlineServiceFacadeForwardersTest, EachForwarderSendsWhatItsWrapperSendsWithTheArguments) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    // Through the forwarder.
    sent_.clear();
    const uint32_t call = FreshCall();
    ASSERT_TRUE(c.forward(kFacade, call));
    ASSERT_EQ(sent_.size(), 1u);
    const Bytes forwarded = sent_[0];
    const Arguments places = Registered(call);
    EXPECT_EQ(ReadU32(call + 84), c.target == Target::kFlag ? kR : 0u);
    EXPECT_EQ(ReadU32(call + 88), c.target == Target::kResult ? kR : 0u);
    DropCall(call);
    // The wrapper called directly with what the forwarder should have passed.
    sent_.clear();
    const uint32_t direct = FreshCall();
    ASSERT_TRUE(s30::Service30TypedCall(c.method).send(kFacade + 16, direct, c.wrapper));
    ASSERT_EQ(sent_.size(), 1u);
    EXPECT_EQ(forwarded, sent_[0]);
    EXPECT_EQ(places, Registered(direct));
    DropCall(direct);
  }
}

TEST_F(OnlineServiceFacadeForwardersTest, Method2WithTheValueZeroSendsOneZeroWord) {
  const uint32_t call = FreshCall();
  ASSERT_TRUE(rc::InvokeMethod2(kFacade, call, 0));
  ASSERT_EQ(sent_.size(), 1u);
  // Protocol 25's header, call id 7, method word 2, the u32 0.
  EXPECT_EQ(sent_[0], (Bytes{0x99, 7, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(cp::OutParameterCount(call), 0u);
  EXPECT_EQ(ReadU32(call + 84), 0u);
  EXPECT_EQ(ReadU32(call + 88), 0u);
}

TEST_F(OnlineServiceFacadeForwardersTest, TheCopiedValueIsTheArgumentAlsoWhenTheCallerReusesIt) {
  uint32_t caller_value = 0x0A0B0C0D;
  const uint32_t call = FreshCall();
  ASSERT_TRUE(rc::InvokeMethod29(kFacade, call, caller_value));
  caller_value = 0;
  ASSERT_EQ(sent_.size(), 1u);
  EXPECT_EQ(sent_[0], (Bytes{0x99, 7, 0, 0, 0, 29, 0, 0, 0, 0x0D, 0x0C, 0x0B, 0x0A}));
  // The result place of the plain form is registered as 0 (the value read and dropped).
  EXPECT_EQ(Registered(call), Arguments{0});
}

TEST_F(OnlineServiceFacadeForwardersTest, Method10DestroysItsListOnEveryPathAndLeavesTheCallersAlone) {
  const uint32_t busy = FreshCall();
  ASSERT_TRUE(rc::InvokeMethod12(kFacade, busy, kS1));  // now in progress
  struct Run {
    uint32_t facade;
    uint32_t call;
  };
  // Sent: once the call is gone, every block the call and the copy took is back.
  sent_.clear();
  uint32_t blocks = LiveBlocks();
  const uint32_t idle = FreshCall();
  ASSERT_TRUE(rc::InvokeMethod10(kFacade, idle, ListCopy(kListCopy, {1, 2, 3}), kO1));
  EXPECT_EQ(sent_.size(), 1u);
  DropCall(idle);
  EXPECT_EQ(LiveBlocks(), blocks);
  // Refused (no facade, no call, a call in progress): nothing sent, the copy gone all the same.
  for (const Run r : {Run{0, busy}, Run{kFacade, 0}, Run{kFacade, busy}}) {
    SCOPED_TRACE(r.call);
    sent_.clear();
    blocks = LiveBlocks();
    const uint32_t copy = ListCopy(kListCopy, {1, 2, 3});
    EXPECT_EQ(LiveBlocks(), blocks + 4);  // the head and three nodes
    EXPECT_FALSE(rc::InvokeMethod10(r.facade, r.call, copy, kO1));
    EXPECT_TRUE(sent_.empty());
    EXPECT_EQ(LiveBlocks(), blocks);
    // The endpoint's with-result form likewise.
    ListCopy(kListCopy, {4});
    EXPECT_FALSE(rc::ServiceMethod10Forwarder(r.facade, r.call, kR, kListCopy, kO1));
    EXPECT_EQ(LiveBlocks(), blocks);
  }
  EXPECT_EQ(rc::U32ListValues(kList), (std::vector<uint32_t>{7, 9}));
}

TEST_F(OnlineServiceFacadeForwardersTest, NoFacadeOrNoCallSendsNothingAndStoresNoTarget) {
  const uint32_t call = FreshCall();
  EXPECT_FALSE(rc::InvokeMethod5WithResult(0, call, kR, 1));
  EXPECT_FALSE(rc::InvokeMethod11WithResult(0, call, kR, kS1));
  EXPECT_FALSE(rc::InvokeMethod3WithResult(kFacade, 0, kR, 1, kU64, kS1));
  EXPECT_FALSE(rc::InvokeMethod30(0, call));
  EXPECT_FALSE(rc::InvokeMethod20(kFacade, 0));
  EXPECT_TRUE(sent_.empty());
  EXPECT_EQ(ReadU32(call + 84), 0u);
  EXPECT_EQ(ReadU32(call + 88), 0u);
  EXPECT_EQ(ReadU32(call + 12), 0u);  // still idle
}

TEST_F(OnlineServiceFacadeForwardersTest, AWithResultFormSetsItsTargetAlsoWhenTheCallIsBusy) {
  const uint32_t call = FreshCall();
  ASSERT_TRUE(rc::InvokeMethod12(kFacade, call, kS1));  // in progress, no target
  EXPECT_EQ(ReadU32(call + 84), 0u);
  EXPECT_EQ(ReadU32(call + 88), 0u);
  sent_.clear();
  EXPECT_FALSE(rc::InvokeMethod5WithResult(kFacade, call, kR, 1));
  EXPECT_EQ(ReadU32(call + 84), kR);
  EXPECT_FALSE(rc::InvokeMethod11WithResult(kFacade, call, kR + 8, kS1));
  EXPECT_EQ(ReadU32(call + 88), kR + 8);
  EXPECT_TRUE(sent_.empty());
}

TEST_F(OnlineServiceFacadeForwardersTest, AFailedSendFillsTheCallersVariableAndClearsTheTarget) {
  // A connection whose send answers 0x80010004.
  PlantU32(kFailingConnection, kFailingTable);
  PlantU32(kFailingTable + 4 * 23, DoubleAddress(1));
  RegisterDouble<void(uint32_t, uint32_t, uint32_t, uint32_t)>(
      DoubleAddress(1), [this](uint32_t out, uint32_t, uint32_t, uint32_t) {
        PlantU32(out, 0x80010004);
        PlantU32(out + 8, 31);
      });
  cp::SetBoundCall(kFacade + 16, kFailingConnection);
  // A bool variable: false after the failure.
  PlantU8(kR, 1);
  uint32_t call = FreshCall();
  EXPECT_FALSE(rc::InvokeMethod5WithResult(kFacade, call, kR, 1));
  EXPECT_EQ(ReadU8(kR), 0u);
  EXPECT_EQ(ReadU32(call + 84), 0u);
  EXPECT_EQ(ReadU32(call + 12), 3u);  // Failed
  DropCall(call);
  // A FrameworkResult variable: the failure's code.
  PlantU32(kR + 0x10, 0x00010001);
  call = FreshCall();
  EXPECT_FALSE(rc::InvokeMethod11WithResult(kFacade, call, kR + 0x10, kS1));
  EXPECT_EQ(ReadU32(kR + 0x10), 0x80010004u);
  EXPECT_EQ(ReadU32(call + 88), 0u);
  DropCall(call);
  // A plain form: the failure targets are not touched.
  PlantU32(kR + 0x20, 0x12345678);
  call = FreshCall();
  EXPECT_FALSE(rc::InvokeMethod12(kFacade, call, kS1));
  EXPECT_EQ(ReadU32(kR + 0x20), 0x12345678u);
  DropCall(call);
  cp::SetBoundCall(kFacade + 16, kConnection);
}

TEST_F(OnlineServiceFacadeForwardersTest, TheRecordCallPassesItsFieldsInMethod27sOrder) {
  // The record (literal offsets): text A +0, client +4, text B +8, text C +12, u32 D +16, holder
  // E +20, an unread word +28, out F +32.
  constexpr uint32_t kRecord = kInputs + 0x300;
  PlantU32(kRecord + 0, ReadU32(kS1));  // "alpha", shared with kS1 (not destroyed here)
  PlantU32(kRecord + 4, kFacade + 16);
  PlantU32(kRecord + 8, ReadU32(kS2));  // "beta"
  PlantU32(kRecord + 12, 0);            // a null string
  PlantU32(kRecord + 16, kValue);
  pt::ConstructOwningPointer(kRecord + 20, 0);
  PlantU32(kRecord + 28, 0xDEADBEEF);
  PlantU32(kRecord + 32, kO1);
  uint32_t call = FreshCall();
  ASSERT_TRUE(rc::ForwardToRecordCall(kRecord, call));
  ASSERT_EQ(sent_.size(), 1u);
  const Bytes forwarded = sent_[0];
  EXPECT_EQ(Registered(call), Arguments{kO1});
  DropCall(call);
  // B, A, D, C, E, F.
  sent_.clear();
  call = FreshCall();
  ASSERT_TRUE(rc::CallMethod27(kFacade + 16, call, kS2, kS1, kU32, kS3, kH2, kO1));
  ASSERT_EQ(sent_.size(), 1u);
  EXPECT_EQ(forwarded, sent_[0]);
  DropCall(call);
  // No record, no call, no client: nothing sent.
  sent_.clear();
  call = FreshCall();
  EXPECT_FALSE(rc::ForwardToRecordCall(0, call));
  EXPECT_FALSE(rc::ForwardToRecordCall(kRecord, 0));
  PlantU32(kRecord + 4, 0);
  EXPECT_FALSE(rc::ForwardToRecordCall(kRecord, call));
  EXPECT_TRUE(sent_.empty());
  EXPECT_EQ(ReadU32(call + 12), 0u);
  pt::DestroyOwningPointer(kRecord + 20);
}

TEST_F(OnlineServiceFacadeForwardersTest, AClientWhoseConnectionIsGoneSendsNothing) {
  cp::SetBoundCall(kFacade + 16, 0);
  PlantU8(kR, 1);
  const uint32_t call = FreshCall();
  // The wrapper finds no connection to send on: false, nothing sent, the call ended Failed (not
  // left waiting for a reply that cannot come).
  EXPECT_FALSE(rc::InvokeMethod5WithResult(kFacade, call, kR, 1));
  EXPECT_TRUE(sent_.empty());
  EXPECT_EQ(ReadU32(call + 12), 3u);
  EXPECT_FALSE(rc::InvokeMethod30(kFacade, FreshCall()));
  EXPECT_TRUE(sent_.empty());
  cp::SetBoundCall(kFacade + 16, kConnection);
}

}  // namespace
