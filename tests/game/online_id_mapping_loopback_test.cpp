// The id-mapping service (protocol 81) between two framework instances on the loopback
// transport: the serving side runs the serving endpoint with a test service (its slots 23 and
// 24), the other side calls through a proxy registered in its protocol registry; 1,000 ids mapped
// to short ids and back; a peer whose replies carry truncated or oversized lists (a hostile
// dispatcher in slot 22) has each call refused, Failed with the default failure and the caller's
// map left empty, and the connection still carries a sound call afterwards.
#include <algorithm>
#include <cstdint>
#include <map>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_loopback_pair.h"
#include "game/online_wire_bytes.h"
#include "online/client_proxies/call_framing.h"
#include "online/client_proxies/client_call.h"
#include "online/client_proxies/endpoint_methods.h"
#include "online/client_proxies/endpoint_object_methods.h"
#include "online/client_proxies/protocol_host_tables.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/protocol_types/id_mapping_containers.h"
#include "online/protocol_types/id_mapping_proxy.h"
#include "online/protocol_types/id_mapping_service.h"
#include "online/protocol_types/protocol_types_id_mapping_methods.h"
#include "online/serialisation/message_stream.h"

namespace id_mapping_loopback_test {

namespace cp = tavo::online::client_proxies;
namespace pt = tavo::online::protocol_types;
namespace rt = tavo::online::core_runtime;
namespace ser = tavo::online::serialisation;

// Literal offsets: a call's state (+12: 1 in progress, 2 succeeded, 3 failed) and result code
// (+36).
constexpr uint32_t kCallState = 12, kCallCode = 36;
constexpr uint32_t kInProgress = 1, kSucceeded = 2, kFailed = 3;
constexpr uint32_t kServiceSize = 68, kCallSize = 96;

constexpr uint32_t Double(uint32_t n) {
  return pt::kIdMappingMethods.Address(pt::kFirstIdMappingTestEntry + n);
}
enum : uint32_t { kHostileDispatch = 0 };  // doubles 1 and 2: the service's methods 1 and 2

uint64_t LongId(uint32_t i) { return 0xC0DE000000000000 + uint64_t{i} * 0x10001 + (i % 7); }
uint32_t ShortId(uint32_t i) { return 0x80000000 + 5 * i; }

class OnlineIdMappingLoopbackTest : public OnlineLoopbackPairTest {
 protected:
  void SetUp() override {
    OnlineLoopbackPairTest::SetUp();
    for (uint32_t i = 0; i < 1000; ++i) {
      to_short_[LongId(i)] = ShortId(i);
      to_long_[ShortId(i)] = LongId(i);
    }
    RegisterDouble<pt::IdMappingOperationSignature>(
        Double(1), [this](uint32_t, uint32_t ids, uint32_t map) {
          pt::ForEachInUInt64List(ids, [&](uint64_t id) {
            if (const auto known = to_short_.find(id); known != to_short_.end())
              pt::InsertIntoUInt64ToUInt32Map(map, id, known->second);
          });
        });
    RegisterDouble<pt::IdMappingOperationSignature>(
        Double(2), [this](uint32_t, uint32_t ids, uint32_t map) {
          pt::ForEachInUInt32List(ids, [&](uint32_t id) {
            if (const auto known = to_long_.find(id); known != to_long_.end())
              pt::InsertIntoUInt32ToUInt64Map(map, id, known->second);
          });
        });
    // A peer that answers method 1 with the reply body the case gives.
    RegisterDouble<cp::EndpointDispatchSignature>(
        Double(kHostileDispatch),
        [this](uint32_t, uint32_t request, uint32_t body, uint32_t flag, uint32_t) {
          if ((cp::ReadMethodId(request) & 0xFFFF) != 1) return;
          cp::BeginMessage(body, cp::ReplyNumber(1));
          ASSERT_TRUE(ser::StreamWriteHostBytes(body, hostile_body_));
          PlantU8(flag, 1);
        });
    ASSERT_NE(ConnectPair().first, 0u);
    // The serving endpoint, its table a copy of the service's with the test operations.
    In(kServer, [&] {
      service_ = rt::FrameworkAllocate(kServiceSize, rt::AllocationCategory::kObject);
      pt::ConstructIdMappingService(service_);
      table_ = Allocate(4 * pt::kIdMappingServiceSlotCount);
      for (uint32_t slot = 0; slot < pt::kIdMappingServiceSlotCount; ++slot)
        PlantU32(table_ + 4 * slot, ReadU32(pt::IdMappingServiceTable() + 4 * slot));
      PlantU32(table_ + 4 * cp::EndpointMethodSlot(1), Double(1));
      PlantU32(table_ + 4 * cp::EndpointMethodSlot(2), Double(2));
      PlantU32(service_, table_);
    });
    ASSERT_TRUE(Serve(service_));
    // The proxy (a FrameworkNew block, which the client's registry owns from here).
    In(kClient, [&] { proxy_ = pt::CreateIdMappingProxy(0); });
    ASSERT_NE(proxy_, 0u);
    RegisterClient(proxy_, pt::kIdMappingProtocolId);
    BindToPair(proxy_);
    In(kClient, [&] {
      ids_ = Allocate(8);
      result_ = Allocate(8);
    });
  }
  void TearDown() override {
    In(kClient, [&] {
      for (const uint32_t call : calls_) cp::DeleteClientCall(call, 1);
    });
    In(kServer, [&] {
      cp::RemoveHostEndpoint(sides_[kServer].host, service_);
      PlantU32(service_, pt::IdMappingServiceTable());
      cp::DeleteServingPeerEndpoint(service_, 1);
    });
    OnlineLoopbackPairTest::TearDown();
  }

  // Method `method` called through the proxy with the caller's containers; the call once it
  // ended (0 when it was not sent or did not end within the pair's bound).
  uint32_t CallAndWait(uint32_t method) {
    uint32_t call = 0;
    bool sent = false;
    In(kClient, [&] {
      call = rt::FrameworkAllocate(kCallSize, rt::AllocationCategory::kObject);
      cp::ConstructClientCall(call, 0);
      calls_.push_back(call);
      sent = method == 1 ? pt::CallMapLongIdsToShortIds(proxy_, call, ids_, result_)
                         : pt::CallMapShortIdsToLongIds(proxy_, call, ids_, result_);
    });
    if (!sent || !Drive([&] { return ReadU32(call + kCallState) != kInProgress; })) return 0;
    return call;
  }

  std::map<uint64_t, uint32_t> to_short_;
  std::map<uint32_t, uint64_t> to_long_;
  std::vector<uint8_t> hostile_body_;
  uint32_t service_ = 0;
  uint32_t table_ = 0;
  uint32_t proxy_ = 0;
  uint32_t ids_ = 0;
  uint32_t result_ = 0;
  std::vector<uint32_t> calls_;
};

TEST_F(OnlineIdMappingLoopbackTest, AThousandIdsAreMappedBothWaysFromTheOtherInstance) {
  In(kClient, [&] {
    pt::ConstructUInt64List(ids_);
    for (uint32_t i = 0; i < 1000; ++i) pt::AppendToUInt64List(ids_, LongId(999 - i));
    pt::ConstructUInt64ToUInt32Map(result_);
  });
  const uint32_t call = CallAndWait(1);
  ASSERT_NE(call, 0u);
  EXPECT_EQ(ReadU32(call + kCallState), kSucceeded);
  std::vector<uint32_t> shorts;
  In(kClient, [&] {
    EXPECT_EQ(pt::ContainerCount(result_), 1000u);
    pt::ForEachInUInt64ToUInt32Map(result_, [&](uint64_t id, uint32_t word) {
      EXPECT_EQ(to_short_.at(id), word);
      shorts.push_back(word);
    });
    pt::DestroyUInt64List(ids_);
    pt::DestroyUInt64ToUInt32Map(result_);
    pt::ConstructUInt32List(ids_);
    for (const uint32_t word : shorts) pt::AppendToUInt32List(ids_, word);
    pt::ConstructUInt32ToUInt64Map(result_);
  });
  ASSERT_EQ(shorts.size(), 1000u);
  const uint32_t back = CallAndWait(2);
  ASSERT_NE(back, 0u);
  EXPECT_EQ(ReadU32(back + kCallState), kSucceeded);
  In(kClient, [&] {
    uint32_t seen = 0;
    pt::ForEachInUInt32ToUInt64Map(result_, [&](uint32_t word, uint64_t id) {
      EXPECT_EQ(word, ShortId(seen));  // ascending short ids: the order the ids were made in
      EXPECT_EQ(id, LongId(seen));
      ++seen;
    });
    EXPECT_EQ(seen, 1000u);
    pt::DestroyUInt32List(ids_);
    pt::DestroyUInt32ToUInt64Map(result_);
  });
}

TEST_F(OnlineIdMappingLoopbackTest, APeersTruncatedAndOversizedListsAreRefused) {
  In(kServer, [&] { PlantU32(table_ + 4 * cp::kEndpointDispatchSlot, Double(kHostileDispatch)); });
  using online_wire::Concat;
  using online_wire::Le;
  const std::vector<std::vector<uint8_t>> bodies = {
      Concat({Le(1000, 4), Le(1, 8), Le(2, 4), Le(3, 8), Le(4, 4)}),  // two of 1,000 entries
      Concat({Le(0xFFFFFFFF, 4), Le(1, 8), Le(2, 4)}),                // a count of four billion
      Concat({Le(2, 4), Le(1, 8), Le(2, 4), Le(3, 8), Le(4, 1)}),     // the last entry cut
  };
  In(kClient, [&] {
    pt::ConstructUInt64List(ids_);
    pt::AppendToUInt64List(ids_, LongId(1));
    pt::ConstructUInt64ToUInt32Map(result_);
  });
  for (const auto& body : bodies) {
    SCOPED_TRACE(body.size());
    hostile_body_ = body;
    In(kClient, [&] { pt::InsertIntoUInt64ToUInt32Map(result_, 0x99, 9); });
    const uint32_t call = CallAndWait(1);
    ASSERT_NE(call, 0u);
    EXPECT_EQ(ReadU32(call + kCallState), kFailed);
    EXPECT_EQ(ReadU32(call + kCallCode), 0x80010001u);
    In(kClient, [&] { EXPECT_EQ(pt::ContainerCount(result_), 0u); });
  }
  // The connection still serves: the sound dispatcher back, a sound answer.
  In(kServer, [&] {
    PlantU32(table_ + 4 * cp::kEndpointDispatchSlot, pt::kDispatchIdMappingCallEntry.kAddress);
  });
  const uint32_t call = CallAndWait(1);
  ASSERT_NE(call, 0u);
  EXPECT_EQ(ReadU32(call + kCallState), kSucceeded);
  In(kClient, [&] {
    uint32_t word = 0;
    EXPECT_TRUE(pt::FindInUInt64ToUInt32Map(result_, LongId(1), word));
    EXPECT_EQ(word, ShortId(1));
    pt::DestroyUInt64List(ids_);
    pt::DestroyUInt64ToUInt32Map(result_);
  });
}

}  // namespace id_mapping_loopback_test
