// Log channels: the write path's buffer growth, the filter and missing members, the per-level
// meters and the threshold, and the scrubbing of secrets from finished lines.
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/guest_thread_scope.h>

#include "game/online_driven_clock.h"
#include "game/online_fixture.h"
#include "online/core_runtime/statistics/rate_meter.h"
#include "online/online_methods.h"
#include "online/shared_objects/logging/log_channels.h"
#include "online/strings/registries/registry_walks.h"

namespace {

namespace so = tavo::online::shared_objects;
using tavo::online::MethodGroup;
using tavo::online::MethodRun;

// Test doubles in the diagnostics run's spare entries.
constexpr uint32_t kMethod(uint32_t k) {
  return MethodRun(47, MethodGroup::kDiagnostics).Address(40 + k);
}

constexpr uint32_t kChannelTable = 0x82600000;
constexpr uint32_t kFormatterTable = 0x82600040;
constexpr uint32_t kOutputTable = 0x82600080;
constexpr uint32_t kFilterTable = 0x826000C0;
constexpr uint32_t kChannel = 0x82600100;
constexpr uint32_t kFormatter = 0x82600140;
constexpr uint32_t kOutput = 0x82600150;
constexpr uint32_t kFilter = 0x82600160;
constexpr uint32_t kFormat = 0x82600200;
constexpr uint32_t kArgs = 0x82600300;

class OnlineLogsChannelTest : public OnlineTest {
 protected:
  void SetUp() override {
    OnlineTest::SetUp();
    counter_.emplace();
    counter_->SetFrameworkTime(5000);
    PlantU32(kChannelTable + 12, kMethod(0));
    for (uint32_t k = 1; k <= 7; ++k)
      PlantU32(kFormatterTable + 4 * k, kMethod(k));
    PlantU32(kOutputTable + 4, kMethod(8));
    PlantU32(kFilterTable + 4, kMethod(9));
    PlantU32(kFormatter, kFormatterTable);
    PlantU32(kOutput, kOutputTable);
    PlantU32(kFilter, kFilterTable);
    PlantU32(kChannel, kChannelTable);
    PlantU32(kChannel + 4, kOutput);
    PlantU32(kChannel + 8, kFormatter);
    PlantU32(kChannel + 12, 0);
    PlantU32(kChannel + 16, 0);
    PlantString(kFormat, "fmt");

    RegisterDouble<void(uint32_t, uint32_t, uint32_t, int32_t)>(
        kMethod(0), [this](uint32_t, uint32_t buffer, uint32_t capacity, int32_t level) {
          calls_.push_back("level");
          levels_.push_back(level);
          Append(buffer, capacity, "L" + std::to_string(level));
        });
    for (uint32_t k = 1; k <= 5; ++k) {
      RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
          kMethod(k), [this, k](uint32_t, uint32_t buffer, uint32_t capacity) {
            calls_.push_back("head" + std::to_string(k));
            capacities_.push_back(capacity);
            Append(buffer, capacity, std::to_string(k));
          });
    }
    RegisterDouble<int32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        kMethod(6),
        [this](uint32_t, uint32_t buffer, uint32_t capacity, uint32_t format,
               uint32_t args) -> int32_t {
          calls_.push_back("message");
          message_capacities_.push_back(capacity);
          EXPECT_EQ(format, kFormat);
          EXPECT_EQ(args, kArgs);
          const std::string text = ReadString(buffer, capacity);
          if (text.size() + message_.size() + 1 > capacity) {
            Append(buffer, capacity, message_.substr(0, capacity - 1 - text.size()));
            return -1;
          }
          Append(buffer, capacity, message_);
          return static_cast<int32_t>(message_.size());
        });
    RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
        kMethod(7), [this](uint32_t, uint32_t buffer, uint32_t capacity) {
          calls_.push_back("tail");
          Append(buffer, capacity, "T");
        });
    RegisterDouble<void(uint32_t, uint32_t)>(kMethod(8), [this](uint32_t, uint32_t string) {
      calls_.push_back("write");
      lines_.push_back(ReadString(ReadU32(string), 1u << 18));
    });
    RegisterDouble<bool(uint32_t, uint32_t, uint32_t, int32_t)>(
        kMethod(9), [this](uint32_t, uint32_t, uint32_t, int32_t level) {
          calls_.push_back("filter");
          levels_.push_back(level);
          return accept_;
        });
  }
  void TearDown() override {
    counter_.reset();
    OnlineTest::TearDown();
  }

  // Appends `text` after the buffer's text, within `capacity` characters and a terminator.
  void Append(uint32_t buffer, uint32_t capacity, const std::string& text) {
    const std::string now = ReadString(buffer, capacity);
    std::string joined = now + text;
    if (joined.size() > capacity) joined.resize(capacity);
    PlantString(buffer, joined);
  }
  uint32_t Count(const std::string& name) const {
    return static_cast<uint32_t>(std::count(calls_.begin(), calls_.end(), name));
  }

  std::optional<DrivenCounter> counter_;
  std::string message_ = "hello";
  bool accept_ = true;
  std::vector<std::string> calls_;
  std::vector<int32_t> levels_;
  std::vector<uint32_t> capacities_;
  std::vector<uint32_t> message_capacities_;
  std::vector<std::string> lines_;
};

TEST_F(OnlineLogsChannelTest, AShortLineIsWrittenOnceInTheStackBuffer) {
  so::LogWriteV(kChannel, kFormat, kArgs, 2);
  EXPECT_EQ(calls_, (std::vector<std::string>{"head1", "head2", "level", "head3", "head4", "head5",
                                              "message", "tail", "write"}));
  ASSERT_EQ(lines_.size(), 1u);
  EXPECT_EQ(lines_[0], "12L2345helloT");
  EXPECT_EQ(message_capacities_, (std::vector<uint32_t>{4095}));
  for (uint32_t capacity : capacities_)
    EXPECT_EQ(capacity, 4094u);
}

TEST_F(OnlineLogsChannelTest, AFiveThousandCharacterMessageMovesToAnEightKilobyteBuffer) {
  message_ = std::string(5000, 'm');
  so::LogWriteV(kChannel, kFormat, kArgs, 0);
  EXPECT_EQ(message_capacities_, (std::vector<uint32_t>{4095, 8191}));
  EXPECT_EQ(Count("head1"), 2u);
  EXPECT_EQ(Count("level"), 2u);
  ASSERT_EQ(lines_.size(), 1u);
  EXPECT_EQ(lines_[0], "12L0345" + message_ + "T");
  // Level 0 reaches the level text unchanged.
  EXPECT_EQ(levels_, (std::vector<int32_t>{0, 0}));
}

TEST_F(OnlineLogsChannelTest, AMessageThatNeverFitsIsWrittenAsFarAsItWent) {
  message_ = std::string(200000, 'x');
  so::LogWriteV(kChannel, kFormat, kArgs, 1);
  EXPECT_EQ(message_capacities_, (std::vector<uint32_t>{4095, 8191, 16383, 32767, 65535, 131071}));
  EXPECT_EQ(Count("head5"), 6u);
  ASSERT_EQ(lines_.size(), 1u);
  // The last buffer held the head and the message up to size - 1; the tail found no room.
  EXPECT_EQ(lines_[0].size(), 131070u);
  EXPECT_EQ(lines_[0].substr(0, 7), "12L1345");
}

TEST_F(OnlineLogsChannelTest, TheVariadicFrontEndsWriteAtLevelZeroWithTheCallersList) {
  auto args = vdk::guest::VarArgs::FromVaList(vdk::guest::Base(), kArgs);
  so::LogFormat(kChannel, kFormat, args);
  auto again = vdk::guest::VarArgs::FromVaList(vdk::guest::Base(), kArgs);
  so::LogFormatB(kChannel, kFormat, again);
  EXPECT_EQ(levels_, (std::vector<int32_t>{0, 0}));
  EXPECT_EQ(lines_, (std::vector<std::string>{"12L0345helloT", "12L0345helloT"}));
}

TEST_F(OnlineLogsChannelTest, AFilterThatRefusesStopsTheLineBeforeAnyOtherMember) {
  PlantU32(kChannel + 12, kFilter);
  accept_ = false;
  so::LogWriteV(kChannel, kFormat, kArgs, 4);
  EXPECT_EQ(calls_, (std::vector<std::string>{"filter"}));
  EXPECT_EQ(levels_, (std::vector<int32_t>{4}));
  accept_ = true;
  so::LogWriteV(kChannel, kFormat, kArgs, 4);
  EXPECT_EQ(lines_.size(), 1u);
}

TEST_F(OnlineLogsChannelTest, AMissingOutputOrFormatterDropsTheLine) {
  PlantU32(kChannel + 4, 0);
  so::LogWriteV(kChannel, kFormat, kArgs, 3);
  PlantU32(kChannel + 4, kOutput);
  PlantU32(kChannel + 8, 0);
  so::LogWriteV(kChannel, kFormat, kArgs, 3);
  EXPECT_TRUE(calls_.empty());
}

TEST_F(OnlineLogsChannelTest, SecretsNeverReachTheOutput) {
  message_ =
      "GET https://bob:hunter2@example.com/x password=abc;Key=0123456789abcdef0123456789abcdef end";
  so::LogWriteV(kChannel, kFormat, kArgs, 2);
  ASSERT_EQ(lines_.size(), 1u);
  EXPECT_EQ(lines_[0], "12L2345GET https://***@example.com/x password=***;Key=*** endT");
}

TEST(OnlineLogsRedaction, ScrubsLoginsSecretItemsAndKeyTexts) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"plain text 42", "plain text 42"},
      {"http://host/path@x", "http://host/path@x"},
      {"proxy http://u:p@10.0.0.1:8080 up", "proxy http://***@10.0.0.1:8080 up"},
      {"token=abc&user=me&mode=1", "token=***&user=***&mode=1"},
      {"monkey=1", "monkey=1"},
      {"id 0123456789ABCDEF", "id 0123456789ABCDEF"},
      {std::string(64, 'a'), "***"},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.in);
    std::string line = c.in;
    EXPECT_EQ(so::RedactSecrets(line), c.in != c.out);
    EXPECT_EQ(line, c.out);
  }
}

class OnlineLogsLevelTest : public OnlineLogsChannelTest {
 protected:
  uint32_t Total(uint32_t meter) { return tavo::online::core_runtime::RateMeterTotal(meter, 5000); }
  void SetThreshold(int32_t threshold) {
    PlantU32(kChannel + 16, static_cast<uint32_t>(threshold));
  }
};

TEST_F(OnlineLogsLevelTest, MessagesAreCountedWhetherOrNotTheyAreWritten) {
  SetThreshold(5);
  so::LogAtLevel(kChannel, 4, kFormat, kArgs);
  EXPECT_TRUE(lines_.empty());
  EXPECT_EQ(Total(so::GetLevelMeter4()), 1u);
  so::LogAtLevel(kChannel, 5, kFormat, kArgs);
  EXPECT_EQ(lines_.size(), 1u);
  EXPECT_EQ(Total(so::GetLevelMeter5()), 1u);
  SetThreshold(6);
  so::LogAtLevel(kChannel, 3, kFormat, kArgs);
  so::LogAtLevel(kChannel, 4, kFormat, kArgs);
  so::LogAtLevel(kChannel, 5, kFormat, kArgs);
  EXPECT_EQ(lines_.size(), 1u);
  EXPECT_EQ(Total(so::GetLevelMeter3()), 1u);
  EXPECT_EQ(Total(so::GetLevelMeter4()), 2u);
  EXPECT_EQ(Total(so::GetLevelMeter5()), 2u);
}

TEST_F(OnlineLogsLevelTest, UncountedLevelsTouchNoMeterAndNegativeThresholdsPassAll) {
  const uint32_t registry = tavo::online::strings::GetStaticRegistry();
  SetThreshold(2);
  so::LogAtLevel(kChannel, 2, kFormat, kArgs);
  EXPECT_EQ(lines_.size(), 1u);
  EXPECT_EQ(ReadU32(registry + 12), 0u);  // no meter built
  SetThreshold(-10);
  so::LogAtLevel(kChannel, -7, kFormat, kArgs);
  so::LogAtLevel(kChannel, 0, kFormat, kArgs);
  EXPECT_EQ(lines_.size(), 3u);
  EXPECT_EQ(ReadU32(registry + 12), 0u);
}

TEST_F(OnlineLogsLevelTest, EachLevelMeterIsBuiltOnceAsAStaticMeter) {
  const uint32_t registry = tavo::online::strings::GetStaticRegistry();
  SetThreshold(9);
  so::LogAtLevel(kChannel, 5, kFormat, kArgs);
  const uint32_t meter = so::GetLevelMeter5();
  ASSERT_NE(meter, 0u);
  EXPECT_EQ(ReadU32(registry + 12), 1u);
  so::LogAtLevel(kChannel, 5, kFormat, kArgs);
  EXPECT_EQ(so::GetLevelMeter5(), meter);
  EXPECT_EQ(ReadU32(registry + 12), 1u);
  EXPECT_EQ(ReadString(ReadU32(meter + 12)), "level 5 messages");
  EXPECT_EQ(ReadU64(meter + 88), 5000u);  // started at the first message's time
  EXPECT_EQ(ReadU8(meter + 104), 1u);
  EXPECT_EQ(ReadU8(meter + 105), 1u);
  EXPECT_NE(so::GetLevelMeter4(), meter);
}

TEST_F(OnlineLogsLevelTest, ThreadsCountingAtOnceBuildOneMeterAndLoseNoCount) {
  constexpr int kThreads = 4;
  constexpr int kEach = 200;
  SetThreshold(9);
  std::vector<uint32_t> seen(kThreads);
  auto count = [&seen](int index) {
    vdk::runtime::GuestThreadScope guest;
    ASSERT_TRUE(guest.ok());
    for (int n = 0; n < kEach; ++n)
      so::LogAtLevel(kChannel, 5, kFormat, kArgs);
    seen[static_cast<size_t>(index)] = so::GetLevelMeter5();
  };
  std::vector<std::thread> threads;
  for (int k = 0; k < kThreads; ++k)
    threads.emplace_back(count, k);
  for (std::thread& thread : threads)
    thread.join();
  EXPECT_EQ(std::set<uint32_t>(seen.begin(), seen.end()).size(), 1u);
  EXPECT_EQ(ReadU32(tavo::online::strings::GetStaticRegistry() + 12), 1u);
  EXPECT_EQ(Total(seen[0]), static_cast<uint32_t>(kThreads * kEach));
  EXPECT_TRUE(lines_.empty());
}

}  // namespace
