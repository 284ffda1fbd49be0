// SystemUsersTest: guest memory and the local profile loaded from a fresh folder of the test's
// own (the profile_name setting "Player"), with the profile file's bytes as helpers.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/cvar/library_flags.h>
#include <vdkruntime/system/users.h>

#include "support/guest_test.h"

namespace tavo::test {

// Gives each test a profile folder of its own and a newly loaded profile. The folder name joins
// the GoogleTest seed and the test name under the system temp directory; SetUp empties it, then
// loads the profile once the setting is in place. FileBytes and WriteFile go straight to the
// profile file, so a test can check or replace what the next LoadLocalProfile reads.
class SystemUsersTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    static_cast<void>(vdk::cvar::Library());
    vdk::cvar::Library().profile_name.Set("Player");
    folder_ = std::filesystem::temp_directory_path() /
              ("vdk_users_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
               "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    vdk::system::LoadLocalProfile(folder_);
  }
  void TearDown() override {
    // The settings outlive the test object, so a name changed by a test is put back here.
    vdk::cvar::Library().profile_name.Set("Player");
    std::filesystem::remove_all(folder_);
    GuestTest::TearDown();
  }
  // A missing file gives an empty vector, just as an empty file does.
  std::vector<uint8_t> FileBytes() const {
    std::ifstream in(folder_ / vdk::system::kProfileFileName, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  void WriteFile(const std::vector<uint8_t>& bytes) const {
    std::ofstream out(folder_ / vdk::system::kProfileFileName, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
  }

  std::filesystem::path folder_;
};

}  // namespace tavo::test
