// The service object's installation and the stale-entry test.
#include <cstdint>

#include <gtest/gtest.h>

#include "game/online_members_fixture.h"
#include "online/foundation/framework/service_object.h"
#include "online/foundation/sockets/net_socket.h"

namespace {

namespace fw = tavo::online::foundation;
using namespace tavo::test::online_members;

using ServiceObjectTest = MembersTest;

// Plants two guest service objects sharing one method table and installs them in turn: a zero word
// at +4 keeps the current network provider, a nonzero one replaces it.
TEST_F(ServiceObjectTest, InstallingTheServiceKeepsTheProviderWhenItNamesNone) {
  RegisterTyped<&SlotWithValue>(Method(2));
  PlantU32(kTable + 24, Method(2));  // slot 6: the set-up call
  fw::SetNetworkProvider(0x1111);
  PlantU32(kObject, kTable);
  PlantU32(kObject + 4, 0);
  EXPECT_TRUE(fw::InstallServiceObject(kObject));
  EXPECT_EQ(fw::GetServiceObject(), kObject);
  EXPECT_EQ(fw::GetNetworkProvider(), 0x1111u);
  // The one recorded call is the set-up method, reached through the table word at +24 (24 / 4 =
  // slot 6).
  EXPECT_EQ(g_calls.size(), 1u);
  PlantU32(kOther, kTable);
  PlantU32(kOther + 4, 0x2222);
  fw::InstallServiceObject(kOther);
  EXPECT_EQ(fw::GetNetworkProvider(), 0x2222u);
  // The provider is global state that outlasts this test, so it is cleared here.
  fw::SetNetworkProvider(0);
}

TEST_F(ServiceObjectTest, EntriesGoStaleAfterSixtySecondsOrByAttemptsWhenUnassigned) {
  const struct {
    uint32_t id;
    // Unsigned: in the third row now - stamp (1000 - 5000) would wrap to a huge age, yet the entry
    // must count as fresh.
    uint64_t stamp;
    uint32_t attempts;
    uint64_t now;
    bool stale;
  } cases[] = {
      {7, 1000, 0, 61000, false},          // exactly 60000 ms old
      {7, 1000, 0, 61001, true},           // 60001 ms
      {7, 5000, 0, 1000, false},           // in the future
      {0xFFFFFFFF, 0, 2, 1u << 30, true},  // attempts below setting word 3 (3)
      {0xFFFFFFFF, 0, 3, 0, false},        // whatever the time stamp
  };
  // The last two rows straddle this limit (2 is stale, 3 is not), so another value would
  // invalidate them.
  ASSERT_EQ(fw::GetSettingWord3(), 3u);
  for (const auto& c : cases) {
    PlantU32(kObject, c.id);
    PlantU64(kObject + 8, c.stamp);
    PlantU32(kObject + 16, c.attempts);
    EXPECT_EQ(fw::IsEntryStale(0, kObject, c.now), c.stale) << c.id << " " << c.now;
  }
}

}  // namespace
