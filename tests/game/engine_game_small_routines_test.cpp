// The entry module's small routines through their guest entries: the rooted path, the transform
// copy and the folder-name collector on a temporary data root.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/guest/frame.h>
#include <vdkruntime/files/exports_files.h>
#include <vdkruntime/files/file_system.h>

#include "engine/game/game_api.h"
#include "engine_game_folder_names_fixture.h"
#include "frontend/movie/movie_api.h"
#include "platform/files_temp_tree.h"
#include "support/guest_test.h"

namespace {

namespace game = tavo::engine::game;

using namespace tavo::engine::game::test;

constexpr uint32_t kSuffix = 0x82005450;

class EngineWorldSmallRoutinesTest : public EngineFolderNamesFixture {
 protected:
  static constexpr uint32_t kBuffer = 0x82600000;
};

TEST_F(EngineWorldSmallRoutinesTest, RootedPathIsTheDataRootAndTheSuffix) {
  PlantString(kSuffix, "\\levels");
  uint32_t asked = 0;
  // The double stands in for the routine that writes the data root and notes the address it gets,
  // which shows that the caller's buffer is passed straight on.
  RegisterDouble(tavo::frontend::movie::kCopyDataRootPath, [&](uint32_t buffer) {
    asked = buffer;
    PlantString(buffer, "game:\\data");
    return buffer;
  });
  PlantString(kBuffer, "stale text that is longer than the result");
  game::kBuildRootedPath(kBuffer);
  EXPECT_EQ(asked, kBuffer);
  EXPECT_EQ(ReadString(kBuffer), "game:\\data\\levels");
}

TEST_F(EngineWorldSmallRoutinesTest, CopyTransformCopies84Bytes) {
  // The source runs four bytes past the 84 that are copied. Its byte 84 holds 85, so one byte too
  // many would replace the 0xEE checked at the end.
  for (uint32_t i = 0; i < 88; ++i) PlantU8(kBuffer + i, static_cast<uint8_t>(i + 1));
  for (uint32_t i = 0; i < 88; ++i) PlantU8(kBuffer + 0x100 + i, 0xEE);
  EXPECT_EQ(game::kCopyTransform(kBuffer + 0x100, kBuffer), kBuffer + 0x100);
  for (uint32_t i = 0; i < 84; ++i) EXPECT_EQ(ReadU8(kBuffer + 0x100 + i), i + 1) << i;
  EXPECT_EQ(ReadU8(kBuffer + 0x100 + 84), 0xEE);
}

TEST_F(EngineWorldSmallRoutinesTest, FolderNamesSkipFilesDotNamesTheExcludedAndLongNames) {
  PlantString(kPattern, "game:\\levels\\*");
  PlantString(kExcluded, "CVS");
  // Table entries are 30 bytes apart, so 29 characters and a terminator fill one exactly.
  const std::string name29 = "abcdefghijklmnopqrstuvwxyz012";   // 29 characters: kept
  const std::string name30 = "abcdefghijklmnopqrstuvwxyz0123";  // 30 characters: skipped
  // The folder cvs differs from the excluded CVS only in case and is still left out.
  for (const std::string& name : {std::string("alpha"), std::string("Beta"), std::string("cvs"),
                                  std::string(".hidden"), name29, name30}) {
    MakeFolder(name);
  }
  tree_.Write("game/levels/file.txt", "x");
  // A stale count shows that the collector starts again from zero instead of appending.
  PlantU8(kCount, 99);
  PlantU8(kTable + 30 * 3, 'Z');  // an older entry past the new count stays unread

  game::kCollectSubfolderNames();

  const std::vector<std::string> names = Table();
  // A set ignores the order, which depends on the directory search. The size check after it
  // catches duplicates that the set would hide.
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()),
            (std::set<std::string>{"alpha", "Beta", name29}));
  ASSERT_EQ(names.size(), 3u);

  // In the order the directory search returns them.
  std::vector<std::string> searched;
  {
    // The frame holds the pattern in its first 64 bytes and the find data behind them.
    const vdk::guest::StackFrame frame(64 + sizeof(vdk::files::FindData));
    PlantString(frame.locals(), "game:\\levels\\*");
    const vdk::GuestPtr<vdk::files::FindData> found(frame.locals() + 64);
    const uint32_t search = vdk::files::FindFirstFileA(frame.locals(), found);
    ASSERT_NE(search, 0xFFFFFFFFu);
    do {
      // The file name starts 0x2C bytes into the find data, after the attributes, three file
      // times, two size words and two reserved words.
      const std::string name = ReadString(found.address() + 0x2C, 259);
      // The plain search also returns the file and the skipped folders, so only the three kept
      // names are compared.
      if (name == "alpha" || name == "Beta" || name == name29) searched.push_back(name);
    } while (vdk::files::FindNextFileA(search, found) != 0);
    vdk::files::FindClose(search);
  }
  EXPECT_EQ(names, searched);
}

TEST_F(EngineWorldSmallRoutinesTest, TheTableStopsAt150Folders) {
  PlantString(kPattern, "game:\\levels\\*");
  PlantString(kExcluded, "CVS");
  std::set<std::string> made;
  // One folder more than the table takes. Which one is dropped depends on the search order, so the
  // test checks only that 150 different names were kept and that all of them were made here.
  for (int i = 0; i < 151; ++i) {
    const std::string name = "f" + std::to_string(1000 + i);
    MakeFolder(name);
    made.insert(name);
  }
  // The count is a single byte, and a wider store would change this neighbour.
  PlantU8(0x82BFF7B5, 0x77);  // the byte after the count

  game::kCollectSubfolderNames();

  EXPECT_EQ(ReadU8(kCount), 150);
  const std::vector<std::string> names = Table();
  const std::set<std::string> kept(names.begin(), names.end());
  EXPECT_EQ(kept.size(), 150u);
  EXPECT_TRUE(std::includes(made.begin(), made.end(), kept.begin(), kept.end()));
  EXPECT_EQ(ReadU8(0x82BFF7B5), 0x77);
}

TEST_F(EngineWorldSmallRoutinesTest, AFailedSearchLeavesTheCountAtZero) {
  PlantString(kPattern, "game:\\missing\\*");
  PlantString(kExcluded, "CVS");
  // The old count must not survive a search that finds no folder to open.
  PlantU8(kCount, 12);
  game::kCollectSubfolderNames();
  EXPECT_EQ(ReadU8(kCount), 0);
}

}  // namespace
