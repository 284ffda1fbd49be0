/*
 * Turns each level's index into its three asset files and writes them under the root, stopping at
 * the first failure. BuildLevelAssets makes the bytes in memory; WriteLevelAssetSet names and
 * stores them.
 */
#include "game_data/asset_level_set.h"

#include "game_data/asset_files.h"

namespace tavo::test::game_data {

std::string LevelAssetPath(const Level& level, std::string_view file) {
  return std::string(kDataFolder) + "/" + std::string(level.name) + "/" + std::string(file);
}

LevelAssets BuildLevelAssets(uint32_t level_index, uint32_t script_base) {
  if (level_index >= kLevelCount) return {};
  // Indices count from 0, the builders' levels from 1: index 0 builds level 1 and takes
  // kLevels[1]'s name as next.
  const uint32_t level = level_index + 1;
  const std::string next =
      level_index + 1 < kLevelCount ? std::string(kLevels[level_index + 1].name) : std::string();
  return {BuildLevelMesh(level), BuildLevelTexture(level),
          BuildLevelScript(level, script_base, next)};
}

bool WriteLevelAssetSet(const std::filesystem::path& root,
                        const std::array<uint32_t, kLevelCount>& script_bases,
                        std::string* error) {
  for (uint32_t i = 0; i < kLevelCount; ++i) {
    const Level& level = kLevels[i];
    const LevelAssets assets = BuildLevelAssets(i, script_bases[i]);
    const struct {
      std::string_view file;
      const std::vector<uint8_t>& bytes;
    } files[] = {{level.mesh_file, assets.mesh.file},
                 {level.texture_file, assets.texture.file},
                 {level.script_file, assets.script.image}};
    for (const auto& f : files) {
      const std::string path = LevelAssetPath(level, f.file);
      // Empty bytes are how a builder refuses, as the script's does for a base not divisible by 4;
      // files written before stay on disk.
      if (f.bytes.empty() || !WriteAssetFile(root / path, f.bytes)) {
        if (error != nullptr) *error = "cannot write " + path;
        return false;
      }
    }
  }
  return true;
}

}  // namespace tavo::test::game_data
