// A fixture for the storage routines on a temporary user data folder: the content layer reset
// and pointed at the folder, a signed-in profile, the device's free space in units of 64 KiB and
// save packages planted by file name.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include <vdkruntime/files/file_system.h>
#include <vdkruntime/system/content.h>

#include "frontend/services/signin_api.h"
#include "platform/files_temp_tree.h"
#include "support/guest_test.h"

namespace tavo::test {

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
