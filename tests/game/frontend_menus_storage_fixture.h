// A fixture for the storage routines on a temporary user data folder: the content layer reset
// and pointed at the folder, a signed-in profile, the device's free space in units of 64 KiB and
// save packages planted by file name.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <utility>

#include <vdk/ppc/memory.h>

#include <vdkruntime/files/file_system.h>
#include <vdkruntime/system/content.h>

#include "frontend/menus/storage_api.h"
#include "frontend/services/signin_api.h"
#include "platform/files_temp_tree.h"
#include "support/guest_test.h"

namespace tavo::test {

// Waits (at most 30 seconds) until no storage worker runs, serving the main thread's side of a
// pending save meanwhile: a worker still running when the test's guest memory goes would run on
// in freed memory. False when one still runs.
inline bool WaitForStorageWorkerToLeave(uint8_t* base) {
  constexpr uint32_t kWorkerThread = 0x82B69000 + 40;
  constexpr uint32_t kRunningWorker = 0x82B69000 + 0x1B0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (vdk::mem::Load32(base, kRunningWorker) != 0 || vdk::mem::Load32(base, kWorkerThread) != 0) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    frontend::menus::UpdateStorageNotifications();
    std::this_thread::yield();
  }
  return true;
}

class StorageContentTest : public GuestTest {
 public:
  using GuestTest::PlantU32;

  void SetFreeUnits(uint64_t units) {
    vdk::system::SetDeviceSpaceForTesting(vdk::system::DeviceSpace{1ull << 36, units << 16});
  }
  void PlantSave(const std::string& name) {
    tree_.Write("user/content/saves/" + name + "/" + name, "AAAA");
  }

 protected:
  void SetUp() override {
    GuestTest::SetUp();
    StartCheckingHeaps(4);
    InstallRegisteredFunctions();
    ResetContent();
    frontend::services::SignInConsole console;
    console.get_signin_state = [](uint32_t) { return 1u; };
    frontend::services::SetSignInConsole(std::move(console));
  }
  void TearDown() override {
    EXPECT_TRUE(WaitForStorageWorkerToLeave(base())) << "the storage worker did not end";
    frontend::services::SetSignInConsole({});
    vdk::system::ResetContentForTesting();
    vdk::files::FileSystem::Get().Configure({});
    StopCheckingHeaps();
    GuestTest::TearDown();
  }
  // The content layer as at the start, on the folder, with 100 free units.
  void ResetContent() {
    vdk::system::ResetContentForTesting();
    vdk::files::FileSystem::Get().Configure(tree_.Roots());
    SetFreeUnits(100);
  }

  TempTree tree_;
};

}  // namespace tavo::test
