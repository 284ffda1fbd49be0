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
#include "game/online_event_session_fixture.h"
#include "online/protocol_types/event_list_fields.h"
#include "online/protocol_types/event_report_client.h"
#include "online/protocol_types/event_report_service.h"
#include "online/protocol_types/event_session.h"
#include "online/remote_calls/client_tasks/client_tasks.h"
#include "online/strings/container_walks.h"
#include "online/strings/framework_string.h"

namespace end_to_end {
namespace {

namespace on = tavo::online;
namespace cp = tavo::online::client_proxies;
namespace pt = tavo::online::protocol_types;
namespace conn = tavo::online::connections;
namespace rc = tavo::online::remote_calls;

// Sizes: the service's endpoint (68) and a call context (72).
inline constexpr uint32_t kEventServiceSize = 68, kEventCallSize = 72;

class OnlineEndToEndEventsTest : public EventSessionDoubles<OnlineEndToEndTest> {
 protected:
  void SetUp() override {
    EventSessionDoubles<OnlineEndToEndTest>::SetUp();
    if (HasFatalFailure()) return;
    InstallEventSessionDoubles();
    looked_up_address_ = kLoopback;
    pt::SetConfigurationText(pt::kEventServerKey, "udp://port=3074;host=events.test;lookupid=7");
    session_record_ = client_connection_;
    attach_ = &Attach;
    // The serving side: the event-report service's endpoint with the case's operations 3 to 5
    // (slots 25 to 27).
    In(kServer, [&] {
      events_ = Allocate(kEventServiceSize);
      pt::ConstructEventReportService(events_, pt::kEventReportProtocolId);
      events_table_ = Allocate(4 * pt::kEventReportServiceSlotCount);
      for (uint32_t slot = 0; slot < pt::kEventReportServiceSlotCount; ++slot)
        PlantU32(events_table_ + 4 * slot, ReadU32(ReadU32(events_) + 4 * slot));
      PlantU32(events_table_ + 4 * 25, SessionDouble(3));
      PlantU32(events_table_ + 4 * 26, SessionDouble(4));
      PlantU32(events_table_ + 4 * 27, SessionDouble(5));
      PlantU32(events_, events_table_);
      name_word_ = Allocate(4);
      name_chars_ = Allocate(64);
    });
    ASSERT_TRUE(Serve(events_));
    RegisterDouble<void(uint32_t, uint32_t, uint32_t, uint32_t)>(
        SessionDouble(3), [this](uint32_t, uint32_t user, uint32_t number, uint32_t) {
          registered_.push_back(StringText(user + 8));
          PlantU32(number, 77);
        });
    RegisterDouble<void(uint32_t, uint32_t)>(SessionDouble(4), [this](uint32_t, uint32_t list) {
      for (const char* name : {"level", "score"}) {
        PlantString(name_chars_, name);
        PlantU32(name_word_, 0);
        on::strings::StringFromCString(name_word_, name_chars_);
        pt::AppendStringToList(list, name_word_);
        on::strings::StringDestroy(name_word_);
      }
    });
    RegisterDouble<void(uint32_t, uint32_t)>(SessionDouble(5), [this](uint32_t, uint32_t list) {
      std::vector<std::string> names;
      on::strings::FindNodeInList(list, [&](uint32_t node) {
        names.push_back(StringText(node + on::strings::kListElement + 8));
        return false;
      });
      batches_.push_back(names);
    });
  }

  void TearDown() override {
    In(kClient, [&] {
      pt::DiscardEventSession();
      for (const uint32_t call : event_calls_) conn::DeleteCallContext(call, 0);
    });
    event_calls_.clear();
    In(kServer, [&] {
      if (events_ == 0) return;
      cp::RemoveHostEndpoint(sides_[kServer].host, events_);
      PlantU32(events_, cp::PeerProtocolClientTable());
      cp::DestroyPeerProtocolClient(events_);
    });
    events_ = 0;
    EventSessionDoubles<OnlineEndToEndTest>::TearDown();
  }

  // The session's proxy sends on the login's connection and belongs to the client's host.
  static uint32_t Attach(EventSessionDoubles* self, uint32_t client, uint32_t record) {
    static_cast<OnlineEndToEndEventsTest*>(self)->BindToPair(pt::EventReportClientProxy(client),
                                                            record);
    return 1;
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

  uint32_t Session() {
    uint32_t session = 0;
    In(kClient, [&] { session = pt::GetEventSession(); });
    return session;
  }

  // An event of `name` (value "1") posted for the default user with a call of its own.
  uint32_t Post(const std::string& name) {
    uint32_t call = 0;
    In(kClient, [&] {
      call = Allocate(kEventCallSize);
      conn::ConstructCallContext(call);
      event_calls_.push_back(call);
      const uint32_t name_word = Allocate(4);
      const uint32_t value_word = Allocate(4);
      const uint32_t chars = Allocate(64);
      PlantString(chars, name);
      on::strings::StringFromCString(name_word, chars);
      PlantString(chars, "1");
      on::strings::StringFromCString(value_word, chars);
      EXPECT_TRUE(pt::PostEventWithCall(pt::GetEventSession(), call, name_word, value_word,
                                        pt::kDefaultUserKey));
      on::strings::StringDestroy(name_word);
      on::strings::StringDestroy(value_word);
    });
    return call;
  }

  uint32_t events_ = 0;
  uint32_t events_table_ = 0;
  uint32_t name_word_ = 0;
  uint32_t name_chars_ = 0;
  std::vector<std::string> registered_;
  std::vector<std::vector<std::string>> batches_;
  std::vector<uint32_t> event_calls_;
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
  bool started = false;
  In(kClient, [&] {
    started = rc::StartMethod26Task(facade_, caller, Text("in"), Text("req"), 26, Text("arg"),
                                    Holder(0x2601), word);
  });
  ASSERT_TRUE(started);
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
