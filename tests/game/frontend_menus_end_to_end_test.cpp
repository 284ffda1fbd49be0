// The front end end to end over the platform layer and the system software: the pause menu opened
// by the platform layer's request flag, the storage worker choosing the device, a new save named
// with typed keys on the keyboard page and written through the platform layer to a temporary user
// data folder, the game state changed, the save loaded back from the saved-games page and the
// state compared, the load going on in the save's resume level on the next frame, and the pause
// menu's dashboard row ending the run once the save is committed.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/files/file_system.h>
#include <vdkruntime/input/input_exports.h>
#include <vdkruntime/input/input_system.h>
#include <vdkruntime/kernel/threads.h>
#include <vdkruntime/system/content.h>
#include <vdkruntime/system/users.h>

#include "engine/game/engine_state_records.h"
#include "engine/game/game_api.h"
#include "engine/game/level_flow/level_names_records.h"
#include "engine/memory/memory_api.h"
#include "frontend/menus/menus_api.h"
#include "frontend/movie/movie_api.h"
#include "frontend/services/services_api.h"
#include "frontend/services/signin_records.h"
#include "frontend/ui/frame/ui_frame_api.h"
#include "frontend_ui_frame_fixture.h"
#include "platform/files_temp_tree.h"
#include "script/input/controls_api.h"

namespace {

namespace menus = tavo::frontend::menus;
namespace services = tavo::frontend::services;
namespace sys = vdk::system;

// The input layer's control table: the count at +5820 and the 28-byte records (state at +16).
constexpr uint32_t kInputBlock = 0x82C8C7A0;
constexpr uint32_t kControls = 0x82CC0000;
constexpr uint32_t kControlBytes = 28;
constexpr uint32_t kControlCount = 60;
constexpr uint32_t kAccept = 43;
constexpr uint32_t kDown = 45;
constexpr uint32_t kToggle = 46;
constexpr uint32_t kBack = 54;
// The front end's open flag: the engine's front-end screen flag.
constexpr uint32_t kUiEnabled = 0x82875F2C;
// The storage state: the chosen device and the worker's handle.
constexpr uint32_t kStorageState = 0x82B69000;
constexpr uint32_t kDeviceId = kStorageState + 16;
constexpr uint32_t kWorkerThread = kStorageState + 40;
// The progress table: ten entries of count and score.
constexpr uint32_t kProgressTable = 0x82BF7A00;
// The current level's name the engine answers.
constexpr uint32_t kLevelName = 0x82CC8000;
// The engine allocations' region.
constexpr uint32_t kArena = 0x4C000000;
constexpr uint32_t kArenaSize = 0x100000;
// Frames a page change may take at most.
constexpr int kSlideFrames = 400;

class FrontEndEndToEndTest : public tavo::test::UiFrameTest {
 protected:
  void SetUp() override {
    UiFrameTest::SetUp();
    // The engine's allocations come from a region of the test's own, never reused.
    Commit(kArena, kArenaSize);
    RegisterDouble(tavo::engine::memory::kEngineAlloc, [this](uint32_t size, uint32_t) {
      const uint32_t block = kArena + arena_used_;
      if (size > kArenaSize - arena_used_) return uint32_t{0};
      arena_used_ += (size + 15) & ~15u;
      return block;
    });
    RegisterDouble(tavo::engine::memory::kEngineFree,
                   [](vdk::GuestPtr<vdk::be_u32> block, uint32_t) { *block = 0; });
    sys::ResetContentForTesting();
    vdk::files::FileSystem::Get().Configure(tree_.Roots());
    sys::LoadLocalProfile(tree_.Roots().user_data);
    sys::SetDeviceSpaceForTesting(sys::DeviceSpace{1ull << 36, 100ull << 16});
    input_ = std::make_unique<vdk::input::InputSystem>(
        vdk::input::InputOptions{.sdl_controllers = false});
    RegisterDouble(tavo::script::input::kPollInput, [](uint32_t) {});
    RegisterDouble(tavo::frontend::movie::kSetMovieVolume, [](uint32_t) {});
    RegisterDouble(tavo::frontend::movie::kQueueMovie, [](uint32_t, uint8_t, uint8_t) {});
    RegisterDouble(tavo::frontend::movie::kStartQueuedMovie, [] {});
    RegisterDouble(tavo::engine::game::kGoToNextLevel, [this](uint32_t name, uint32_t) {
      ++levels_started_;
      level_started_ = ReadString(name, 32);
    });
    RegisterDouble(tavo::engine::game::kGetCurrentLevelName, [] { return kLevelName; });
    PlantString(kLevelName, "level");
    // The game data's one level, the level being played: a save resumes there.
    namespace game = tavo::engine::game;
    PlantString(game::kEngineStateBlock.address() +
                    static_cast<uint32_t>(offsetof(game::EngineStateBlock, level_names)),
                "level");
    PlantU8(game::kEngineStateBlock.address() +
                static_cast<uint32_t>(offsetof(game::EngineStateBlock, level_name_count)),
            1);
    PlantString(game::kLevelNameMirror, "level");
    PlantU32(kInputBlock + 5820, kControlCount);
    PlantU32(kInputBlock + 5824, kControls);
    for (uint32_t i = 0; i < kControlCount * kControlBytes; ++i)
      PlantU8(kControls + i, 0);
    menus::BuildFrontEndPages();
  }
  void TearDown() override {
    input_.reset();
    sys::ResetContentForTesting();
    vdk::files::FileSystem::Get().Configure({});
    UiFrameTest::TearDown();
  }

  // One frame of the front end: the UI frame draws, slides and hands the input to the dispatcher.
  void Frame() { tavo::frontend::ui::RunUiFrame(kView); }
  // Presses a control for one frame.
  void Press(uint32_t control) {
    PlantU32(kControls + control * kControlBytes + 16, 1);
    Frame();
    PlantU32(kControls + control * kControlBytes + 16, 0);
  }
  // Runs frames until no page change or slide is under way; false when it does not end.
  bool Settle() {
    for (int i = 0; i < kSlideFrames; ++i) {
      const uint32_t mode = ReadU32(kMode);
      if (mode != 2 && mode != 3) return true;
      tavo::frontend::ui::RunUiFrame(kView);
    }
    return false;
  }
  // Waits, without sleeping and at most 20 seconds, until the storage worker has ended.
  bool WaitForWorker() {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (ReadU32(kWorkerThread) != 0) {
      if (std::chrono::steady_clock::now() > until) return false;
      std::this_thread::yield();
    }
    return true;
  }
  // Types the text on the keyboard page, one keystroke a frame.
  void Type(const std::string& text) {
    for (const char c : text) {
      input_->PushKeystroke(
          {static_cast<uint16_t>(c), static_cast<uint16_t>(c), vdk::input::kKeyDown});
      Frame();
    }
  }
  uint32_t PageIdShown() const { return ReadU32(Page(ReadU32(kCurrentSlot)) + 4); }
  std::vector<uint32_t> Progress() const {
    std::vector<uint32_t> words;
    for (uint32_t i = 0; i < 20; ++i)
      words.push_back(ReadU32(kProgressTable + 4 * i));
    return words;
  }
  // A consistent progress table: entry 0's score is the sum of the others'.
  void PlantProgress(uint32_t base) {
    uint32_t total = 0;
    for (uint32_t i = 1; i < 10; ++i) {
      PlantU32(kProgressTable + 8 * i, base + i);           // count
      PlantU32(kProgressTable + 8 * i + 4, base * 10 + i);  // score
      total += base * 10 + i;
    }
    PlantU32(kProgressTable, base);
    PlantU32(kProgressTable + 4, total);
  }

  // The platform layer's request flag opens the pause menu, as the frame step does; true once the
  // storage worker has chosen the device and the menu has slid in.
  bool OpenPauseMenu() {
    PlantU8(services::kSignInNotice.address(), 1);
    if (services::kConsumeFrontEndRequest() == 0) return false;
    menus::kOpenPauseMenuFromPlatform();
    if (ReadU32(kUiEnabled) == 0 || ReadU32(kCurrentSlot) != ReadU32(kPauseMenuSlot)) return false;
    return WaitForWorker() && ReadU32(kDeviceId) == sys::kSaveDeviceId && Settle() &&
           PageIdShown() == 16u;
  }

  tavo::test::TempTree tree_;
  std::unique_ptr<vdk::input::InputSystem> input_;
  int levels_started_ = 0;
  std::string level_started_;
  uint32_t arena_used_ = 0;
};

TEST_F(FrontEndEndToEndTest, APauseMenuSaveLoadsBackAndTheDashboardRowEndsTheRun) {
  PlantProgress(3);
  const std::vector<uint32_t> saved = Progress();

  // The pause menu on the platform's request; the one device is chosen without a screen.
  ASSERT_TRUE(OpenPauseMenu());
  EXPECT_EQ(ReadU32(kSelected), 0u);  // no save yet: the new-save row

  // A new save, named on the keyboard page with typed keys and a line feed.
  Press(kAccept);
  ASSERT_TRUE(Settle());
  ASSERT_EQ(PageIdShown(), 0u);
  Type("ZED");
  Type("\n");
  ASSERT_TRUE(Settle());
  ASSERT_TRUE(tree_.Exists("user/content/saves/ZED/ZED"));
  const std::string package = tree_.Read("user/content/saves/ZED/ZED");
  ASSERT_GE(package.size(), 8u + 260u);
  EXPECT_EQ(package.substr(0, 4), "AAAA");
  // The body begins with the progress table as it was, big-endian.
  for (uint32_t i = 0; i < 20; ++i) {
    const auto byte = [&](uint32_t k) { return static_cast<uint8_t>(package[8 + 4 * i + k]); };
    EXPECT_EQ(uint32_t{byte(0)} << 24 | uint32_t{byte(1)} << 16 | uint32_t{byte(2)} << 8 | byte(3),
              saved[i])
        << i;
  }
  EXPECT_TRUE(sys::MountedContentRoots().empty());
  // Once saved, the keyboard page gives way to the pause menu again on the next frame.
  EXPECT_EQ(ReadU32(kMode), 1u);
  Frame();
  ASSERT_TRUE(Settle());
  ASSERT_EQ(PageIdShown(), 16u);
  EXPECT_EQ(levels_started_, 0);

  // The game changes its state; the save is loaded back from the saved-games page.
  PlantProgress(50);
  ASSERT_NE(Progress(), saved);
  for (int i = 0; i < 10 && ReadU32(kSelected) != 1; ++i)
    Press(kDown);
  ASSERT_EQ(ReadU32(kSelected), 1u);  // the saved-games row
  Press(kAccept);
  ASSERT_TRUE(Settle());
  ASSERT_EQ(PageIdShown(), 1u);
  Press(kAccept);
  EXPECT_EQ(Progress(), saved);
  EXPECT_EQ(levels_started_, 0);

  // The next frame's menu gate commits the loaded progress and goes on in the save's resume
  // level (body offset 144): the front end closes and the level starts once.
  PlantProgress(70);
  Frame();
  EXPECT_EQ(levels_started_, 1);
  EXPECT_EQ(level_started_, std::string(package.c_str() + 8 + 144));
  EXPECT_EQ(ReadU32(kUiEnabled), 0u);
  EXPECT_EQ(Progress(), saved);
  Frame();
  EXPECT_EQ(levels_started_, 1);

  // The dashboard row, from the pause menu opened again: the confirm box, yes, and the run ends
  // with code 0, the save kept.
  ASSERT_TRUE(OpenPauseMenu());
  for (int i = 0; i < 10 && ReadU32(kSelected) != 6; ++i)
    Press(kDown);
  ASSERT_EQ(ReadU32(kSelected), 6u);  // the dashboard row
  Press(kAccept);
  ASSERT_EQ(ReadU32(kMode), 7u);  // the confirm box
  Press(kToggle);                 // to yes
  const uint32_t code = vdk::kernel::RunAsThreadTop([this]() -> uint32_t {
    Press(kAccept);
    return 0xBADu;  // the run did not end
  });
  EXPECT_EQ(code, 0u);
  EXPECT_TRUE(sys::MountedContentRoots().empty());
  EXPECT_EQ(tree_.Read("user/content/saves/ZED/ZED"), package);
}

}  // namespace
