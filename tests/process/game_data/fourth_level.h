// The fourth level, the one the third level changes into: a small level of its own, a snapshot
// only (so its load is a plain one), holding the global root node at its fixed place, the
// quitting level's script (the pad's A quits) with its object, the viewer, one volume whose
// ambient light gives the level's clear colour, and one untextured mesh under that volume.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "game_data/asset_mesh.h"
#include "game_data/game_data_layout.h"
#include "game_data/level_data_encoders.h"

namespace tavo::test::game_data {

// Its name and folder, its clear colour (0x00RRGGBB) and its sector numbers (no object of the
// level comes with a sector, so the run loads no sector file of it).
inline constexpr Level kFourthLevel = {"ridge", "", "", "", 0x00705030, {13, 14}, false};
// The current level index its snapshot gives.
inline constexpr uint8_t kFourthLevelIndex = 4;

// The level's mesh: a square and a triangle beside it (three faces), drawn untextured.
MeshAsset FourthLevelMesh();

// The snapshot, built for block slot 1's place.
Snapshot BuildFourthLevelSnapshot();

// Writes the snapshot under root (data/ridge/ridge.snp). False, with the reason in error, when it
// cannot be written.
bool WriteFourthLevel(const std::filesystem::path& root, std::string* error = nullptr);

}  // namespace tavo::test::game_data
