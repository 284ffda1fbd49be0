// The data-folder texts through their entries and functions.
//   Path slots: 15 texts of 260 bytes from 0x82C5E640 (slot 4 0x82C5EA50, slot 9 0x82C5EF64);
//   the data-root text: 128 bytes at 0x82B8FE00 ("game:" until a text is set); the connector
//   between root and name "\".
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "engine/game/game_api.h"
#include "frontend/movie/movie_api.h"
#include "motion/animation/small_routines/small_routines_api.h"
#include "render/core/core_api.h"
#include "support/guest_test.h"
#include "support/log_capture.h"

namespace {

namespace movie = tavo::frontend::movie;

constexpr uint32_t kSlot0 = 0x82C5E640;
constexpr uint32_t kSlotBytes = 260;
constexpr uint32_t kDataRoot = 0x82B8FE00;
constexpr uint32_t kText = 0x82A00000;
constexpr uint32_t kOtherText = 0x82A01000;
constexpr uint32_t kDestination = 0x82A02000;

constexpr uint32_t SlotAt(uint32_t slot) {
  return kSlot0 + kSlotBytes * slot;
}

class MoviePathsTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
  }
  void SetRoot(const std::string& root) {
    PlantString(kText, root);
    movie::kSetDataRootName(kText);
  }
};

TEST_F(MoviePathsTest, TheRootCopyReturnsTheRootBufferOrTheDestination) {
  SetRoot("game:");
  EXPECT_EQ(movie::kCopyDataRootPath(0), kDataRoot);
  PlantString(kDestination, "xxxxxxxxxx");
  EXPECT_EQ(movie::kCopyDataRootPath(kDestination), kDestination);
  EXPECT_EQ(ReadString(kDestination), "game:");
  EXPECT_EQ(ReadU8(kDestination + 5), 0);
  EXPECT_EQ(ReadU8(kDestination + 6), 'x');  // nothing past the terminator
}

TEST_F(MoviePathsTest, TheRootHoldsItsInitialTextUntilATextIsSet) {
  PlantString(kOtherText, "a.dat");
  EXPECT_EQ(movie::kBuildDataFilePath(kOtherText), kSlot0);
  EXPECT_EQ(ReadString(kSlot0), "game:\\a.dat");
  EXPECT_EQ(ReadString(movie::kCopyDataRootPath(0)), "game:");
  SetRoot("");  // a set text replaces the initial one, an empty one too
  EXPECT_EQ(ReadString(movie::kCopyDataRootPath(0)), "");
  movie::kBuildDataFilePath(kOtherText);
  EXPECT_EQ(ReadString(kSlot0), "\\a.dat");
}

TEST_F(MoviePathsTest, TheRootKeepsAtMost127CharactersAndStaysTerminated) {
  SetRoot(std::string(200, 'r'));
  EXPECT_EQ(ReadString(kDataRoot), std::string(127, 'r'));
  EXPECT_EQ(ReadU8(kDataRoot + 127), 0);
  SetRoot("ab");  // a shorter root zero-fills the rest of the 127 bytes
  EXPECT_EQ(ReadBytes(kDataRoot, 128), [] {
    std::vector<uint8_t> bytes(128, 0);
    bytes[0] = 'a';
    bytes[1] = 'b';
    return bytes;
  }());
}

TEST_F(MoviePathsTest, AComposedPathIsRootConnectorAndNameInSlotZero) {
  SetRoot("game:");
  PlantString(kOtherText, "");
  EXPECT_EQ(movie::kBuildDataFilePath(kOtherText), kSlot0);
  EXPECT_EQ(ReadString(kSlot0), "game:\\");
  PlantString(kOtherText, "first.dat");
  EXPECT_EQ(movie::kBuildDataFilePath(kOtherText), kSlot0);
  EXPECT_EQ(ReadString(kSlot0), "game:\\first.dat");
  PlantString(kOtherText, "b");
  EXPECT_EQ(movie::kBuildDataFilePath(kOtherText), kSlot0);
  EXPECT_EQ(ReadString(kSlot0), "game:\\b");  // the first result is overwritten
  EXPECT_EQ(movie::kGetDataPathBuffer(), kSlot0);
}

// The connector follows the root whatever the root ends in: nothing is left out or added.
TEST_F(MoviePathsTest, TheConnectorFollowsEveryRoot) {
  struct Case {
    const char* root;
    const char* path;
  };
  for (const Case c : {Case{"game:\\", "game:\\\\first.dat"}, Case{"d:\\data\\", "d:\\data\\\\first.dat"},
                       Case{"d:\\data", "d:\\data\\first.dat"}, Case{"\\", "\\\\first.dat"},
                       Case{"", "\\first.dat"}}) {
    SCOPED_TRACE(c.root);
    SetRoot(c.root);
    PlantString(kOtherText, "first.dat");
    EXPECT_EQ(movie::kBuildDataFilePath(kOtherText), kSlot0);
    EXPECT_EQ(ReadString(kSlot0), c.path);
  }
}

TEST_F(MoviePathsTest, ACompositionThatWouldNotFitLeavesSlotZeroEmptyAndIsLogged) {
  SetRoot("game:");
  struct Case {
    uint32_t name_length;
    bool fits;
  };
  // "game:\" is 6 characters: a 253-character name makes 259, the most a slot holds.
  for (const Case c : {Case{253, true}, Case{254, false}, Case{300, false}, Case{2000, false}}) {
    SCOPED_TRACE(c.name_length);
    PlantString(kSlot0, "old");
    PlantString(kOtherText, std::string(c.name_length, 'n'));
    tavo::test::LogCapture log;
    EXPECT_EQ(movie::kBuildDataFilePath(kOtherText), kSlot0);
    if (c.fits) {
      EXPECT_EQ(ReadString(kSlot0), "game:\\" + std::string(c.name_length, 'n'));
      EXPECT_FALSE(log.Contains("refused"));
    } else {
      EXPECT_EQ(ReadString(kSlot0), "");
      EXPECT_TRUE(log.Contains("refused"));
    }
  }
}

TEST_F(MoviePathsTest, TheStartUpSettersFillTheirSlots) {
  struct Case {
    uint32_t setter;
    uint32_t slot;
  };
  const Case cases[] = {{0x82226C20, SlotAt(3)}, {0x82226C60, SlotAt(4)},  {0x82226B20, SlotAt(2)},
                        {0x82226DA0, SlotAt(9)}, {0x82226BE0, SlotAt(14)}, {0x82226DE0, SlotAt(10)},
                        {0x82226CA0, SlotAt(5)}, {0x82226CE0, SlotAt(6)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setter);
    const std::string text = "folder" + std::to_string(c.slot);
    PlantString(kText, text);
    vdk::guest::Call<void(uint32_t)>(c.setter, kText);
    EXPECT_EQ(ReadString(c.slot), text);
  }
  EXPECT_EQ(SlotAt(9), 0x82C5EF64u);
  EXPECT_EQ(SlotAt(4), 0x82C5EA50u);
  EXPECT_EQ(movie::kGetDataPrefix(), 0x82C5EA50u);
  EXPECT_EQ(movie::GetPathSlot(9), 0x82C5EF64u);
}

// The engine's start-up (0x820FFCE0) with the real setters: the root name, then slots 3, 4, 2, 9,
// 10, 5 and 6 each with slot 0's text and a folder name, slot 14 with the fixed 7-byte text.
TEST_F(MoviePathsTest, TheEnginesStartUpFillsTheSlotsThroughTheSetters) {
  const std::pair<uint32_t, const char*> names[] = {
      {0x82005360, "root:"}, {0x82005358, "fa"}, {0x82005348, "fb"}, {0x8200533C, "fc"},
      {0x82005330, "fd"},    {0x8200531C, "ff"}, {0x8200530C, "fg"}, {0x820052FC, "fh"}};
  for (const auto& [address, text] : names)
    PlantString(address, text);
  PlantBytes(0x82005328, std::vector<uint8_t>{'c', 'a', 'c', 'h', 'e', ':', 0});
  PlantString(kSlot0, "game:\\data\\");
  RegisterDouble(tavo::render::core::kCloseTextureArchive, [] {});
  RegisterDouble(tavo::render::core::kClearTextureArchive, [] {});
  RegisterDouble(tavo::motion::animation::kDiscardPath, [] { return 0u; });
  RegisterDouble(tavo::engine::game::kBuildRootedPath,
                 [this](uint32_t buffer) { PlantString(buffer, "nodrive\\st.ini"); });
  tavo::engine::game::kSetUpDataFolders();
  EXPECT_EQ(ReadString(kDataRoot), "root:");
  const std::pair<uint32_t, std::string> slots[] = {
      {3, "game:\\data\\fa"}, {4, "game:\\data\\fb"},  {2, "game:\\data\\fc"},
      {9, "game:\\data\\fd"}, {10, "game:\\data\\ff"}, {5, "game:\\data\\fg"},
      {6, "game:\\data\\fh"}, {14, "cache:"},          {1, ""}};
  for (const auto& [slot, text] : slots)
    EXPECT_EQ(ReadString(SlotAt(slot)), text) << slot;
}

TEST_F(MoviePathsTest, SlotsWithoutASetterOrGetterAreRefused) {
  PlantString(kText, "t");
  for (const uint32_t slot : {0u, 11u, 15u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(slot);
    EXPECT_FALSE(movie::SetPathSlot(slot, kText));
  }
  for (const uint32_t slot : {1u, 7u, 8u, 12u, 13u})
    EXPECT_TRUE(movie::SetPathSlot(slot, kText));
  for (const uint32_t slot : {0u, 2u, 15u})
    EXPECT_EQ(movie::GetPathSlot(slot), 0u);
  EXPECT_EQ(movie::GetPathSlot(1), SlotAt(1));
  EXPECT_EQ(movie::GetPathSlot(14), SlotAt(14));
}

TEST_F(MoviePathsTest, ASlotTextThatWouldNotFitLeavesAnEmptySlotAndIsLogged) {
  struct Case {
    uint32_t length;
    bool fits;
  };
  for (const Case c : {Case{0, true}, Case{259, true}, Case{260, false}, Case{1000, false}}) {
    SCOPED_TRACE(c.length);
    PlantString(SlotAt(9), "previous");
    PlantString(kText, std::string(c.length, 'f'));
    tavo::test::LogCapture log;
    vdk::guest::Call<void(uint32_t)>(0x82226DA0, kText);
    EXPECT_EQ(ReadString(SlotAt(9)), c.fits ? std::string(c.length, 'f') : std::string());
    EXPECT_EQ(log.Contains("refused"), !c.fits);
    EXPECT_EQ(ReadString(SlotAt(10)).size(), 0u);  // the next slot is untouched
  }
}

TEST_F(MoviePathsTest, TheStateFolderTextDoesNotFollowSlotTwo) {
  const uint32_t first = movie::GetStateFolderText();
  const std::string text = ReadString(first);
  EXPECT_FALSE(text.empty());
  PlantString(kText, "somewhere else\\");
  vdk::guest::Call<void(uint32_t)>(0x82226B20, kText);  // slot 2
  EXPECT_EQ(movie::GetStateFolderText(), first);
  EXPECT_EQ(ReadString(first), text);
}

}  // namespace
