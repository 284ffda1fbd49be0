// The event session's posting, registration, batches and delivery on the driven clock, against a
// serving test implementation of the event-report service reached by local delivery through the
// framework's protocol host (the server session's attach points the client's proxy at it): events
// held until their user is registered, the queue and name limits, a batch the server refuses, a
// batch whose delivery fails and is sent again after reconnecting, and the shut-down.
#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <vdkruntime/guest_thread_scope.h>

#include "game/online_event_session_fixture.h"
#include "online/client_proxies/endpoints/protocol_endpoints.h"
#include "online/client_proxies/hosts/protocol_host_tables.h"
#include "online/connections/calls/call_context.h"
#include "online/core_runtime/locks/framework_lock.h"
#include "online/protocol_types/event_reports/event_list_fields.h"
#include "online/protocol_types/event_reports/event_records.h"
#include "online/protocol_types/event_reports/event_report_client.h"
#include "online/protocol_types/event_reports/event_report_service.h"
#include "online/strings/containers/container_walks.h"
#include "online/strings/text/framework_string.h"

namespace {

namespace on = tavo::online;
namespace cp = tavo::online::client_proxies;
namespace pt = tavo::online::protocol_types;
namespace conn = tavo::online::connections;

constexpr uint32_t kHost = 0x82820000;          // the serving side's protocol host (88 bytes)
constexpr uint32_t kService = 0x82820100;       // the serving endpoint (68 bytes)
constexpr uint32_t kServiceTable = 0x82820200;  // its class: the service's, slots 25 to 27 doubles
constexpr uint32_t kFailure = 0x82820400;       // a FrameworkResult the server answers with
constexpr uint32_t kCallStateOffset = 12;
constexpr uint32_t kCallResultOffset = 36;

struct ReportedEvent {
  uint32_t kind;
  std::string name;
  std::string value;
  std::string extra;
};

class OnlineEventSessionDeliveryTest : public OnlineEventSessionFixture {
 protected:
  void SetUp() override {
    OnlineEventSessionFixture::SetUp();
    pt::SetConfigurationText(pt::kEventServerKey, "udp://port=3074;host=events.test;lookupid=7");
    cp::ConstructFrameworkProtocolHost(kHost, 0);
    pt::ConstructEventReportService(kService, pt::kEventReportProtocolId);
    PlantTableCopy(kServiceTable, ReadU32(kService), pt::kEventReportServiceSlotCount);
    PlantU32(kServiceTable + 4 * 25, DoubleAddress(23));
    PlantU32(kServiceTable + 4 * 26, DoubleAddress(24));
    PlantU32(kServiceTable + 4 * 27, DoubleAddress(25));
    PlantU32(kService, kServiceTable);
    ASSERT_TRUE(cp::AddHostEndpoint(kHost, kService));
    attach_ = &AttachToHost;
    // RegisterUser: the user number given, the record kept.
    RegisterDouble<void(uint32_t, uint32_t, uint32_t, uint32_t)>(
        DoubleAddress(23), [this](uint32_t service, uint32_t user, uint32_t number, uint32_t) {
          registered_.push_back(StringText(user + 8));
          registered_machine_ = StringText(user + 12);
          registered_address_ = ReadU32(user + 4);
          PlantU32(number, user_number_);
          Answer(service, register_answer_);
        });
    // GetAcceptedNames: the names the case gives.
    RegisterDouble<void(uint32_t, uint32_t)>(DoubleAddress(24), [this](uint32_t, uint32_t list) {
      for (const std::string& name : accepted_) {
        PlantString(kTexts + 0x100, name);
        PlantU32(kTexts + 0x180, 0);
        on::strings::StringFromCString(kTexts + 0x180, kTexts + 0x100);
        pt::AppendStringToList(list, kTexts + 0x180);
        on::strings::StringDestroy(kTexts + 0x180);
      }
    });
    // ReportEvents: the events recorded, answered as the case says.
    RegisterDouble<void(uint32_t, uint32_t)>(DoubleAddress(25), [this](uint32_t service,
                                                                       uint32_t list) {
      std::vector<ReportedEvent> batch;
      on::strings::FindNodeInList(list, [&](uint32_t node) {
        const uint32_t event = node + on::strings::kListElement;
        batch.push_back({ReadU32(event + 4), StringText(event + 8), StringText(event + 12),
                         StringText(event + 20)});
        return false;
      });
      batches_.push_back(batch);
      Answer(service, report_answer_);
    });
  }

  void TearDown() override {
    pt::DiscardEventSession();
    cp::DestroyFrameworkProtocolHost(kHost);
    OnlineEventSessionFixture::TearDown();
  }

  // The server's answer: success, or the code as the incoming call's outcome.
  void Answer(uint32_t service, uint32_t code) {
    if (code == 0) return;
    PlantU32(kFailure, code);
    PlantU32(kFailure + 4, 0);
    PlantU32(kFailure + 8, 0);
    cp::RecordDispatchError(service, kFailure);
  }

  // The client's proxy delivered locally to the serving host.
  static uint32_t AttachToHost(EventSessionDoubles*, uint32_t client, uint32_t) {
    const uint32_t proxy = pt::EventReportClientProxy(client);
    cp::SetHost(proxy, kHost);
    cp::SetExplicitTarget(proxy, 0, 0);
    return 1;
  }

  // Started and driven to the running state (lookup, login, address, client, accepted names).
  void StartRunning() {
    ASSERT_TRUE(Start());
    for (int step = 0; step < 6; ++step)
      Tick(step == 0 ? 0 : 250);
    ASSERT_EQ(State(), 7u);
  }

  uint32_t NewCall() { return NewContext(); }
  uint32_t CallState(uint32_t call) { return ReadU32(call + kCallStateOffset); }
  uint32_t CallCode(uint32_t call) { return ReadU32(call + kCallResultOffset); }

  // A FrameworkString word at `word` holding the text (its characters planted at `chars`).
  void Text(uint32_t word, uint32_t chars, const std::string& text) {
    PlantString(chars, text);
    PlantU32(word, 0);
    on::strings::StringFromCString(word, chars);
  }

  // Posted for the default user; the session keeps copies of the two texts.
  bool Post(uint32_t call, const std::string& name, const std::string& value = "v",
            uint32_t tag = pt::kDefaultUserKey) {
    constexpr uint32_t kNameWord = 0x82830000;
    constexpr uint32_t kValueWord = 0x82830004;
    Text(kNameWord, 0x82830100, name);
    Text(kValueWord, 0x82832000, value);
    const bool posted =
        pt::PostEventWithCall(Session(), call, kNameWord, kValueWord, tag);
    on::strings::StringDestroy(kNameWord);
    on::strings::StringDestroy(kValueWord);
    return posted;
  }

  std::vector<std::string> accepted_{"level", "score"};
  std::vector<std::string> registered_;
  std::string registered_machine_;
  uint32_t registered_address_ = 0;
  uint32_t user_number_ = 77;
  uint32_t register_answer_ = 0;
  uint32_t report_answer_ = 0;
  std::vector<std::vector<ReportedEvent>> batches_;
};

TEST_F(OnlineEventSessionDeliveryTest, EventsWaitForTheirUsersRegistrationAndAreThenDelivered) {
  StartRunning();
  const uint32_t first = NewCall();
  const uint32_t second = NewCall();
  ASSERT_TRUE(Post(first, "score", "120"));
  ASSERT_TRUE(Post(second, "level", "3"));
  EXPECT_EQ(CallState(first), 1u);
  Tick(250);  // the entry of the default user (user 0) is made; the events stay queued
  EXPECT_EQ(ReadU32(Session() + kPendingCountOffset), 2u);
  EXPECT_TRUE(registered_.empty());
  Tick(250);  // the entry has a client: its registration is to start
  EXPECT_TRUE(registered_.empty());
  EXPECT_TRUE(batches_.empty());
  Tick(250);  // the registration runs (and is answered at once)
  ASSERT_EQ(registered_, (std::vector<std::string>{"user:0009000000000001"}));
  EXPECT_EQ(registered_machine_, "FA0002000A000002");
  EXPECT_EQ(registered_address_, 0x0A000002u);
  EXPECT_TRUE(batches_.empty());
  EXPECT_EQ(CallState(first), 1u);
  Tick(250);  // registered: both events go out in one batch with the user number
  ASSERT_EQ(batches_.size(), 1u);
  ASSERT_EQ(batches_[0].size(), 2u);
  EXPECT_EQ(batches_[0][0].kind, 77u);
  EXPECT_EQ(batches_[0][0].name, "score");
  EXPECT_EQ(batches_[0][0].value, "120");
  EXPECT_EQ(batches_[0][0].extra, "");  // the id text has not changed since the registration
  EXPECT_EQ(batches_[0][1].name, "level");
  EXPECT_EQ(CallState(first), 2u);
  EXPECT_EQ(CallState(second), 2u);
  EXPECT_EQ(ReadU32(Session() + kPendingCountOffset), 0u);
  EXPECT_EQ(ReadU32(Session() + kBatchCountOffset), 0u);
  // A name the server does not accept is dropped at once and its poster told success.
  const uint32_t dropped = NewCall();
  EXPECT_TRUE(Post(dropped, "unknown"));
  EXPECT_EQ(CallState(dropped), 2u);
  EXPECT_EQ(ReadU32(Session() + kPendingCountOffset), 0u);
  for (const uint32_t call : {first, second, dropped})
    conn::DeleteCallContext(call, 1);
}

TEST_F(OnlineEventSessionDeliveryTest, TheQueueHoldsAHundredEventsAndNamesAHundredCharacters) {
  // Before the start nothing is taken and the call is not touched.
  const uint32_t early = NewCall();
  EXPECT_FALSE(Post(early, "score"));
  EXPECT_EQ(CallState(early), 0u);
  ASSERT_TRUE(Start());
  std::vector<uint32_t> calls;
  for (int i = 0; i < 100; ++i) {
    calls.push_back(NewCall());
    ASSERT_TRUE(Post(calls.back(), "score")) << i;
    EXPECT_EQ(CallState(calls.back()), 1u);
  }
  const uint32_t refused = NewCall();
  EXPECT_FALSE(Post(refused, "score"));
  EXPECT_EQ(CallState(refused), 3u);
  EXPECT_EQ(ReadU32(Session() + kPendingCountOffset), 100u);
  // Too long a name or value is refused (its call failed) before the queue is looked at.
  const uint32_t long_name = NewCall();
  EXPECT_FALSE(Post(long_name, std::string(101, 'n')));
  EXPECT_EQ(CallState(long_name), 3u);
  const uint32_t long_value = NewCall();
  EXPECT_FALSE(Post(long_value, "score", std::string(1001, 'v')));
  EXPECT_EQ(CallState(long_value), 3u);
  // The shut-down fails every queued event's call with 0x800D0003.
  pt::DiscardEventSession();
  for (const uint32_t call : calls) {
    ASSERT_EQ(CallState(call), 3u);
    EXPECT_EQ(CallCode(call), pt::kSessionShutDown);
  }
  for (const uint32_t call : calls)
    conn::DeleteCallContext(call, 1);
  for (const uint32_t call : {early, refused, long_name, long_value})
    conn::DeleteCallContext(call, 1);
}

TEST_F(OnlineEventSessionDeliveryTest, ANameOfAHundredCharactersIsTaken) {
  ASSERT_TRUE(Start());
  const uint32_t call = NewCall();
  EXPECT_TRUE(Post(call, std::string(100, 'n'), std::string(1000, 'v')));
  EXPECT_EQ(CallState(call), 1u);
  ASSERT_TRUE(pt::SetMaxValueLength(Session(), 5000));
  const uint32_t longer = NewCall();
  EXPECT_TRUE(Post(longer, "score", std::string(5000, 'v')));
  EXPECT_EQ(CallState(longer), 1u);
  pt::DiscardEventSession();
  conn::DeleteCallContext(call, 1);
  conn::DeleteCallContext(longer, 1);
}

TEST_F(OnlineEventSessionDeliveryTest, ABatchTheServerRefusesFailsItsPostersAtOnce) {
  StartRunning();
  const uint32_t call = NewCall();
  ASSERT_TRUE(Post(call, "score", "1"));
  report_answer_ = pt::kServerRefused;
  for (int i = 0; i < 4; ++i)
    Tick(250);
  ASSERT_EQ(batches_.size(), 1u);
  EXPECT_EQ(CallState(call), 3u);
  EXPECT_EQ(CallCode(call), pt::kServerRefused);
  // The events stay in the batch, the session resets: the entries go with that result.
  EXPECT_EQ(ReadU32(Session() + kBatchCountOffset), 1u);
  EXPECT_EQ(State(), 8u);
  EXPECT_EQ(ReadU32(Session() + kLastResultOffset), pt::kServerRefused);
  Tick(250);
  EXPECT_EQ(State(), 9u);
  EXPECT_EQ(pt::GetDefaultEntryKey(), pt::kDefaultUserKey);
  EXPECT_EQ(ReadU32(Session() + 68 + 4), 0u);  // no entries
  conn::DeleteCallContext(call, 1);
}

TEST_F(OnlineEventSessionDeliveryTest, ABatchWhoseDeliveryFailsIsSentAgainAfterReconnecting) {
  StartRunning();
  const uint32_t call = NewCall();
  ASSERT_TRUE(Post(call, "score", "1"));
  report_answer_ = 0x80010004;  // the connection lost under the batch
  for (int i = 0; i < 4; ++i)
    Tick(250);
  ASSERT_EQ(batches_.size(), 1u);
  EXPECT_EQ(CallState(call), 1u);  // not told: the batch is kept
  EXPECT_EQ(ReadU32(Session() + kBatchCountOffset), 1u);
  EXPECT_EQ(State(), 8u);
  report_answer_ = 0;
  Tick(250);  // 8 -> 9: the entries stay (registered), without their client
  Tick(250);  // 9 -> 1, the retry interval
  EXPECT_EQ(State(), 1u);
  Tick(60000);  // the lookup again, then the login, the address, the client, the names, the send
  for (int i = 0; i < 6; ++i)
    Tick(250);
  ASSERT_EQ(batches_.size(), 2u);
  ASSERT_EQ(batches_[1].size(), 1u);
  EXPECT_EQ(batches_[1][0].name, "score");
  EXPECT_EQ(CallState(call), 2u);
  EXPECT_EQ(ReadU32(Session() + kBatchCountOffset), 0u);
  EXPECT_EQ(registered_.size(), 1u);  // registered once: the entry kept its state
  conn::DeleteCallContext(call, 1);
}

TEST_F(OnlineEventSessionDeliveryTest, TheShutDownFailsQueuedAndBatchedEvents) {
  StartRunning();
  const uint32_t batched = NewCall();
  ASSERT_TRUE(Post(batched, "score", "1"));
  for (int i = 0; i < 3; ++i)
    Tick(250);  // registered
  connect_status_ = 3;  // the server's address no longer connected: the batch is filled, not sent
  Tick(250);
  EXPECT_EQ(ReadU32(Session() + kBatchCountOffset), 1u);
  EXPECT_TRUE(batches_.empty());
  EXPECT_EQ(State(), 8u);
  const uint32_t queued = NewCall();
  ASSERT_TRUE(Post(queued, "level", "2"));
  pt::DiscardEventSession();
  for (const uint32_t call : {batched, queued}) {
    EXPECT_EQ(CallState(call), 3u);
    EXPECT_EQ(CallCode(call), pt::kSessionShutDown);
    conn::DeleteCallContext(call, 1);
  }
}

TEST_F(OnlineEventSessionDeliveryTest, ANinthUserGetsNoEntryAndBatchesHoldFiveEvents) {
  StartRunning();
  // Nine users' events: the ninth user's entry cannot be made.
  std::vector<uint32_t> calls;
  for (uint32_t user = 10; user < 19; ++user) {
    calls.push_back(NewCall());
    ASSERT_TRUE(Post(calls.back(), "score", "1", user));
  }
  Tick(250);
  EXPECT_EQ(ReadU32(Session() + 68 + 4), 8u);  // eight entries
  EXPECT_EQ(CallState(calls[8]), 3u);
  EXPECT_EQ(CallCode(calls[8]), pt::kNoEntryForUser);
  for (int i = 0; i < 3; ++i)
    Tick(250);  // every entry registered, then the first batch
  ASSERT_EQ(registered_.size(), 8u);
  EXPECT_EQ(registered_[0], "machine:FA0002000A000002:10");  // not a console user index
  ASSERT_EQ(batches_.size(), 1u);
  EXPECT_EQ(batches_[0].size(), 5u);
  Tick(250);
  ASSERT_EQ(batches_.size(), 2u);
  EXPECT_EQ(batches_[1].size(), 3u);
  for (uint32_t i = 0; i < 8; ++i)
    EXPECT_EQ(CallState(calls[i]), 2u) << i;
  for (const uint32_t call : calls)
    conn::DeleteCallContext(call, 1);
}

TEST_F(OnlineEventSessionDeliveryTest, ARegistrationTheServerRefusesClosesTheSession) {
  StartRunning();
  register_answer_ = pt::kServerRefused;
  const uint32_t call = NewCall();
  ASSERT_TRUE(Post(call, "score", "1"));
  for (int i = 0; i < 4; ++i)
    Tick(250);  // the entry made, its registration started and refused (state 5)
  EXPECT_EQ(State(), 7u);
  Tick(250);  // the refused entry closes the session
  EXPECT_EQ(State(), 8u);
  EXPECT_EQ(ReadU8(Session() + kPausedOffset + 1), 1u);
  // A closed session takes events and drops them.
  const uint32_t dropped = NewCall();
  EXPECT_TRUE(Post(dropped, "score", "2"));
  EXPECT_EQ(CallState(dropped), 2u);
  EXPECT_TRUE(batches_.empty());
  pt::DiscardEventSession();
  EXPECT_EQ(CallCode(call), pt::kSessionShutDown);
  conn::DeleteCallContext(call, 1);
  conn::DeleteCallContext(dropped, 1);
}

TEST_F(OnlineEventSessionDeliveryTest, TheAcceptedNamesAreTheServersWithoutRepeats) {
  accepted_ = {"score", "level", "score"};
  StartRunning();
  const uint32_t names = Session() + 104;  // the accepted names' set
  EXPECT_EQ(ReadU32(names + 4), 2u);
  EXPECT_EQ(ReadU32(Session() + 112 + 4), 0u);  // the offered names emptied
  // No names at all: the session closes.
  pt::DiscardEventSession();
  accepted_.clear();
  ASSERT_TRUE(Start());
  for (int step = 0; step < 6; ++step)
    Tick(step == 0 ? 0 : 250);
  EXPECT_EQ(State(), 8u);
  EXPECT_EQ(ReadU8(Session() + kPausedOffset + 1), 1u);
}

TEST_F(OnlineEventSessionDeliveryTest, ABatchWaitsForItsLeastSizeAndCarriesAChangedIdOnce) {
  ASSERT_TRUE(pt::ConfigureEventSession(Session(), 250, 100, 3, 5));
  StartRunning();
  std::vector<uint32_t> calls;
  const auto post = [&](const char* name) {
    calls.push_back(NewCall());
    ASSERT_TRUE(Post(calls.back(), name, "1"));
  };
  post("score");
  post("score");
  for (int i = 0; i < 5; ++i)
    Tick(250);  // two events are fewer than three: not even their user's entry is made
  EXPECT_TRUE(registered_.empty());
  EXPECT_TRUE(batches_.empty());
  post("level");
  for (int i = 0; i < 4; ++i)
    Tick(250);  // the entry, its registration, then the batch of three
  ASSERT_EQ(batches_.size(), 1u);
  ASSERT_EQ(batches_[0].size(), 3u);
  EXPECT_EQ(batches_[0][0].extra, "");
  // The user's id changes: the next event batched carries the new text, the ones after none.
  user_ids_[0] = 0x0009000000000099ull;
  post("score");
  post("score");
  post("level");
  Tick(250);
  ASSERT_EQ(batches_.size(), 2u);
  ASSERT_EQ(batches_[1].size(), 3u);
  EXPECT_EQ(batches_[1][0].extra, "user:0009000000000099");
  EXPECT_EQ(batches_[1][1].extra, "");
  EXPECT_EQ(batches_[1][2].extra, "");
  for (const uint32_t call : calls) {
    EXPECT_EQ(CallState(call), 2u);
    conn::DeleteCallContext(call, 1);
  }
}

TEST_F(OnlineEventSessionDeliveryTest, APausedSessionSendsNothingUntilResumed) {
  StartRunning();
  pt::PauseEventSending(Session());
  const uint32_t call = NewCall();
  ASSERT_TRUE(Post(call, "score", "1"));
  for (int i = 0; i < 5; ++i)
    Tick(250);
  EXPECT_TRUE(batches_.empty());
  EXPECT_EQ(ReadU32(Session() + kPendingCountOffset), 1u);
  pt::ResumeEventSending(Session());
  for (int i = 0; i < 4; ++i)
    Tick(250);
  ASSERT_EQ(batches_.size(), 1u);
  EXPECT_EQ(CallState(call), 2u);
  conn::DeleteCallContext(call, 1);
}

TEST_F(OnlineEventSessionDeliveryTest, APosterReadsTheAcceptedNamesUnderTheSessionsLock) {
  StartRunning();
  constexpr uint32_t kLockOffset = 76;  // the session's lock object; word 0 its critical section
  constexpr uint32_t kNameWord = 0x82830000;
  constexpr uint32_t kValueWord = 0x82830004;
  const uint32_t session = Session();
  const uint32_t call = NewCall();
  Text(kNameWord, 0x82830100, "score");
  Text(kValueWord, 0x82832000, "1");
  const uint32_t section = ReadU32(session + kLockOffset);
  on::core_runtime::FrameworkLock(session + kLockOffset);  // as the job's thread closing it
  std::atomic<bool> done{false};
  std::atomic<bool> posted{false};
  std::thread poster([&] {
    vdk::runtime::GuestThreadScope guest;
    posted.store(pt::PostEventWithCall(session, call, kNameWord, kValueWord,
                                       pt::kDefaultUserKey));
    done.store(true);
  });
  // The critical section's lock count rises above 0 once the poster waits for it.
  const auto waiting = [&] {
    return static_cast<int32_t>(ReadU32(section + 16)) > 0;
  };
  while (!done.load() && !waiting())
    std::this_thread::yield();
  const bool waited = !done.load();
  pt::CloseEventSession(session);  // the accepted names emptied while the poster waits
  on::core_runtime::FrameworkUnlock(session + kLockOffset);
  poster.join();
  EXPECT_TRUE(waited);
  EXPECT_TRUE(posted.load());  // a closed session drops the event as delivered
  EXPECT_EQ(CallState(call), 2u);
  EXPECT_EQ(ReadU32(session + kPendingCountOffset), 0u);
  on::strings::StringDestroy(kNameWord);
  on::strings::StringDestroy(kValueWord);
  conn::DeleteCallContext(call, 1);
}

TEST_F(OnlineEventSessionDeliveryTest, AFailedRegistrationIsTriedAgainOnTheNextConnection) {
  StartRunning();
  register_answer_ = 0x80010004;  // not a refusal: the entry fails and the session reconnects
  const uint32_t call = NewCall();
  ASSERT_TRUE(Post(call, "score", "1"));
  for (int i = 0; i < 4; ++i)
    Tick(250);  // the entry made, given its client, its registration started and failed
  ASSERT_EQ(registered_.size(), 1u);
  Tick(250);  // an entry whose registration failed resets the session
  EXPECT_EQ(State(), 8u);
  register_answer_ = 0;
  Tick(250);  // 8 -> 9: the entry stays, without its client
  Tick(250);  // 9 -> 1
  ASSERT_EQ(State(), 1u);
  Tick(60000);
  // Lookup, login, address, client, names: the entry gets the new client back, registers again
  // and the event goes out.
  for (int i = 0; i < 10; ++i)
    Tick(250);
  EXPECT_EQ(registered_.size(), 2u);
  ASSERT_EQ(batches_.size(), 1u);
  EXPECT_EQ(batches_[0][0].name, "score");
  EXPECT_EQ(CallState(call), 2u);
  conn::DeleteCallContext(call, 1);
}

TEST_F(OnlineEventSessionDeliveryTest, ARefusedBatchKeepsItsEventsWithoutTheirCalls) {
  constexpr uint32_t kBatchOffset = 128;
  constexpr uint32_t kCallIdOffset = 24;  // of a queued event
  StartRunning();
  const uint32_t call = NewCall();
  ASSERT_TRUE(Post(call, "score", "1"));
  report_answer_ = pt::kServerRefused;
  for (int i = 0; i < 4; ++i)
    Tick(250);
  ASSERT_EQ(CallState(call), 3u);
  std::vector<uint32_t> call_ids;
  on::strings::FindNodeInList(Session() + kBatchOffset, [&](uint32_t node) {
    call_ids.push_back(ReadU32(ReadU32(node + on::strings::kListElement) + kCallIdOffset));
    return false;
  });
  // Told once: the kept event no longer names its poster's call.
  EXPECT_EQ(call_ids, (std::vector<uint32_t>{0}));
  conn::DeleteCallContext(call, 1);
}

TEST_F(OnlineEventSessionDeliveryTest, APostWithACallAlreadyRunningLeavesTheCallAlone) {
  StartRunning();
  const uint32_t busy = NewCall();
  ASSERT_TRUE(conn::BeginCall(busy));  // another request's call, waiting for its own reply
  const uint32_t id = ReadU32(busy + 48);  // its call id
  EXPECT_FALSE(Post(busy, "score", "1"));
  EXPECT_FALSE(Post(busy, "unknown", "1"));  // a name that would be dropped
  EXPECT_EQ(ReadU32(Session() + kPendingCountOffset), 0u);
  for (int i = 0; i < 4; ++i)
    Tick(250);
  EXPECT_TRUE(batches_.empty());
  EXPECT_EQ(CallState(busy), 1u);
  EXPECT_EQ(ReadU32(busy + 48), id);
  conn::DeleteCallContext(busy, 1);
}

TEST_F(OnlineEventSessionDeliveryTest, TextsOutsideGuestMemoryAreRefused) {
  StartRunning();
  constexpr uint32_t kNameWord = 0x82830000;
  constexpr uint32_t kValueWord = 0x82830004;
  constexpr uint32_t kOutside = 0x10;  // no guest memory there
  struct Case {
    const char* what;
    uint32_t name;         // the name's FrameworkString word
    uint32_t name_chars;   // planted in it (0: the word is not planted)
    uint32_t value_chars;  // planted in the value's word
  };
  Text(kValueWord, 0x82832000, "v");
  const uint32_t value_text = ReadU32(kValueWord);
  Text(kNameWord, 0x82830100, "score");
  const uint32_t name_text = ReadU32(kNameWord);
  for (const Case& c : {Case{"name characters outside", kNameWord, kOutside, value_text},
                        Case{"value characters outside", kNameWord, name_text, kOutside},
                        Case{"name word outside", kOutside, 0, value_text}}) {
    SCOPED_TRACE(c.what);
    if (c.name_chars != 0) PlantU32(kNameWord, c.name_chars);
    PlantU32(kValueWord, c.value_chars);
    const uint32_t call = NewCall();
    EXPECT_FALSE(pt::PostEventWithCall(Session(), call, c.name, kValueWord, pt::kDefaultUserKey));
    EXPECT_EQ(CallState(call), 3u);
    EXPECT_EQ(ReadU32(Session() + kPendingCountOffset), 0u);
    conn::DeleteCallContext(call, 1);
  }
  PlantU32(kNameWord, name_text);
  PlantU32(kValueWord, value_text);
  on::strings::StringDestroy(kNameWord);
  on::strings::StringDestroy(kValueWord);
}

}  // namespace
