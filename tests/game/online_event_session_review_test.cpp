// The event session's back-off ceiling, its restart waiting for a log-out that has not ended, and
// the user-id text of an entry for each sign-in case (with the default user's key it changes).
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_event_session_fixture.h"
#include "online/call_handlers/calls/call_state_operations.h"
#include "online/connections/calls/call_context.h"
#include "online/protocol_types/event_reports/event_records.h"
#include "online/protocol_types/event_session/event_session.h"
#include "online/strings/text/framework_string.h"

namespace {

namespace on = tavo::online;
namespace pt = tavo::online::protocol_types;

using OnlineEventSessionReviewTest = OnlineEventSessionFixture;

TEST_F(OnlineEventSessionReviewTest, TheBackOffDoublesOnlyBelowTheRetryInterval) {
  online_users_ = {2, 0, 0, 0};
  struct Case {
    uint32_t active;
    std::vector<uint32_t> intervals;
  };
  // Doubled while the doubled value is below 60000: 30000 doubles to 60000, which is not.
  for (const Case& c : {Case{30000, {30000, 30000, 30000}}, Case{20000, {40000, 40000, 40000}},
                        Case{29999, {59998, 59998, 59998}}}) {
    SCOPED_TRACE(c.active);
    pt::DiscardEventSession();
    pt::RemoveConfigurationText(pt::kEventServerKey);
    ASSERT_TRUE(pt::ConfigureEventSession(Session(), c.active, 100, 1, 5));
    ASSERT_TRUE(Start());
    std::vector<uint32_t> intervals;
    for (int step = 0; step < 3; ++step) {
      Tick(step == 0 ? 0 : pt::EventSessionJobInterval(Session()));
      intervals.push_back(pt::EventSessionJobInterval(Session()));
    }
    EXPECT_EQ(intervals, c.intervals);
    EXPECT_EQ(State(), 1u);
  }
}

TEST_F(OnlineEventSessionReviewTest, TheRestartWaitsForALogOutThatHasNotEnded) {
  // The log-out begins its call and leaves it running until the case ends it.
  uint32_t log_out_call = 0;
  PlantU32(kServerClass + 4 * pt::kServerSessionLogOutSlot, SessionDouble(7));
  RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t)>(
      SessionDouble(7), [&](uint32_t, uint32_t call, uint32_t) {
        log_out_call = call;
        return on::connections::BeginCall(call) ? 1u : 0u;
      });
  pt::SetEventLogOutLimitMs(0);  // a shut-down's log-out: one look, whatever the clock says
  pt::SetConfigurationText(pt::kEventServerKey, "udp://port=3074;host=events.test;lookupid=7");
  ASSERT_TRUE(Start());
  // Lookup, login, local address; the client cannot be attached (no attach answer): state 8.
  for (int step = 0; step < 5; ++step)
    Tick(step == 0 ? 0 : 250);
  ASSERT_EQ(State(), 8u);
  Tick(250);  // the reset logs out of the server: the call runs
  ASSERT_EQ(State(), 9u);
  ASSERT_NE(log_out_call, 0u);
  Tick(250);
  EXPECT_EQ(State(), 9u);
  Tick(60000);
  EXPECT_EQ(State(), 9u);
  on::call_handlers::MarkCallSucceededDefault(log_out_call);
  Tick(250);
  EXPECT_EQ(State(), 1u);
  EXPECT_EQ(pt::EventSessionJobInterval(Session()), 60000u);
}

TEST_F(OnlineEventSessionReviewTest, TheUserIdTextFollowsTheSignInStates) {
  constexpr uint32_t kAddressRecord = 0x82790000;  // a local address record (12 bytes)
  constexpr uint32_t kEntry = 0x82790100;          // an entry (32 bytes)
  constexpr uint32_t kOut = 0x82790200;            // a FrameworkString word
  constexpr uint32_t kNone = pt::kDefaultUserKey;
  pt::ConstructLocalAddressRecord(kAddressRecord);
  ASSERT_TRUE(pt::UpdateMachineIdText(kAddressRecord));  // "FA0002000A000002"
  struct Case {
    uint32_t key;
    std::array<uint32_t, 4> users;  // sign-in states: 0 out, 1 locally, 2 online
    uint32_t default_key;
    std::string text;
    uint32_t default_after;
  };
  const std::vector<Case> cases{
      {kNone, {0, 2, 0, 0}, 1, "user:0009000000000002", 1},
      {kNone, {1, 0, 2, 2}, kNone, "user:0009000000000003", 2},
      {kNone, {0, 2, 0, 0}, 0, "user:0009000000000002", 1},
      {kNone, {1, 1, 0, 0}, kNone, "machine:FA0002000A000002", kNone},
      {2, {0, 0, 1, 0}, kNone, "user:0009000000000003", kNone},
      {2, {2, 0, 0, 0}, 2, "machine:FA0002000A000002:2", kNone},
      {3, {0, 2, 0, 0}, 1, "machine:FA0002000A000002:3", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    online_users_ = c.users;
    pt::SetDefaultEntryKey(c.default_key);
    pt::ConstructSessionEntry(kEntry, c.key, kAddressRecord, 0, 0);
    PlantU32(kOut, 0);
    on::strings::StringInitEmpty(kOut);
    pt::FormatSignedInUserId(kEntry, kOut);
    EXPECT_EQ(StringText(kOut), c.text);
    EXPECT_EQ(pt::GetDefaultEntryKey(), c.default_after);
    on::strings::StringDestroy(kOut);
    pt::DeleteSessionEntry(kEntry, 0);
  }
  pt::DestroyLocalAddressRecord(kAddressRecord);
}

}  // namespace
