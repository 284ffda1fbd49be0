// Deleting files on the writable drive: Z as given, D at the same path on Z, other drives and
// paths that leave the drive's root not at all.
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "resource/level/level_api.h"
#include "resource_level_fixture.h"

namespace {

namespace level = tavo::resource::level;

class ResourceLevelWritableDriveTest : public LevelDataTest {};

TEST_F(ResourceLevelWritableDriveTest, OnlyFilesOnTheWritableDriveAreDeleted) {
  struct Case {
    const char* path;
    const char* file;  // the file below the tree's top that the case concerns
    bool deleted;
  };
  const Case cases[] = {
      {"d:\\data\\x.bin", "cache/utility/data/x.bin", true},
      {"z:\\a", "cache/utility/a", true},
      {"Z:\\Data\\Y.bin", "cache/utility/Data/Y.bin", true},
      {"C:\\a", "cache/utility/a", false},
      {"D:a", "cache/utility/a", false},
      {"", "cache/utility/a", false},
      {"game:\\a", "game/a", false},
      {"d:\\only_on_d", "game/only_on_d", false},  // the data drive's own file stays
      {"z:\\..\\..\\outside\\o", "outside/o", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    tree_.Write(c.file, "x");
    const uint32_t result = level::kDeleteFileOnWritableDrive(Name(c.path));
    EXPECT_EQ(result != 0, c.deleted);
    EXPECT_EQ(tree_.Exists(c.file), !c.deleted);
  }
}

TEST_F(ResourceLevelWritableDriveTest, APathOnDriveDOverItsCopyBufferIsRefused) {
  const std::string tail(300, 'n');
  tree_.Write("cache/utility/" + tail.substr(0, 200), "x");
  EXPECT_EQ(level::DeleteFileOnWritableDrive(Name("d:\\" + tail)), 0u);
  EXPECT_EQ(level::DeleteFileOnWritableDrive(Name("d:\\" + tail.substr(0, 200))), 1u);
  // 263 characters fit the copy with its terminator; a longer path is never cut to a file that
  // its first 263 characters name.
  const std::string folder(200, 'f');
  const std::string file = "cache/utility/" + folder + "/" + std::string(59, 'g');
  const std::string fits = "d:\\" + folder + "\\" + std::string(59, 'g');
  ASSERT_EQ(fits.size(), 263u);
  tree_.Write(file, "x");
  EXPECT_EQ(level::DeleteFileOnWritableDrive(Name(fits + "g")), 0u);
  EXPECT_EQ(level::DeleteFileOnWritableDrive(Name(fits + std::string(40, 'g'))), 0u);
  EXPECT_TRUE(tree_.Exists(file));
  EXPECT_EQ(level::DeleteFileOnWritableDrive(Name(fits)), 1u);
  EXPECT_FALSE(tree_.Exists(file));
}

}  // namespace
