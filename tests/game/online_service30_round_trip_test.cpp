// The thirty-method service end to end in one process: for every method a call sent by its
// typed wrapper on a proxy bound to local delivery, served by the framework's protocol host
// through the handler on the test implementation (which checks every argument), and its reply
// read by the proxy's reply dispatch into every out-place; the same request built by its typed
// builder and sent by its caller; then the call with no place registered, every reply value read
// and dropped.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/guest/be.h>

#include "game/online_protocol_host_fixture.h"
#include "game/online_service30_test_service.h"
#include "game/online_service30_typed_calls.h"
#include "online/call_handlers/thirty_method_service/method7_records.h"
#include "online/client_proxies/calls/client_call.h"
#include "online/client_proxies/calls/call_framing.h"
#include "online/client_proxies/calls/client_call_sending.h"
#include "online/client_proxies/endpoints/protocol_endpoints.h"
#include "online/client_proxies/hosts/protocol_host_tables.h"
#include "online/client_proxies/value_records/word_records.h"
#include "online/foundation/objects/holder_attachments.h"
#include "online/protocol_types/record_roots/owning_pointer.h"
#include "online/remote_calls/remote_calls_api.h"
#include "online/serialisation/messages/call_message.h"
#include "online/strings/text/framework_string.h"

namespace {

namespace on = tavo::online;
namespace cp = tavo::online::client_proxies;
namespace rc = tavo::online::remote_calls;
namespace pt = tavo::online::protocol_types;
using s30::Value;
using Form = rc::ValueForm;

constexpr uint16_t kProtocol = 41;
// Literal offsets: a client call's state +12 and stored result code +36; a result's code +0.
constexpr uint32_t kCallState = 12;
constexpr uint32_t kCallResultCode = 36;
constexpr uint32_t kSucceeded = 2;
constexpr uint32_t kSlot = 0x40;  // room for any value a place holds

// The in-value of input `i` of method `n`.
Value SampleInput(Form form, uint32_t n, uint32_t i) {
  switch (form) {
    case Form::kByte: return s30::Byte(static_cast<uint8_t>(0xA0 + n));
    case Form::kU32: return s30::U32(0x01000000 * n + i);
    case Form::kU64: return s30::U64(0x0102030405060700ull + n);
    case Form::kString: return s30::Str(i == 1 ? std::string() : "m" + std::to_string(n));
    case Form::kObject: return s30::Object(i == 1 ? 0 : 0x100 * n + i + 1);
    case Form::kTwoWordRecord: return s30::Pair(n, 20 + i);
    case Form::kU32List: return s30::U32s({n, 1000, 0xFFFFFFFF});
    default: return {};
  }
}
// The out-value `i` the operation of method `n` answers with.
Value SampleOutput(Form form, uint32_t n, uint32_t i) {
  switch (form) {
    case Form::kU32: return s30::U32(0xABC00000 + n);
    case Form::kU64: return s30::U64(0x1111111111111111ull * (i + 1) + n);
    case Form::kString: return s30::Str("out " + std::to_string(n));
    case Form::kObject: return s30::Object(0x200 * n + i + 1);
    case Form::kMethod7Record: return s30::Record(n, "a", 2, "", 3, 4, "c", 5, "dd");
    case Form::kHolderList: return s30::Objects({n, 0, 9});
    case Form::kIdStringList: return s30::Entries({{n, "one"}, {2, ""}});
    default: return {};
  }
}

class OnlineService30RoundTripTest : public OnlineProtocolHostTest {
 protected:
  void SetUp() override {
    OnlineProtocolHostTest::SetUp();
    service_.Install([this](uint32_t a, RawHandler h) { RegisterRawDouble(a, std::move(h)); },
                     kProtocol);
    ASSERT_NE(service_.service(), 0u);
    ASSERT_TRUE(cp::AddHostEndpoint(host_, service_.service()));
    // The proxy: delivered locally to the host's endpoint of its protocol; its reply reader the
    // service's reply dispatch.
    proxy_ = NewProxy(kProtocol);
    PlantU32(ReadU32(proxy_) + 4 * 22, rc::kDispatchReplyReaderEntry.kAddress);
    cp::SetHost(proxy_, host_);
    cp::SetExplicitTarget(proxy_, 0, 0);
  }
  void TearDown() override {
    cp::RemoveHostEndpoint(host_, service_.service());
    service_.Destroy();
    OnlineProtocolHostTest::TearDown();
  }

  uint32_t NewPlace() {
    const uint32_t place = Allocate(kSlot);
    for (uint32_t i = 0; i < kSlot; i += 4) PlantU32(place + i, 0);
    places_.push_back(place);
    return place;
  }
  // A guest value of `form` holding `value` (built as the handler builds its own, then set).
  uint32_t Build(Form form, const Value& value) {
    const uint32_t place = NewPlace();
    Construct(form, place);
    s30::detail::WriteValue(form, place, value);
    built_.emplace_back(form, place);
    return place;
  }
  // An out-place of `form`, built empty.
  uint32_t Empty(Form form) {
    const uint32_t place = NewPlace();
    Construct(form, place);
    built_.emplace_back(form, place);
    return place;
  }
  static void Construct(Form form, uint32_t place) {
    switch (form) {
      case Form::kObject: pt::ConstructOwningPointer(place, 0); break;
      case Form::kTwoWordRecord: cp::ConstructTwoWordRecord(place, 0, 20); break;
      case Form::kMethod7Record: on::call_handlers::ConstructMethod7Record(place); break;
      case Form::kU32List: ASSERT_TRUE(rc::ConstructU32List(place)); break;
      case Form::kHolderList: ASSERT_TRUE(rc::ConstructHolderList(place)); break;
      case Form::kIdStringList: ASSERT_TRUE(rc::ConstructIdStringList(place)); break;
      default: break;  // numbers and strings: zero words
    }
  }
  void DestroyBuilt() {
    for (const auto& [form, place] : built_) {
      switch (form) {
        case Form::kString: on::strings::StringDestroy(place); break;
        case Form::kObject: pt::DestroyOwningPointer(place); break;
        case Form::kMethod7Record: on::call_handlers::DestroyMethod7Record(place); break;
        case Form::kU32List: rc::DestroyU32List(place); break;
        case Form::kHolderList: rc::DestroyHolderList(place); break;
        case Form::kIdStringList: rc::DestroyIdStringList(place); break;
        default: break;
      }
    }
    built_.clear();
  }
  uint32_t NewCall() {
    const uint32_t call = Allocate(96);
    cp::ConstructClientCall(call, 0);
    return call;
  }

  s30::Service30TestService service_;
  uint32_t proxy_ = 0;
  std::vector<uint32_t> places_;
  std::vector<std::pair<Form, uint32_t>> built_;
};

TEST_F(OnlineService30RoundTripTest, EveryMethodsValuesGoThereAndBackThroughLocalDelivery) {
  for (uint32_t n = 1; n <= rc::kService30MethodCount; ++n) {
    SCOPED_TRACE(n);
    const rc::Service30Method& row = rc::kService30Methods[n - 1];
    // What the operation must receive, and what it answers.
    std::vector<Value> ins;
    for (uint32_t i = 0; i < row.in_count; ++i) ins.push_back(SampleInput(row.in[i], n, i));
    std::vector<Value> outs;
    for (uint32_t i = 0; i < row.out_count; ++i) outs.push_back(SampleOutput(row.out[i], n, i));
    const uint32_t code = 0x80010000 | n;
    const bool answer = n % 2 == 1;
    service_.SetResult(n, code);
    service_.SetBool(n, answer);
    if (!outs.empty()) service_.SetOut(n, outs);

    enum Path { kWrapper, kBuilder, kWrapperIntoNone };
    for (const Path path : {kWrapper, kBuilder, kWrapperIntoNone}) {
      SCOPED_TRACE(path == kWrapper   ? "the wrapper, into every place"
                   : path == kBuilder ? "the builder sent by its caller, into every place"
                                      : "the wrapper, into none");
      const bool into_places = path != kWrapperIntoNone;
      service_.Expect(n, ins);
      service_.ClearCalls();
      // The arguments: result place, inputs, out places (or none at all).
      std::vector<uint32_t> arguments;
      const bool returns = row.returns != rc::ReturnForm::kNothing;
      const uint32_t result = into_places && returns ? NewPlace() : 0;
      if (returns) arguments.push_back(result);
      for (uint32_t i = 0; i < row.in_count; ++i) arguments.push_back(Build(row.in[i], ins[i]));
      std::vector<uint32_t> out_places;
      for (uint32_t i = 0; i < row.out_count; ++i) {
        out_places.push_back(into_places ? Empty(row.out[i]) : 0);
        arguments.push_back(out_places.back());
      }
      const uint32_t call = NewCall();
      if (path == kBuilder) {
        // The caller's message with its protocol header, built, then sent by the caller.
        const uint32_t message = NewPlace();
        on::serialisation::CallMessageInit(message);
        cp::WriteProtocolHeader(message, kProtocol, 1);
        ASSERT_TRUE(s30::Service30TypedCall(n).build(call, message, arguments));
        EXPECT_TRUE(cp::SendCallRequest(proxy_, call, message));
        on::foundation::DetachAndReleaseHeld(message);
      } else {
        EXPECT_TRUE(s30::Service30TypedCall(n).send(proxy_, call, arguments));
      }
      // Served and answered before the wrapper returned.
      EXPECT_EQ(service_.CallsOf(n), 1u);
      EXPECT_EQ(service_.calls().size(), 1u);
      EXPECT_EQ(ReadU32(call + kCallState), kSucceeded);
      EXPECT_EQ(ReadU32(call + kCallResultCode), 0x00010001u);
      if (into_places) {
        if (row.returns == rc::ReturnForm::kResult) {
          EXPECT_EQ(ReadU32(result), code);
        } else if (row.returns == rc::ReturnForm::kBool) {
          EXPECT_EQ(ReadU8(result), answer ? 1u : 0u);
        }
        for (uint32_t i = 0; i < row.out_count; ++i) {
          EXPECT_EQ(s30::detail::ReadValue(row.out[i], out_places[i]), outs[i]) << "out " << i;
        }
      }
      cp::DeleteClientCall(call, 1);
      DestroyBuilt();
    }
  }
}

}  // namespace
