// ServicesTest: guest memory, a temporary user data folder and the achievement record started on
// it with a manager of the test's own that counts its deliveries (the toasts).
#pragma once

#include <cstdint>
#include <vector>

#include <vdkruntime/system/achievement_manager.h>
#include <vdkruntime/system/completions.h>
#include <vdkruntime/system/services.h>

#include "files_fixture.h"

namespace tavo::test {

class ServicesTest : public FilesTest {
 protected:
  void SetUp() override {
    FilesTest::SetUp();
    vdk::system::DropPendingRequests();
    vdk::system::ForgetUserContexts();
    StartRecord();
  }
  void TearDown() override {
    vdk::system::StopAchievementRecord();
    vdk::system::DropPendingRequests();
    vdk::system::ForgetUserContexts();
    FilesTest::TearDown();
  }

  // Starts the record afresh on the user data folder with a new manager (a restart).
  void StartRecord() {
    vdk::system::StopAchievementRecord();
    manager_ = std::make_unique<vdk::system::AchievementManager>();
    toasts_.clear();
    manager_->RegisterNotificationCallback(
        [this](const vdk::ui::AchievementNotification& n) { toasts_.push_back(n.id); });
    vdk::system::StartAchievementRecord(tree_.Roots().user_data, manager_.get());
  }

  // A zeroed 28-byte overlapped block (event 0 unless given).
  uint32_t NewBlock(uint32_t event = 0) {
    const uint32_t block = Alloc(28);
    PlantU32(block + 12, event);
    return block;
  }
  vdk::GuestPtr<vdk::files::XOverlapped> Ov(uint32_t block) {
    return vdk::GuestPtr<vdk::files::XOverlapped>(block);
  }
  uint32_t Start(uint32_t message, uint32_t block, uint32_t size, uint32_t overlapped = 0) {
    return vdk::system::XMsgStartIORequest(0xFB, message, Ov(overlapped), block, size);
  }

  std::unique_ptr<vdk::system::AchievementManager> manager_;
  std::vector<uint32_t> toasts_;
};

}  // namespace tavo::test
