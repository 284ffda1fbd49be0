// Leaving for the dashboard: the calling thread ends with code 0 and a save still open on another
// thread is committed before it does.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

#include <gtest/gtest.h>

#include <vdkruntime/kernel/exports.h>
#include <vdkruntime/kernel/threads.h>
#include <vdkruntime/system/content.h>
#include <vdkruntime/system/loader.h>

#include "platform/system_content_fixture.h"
#include "support/log_capture.h"

namespace {

namespace sys = vdk::system;

class SystemLoaderTest : public tavo::test::SystemContentTest {};

// Leaves for the title on a thread of its own (as the game's thread would); its exit code and
// whether it has ended.
class Leaver {
 public:
  explicit Leaver(uint32_t title) {
    thread_ = std::thread([this, title] {
      code_ = vdk::kernel::RunAsThreadTop([title]() -> uint32_t {
        sys::XamLoaderLaunchTitle(title, 0);
        return 7;  // not reached
      });
      ended_.store(true, std::memory_order_release);
    });
  }
  ~Leaver() {
    if (thread_.joinable()) thread_.join();
  }
  bool ended() const { return ended_.load(std::memory_order_acquire); }
  uint32_t Join() {
    thread_.join();
    return code_;
  }

 private:
  std::thread thread_;
  uint32_t code_ = 0xFFFFFFFF;
  std::atomic<bool> ended_{false};
};

// Waits, with a bound of 20 seconds and without sleeping, until the log holds the text.
bool WaitForLine(const tavo::test::LogCapture& log, std::string_view text) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!log.Contains(text)) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::yield();
  }
  return true;
}

TEST_F(SystemLoaderTest, LeavingForTheDashboardEndsTheCallingThreadWithCodeZero) {
  for (const uint32_t title : {0u, 0x82A00000u}) {
    Leaver leaver(title);
    EXPECT_EQ(leaver.Join(), 0u) << title;
  }
}

TEST_F(SystemLoaderTest, ASaveOpenOnAnotherThreadIsCommittedBeforeTheRunEnds) {
  tavo::test::ScopedLogLevel level(vdk::RegisterLogCategory("users"), spdlog::level::info);
  tavo::test::LogCapture log;
  PlantRecord("slot");
  ASSERT_EQ(Create(vdk::system::kContentCreateAlways), 0u);
  Leaver leaver(0);
  ASSERT_TRUE(WaitForLine(log, "Leaving for the dashboard"));
  // The save is still open: the run does not end under it.
  EXPECT_FALSE(leaver.ended());
  ASSERT_TRUE(WriteFile("data", "kept"));
  ASSERT_EQ(Close(), 0u);
  EXPECT_EQ(leaver.Join(), 0u);
  EXPECT_EQ(Saved("slot", "data"), "kept");
}

TEST_F(SystemLoaderTest, WithNothingOpenTheWaitForSavesEndsAtOnce) {
  EXPECT_TRUE(sys::WaitUntilNoContentMounted(0));
  PlantRecord("slot");
  ASSERT_EQ(Create(vdk::system::kContentCreateAlways), 0u);
  EXPECT_FALSE(sys::WaitUntilNoContentMounted(0));
  ASSERT_EQ(Close(), 0u);
  EXPECT_TRUE(sys::WaitUntilNoContentMounted(0));
}

TEST_F(SystemLoaderTest, TheLoaderExportIsInTheTable) {
  EXPECT_NE(vdk::kernel::FindExport("XamLoaderLaunchTitle"), nullptr);
}

}  // namespace
