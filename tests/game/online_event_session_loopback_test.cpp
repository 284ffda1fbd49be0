// The event session end to end: two framework instances on the loopback transport, the serving
// one with a test implementation of the event-report service, the other running the session
// (its server session's login hands it the pair's connection). Events posted before the session
// runs are delivered once their user is registered; the serving side's connection dropped while
// it holds a batch keeps the batch, which goes out again on the next connection.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_event_report_serving.h"
#include "game/online_event_session_fixture.h"
#include "game/online_loopback_pair.h"
#include "online/client_proxies/endpoints/protocol_endpoints.h"
#include "online/client_proxies/hosts/protocol_host_tables.h"
#include "online/connection_manager/connection/connection_timeouts.h"
#include "online/protocol_types/event_reports/event_list_fields.h"
#include "online/protocol_types/event_reports/event_report_client.h"
#include "online/protocol_types/event_reports/event_report_service.h"
#include "online/protocol_types/event_session/event_session.h"
#include "online/remote_calls/singleton_access.h"
#include "online/strings/containers/container_walks.h"
#include "online/strings/text/framework_string.h"

namespace {

namespace on = tavo::online;
namespace cp = tavo::online::client_proxies;
namespace cm = tavo::online::connection_manager;
namespace pt = tavo::online::protocol_types;
namespace conn = tavo::online::connections;

constexpr uint32_t kCallState = 12;
constexpr uint32_t kCallCode = 36;
constexpr uint32_t kRetryIntervalOffset = 180;
constexpr uint32_t kDeferredReply = 8;  // the incoming call's byte: its reply is not sent

class OnlineEventSessionLoopbackTest
    : public EventReportServing<EventSessionDoubles<OnlineLoopbackPairTest>> {
 protected:
  void SetUp() override {
    OnlineLoopbackPairTest::SetUp();
    InstallEventSessionDoubles();
    looked_up_address_ = kLoopback;
    pt::SetConfigurationText(pt::kEventServerKey, "udp://port=3074;host=events.test;lookupid=7");
    ASSERT_NE(ConnectPair().first, 0u);
    session_record_ = client_connection_;
    ASSERT_NO_FATAL_FAILURE(ServeEventReports());
    on_batch_ = [this](uint32_t service) {
      if (refuse_) {
        // Refused: the outcome the reply carries.
        const uint32_t result = Allocate(12);
        PlantU32(result, pt::kServerRefused);
        cp::RecordDispatchError(service, result);
      } else if (batches_.size() == 1) {
        // The first batch is held without an answer: its connection is dropped under it.
        PlantU8(cp::CurrentIncomingCall(service) + kDeferredReply, 1);
      }
    };
  }

  void TearDown() override {
    StopServingEventReports();
    OnlineLoopbackPairTest::TearDown();
  }

  uint32_t SessionState() { return ReadU32(Session() + kStateOffset); }

  // Rounds of the pair, each moving the clock by the session's job interval and running the
  // client's scheduler once, until `done`.
  bool Run(const std::function<bool()>& done) {
    return Drive([&] {
      In(kClient, [&] {
        clock_->Advance(pt::EventSessionJobInterval(pt::GetEventSession()));
        conn::RunScheduler(on::remote_calls::GetFrameworkCore(), -1, 0);
      });
      return done();
    });
  }

  bool refuse_ = false;
};

TEST_F(OnlineEventSessionLoopbackTest, ADroppedConnectionKeepsTheBatchForTheNextOne) {
  In(kClient, [&] {
    PlantU32(kName, 0);
    ASSERT_TRUE(pt::StartEventReporting(kName));
    PlantU32(pt::GetEventSession() + kRetryIntervalOffset, 1000);
  });
  const uint32_t first = Post("score");
  const uint32_t second = Post("level");
  ASSERT_TRUE(Run([&] { return batches_.size() == 1; }));
  EXPECT_EQ(registered_, (std::vector<std::string>{"user:0009000000000001"}));
  EXPECT_EQ(batches_[0], (std::vector<std::string>{"score", "level"}));
  EXPECT_EQ(login_address_, "127.0.0.1");
  // The serving side drops the connection while it holds the batch.
  In(kServer, [&] {
    const uint32_t result = Allocate(12);
    cm::SendConnectionDisconnect(result, server_connection_, NewCompletion(), 0, 0, Allocate(4),
                                 5000);
  });
  ASSERT_TRUE(Run([&] { return ReadU32(Session() + kLastResultOffset) == 0x80010004u; }));
  EXPECT_EQ(ReadU32(first + kCallState), 1u);  // kept, not failed
  EXPECT_EQ(ReadU32(second + kCallState), 1u);
  EXPECT_EQ(ReadU32(Session() + kBatchCountOffset), 2u);
  // The next login gets a new connection; the batch goes out on it and is answered.
  ASSERT_NE(AddServerStream(3), 0u);
  const auto [client_end, server_end] = ConnectPair(3);
  ASSERT_NE(client_end, 0u);
  session_record_ = client_end;
  ASSERT_TRUE(Run([&] { return ReadU32(second + kCallState) != 1; }));
  ASSERT_EQ(batches_.size(), 2u);
  EXPECT_EQ(batches_[1], (std::vector<std::string>{"score", "level"}));
  for (const uint32_t call : {first, second}) {
    EXPECT_EQ(ReadU32(call + kCallState), 2u);
    EXPECT_EQ(ReadU32(call + kCallCode), 0x00010001u);
  }
  EXPECT_EQ(registered_.size(), 1u);  // the entry stayed registered
  EXPECT_EQ(ReadU32(Session() + kBatchCountOffset), 0u);
}

TEST_F(OnlineEventSessionLoopbackTest, ABatchRefusedOverTheConnectionFailsItsPostersAtOnce) {
  refuse_ = true;
  In(kClient, [&] {
    PlantU32(kName, 0);
    ASSERT_TRUE(pt::StartEventReporting(kName));
  });
  const uint32_t call = Post("score");
  ASSERT_TRUE(Run([&] { return ReadU32(call + kCallState) != 1; }));
  ASSERT_EQ(batches_.size(), 1u);
  EXPECT_EQ(ReadU32(call + kCallState), 3u);
  EXPECT_EQ(ReadU32(call + kCallCode), pt::kServerRefused);
  EXPECT_EQ(ReadU32(Session() + kLastResultOffset), pt::kServerRefused);
  EXPECT_EQ(ReadU32(Session() + kBatchCountOffset), 1u);  // kept for the next connection
}

}  // namespace
