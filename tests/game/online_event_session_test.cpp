// The event session on the driven clock, with doubles of the console's sign-in and network
// queries and of the server-session object: the settings, the way through the first states (the
// sign-in wait, the configuration's back-off, lookup and login failures), the local address
// check, and the machine id of the network layer.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <vdkruntime/net/exports.h>
#include <vdkruntime/net/records.h>
#include <vdkruntime/heap/allocation.h>

#include "game/online_calls_fixture.h"
#include "game/online_driven_clock.h"
#include "game/online_event_session_fixture.h"
#include "online/call_handlers/utilities/counted_references.h"
#include "online/connections/calls/call_context.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/sockets/network_settings.h"
#include "online/serialisation/instances/per_instance_values.h"
#include "online/strings/registries/framework_registries.h"
#include "online/strings/text/framework_string.h"

namespace {

namespace on = tavo::online;
namespace pt = tavo::online::protocol_types;

using OnlineEventSessionTest = OnlineEventSessionFixture;

TEST_F(OnlineEventSessionTest, TheLengthSettingsKeepTheirBounds) {
  const uint32_t session = pt::GetEventSession();
  ASSERT_NE(session, 0u);
  struct Case {
    uint32_t length;
    bool name_ok;
    bool value_ok;
  };
  for (const Case& c : {Case{0, false, false}, Case{1, true, true}, Case{100, true, true},
                        Case{101, false, true}, Case{5000, false, true}, Case{5001, false, false}}) {
    SCOPED_TRACE(c.length);
    const uint8_t name_before = pt::GetMaxNameLength(session);
    const uint16_t value_before = pt::GetMaxValueLength(session);
    if (c.length <= 255) {
      EXPECT_EQ(pt::SetMaxNameLength(session, static_cast<uint8_t>(c.length)), c.name_ok);
      EXPECT_EQ(pt::GetMaxNameLength(session), c.name_ok ? c.length : name_before);
    }
    EXPECT_EQ(pt::SetMaxValueLength(session, static_cast<uint16_t>(c.length)), c.value_ok);
    EXPECT_EQ(pt::GetMaxValueLength(session), c.value_ok ? c.length : value_before);
  }
}

TEST_F(OnlineEventSessionTest, TheDefaultsAndASecondStartChangeNothing) {
  const uint32_t session = pt::GetEventSession();
  EXPECT_EQ(ReadU8(session + kPausedOffset + 2), 100u);  // maxPendingEvents
  EXPECT_EQ(ReadU8(session + kPausedOffset + 3), 100u);  // maxNameLength
  EXPECT_EQ(ReadU16(session + kPausedOffset + 4), 1000u);
  EXPECT_EQ(ReadU16(session + kPausedOffset + 6), 5u);
  EXPECT_EQ(ReadU16(session + kPausedOffset + 8), 1u);
  EXPECT_EQ(ReadU32(session + kActiveIntervalOffset), 250u);
  EXPECT_EQ(ReadU32(session + kActiveIntervalOffset + 4), 60000u);
  EXPECT_TRUE(pt::ConfigureEventSession(session, 300, 50, 2, 4));
  ASSERT_TRUE(Start());
  EXPECT_EQ(State(), 1u);
  const uint32_t job = ReadU32(session + kJobOffset);
  ASSERT_NE(job, 0u);
  EXPECT_EQ(pt::EventSessionJobInterval(session), 300u);
  // After the start nothing of the settings changes, and a second start does nothing.
  EXPECT_FALSE(pt::ConfigureEventSession(session, 250, 100, 1, 5));
  EXPECT_EQ(ReadU32(session + kActiveIntervalOffset), 300u);
  EXPECT_TRUE(Start());
  EXPECT_EQ(ReadU32(session + kJobOffset), job);
  EXPECT_EQ(State(), 1u);
}

TEST_F(OnlineEventSessionTest, WithoutAnOnlineUserTheSessionStaysInItsFirstState) {
  ASSERT_TRUE(Start());
  online_users_ = {1, 0, 1, 0};  // signed in locally only
  Tick(0);
  EXPECT_EQ(signin_queries_, 4u);
  EXPECT_EQ(State(), 1u);
  EXPECT_EQ(pt::EventSessionJobInterval(Session()), 60000u);
  EXPECT_EQ(pt::GetDefaultEntryKey(), pt::kDefaultUserKey);
  // Not again before the retry interval has passed.
  Tick(59999);
  EXPECT_EQ(signin_queries_, 4u);
  Tick(1);
  EXPECT_EQ(signin_queries_, 8u);
  EXPECT_EQ(State(), 1u);
  EXPECT_EQ(lookups_, 0u);
}

TEST_F(OnlineEventSessionTest, AConfigurationThatGivesNoServerBacksOffTo32Seconds) {
  online_users_ = {0, 0, 2, 0};
  struct Case {
    const char* text;
  };
  for (const Case& c : {Case{nullptr}, Case{"udp://port=0;host=events.test;lookupid=7"},
                        Case{"udp://port=3074;host=events.test;lookupid=0"},
                        Case{"udp://port=3074;lookupid=7"}}) {
    SCOPED_TRACE(c.text == nullptr ? "none" : c.text);
    pt::DiscardEventSession();
    pt::RemoveConfigurationText(pt::kEventServerKey);
    if (c.text != nullptr) pt::SetConfigurationText(pt::kEventServerKey, c.text);
    ASSERT_TRUE(Start());
    std::vector<uint32_t> intervals;
    for (int step = 0; step < 9; ++step) {
      Tick(step == 0 ? 0 : pt::EventSessionJobInterval(Session()));
      intervals.push_back(pt::EventSessionJobInterval(Session()));
    }
    EXPECT_EQ(intervals, (std::vector<uint32_t>{500, 1000, 2000, 4000, 8000, 16000, 32000, 32000,
                                                32000}));
    EXPECT_EQ(State(), 1u);
    EXPECT_EQ(pt::GetDefaultEntryKey(), 2u);
    EXPECT_EQ(lookups_, 0u);
  }
}

TEST_F(OnlineEventSessionTest, TheServerComesFromTheConfigurationOrTheStart) {
  online_users_ = {2, 0, 0, 0};
  // The fallback key when the first is absent.
  pt::SetConfigurationText(pt::kEventServerFallbackKey,
                           "udp://port=3074;host=events.test;lookupid=7");
  ASSERT_TRUE(Start());
  Tick(0);
  EXPECT_EQ(State(), 2u);
  ASSERT_EQ(lookups_, 1u);
  EXPECT_EQ(looked_up_name_, "events.test");
  EXPECT_EQ(looked_up_id_, 7u);
  EXPECT_EQ(pt::EventSessionJobInterval(Session()), 250u);
  // A host given at the start needs no configuration.
  pt::DiscardEventSession();
  pt::SetConfigurationAvailable(false);
  PlantString(kTexts, "given.test");
  PlantU32(kName, 0);
  ASSERT_TRUE(pt::StartEventReportingWithHost(9, kTexts, 4000, kName));
  Tick(0);
  EXPECT_EQ(State(), 2u);
  ASSERT_EQ(lookups_, 2u);
  EXPECT_EQ(looked_up_name_, "given.test");
  EXPECT_EQ(looked_up_id_, 9u);
}

TEST_F(OnlineEventSessionTest, ALookupOrLoginFailureGoesBackAfterTheRetryInterval) {
  online_users_ = {2, 0, 0, 0};
  pt::SetConfigurationText(pt::kEventServerKey, "udp://port=3074;host=events.test;lookupid=7");
  struct Case {
    bool lookup_ok;
    bool login_starts;
    bool login_ok;
    uint32_t failing_state;
  };
  for (const Case& c : {Case{false, true, true, 2}, Case{true, false, true, 2},
                        Case{true, true, false, 3}}) {
    SCOPED_TRACE(c.failing_state);
    pt::DiscardEventSession();
    lookup_ok_ = c.lookup_ok;
    login_starts_ = c.login_starts;
    login_ok_ = c.login_ok;
    ASSERT_TRUE(Start());
    Tick(0);  // state 1: the lookup starts (and ends at once)
    EXPECT_EQ(State(), 2u);
    Tick(250);
    if (c.failing_state == 3) {
      EXPECT_EQ(State(), 3u);
      EXPECT_EQ(login_address_, "10.0.0.5");
      EXPECT_EQ(login_port_, 3074u);
      Tick(250);
    }
    EXPECT_EQ(State(), 1u);
    EXPECT_EQ(pt::EventSessionJobInterval(Session()), 60000u);
    const uint32_t queries = signin_queries_;
    Tick(59999);
    EXPECT_EQ(signin_queries_, queries);
    Tick(1);
    EXPECT_GT(signin_queries_, queries);
    EXPECT_EQ(State(), 2u);
  }
}

TEST_F(OnlineEventSessionTest, ALocalAddressThatIsNotKnownClosesTheSession) {
  online_users_ = {2, 0, 0, 0};
  pt::SetConfigurationText(pt::kEventServerKey, "udp://port=3074;host=events.test;lookupid=7");
  title_flags_ = 0;  // the console's address query still pending
  ASSERT_TRUE(Start());
  Tick(0);
  Tick(250);
  Tick(250);
  EXPECT_EQ(State(), 4u);
  Tick(250);
  EXPECT_EQ(State(), 8u);
  EXPECT_EQ(ReadU8(Session() + kPausedOffset + 1), 1u);  // closed
  Tick(250);
  EXPECT_EQ(State(), 9u);
  // The restart of a closed session finishes its job: it stays in state 1 and runs no more.
  Tick(250);
  EXPECT_EQ(State(), 1u);
  const uint32_t queries = signin_queries_;
  Tick(60000);
  Tick(60000);
  EXPECT_EQ(signin_queries_, queries);
}

TEST_F(OnlineEventSessionTest, TheLocalAddressRecordTakesTheOnlineAddressOrTheLocalOne) {
  struct Case {
    uint32_t flags;
    uint32_t local;
    uint32_t online;
    bool address_ok;
    uint32_t address;
  };
  const uint32_t record = Session() + kLocalAddressOffset;
  for (const Case& c : {Case{0x0002, 0x0A000001, 0, true, 0x0A000001},
                        Case{0x0002, 0x0A000001, 0x0B000002, true, 0x0B000002},
                        Case{0x8002, 0x0A000001, 0, false, 0}, Case{0x0001, 1, 0, false, 0}}) {
    PlantU32(record + 4, 0);
    title_flags_ = c.flags;
    title_local_ = c.local;
    title_online_ = c.online;
    EXPECT_EQ(pt::UpdateAddress(record), c.address_ok);
    EXPECT_EQ(ReadU32(record + 4), c.address);
  }
  title_flags_ = 0x0002;
  machine_id_ = 0xFA0002000A000001ull;
  ASSERT_TRUE(pt::UpdateMachineIdText(record));
  EXPECT_EQ(StringText(record + 8), "FA0002000A000001");
  // A pending answer leaves the text as it was.
  title_flags_ = 0;
  machine_id_ = 1;
  EXPECT_FALSE(pt::UpdateMachineIdText(record));
  EXPECT_EQ(StringText(record + 8), "FA0002000A000001");
}

TEST_F(OnlineEventSessionTest, TheMachineIdIsMadeOfTheHardwareAddress) {
  constexpr uint32_t kRecord = 0x82790000;
  constexpr uint32_t kOut = 0x82790100;
  std::vector<uint8_t> record(36, 0);
  const uint8_t hardware[6] = {0x02, 0x00, 0x0A, 0x00, 0x00, 0x01};
  std::copy(std::begin(hardware), std::end(hardware), record.begin() + 10);
  PlantBytes(kRecord, record);
  EXPECT_EQ(vdk::net::NetDll_XNetXnAddrToMachineId(0, vdk::GuestPtr<vdk::net::TitleAddress>(kRecord),
                                                   vdk::GuestPtr<vdk::be_u64>(kOut)),
            0);
  EXPECT_EQ(ReadU64(kOut), 0xFA0002000A000001ull);
  std::fill(record.begin(), record.end(), 0);
  PlantBytes(kRecord, record);
  EXPECT_NE(vdk::net::NetDll_XNetXnAddrToMachineId(0, vdk::GuestPtr<vdk::net::TitleAddress>(kRecord),
                                                   vdk::GuestPtr<vdk::be_u64>(kOut)),
            0);
  EXPECT_NE(vdk::net::NetDll_XNetXnAddrToMachineId(0, vdk::GuestPtr<vdk::net::TitleAddress>(0x10),
                                                   vdk::GuestPtr<vdk::be_u64>(kOut)),
            0);
}

TEST_F(OnlineEventSessionTest, TheDefaultLookupAnswersOnlyAddressesTheReachPolicyAllows) {
  // The program's own platform calls: the network layer's connection status and reach policy.
  pt::SetEventSessionPlatform(pt::DefaultEventSessionPlatform());
  pt::InstallServerSessionClass(0);
  const uint32_t server = pt::CreateServerSession();
  ASSERT_NE(server, 0u);
  EXPECT_EQ(ReadU32(server), pt::DefaultServerSessionTable());
  struct Case {
    const char* name;
    uint32_t state;
    uint32_t address;
  };
  constexpr uint32_t kHostName = 0x82790200;  // a FrameworkString word
  constexpr uint32_t kResultWord = 0x82790204;
  for (const Case& c : {Case{"127.0.0.1", 2, 0x7F000001}, Case{"localhost", 2, 0x7F000001},
                        Case{"8.8.8.8", 3, 0}, Case{"", 3, 0}}) {
    SCOPED_TRACE(c.name);
    PlantString(kTexts, c.name);
    PlantU32(kHostName, 0);
    on::strings::StringFromCString(kHostName, kTexts);
    PlantU32(kResultWord, 0);
    const uint32_t call = NewContext();
    EXPECT_TRUE(pt::LookupServer(server, call, 7, kHostName, kResultWord));
    EXPECT_EQ(ReadU32(call + 12), c.state);
    EXPECT_EQ(pt::LookedUpAddress(kResultWord), c.address);
    on::call_handlers::ExchangeCountedRef(kResultWord);
    on::strings::StringDestroy(kHostName);
    on::connections::DeleteCallContext(call, 1);
  }
  // Without a login transport of its own the default logs in to nothing.
  const uint32_t call = NewContext();
  EXPECT_FALSE(pt::ServerSessionLogin(server, call, kHostName, 0, kHostName, 3074, kResultWord));
  EXPECT_EQ(ReadU32(call + 12), 0u);
  on::connections::DeleteCallContext(call, 1);
  pt::DeleteServerSessionObject(server);
}

TEST_F(OnlineEventSessionTest, AServerThatNeverAnswersItsLogOutDoesNotHoldUpTheShutDown) {
  // The log-out begins its call and never ends it.
  uint32_t log_outs = 0;
  PlantU32(kServerClass + 4 * pt::kServerSessionLogOutSlot, SessionDouble(6));
  RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t)>(
      SessionDouble(6), [&](uint32_t, uint32_t call, uint32_t record) {
        ++log_outs;
        EXPECT_EQ(record, kSessionRecord);
        return on::connections::BeginCall(call) ? 1u : 0u;
      });
  pt::SetEventLogOutLimitMs(0);  // one look, whatever the clock says
  pt::SetConfigurationText(pt::kEventServerKey, "udp://port=3074;host=events.test;lookupid=7");
  ASSERT_TRUE(Start());
  Tick(0);
  Tick(250);  // logged in: the session holds a session record
  ASSERT_EQ(State(), 3u);
  pt::DiscardEventSession();
  EXPECT_EQ(log_outs, 1u);
  EXPECT_EQ(pt::GetEventSessionSlot(), 0u);
}

TEST_F(OnlineEventSessionTest, WithTheSwitchByteTheStartSetsItsRegisteredValue) {
  constexpr uint32_t kEntry = 0x82790300;  // a named value of the framework's registry (20 bytes)
  PlantString(kTexts, "event_reporting");
  on::strings::NamedValueInit(kEntry, kTexts, 0);
  on::foundation::SetSwitchByte1(1);
  const uint32_t short_setting = on::serialisation::GetInstanceShortSetting();
  on::serialisation::SetInstanceShortSetting(41);
  ASSERT_TRUE(Start());
  EXPECT_EQ(ReadU32(kEntry + 12), 1u);
  const uint32_t server = ReadU32(Session() + 48);
  ASSERT_NE(server, 0u);
  EXPECT_EQ(ReadU16(server + 4), 42u);  // one above the instance's short setting
  pt::DiscardEventSession();
  on::strings::NamedValueDestroy(kEntry);
  on::foundation::SetSwitchByte1(0);
  on::serialisation::SetInstanceShortSetting(short_setting);
}

TEST_F(OnlineEventSessionTest, TheLoginTextsAreWipedBeforeTheirStorageGoes) {
  // Every framework block goes back through a hook that reads what the block held at that moment.
  static std::vector<std::string> released;
  released.clear();
  RecordReleasedBlocks(released);
  pt::SetEventLoginTexts("reporter-login", "secret-login-text");
  ASSERT_TRUE(Start());
  Tick(0);
  EXPECT_EQ(login_name_, "");  // no login before the server is known
  online_users_ = {2, 0, 0, 0};
  pt::SetConfigurationText(pt::kEventServerKey, "udp://port=3074;host=events.test;lookupid=7");
  Tick(pt::EventSessionJobInterval(Session()));
  Tick(250);
  EXPECT_EQ(login_name_, "reporter-login");
  pt::DiscardEventSession();
  on::core_runtime::SetFrameworkReleaseHook(0);
  ASSERT_FALSE(released.empty());
  for (const std::string& bytes : released) {
    EXPECT_EQ(bytes.find("secret-login"), std::string::npos);
    EXPECT_EQ(bytes.find("reporter-login"), std::string::npos);
  }
}

}  // namespace
