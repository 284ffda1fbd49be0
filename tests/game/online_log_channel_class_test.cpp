// The log channel's class: construction with its default output and formatter, the level meters
// made up front, lines reaching the runtime's log scrubbed of secrets, and destruction.
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "game/online_fixture.h"
#include "online/foundation/framework/state.h"
#include "online/shared_objects/logging/log_channels.h"
#include "online/strings/registries/registry_walks.h"
#include "support/log_capture.h"

namespace {

namespace so = tavo::online::shared_objects;

constexpr uint32_t kChannel = 0x82600000;
constexpr uint32_t kFormat = 0x82600100;
constexpr uint32_t kArgs = 0x82600200;  // a guest va_list: one 8-byte slot per argument
constexpr uint32_t kText = 0x82600300;
constexpr uint32_t kBuffer = 0x82600400;

class OnlineLogsChannelClassTest : public OnlineTest {
 protected:
  void SetUp() override {
    OnlineTest::SetUp();
    PlantU32(kChannel + 20, 0xFFFFFFFF);
    so::LogChannelInit(kChannel);
  }
  void TearDown() override {
    so::LogChannelDestroy(kChannel);
    OnlineTest::TearDown();
  }
};

TEST_F(OnlineLogsChannelClassTest, ConstructionGivesDefaultMembersThresholdTwoAndTheMeters) {
  const uint32_t table = ReadU32(kChannel);
  ASSERT_NE(table, 0u);
  EXPECT_EQ(ReadU32(table), so::kLogChannelDeleteEntry.kAddress);
  EXPECT_EQ(ReadU32(table + 12), so::kLogChannelLevelTextEntry.kAddress);
  EXPECT_NE(ReadU32(kChannel + 4), 0u);
  EXPECT_NE(ReadU32(kChannel + 8), 0u);
  EXPECT_EQ(ReadU32(kChannel + 12), 0u);
  EXPECT_EQ(static_cast<int32_t>(ReadU32(kChannel + 16)), 2);
  EXPECT_EQ(ReadU8(kChannel + 20), 0u);
  EXPECT_EQ(ReadU32(tavo::online::strings::GetStaticRegistry() + 12), 3u);
  EXPECT_EQ(so::LevelObjectInit, &so::LogChannelInit);
}

TEST_F(OnlineLogsChannelClassTest, MessagesReachTheRuntimeLogWithTheirLevelAndNoSecrets) {
  tavo::test::LogCapture capture;
  PlantString(kFormat, "count %d at %s");
  PlantString(kText, "https://user:pw@example.com/");
  PlantU64(kArgs, 42);
  PlantU64(kArgs + 8, kText);
  so::LogAtLevel(kChannel, 3, kFormat, kArgs);
  EXPECT_TRUE(capture.Contains("3: count 42 at https://***@example.com/"));
  EXPECT_FALSE(capture.Contains("user:pw"));
  so::LogAtLevel(kChannel, 1, kFormat, kArgs);  // below the threshold of 2
  EXPECT_FALSE(capture.Contains("1: count"));
}

TEST_F(OnlineLogsChannelClassTest, TheFormatterReportsAMessageThatDidNotFit) {
  const uint32_t formatter = ReadU32(kChannel + 8);
  PlantString(kFormat, "abcdefgh");
  PlantString(kBuffer, "12");
  EXPECT_EQ(so::LogFormatterMessage(formatter, kBuffer, 8, kFormat, 0), -1);
  EXPECT_EQ(ReadString(kBuffer, 8), "12abcde");
  PlantString(kBuffer, "12");
  EXPECT_EQ(so::LogFormatterMessage(formatter, kBuffer, 11, kFormat, 0), 8);
  EXPECT_EQ(ReadString(kBuffer), "12abcdefgh");
  so::LogChannelLevelText(kChannel, kBuffer, 14, -5);
  EXPECT_EQ(ReadString(kBuffer), "12abcdefgh-5:");
}

TEST_F(OnlineLogsChannelClassTest, DestructionDeletesTheMembersOnce) {
  so::LogChannelDestroy(kChannel);
  EXPECT_EQ(ReadU32(kChannel + 4), 0u);
  EXPECT_EQ(ReadU32(kChannel + 8), 0u);
  so::LogChannelDestroy(kChannel);  // nothing is given back twice
}

}  // namespace
