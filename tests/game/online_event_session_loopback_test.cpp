// The event session end to end: two framework instances on the loopback transport, the serving
// one with a test implementation of the event-report service, the other running the session
// (its server session's login hands it the pair's connection). Events posted before the session
// runs are delivered once their user is registered; the serving side's connection dropped while
// it holds a batch keeps the batch, which goes out again on the next connection.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_event_session_fixture.h"
#include "game/online_loopback_pair.h"
#include "online/client_proxies/protocol_endpoints.h"
#include "online/client_proxies/protocol_host_tables.h"
#include "online/connection_manager/connection_timeouts.h"
#include "online/protocol_types/event_list_fields.h"
#include "online/protocol_types/event_report_client.h"
#include "online/protocol_types/event_report_service.h"
#include "online/protocol_types/event_session.h"
#include "online/remote_calls/singleton_access.h"
#include "online/strings/container_walks.h"
#include "online/strings/framework_string.h"

namespace {

namespace on = tavo::online;
namespace cp = tavo::online::client_proxies;
namespace cm = tavo::online::connection_manager;
namespace pt = tavo::online::protocol_types;
namespace conn = tavo::online::connections;

constexpr uint32_t kServiceSize = 68;
constexpr uint32_t kCallSize = 72;
constexpr uint32_t kCallState = 12;
constexpr uint32_t kCallCode = 36;
constexpr uint32_t kRetryIntervalOffset = 180;
constexpr uint32_t kDeferredReply = 8;  // the incoming call's byte: its reply is not sent

class OnlineEventSessionLoopbackTest : public EventSessionDoubles<OnlineLoopbackPairTest> {
 protected:
  void SetUp() override {
    OnlineLoopbackPairTest::SetUp();
    InstallEventSessionDoubles();
    looked_up_address_ = kLoopback;
    pt::SetConfigurationText(pt::kEventServerKey, "udp://port=3074;host=events.test;lookupid=7");
    ASSERT_NE(ConnectPair().first, 0u);
    session_record_ = client_connection_;
    attach_ = &Attach;
    // The serving side: the service's endpoint with the case's operations 3 to 5.
    In(kServer, [&] {
      service_ = Allocate(kServiceSize);
      pt::ConstructEventReportService(service_, pt::kEventReportProtocolId);
      service_table_ = Allocate(4 * pt::kEventReportServiceSlotCount);
      PlantTable(service_table_, ReadU32(service_), pt::kEventReportServiceSlotCount);
      PlantU32(service_table_ + 4 * 25, SessionDouble(3));
      PlantU32(service_table_ + 4 * 26, SessionDouble(4));
      PlantU32(service_table_ + 4 * 27, SessionDouble(5));
      PlantU32(service_, service_table_);
      name_word_ = Allocate(4);
      name_chars_ = Allocate(64);
    });
    ASSERT_TRUE(Serve(service_));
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
    RegisterDouble<void(uint32_t, uint32_t)>(SessionDouble(5), [this](uint32_t service,
                                                                      uint32_t list) {
      std::vector<std::string> names;
      on::strings::FindNodeInList(list, [&](uint32_t node) {
        names.push_back(StringText(node + on::strings::kListElement + 8));
        return false;
      });
      batches_.push_back(names);
      if (refuse_) {
        // Refused: the outcome the reply carries.
        const uint32_t result = Allocate(12);
        PlantU32(result, pt::kServerRefused);
        cp::RecordDispatchError(service, result);
      } else if (batches_.size() == 1) {
        // The first batch is held without an answer: its connection is dropped under it.
        PlantU8(cp::CurrentIncomingCall(service) + kDeferredReply, 1);
      }
    });
  }

  void TearDown() override {
    In(kClient, [&] {
      pt::DiscardEventSession();
      for (const uint32_t call : calls_) conn::DeleteCallContext(call, 0);
    });
    In(kServer, [&] {
      cp::RemoveHostEndpoint(sides_[kServer].host, service_);
      PlantU32(service_, cp::PeerProtocolClientTable());
      cp::DestroyPeerProtocolClient(service_);
    });
    OnlineLoopbackPairTest::TearDown();
  }

  void PlantTable(uint32_t table, uint32_t source, uint32_t slots) {
    for (uint32_t slot = 0; slot < slots; ++slot) PlantU32(table + 4 * slot, ReadU32(source + 4 * slot));
  }

  // The session's proxy sends on the login's connection and belongs to the client's host.
  static uint32_t Attach(EventSessionDoubles* self, uint32_t client, uint32_t record) {
    static_cast<OnlineEventSessionLoopbackTest*>(self)->BindToPair(
        pt::EventReportClientProxy(client), record);
    return 1;
  }

  uint32_t Session() {
    uint32_t session = 0;
    In(kClient, [&] { session = pt::GetEventSession(); });
    return session;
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

  uint32_t Post(const std::string& name) {
    uint32_t call = 0;
    In(kClient, [&] {
      call = Allocate(kCallSize);
      conn::ConstructCallContext(call);
      calls_.push_back(call);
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

  bool refuse_ = false;
  uint32_t service_ = 0;
  uint32_t service_table_ = 0;
  uint32_t name_word_ = 0;
  uint32_t name_chars_ = 0;
  std::vector<std::string> registered_;
  std::vector<std::vector<std::string>> batches_;
  std::vector<uint32_t> calls_;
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
