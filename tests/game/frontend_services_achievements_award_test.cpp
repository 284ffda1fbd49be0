// The achievement award (0x820F3890) end to end: the platform object's task manager, the online
// services' achievement list, the system layer's achievement write and record file under a
// temporary user data folder, the toast, and a restart that lists the unlock without a toast.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/heap/allocation.h>
#include <vdkruntime/system/achievement_manager.h>
#include <vdkruntime/system/completions.h>
#include <vdkruntime/system/services.h>

#include "frontend/services/services_api.h"
#include "support/guest_test.h"
#include "support/log_capture.h"

namespace {

namespace svc = tavo::frontend::services;
namespace sys = vdk::system;
namespace fs = std::filesystem;
using vdk::GuestPtr;

// The sign-in block: the active user at +320, the online mask at +336, the first signed-in user
// at +348.
constexpr uint32_t kSignIn = 0x82B62000;
constexpr uint32_t kFrameBound = 50;

class AchievementAwardTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    StartCheckingHeaps(16);
    InstallRegisteredFunctions();
    sys::DropPendingRequests();
    std::string pattern = (fs::temp_directory_path() / "award_user_data_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    user_data_ = pattern;
    Restart();
    PlantU32(kSignIn + 320, 0);
    PlantU32(kSignIn + 336, 1);
    PlantU32(kSignIn + 348, 0);
    // The platform object with its task manager, and 12 achievements for the list.
    const GuestPtr<svc::PlatformServices> services = svc::GetPlatformServices();
    ASSERT_NE(services.address(), 0u);
    services->achievement_capacity = 12;
    const uint32_t manager = vdk::crt::OperatorNew(sizeof(svc::TaskManager));
    ASSERT_NE(manager, 0u);
    svc::ConstructTaskManager(GuestPtr<svc::TaskManager>(manager));
    services->task_manager = manager;
    manager_ = GuestPtr<svc::TaskManager>(manager);
  }
  void TearDown() override {
    sys::StopAchievementRecord();
    sys::DropPendingRequests();
    StopCheckingHeaps(false);
    GuestTest::TearDown();
    std::error_code ignored;
    fs::remove_all(user_data_, ignored);
  }

  // A restart of the system layer: a new manager seeded from the record file.
  void Restart() {
    sys::StopAchievementRecord();
    shell_ = std::make_unique<sys::AchievementManager>();
    toasts_.clear();
    shell_->RegisterNotificationCallback(
        [this](const vdk::ui::AchievementNotification& n) { toasts_.push_back(n.id); });
    sys::StartAchievementRecord(user_data_, shell_.get());
  }
  // Frames until the list has read the console's details again.
  bool PumpUntilLoaded() {
    for (uint32_t frame = 0; frame < kFrameBound; ++frame) {
      if (svc::ArePlayerAchievementsLoaded() != 0) return true;
      sys::AdvanceSystemFrame();
      svc::UpdateTasks(manager_);
    }
    return svc::ArePlayerAchievementsLoaded() != 0;
  }
  std::vector<uint8_t> RecordFile() const {
    std::ifstream in(user_data_ / "achievements.dat", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  // The ids the record file holds, in unlock order.
  std::vector<uint32_t> StoredIds() const {
    const std::vector<uint8_t> bytes = RecordFile();
    std::vector<uint32_t> ids;
    for (const sys::AchievementUnlock& unlock :
         sys::ParseAchievementRecord(bytes.data(), bytes.size()))
      ids.push_back(unlock.id);
    return ids;
  }

  fs::path user_data_;
  std::unique_ptr<sys::AchievementManager> shell_;
  std::vector<uint32_t> toasts_;
  GuestPtr<svc::TaskManager> manager_{0};
};

TEST_F(AchievementAwardTest, AnAwardIsWrittenOnceToastedOnceAndListedAfterARestart) {
  EXPECT_EQ(svc::IsPlayerAchievementUnlocked(12), 0u);
  svc::kAwardAchievement(12);
  // One write reached the system layer: the record holds the unlock, the shell toasted it.
  ASSERT_EQ(sys::RecordedAchievements().size(), 1u);
  EXPECT_EQ(sys::RecordedAchievements()[0].id, 12u);
  EXPECT_EQ(toasts_, (std::vector<uint32_t>{12}));
  EXPECT_EQ(StoredIds(), (std::vector<uint32_t>{12}));
  // The write started a read for the first signed-in user: the list now knows the unlock.
  ASSERT_TRUE(PumpUntilLoaded());
  EXPECT_EQ(svc::IsPlayerAchievementUnlocked(12), 1u);
  EXPECT_EQ(svc::IsPlayerAchievementUnlocked(13), 0u);

  // Awarded again: written again, no second unlock, no second toast.
  svc::kAwardAchievement(12);
  EXPECT_EQ(sys::RecordedAchievements().size(), 1u);
  EXPECT_EQ(StoredIds(), (std::vector<uint32_t>{12}));
  EXPECT_EQ(toasts_.size(), 1u);

  // After a restart the overlay lists the stored unlock, and nothing is toasted, not even when
  // the game awards it once more.
  Restart();
  ASSERT_TRUE(PumpUntilLoaded());
  svc::kAwardAchievement(12);
  EXPECT_TRUE(toasts_.empty());
  const auto listed = shell_->Unlocked();
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].id, 12u);
}

// A read that finds nothing (no achievement recorded yet) fails: its enumeration is closed, so
// the read the next award starts goes ahead and loads the list.
TEST_F(AchievementAwardTest, AFailedReadClosesItsEnumerationAndTheNextReadLoads) {
  const uint32_t list = svc::GetAchievementList();
  ASSERT_NE(list, 0u);
  svc::kReadAchievementsMethod(GuestPtr<svc::AchievementList>(list), 0, 0, 12);
  ASSERT_NE(ReadU32(list + 16), 0u);  // the enumeration of the read under way
  for (uint32_t frame = 0; frame < kFrameBound && ReadU32(list + 16) != 0; ++frame) {
    sys::AdvanceSystemFrame();
    svc::UpdateTasks(manager_);
  }
  EXPECT_EQ(ReadU32(list + 16), 0u);
  EXPECT_EQ(svc::ArePlayerAchievementsLoaded(), 0u);
  svc::kAwardAchievement(3);
  ASSERT_TRUE(PumpUntilLoaded());
  EXPECT_EQ(svc::IsPlayerAchievementUnlocked(3), 1u);
}

// A write whose entries cannot be allocated sends nothing and says so.
TEST_F(AchievementAwardTest, AWriteWithNoRoomForItsEntriesSendsNothing) {
  tavo::test::LogCapture log;
  svc::WritePlayerAchievements(0x20000000, 0);
  EXPECT_TRUE(sys::RecordedAchievements().empty());
  EXPECT_TRUE(toasts_.empty());
  EXPECT_TRUE(log.Contains("nothing is written"));
}

TEST_F(AchievementAwardTest, TheEntryTakesTheIdFromTheLow16BitsSignExtended) {
  struct Case {
    int32_t argument;
    uint32_t id;
  };
  const Case cases[] = {{0x00050007, 7}, {0x12347FFF, 0x7FFF}, {0x0000FFF0, 0xFFFFFFF0}};
  for (const Case& c : cases) {
    svc::kAwardAchievement(c.argument);
    const auto recorded = sys::RecordedAchievements();
    ASSERT_FALSE(recorded.empty()) << c.argument;
    EXPECT_EQ(recorded.back().id, c.id) << c.argument;
  }
}

}  // namespace
