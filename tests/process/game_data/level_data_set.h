// The level data of the generated data set: the start-up settings file, the game-data file with
// its world table of the two levels, and per level its snapshot, its two sector files and, for a
// level that has one, its level file, each written under the game data root at the path
// game_data_layout.h gives it, made for the place its block slot loads it at.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "game_data/game_data_layout.h"
#include "game_data/level_data_encoders.h"

namespace tavo::test::game_data {

// Where the loader puts each file (block slot places of the level data's placement table): the
// game data in slot 0, the snapshot in slot 1, sector n's file in slot 102 + n.
inline constexpr uint32_t kGameDataBase = 0x41200000;
inline constexpr uint32_t kSnapshotBase = 0x41400000;
inline constexpr uint32_t kFirstSectorFileBase = 0x41900000;
inline constexpr uint32_t kSectorFileStride = 0x10000;
inline constexpr uint32_t SectorFileBase(uint32_t sector) {
  return kFirstSectorFileBase + sector * kSectorFileStride;
}

// The global root node (the parent of the live objects; the level scene root the level data
// names is the parent of the volumes) lies at one place of the snapshot block in both levels:
// the image's global root word (the engine state block's +0x1B60, which no load step writes)
// names it from the start, and each level's snapshot puts its own there.
inline constexpr size_t kGlobalRootOffset = 0x900;
inline constexpr uint32_t kGlobalRootNode = kSnapshotBase + kGlobalRootOffset;
inline constexpr uint32_t kGlobalRootWord = 0x82C06220 + 0x1B60;
// The dormant root node (the parent of the objects the sector pass parks: the engine state
// block's +0x1B58, which no load step of a level load writes either) lies at one place after the
// global root, each level's snapshot putting its own there.
inline constexpr size_t kDormantRootOffset = 0xA30;
inline constexpr uint32_t kDormantRootNode = kSnapshotBase + kDormantRootOffset;
inline constexpr uint32_t kDormantRootWord = 0x82C06220 + 0x1B58;

// The settings file's text: one section with the four start-up values, CR LF line ends.
std::string SettingsFileText();
// The files' contents.
Bytes GameDataFile();
Snapshot LevelSnapshot(uint32_t level_index);
// The guest addresses of the root scene node and of the view slot table a level's snapshot
// holds (its level file names both).
uint32_t LevelRootNode(uint32_t level_index);
uint32_t LevelViewSlotTable(uint32_t level_index);
// Each snapshot also holds the global root node, the level's script (ASSETS' image, built for
// its place there) and the level's objects under the global root: the script's object (its game
// object's word +12 the script's slot) and the viewer bound to view slot 0.
Bytes LevelFile(uint32_t level_index);
Bytes SectorFile(uint32_t sector);

// Host paths, relative to the game data root.
std::string SnapshotPath(const Level& level);
std::string LevelFilePath(const Level& level);
std::string SectorName(uint32_t sector);
std::string SectorFilePath(uint32_t sector);

// Writes the settings file, the game-data file and every level's snapshot, sector files and
// level file (when it has one) under root (created when missing). False, with the reason in error, when a file cannot
// be written.
bool WriteLevelDataSet(const std::filesystem::path& root, std::string* error = nullptr);

}  // namespace tavo::test::game_data
