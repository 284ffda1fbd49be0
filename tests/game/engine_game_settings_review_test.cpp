// The settings file readers on hostile files: zero bytes inside lines, other binary bytes, lines
// far over the 255 stored characters, files without sections, output sizes 0 and 1; and the
// bytes around every output keep their values.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/files/exports_files.h>
#include <vdkruntime/files/file_system.h>
#include <vdkruntime/kernel/exports_objects.h>

#include "engine/game/game_api.h"
#include "render/core/core_api.h"
#include "platform/files_temp_tree.h"
#include "support/guest_test.h"

namespace {

namespace game = tavo::engine::game;

// Scratch texts and buffers, each far from the others.
constexpr uint32_t kSection = 0x82A10000;
constexpr uint32_t kKey = 0x82A11000;
constexpr uint32_t kDefault = 0x82A12000;
constexpr uint32_t kPath = 0x82A13000;
constexpr uint32_t kOut = 0x82A14000;
constexpr uint8_t kMark = 0xC5;

std::string Bytes(std::initializer_list<std::string> parts) {
  std::string all;
  for (const std::string& part : parts) all += part;
  return all;
}

class EngineSettingsReviewTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
    vdk::files::FileSystem::Get().Configure(tree_.Roots());
    ASSERT_EQ(vdk::files::FileSystem::Get().MountUtilityDrive(), vdk::files::kStatusSuccess);
    for (const uint32_t address : {0x82874CF0u, 0x82874CF8u}) PlantString(address, "[");
    for (const uint32_t address : {0x82874CF4u, 0x82874CFCu}) PlantString(address, "]");
    PlantString(0x82874D00, "%d");
    PlantString(kSection, "Video");
    PlantString(kDefault, "dflt");
    PlantString(kPath, "z:\\rv.ini");
  }
  void TearDown() override {
    vdk::files::FileSystem::Get().Configure({});
    GuestTest::TearDown();
  }
  void WriteSettings(const std::string& bytes) { tree_.Write("cache/utility/rv.ini", bytes); }
  int32_t Int(const std::string& key, int32_t fallback) {
    PlantString(kKey, key);
    return game::kGetProfileInt(kSection, kKey, fallback, kPath);
  }
  // The text read into an output of the size, and the marks after the size's bytes checked.
  std::string Text(const std::string& key, uint32_t size) {
    PlantString(kKey, key);
    PlantBytes(kOut, std::vector<uint8_t>(size + 64, kMark));
    game::kGetProfileString(kSection, kKey, kDefault, kOut, size, kPath);
    const uint32_t written = size > 254 ? 255 : size;
    for (uint32_t i = written; i < size + 64; ++i) {
      EXPECT_EQ(ReadU8(kOut + i), kMark) << "byte " << i << " past the output";
    }
    return size == 0 ? std::string() : ReadString(kOut, written);
  }
  tavo::test::TempTree tree_;
};

TEST_F(EngineSettingsReviewTest, HostileFiles) {
  struct Case {
    const char* name;
    std::string bytes;
    int32_t number;    // GetProfileInt of Width, default 7
    std::string text;  // GetProfileString of Width, size 64, default "dflt"
  };
  const std::string z(1, '\0');
  const std::vector<Case> cases = {
      // A stored line is text up to its first zero byte, as every reader of the line sees it.
      {"a header followed by a zero byte and more", Bytes({"[Video]", z, "junk\r\nWidth=640\r\n"}),
       640, "640"},
      {"the key after a zero byte is not in the line",
       Bytes({"[Video]\r\nx", z, "Width=640\r\nWidth=5\r\n"}), 5, "5"},
      {"a value cut at a zero byte", Bytes({"[Video]\r\nWidth=6", z, "40\r\n"}), 6, "6"},
      {"a line of zero bytes only", Bytes({"[Video]\r\n", z, z, z, "\r\nWidth=3\r\n"}), 3, "3"},
      {"high bytes in a value", "[Video]\r\nWidth=\xff\xfe\x80\r\n", 7, "\xff\xfe\x80"},
      {"no sections at all", "Width=640\r\nHeight=480\r\n", 7, ""},
      {"only binary bytes", "\x01\x02\xff\x1a\x7f\x80\x0b\x0c", 7, ""},
      {"a huge line before the key", "[Video]\r\n" + std::string(100000, 'A') + "\r\nWidth=9\r\n",
       9, "9"},
      {"a key that ends at the 255th character is seen",
       "[Video]\r\n" + std::string(250, 'A') + "Width=1\r\nWidth=2\r\n", 7,
       std::string(63, 'A')},
      {"a key that ends at the 256th character is not seen",
       "[Video]\r\n" + std::string(251, 'A') + "Width=1\r\nWidth=2\r\n", 2, "2"},
      {"the key past the 255 stored characters is not seen",
       "[Video]\r\n" + std::string(300, 'A') + "Width=1\r\nWidth=2\r\n", 2, "2"},
      {"a value over the output is cut",
       "[Video]\r\nWidth=" + std::string(400, '7') + "\r\n", -1, std::string(63, '7')},
      {"a header line far over 255 characters",
       "[Video]" + std::string(300, ' ') + "\r\nWidth=1\r\n", 7, ""},
      {"a comment that never ends", "[Video]\r\nWidth=12;" + std::string(5000, 'c'), 12, "12"},
      {"lone CRs and semicolons", "\r\r;\r[Video]\r;\r\rWidth=4;;\r\r", 4, "4"},
      {"a header without its closing text", "[Video\r\nWidth=1\r\n", 7, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteSettings(c.bytes);
    const int32_t number = Int("Width", 7);
    // An overlong number is left to the runtime's scan; it only has to come back.
    if (c.number != -1) {
      EXPECT_EQ(number, c.number);
    }
    EXPECT_EQ(Text("Width", 64), c.text);
  }
}

TEST_F(EngineSettingsReviewTest, OutputSizesZeroOneAndTwoOnEveryPath) {
  struct Case {
    const char* name;
    std::string path;
    std::string bytes;
    std::string two;  // the output of size 2
  };
  const std::vector<Case> cases = {
      {"found", "z:\\rv.ini", "[Video]\r\nWidth=640\r\n", "6"},
      {"no key: the default", "z:\\rv.ini", "[Video]\r\nOther=1\r\n", "d"},
      {"no section: empty", "z:\\rv.ini", "[Audio]\r\nWidth=640\r\n", ""},
      {"an unopenable path: the default", "nodrive\\rv.ini", "", "d"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteSettings(c.bytes);
    PlantString(kPath, c.path);
    EXPECT_EQ(Text("Width", 0), "");
    EXPECT_EQ(ReadU8(kOut), kMark);  // a size of 0 writes nothing
    EXPECT_EQ(Text("Width", 1), "");
    EXPECT_EQ(ReadU8(kOut), 0);
    EXPECT_EQ(Text("Width", 2), c.two);
    EXPECT_EQ(ReadU8(kOut + 1), 0);
  }
}

TEST_F(EngineSettingsReviewTest, TheLineReaderStoresAtMost255CharactersAndATerminator) {
  WriteSettings(std::string(1000, 'x') + "\r\n" + std::string(255, 'y') + "\n" +
                std::string(256, 'w') + "\r" + std::string(3, '\0') + "\nend");
  const uint32_t handle = vdk::files::CreateFileA(kPath, vdk::files::kGenericRead, 1, 0,
                                                  vdk::files::kOpenExisting, 0, 0);
  ASSERT_NE(handle, 0xFFFFFFFFu);
  std::vector<std::string> lines;
  for (int i = 0; i < 10; ++i) {
    PlantBytes(kOut, std::vector<uint8_t>(320, kMark));
    if (game::kReadProfileLine(handle, kOut) != 0) break;
    lines.push_back(ReadString(kOut, 300));
    for (uint32_t at = 256; at < 320; ++at) ASSERT_EQ(ReadU8(kOut + at), kMark) << at;
  }
  vdk::kernel::CloseHandle(handle);
  EXPECT_EQ(lines, (std::vector<std::string>{std::string(255, 'x'), std::string(255, 'y'),
                                              std::string(255, 'w'), "", "end"}));
}

// The level option's name is scanned into a 40-byte buffer on the guest stack: the scan stores
// at most 39 characters however long the launch string's name is.
TEST_F(EngineSettingsReviewTest, TheLevelOptionScanStoresAtMost39Characters) {
  constexpr uint32_t kLaunch = 0x82A15000;
  constexpr uint32_t kStartLevelName = 0x82C06220 + 0x3D;
  PlantString(0x82005394, "-level=");
  PlantString(0x8200545C, "%s");
  PlantBytes(0x820A7480, std::vector<uint8_t>{'Q', 0});
  PlantString(kLaunch, "-level=" + std::string(200, 'B'));
  RegisterDouble(game::kGetLaunchString, [] { return kLaunch; });
  RegisterDouble(tavo::render::core::kRendererRunCheck, [] { return 1u; });
  constexpr uint32_t kBelow = 16384;
  const uint32_t top = ctx().r1.u32;
  for (const bool apply : {true, false}) {
    SCOPED_TRACE(apply ? "ApplyLevelOption" : "GetStartLevelName");
    PlantBytes(top - kBelow, std::vector<uint8_t>(kBelow, kMark));
    if (apply) {
      game::kApplyLevelOption();
    } else {
      game::kGetStartLevelName();
    }
    // Every character of the name the scan stored below the stack pointer.
    size_t stored = 0;
    for (uint32_t at = top - kBelow; at < top; ++at) stored += ReadU8(at) == 'B' ? 1 : 0;
    EXPECT_EQ(stored, 39u);
    EXPECT_EQ(ReadString(kStartLevelName, 64), std::string(29, 'B'));
  }
}

}  // namespace
