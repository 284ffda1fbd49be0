// The built-in request provider's reading of the request text: up to its first NUL, at most
// 65,536 bytes, and never past committed guest memory (a text that runs to the end of a committed
// region is answered with the bytes up to that end). The answer's bytes are read back from the
// byte array, and the context ends Succeeded from the scheduler's job.
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_begun_calls.h"
#include "online/connections/calls/call_context.h"
#include "online/connections/core/framework_core.h"
#include "online/core_runtime/numbers/byte_array.h"
#include "online/core_runtime/numbers/numbers_records.h"
#include "online/remote_calls/client_tasks/client_tasks.h"
#include "online/shared_objects/jobs/job_scheduler.h"

namespace {

namespace on = tavo::online;
namespace conn = tavo::online::connections;
namespace rc = tavo::online::remote_calls;

// A region this test commits, and the first address past it (nothing else commits it).
constexpr uint32_t kEdgeRegion = 0x61000000;
constexpr uint32_t kEdgeRegionSize = 0x10000;
constexpr uint32_t kEdgeEnd = kEdgeRegion + kEdgeRegionSize;
constexpr uint32_t kLimit = 0x10000;
// A byte array: its first byte +8, its end +12.
constexpr uint32_t kArrayFirst = 8, kArrayLast = 12;

class OnlineClientTaskProviderTextTest : public OnlineBegunCallsTest {
 protected:
  void SetUp() override {
    OnlineBegunCallsTest::SetUp();
    Commit(kEdgeRegion, kEdgeRegionSize);
  }

  // The built-in provider given the text at `text`: the bytes of its answer once the context
  // ended Succeeded (the scheduler run until then, 20 s at most).
  std::vector<uint8_t> Answer(uint32_t text) {
    const uint32_t context = NewContext();
    const uint32_t bytes = on::core_runtime::FrameworkAllocate(
        sizeof(on::core_runtime::ByteArrayRecord), on::core_runtime::AllocationCategory::kObject);
    on::core_runtime::ByteArrayInit(bytes);
    std::vector<uint8_t> answer;
    EXPECT_TRUE(rc::SubmitToRequestProvider(context, text, bytes));
    EXPECT_EQ(ReadU32(context + kState), kInProgress);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (ReadU32(context + kState) == kInProgress && std::chrono::steady_clock::now() < until)
      conn::RunScheduler(core_, 10, conn::kRunWaitWhenIdle);
    EXPECT_EQ(ReadU32(context + kState), kSucceeded);
    const uint32_t first = ReadU32(bytes + kArrayFirst);
    const uint32_t last = ReadU32(bytes + kArrayLast);
    if (first != 0 && last > first) answer = ReadBytes(first, last - first);
    on::core_runtime::ByteArrayDestroy(bytes);
    on::core_runtime::FrameworkRelease(bytes, on::core_runtime::AllocationCategory::kObject);
    conn::DestroyCallContext(context);
    return answer;
  }
  // `text` planted at `at` (no NUL added).
  void PlantChars(uint32_t at, const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i)
      PlantU8(at + static_cast<uint32_t>(i), static_cast<uint8_t>(text[i]));
  }
};

TEST_F(OnlineClientTaskProviderTextTest, TheTextIsReadUpToItsNulAndAtTheLimitAtMost) {
  struct Case {
    const char* name;
    std::string planted;  // followed by a NUL
    size_t answered;
  };
  const Case cases[] = {
      {"short", "quick match", 11},
      {"one below the limit", std::string(kLimit - 1, 'q'), kLimit - 1},
      {"at the limit", std::string(kLimit, 'q'), kLimit},
      {"past the limit", std::string(70000, 'q'), kLimit},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const uint32_t size = static_cast<uint32_t>(c.planted.size()) + 1;
    const uint32_t text = on::core_runtime::FrameworkAllocate(
        size, on::core_runtime::AllocationCategory::kObject);
    ASSERT_NE(text, 0u);
    PlantChars(text, c.planted);
    PlantU8(text + size - 1, 0);
    const std::vector<uint8_t> answer = Answer(text);
    EXPECT_EQ(answer.size(), c.answered);
    EXPECT_TRUE(std::string(answer.begin(), answer.end()) == c.planted.substr(0, c.answered));
    on::core_runtime::FrameworkRelease(text, on::core_runtime::AllocationCategory::kObject);
  }
}

TEST_F(OnlineClientTaskProviderTextTest, ATextRunningToTheEndOfCommittedMemoryStopsThere) {
  ASSERT_TRUE(vdk::guest::HoldsBytes(kEdgeEnd - 1, 1));
  ASSERT_FALSE(vdk::guest::HoldsBytes(kEdgeEnd, 1));
  struct Case {
    const char* name;
    uint32_t text;
    std::string planted;  // no NUL: the region's end comes first
  };
  const Case cases[] = {
      {"the last three bytes", kEdgeEnd - 3, "abc"},
      {"a NUL before the end", kEdgeEnd - 6, std::string("ab\0cde", 6)},
      {"the whole region", kEdgeRegion, std::string(kEdgeRegionSize, 'r')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlantChars(c.text, c.planted);
    const std::string expected = c.planted.substr(0, c.planted.find('\0'));
    const std::vector<uint8_t> answer = Answer(c.text);
    EXPECT_EQ(answer.size(), expected.size());
    EXPECT_TRUE(std::string(answer.begin(), answer.end()) == expected);
  }
}

TEST_F(OnlineClientTaskProviderTextTest, ANullTextIsAnsweredWithNoBytes) {
  EXPECT_TRUE(Answer(0).empty());
}

}  // namespace
