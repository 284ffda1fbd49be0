// The settings file readers on real files of the utility drive, written as literal bytes.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/files/exports_files.h>
#include <vdkruntime/files/file_system.h>
#include <vdkruntime/kernel/exports_objects.h>

#include "engine/game/game_api.h"
#include "platform/files_temp_tree.h"
#include "support/guest_test.h"

namespace {

namespace game = tavo::engine::game;

// Texts of the console image the readers use.
constexpr uint32_t kStringOpen = 0x82874CF0;
// The markers stand four bytes apart, so a planted text can hold three characters and its
// terminator before it runs into the next one.
constexpr uint32_t kStringClose = 0x82874CF4;
constexpr uint32_t kIntOpen = 0x82874CF8;
constexpr uint32_t kIntClose = 0x82874CFC;
constexpr uint32_t kIntFormat = 0x82874D00;
constexpr uint32_t kDrivePrefix = 0x82874D04;
// Scratch texts and buffers of the test.
constexpr uint32_t kSection = 0x82A00000;
constexpr uint32_t kKey = 0x82A00100;
constexpr uint32_t kDefault = 0x82A00200;
constexpr uint32_t kPath = 0x82A00300;
// The other scratch texts are 256 bytes apart, while this buffer has free room behind it: the
// tests mark up to 745 bytes here.
constexpr uint32_t kOut = 0x82A01000;

// The host file cache/utility/st.ini and the guest path z:\st.ini name the same file once the
// utility drive is mounted. Tests write it through the temporary tree and read it back through the
// guest readers, so the real open, read and line splitting run in between.
class EngineSettingsFileTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
    // The roots have to be set before the mount, because the utility drive lives under them.
    vdk::files::FileSystem::Get().Configure(tree_.Roots());
    ASSERT_EQ(vdk::files::FileSystem::Get().MountUtilityDrive(), vdk::files::kStatusSuccess);
    // Each reader has its own pair of header markers. With both pairs planted, the header searched
    // for is [Video] in either case.
    PlantString(kStringOpen, "[");
    PlantString(kStringClose, "]");
    PlantString(kIntOpen, "[");
    PlantString(kIntClose, "]");
    PlantString(kIntFormat, "%d");
    PlantString(kSection, "Video");
    PlantString(kDefault, "dflt");
    UsePath("z:\\st.ini");
  }
  void TearDown() override {
    // The file system is shared by the whole process, so it drops the roots here, while the tree
    // still exists.
    vdk::files::FileSystem::Get().Configure({});
    GuestTest::TearDown();
  }
  void UsePath(const std::string& path) { PlantString(kPath, path); }
  void WriteSettings(const std::string& bytes) { tree_.Write("cache/utility/st.ini", bytes); }
  int32_t Int(const std::string& key, int32_t fallback) {
    PlantString(kKey, key);
    return game::kGetProfileInt(kSection, kKey, fallback, kPath);
  }
  // The output is not reset between calls, so an expected empty text also shows that the reader
  // overwrote what the call before left. The read-back limit of 300 lies above the 255 bytes the
  // reader writes at most, so an overlong result would show.
  std::string Text(const std::string& key, uint32_t size = 64) {
    PlantString(kKey, key);
    game::kGetProfileString(kSection, kKey, kDefault, kOut, size, kPath);
    return ReadString(kOut, 300);
  }
  tavo::test::TempTree tree_;
};

TEST_F(EngineSettingsFileTest, ValuesOfLiteralFiles) {
  struct Case {
    const char* name;
    std::string bytes;
    int32_t number;    // GetProfileInt of Width, default 7
    std::string text;  // GetProfileString of Width, default "dflt"
  };
  // The header must match the whole line, but the key may stand anywhere in it. For XWidth=640 the
  // string reader skips key length + 1 = 6 characters from the start of the line, not from the
  // match, and returns =640. The integer reader cannot parse that and answers 7. A missing key
  // gives the default text, a missing section an empty one.
  const std::vector<Case> cases = {
      {"CR LF", "[Video]\r\nWidth=640\r\n", 640, "640"},
      {"LF only: the value keeps its last digit", "[Video]\nWidth=640\n", 640, "640"},
      {"CR only", "[Video]\rWidth=640\r", 640, "640"},
      {"a trailing comment keeps the value whole", "[Video]\r\nWidth=640;note\r\n", 640, "640"},
      {"a comment with an LF end", "[Video]\nWidth=640;note\n", 640, "640"},
      {"the last line without a line end", "[Video]\r\nWidth=640", 640, "640"},
      {"a comment-only line matches nothing", ";[Video]\r\n;Width=1\r\n[Video]\r\nWidth=640\r\n",
       640, "640"},
      {"the key after the next section header", "[Video]\r\nHeight=9\r\n[Audio]\r\nWidth=640\r\n",
       7, "dflt"},
      {"a missing section: the string reader's output stays empty",
       "[Audio]\r\nWidth=640\r\n", 7, ""},
      {"headers are exact: spaces do not match", "[Video] \r\nWidth=640\r\n", 7, ""},
      {"headers are case-sensitive", "[video]\r\nWidth=640\r\n", 7, ""},
      {"a value that does not parse", "[Video]\r\nWidth=abc\r\n", 7, "abc"},
      {"the key anywhere in the line; the value after key length + 1",
       "[Video]\r\nXWidth=640\r\n", 7, "=640"},
      {"a key line with nothing after the key", "[Video]\r\nWidth\r\n", 7, ""},
      {"the first key line wins", "[Video]\r\nWidth=1\r\nWidth=2\r\n", 1, "1"},
      {"an empty file", "", 7, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteSettings(c.bytes);
    EXPECT_EQ(Int("Width", 7), c.number);
    EXPECT_EQ(Text("Width"), c.text);
  }
}

TEST_F(EngineSettingsFileTest, AValueOverTheSizeIsCut) {
  WriteSettings("[Video]\r\nWidth=123456789\r\n");
  // The size counts the terminator: 5 leaves room for four digits, and 1 for the terminator alone.
  EXPECT_EQ(Text("Width", 5), "1234");
  EXPECT_EQ(Text("Width", 1), "");
  // The default is cut the same way.
  EXPECT_EQ(Text("Depth", 3), "df");
}

TEST_F(EngineSettingsFileTest, ASizeOver254WritesAtMost255Bytes) {
  WriteSettings("[Video]\r\nWidth=640\r\n");
  // The last mark, at offset 744, still lies inside the 1000 bytes passed as size, so a fill of
  // the full size would change it.
  std::vector<uint8_t> marks(745, 0xAA);
  PlantBytes(kOut, marks);
  EXPECT_EQ(Text("Width", 1000), "640");
  EXPECT_EQ(ReadU8(kOut + 254), 0);  // zero-filled up to 255 bytes
  EXPECT_EQ(ReadU8(kOut + 255), 0xAA);
  EXPECT_EQ(ReadU8(kOut + 744), 0xAA);
}

TEST_F(EngineSettingsFileTest, ASizeOfZeroWritesNothing) {
  WriteSettings("[Video]\r\nWidth=640\r\n");
  PlantU8(kOut, 0xAA);
  // The returned text is ignored: nothing is written, so the output holds no result to compare.
  Text("Width", 0);
  EXPECT_EQ(ReadU8(kOut), 0xAA);
}

TEST_F(EngineSettingsFileTest, AMissingFileGivesTheDefaultsAndTheStringReaderCreatesItEmpty) {
  UsePath("z:\\absent.ini");
  // The integer reader has to go first. It leaves the file missing, while the string reader
  // creates it, and the check for absence below would then fail.
  EXPECT_EQ(Int("Width", 33), 33);
  EXPECT_FALSE(tree_.Exists("cache/utility/absent.ini"));
  EXPECT_EQ(Text("Width"), "");  // the file is there now, empty: no section
  EXPECT_TRUE(tree_.Exists("cache/utility/absent.ini"));
  EXPECT_EQ(tree_.Read("cache/utility/absent.ini"), "");
}

TEST_F(EngineSettingsFileTest, AFileThatCannotBeOpenedGivesTheDefaultText) {
  UsePath("nodrive\\st.ini");
  // No file can be created on this path either, so the string reader falls back to the default
  // instead of finding a new, empty file.
  EXPECT_EQ(Int("Width", 12), 12);
  EXPECT_EQ(Text("Width"), "dflt");
}

TEST_F(EngineSettingsFileTest, ANullDefaultTextGivesAnEmptyOutput) {
  // The section is there and the key is not, which is the case that uses the default text.
  WriteSettings("[Video]\r\n");
  PlantString(kKey, "Width");
  PlantString(kOut, "junk");
  game::kGetProfileString(kSection, kKey, 0, kOut, 16, kPath);
  EXPECT_EQ(ReadString(kOut), "");
}

TEST_F(EngineSettingsFileTest, LinesOneByOneWithTheirEndsStripped) {
  // Seven lines with every kind of end. The 300 characters come back as 255, and the other 45 are
  // dropped rather than returned as a line of their own.
  WriteSettings(std::string("a;x\r\nbb\ncc\rdd\r\n\r\n") + std::string(300, 'L') + "\r\nlast");
  PlantString(kPath, "z:\\st.ini");
  const uint32_t handle = vdk::files::CreateFileA(kPath, vdk::files::kGenericRead, 1, 0,
                                                  vdk::files::kOpenExisting, 0, 0);
  ASSERT_NE(handle, 0xFFFFFFFFu);
  std::vector<std::string> lines;
  // The limit lies well above the seven lines, so a reader that never reports the end fails the
  // comparison instead of hanging the test.
  for (int i = 0; i < 20; ++i) {
    // Without the stale text, the blank line could pass with an output that was never written.
    PlantString(kOut, "stale");
    if (game::kReadProfileLine(handle, kOut) != 0) break;
    lines.push_back(ReadString(kOut, 300));
  }
  vdk::kernel::CloseHandle(handle);
  EXPECT_EQ(lines, (std::vector<std::string>{"a", "bb", "cc", "dd", "", std::string(255, 'L'),
                                              "last"}));
}

TEST_F(EngineSettingsFileTest, ABadHandleEndsAtOnce) {
  EXPECT_EQ(game::kReadProfileLine(0x7777, kOut), 1u);
}

TEST_F(EngineSettingsFileTest, TheDrivePrefixIsItsThreeBytes) {
  // The X after the terminator must not be copied: the fourth output byte keeps its 1.
  PlantBytes(kDrivePrefix, std::vector<uint8_t>{'d', ':', 0, 'X'});
  PlantBytes(kOut, std::vector<uint8_t>{1, 1, 1, 1});
  game::kCopyDrivePrefix(kOut);
  EXPECT_EQ(ReadBytes(kOut, 4), (std::vector<uint8_t>{'d', ':', 0, 1}));
}

}  // namespace
