// The event service end to end: the serving instance serves the event-report service (a test
// implementation: users registered, the name list answered, every batch recorded and answered)
// beside the thirty-method service; the client's event session logs in to it over the pair's
// connection (its server session's login hands it that connection) and delivers the events it
// was given while a client task of method 26 is served on the same connection.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_end_to_end_fixture.h"
#include "game/online_event_report_serving.h"
#include "game/online_event_session_fixture.h"
#include "online/protocol_types/event_session/event_session.h"

namespace end_to_end {
namespace {

namespace pt = tavo::online::protocol_types;

class OnlineEndToEndEventsTest
    : public EventReportServing<EventSessionDoubles<OnlineEndToEndTest>> {
 protected:
  void SetUp() override {
    EventReportServing<EventSessionDoubles<OnlineEndToEndTest>>::SetUp();
    if (HasFatalFailure()) return;
    InstallEventSessionDoubles();
    looked_up_address_ = kLoopback;
    pt::SetConfigurationText(pt::kEventServerKey, "udp://port=3074;host=events.test;lookupid=7");
    session_record_ = client_connection_;
    ASSERT_NO_FATAL_FAILURE(ServeEventReports());
  }
  void TearDown() override {
    StopServingEventReports();
    EventReportServing<EventSessionDoubles<OnlineEndToEndTest>>::TearDown();
  }

  // Run() with the framework clock moving on by the session's job interval each round, so its
  // job runs every round.
  bool RunEvents(const std::function<bool()>& done) {
    const auto rounds = on_each_round_;
    on_each_round_ = [&] {
      In(kClient,
         [&] { clock_->Advance(pt::EventSessionJobInterval(pt::GetEventSession())); });
      rounds();
    };
    const bool ended = Run(done);
    on_each_round_ = rounds;
    return ended;
  }
};

TEST_F(OnlineEndToEndEventsTest, TheEventsAreDeliveredToTheServingInstanceWhileATaskRuns) {
  In(kClient, [&] {
    PlantU32(kName, 0);
    ASSERT_TRUE(pt::StartEventReporting(kName));
  });
  const uint32_t first = Post("score");
  const uint32_t second = Post("level");
  service_.SetOut(26, {s30::U32(0xCAFE0026)});
  const uint32_t caller = Caller();
  const uint32_t word = Place(0);
  ASSERT_TRUE(StartTask26(caller, word));
  ASSERT_TRUE(RunEvents([&] {
    return Ended(caller) && ReadU32(first + kCallState) != kInProgress &&
           ReadU32(second + kCallState) != kInProgress;
  }));
  EXPECT_EQ(State(caller), kSucceeded);
  EXPECT_EQ(ReadU32(word), 0xCAFE0026u);
  EXPECT_EQ(registered_, (std::vector<std::string>{"user:0009000000000001"}));
  ASSERT_EQ(batches_.size(), 1u);
  EXPECT_EQ(batches_[0], (std::vector<std::string>{"score", "level"}));
  EXPECT_EQ(login_address_, "127.0.0.1");
  for (const uint32_t call : {first, second}) {
    EXPECT_EQ(ReadU32(call + kCallState), kSucceeded);
    EXPECT_EQ(ReadU32(call + kCallCode), 0x00010001u);
  }
  EXPECT_EQ(ReadU32(Session() + kBatchCountOffset), 0u);
  // Both services were reached on the pair's one connection.
  ASSERT_EQ(served_.size(), 1u);
  EXPECT_EQ(served_[0].connection, server_connection_);
  EXPECT_GE(ReceivedMessages(kServer, pt::kEventReportProtocolId), 1u);
}

}  // namespace
}  // namespace end_to_end
