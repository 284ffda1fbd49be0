// The thirty-method service's serving entries fed forged requests through the request endpoint
// (HandleIncomingRequest, then the dispatcher and the method's handler): list counts and string
// counts that run past the message (also counts whose byte need wraps 32 bits), objects of kinds
// no prototype has and object contents that run past the message, method words with the upper
// half set, protocol headers in every form (escaped, cut, the largest id), requests cut before
// their call id or method word, one call id used again and again, and a request served from
// inside the operation of another on the same endpoint. Every request is answered once or not at
// all as the wire rules say, the operation is called only for a request that read whole, and the
// heaps (checking mode, the fixture's) find nothing written past a block or after its free.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <vdk/guest/call.h>

#include "game/online_service30_endpoint_fixture.h"
#include "game/online_service30_serving_fixture.h"
#include "online/client_proxies/value_records/byte_content_records.h"
#include "online/client_proxies/hosts/incoming_call_scope.h"
#include "online/client_proxies/hosts/request_serving.h"
#include "online/client_proxies/endpoints/protocol_endpoints.h"
#include "online/client_proxies/prototypes/prototype_registry.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/results/framework_result.h"
#include "online/protocol_types/small_types/holder_factory.h"
#include "online/remote_calls/protocol_registry.h"
#include "online/remote_calls/service30_methods.h"
#include "online/serialisation/messages/call_message.h"
#include "online/serialisation/streams/message_stream.h"

namespace {

namespace cp = tavo::online::client_proxies;
namespace cr = tavo::online::core_runtime;
namespace pt = tavo::online::protocol_types;
namespace rc = tavo::online::remote_calls;
using service30_serving::Bytes;
using service30_serving::Concat;
using service30_serving::Header;
using service30_serving::Le32;
using service30_serving::Obj;
using service30_serving::Str;

constexpr uint32_t kRefused = 0x80010001;
constexpr uint32_t kUnknown = 0x80010002;

// A string field whose count says `count` but only `bytes` follow.
Bytes ForgedString(uint16_t count, const Bytes& bytes) {
  return Concat({{static_cast<uint8_t>(count), static_cast<uint8_t>(count >> 8)}, bytes});
}
// An object as the framework's prototype registry writes it: the type name, the u32 content
// length, the content (a whole message: the u32 length of the rest, then `fields`).
Bytes Tagged(const std::string& name, const Bytes& fields) {
  const uint32_t inner = static_cast<uint32_t>(fields.size());
  return Concat({Str(name), Le32(inner + 4), Le32(inner), fields});
}

class OnlineService30ForgedRequestsTest : public OnlineService30RequestEndpointTest {
 protected:
  void SetUp() override {
    OnlineService30RequestEndpointTest::SetUp();
    ASSERT_TRUE(rc::RegisterServerProtocol(registry_, kProtocol, service_.service()));
  }
  // The installed holder factory set to the framework's prototype registry for the case.
  void UsePrototypeRegistry() {
    const uint32_t cell = pt::InstallDefaultHolderFactory();
    ASSERT_NE(cell, 0u);
    ASSERT_EQ(ReadU32(cell), cp::GetDefaultPrototypeRegistry());
  }
};

struct ForgedCase {
  const char* what;
  uint32_t method;
  Bytes params;
};

TEST_F(OnlineService30ForgedRequestsTest, CountsAndLengthsPastTheMessageAreRefusedUncalled) {
  const std::vector<ForgedCase> cases = {
      // 0x40000001 u32 values need 4 bytes once the need wraps 32 bits: 4 bytes follow.
      {"u32 list count whose byte need wraps", 10, Concat({Le32(0x40000001), Le32(7)})},
      {"u32 list count 0x80000000 with nothing", 10, Le32(0x80000000)},
      {"u32 list count 3 with two and a half values", 10,
       Concat({Le32(3), Le32(1), Le32(2), {0x03, 0x00}})},
      {"string count 0xFFFF with three bytes", 4, ForgedString(0xFFFF, {'a', 'b', 'c'})},
      {"string count one past the message", 4, ForgedString(4, {'a', 'b', 0x00})},
      {"string count cut inside itself", 11, {0x05}},
      {"second string past the message", 1, Concat({Str("a"), ForgedString(0x8000, {'b'})})},
      {"method 14's string past the message", 14,
       Concat({Le32(14), ForgedString(0x0100, {'s', 0x00}), Le32(1), Le32(2)})},
      {"method 28's first string past the message", 28, Concat({{0xAB}, ForgedString(0x7FFF, {})})},
      {"method 28's u64 cut", 28,
       Concat({{0xAB}, Str("a"), Str("b"), Le32(1), Str("c"), {1, 2, 3, 4, 5, 6, 7}})},
      {"object cut inside its tag", 13, Concat({Obj(5), {0x06, 0x00}})},
      {"method 26's object missing", 26, Concat({Str("a"), Str("b"), Le32(26), Str("c")})},
  };
  for (const ForgedCase& c : cases) {
    SCOPED_TRACE(c.what);
    service_.ClearCalls();
    EXPECT_EQ(Serve(c.method, c.params), Failed(kRefused));
    EXPECT_EQ(Outcome(), kRefused);
    EXPECT_TRUE(service_.calls().empty());
  }
  // The same service answers a whole request right after.
  service_.SetBool(4, true);
  EXPECT_EQ(Serve(4, Str("ok")), Succeeded({0x04, 0x80, 0x00, 0x00, 0x01}));
}

TEST_F(OnlineService30ForgedRequestsTest, ObjectsOfUnknownKindsAreHeldOrRefusedAndFreed) {
  UsePrototypeRegistry();
  const Bytes unknown = Tagged("no such kind", {0xDE, 0xAD});
  // Without a prototype for the kind (and no fallback) the holders stay empty: served.
  service_.SetResult(13, 0x00010001);
  EXPECT_EQ(Serve(13, Concat({unknown, unknown})),
            Succeeded({0x0D, 0x80, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00}));
  ASSERT_EQ(service_.calls().size(), 1u);
  EXPECT_EQ(service_.calls()[0].in, (std::vector<s30::Value>{s30::Object(0), s30::Object(0)}));

  // With the opaque fallback every unknown kind gets an object, deleted with the handler's values.
  const uint32_t opaque = cr::FrameworkNew(28, cr::kNoSourceFile, 0);
  ASSERT_NE(opaque, 0u);
  ASSERT_TRUE(cp::RegisterPrototype(cp::GetDefaultPrototypeRegistry(),
                                    cp::ConstructOpaqueRecord(opaque)));
  service_.ClearCalls();
  EXPECT_EQ(Serve(13, Concat({unknown, Tagged("", {})})),
            Succeeded({0x0D, 0x80, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00}));
  EXPECT_EQ(service_.CallsOf(13), 1u);

  const std::vector<ForgedCase> refused = {
      {"content length 0xFFFFFFFF", 13, Concat({unknown, Str("k"), Le32(0xFFFFFFFF), Le32(1)})},
      {"content length one past the message", 13, Concat({unknown, Str("k"), Le32(5), Le32(1)})},
      {"type name past the message", 13, Concat({unknown, ForgedString(0xFFFF, {'k'})})},
      {"second object missing", 13, unknown},
      {"method 23's objects past the message", 23,
       Concat({Str("a"), Str("b"), Str("k"), Le32(0x40000000)})},
  };
  for (const ForgedCase& c : refused) {
    SCOPED_TRACE(c.what);
    service_.ClearCalls();
    EXPECT_EQ(Serve(c.method, c.params), Failed(kRefused));
    EXPECT_TRUE(service_.calls().empty());
  }
  // A content block larger than the reader's buffer is read whole or refused, never overrun.
  service_.ClearCalls();
  const Bytes large = Serve(13, Concat({Tagged("big", Bytes(3000, 0x5A)), unknown}));
  if (service_.calls().empty()) {
    EXPECT_EQ(large, Failed(kRefused));
  } else {
    EXPECT_EQ(large, Succeeded({0x0D, 0x80, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00}));
  }
}

TEST_F(OnlineService30ForgedRequestsTest, MethodWordsWithTheUpperHalfSetChooseByTheLowHalf) {
  struct Case {
    uint32_t word;
    uint32_t method;  // 0: none
  };
  const std::vector<Case> cases = {
      {0xFFFF0000, 0}, {0xFFFFFFFF, 0}, {0x0001001F, 0}, {0x80000000, 0}, {0x00FF8014, 0},
      {0x8000001E, 30}, {0x7FFF0014, 20}, {0xFFFF0001, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    service_.ClearCalls();
    const Bytes params = c.method == 1 ? Concat({Str("a"), Str("b"), Le32(1), Str("c")}) : Bytes{};
    const Bytes reply = Serve(c.word, params);
    if (c.method == 0) {
      EXPECT_EQ(reply, Bytes{});
      EXPECT_EQ(Outcome(), kUnknown);
      EXPECT_TRUE(service_.calls().empty());
      continue;
    }
    // The reply word is 0x8000 | n, whatever the upper half said.
    ASSERT_GE(reply.size(), 10u);
    EXPECT_EQ(Bytes(reply.begin() + 6, reply.begin() + 10), Le32(0x8000 | c.method));
    EXPECT_EQ(service_.CallsOf(c.method), 1u);
  }
}

TEST_F(OnlineService30ForgedRequestsTest, ProtocolHeadersInEveryFormAreServedAnsweredOrDropped) {
  service_.SetBool(30, true);
  const Bytes call = Concat({Le32(kCallId), Le32(30)});
  // The escaped form of a small id is served; the reply header is the short form.
  EXPECT_EQ(Route(Concat({{0xFF, 0x28, 0x00}, call})), Succeeded({0x1E, 0x80, 0x00, 0x00, 0x01}));
  EXPECT_EQ(service_.CallsOf(30), 1u);
  // The largest id, served by nobody: status 0, 0x80010002, the call id, its escaped header.
  EXPECT_EQ(Route(Concat({{0xFF, 0xFF, 0xFF}, call})),
            Concat({{0x7F, 0xFF, 0xFF, 0x00}, Le32(kUnknown), Le32(kCallId)}));
  // Headers that do not read whole: dropped, nothing answered.
  EXPECT_EQ(Route({0xFF, 0x28}), Bytes{});
  EXPECT_EQ(Route({0xFF}), Bytes{});
  EXPECT_EQ(Route({}), Bytes{});
  // A request cut before its method word or its call id names no method: silence.
  EXPECT_EQ(Route(Concat({Header(kProtocol, true), Le32(kCallId)})), Bytes{});
  EXPECT_EQ(Route(Concat({Header(kProtocol, true), {0x01, 0x02}})), Bytes{});
  EXPECT_EQ(Route(Header(kProtocol, true)), Bytes{});
  EXPECT_EQ(Outcome(), kUnknown);
  // An unserved protocol cut before its call id is answered with call id 0.
  EXPECT_EQ(Route(Header(300, true)), Concat({{0x7F, 0x2C, 0x01, 0x00}, Le32(kUnknown), Le32(0)}));
  EXPECT_EQ(service_.CallsOf(30), 1u);
  EXPECT_EQ(service_.calls().size(), 1u);
}

TEST_F(OnlineService30ForgedRequestsTest, TheSlotTakesTheProtocolIdsLow16Bits) {
  // The serving slot's id travels in a register: only its low 16 bits name the protocol.
  namespace ser = tavo::online::serialisation;
  constexpr uint32_t kRequest = 0x82931000;
  constexpr uint32_t kReply = 0x82931100;
  constexpr uint32_t kWritten = 0x82931200;
  service_.SetBool(20, true);
  ASSERT_EQ(ser::MessageStreamInit(kRequest), kRequest);
  ASSERT_TRUE(ser::StreamWriteHostBytes(kRequest, Concat({Le32(kCallId), Le32(20)})));
  ser::CallMessageInit(kReply);
  PlantU8(kWritten, 0xEE);
  {
    const cp::IncomingCallScope scope(endpoint_, kRecord);
    const uint32_t served =
        vdk::guest::Call<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
            rc::kHandleIncomingRequestEntry.kAddress, endpoint_, 0xABCD0000u | kProtocol, kRequest,
            kReply, kWritten, connection_);
    EXPECT_EQ(served, service_.service());
  }
  EXPECT_EQ(ReadU8(kWritten), 1u);
  EXPECT_EQ(service_.CallsOf(20), 1u);
  tavo::online::foundation::DetachAndReleaseHeld(kRequest);
  tavo::online::foundation::DetachAndReleaseHeld(kReply);
}

TEST_F(OnlineService30ForgedRequestsTest, OneCallIdUsedAgainIsAnsweredEachTimeOnItsOwnOutcome) {
  constexpr uint32_t kSame = 0x0BADF00D;
  service_.SetBool(5, true);
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    // A refused request, an unknown method and a served one on the same id, in turn: each
    // answered as itself (the record's outcome starts as success for every request).
    EXPECT_EQ(Serve(5, {0x01}, kSame), Failed(kRefused, kSame));
    EXPECT_EQ(Serve(0, {}, kSame), Bytes{});
    EXPECT_EQ(Serve(5, Le32(5), kSame), Succeeded({0x05, 0x80, 0x00, 0x00, 0x01}, kSame));
    EXPECT_EQ(Outcome(), 0x00010001u);
  }
  EXPECT_EQ(service_.CallsOf(5), 3u);
  EXPECT_EQ(ReadU32(service_.service() + kEpHost), static_cast<uint32_t>(host_));
}

TEST_F(OnlineService30ForgedRequestsTest, ARequestServedInsideAnotherKeepsEachOnItsOwnRecord) {
  namespace on = tavo::online;
  namespace ser = tavo::online::serialisation;
  constexpr uint32_t kInnerMessage = 0x82931300;
  constexpr uint32_t kInnerRecord = 0x82931400;
  cp::ConstructIncomingCallRecord(kInnerRecord);
  // Method 2's operation routes a cut request of method 5 to the same endpoint before it returns.
  const uint32_t table = ReadU32(service_.service());
  PlantU32(table + 4 * rc::Service30OperationSlot(2), TestDouble(13));
  uint32_t inner_calls = 0;
  RegisterDouble<void(uint32_t, uint32_t)>(TestDouble(13), [&](uint32_t service, uint32_t value) {
    ++inner_calls;
    EXPECT_EQ(service, service_.service());
    EXPECT_EQ(ReadU32(value), 0x02020202u);
    ser::CallMessageInit(kInnerMessage);
    EXPECT_TRUE(ser::StreamWriteHostBytes(
        kInnerMessage, Concat({Header(kProtocol, true), Le32(0x1111), Le32(5), {0x01}})));
    const uint32_t buffer = ser::FinishMessage(kInnerMessage);
    on::foundation::RefCountedAddRefCall(buffer);
    on::foundation::DetachAndReleaseHeld(kInnerMessage);
    cp::RouteReceivedMessage(endpoint_, kInnerRecord, connection_, buffer);
    on::foundation::RefCountedReleaseCall(buffer);
  });
  const size_t before = sent_.size();
  EXPECT_EQ(Serve(2, Le32(0x02020202)), Succeeded({0x02, 0x80, 0x00, 0x00}));
  EXPECT_EQ(inner_calls, 1u);
  // The inner reply went first, refused on its own record; the outer one was served on its own.
  ASSERT_EQ(sent_.size(), before + 2);
  EXPECT_EQ(Bytes(sent_[before].bytes.begin() + 4, sent_[before].bytes.end()),
            Failed(kRefused, 0x1111));
  EXPECT_EQ(ReadU32(kInnerRecord + kRecordOutcomeCode), kRefused);
  EXPECT_EQ(Outcome(), 0x00010001u);
  EXPECT_EQ(service_.CallsOf(5), 0u);
  // The object's host link is its own host's again after both.
  EXPECT_EQ(ReadU32(service_.service() + kEpHost), static_cast<uint32_t>(host_));
}

TEST_F(OnlineService30ForgedRequestsTest, ObjectsReadInAreDeletedLastReadFirst) {
  namespace ser = tavo::online::serialisation;
  // A factory whose read makes planted objects by their u32 tag (object `tag` at kObjects +
  // 16 * tag), of a class whose deleting destructor (slot 0) records the object deleted.
  constexpr uint32_t kFactory = 0x82931500;
  constexpr uint32_t kObjectClass = 0x82931540;
  constexpr uint32_t kObjects = 0x82931600;
  PlantU32(kFactory, kFactory + 4);
  PlantU32(kFactory + 8, rc::kService30TestFactoryWriteAddress);
  PlantU32(kFactory + 12, TestDouble(15));
  PlantU32(kObjectClass, TestDouble(14));
  std::vector<uint32_t> deleted;
  RegisterDouble<uint32_t(uint32_t, uint32_t)>(TestDouble(14), [&](uint32_t object, uint32_t) {
    deleted.push_back((object - kObjects) / 16);
    return object;
  });
  RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
      TestDouble(15), [&](uint32_t, uint32_t message, uint32_t out) {
        PlantU32(out, 0);
        vdk::guest::StackLocal<vdk::be_u32> tag;
        if (!ser::StreamRead(message, tag.address(), 4, 1) || *tag == 0) return;
        const uint32_t object = kObjects + 16 * *tag;
        PlantU32(object, kObjectClass);
        PlantU32(out, object);
      });
  const uint32_t cell = pt::InstallDefaultHolderFactory();
  ASSERT_NE(cell, 0u);
  PlantU32(cell, kFactory);

  struct Case {
    uint32_t method;
    Bytes params;
    std::vector<uint32_t> deleted;
  };
  const std::vector<Case> cases = {
      {13, Concat({Obj(1), Obj(2)}), {2, 1}},
      {21, Concat({Str("a"), Str("b"), Le32(21), Str("c"), Obj(3), Obj(4)}), {4, 3}},
      {23, Concat({Str("a"), Str("b"), Obj(5), Obj(6)}), {6, 5}},
      // Cut after the first object: the built values go, the operation is not called.
      {13, Obj(7), {7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    deleted.clear();
    service_.ClearCalls();
    Serve(c.method, c.params);
    EXPECT_EQ(deleted, c.deleted);
    EXPECT_EQ(service_.calls().size(), c.deleted.size() == 1 ? 0u : 1u);
  }
  PlantU32(cell, service_.factory());
}

TEST_F(OnlineService30ForgedRequestsTest, TheHostsGuardBracketsEveryRunOfTheService) {
  // Literal offset: the request endpoint's dispatch guard (its class word first).
  constexpr uint32_t kGuardOffset = 60;
  constexpr uint32_t kGuardClass = 0x82931700;
  const uint32_t guard = endpoint_ + kGuardOffset;
  const uint32_t saved = ReadU32(guard);
  PlantU32(kGuardClass + 4, TestDouble(7));
  PlantU32(kGuardClass + 8, TestDouble(8));
  PlantU32(guard, kGuardClass);
  std::vector<std::string> events;
  RegisterDouble<void(uint32_t)>(TestDouble(7), [&](uint32_t at) {
    EXPECT_EQ(at, guard);
    events.push_back("enter");
  });
  RegisterDouble<void(uint32_t)>(TestDouble(8), [&](uint32_t at) {
    EXPECT_EQ(at, guard);
    events.push_back("leave");
  });
  const uint32_t table = ReadU32(service_.service());
  PlantU32(table + 4 * rc::Service30OperationSlot(2), TestDouble(9));
  RegisterDouble<void(uint32_t, uint32_t)>(TestDouble(9), [&](uint32_t, uint32_t) {
    events.push_back("operation");
  });
  struct Case {
    const char* what;
    Bytes request;
    std::vector<std::string> events;
  };
  const std::vector<Case> cases = {
      {"served", Concat({Le32(2), Le32(1)}), {"enter", "operation", "leave"}},
      {"refused", Concat({Le32(2), {0x01}}), {"enter", "leave"}},
      {"unknown method", Le32(31), {"enter", "leave"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    events.clear();
    Route(Concat({Header(kProtocol, true), Le32(kCallId), c.request}));
    EXPECT_EQ(events, c.events);
  }
  // A protocol nobody serves runs nothing behind the guard.
  events.clear();
  EXPECT_EQ(Serve(2, Le32(1), kCallId, 7), Failed(kUnknown, kCallId, 7));
  EXPECT_TRUE(events.empty());
  PlantU32(guard, saved);
}

TEST_F(OnlineService30ForgedRequestsTest, AnObjectTheCallAttachesElsewhereKeepsItsNewHost) {
  const uint32_t other = Allocate(88);
  cp::ConstructFrameworkProtocolHost(other, 0);
  const uint32_t table = ReadU32(service_.service());
  PlantU32(table + 4 * rc::Service30OperationSlot(2), TestDouble(9));
  uint32_t host_seen = 0;
  RegisterDouble<void(uint32_t, uint32_t)>(TestDouble(9), [&](uint32_t service, uint32_t) {
    host_seen = ReadU32(service + kEpHost);
    PlantU32(service + kEpHost, other);
  });
  EXPECT_EQ(Serve(2, Le32(1)), Succeeded({0x02, 0x80, 0x00, 0x00}));
  // Served with the endpoint as its host; the host it was given meanwhile stays.
  EXPECT_EQ(host_seen, endpoint_);
  EXPECT_EQ(ReadU32(service_.service() + kEpHost), other);
  PlantU32(service_.service() + kEpHost, host_);
  cp::DeleteFrameworkProtocolHost(other, 1);
}

TEST_F(OnlineService30ForgedRequestsTest, MapsThatNameTheEndpointItselfServeNothing) {
  // Literal offsets of the request endpoint: its first endpoint map, its reply delegate and its
  // guard's class word.
  constexpr uint32_t kOtherEndpointsOffset = 36;
  constexpr uint32_t kReplyDelegateOffset = 56;
  constexpr uint32_t kGuardOffset = 60;
  constexpr uint16_t kLoopedInRegistry = 41;
  constexpr uint16_t kLoopedInOwnMap = 42;
  constexpr uint16_t kNamedNowhere = 43;
  ASSERT_TRUE(rc::RegisterServerProtocol(registry_, kLoopedInRegistry, endpoint_));
  ASSERT_TRUE(cp::EndpointMapInsert(endpoint_ + kOtherEndpointsOffset, kLoopedInOwnMap, endpoint_));
  // A word that names no committed memory.
  ASSERT_TRUE(rc::RegisterServerProtocol(registry_, kNamedNowhere, 0xFFFFFFF0));
  const Bytes before = ReadBytes(endpoint_, kRequestEndpointSize);
  for (const uint16_t id : {kLoopedInRegistry, kLoopedInOwnMap, kNamedNowhere}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(Serve(2, Le32(1), kCallId, id), Failed(kUnknown, kCallId, id));
    EXPECT_EQ(Outcome(), kUnknown);
  }
  EXPECT_EQ(ReadU32(endpoint_ + kReplyDelegateOffset), 0u);
  EXPECT_EQ(ReadBytes(endpoint_ + kGuardOffset, 20), Bytes(before.begin() + kGuardOffset,
                                                         before.begin() + kGuardOffset + 20));
  EXPECT_TRUE(service_.calls().empty());
  EXPECT_TRUE(rc::UnregisterProtocolWithId(registry_, kLoopedInRegistry));
  EXPECT_TRUE(rc::UnregisterProtocolWithId(registry_, kNamedNowhere));
}

TEST_F(OnlineService30ForgedRequestsTest, AFailureTheOperationRecordsSendsNoBody) {
  // Method 6's operation records a failure of the call and still has its out-string written:
  // the reply is the failure alone, whatever the body holds.
  const uint32_t table = ReadU32(service_.service());
  PlantU32(table + 4 * rc::Service30OperationSlot(6), TestDouble(9));
  RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
      TestDouble(9), [&](uint32_t service, uint32_t, uint32_t) {
        vdk::guest::StackLocal<tavo::online::foundation::FrameworkResult> failure;
        tavo::online::foundation::StoreResult(failure.address(), 0x8001000D);
        cp::RecordDispatchError(service, failure.address());
      });
  EXPECT_EQ(Serve(6, Le32(6)), Failed(0x8001000D));
  // The next request starts from success again.
  service_.SetBool(5, true);
  EXPECT_EQ(Serve(5, Le32(5)), Succeeded({0x05, 0x80, 0x00, 0x00, 0x01}));
}

TEST_F(OnlineService30ForgedRequestsTest, WhatAnOperationLeavesIsAnsweredByItsLowByteOrTheDefault) {
  const uint32_t table = ReadU32(service_.service());
  // Method 29's bool is r3's low byte, whatever the upper bits hold.
  uint64_t r3 = 0;
  PlantU32(table + 4 * rc::Service30OperationSlot(29), TestDouble(9));
  RegisterRawDouble(TestDouble(9), [&](vdk::PPCContext& ctx, uint8_t*) { ctx.r3.u64 = r3; });
  struct Case {
    uint64_t r3;
    uint8_t answer;
  };
  for (const Case& c : std::vector<Case>{{0x100, 0}, {0xFFFFFFFF00000002ull, 1}, {0x80, 1}}) {
    SCOPED_TRACE(c.r3);
    r3 = c.r3;
    EXPECT_EQ(Serve(29, Le32(1)), Succeeded({0x1D, 0x80, 0x00, 0x00, c.answer}));
  }
  // Method 11's operation that fills no result answers the default failure, not stack bytes.
  PlantU32(table + 4 * rc::Service30OperationSlot(11), TestDouble(10));
  RegisterRawDouble(TestDouble(10), [](vdk::PPCContext&, uint8_t*) {});
  EXPECT_EQ(Serve(11, Str("x")), Succeeded({0x0B, 0x80, 0x00, 0x00, 0x01, 0x00, 0x01, 0x80}));
}

TEST_F(OnlineService30ForgedRequestsTest, StringsWithoutOrWithInnerTerminatorsAreServedTerminated) {
  struct Case {
    Bytes field;
    std::string text;
  };
  const std::vector<Case> cases = {
      {ForgedString(3, {'a', 'b', 'c'}), "abc"},       // no terminator sent
      {ForgedString(4, {'a', 0x00, 'b', 0x00}), "a"},  // one inside the text
      {ForgedString(0, {}), ""},                       // a null string
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    service_.Expect(17, {s30::Str(c.text)});
    EXPECT_EQ(Serve(17, c.field), Succeeded({0x11, 0x80, 0x00, 0x00}));
  }
  EXPECT_EQ(service_.CallsOf(17), cases.size());
}

}  // namespace
