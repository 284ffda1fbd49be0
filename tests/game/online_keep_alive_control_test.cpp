// Keep-alive control of a transport connection: stopping its Ping and changing the keep-alive
// interval, which leaves exactly one freshly armed Ping in the stream's resend list.
#include <cstdint>

#include <gtest/gtest.h>

#include "game/online_driven_clock.h"
#include "game/online_fixture.h"
#include "online/connections/keep_alive/keep_alive_control.h"
#include "online/connections/stream_tables/packet_channel_tables.h"
#include "online/foundation/objects/ref_counted.h"

namespace {

namespace conn = tavo::online::connections;

constexpr uint32_t kStream = 0x82690000;      // the stream's resend list at +20
constexpr uint32_t kConnection = 0x82691000;  // stream +4, Ping +116, keep-alive interval +132
constexpr uint32_t kResendList = kStream + 20;
constexpr uint32_t kPingField = kConnection + 116, kKeepAliveField = kConnection + 132;
// Packet fields: reference count, type and flags, interval, fire time, owner.
constexpr uint32_t kCount = 4, kTypeFlags = 18, kInterval = 192, kFireTime = 200, kOwner = 216;
// The resend list's member count (its set's size).
constexpr uint32_t kListCount = kResendList + 4;

class OnlineKeepAliveControlTest : public OnlineTest {
 protected:
  void SetUp() override {
    OnlineTest::SetUp();
    for (uint32_t at = 0; at < 52; at += 4) PlantU32(kStream + at, 0);
    for (uint32_t at = 0; at < 216; at += 4) PlantU32(kConnection + at, 0);
    PlantU32(kConnection + 4, kStream);
  }
  void TearDown() override {
    conn::StopKeepAlive(kConnection);
    conn::DestroyPacketTimerIndex(kResendList);
    OnlineTest::TearDown();
  }
};

TEST_F(OnlineKeepAliveControlTest, StoppingAConnectionWithoutAPingChangesNothing) {
  conn::StopKeepAlive(kConnection);
  EXPECT_EQ(ReadU32(kPingField), 0u);
  EXPECT_EQ(ReadU32(kListCount), 0u);
}

TEST_F(OnlineKeepAliveControlTest, ANewIntervalLeavesOneFreshPingInTheResendList) {
  DrivenCounter clock;
  struct Step {
    uint64_t now;
    uint32_t keep_alive, interval;
  };
  uint32_t previous = 0;
  for (const Step& s : {Step{40000, 30000, 30000}, Step{41000, 0, 1000},
                        Step{42000, 0xFFFFFFFF, 1000}, Step{43000, 2500, 2500}}) {
    clock.SetFrameworkTime(s.now);
    if (previous != 0) tavo::online::foundation::RefCountedAddRefCall(previous);
    conn::SetKeepAliveInterval(kConnection, s.keep_alive);
    EXPECT_EQ(ReadU32(kKeepAliveField), s.keep_alive);
    const uint32_t ping = ReadU32(kPingField);
    ASSERT_NE(ping, 0u);
    EXPECT_EQ(ReadU8(ping + kTypeFlags), 0x24);  // Ping, NeedAck
    EXPECT_EQ(ReadU32(ping + kOwner), kConnection);
    EXPECT_EQ(ReadU32(ping + kInterval), s.interval);
    EXPECT_EQ(ReadU64(ping + kFireTime), s.now + s.interval);
    EXPECT_EQ(ReadU32(kListCount), 1u);
    EXPECT_EQ(ReadU32(ping + kCount), 2u);  // the connection's and the list's
    if (previous != 0) {
      // The old Ping left the list and the connection: only the test's reference is left.
      EXPECT_NE(ping, previous);
      EXPECT_EQ(ReadU32(previous + kCount), 1u);
      tavo::online::foundation::RefCountedReleaseCall(previous);
    }
    previous = ping;
  }
  conn::StopKeepAlive(kConnection);
  EXPECT_EQ(ReadU32(kPingField), 0u);
  EXPECT_EQ(ReadU32(kListCount), 0u);
}

}  // namespace
