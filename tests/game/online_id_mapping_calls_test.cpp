// The id-mapping service (protocol 81) end to end on one framework instance: each method's request
// in its golden bytes on a connection; the serving side's golden replies from a test service
// (its slots 23 to 26), each read back by the proxy's reply reader; method numbers 0 and 5 served
// as no method (0x80010002, no reply) and only the low 16 bits of a number counting; an unknown
// reply number reported and the reply left unread; 1,000 ids mapped both ways through local
// delivery; a peer's reply with truncated and oversized lists refused (the call Failed, the
// caller's map empty) without a crash.
#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <vdkruntime/guest_thread_scope.h>

#include "game/online_calls_fixture.h"
#include "game/online_wire_bytes.h"
#include "online/client_proxies/calls/call_framing.h"
#include "online/client_proxies/calls/client_call.h"
#include "online/client_proxies/calls/client_call_sending.h"
#include "online/client_proxies/endpoint_methods.h"
#include "online/client_proxies/endpoints/endpoint_object_methods.h"
#include "online/client_proxies/endpoints/protocol_endpoints.h"
#include "online/client_proxies/hosts/protocol_host_tables.h"
#include "online/client_proxies/hosts/request_serving.h"
#include "online/connections/calls/call_context.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/protocol_types/id_mapping/id_mapping_containers.h"
#include "online/protocol_types/id_mapping/id_mapping_proxy.h"
#include "online/protocol_types/id_mapping/id_mapping_service.h"
#include "online/protocol_types/id_mapping/protocol_types_id_mapping_methods.h"
#include "online/serialisation/streams/message_stream.h"
#include "online/serialisation/calls/pending_calls.h"
#include "online/shared_objects/buffers/pooled_buffer.h"

namespace id_mapping_calls_test {

namespace cp = tavo::online::client_proxies;
namespace pt = tavo::online::protocol_types;
namespace ser = tavo::online::serialisation;
namespace rt = tavo::online::core_runtime;

using Bytes = std::vector<uint8_t>;

// Planted objects and places (literal offsets: endpoint protocol id +24, bound connection +28,
// flags +36, explicit target +44; call state +12, result code +36, call id +48; the pending-call
// table's next call id +36; a message stream's buffer +4, a pooled buffer's data +8 and size +12).
constexpr uint32_t kHost = 0x82810000;  // 88 bytes
constexpr uint32_t kService = 0x82810100;  // 68 bytes
constexpr uint32_t kServiceTable = 0x82810200;  // 27 slots
constexpr uint32_t kProxy = 0x82810300;  // 60 bytes
constexpr uint32_t kConnection = 0x82810500;
constexpr uint32_t kConnectionTable = 0x82810600;
constexpr uint32_t kRequest = 0x82810900;  // message streams, 12 bytes each
constexpr uint32_t kReply = 0x82810910;
constexpr uint32_t kFlag = 0x82810920;
constexpr uint32_t kIds = 0x82810A00;  // caller-owned containers, 8 bytes each
constexpr uint32_t kResult = 0x82810A10;

constexpr uint32_t kStateSucceeded = 2, kStateFailed = 3;

constexpr uint32_t Double(uint32_t n) {
  return pt::kIdMappingMethods.Address(pt::kFirstIdMappingTestEntry + n);
}
enum : uint32_t { kSend = 0 };  // doubles 1 to 4: the service's methods 1 to 4

using online_wire::Concat;
using online_wire::Le;

class OnlineIdMappingCallsTest : public OnlineCallsTest {
 protected:
  void SetUp() override {
    OnlineCallsTest::SetUp();
    // The serving endpoint with a test service: method 1 answers id -> id * 2 + 1 (or the
    // table's short id), method 2 short -> long from the table, methods 3 and 4 the id's low bit
    // and its inverse.
    cp::ConstructFrameworkProtocolHost(kHost, 0);
    pt::ConstructIdMappingService(kService);
    PlantTableCopy(kServiceTable, ReadU32(kService), pt::kIdMappingServiceSlotCount);
    for (uint32_t n = 1; n <= 4; ++n)
      PlantU32(kServiceTable + 4 * cp::EndpointMethodSlot(n), Double(n));
    PlantU32(kService, kServiceTable);
    EXPECT_TRUE(cp::AddHostEndpoint(kHost, kService));
    RegisterDouble<pt::IdMappingOperationSignature>(
        Double(1), [this](uint32_t, uint32_t ids, uint32_t map) {
          ++served_[1];
          pt::ForEachInUInt64List(ids, [&](uint64_t id) {
            seen_.push_back(id);
            const auto known = to_short_.find(id);
            pt::InsertIntoUInt64ToUInt32Map(
                map, id, known != to_short_.end() ? known->second : static_cast<uint32_t>(id * 2 + 1));
          });
        });
    RegisterDouble<pt::IdMappingOperationSignature>(
        Double(2), [this](uint32_t, uint32_t ids, uint32_t map) {
          ++served_[2];
          pt::ForEachInUInt32List(ids, [&](uint32_t id) {
            seen_.push_back(id);
            const auto known = to_long_.find(id);
            if (known != to_long_.end()) pt::InsertIntoUInt32ToUInt64Map(map, id, known->second);
          });
        });
    for (const uint32_t n : {3u, 4u}) {
      RegisterDouble<pt::IdMappingOperationSignature>(
          Double(n), [this, n](uint32_t, uint32_t ids, uint32_t map) {
            ++served_[n];
            pt::ForEachInUInt64List(ids, [&](uint64_t id) {
              pt::InsertIntoUInt64ToBoolMap(map, id, ((id & 1) != 0) == (n == 3));
            });
          });
    }
    // The proxy, bound to local delivery through the host.
    pt::ConstructIdMappingProxy(kProxy, 0);
    cp::SetProtocolId(kProxy, pt::kIdMappingProtocolId);
    cp::SetHost(kProxy, kHost);
    cp::SetExplicitTarget(kProxy, 0, 0);
    // A connection whose send (slot 23) keeps the payload after the length header.
    PlantRecordingConnection(kConnection, kConnectionTable, Double(kSend), sent_);
  }
  void TearDown() override {
    for (const uint32_t call : calls_) cp::DeleteClientCall(call, 1);
    for (const uint32_t buffer : buffers_)
      tavo::online::shared_objects::PooledBufferDeletingDestroy(buffer, 1);
    cp::DestroyFrameworkProtocolHost(kHost);
    PlantU32(kService, pt::IdMappingServiceTable());
    cp::DestroyServingPeerEndpoint(kService);
    cp::DestroyServiceProtocolClient(kProxy);
    OnlineCallsTest::TearDown();
  }
  uint32_t NewCall() {
    const uint32_t call = rt::FrameworkAllocate(96, rt::AllocationCategory::kObject);
    cp::ConstructClientCall(call, 0);
    calls_.push_back(call);
    return call;
  }
  uint32_t NewStream(uint32_t stream) {
    ser::MessageStreamInit(stream);
    buffers_.push_back(ReadU32(stream + 4));
    return stream;
  }
  Bytes Written(uint32_t stream) const {
    const uint32_t buffer = ReadU32(stream + 4);
    return ReadBytes(ReadU32(buffer + 8), ReadU32(buffer + 12));
  }
  uint32_t Position(uint32_t stream) const { return ReadU32(stream + 8); }
  uint8_t Error(uint32_t stream) const { return ReadU8(stream); }
  // A stream holding `bytes`, read from its start.
  uint32_t StreamOf(uint32_t stream, const Bytes& bytes) {
    NewStream(stream);
    for (const uint8_t byte : bytes) {
      PlantU8(kFlag + 8, byte);
      ser::StreamWrite(stream, kFlag + 8, 1, 1);
    }
    return stream;
  }
  // The proxy sends on kConnection instead of delivering locally.
  void SendOnConnection() {
    PlantU32(kProxy + 28, kConnection);
    PlantU8(kProxy + 44, 0);
  }
  uint32_t State(uint32_t call) const { return ReadU32(call + 12); }
  uint32_t Code(uint32_t call) const { return ReadU32(call + 36); }

  std::map<uint64_t, uint32_t> to_short_;
  std::map<uint32_t, uint64_t> to_long_;
  std::map<uint32_t, uint32_t> served_;
  std::vector<uint64_t> seen_;
  std::vector<Bytes> sent_;
  std::vector<uint32_t> calls_;
  std::vector<uint32_t> buffers_;  // of the streams the case made
};

// The containers of a method: the request's list with `ids`, an empty result map.
void MakeContainers(uint32_t method, const std::vector<uint64_t>& ids) {
  pt::IdMappingParameterKind(method).construct(kIds);
  for (const uint64_t id : ids) {
    if (method == 2)
      pt::AppendToUInt32List(kIds, static_cast<uint32_t>(id));
    else
      pt::AppendToUInt64List(kIds, id);
  }
  pt::IdMappingResultKind(method).construct(kResult);
}
void DestroyContainers(uint32_t method) {
  pt::IdMappingParameterKind(method).destroy(kIds);
  pt::IdMappingResultKind(method).destroy(kResult);
}

TEST_F(OnlineIdMappingCallsTest, EachRequestCarriesItsGoldenBytes) {
  struct Case {
    uint32_t method;
    std::vector<uint64_t> ids;
    bool result;
    Bytes after_call_id;
  };
  const std::vector<Case> cases = {
      // Method 1 for the ids 5 and 3: the list order kept.
      {1, {5, 3}, true, Concat({Le(1, 4), Le(2, 4), Le(5, 8), Le(3, 8)})},
      // Method 2 for the short ids 9 and 3: u32 values.
      {2, {9, 3}, true, Concat({Le(2, 4), Le(2, 4), Le(9, 4), Le(3, 4)})},
      {3, {0x0102030405060708}, true, Concat({Le(3, 4), Le(1, 4), Le(0x0102030405060708, 8)})},
      // Without a result map nothing is registered.
      {4, {7, 7}, false, Concat({Le(4, 4), Le(2, 4), Le(7, 8), Le(7, 8)})},
  };
  SendOnConnection();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    sent_.clear();
    PlantU32(table_ + 36, 7);  // the pending-call table's next id
    MakeContainers(c.method, c.ids);
    const uint32_t call = NewCall();
    const uint32_t result = c.result ? kResult : 0;
    bool sent = false;
    switch (c.method) {
      case 1: sent = pt::CallMapLongIdsToShortIds(kProxy, call, kIds, result); break;
      case 2: sent = pt::CallMapShortIdsToLongIds(kProxy, call, kIds, result); break;
      case 3: sent = pt::CallQueryIdFlagA(kProxy, call, kIds, result); break;
      default: sent = pt::CallQueryIdFlagB(kProxy, call, kIds, result); break;
    }
    ASSERT_TRUE(sent);
    ASSERT_EQ(sent_.size(), 1u);
    // The header 0xD1 (0x80 | 81), then the call id 07 00 00 00.
    EXPECT_EQ(sent_[0], Concat({{0xD1}, Le(7, 4), c.after_call_id}));
    EXPECT_EQ(cp::OutParameterCount(call), c.result ? 1u : 0u);
    EXPECT_EQ(cp::GetOutParameterPointer(call, 0), result);
    // A second call with the call still in progress sends nothing.
    EXPECT_FALSE(pt::CallMapLongIdsToShortIds(kProxy, call, kIds, result));
    EXPECT_EQ(sent_.size(), 1u);
    cp::DeleteClientCall(call, 1);
    calls_.pop_back();
    DestroyContainers(c.method);
  }
}

TEST_F(OnlineIdMappingCallsTest, ABuilderWritesTheCallPartAfterTheCallersHeader) {
  MakeContainers(2, {9, 3});
  const uint32_t call = NewCall();
  PlantU32(table_ + 36, 7);
  NewStream(kRequest);
  cp::WriteProtocolHeader(kRequest, pt::kIdMappingProtocolId, 1);
  ASSERT_TRUE(pt::BuildMapShortIdsToLongIdsRequest(call, kRequest, kIds, kResult));
  EXPECT_EQ(Written(kRequest),
            Concat({{0xD1}, Le(7, 4), Le(2, 4), Le(2, 4), Le(9, 4), Le(3, 4)}));
  EXPECT_EQ(cp::GetOutParameterPointer(call, 0), kResult);
  // The call is in progress: a second builder writes nothing.
  EXPECT_FALSE(pt::BuildQueryIdFlagARequest(call, kRequest, kIds, 0));
  EXPECT_EQ(Written(kRequest).size(), 21u);
  DestroyContainers(2);
}

TEST_F(OnlineIdMappingCallsTest, TheServingSideAnswersInGoldenBytesThatReadBack) {
  struct Case {
    uint32_t method_word;
    std::vector<uint64_t> ids;
    Bytes reply;
  };
  to_long_ = {{3, 0xAAAA000000000003}, {9, 9}};
  const std::vector<Case> cases = {
      // {3: 7, 5: 11}: ascending keys; the repeated 5 reaches the service, the map holds it once.
      {1, {5, 3, 5},
       Concat({Le(0x8001, 4), Le(2, 4), Le(3, 8), Le(7, 4), Le(5, 8), Le(11, 4)})},
      // Only the low 16 bits of the method number count.
      {0x00010002, {9, 4, 3},
       Concat({Le(0x8002, 4), Le(2, 4), Le(3, 4), Le(0xAAAA000000000003, 8), Le(9, 4), Le(9, 8)})},
      {3, {2, 1}, Concat({Le(0x8003, 4), Le(2, 4), Le(1, 8), {1}, Le(2, 8), {0}})},
      {4, {2}, Concat({Le(0x8004, 4), Le(1, 4), Le(2, 8), {1}})},
      // A service that adds nothing: the reply number and a zero count.
      {1, {}, Concat({Le(0x8001, 4), Le(0, 4)})},
  };
  for (const Case& c : cases) {
    const uint32_t method = c.method_word & 0xFFFF;
    SCOPED_TRACE(c.method_word);
    MakeContainers(method, c.ids);
    NewStream(kRequest);
    cp::BeginMessage(kRequest, c.method_word);
    pt::IdMappingParameterKind(method).write(kRequest, kIds);
    NewStream(kReply);
    PlantU8(kFlag, 0);
    seen_.clear();
    pt::DispatchIdMappingCall(kService, kRequest, kReply, kFlag, 0);
    EXPECT_EQ(ReadU8(kFlag), 1u);
    EXPECT_EQ(seen_.size(), method <= 2 ? c.ids.size() : 0u);
    EXPECT_EQ(Written(kReply), c.reply);

    // The proxy's reader fills the call's map from the reply (its earlier entries gone).
    const uint32_t call = NewCall();
    pt::IdMappingResultKind(method).destroy(kResult);
    pt::IdMappingResultKind(method).construct(kResult);
    if (method == 1) pt::InsertIntoUInt64ToUInt32Map(kResult, 0x99, 1);
    ASSERT_TRUE(cp::AddOutParameter(call, kResult));
    pt::DispatchIdMappingReply(kProxy, kReply, call);
    EXPECT_EQ(Error(kReply), 0u);
    EXPECT_EQ(Position(kReply), c.reply.size());
    NewStream(kRequest);  // the map written again gives the reply's body
    pt::IdMappingResultKind(method).write(kRequest, kResult);
    EXPECT_EQ(Written(kRequest), Bytes(c.reply.begin() + 4, c.reply.end()));
    DestroyContainers(method);
  }
}

TEST_F(OnlineIdMappingCallsTest, MethodNumbersOfNoMethodAreRefusedWithoutAReply) {
  for (const uint32_t number : {0u, 5u, 0x00010000u, 0x8001u}) {
    SCOPED_TRACE(number);
    // Directly: nothing written, the flag left as it was, no service operation run.
    NewStream(kRequest);
    cp::BeginMessage(kRequest, number);
    NewStream(kReply);
    PlantU8(kFlag, 0);
    pt::DispatchIdMappingCall(kService, kRequest, kReply, kFlag, 0);
    EXPECT_EQ(ReadU8(kFlag), 0u);
    EXPECT_TRUE(Written(kReply).empty());
    // Through local delivery: the call ends Failed with 0x80010002.
    const uint32_t call = NewCall();
    EXPECT_FALSE(cp::RunCallWrapper(kProxy, call, number, {}, [](uint32_t) {}));
    EXPECT_EQ(State(call), kStateFailed);
    EXPECT_EQ(Code(call), 0x80010002u);
  }
  EXPECT_TRUE(served_.empty());
}

TEST_F(OnlineIdMappingCallsTest, ReplyNumbersOfNoMethodLeaveTheReplyUnread) {
  const Bytes body = Concat({Le(1, 4), Le(3, 8), Le(7, 4)});
  struct Case {
    uint32_t number;
    bool read;
  };
  const std::vector<Case> cases = {
      {0x00018001, true}, {0x8005, false}, {0x8000, false}, {0x0001, false}, {0x18000, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    StreamOf(kReply, Concat({Le(c.number, 4), body}));
    pt::ConstructUInt64ToUInt32Map(kResult);
    pt::InsertIntoUInt64ToUInt32Map(kResult, 0x99, 1);
    const uint32_t call = NewCall();
    ASSERT_TRUE(cp::AddOutParameter(call, kResult));
    pt::DispatchIdMappingReply(kProxy, kReply, call);
    EXPECT_EQ(Position(kReply), c.read ? 4 + body.size() : 4u);
    uint32_t value = 0;
    EXPECT_EQ(pt::FindInUInt64ToUInt32Map(kResult, 3, value), c.read);
    EXPECT_EQ(pt::FindInUInt64ToUInt32Map(kResult, 0x99, value), !c.read);
    pt::DestroyUInt64ToUInt32Map(kResult);
  }
  // A reply of method 4 for a call without a result map is read whole and dropped.
  StreamOf(kReply, Concat({Le(0x8004, 4), Le(2, 4), Le(1, 8), {1}, Le(2, 8), {0}}));
  pt::DispatchIdMappingReply(kProxy, kReply, NewCall());
  EXPECT_EQ(Position(kReply), 4u + 4 + 18);
  EXPECT_EQ(Error(kReply), 0u);
}

TEST_F(OnlineIdMappingCallsTest, AThousandIdsAreMappedBothWaysThroughLocalDelivery) {
  std::vector<uint64_t> ids;
  for (uint32_t i = 0; i < 1000; ++i) {
    const uint64_t id = 0x0110000100000000 + uint64_t{i} * 0x9E3779B97F4A7C15 % 0xFFFFFFFFFF;
    ids.push_back(id);
    to_short_[id] = 50000 + i;
    to_long_[50000 + i] = id;
  }
  MakeContainers(1, ids);
  const uint32_t call = NewCall();
  ASSERT_TRUE(pt::CallMapLongIdsToShortIds(kProxy, call, kIds, kResult));
  EXPECT_EQ(State(call), kStateSucceeded);
  EXPECT_EQ(pt::ContainerCount(kResult), 1000u);
  std::vector<uint32_t> shorts;
  pt::ForEachInUInt64ToUInt32Map(kResult, [&](uint64_t id, uint32_t word) {
    EXPECT_EQ(to_short_.at(id), word);
    shorts.push_back(word);
  });
  ASSERT_EQ(shorts.size(), 1000u);
  DestroyContainers(1);

  pt::ConstructUInt32List(kIds);
  for (const uint32_t word : shorts) pt::AppendToUInt32List(kIds, word);
  pt::ConstructUInt32ToUInt64Map(kResult);
  const uint32_t back = NewCall();
  ASSERT_TRUE(pt::CallMapShortIdsToLongIds(kProxy, back, kIds, kResult));
  EXPECT_EQ(State(back), kStateSucceeded);
  std::vector<uint64_t> longs;
  pt::ForEachInUInt32ToUInt64Map(kResult, [&](uint32_t, uint64_t id) { longs.push_back(id); });
  std::vector<uint64_t> sorted = ids;
  std::sort(sorted.begin(), sorted.end(), [this](uint64_t a, uint64_t b) {
    return to_short_.at(a) < to_short_.at(b);
  });
  EXPECT_EQ(longs, sorted);
  DestroyContainers(2);
}

TEST_F(OnlineIdMappingCallsTest, APeersTruncatedOrOversizedListIsRefused) {
  SendOnConnection();
  struct Case {
    const char* name;
    Bytes body;  // after the reply number
  };
  const std::vector<Case> cases = {
      {"count above its entries", Concat({Le(3, 4), Le(1, 8), Le(2, 4), Le(5, 8), Le(6, 4)})},
      {"count of four billion", Concat({Le(0xFFFFFFFF, 4), Le(1, 8), Le(2, 4)})},
      {"an entry cut", Concat({Le(1, 4), Le(1, 8), Le(2, 2)})},
      {"no count", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlantU32(table_ + 36, 21);
    MakeContainers(1, {1, 5});
    pt::InsertIntoUInt64ToUInt32Map(kResult, 0x99, 1);
    const uint32_t call = NewCall();
    ASSERT_TRUE(pt::CallMapLongIdsToShortIds(kProxy, call, kIds, kResult));
    // The peer's reply: status 1, the call id, the reply number, the body.
    StreamOf(kReply, Concat({{1}, Le(21, 4), Le(0x8001, 4), c.body}));
    cp::HandleProxyReply(kProxy, kReply, kConnection);
    EXPECT_EQ(State(call), kStateFailed);
    EXPECT_EQ(Code(call), 0x80010001u);
    EXPECT_EQ(pt::ContainerCount(kResult), 0u);
    EXPECT_EQ(ser::LookUpPendingCall(table_, 21), 0u);
    DestroyContainers(1);
  }
}

TEST_F(OnlineIdMappingCallsTest, TheProxyClassAnswersItsCloneAndReaderSlots) {
  const uint32_t table = pt::IdMappingProxyTable();
  EXPECT_EQ(ReadU32(kProxy), table);
  EXPECT_EQ(ReadU32(table + 4 * cp::kEndpointDispatchSlot),
            pt::kDispatchIdMappingReplyEntry.kAddress);
  EXPECT_EQ(ReadU32(table + 4 * cp::kEndpointCloneSlot), pt::kCreateIdMappingProxyEntry.kAddress);
  const uint32_t clone = pt::CreateIdMappingProxy(kProxy);
  ASSERT_NE(clone, 0u);
  EXPECT_EQ(ReadU32(clone), table);
  EXPECT_EQ(ReadU16(clone + 24), 0u);
  cp::DeleteServiceProtocolClient(clone, 1);
  // Constructed with id 81 and no protocol registry: the id set, nothing else made.
  const uint32_t other = pt::CreateIdMappingProxy(0);
  cp::DeleteServiceProtocolClient(other, 0);
  pt::ConstructIdMappingProxy(other, 81);
  EXPECT_EQ(ReadU16(other + 24), 81u);
  cp::DeleteServiceProtocolClient(other, 1);
  // The serving endpoint's clone.
  const uint32_t service = pt::CreateIdMappingService(kService);
  ASSERT_NE(service, 0u);
  EXPECT_EQ(ReadU32(service), pt::IdMappingServiceTable());
  EXPECT_EQ(ReadU16(service + 24), 81u);
  cp::DeleteServingPeerEndpoint(service, 1);
}

TEST_F(OnlineIdMappingCallsTest, AHostileRequestListReachesTheServiceAsNoIdAndIsAnswered) {
  // A request whose list the message cannot hold: the service sees an empty list, the reply is
  // written all the same (the reply number and a zero count) and the request keeps its error flag.
  struct Body {
    const char* name;
    Bytes u64_list;
    Bytes u32_list;
  };
  const std::vector<Body> bodies = {
      {"count above its entries", Concat({Le(3, 4), Le(5, 8), Le(6, 8)}),
       Concat({Le(3, 4), Le(5, 4), Le(6, 4)})},
      {"count of four billion", Concat({Le(0xFFFFFFFF, 4), Le(5, 8)}),
       Concat({Le(0xFFFFFFFF, 4), Le(5, 4)})},
      {"a quarter of the u32 range", Concat({Le(0x40000000, 4), Le(5, 8)}),
       Concat({Le(0x40000000, 4), Le(5, 4)})},
      {"an entry cut", Concat({Le(2, 4), Le(5, 8), Le(6, 7)}),
       Concat({Le(2, 4), Le(5, 4), Le(6, 3)})},
      {"no count", {}, {}},
      {"half a count", {1, 0}, {1, 0}},
  };
  for (uint32_t method = 1; method <= 4; ++method) {
    for (const Body& body : bodies) {
      SCOPED_TRACE(std::to_string(method) + ": " + body.name);
      served_.clear();
      seen_.clear();
      StreamOf(kRequest, Concat({Le(method, 4), method == 2 ? body.u32_list : body.u64_list}));
      NewStream(kReply);
      PlantU8(kFlag, 0);
      pt::DispatchIdMappingCall(kService, kRequest, kReply, kFlag, 0);
      EXPECT_EQ(ReadU8(kFlag), 1u);
      EXPECT_EQ(served_[method], 1u);
      EXPECT_TRUE(seen_.empty());
      EXPECT_EQ(Written(kReply), Concat({Le(0x8000 + method, 4), Le(0, 4)}));
      EXPECT_EQ(Error(kRequest), 1u);
    }
  }
}

TEST_F(OnlineIdMappingCallsTest, TwoThreadsCallingThroughOneProxyEachGetTheirOwnMap) {
  // The service answers id -> id * 2 + 1 without touching the case's shared host state.
  RegisterDouble<pt::IdMappingOperationSignature>(Double(1), [](uint32_t, uint32_t ids, uint32_t map) {
    pt::ForEachInUInt64List(ids, [&](uint64_t id) {
      pt::InsertIntoUInt64ToUInt32Map(map, id, static_cast<uint32_t>(id * 2 + 1));
    });
  });
  constexpr uint32_t kCalls = 60, kIdsPerCall = 8;
  std::atomic<uint32_t> wrong{0};
  const auto caller = [this, &wrong](uint32_t containers, uint64_t first_id) {
    const uint32_t ids = containers, result = containers + 8;
    for (uint32_t n = 0; n < kCalls; ++n) {
      pt::ConstructUInt64List(ids);
      for (uint32_t i = 0; i < kIdsPerCall; ++i) pt::AppendToUInt64List(ids, first_id + n * 16 + i);
      pt::ConstructUInt64ToUInt32Map(result);
      const uint32_t call = rt::FrameworkAllocate(96, rt::AllocationCategory::kObject);
      cp::ConstructClientCall(call, 0);
      if (!pt::CallMapLongIdsToShortIds(kProxy, call, ids, result) ||
          ReadU32(call + 12) != kStateSucceeded || pt::ContainerCount(result) != kIdsPerCall)
        ++wrong;
      pt::ForEachInUInt64ToUInt32Map(result, [&](uint64_t id, uint32_t word) {
        if (id < first_id + n * 16 || id >= first_id + n * 16 + kIdsPerCall ||
            word != static_cast<uint32_t>(id * 2 + 1))
          ++wrong;
      });
      cp::DeleteClientCall(call, 1);
      pt::DestroyUInt64ToUInt32Map(result);
      pt::DestroyUInt64List(ids);
    }
  };
  std::thread other([&] {
    vdk::runtime::GuestThreadScope guest;
    caller(kIds + 0x40, 0x7700000000000000);
  });
  caller(kIds + 0x20, 0x1100000000000000);
  other.join();
  EXPECT_EQ(wrong.load(), 0u);
}

TEST_F(OnlineIdMappingCallsTest, AReplyOfAnotherMethodLeavesTheCallersMapSound) {
  // The peer answers a method-1 call (a u64 -> u32 map) with the reply numbers of methods 2, 3
  // and 4: whatever is read, the map's nodes stay the map's (16-byte elements), the call ends,
  // and the map is destroyed with every block given back whole (the checking heap).
  SendOnConnection();
  const std::vector<Bytes> replies = {
      Concat({Le(0x8002, 4), Le(1, 4), Le(3, 4), Le(0xAAAA000000000003, 8)}),
      Concat({Le(0x8003, 4), Le(2, 4), Le(1, 8), {1}, Le(2, 8), {0}}),
      Concat({Le(0x8004, 4), Le(1, 4), Le(9, 8), {7}}),
  };
  for (const Bytes& body : replies) {
    SCOPED_TRACE(body[0]);
    PlantU32(table_ + 36, 31);
    MakeContainers(1, {1, 5});
    const uint32_t call = NewCall();
    ASSERT_TRUE(pt::CallMapLongIdsToShortIds(kProxy, call, kIds, kResult));
    StreamOf(kReply, Concat({{1}, Le(31, 4), body}));
    cp::HandleProxyReply(kProxy, kReply, kConnection);
    EXPECT_TRUE(State(call) == kStateSucceeded || State(call) == kStateFailed);
    EXPECT_LE(pt::ContainerCount(kResult), 2u);
    uint32_t walked = 0;
    pt::ForEachInUInt64ToUInt32Map(kResult, [&](uint64_t, uint32_t) { ++walked; });
    EXPECT_EQ(walked, pt::ContainerCount(kResult));
    DestroyContainers(1);
  }
}

TEST_F(OnlineIdMappingCallsTest, OnlyAReplyOfTheCallsOwnMethodIsRead) {
  // A method-1 call answered with the numbers of methods 2, 3, 4 and 0x8001's high-word form:
  // another method's reply is left unread (the call Failed with the default failure, the map as
  // it was); 0x00018001 is method 1's and is read.
  SendOnConnection();
  struct Case {
    uint32_t number;
    bool read;
  };
  const Bytes body = Concat({Le(1, 4), Le(3, 8), Le(7, 4)});
  for (const Case& c : std::vector<Case>{{0x8002, false}, {0x8003, false}, {0x8004, false},
                                         {0x00018001, true}}) {
    SCOPED_TRACE(c.number);
    PlantU32(table_ + 36, 41);
    MakeContainers(1, {3});
    pt::InsertIntoUInt64ToUInt32Map(kResult, 0x99, 1);
    const uint32_t call = NewCall();
    ASSERT_TRUE(pt::CallMapLongIdsToShortIds(kProxy, call, kIds, kResult));
    StreamOf(kReply, Concat({{1}, Le(41, 4), Le(c.number, 4), body}));
    cp::HandleProxyReply(kProxy, kReply, kConnection);
    uint32_t value = 0;
    if (c.read) {
      EXPECT_EQ(State(call), kStateSucceeded);
      EXPECT_TRUE(pt::FindInUInt64ToUInt32Map(kResult, 3, value));
      EXPECT_EQ(pt::ContainerCount(kResult), 1u);
    } else {
      EXPECT_EQ(State(call), kStateFailed);
      EXPECT_EQ(Code(call), 0x80010001u);
      EXPECT_EQ(Position(kReply), 5u);  // status and call id: the reply number unread
      EXPECT_TRUE(pt::FindInUInt64ToUInt32Map(kResult, 0x99, value));
      EXPECT_EQ(pt::ContainerCount(kResult), 1u);
    }
    EXPECT_EQ(ser::LookUpPendingCall(table_, 41), 0u);
    DestroyContainers(1);
  }
}

TEST_F(OnlineIdMappingCallsTest, ACallKeepsTheMethodOfTheRequestItSent) {
  // The call context's method word (+60): the request's method (low 16 bits) from a call
  // wrapper or builder, 0 again when the call is begun by any other path.
  SendOnConnection();
  MakeContainers(1, {3});
  const uint32_t call = NewCall();
  EXPECT_EQ(ReadU32(call + 60), 0u);
  ASSERT_TRUE(pt::CallQueryIdFlagB(kProxy, call, kIds, 0));
  EXPECT_EQ(ReadU32(call + 60), 4u);
  cp::DeleteClientCall(call, 1);
  calls_.pop_back();
  const uint32_t other = NewCall();
  NewStream(kRequest);
  ASSERT_TRUE(cp::RunCallWrapper(kProxy, other, 0x00010002, {}, [](uint32_t) {}));
  EXPECT_EQ(ReadU32(other + 60), 2u);
  cp::DeleteClientCall(other, 1);
  calls_.pop_back();
  const uint32_t plain = NewCall();
  PlantU32(plain + 60, 3);
  ASSERT_TRUE(tavo::online::connections::BeginCall(plain));
  EXPECT_EQ(ReadU32(plain + 60), 0u);
  DestroyContainers(1);
}

}  // namespace id_mapping_calls_test
