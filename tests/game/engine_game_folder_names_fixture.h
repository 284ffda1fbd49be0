// The folder-name collector's tests' fixture: the name table (150 entries of 30 bytes, the count
// byte after it), the planted search pattern and excluded name at their literal addresses, and a
// temporary data root served as the file system's roots with folders made under game/levels.
#pragma once

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/files/file_system.h>

#include "platform/files_temp_tree.h"
#include "support/guest_test.h"

namespace tavo::engine::game::test {

inline constexpr uint32_t kTable = 0x82BFE620;
inline constexpr uint32_t kCount = 0x82BFF7B4;
inline constexpr uint32_t kPattern = 0x820053A8;
inline constexpr uint32_t kExcluded = 0x820053A0;

class EngineFolderNamesFixture : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    vdk::files::FileSystem::Get().Configure(tree_.Roots());
    InstallRegisteredFunctions();
  }
  void TearDown() override {
    vdk::files::FileSystem::Get().Configure({});
    GuestTest::TearDown();
  }

  void MakeFolder(const std::string& name) {
    std::filesystem::create_directories(tree_ / "game/levels" / name);
  }
  // The names the table holds, in table order, up to its count.
  std::vector<std::string> Table() const {
    std::vector<std::string> names;
    for (uint32_t i = 0; i < ReadU8(kCount); ++i)
      names.push_back(ReadString(kTable + 30 * i, 30));
    return names;
  }
  std::set<std::string> TableSet() const {
    const std::vector<std::string> names = Table();
    return {names.begin(), names.end()};
  }

  tavo::test::TempTree tree_;
};

}  // namespace tavo::engine::game::test
