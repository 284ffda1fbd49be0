// The id-mapping client end to end: two framework instances on the loopback transport, the
// serving one with a test implementation of the id-mapping service (its methods 1 and 2), the
// other connecting its client (the server session's login hands it the pair's connection) and
// mapping 1,000 ids to short ids and back through the client's requests.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_client_calls_and_texts.h"
#include "game/online_event_session_fixture.h"
#include "game/online_id_mapping_thousand_ids.h"
#include "game/online_loopback_pair.h"
#include "online/client_proxies/calls/client_call.h"
#include "online/client_proxies/endpoint_methods.h"
#include "online/client_proxies/endpoints/endpoint_object_methods.h"
#include "online/client_proxies/hosts/protocol_host_tables.h"
#include "online/connections/core/framework_core.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/protocol_types/id_mapping/id_mapping_client.h"
#include "online/protocol_types/id_mapping/id_mapping_client_methods.h"
#include "online/protocol_types/id_mapping/id_mapping_containers.h"
#include "online/protocol_types/id_mapping/id_mapping_service.h"
#include "online/protocol_types/id_mapping/protocol_types_id_mapping_methods.h"
#include "online/protocol_types/id_mapping/id_server_connect.h"
#include "online/protocol_types/event_session/server_session.h"
#include "online/remote_calls/singleton_access.h"
#include "online/strings/text/framework_string.h"

namespace id_mapping_client_loopback_test {

namespace on = tavo::online;
namespace cp = tavo::online::client_proxies;
namespace pt = tavo::online::protocol_types;
namespace rt = tavo::online::core_runtime;
namespace conn = tavo::online::connections;

constexpr uint32_t kCallState = 12;
constexpr uint32_t kInProgress = 1, kSucceeded = 2;
constexpr uint32_t kClientSize = 40;

constexpr uint32_t Double(uint32_t n) {
  return pt::kIdMappingClientMethods.Address(pt::kFirstIdMappingClientTestEntry + n);
}

using online_thousand_ids::ShortId;

class OnlineIdMappingClientLoopbackTest
    : public EventSessionDoubles<online_thousand_ids::ThousandIdsServer<OnlineLoopbackPairTest>> {
 protected:
  void SetUp() override {
    OnlineLoopbackPairTest::SetUp();
    InstallEventSessionDoubles();
    ASSERT_NE(ConnectPair().first, 0u);
    // The login's session record is the pair's connection; the attach is the default one.
    session_record_ = client_connection_;
    attach_ = [](EventSessionDoubles*, uint32_t target, uint32_t record) {
      return pt::DefaultAttachExtension(0, target, record);
    };
    ServeThousandIds(Double(1), Double(2));
    In(kClient, [&] {
      client_ = rt::FrameworkNew(kClientSize, 0, 0);
      pt::ConstructIdMappingClient(client_);
      ids_ = Allocate(8);
      result_ = Allocate(8);
    });
  }

  void TearDown() override {
    In(kClient, [&] {
      if (client_ != 0) pt::DeleteIdMappingClient(client_, 1);
      owned_.Release();
    });
    StopServingThousandIds();
    OnlineLoopbackPairTest::TearDown();
  }

  uint32_t NewCall() { return owned_.NewCall(); }
  uint32_t Text(const std::string& text) { return owned_.Text(text); }

  // Rounds of the pair, each moving the clock on by the connect's poll and running the client's
  // scheduler once, until `done`.
  bool Run(const std::function<bool()>& done) {
    return Drive([&] {
      In(kClient, [&] {
        clock_->Advance(pt::kIdConnectPollMs);
        conn::RunScheduler(on::remote_calls::GetFrameworkCore(), -1, 0);
      });
      return done();
    });
  }

  // The request of `method` through the client, then the pair driven until the call ended.
  uint32_t RequestAndWait(uint32_t method) {
    uint32_t call = 0;
    bool sent = false;
    In(kClient, [&] {
      call = NewCall();
      sent = method == 1 ? pt::RequestShortIds(client_, call, ids_, result_)
                         : pt::RequestLongIds(client_, call, ids_, result_);
    });
    if (!sent || !Drive([&] { return ReadU32(call + kCallState) != kInProgress; })) return 0;
    return call;
  }

  uint32_t client_ = 0;
  uint32_t ids_ = 0;
  uint32_t result_ = 0;
  OnlineClientCallsAndTexts owned_;
};

TEST_F(OnlineIdMappingClientLoopbackTest, TheClientConnectsAndMapsAThousandIdsBothWays) {
  uint32_t connect = 0;
  In(kClient, [&] {
    connect = NewCall();
    ASSERT_TRUE(pt::StartIdServerConnect(client_, connect, 0x0009000000000042ull,
                                         Text("player-one"), 0, 3074, Text("127.0.0.1")));
  });
  ASSERT_TRUE(Run([&] { return ReadU32(connect + kCallState) != kInProgress; }));
  ASSERT_EQ(ReadU32(connect + kCallState), kSucceeded);
  EXPECT_EQ(login_address_, "127.0.0.1");
  EXPECT_EQ(pt::GetSessionLink(client_), client_connection_);
  EXPECT_NE(pt::GetProtocolTarget(client_), 0u);

  online_thousand_ids::MapThousandIdsBothWays(
      known_, ids_, result_, [&](std::function<void()> step) { In(kClient, step); },
      [&](uint32_t method) { return RequestAndWait(method); },
      [&](uint32_t call) { return ReadU32(call + kCallState); });
  // Disconnected: the proxy and target go, the next request is refused.
  In(kClient, [&] {
    const uint32_t done = NewCall();
    pt::DisconnectIdMappingClient(client_, done, 0);
    EXPECT_EQ(ReadU32(done + kCallState), kSucceeded);
    EXPECT_EQ(pt::GetProtocolTarget(client_), 0u);
    pt::ConstructUInt32List(ids_);
    pt::AppendToUInt32List(ids_, ShortId(1));
    EXPECT_FALSE(pt::RequestLongIds(client_, NewCall(), ids_, 0));
    pt::DestroyUInt32List(ids_);
  });
}

}  // namespace id_mapping_client_loopback_test
