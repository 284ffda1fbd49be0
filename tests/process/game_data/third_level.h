// The third level of the data set (kThirdLevel), run on its own: the launch line names it as the
// start level and its script quits on player 0's control 0 press. Its snapshot holds, beside the
// global root, the script's object, the viewer and the level's volume as the other levels have
// them, four static meshes under the volume, each with a one-stage material whose texture is one
// of the file kinds the renderer's texture reader takes (DXT1, DXT5, 32-bit colour with and
// without alpha). The texture records lie in the snapshot and are listed in the render
// allocation entries the snapshot restores, so the level load's texture pass loads each from its
// file and the unload releases them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "game_data/asset_mesh.h"
#include "game_data/asset_texture.h"
#include "game_data/game_data_layout.h"
#include "game_data/level_data_encoders.h"
#include "game_data/level_objects.h"
#include "game_data/third_level_animation.h"
#include "game_data/third_level_camera.h"
#include "game_data/third_level_collision.h"
#include "game_data/third_level_effects.h"
#include "game_data/third_level_player.h"
#include "game_data/third_level_sectors.h"
#include "game_data/third_level_surfaces.h"

namespace tavo::test::game_data {

// The level index the snapshot stores, and the channel its textures are listed under: the
// level's channel pair 1 (the channel a level load reloads the textures of and the unload
// releases).
inline constexpr uint8_t kThirdLevelIndex = 2;
inline constexpr uint32_t kThirdLevelTextureChannel = 2;
// The texture record (336 bytes): the fields the load pass reads.
inline constexpr size_t kTextureRecordBytes = 336;
inline constexpr size_t kTextureFormatWord = 0;
inline constexpr size_t kTextureFlagsWord = 20;
inline constexpr size_t kTextureSizes = 24;  // height, width, full height, full width (16-bit)
inline constexpr size_t kTextureLevelCountWord = 52;
inline constexpr size_t kTextureNameText = 74;
inline constexpr size_t kTextureNameBytes = 262;
inline constexpr uint32_t kTextureFlagDdsFile = 0x1000;

struct ThirdLevelMesh {
  std::string texture_file;  // in the level folder
  uint32_t record_format = 0;  // the texture record's format word (888, 8888)
  uint8_t blend_mode = 0;
  MeshAsset mesh;
  TextureAsset texture;
};

// The four meshes in their order under the volume node.
std::vector<ThirdLevelMesh> ThirdLevelMeshes();

// Appends (16-aligned) the mesh's texture record waiting for its file: the format, the DDS flag,
// its full size (the load pass makes the current size the full one), one mip level asked for, the
// name (ThirdLevelTextureName). Returns its offset.
size_t AppendTextureRecord(Bytes& b, const ThirdLevelMesh& m);

// Where the snapshot's records lie.
struct ThirdLevelSnapshot {
  Snapshot snapshot;
  std::vector<size_t> mesh_nodes;
  std::vector<MeshRecords> meshes;  // each mesh's node, record, part and material
  std::vector<size_t> textures;     // the texture records
  ThirdLevelSectorRecords sectors;  // the second sector, the walker and the sector files' items
  PlayerRecords player;             // the pad's player (third_level_player.h)
  CameraRigRecords camera;          // the viewer's camera rig (third_level_camera.h)
  ThirdLevelAnimationRecords animation;  // the animated objects (third_level_animation.h)
  LevelEffectsRecords effects;      // the object spawning the effects (third_level_effects.h)
  LevelSurfaceRecords surfaces;     // the ripple pool (third_level_surfaces.h)
  PoolObjectRecords pool_object;    // the object moving the pool's surface
  CollisionRecords collision;       // the collision geometry (third_level_collision.h)
};
ThirdLevelSnapshot BuildThirdLevelSnapshot();

// The guest name a texture record holds: the file's path below the texture directory
// (game_data_layout.h kTextureDirectory), the level folder and the file.
std::string ThirdLevelTextureName(const std::string& file);

// Writes the level's snapshot, level file, sector files and texture files under root.
bool WriteThirdLevel(const std::filesystem::path& root, std::string* error = nullptr);

}  // namespace tavo::test::game_data
