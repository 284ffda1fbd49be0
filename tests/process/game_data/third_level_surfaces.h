// The third level's ripple pool: a flat mesh under the level's volume whose one-stage material
// names a texture with the ripple marker in its name. The renderer's resource build gives its part
// a ripple surface (a height grid over the mesh's x/y rectangle with its own vertex and index
// buffers), and the mesh drawing steps and draws that surface, one indexed triangle strip, in
// place of the part's own geometry, every frame. The pool lies away from the walk along the x
// axis, so no tracked point disturbs it, and no effect asks it for drops: its heights stay zero and
// its strip's bytes stay those of the build.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "game_data/asset_script.h"
#include "game_data/level_data_encoders.h"
#include "game_data/level_objects.h"

namespace tavo::test::game_data {

struct ThirdLevelMesh;

// The image's ripple marker text (a texture name holding it anywhere marks a ripple material), the
// grid density (cells per unit of the mesh's rectangle) and the weight tolerance of the colour
// sampling (a difference below it is none).
inline constexpr uint32_t kRippleMarkerAddress = 0x82014D40;
inline constexpr char kRippleMarkerText[] = "ripple";
inline constexpr uint32_t kRippleGridDensityAddress = 0x82010B48;
inline constexpr float kRippleGridDensity = 2.0f;
inline constexpr uint32_t kRippleWeightToleranceAddress = 0x8200FFA0;
inline constexpr float kRippleWeightTolerance = 1.0f / 1024.0f;
std::vector<ImageBytes> ThirdLevelSurfaceImageValues();

// The meshes the pool adds to the level's four (third_level.h), and the texture records it adds
// to the level's restored allocation entries.
inline constexpr size_t kThirdLevelSurfaceMeshes = 1;
inline constexpr size_t kThirdLevelSurfaceTextures = 1;

// The pool: its mesh, texture file and material (ThirdLevelMesh of third_level.h).
ThirdLevelMesh ThirdLevelPool();

// The draw the ripple surface makes, as the build lays it out from the pool's mesh: the grid of
// columns x rows points over the mesh's rectangle, one 24-byte vertex a point (x, y, z 0, the
// part's colour under the point, two zero slopes), one strip of
// 2 (rows - 1) (columns + 1) - 2 indices; the draw reads every index and every vertex.
struct RippleDraw {
  int32_t columns = 0;
  int32_t rows = 0;
  std::vector<uint8_t> vertices;
  std::vector<uint8_t> indices;
  uint32_t index_count = 0;
  uint64_t vertex_hash = 0;
  uint64_t index_hash = 0;
};
// Empty (no indices) when the mesh gives no grid the strip can index.
RippleDraw ThirdLevelPoolRippleDraw();

// The pool's object: an object under the global root whose script binds the pad's A to pad slot
// 0's control pair kPoolControlPair and, on the frame the A is first pressed, asks the effect
// procedure for a move of the ripple surfaces (effect id 7007) whose rectangle holds the point,
// by the offset: the pool's surface is drawn the offset away from its mesh from then on. Its
// third component is 0: the draw adds the offset's z to a working rectangle that already holds
// it.
inline constexpr uint32_t kPoolControlPair = 4;
inline constexpr int32_t kRippleMoveEffectId = 7007;
inline constexpr float kPoolMovePoint[3] = {0.0f, -8.0f, 0.0f};
inline constexpr float kPoolMoveOffset[3] = {0.5f, 0.25f, 0.0f};
// The script, built for base (4-byte aligned): the instance, state, suspension table, slot and
// holder as every level script has them (asset_script.h), its nodes at kScriptNodesAt, its two
// vectors after them. Empty when the image would pass the end of the 32-bit space.
ScriptAsset BuildPoolScript(uint32_t base);

// The pool's object (its script, 16-aligned, then the object under parent with a volume component
// the level start's reset files in the volume holding its place); the caller links it among the
// parent's children.
struct PoolObjectRecords {
  ScriptAsset script;
  ObjectRecords object;
};
PoolObjectRecords AppendPoolObject(Bytes& b, uint32_t base, uint32_t parent);

// The pool's records in the snapshot: its texture record (added to textures, the level's list of
// records restored in the allocation entries) and its mesh node under the volume node (the caller
// links it among the volume's children).
struct LevelSurfaceRecords {
  size_t texture = 0;
  MeshRecords pool;
};
LevelSurfaceRecords AppendLevelSurfaces(Bytes& b, uint32_t base, size_t volume_node,
                                        std::vector<size_t>& textures);

// Writes the pool's texture file into the level's folder.
bool WriteThirdLevelSurfaces(const std::filesystem::path& root, std::string* error = nullptr);

}  // namespace tavo::test::game_data
