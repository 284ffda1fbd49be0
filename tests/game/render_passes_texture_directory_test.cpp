// The texture directory: the data path put in front of the name unless the name holds it, one
// trailing separator dropped, built once; the auxiliary directory always prefixed; the scratch
// buffer's address; and the file path of a name.
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "render/passes/passes_api.h"
#include "support/guest_test.h"

namespace {

namespace passes = tavo::render::passes;

class TextureDirectoryTest : public GuestTest {
 protected:
  static constexpr uint32_t kDirectory = 0x82C3E440;
  static constexpr uint32_t kAuxiliary = 0x82C3E960;
  static constexpr uint32_t kBuilt = 0x82B385CC;
  static constexpr uint32_t kAuxiliaryBuilt = 0x82B385C8;
  static constexpr uint32_t kWork = 0x30100000;
  static constexpr uint32_t kDataPath = kWork;
  static constexpr uint32_t kName = kWork + 0x400;
  static constexpr uint32_t kOut = kWork + 0x800;

  void SetUp() override {
    GuestTest::SetUp();
    Commit(kWork, 0x1000);
    InstallRegisteredFunctions();
    PlantString(0x8200545C, "%s");
    PlantString(0x820A7432, "");
    PlantString(0x82010B34, "%s\\%s");
    PlantString(kDataPath, "game:\\data\\");
    RegisterDouble<uint32_t()>(0x82226B10, [] { return kDataPath; });
    PlantU32(kBuilt, 0);
    PlantU32(kAuxiliaryBuilt, 0);
  }
  std::string Text(uint32_t at) const { return vdk::guest::ReadString(at, 512); }
};

TEST_F(TextureDirectoryTest, TheDirectoryIsTheDataPathAndTheName) {
  struct Case {
    const char* name;
    const char* directory;
  };
  const Case cases[] = {
      {"textures", "game:\\data\\textures"},    {"textures\\", "game:\\data\\textures"},
      {"textures/", "game:\\data\\textures"},   {"textures\\\\", "game:\\data\\textures\\"},
      {"game:\\data\\own", "game:\\data\\own"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlantU32(kBuilt, 0);
    PlantString(kName, c.name);
    passes::kInitTextureDirectory(kName);
    EXPECT_EQ(Text(kDirectory), c.directory);
    EXPECT_EQ(ReadU32(kBuilt), 1u);
  }
  PlantString(kName, "other");
  passes::kInitTextureDirectory(kName);
  EXPECT_EQ(Text(kDirectory), "game:\\data\\own") << "built once";
  EXPECT_EQ(passes::kGetRenderScratchBuffer(), kDirectory);
}

TEST_F(TextureDirectoryTest, TheAuxiliaryDirectoryIsAlwaysPrefixed) {
  PlantString(kName, "game:\\data\\own\\");
  passes::kInitAuxiliaryDirectory(kName);
  EXPECT_EQ(Text(kAuxiliary), "game:\\data\\game:\\data\\own");
  EXPECT_EQ(ReadU32(kAuxiliaryBuilt), 1u);
  EXPECT_EQ(ReadU32(kBuilt), 0u);
}

// A name longer than a path keeps the directory inside its 260 bytes.
TEST_F(TextureDirectoryTest, ALongNameIsCutToThePathCapacity) {
  PlantU32(kDirectory + 260, 0x5A5A5A5A);
  std::string name(700, 'x');
  Commit(kWork + 0x1000, 0x1000);
  PlantString(kWork + 0x1000, name);
  passes::kInitTextureDirectory(kWork + 0x1000);
  EXPECT_EQ(Text(kDirectory).size(), 259u);
  EXPECT_EQ(ReadU32(kDirectory + 260), 0x5A5A5A5Au);
}

TEST_F(TextureDirectoryTest, AFilePathIsTheDirectoryAndTheName) {
  PlantString(kName, "maps");
  passes::kInitTextureDirectory(kName);
  PlantString(kName, "rock.dds");
  EXPECT_EQ(passes::kBuildTextureFilePath(kName, kOut), 1u);
  EXPECT_EQ(Text(kOut), "game:\\data\\maps\\rock.dds");
}

// Without a name neither directory is built (a later call with a name builds it); a file path
// without an output buffer writes nothing and still answers 1.
TEST_F(TextureDirectoryTest, NoNameBuildsNothingAndNoBufferTakesNothing) {
  passes::kInitTextureDirectory(0);
  passes::kInitAuxiliaryDirectory(0);
  EXPECT_EQ(ReadU32(kBuilt), 0u);
  EXPECT_EQ(ReadU32(kAuxiliaryBuilt), 0u);
  PlantString(kName, "maps");
  passes::kInitTextureDirectory(kName);
  passes::kInitAuxiliaryDirectory(kName);
  EXPECT_EQ(Text(kDirectory), "game:\\data\\maps");
  EXPECT_EQ(Text(kAuxiliary), "game:\\data\\maps");
  EXPECT_EQ(passes::kBuildTextureFilePath(kName, 0), 1u);
}

}  // namespace
