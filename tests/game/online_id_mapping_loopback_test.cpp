// The id-mapping service (protocol 81) between two framework instances on the loopback
// transport: the serving side runs the serving endpoint with a test service (its slots 23 and
// 24), the other side calls through a proxy registered in its protocol registry; 1,000 ids mapped
// to short ids and back; a peer whose replies carry truncated or oversized lists (a hostile
// dispatcher in slot 22) has each call refused, Failed with the default failure and the caller's
// map left empty, and the connection still carries a sound call afterwards.
#include <algorithm>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_id_mapping_thousand_ids.h"
#include "game/online_loopback_pair.h"
#include "game/online_wire_bytes.h"
#include "online/client_proxies/calls/call_framing.h"
#include "online/client_proxies/calls/client_call.h"
#include "online/client_proxies/endpoint_methods.h"
#include "online/client_proxies/endpoints/endpoint_object_methods.h"
#include "online/client_proxies/hosts/protocol_host_tables.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/protocol_types/id_mapping/id_mapping_containers.h"
#include "online/protocol_types/id_mapping/id_mapping_proxy.h"
#include "online/protocol_types/id_mapping/id_mapping_service.h"
#include "online/protocol_types/id_mapping/protocol_types_id_mapping_methods.h"
#include "online/serialisation/streams/message_stream.h"

namespace id_mapping_loopback_test {

namespace cp = tavo::online::client_proxies;
namespace pt = tavo::online::protocol_types;
namespace rt = tavo::online::core_runtime;
namespace ser = tavo::online::serialisation;

// Literal offsets: a call's state (+12: 1 in progress, 2 succeeded, 3 failed) and result code
// (+36).
constexpr uint32_t kCallState = 12, kCallCode = 36;
constexpr uint32_t kInProgress = 1, kSucceeded = 2, kFailed = 3;
constexpr uint32_t kCallSize = 96;

constexpr uint32_t Double(uint32_t n) {
  return pt::kIdMappingMethods.Address(pt::kFirstIdMappingTestEntry + n);
}
enum : uint32_t { kHostileDispatch = 0 };  // doubles 1 and 2: the service's methods 1 and 2

using online_thousand_ids::LongId;
using online_thousand_ids::ShortId;

class OnlineIdMappingLoopbackTest
    : public online_thousand_ids::ThousandIdsServer<OnlineLoopbackPairTest> {
 protected:
  void SetUp() override {
    OnlineLoopbackPairTest::SetUp();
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
    ServeThousandIds(Double(1), Double(2));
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
    StopServingThousandIds();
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

  std::vector<uint8_t> hostile_body_;
  uint32_t proxy_ = 0;
  uint32_t ids_ = 0;
  uint32_t result_ = 0;
  std::vector<uint32_t> calls_;
};

TEST_F(OnlineIdMappingLoopbackTest, AThousandIdsAreMappedBothWaysFromTheOtherInstance) {
  online_thousand_ids::MapThousandIdsBothWays(
      known_, ids_, result_, [&](std::function<void()> step) { In(kClient, step); },
      [&](uint32_t method) { return CallAndWait(method); },
      [&](uint32_t call) { return ReadU32(call + kCallState); });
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
