// The platform layer over a run of the game: start-up, 300 frames of the per-frame pump with the
// local profile signed out and in again and a game session created, joined and started through
// the start-up's chain, then shutdown, leaving no task behind.
#include <cstdint>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include <vdkruntime/cvar/library_flags.h>
#include <vdkruntime/heap/process_heap.h>
#include <vdkruntime/system/users.h>

#include "frontend/services/services_api.h"
#include "frontend_services_platform_fixture.h"
#include "online/connection_manager/framework/framework_root.h"
#include "online/remote_calls/session/session.h"
#include "online/remote_calls/singleton_access.h"

namespace {

namespace fs = tavo::frontend::services;
using vdk::GuestPtr;

constexpr uint32_t kInstance = 0x82B61004;
constexpr uint32_t kFrameMilliseconds = 16;

class PlatformRunTest : public PlatformLayerTest {
 protected:
  void SetUp() override {
    PlatformLayerTest::SetUp();
    folder_ = std::filesystem::temp_directory_path() /
              ("platform_run_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
               "_" + std::to_string(reinterpret_cast<uintptr_t>(this)));
    std::filesystem::create_directories(folder_);
    vdk::system::LoadLocalProfile(folder_);
    fs::SetSignInTickOverride(true, tick_);
  }
  void TearDown() override {
    vdk::cvar::Library().net_title_servers.Set("");
    fs::SetSignInTickOverride(false, 0);
    vdk::system::SignInLocalProfile(0);
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
    PlatformLayerTest::TearDown();
  }

  void Frame() {
    tick_ += kFrameMilliseconds;
    fs::SetSignInTickOverride(true, tick_);
    fs::kPumpPlatformNotifications();
  }

  uint32_t TaskCount() const {
    const uint32_t services = ReadU32(kInstance);
    if (services == 0) return 0;
    const uint32_t manager = ReadU32(services + 12);
    return manager == 0 ? 0 : ReadU32(manager + 4);
  }

  std::filesystem::path folder_;
  uint32_t tick_ = 100000;
};

TEST_F(PlatformRunTest, StartupThreeHundredFramesAndShutdownLeaveNoTask) {
  // No title server by default: the glue's session refuses its start and the game is offline.
  EXPECT_TRUE(vdk::cvar::Library().net_title_servers.Get().empty());
  EXPECT_EQ(fs::kStartPlatformLayer(), 0u);
  const uint32_t services = ReadU32(kInstance);
  ASSERT_NE(services, 0u);
  EXPECT_EQ(ReadU32(services + 8), 1u);  // the online features were started
  const uint32_t glue = ReadU32(services + 24);
  ASSERT_NE(glue, 0u);
  EXPECT_EQ(ReadU32(glue + 100), 1u);  // started
  EXPECT_EQ(ReadU32(glue + 88), 0u);   // the connection refused the start
  const uint32_t session = fs::GetGameSession();
  ASSERT_NE(session, 0u);

  bool saw_signed_out = false;
  bool saw_signed_in_again = false;
  for (uint32_t frame = 0; frame < 300; ++frame) {
    if (frame == 40) vdk::system::SignOutLocalProfile();
    if (frame == 120) vdk::system::SignInLocalProfile(0);
    if (frame == 200) {
      EXPECT_EQ(fs::kGameSessionCreate(session), 1u);
    }
    Frame();
    const uint32_t state = fs::kSignIn->signin_info[0].signin_state;
    if (frame > 40 && frame < 120 && state == 0) saw_signed_out = true;
    if (frame > 120 && saw_signed_out && state == 1) saw_signed_in_again = true;
  }
  EXPECT_TRUE(saw_signed_out);
  EXPECT_TRUE(saw_signed_in_again);
  EXPECT_EQ(fs::kSignIn->active_user_index, 0u);
  // The creation completed on a later frame and the chain joined and started the session.
  EXPECT_EQ(fs::kGameSessionIsIn(session), 1u);
  EXPECT_EQ(fs::kGameSessionIsStarted(session), 1u);
  // Every task settled and was deleted.
  EXPECT_EQ(TaskCount(), 0u);

  // An end of the session still pending at shutdown is cancelled (state 3, no callback) and the
  // manager's list is freed; the task object itself stays, as a withdrawn request may still
  // write into it.
  EXPECT_EQ(fs::kGameSessionEnd(session), 1u);
  ASSERT_EQ(TaskCount(), 1u);
  const uint32_t manager = ReadU32(ReadU32(kInstance) + 12);
  const uint32_t node = ReadU32(ReadU32(manager));  // the sentinel's next node
  const uint32_t task = ReadU32(node + 8);
  ASSERT_NE(task, 0u);
  EXPECT_TRUE(vdk::heap::ProcessHeap()->IsLive(task));
  fs::kShutdownPlatformLayer();
  EXPECT_EQ(ReadU32(kInstance), 0u);
  EXPECT_EQ(ReadU32(task + 24), 3u);
  EXPECT_EQ(fs::kGameSessionIsStarted(session), 1u);  // the end's completion never ran
  EXPECT_FALSE(vdk::heap::ProcessHeap()->IsLive(node));
  EXPECT_FALSE(vdk::heap::ProcessHeap()->IsLive(manager));
}

// The same start-up with a title server listed: the glue's session is accepted and the framework
// runs its own worker while the frames go on; the shutdown takes the framework down with the glue.
TEST_F(PlatformRunTest, WithATitleServerListedTheShutdownTakesTheFrameworkDown) {
  vdk::cvar::Library().net_title_servers.Set("192.0.2.10=title");
  EXPECT_EQ(fs::kStartPlatformLayer(), 0u);
  const uint32_t services = ReadU32(kInstance);
  ASSERT_NE(services, 0u);
  const uint32_t glue = ReadU32(services + 24);
  ASSERT_NE(glue, 0u);
  EXPECT_EQ(ReadU32(glue + 100), 1u);  // started
  EXPECT_EQ(ReadU32(glue + 88), 1u);   // the session accepted the start
  const uint32_t root = tavo::online::remote_calls::GetFrameworkRoot();
  ASSERT_NE(root, 0u);
  EXPECT_TRUE(tavo::online::connection_manager::CoreHasWorkers(ReadU32(root + 28)));
  // The worker was asked for that root only: the switch is off again.
  EXPECT_FALSE(
      tavo::online::connection_manager::GetFrameworkRootConfiguration().start_worker_threads);
  for (uint32_t frame = 0; frame < 30; ++frame) Frame();
  fs::kShutdownPlatformLayer();
  EXPECT_EQ(ReadU32(kInstance), 0u);
  EXPECT_EQ(tavo::online::remote_calls::GetFrameworkRoot(), 0u);
  EXPECT_EQ(tavo::online::remote_calls::GetCurrentSession(), 0u);
}

}  // namespace
