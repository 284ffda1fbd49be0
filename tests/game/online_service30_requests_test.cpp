// The thirty-method service's request builders and call wrappers: for every method the golden
// call bytes (call id, method word, inputs in wire order) out of its builder and, behind the
// protocol header, out of its wrapper as the connection is handed it, with the places registered
// on the client call in reply order (the result's place first); the argument lists agree with the
// method table; method words written whole; a call in progress, a null input and a null out-place.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_calls_fixture.h"
#include "game/online_holder_factory_double.h"
#include "game/online_service30_typed_calls.h"
#include "game/online_wire_bytes.h"
#include "online/client_proxies/calls/call_framing.h"
#include "online/client_proxies/calls/client_call.h"
#include "online/client_proxies/calls/client_call_sending.h"
#include "online/client_proxies/endpoints/protocol_endpoints.h"
#include "online/client_proxies/value_records/word_records.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/objects/holder_attachments.h"
#include "online/online_methods.h"
#include "online/protocol_types/small_types/holder_factory.h"
#include "online/protocol_types/record_roots/id_records.h"
#include "online/protocol_types/record_roots/owning_pointer.h"
#include "online/remote_calls/remote_calls_api.h"
#include "online/serialisation/messages/call_message.h"
#include "online/serialisation/streams/message_stream.h"
#include "online/serialisation/calls/pending_calls.h"
#include "online/strings/text/framework_string.h"

namespace {

namespace cp = tavo::online::client_proxies;
namespace rc = tavo::online::remote_calls;
namespace pt = tavo::online::protocol_types;
namespace ser = tavo::online::serialisation;
namespace str = tavo::online::strings;
using online_wire::Bytes;
using online_wire::Concat;
using online_wire::Le;
using online_wire::Le32;
using online_wire::StringFieldBytes;
using Arguments = std::vector<uint32_t>;

// Planted places (literal offsets: a message's buffer +4, its bytes +8 and size +12; a client
// call's state +12 and call id +48; an endpoint's bound connection +28; the pending-call table's
// next call id +36; an id record's low id word +12).
constexpr uint32_t kProxy = 0x82830000;  // 60 bytes
constexpr uint32_t kConnection = 0x82830100;
constexpr uint32_t kConnectionTable = 0x82830200;
constexpr uint32_t kMessage = 0x82830400;
constexpr uint32_t kScratch = 0x82830600;
constexpr uint32_t kInputs = 0x82831000;
constexpr uint32_t kOuts = 0x82832000;
constexpr uint32_t kFirstCallId = 7;
constexpr uint16_t kProtocol = 10;  // header 0x8A

// An argument of a call, as the builders' parameter lists name them: a result's or out-value's
// place, or one planted input of each form.
enum Arg : uint8_t { R, O1, O2, O3, U32, U64, BYTE, S1, S2, S3, H1, H2, PAIR, LIST };
constexpr uint32_t kU32 = kInputs + 0x00;
constexpr uint32_t kU64 = kInputs + 0x10;
constexpr uint32_t kByte = kInputs + 0x20;
constexpr uint32_t kS1 = kInputs + 0x30;  // "one"
constexpr uint32_t kS2 = kInputs + 0x34;  // the empty string
constexpr uint32_t kS3 = kInputs + 0x38;  // a null string
constexpr uint32_t kH1 = kInputs + 0x40;  // holds an object with id 0x77
constexpr uint32_t kH2 = kInputs + 0x50;  // holds none
constexpr uint32_t kPair = kInputs + 0x60;
constexpr uint32_t kList = kInputs + 0x70;
constexpr uint32_t kText = kInputs + 0x100;

uint32_t Place(Arg arg) {
  switch (arg) {
    case R: return kOuts;
    case O1: return kOuts + 0x40;
    case O2: return kOuts + 0x80;
    case O3: return kOuts + 0xC0;
    case U32: return kU32;
    case U64: return kU64;
    case BYTE: return kByte;
    case S1: return kS1;
    case S2: return kS2;
    case S3: return kS3;
    case H1: return kH1;
    case H2: return kH2;
    case PAIR: return kPair;
    case LIST: return kList;
  }
  return 0;
}
bool IsOut(Arg arg) { return arg <= O3; }
// The bytes each planted input puts on the wire.
Bytes WireOf(Arg arg) {
  switch (arg) {
    case U32: return {0x44, 0x33, 0x22, 0x11};
    case U64: return {0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01};
    case BYTE: return {0x5A};
    case S1: return {0x04, 0x00, 'o', 'n', 'e', 0x00};
    case S2: return {0x01, 0x00, 0x00};
    case S3: return {0x00, 0x00};
    case H1: return {0x77, 0x00, 0x00, 0x00};
    case H2: return {0x00, 0x00, 0x00, 0x00};
    case PAIR: return {0xA1, 0x00, 0x00, 0x00, 0x14, 0x00, 0x00, 0x00};
    case LIST: return {0x02, 0x00, 0x00, 0x00, 0x07, 0x00, 0x00, 0x00, 0x09, 0x00, 0x00, 0x00};
    default: return {};
  }
}

struct Method {
  uint32_t n;
  std::vector<Arg> args;  // in the builder's parameter order
  // BuildMethodNRequest(client call, message, ...) and CallMethodN(proxy, client call, ...).
  bool build(uint32_t client_call, uint32_t message, const Arguments& a) const {
    return s30::Service30TypedCall(n).build(client_call, message, a);
  }
  bool call(uint32_t proxy, uint32_t client_call, const Arguments& a) const {
    return s30::Service30TypedCall(n).send(proxy, client_call, a);
  }
};

// The parameter lists of the thirty builders and wrappers.
const std::vector<Method>& Methods() {
  static const std::vector<Method> methods = {
      {1, {R, S1, S2, U32, S3}},
      {2, {U32}},
      {3, {R, U32, U64, S1}},
      {4, {R, S1}},
      {5, {R, U32}},
      {6, {U32, O1}},
      {7, {R, O1}},
      {8, {R, O1}},
      {9, {R, U32, O1}},
      {10, {R, LIST, O1}},
      {11, {R, S1}},
      {12, {R, S1}},
      {13, {R, H1, H2}},
      {14, {U32, S1, PAIR, O1}},
      {15, {U32, U64, S1}},
      {16, {U32, U64, S1}},
      {17, {S1}},
      {18, {U32, O1}},
      {19, {U32, O1, O2, O3}},
      {20, {R}},
      {21, {S1, S2, U32, S3, H1, H2}},
      {22, {O1, O2, O3}},
      {23, {S1, S2, H1, H2}},
      {24, {S1, S2, S3}},
      {25, {U32, S1, PAIR, O1}},
      {26, {S1, S2, U32, S3, H1, O1}},
      {27, {S1, S2, U32, S3, H1, O1}},
      {28, {R, BYTE, S1, S2, U32, S3, U64}},
      {29, {R, U32}},
      {30, {R}},
  };
  return methods;
}

Arguments PlacesOf(const Method& m) {
  Arguments places;
  for (const Arg arg : m.args) places.push_back(Place(arg));
  return places;
}
// The call bytes: call id, method word, the inputs' bytes in order.
Bytes CallBytes(const Method& m, uint32_t call_id) {
  Bytes bytes = Concat({Le32(call_id), Le32(m.n)});
  for (const Arg arg : m.args) {
    const Bytes wire = WireOf(arg);
    bytes.insert(bytes.end(), wire.begin(), wire.end());
  }
  return bytes;
}
// The places registered, in reply order: the outs in parameter order.
Arguments OutsOf(const Method& m) {
  Arguments outs;
  for (const Arg arg : m.args)
    if (IsOut(arg)) outs.push_back(Place(arg));
  return outs;
}

// The holder factory double writes an object as its low id word, a u32 (0 for none).
class OnlineService30RequestsTest : public WithHolderFactoryDouble<OnlineCallsTest> {
 protected:
  void SetUp() override {
    WithHolderFactoryDouble<OnlineCallsTest>::SetUp();
    // The inputs.
    PlantU32(kU32, 0x11223344);
    PlantU32(kU64, 0x01020304);
    PlantU32(kU64 + 4, 0x05060708);
    PlantU8(kByte, 0x5A);
    PlantString(kText, "one");
    PlantU32(kS1, 0);
    str::StringAssignCStr(kS1, kText);
    PlantString(kText + 0x10, "");
    PlantU32(kS2, 0);
    str::StringAssignCStr(kS2, kText + 0x10);
    PlantU32(kS3, 0);
    const uint32_t object = tavo::online::core_runtime::FrameworkNew(16, 0, 0);
    pt::ConstructIdValue(object);
    PlantU32(object + 12, 0x77);
    pt::ConstructOwningPointer(kH1, object);
    pt::ConstructOwningPointer(kH2, 0);
    cp::ConstructTwoWordRecord(kPair, 0xA1, 20);
    ASSERT_TRUE(rc::ConstructU32List(kList));
    ASSERT_TRUE(rc::AppendToU32List(kList, 7));
    ASSERT_TRUE(rc::AppendToU32List(kList, 9));
    // The proxy: the endpoint base (with room for a target word) bound to a connection that keeps
    // what it is handed.
    for (uint32_t offset = 0; offset < 60; offset += 4) PlantU32(kProxy + offset, 0);
    cp::ConstructProtocolClient(kProxy, 1);
    cp::SetProtocolId(kProxy, kProtocol);
    PlantRecordingConnection(kConnection, kConnectionTable, DoubleAddress(0), sent_);
    cp::SetBoundCall(kProxy, kConnection);
  }
  void TearDown() override {
    for (const uint32_t call : calls_) cp::DeleteClientCall(call, 1);
    cp::DestroyProtocolClient(kProxy);
    rc::DestroyU32List(kList);
    pt::DestroyOwningPointer(kH1);
    pt::DestroyOwningPointer(kH2);
    str::StringDestroy(kS1);
    str::StringDestroy(kS2);
    WithHolderFactoryDouble<OnlineCallsTest>::TearDown();
  }
  uint32_t NewCall() {
    namespace rt = tavo::online::core_runtime;
    const uint32_t call = rt::FrameworkAllocate(96, rt::AllocationCategory::kObject);
    cp::ConstructClientCall(call, 0);
    calls_.push_back(call);
    return call;
  }
  // A call whose id will be kFirstCallId.
  uint32_t FreshCall() {
    PlantU32(table_ + 36, kFirstCallId);
    return NewCall();
  }
  // A new message at kMessage holding the protocol header.
  void BeginMessageWithHeader() {
    ser::CallMessageInit(kMessage);
    cp::WriteProtocolHeader(kMessage, kProtocol, 1);
  }
  Bytes MessageBytes() const {
    const uint32_t buffer = ReadU32(kMessage + 4);
    return ReadBytes(ReadU32(buffer + 8), ReadU32(buffer + 12));
  }
  static Arguments Registered(uint32_t call) {
    Arguments places;
    for (uint32_t i = 0; i < cp::OutParameterCount(call); ++i)
      places.push_back(cp::GetOutParameterPointer(call, i));
    return places;
  }

  std::vector<Bytes> sent_;
  std::vector<uint32_t> calls_;
};

TEST_F(OnlineService30RequestsTest, TheArgumentListsAreTheMethodTablesRows) {
  ASSERT_EQ(Methods().size(), rc::kService30MethodCount);
  for (const Method& m : Methods()) {
    SCOPED_TRACE(m.n);
    const rc::Service30Method& row = rc::kService30Methods[m.n - 1];
    EXPECT_EQ(rc::Service30ArgumentCount(row), m.args.size());
    // A result's place first exactly for the methods that return something.
    EXPECT_EQ(m.args[0] == R, row.returns != rc::ReturnForm::kNothing);
    std::vector<rc::ValueForm> inputs;
    uint32_t outs = 0;
    for (const Arg arg : m.args) {
      if (IsOut(arg)) {
        if (arg != R) ++outs;
        continue;
      }
      inputs.push_back(arg == U32    ? rc::ValueForm::kU32
                       : arg == U64  ? rc::ValueForm::kU64
                       : arg == BYTE ? rc::ValueForm::kByte
                       : arg == PAIR ? rc::ValueForm::kTwoWordRecord
                       : arg == LIST ? rc::ValueForm::kU32List
                       : arg == H1 || arg == H2 ? rc::ValueForm::kObject
                                                : rc::ValueForm::kString);
    }
    EXPECT_EQ(std::vector<rc::ValueForm>(row.in.begin(), row.in.begin() + row.in_count), inputs);
    EXPECT_EQ(row.out_count, outs);
  }
}

TEST_F(OnlineService30RequestsTest, EveryBuilderWritesItsCallBytesAndRegistersItsPlaces) {
  for (const Method& m : Methods()) {
    SCOPED_TRACE(m.n);
    const uint32_t call = FreshCall();
    BeginMessageWithHeader();
    ASSERT_TRUE(m.build(call, kMessage, PlacesOf(m)));
    // The length word (not yet filled), the header the caller wrote, then the call bytes.
    EXPECT_EQ(MessageBytes(), Concat({Le32(0), {0x8A}, CallBytes(m, kFirstCallId)}));
    EXPECT_EQ(Registered(call), OutsOf(m));
    EXPECT_EQ(ReadU32(call + 12), 1u);  // waiting for its reply
    EXPECT_EQ(ReadU32(call + 48), kFirstCallId);
    EXPECT_TRUE(sent_.empty());
    tavo::online::foundation::DetachAndReleaseHeld(kMessage);
    cp::DeleteClientCall(call, 1);
    calls_.pop_back();
  }
}

TEST_F(OnlineService30RequestsTest, EveryWrapperHandsTheConnectionTheHeaderAndTheSameCallBytes) {
  for (const Method& m : Methods()) {
    SCOPED_TRACE(m.n);
    sent_.clear();
    const uint32_t call = FreshCall();
    ASSERT_TRUE(m.call(kProxy, call, PlacesOf(m)));
    ASSERT_EQ(sent_.size(), 1u);
    EXPECT_EQ(sent_[0], Concat({{0x8A}, CallBytes(m, kFirstCallId)}));
    EXPECT_EQ(Registered(call), OutsOf(m));
    EXPECT_EQ(ReadU32(call + 12), 1u);
    EXPECT_NE(ser::LookUpPendingCall(table_, kFirstCallId), 0u);
    cp::DeleteClientCall(call, 1);
    calls_.pop_back();
  }
}

TEST_F(OnlineService30RequestsTest, TheWorkedExamplesBytes) {
  // Method 2 with the value 5 as call 7: twelve bytes after the header.
  PlantU32(kScratch + 0x10, 5);
  uint32_t call = FreshCall();
  BeginMessageWithHeader();
  ASSERT_TRUE(rc::BuildMethod2Request(call, kMessage, kScratch + 0x10));
  EXPECT_EQ(MessageBytes(), (Bytes{0, 0, 0, 0, 0x8A, 0x07, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00,
                                   0x00, 0x05, 0x00, 0x00, 0x00}));
  EXPECT_EQ(cp::OutParameterCount(call), 0u);
  tavo::online::foundation::DetachAndReleaseHeld(kMessage);
  cp::DeleteClientCall(call, 1);
  calls_.pop_back();

  // Method 11 on protocol 25: 0x99, the call id, 11, the string field; protocol 300 escapes.
  for (const auto& [protocol, header] :
       std::vector<std::pair<uint16_t, Bytes>>{{25, {0x99}}, {300, {0xFF, 0x2C, 0x01}}}) {
    SCOPED_TRACE(protocol);
    sent_.clear();
    cp::SetProtocolId(kProxy, protocol);
    call = FreshCall();
    ASSERT_TRUE(rc::CallMethod11(kProxy, call, kOuts, kS1));
    ASSERT_EQ(sent_.size(), 1u);
    EXPECT_EQ(sent_[0], Concat({header, Le32(kFirstCallId), Le32(11), StringFieldBytes("one")}));
    cp::DeleteClientCall(call, 1);
    calls_.pop_back();
  }
}

TEST_F(OnlineService30RequestsTest, AMethodWordIsWrittenWholeAndMustNameAMethod) {
  struct Case {
    uint32_t word;
    Arguments arguments;
    bool built;
  };
  const std::vector<Case> cases = {
      {0x0001001E, {kOuts}, true},  // method 30, its upper half set
      {0x0000001E, {kOuts}, true},
      {0, {}, false},
      {31, {kOuts}, false},
      {0x00010000, {}, false},
      {0xFFFFFFFF, {}, false},
      {30, {}, false},            // one argument short
      {30, {kOuts, kOuts}, false},  // one too many
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    const uint32_t call = FreshCall();
    BeginMessageWithHeader();
    EXPECT_EQ(rc::BuildServiceRequest(call, kMessage, c.word, c.arguments), c.built);
    EXPECT_EQ(MessageBytes(),
              c.built ? Concat({Le32(0), {0x8A}, Le32(kFirstCallId), Le32(c.word)})
                      : Concat({Le32(0), {0x8A}}));
    EXPECT_EQ(Registered(call), c.built ? Arguments{kOuts} : Arguments{});
    EXPECT_EQ(ReadU32(call + 12), c.built ? 1u : 0u);
    tavo::online::foundation::DetachAndReleaseHeld(kMessage);
    // The wrapper the same way.
    sent_.clear();
    const uint32_t second = NewCall();
    EXPECT_EQ(rc::CallServiceMethod(kProxy, second, c.word, c.arguments), c.built);
    EXPECT_EQ(sent_.size(), c.built ? 1u : 0u);
    if (c.built) {
      EXPECT_EQ(Bytes(sent_[0].begin() + 5, sent_[0].end()), Le32(c.word));
    }
    for (const uint32_t each : {call, second}) cp::DeleteClientCall(each, 1);
    calls_.clear();
  }
}

TEST_F(OnlineService30RequestsTest, ACallInProgressMakesEveryBuilderAndWrapperRefuse) {
  for (const Method& m : Methods()) {
    SCOPED_TRACE(m.n);
    sent_.clear();
    const uint32_t call = FreshCall();
    ASSERT_TRUE(m.call(kProxy, call, PlacesOf(m)));
    const Arguments registered = Registered(call);
    // A second request on the same call: nothing written, sent or registered.
    BeginMessageWithHeader();
    Arguments others(m.args.size(), kScratch + 0x20);
    EXPECT_FALSE(m.build(call, kMessage, others));
    EXPECT_EQ(MessageBytes(), Concat({Le32(0), {0x8A}}));
    tavo::online::foundation::DetachAndReleaseHeld(kMessage);
    EXPECT_FALSE(m.call(kProxy, call, others));
    EXPECT_EQ(sent_.size(), 1u);
    EXPECT_EQ(Registered(call), registered);
    EXPECT_EQ(ReadU32(call + 48), kFirstCallId);
    cp::DeleteClientCall(call, 1);
    calls_.pop_back();
  }
}

TEST_F(OnlineService30RequestsTest, ANullOutPlaceIsRegisteredAndANullInputStartsNothing) {
  // Method 19's three out-places, the middle one null: the request is the same.
  uint32_t call = FreshCall();
  ASSERT_TRUE(rc::CallMethod19(kProxy, call, kU32, kOuts, 0, kOuts + 8));
  ASSERT_EQ(sent_.size(), 1u);
  EXPECT_EQ(sent_[0], Concat({{0x8A}, Le32(kFirstCallId), Le32(19), WireOf(U32)}));
  EXPECT_EQ(Registered(call), (Arguments{kOuts, 0, kOuts + 8}));

  // Method 28 without its string text2: no call started, nothing written or sent.
  sent_.clear();
  call = FreshCall();
  EXPECT_FALSE(rc::CallMethod28(kProxy, call, kOuts, kByte, kS1, 0, kU32, kS3, kU64));
  BeginMessageWithHeader();
  EXPECT_FALSE(rc::BuildMethod28Request(call, kMessage, kOuts, kByte, kS1, 0, kU32, kS3, kU64));
  EXPECT_EQ(MessageBytes(), Concat({Le32(0), {0x8A}}));
  tavo::online::foundation::DetachAndReleaseHeld(kMessage);
  EXPECT_TRUE(sent_.empty());
  EXPECT_EQ(ReadU32(call + 12), 0u);
  EXPECT_EQ(cp::OutParameterCount(call), 0u);
  // No call at all.
  EXPECT_FALSE(rc::CallMethod30(kProxy, 0, kOuts));
  EXPECT_FALSE(rc::BuildMethod30Request(0, kMessage, kOuts));
}

TEST_F(OnlineService30RequestsTest, Method28WritesTheByteTheStringsTheU32AndTheU64Last) {
  const uint32_t call = FreshCall();
  BeginMessageWithHeader();
  ASSERT_TRUE(rc::BuildMethod28Request(call, kMessage, kOuts, kByte, kS1, kS2, kU32, kS3, kU64));
  const Bytes expected =
      Concat({Le32(0), {0x8A}, Le32(kFirstCallId), Le32(28), {0x5A}, StringFieldBytes("one"),
              StringFieldBytes(""), Le32(0x11223344), {0x00, 0x00}, Le(0x0102030405060708, 8)});
  EXPECT_EQ(MessageBytes(), expected);
  EXPECT_EQ(Registered(call), Arguments{kOuts});
  tavo::online::foundation::DetachAndReleaseHeld(kMessage);
}


// A call that ended is started again by the next wrapper: the places of its earlier use are
// dropped and only the new ones registered.
TEST_F(OnlineService30RequestsTest, AnEndedCallIsReusedWithOnlyItsNewPlaces) {
  // No connection to send on: the call ends Failed at once, its places still registered.
  cp::SetBoundCall(kProxy, 0);
  const uint32_t call = FreshCall();
  EXPECT_FALSE(rc::CallMethod22(kProxy, call, kOuts, kOuts + 4, kOuts + 8));
  EXPECT_EQ(ReadU32(call + 12), 3u);
  EXPECT_EQ(Registered(call), (Arguments{kOuts, kOuts + 4, kOuts + 8}));
  EXPECT_TRUE(sent_.empty());
  // Bound again: the same call goes out with method 18's single place.
  cp::SetBoundCall(kProxy, kConnection);
  ASSERT_TRUE(rc::CallMethod18(kProxy, call, kU32, kOuts + 0x20));
  EXPECT_EQ(ReadU32(call + 12), 1u);
  EXPECT_EQ(Registered(call), Arguments{kOuts + 0x20});
  ASSERT_EQ(sent_.size(), 1u);
  EXPECT_EQ(Bytes(sent_[0].begin() + 5, sent_[0].end()), Concat({Le32(18), WireOf(U32)}));
}

// A builder that registers no place needs no client call: a plain call context takes the call.
TEST_F(OnlineService30RequestsTest, ABuilderWithoutPlacesTakesAPlainCallContext) {
  PlantU32(table_ + 36, kFirstCallId);
  const uint32_t context = NewContext();
  BeginMessageWithHeader();
  ASSERT_TRUE(rc::BuildMethod24Request(context, kMessage, kS1, kS2, kS3));
  EXPECT_EQ(MessageBytes(), Concat({Le32(0), {0x8A}, Le32(kFirstCallId), Le32(24),
                                    StringFieldBytes("one"), StringFieldBytes(""), {0, 0}}));
  EXPECT_EQ(ReadU32(context + 12), 1u);
  tavo::online::foundation::DetachAndReleaseHeld(kMessage);
  tavo::online::connections::DestroyCallContext(context);
}


// An empty u32 list is its count 0 alone, from the builder and the wrapper alike.
TEST_F(OnlineService30RequestsTest, AnEmptyU32ListIsFourZeroBytes) {
  constexpr uint32_t kEmpty = kScratch + 0x40;
  ASSERT_TRUE(rc::ConstructU32List(kEmpty));
  uint32_t call = FreshCall();
  BeginMessageWithHeader();
  ASSERT_TRUE(rc::BuildMethod10Request(call, kMessage, kOuts, kEmpty, kOuts + 4));
  EXPECT_EQ(MessageBytes(), Concat({Le32(0), {0x8A}, Le32(kFirstCallId), Le32(10), Le32(0)}));
  tavo::online::foundation::DetachAndReleaseHeld(kMessage);
  cp::DeleteClientCall(call, 1);
  calls_.pop_back();
  call = FreshCall();
  ASSERT_TRUE(rc::CallMethod10(kProxy, call, kOuts, kEmpty, kOuts + 4));
  ASSERT_EQ(sent_.size(), 1u);
  EXPECT_EQ(sent_[0], Concat({{0x8A}, Le32(kFirstCallId), Le32(10), Le32(0)}));
  rc::DestroyU32List(kEmpty);
}

// Without a live framework root (its count not positive) no call starts: nothing is written,
// sent or registered.
TEST_F(OnlineService30RequestsTest, WithoutALiveRootNothingStarts) {
  const uint32_t call = FreshCall();
  PlantU32(kRoot + 4, 0);
  BeginMessageWithHeader();
  EXPECT_FALSE(rc::BuildMethod30Request(call, kMessage, kOuts));
  EXPECT_EQ(MessageBytes(), Concat({Le32(0), {0x8A}}));
  tavo::online::foundation::DetachAndReleaseHeld(kMessage);
  EXPECT_FALSE(rc::CallMethod30(kProxy, call, kOuts));
  PlantU32(kRoot + 4, 1);
  EXPECT_TRUE(sent_.empty());
  EXPECT_EQ(cp::OutParameterCount(call), 0u);
  EXPECT_NE(ReadU32(call + 12), 1u);
}

}  // namespace
