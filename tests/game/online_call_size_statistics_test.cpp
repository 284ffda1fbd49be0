// Named statistics built from framework strings, the statistic registry's links, the request and
// reply pairs, and the release of the counter block.
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "game/online_fixture.h"
#include "online/containers/call_size_statistics.h"
#include "online/strings/diagnostics/diagnostic_counters.h"
#include "online/strings/text/framework_string.h"

namespace {

namespace containers = tavo::online::containers;
namespace strings = tavo::online::strings;

constexpr uint32_t kName = 0x82600000;  // a FrameworkString word
constexpr uint32_t kText = 0x82600100;
constexpr uint32_t kA = 0x82601000, kB = 0x82601100, kC = 0x82601200;  // 28-byte records
constexpr uint32_t kPair = 0x82602000;

class OnlineContainersCallSizeStatisticsTest : public OnlineTest {
 protected:
  void SetName(const std::string& text) {
    strings::StringDestroy(kName);
    PlantString(kText, text);
    strings::DuplicateString(kName, kText);
  }
  void TearDown() override {
    strings::StringDestroy(kName);
    OnlineTest::TearDown();
  }
  uint32_t Registry() { return containers::GetStatisticRegistry(); }
};

TEST_F(OnlineContainersCallSizeStatisticsTest, RecordsLinkAtTheTailAndUnlinkByIdentity) {
  SetName("calls");
  containers::NamedStatisticInit(kA, kName);
  const uint32_t registry = Registry();
  ASSERT_NE(registry, 0u);
  EXPECT_EQ(ReadU32(registry), kA);
  EXPECT_EQ(ReadU32(registry + 4), kA);
  EXPECT_EQ(ReadU32(registry + 12), 1u);
  EXPECT_EQ(ReadU32(kA), 0u);
  EXPECT_EQ(ReadU32(kA + 4), 0u);
  EXPECT_NE(ReadU32(kA + 8), ReadU32(kName));  // its own copy
  EXPECT_EQ(ReadString(ReadU32(kA + 8)), "calls");
  EXPECT_EQ(ReadU32(kA + 12), 0xFFFFFFFFu);
  for (uint32_t w = 16; w < 28; w += 4) EXPECT_EQ(ReadU32(kA + w), 0u);

  containers::NamedStatisticInit(kB, kName);
  containers::NamedStatisticInit(kC, kName);
  containers::NamedStatisticDestroy(kB);  // the middle one
  EXPECT_EQ(ReadU32(kA), kC);
  EXPECT_EQ(ReadU32(kC + 4), kA);
  EXPECT_EQ(ReadU32(registry + 12), 2u);
  containers::NamedStatisticDestroy(kC);  // the last: the first is also the last
  EXPECT_EQ(ReadU32(registry + 4), kA);
  EXPECT_EQ(ReadU32(kA), 0u);
  EXPECT_EQ(ReadU32(registry + 12), 1u);
  // A record never registered: no link or count changes, its name is still released (the
  // checking heap reports a leak or a second release).
  for (uint32_t w = 0; w < 28; w += 4) PlantU32(kC + w, 0);
  strings::DuplicateString(kC + 8, kText);
  containers::NamedStatisticDestroy(kC);
  EXPECT_EQ(ReadU32(registry + 12), 1u);
  EXPECT_EQ(ReadU32(registry), kA);
  EXPECT_EQ(ReadU32(kA), 0u);

  for (uint32_t sample : {5u, 5u, 3u}) containers::NamedStatisticAddSample(kA, sample);
  EXPECT_EQ(ReadU32(kA + 12), 3u);
  EXPECT_EQ(ReadU32(kA + 16), 5u);
  EXPECT_EQ(ReadU32(kA + 20), 13u);
  EXPECT_EQ(ReadU32(kA + 24), 3u);
  containers::NamedStatisticDestroy(kA);
  EXPECT_EQ(ReadU32(registry + 12), 0u);
}

TEST_F(OnlineContainersCallSizeStatisticsTest, ANullNameGivesANullRegisteredRecord) {
  PlantU32(kName, 0);
  containers::NamedStatisticInit(kA, kName);
  EXPECT_EQ(ReadU32(kA + 8), 0u);
  EXPECT_EQ(ReadU32(Registry() + 12), 1u);
  containers::NamedStatisticDestroy(kA);
}

TEST_F(OnlineContainersCallSizeStatisticsTest, APairRegistersRequestThenReplyUnderSuffixedNames) {
  SetName("Protocol 7");
  EXPECT_EQ(containers::CallSizeStatisticsInit(kPair, kName), kPair);
  const uint32_t registry = Registry();
  EXPECT_EQ(ReadU32(registry), kPair);
  EXPECT_EQ(ReadU32(registry + 4), kPair + 28);
  std::string requests = "Protocol 7";
  requests += containers::kRequestSuffix;
  std::string replies = "Protocol 7";
  replies += containers::kReplySuffix;
  EXPECT_EQ(ReadString(ReadU32(kPair + 8)), requests);
  EXPECT_EQ(ReadString(ReadU32(kPair + 28 + 8)), replies);
  EXPECT_NE(ReadString(ReadU32(kPair + 8)), ReadString(ReadU32(kPair + 36)));
  containers::CallSizeStatisticsDestroy(kPair);
  EXPECT_EQ(ReadU32(registry + 12), 0u);

  SetName("");  // an empty name: just the suffixes
  containers::CallSizeStatisticsInit(kPair, kName);
  EXPECT_EQ(ReadString(ReadU32(kPair + 8)), containers::kRequestSuffix);
  EXPECT_EQ(ReadString(ReadU32(kPair + 36)), containers::kReplySuffix);
  containers::CallSizeStatisticsDestroy(kPair);
}

TEST_F(OnlineContainersCallSizeStatisticsTest, DestroyingTheCountersClearsThePointerEvenTwice) {
  containers::DestroyFrameworkCounters();  // none: only the pointer cleared
  EXPECT_EQ(strings::GetDiagnosticCounters(), 0u);
  ASSERT_NE(strings::CreateDiagnosticCounters(), 0u);
  containers::DestroyFrameworkCounters();
  EXPECT_EQ(strings::GetDiagnosticCounters(), 0u);
  containers::DestroyFrameworkCounters();
  EXPECT_EQ(strings::GetDiagnosticCounters(), 0u);
}

}  // namespace
