// The level play record: its words across begin, count, progress and end, and the report line it
// builds in the placed block (with no platform object the request itself is skipped).
#include <cstdint>
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include <vdk/guest/strings.h>
#include <vdkruntime/heap/allocation.h>

#include "frontend/services/services_api.h"
#include "support/guest_test.h"

namespace svc = tavo::frontend::services;

namespace {

// The record's words and the report line of the placed block (0x82B64000 + 308).
constexpr uint32_t kProgress = 0;
constexpr uint32_t kLevelIndex = 4;
constexpr uint32_t kLevelName = 8;
constexpr uint32_t kEventCount = 12;
constexpr uint32_t kPlayTime = 16;
constexpr uint32_t kResumeTick = 24;
constexpr uint32_t kEndState = 32;
constexpr uint32_t kLevelTexts = 0x82B64000;  // the divisor at +72, the line at +308
constexpr uint32_t kReportLine = kLevelTexts + 308;

class LevelPlayTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    StartCheckingHeaps(16);
    InstallRegisteredFunctions();
    record_ = vdk::crt::OperatorNew(40);
    ASSERT_NE(record_, 0u);
    name_ = vdk::crt::OperatorNew(16);
    ASSERT_NE(name_, 0u);
    PlantString(name_, "harbour");
    svc::ConstructLevelPlayRecord(Record());
  }
  void TearDown() override {
    svc::DestroyLevelPlayRecord(Record());
    vdk::crt::OperatorDelete(name_);
    vdk::crt::OperatorDelete(record_);
    StopCheckingHeaps();
    GuestTest::TearDown();
  }
  vdk::GuestPtr<svc::LevelPlayRecord> Record() const {
    return vdk::GuestPtr<svc::LevelPlayRecord>(record_);
  }
  std::string Line() const { return vdk::guest::ReadString(kReportLine, 200); }

  uint32_t record_ = 0;
  uint32_t name_ = 0;
};

TEST_F(LevelPlayTest, FirstBeginReportsNothingAndTheEndReportsTheCounts) {
  EXPECT_EQ(static_cast<int32_t>(ReadU32(record_ + kLevelIndex)), -1);
  svc::BeginLevelPlayRecord(Record(), name_, 3);
  EXPECT_EQ(Line(), "");
  EXPECT_EQ(ReadU32(record_ + kLevelIndex), 3u);
  // The record keeps its own copy of the name.
  EXPECT_NE(ReadU32(record_ + kLevelName), name_);
  EXPECT_EQ(vdk::guest::ReadString(ReadU32(record_ + kLevelName), 32), "harbour");
  svc::CountLevelPlayEvent(Record());
  svc::CountLevelPlayEvent(Record());
  svc::SetLevelPlayProgress(Record(), 7);
  svc::EndLevelPlayRecord(Record(), 1);
  EXPECT_EQ(ReadU32(record_ + kEventCount), 2u);
  EXPECT_EQ(ReadU32(record_ + kProgress), 7u);
  EXPECT_EQ(ReadU32(record_ + kEndState), 1u);
  const std::string line = Line();
  EXPECT_EQ(line.rfind("harbour ", 0), 0u) << line;
  const std::string tail =
      " 2 7 " + vdk::guest::ReadString(svc::LevelPlayStateName(Record(), 1), 32);
  ASSERT_GE(line.size(), tail.size());
  EXPECT_EQ(line.substr(line.size() - tail.size()), tail) << line;
}

TEST_F(LevelPlayTest, AStateAboveTwoHasNoNameAndTheLineIsStillBuilt) {
  for (const uint32_t state : {0u, 1u, 2u}) {
    EXPECT_NE(svc::LevelPlayStateName(Record(), state), 0u);
  }
  for (const uint32_t state : {3u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(state);
    EXPECT_EQ(svc::LevelPlayStateName(Record(), state), 0u);
    svc::BeginLevelPlayRecord(Record(), name_, 1);
    svc::EndLevelPlayRecord(Record(), state);
    EXPECT_EQ(Line().rfind("harbour ", 0), 0u) << Line();
    EXPECT_EQ(ReadU32(record_ + kEndState), state);
  }
}

TEST_F(LevelPlayTest, ANewBeginReportsThePreviousLevelWithStateZero) {
  svc::BeginLevelPlayRecord(Record(), name_, 2);
  svc::EndLevelPlayRecord(Record(), 2);
  svc::CountLevelPlayEvent(Record());
  PlantString(name_, "dunes");
  svc::BeginLevelPlayRecord(Record(), name_, 4);
  const std::string line = Line();
  const std::string tail =
      " 1 0 " + vdk::guest::ReadString(svc::LevelPlayStateName(Record(), 0), 32);
  EXPECT_EQ(line.rfind("harbour ", 0), 0u) << line;
  ASSERT_GE(line.size(), tail.size());
  EXPECT_EQ(line.substr(line.size() - tail.size()), tail) << line;
  // The new level starts from nothing.
  EXPECT_EQ(ReadU32(record_ + kEventCount), 0u);
  EXPECT_EQ(ReadU32(record_ + kProgress), 0u);
  EXPECT_EQ(vdk::guest::ReadString(ReadU32(record_ + kLevelName), 32), "dunes");
}

TEST_F(LevelPlayTest, PauseAddsTheSpanSinceTheResumeAndResumeRestartsIt) {
  svc::BeginLevelPlayRecord(Record(), name_, 1);
  const uint64_t before = svc::GetTickCountValue();
  // A resume tick 5000 ms back: each pause without a resume adds that span again.
  PlantU64(record_ + kResumeTick, before - 5000);
  PlantU64(record_ + kPlayTime, 0);
  svc::PauseLevelPlayRecord(Record());
  const uint64_t once = ReadU64(record_ + kPlayTime);
  svc::PauseLevelPlayRecord(Record());
  const uint64_t after = svc::GetTickCountValue();
  EXPECT_GE(once, 5000u);
  EXPECT_LE(once, 5000u + (after - before));
  EXPECT_GE(ReadU64(record_ + kPlayTime), 2 * once);
  EXPECT_LE(ReadU64(record_ + kPlayTime), 2 * once + (after - before));
  // The resume starts the clock at the current tick.
  svc::ResumeLevelPlayRecord(Record());
  EXPECT_GE(ReadU64(record_ + kResumeTick), after);
  EXPECT_LE(ReadU64(record_ + kResumeTick), uint64_t{svc::GetTickCountValue()});
}

TEST_F(LevelPlayTest, ThePlayTimePassesThroughSinglePrecisionBeforeTheDivision) {
  // 2^30 + 100 ms: single precision holds multiples of 128 there, so the time reads as
  // 2^30 + 128 before it is divided.
  constexpr uint64_t kTime = (uint64_t{1} << 30) + 100;
  svc::SetPlatformTickOverride(true, 5000);
  svc::BeginLevelPlayRecord(Record(), name_, 1);
  PlantU64(record_ + kPlayTime, kTime);
  svc::EndLevelPlayRecord(Record(), 1);
  svc::SetPlatformTickOverride(false, 0);
  const double divisor = ReadDouble(kLevelTexts + 72);
  const auto seconds = [&](double milliseconds) {
    char text[64];
    std::snprintf(text, sizeof(text), " %.1f ", milliseconds / divisor);
    return std::string(text);
  };
  const std::string rounded = seconds(static_cast<double>(static_cast<float>(kTime)));
  ASSERT_NE(rounded, seconds(static_cast<double>(kTime)));  // the case tells them apart
  EXPECT_NE(Line().find(rounded), std::string::npos) << Line();
}

}  // namespace
