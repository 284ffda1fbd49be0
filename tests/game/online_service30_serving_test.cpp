// The serving side of the thirty-method service, routed as a peer's requests through the
// framework's protocol host to the test implementation: for each method the golden request bytes
// read into the operation's every argument and the golden reply bytes written from its answer;
// the edge cases of the methods' forms; requests cut short at every parameter boundary and lists
// whose count the message cannot hold (refused: status 0 with the default failure, the operation
// not called); unknown method numbers (no reply); the default implementation.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_service30_serving_fixture.h"
#include "game/online_service30_test_service.h"
#include "online/call_handlers/thirty_method_service/service30_handlers.h"
#include "online/remote_calls/service30_dispatcher.h"
#include "online/remote_calls/service30_methods.h"
#include "support/log_capture.h"

namespace {

namespace on = tavo::online;
namespace cp = tavo::online::client_proxies;
namespace rc = tavo::online::remote_calls;
using s30::Value;
using service30_serving::Bytes;
using service30_serving::Concat;
using service30_serving::Le32;
using service30_serving::Le64;
using service30_serving::Obj;
using service30_serving::Str;

Bytes RecordBytes() {
  return Concat({Le32(1), Str("a"), Le32(2), Str("b"), Le64(3), Le64(4), Str("c"), Le64(5),
                 Str("d")});
}
Value RecordValue() { return s30::Record(1, "a", 2, "b", 3, 4, "c", 5, "d"); }

// One method: its request parameters as golden bytes and as the values the operation must get,
// what the operation answers, and the golden reply body.
struct MethodCase {
  uint32_t method;
  Bytes params;
  std::vector<Value> in;
  uint32_t result;  // kind R
  bool answer;      // kind B
  std::vector<Value> out;
  Bytes body;
};

std::vector<MethodCase> MethodCases() {
  using namespace s30;
  return {
      {1, Concat({Str("alpha"), Str("beta"), Le32(7), Str("gamma")}),
       {s30::Str("alpha"), s30::Str("beta"), U32(7), s30::Str("gamma")}, 0x00010001, false, {},
       Bytes{0x01, 0x80, 0, 0, 0x01, 0x00, 0x01, 0x00}},
      {2, Le32(0x11223344), {U32(0x11223344)}, 0, false, {}, Bytes{0x02, 0x80, 0x00, 0x00}},
      {3, Concat({Le32(3), Le64(0x0102030405060708), Str("x")}),
       {U32(3), U64(0x0102030405060708), s30::Str("x")}, 0x80010005, false, {},
       Bytes{0x03, 0x80, 0, 0, 0x05, 0x00, 0x01, 0x80}},
      {4, Str("name"), {s30::Str("name")}, 0, true, {}, Bytes{0x04, 0x80, 0, 0, 0x01}},
      {5, Le32(5), {U32(5)}, 0, false, {}, Bytes{0x05, 0x80, 0, 0, 0x00}},
      {6, Le32(6), {U32(6)}, 0, false, {s30::Str("six")},
       Concat({Bytes{0x06, 0x80, 0, 0}, Str("six")})},
      {7, {}, {}, 0x80010001, false, {RecordValue()},
       Concat({Bytes{0x07, 0x80, 0, 0, 0x01, 0x00, 0x01, 0x80}, RecordBytes()})},
      {8, {}, {}, 0, true, {}, Concat({Bytes{0x08, 0x80, 0, 0, 0x01}, Obj(0)})},
      {9, Le32(9), {U32(9)}, 0, true, {Object(99)}, Concat({Bytes{0x09, 0x80, 0, 0, 0x01}, Obj(99)})},
      {10, Concat({Le32(3), Le32(1), Le32(2), Le32(3)}), {U32s({1, 2, 3})}, 0, true,
       {Objects({4, 0, 5})},
       Concat({Bytes{0x0A, 0x80, 0, 0, 0x01}, Le32(3), Obj(4), Obj(0), Obj(5)})},
      {11, Str("eleven"), {s30::Str("eleven")}, 0x00010001, false, {},
       Bytes{0x0B, 0x80, 0, 0, 0x01, 0x00, 0x01, 0x00}},
      {12, Str("twelve"), {s30::Str("twelve")}, 0x8001000D, false, {},
       Bytes{0x0C, 0x80, 0, 0, 0x0D, 0x00, 0x01, 0x80}},
      {13, Concat({Obj(13), Obj(0)}), {Object(13), Object(0)}, 0x00010001, false, {},
       Bytes{0x0D, 0x80, 0, 0, 0x01, 0x00, 0x01, 0x00}},
      {14, Concat({Le32(14), Str("s"), Le32(1), Le32(2)}), {U32(14), s30::Str("s"), Pair(1, 2)}, 0,
       false, {Entries({{1, "one"}, {2, "two"}})},
       Concat({Bytes{0x0E, 0x80, 0, 0}, Le32(2), Le32(1), Str("one"), Le32(2), Str("two")})},
      {15, Concat({Le32(15), Le64(0x1500000000000015), Str("f")}),
       {U32(15), U64(0x1500000000000015), s30::Str("f")}, 0, false, {}, Bytes{0x0F, 0x80, 0, 0}},
      {16, Concat({Le32(16), Le64(0xFFFFFFFFFFFFFFFF), Str("")}),
       {U32(16), U64(0xFFFFFFFFFFFFFFFF), s30::Str("")}, 0, false, {}, Bytes{0x10, 0x80, 0, 0}},
      {17, Str("seventeen"), {s30::Str("seventeen")}, 0, false, {}, Bytes{0x11, 0x80, 0, 0}},
      // An out-string the operation leaves as built: the empty text (count 1, its NUL).
      {18, Le32(18), {U32(18)}, 0, false, {}, Bytes{0x12, 0x80, 0, 0, 0x01, 0x00, 0x00}},
      {19, Le32(19), {U32(19)}, 0, false, {U64(1), U64(0x0203040506070809), U64(~0ull)},
       Concat({Bytes{0x13, 0x80, 0, 0}, Le64(1), Le64(0x0203040506070809), Le64(~0ull)})},
      {20, {}, {}, 0, false, {}, Bytes{0x14, 0x80, 0, 0, 0x00}},
      {21, Concat({Str("a"), Str("b"), Le32(21), Str("c"), Obj(1), Obj(2)}),
       {s30::Str("a"), s30::Str("b"), U32(21), s30::Str("c"), Object(1), Object(2)}, 0, false, {},
       Bytes{0x15, 0x80, 0, 0}},
      {22, {}, {}, 0, false, {RecordValue(), Object(7), Object(8)},
       Concat({Bytes{0x16, 0x80, 0, 0}, RecordBytes(), Obj(7), Obj(8)})},
      {23, Concat({Str("a"), Str("b"), Obj(3), Obj(0)}),
       {s30::Str("a"), s30::Str("b"), Object(3), Object(0)}, 0, false, {}, Bytes{0x17, 0x80, 0, 0}},
      {24, Concat({Str("x"), Str("y"), Str("z")}), {s30::Str("x"), s30::Str("y"), s30::Str("z")}, 0,
       false, {}, Bytes{0x18, 0x80, 0, 0}},
      {25, Concat({Le32(25), Str("s"), Le32(0xFFFFFFFF), Le32(0)}),
       {U32(25), s30::Str("s"), Pair(0xFFFFFFFF, 0)}, 0, false, {},
       Concat({Bytes{0x19, 0x80, 0, 0}, Le32(0)})},
      {26, Concat({Str("a"), Str("b"), Le32(26), Str("c"), Obj(4)}),
       {s30::Str("a"), s30::Str("b"), U32(26), s30::Str("c"), Object(4)}, 0, false,
       {U32(0x26262626)}, Bytes{0x1A, 0x80, 0, 0, 0x26, 0x26, 0x26, 0x26}},
      // An out-word the operation does not set: 0.
      {27, Concat({Str("a"), Str("b"), Le32(27), Str("c"), Obj(0)}),
       {s30::Str("a"), s30::Str("b"), U32(27), s30::Str("c"), Object(0)}, 0, false, {},
       Bytes{0x1B, 0x80, 0, 0, 0, 0, 0, 0}},
      // The first parameter is one raw byte: the first string field starts right after it.
      {28, Concat({Bytes{0xAB}, Str("s1"), Str("s2"), Le32(28), Str("s3"), Le64(0x2800000000000028)}),
       {Byte(0xAB), s30::Str("s1"), s30::Str("s2"), U32(28), s30::Str("s3"),
        U64(0x2800000000000028)},
       0x00010001, false, {}, Bytes{0x1C, 0x80, 0, 0, 0x01, 0x00, 0x01, 0x00}},
      {29, Le32(29), {U32(29)}, 0, true, {}, Bytes{0x1D, 0x80, 0, 0, 0x01}},
      {30, {}, {}, 0, true, {}, Bytes{0x1E, 0x80, 0x00, 0x00, 0x01}},
  };
}

void Script(s30::Service30TestService& service, const MethodCase& c) {
  service.SetResult(c.method, c.result);
  service.SetBool(c.method, c.answer);
  if (!c.out.empty()) service.SetOut(c.method, c.out);
  service.Expect(c.method, c.in);
}

TEST_F(OnlineService30ServingTest, EveryMethodReadsItsArgumentsAndWritesItsReply) {
  const std::vector<MethodCase> cases = MethodCases();
  ASSERT_EQ(cases.size(), rc::kService30MethodCount);
  for (const MethodCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "method " << c.method);
    Script(service_, c);
    service_.ClearCalls();
    EXPECT_EQ(Serve(c.method, c.params), Succeeded(c.body));
    ASSERT_EQ(service_.calls().size(), 1u);
    const s30::Call& call = service_.calls()[0];
    EXPECT_EQ(call.method, c.method);
    EXPECT_EQ(call.in, c.in);
    // Every out-value reaches the operation as the handler built it.
    const rc::Service30Method& row = rc::kService30Methods[c.method - 1];
    ASSERT_EQ(call.out_before.size(), row.out_count);
    for (uint32_t i = 0; i < row.out_count; ++i)
      EXPECT_EQ(call.out_before[i], s30::Constructed(row.out[i]));
    EXPECT_EQ(service_.services_seen().back(), service_.service());
  }
}

TEST_F(OnlineService30ServingTest, TheMethodWordsUpperHalfIsIgnored) {
  service_.SetBool(30, true);
  EXPECT_EQ(Serve(0x0001001E, {}), Succeeded({0x1E, 0x80, 0x00, 0x00, 0x01}));
  EXPECT_EQ(service_.CallsOf(30), 1u);
  service_.Expect(10, {s30::U32s({})});
  EXPECT_EQ(Serve(0xFFFF000A, Le32(0)), Succeeded(Concat({{0x0A, 0x80, 0, 0, 0x01}, Le32(0)})));
  EXPECT_EQ(service_.CallsOf(10), 1u);
}

TEST_F(OnlineService30ServingTest, AnUnknownMethodNumberIsAnsweredWithSilence) {
  for (const uint32_t word : {0u, 31u, 0x8001u, 0x00010000u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(word);
    EXPECT_EQ(Serve(word, Le32(1)), Bytes{});
    EXPECT_EQ(Outcome(), 0x80010002u);
  }
  // A request that ends before its method word names method 0.
  EXPECT_EQ(Route(Concat({service30_serving::Header(kProtocol, true), Le32(5)})), Bytes{});
  EXPECT_TRUE(sent_.empty());
  EXPECT_EQ(Outcome(), 0x80010002u);
  EXPECT_TRUE(service_.calls().empty());
}

TEST_F(OnlineService30ServingTest, ARequestCutAtAnyParameterBoundaryIsRefusedUncalled) {
  for (const MethodCase& c : MethodCases()) {
    const rc::Service30Method& row = rc::kService30Methods[c.method - 1];
    // The byte lengths of the parameters, from the golden bytes: each prefix of whole values.
    // The offset where each value starts, from the values' sizes: byte 1, u32 4, u64 8, string
    // 2 + n + 1, object 4 (the test factory's tag), pair 8, u32 list 4 + 4 per value.
    std::vector<size_t> boundaries;
    size_t at = 0;
    for (uint32_t i = 0; i < row.in_count; ++i) {
      boundaries.push_back(at);
      const Value& v = c.in[i];
      switch (v.form) {
        case s30::Form::kByte: at += 1; break;
        case s30::Form::kU32: at += 4; break;
        case s30::Form::kU64: at += 8; break;
        case s30::Form::kString: at += 3 + v.texts[0].size(); break;
        case s30::Form::kObject: at += 4; break;
        case s30::Form::kTwoWordRecord: at += 8; break;
        case s30::Form::kU32List: at += 4 + 4 * v.numbers.size(); break;
        default: FAIL() << "no request of this form";
      }
    }
    ASSERT_EQ(at, c.params.size()) << "method " << c.method;
    if (!c.params.empty()) boundaries.push_back(c.params.size() - 1);  // one byte short
    for (const size_t cut : boundaries) {
      SCOPED_TRACE(testing::Message() << "method " << c.method << " cut at " << cut);
      service_.ClearCalls();
      EXPECT_EQ(Serve(c.method, Bytes(c.params.begin(), c.params.begin() + cut)),
                Failed(0x80010001));
      EXPECT_TRUE(service_.calls().empty());
    }
  }
}

TEST_F(OnlineService30ServingTest, Methods14And25EndingAfterTheirStringAreRefused) {
  for (const uint32_t method : {14u, 25u}) {
    SCOPED_TRACE(method);
    EXPECT_EQ(Serve(method, Concat({Le32(1), Str("s")})), Failed(0x80010001));
    EXPECT_EQ(Outcome(), 0x80010001u);
    // Half a pair is no pair either.
    EXPECT_EQ(Serve(method, Concat({Le32(1), Str("s"), Le32(5)})), Failed(0x80010001));
  }
  EXPECT_TRUE(service_.calls().empty());
}

TEST_F(OnlineService30ServingTest, AListCountTheRequestCannotHoldIsRefused) {
  struct Case {
    const char* what;
    Bytes params;
  };
  const std::vector<Case> cases = {
      {"count 0xFFFFFFFF over one value", Concat({Le32(0xFFFFFFFF), Le32(1)})},
      {"count 2 over one value", Concat({Le32(2), Le32(1)})},
      {"count 0x40000000 over nothing", Le32(0x40000000)},
      {"no count", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Serve(10, c.params), Failed(0x80010001));
  }
  EXPECT_TRUE(service_.calls().empty());
  // A count the bytes hold exactly is served.
  service_.Expect(10, {s30::U32s({0xAABBCCDD})});
  EXPECT_EQ(Serve(10, Concat({Le32(1), Le32(0xAABBCCDD)})),
            Succeeded(Concat({{0x0A, 0x80, 0, 0, 0x01}, Le32(0)})));
}

TEST_F(OnlineService30ServingTest, TrailingBytesAfterTheParametersAreLeftUnread) {
  service_.Expect(5, {s30::U32(5)});
  service_.SetBool(5, true);
  EXPECT_EQ(Serve(5, Concat({Le32(5), Le32(0xDEADBEEF)})), Succeeded({0x05, 0x80, 0, 0, 0x01}));
}

TEST_F(OnlineService30ServingTest, AResultOfFailureStillSendsTheOutValues) {
  service_.SetResult(7, 0x8005000A);
  service_.SetOut(7, {RecordValue()});
  EXPECT_EQ(Serve(7, {}), Succeeded(Concat({{0x07, 0x80, 0, 0, 0x0A, 0x00, 0x05, 0x80},
                                            RecordBytes()})));
  // The operation that leaves the record as built sends the empty record.
  service_.SetOut(7, {});
  service_.ClearCalls();
  const Bytes empty = Concat({Le32(0), Str(""), Le32(0), Str(""), Le64(0), Le64(0), Str(""),
                              Le64(0), Str("")});
  EXPECT_EQ(Serve(7, {}), Succeeded(Concat({{0x07, 0x80, 0, 0, 0x0A, 0x00, 0x05, 0x80}, empty})));
}

TEST_F(OnlineService30ServingTest, ObjectsReadInAreDeletedWithTheHandlersValues) {
  // Method 21's two objects and method 10's list of four: every object the factory made is gone
  // when the handler ends (the heap checks of the fixture's teardown find no leak).
  EXPECT_EQ(Serve(21, Concat({Str("a"), Str("b"), Le32(1), Str("c"), Obj(5), Obj(6)})),
            Succeeded({0x15, 0x80, 0, 0}));
  service_.SetOut(10, {s30::Objects({1, 2, 3, 4})});
  EXPECT_EQ(Serve(10, Le32(0)), Succeeded(Concat({{0x0A, 0x80, 0, 0, 0x01}, Le32(4), Obj(1),
                                                  Obj(2), Obj(3), Obj(4)})));
  EXPECT_EQ(service_.objects_read(), 2u);
}

TEST_F(OnlineService30ServingTest, TheHandlerTableNamesEveryMethodOnce) {
  for (uint32_t n = 1; n <= rc::kService30MethodCount; ++n) {
    ASSERT_NE(on::call_handlers::Service30HandlerOf(n), nullptr);
    for (uint32_t m = 1; m < n; ++m)
      EXPECT_NE(on::call_handlers::Service30HandlerOf(n), on::call_handlers::Service30HandlerOf(m));
  }
  EXPECT_EQ(on::call_handlers::Service30HandlerOf(0), nullptr);
  EXPECT_EQ(on::call_handlers::Service30HandlerOf(31), nullptr);
}

TEST_F(OnlineService30ServingTest, TheServiceClassHasItsDispatcherAtSlot22) {
  const uint32_t table = rc::Service30Table();
  ASSERT_NE(table, 0u);
  // Literal offsets: slot 22 at +88, method 1 at +92, method 30 at +208.
  EXPECT_EQ(ReadU32(table + 88), rc::kService30CallDispatcherEntry.kAddress);
  EXPECT_EQ(ReadU32(table + 92), rc::kService30DefaultResultOperationEntry.kAddress);
  EXPECT_EQ(ReadU32(table + 96), rc::kService30DefaultNothingOperationEntry.kAddress);
  EXPECT_EQ(ReadU32(table + 104), rc::kService30DefaultBoolOperationEntry.kAddress);
  EXPECT_EQ(ReadU32(table + 208), rc::kService30DefaultBoolOperationEntry.kAddress);
}

TEST_F(OnlineService30ServingTest, TheDefaultImplementationAnswersTheDefaultFailure) {
  constexpr uint16_t kOther = 41;
  tavo::test::LogCapture log;
  const uint32_t first = rc::Service30OrDefault(0, kOther);
  ASSERT_NE(first, 0u);
  made_.push_back(first);
  const uint32_t second = rc::Service30OrDefault(0, kOther + 1);
  ASSERT_NE(second, 0u);
  made_.push_back(second);
  EXPECT_TRUE(rc::Service30DefaultNoticeLogged());
  size_t notices = 0;
  for (const std::string& line : log.Lines())
    notices += line.find(rc::kService30NoImplementationNotice) != std::string::npos ? 1 : 0;
  EXPECT_LE(notices, 1u);  // once per process: an earlier case may have logged it
  ASSERT_TRUE(cp::AddHostEndpoint(host_, first));
  struct Case {
    uint32_t method;
    Bytes params;
    Bytes body;
  };
  const std::vector<Case> cases = {
      {1, Concat({Str("a"), Str("b"), Le32(1), Str("c")}), {0x01, 0x80, 0, 0, 0x01, 0x00, 0x01, 0x80}},
      {2, Le32(2), {0x02, 0x80, 0, 0}},
      {4, Str("x"), {0x04, 0x80, 0, 0, 0x00}},
      {6, Le32(6), {0x06, 0x80, 0, 0, 0x01, 0x00, 0x00}},
      {19, Le32(19), Concat({{0x13, 0x80, 0, 0}, Le64(0), Le64(0), Le64(0)})},
      {26, Concat({Str("a"), Str("b"), Le32(1), Str("c"), Obj(0)}), {0x1A, 0x80, 0, 0, 0, 0, 0, 0}},
      {30, {}, {0x1E, 0x80, 0, 0, 0x00}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    EXPECT_EQ(Serve(c.method, c.params, 9, kOther), Succeeded(c.body, 9, kOther));
  }
  EXPECT_TRUE(service_.calls().empty());
}

}  // namespace

namespace {

// The dispatcher called as the serving endpoint's slot 22: the reply flag set after any handler
// (a failure result included), left as the caller set it for an unknown method.
TEST_F(OnlineService30ServingTest, TheDispatcherSetsTheReplyFlagOnlyAfterAHandler) {
  namespace ser = tavo::online::serialisation;
  constexpr uint32_t kRequest = 0x82930700;
  constexpr uint32_t kBody = 0x82930800;
  constexpr uint32_t kFlag = 0x82930900;
  struct Case {
    Bytes request;
    uint8_t flag_after;
    Bytes body;
  };
  service_.SetResult(12, 0x80010005);
  const std::vector<Case> cases = {
      {Concat({Le32(12), Str("t")}), 1, {0x0C, 0x80, 0, 0, 0x05, 0x00, 0x01, 0x80}},
      {Le32(0), 0xEE, {}},
      {Le32(31), 0xEE, {}},
      {Concat({Le32(0x0001000C), Str("u")}), 1, {0x0C, 0x80, 0, 0, 0x05, 0x00, 0x01, 0x80}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.request));
    const cp::IncomingCallScope scope(host_, kRecord);
    ASSERT_EQ(ser::MessageStreamInit(kRequest), kRequest);
    ASSERT_TRUE(ser::StreamWriteHostBytes(kRequest, c.request));
    ASSERT_EQ(ser::MessageStreamInit(kBody), kBody);
    PlantU8(kFlag, 0xEE);
    rc::CallDispatcher(service_.service(), kRequest, kBody, kFlag, 0);
    EXPECT_EQ(ReadU8(kFlag), c.flag_after);
    const uint32_t buffer = ReadU32(kBody + 4);
    EXPECT_EQ(ReadBytes(ReadU32(buffer + 8), ReadU32(buffer + 12)), c.body);
    EXPECT_EQ(Outcome(), c.flag_after == 1 ? 0x00010001u : 0x80010002u);
    on::foundation::DetachAndReleaseHeld(kRequest);
    on::foundation::DetachAndReleaseHeld(kBody);
  }
  EXPECT_EQ(service_.CallsOf(12), 2u);
}

}  // namespace
