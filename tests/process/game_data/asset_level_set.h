// Each level's mesh, texture and script written into its level folder under the game data root
// (data/<level>/ with the file names game_data_layout.h gives), with what the run's checks need.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

#include "game_data/asset_mesh.h"
#include "game_data/asset_script.h"
#include "game_data/asset_texture.h"
#include "game_data/game_data_layout.h"

namespace tavo::test::game_data {

struct LevelAssets {
  MeshAsset mesh;
  TextureAsset texture;
  ScriptAsset script;
};

// The host path of a file of the level's folder, relative to the game data root.
std::string LevelAssetPath(const Level& level, std::string_view file);

// The assets of level kLevels[level_index]: its script built for script_base; level 1's script
// goes to the next level's name. Empty assets for an index past the levels.
LevelAssets BuildLevelAssets(uint32_t level_index, uint32_t script_base);

// Writes every level's mesh, texture and script (level i's script built for script_bases[i]).
// False, with the reason in error, when an asset cannot be built or written.
bool WriteLevelAssetSet(const std::filesystem::path& root,
                        const std::array<uint32_t, kLevelCount>& script_bases,
                        std::string* error = nullptr);

}  // namespace tavo::test::game_data
