// The title level of the data set (kTitleLevel): the level the game data names as the engine's
// start level, so a launch line without a level option loads it after the start-up movie. It is
// the image's reference level and both of the front end's menu levels. Its snapshot holds the
// global root, the script's object, the viewer and an empty volume in the level's clear colour;
// its script opens the front end's top menu when player 0's control 0 (bound to the pad's Start)
// was just pressed.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "game_data/game_data_layout.h"
#include "game_data/level_data_encoders.h"

namespace tavo::test::game_data {

// The level index the snapshot stores.
inline constexpr uint8_t kTitleLevelIndex = 3;
// The front-end screen procedures' number that opens the top menu, and their handler.
inline constexpr uint32_t kScriptProcOpenFrontEndMenu = 871;
inline constexpr uint32_t kFrontEndScreenProceduresHandler = 0x82243F68;

struct TitleLevelSnapshot {
  Snapshot snapshot;
  uint32_t call_node = 0;  // guest address of the script's call node
};
TitleLevelSnapshot BuildTitleLevelSnapshot();

// Writes the level's snapshot and sector files under root.
bool WriteTitleLevel(const std::filesystem::path& root, std::string* error = nullptr);

}  // namespace tavo::test::game_data
