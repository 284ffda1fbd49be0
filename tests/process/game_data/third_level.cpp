#include "game_data/third_level.h"

#include "game_data/asset_files.h"
#include "game_data/asset_script.h"
#include "game_data/level_data_set.h"
#include "game_data/level_objects.h"
#include "game_data/pad_controls.h"
#include "game_data/third_level_animation.h"
#include "game_data/third_level_camera.h"
#include "game_data/third_level_change.h"
#include "game_data/third_level_collision.h"
#include "game_data/third_level_player.h"
#include "game_data/third_level_sectors.h"
#include "game_data/third_level_sound.h"
#include "game_data/third_level_surfaces.h"
#include "game_data/third_level_text.h"

namespace tavo::test::game_data {

namespace {


// Writes the text and its zero at offset (Bytes patches whole words: read, change, write).
void PatchText(Bytes& b, size_t offset, const std::string& text) {
  const auto& d = b.data();
  for (size_t i = 0; i <= text.size(); ++i) {
    const size_t byte = offset + i;
    const size_t word = byte & ~size_t{3};
    uint32_t v = uint32_t{d[word]} << 24 | uint32_t{d[word + 1]} << 16 |
                 uint32_t{d[word + 2]} << 8 | d[word + 3];
    const unsigned shift = static_cast<unsigned>(24 - 8 * (byte - word));
    const uint8_t c = i < text.size() ? static_cast<uint8_t>(text[i]) : 0;
    v = (v & ~(0xFFu << shift)) | (uint32_t{c} << shift);
    b.Patch(word, v);
  }
}

}  // namespace

size_t AppendTextureRecord(Bytes& b, const ThirdLevelMesh& m) {
  b.AlignTo(16);
  const size_t at = b.size();
  b.Fill(kTextureRecordBytes, 0);
  b.Patch(at + kTextureFormatWord, m.record_format);
  b.Patch(at + kTextureFlagsWord, kTextureFlagDdsFile);
  const uint32_t height = m.texture.height, width = m.texture.width;
  b.Patch(at + kTextureSizes, height << 16 | width);
  b.Patch(at + kTextureSizes + 4, height << 16 | width);
  b.Patch(at + kTextureLevelCountWord, 1);
  const std::string name = ThirdLevelTextureName(m.texture_file);
  if (name.size() < kTextureNameBytes) PatchText(b, at + kTextureNameText, name);
  return at;
}

std::vector<ThirdLevelMesh> ThirdLevelMeshes() {
  // Four shapes in the z = 0 plane around the viewer's place, each its own vertices and faces (so
  // each draw has hashes of its own), and one texture file kind each.
  struct Row {
    const char* file;
    TextureFileKind kind;
    uint32_t record_format;
    uint8_t blend_mode;
    uint32_t side;
    uint16_t colour;  // DXT files: the blocks' colour 0
    uint32_t texel;   // 32-bit colour files: every texel
    std::vector<MeshVertex> vertices;
    std::vector<uint16_t> indices;
  };
  const Row rows[] = {
      {"ground_dxt1.dds", TextureFileKind::kDxt1, 888, 0, 64, 0x07E0, 0,
       {{-4, -4, 0, 0, 1}, {0, -4, 0, 1, 1}, {0, 0, 0, 1, 0}, {-4, 0, 0, 0, 0}},
       {0, 1, 2, 0, 2, 3}},
      {"rock_dxt5.dds", TextureFileKind::kDxt5, 8888, 0, 32, 0xF800, 0,
       {{0, -4, 0, 0, 1}, {4, -4, 0, 1, 1}, {4, 0, 0, 1, 0}, {0, 0, 0, 0, 0}, {2, -5, 0, 0.5f, 1}},
       {0, 1, 2, 0, 2, 3, 0, 4, 1}},
      {"glass_argb.dds", TextureFileKind::kArgb, 8888, 5, 16, 0, 0x80C0E0FF,
       {{-4, 0, 0, 0, 1}, {0, 0, 0, 1, 1}, {-2, 3, 0, 0.5f, 0}},
       {0, 1, 2}},
      {"wall_xrgb.dds", TextureFileKind::kXrgb, 888, 0, 8, 0, 0xFF806040,
       {{0, 0, 0, 0, 1}, {4, 0, 0, 1, 1}, {4, 4, 0, 1, 0}, {0, 4, 0, 0, 0}, {2, 5, 0, 0.5f, 0}},
       {0, 1, 2, 0, 2, 3, 3, 2, 4}},
  };
  std::vector<ThirdLevelMesh> meshes;
  for (const Row& row : rows) {
    ThirdLevelMesh m;
    m.texture_file = row.file;
    m.record_format = row.record_format;
    m.blend_mode = row.blend_mode;
    m.mesh = BuildMeshAsset(row.vertices, row.indices);
    m.texture = BuildTextureAsset(row.kind, row.side, row.side, row.colour, row.texel);
    meshes.push_back(std::move(m));
  }
  return meshes;
}

std::string ThirdLevelTextureName(const std::string& file) {
  return "\\" + std::string(kThirdLevel.name) + "\\" + file;
}

ThirdLevelSnapshot BuildThirdLevelSnapshot() {
  const std::vector<ThirdLevelMesh> meshes = ThirdLevelMeshes();
  SnapshotOptions o;
  o.base = kSnapshotBase;
  // The level file enables the second memory phase, whose object channel pair the snapshot asks
  // for.
  o.level_file_present = true;
  o.object_channels = true;
  o.allocations_from = kRenderAllocationListEntries -
                       static_cast<uint32_t>(meshes.size() + kThirdLevelSurfaceTextures);
  o.saved_transforms = 0;
  o.marked = false;
  o.level_index = kThirdLevelIndex;
  o.root_node = true;
  o.view_slot_table = true;
  ThirdLevelSnapshot t;
  t.snapshot = BuildSnapshot(o);
  Snapshot& s = t.snapshot;
  Bytes& b = s.bytes;
  const auto at = [](size_t offset) { return kSnapshotBase + static_cast<uint32_t>(offset); };

  // The global root node at its fixed place, the script (quits on the press), its object and
  // the viewer under the global root.
  s.global_root = AppendGlobalRoot(b, kSnapshotBase);
  // The sound event the script plays on the pad's B, and the level's one sound reference: the
  // word of the event's reference where the template object goes.
  b.AlignTo(4);
  const size_t event = b.size();
  for (const uint8_t byte : ThirdLevelSoundEvent(at(event))) b.U8(byte);
  const size_t references = b.size();
  b.U32(static_cast<uint32_t>(event + kSoundEventReferenceWord));
  b.Patch(s.sound_references, 1);
  b.Patch(s.sound_references + 8, at(references));
  s.script = b.size();
  const ScriptAsset script = BuildLevelScript(2, at(s.script), {}, kPadAControl, 0,
                                              ControlRecordAddress(kSoundPlayControlRecord), at(event));
  for (const uint8_t byte : script.image) b.U8(byte);
  s.script_object = AppendLevelObject(b, {kSnapshotBase, kGlobalRootNode, script.script_slot, false});
  // The pad's player (third_level_player.h): its place, the viewer, the player; the viewer
  // follows the player through the camera rig (third_level_camera.h).
  const size_t place = AppendPlayerPlace(b);
  s.viewer = AppendLevelObject(b, {kSnapshotBase, kGlobalRootNode, 0, true});
  t.camera = AppendCameraRig(b, kSnapshotBase, s.viewer);
  t.player = AppendPlayer(b, kSnapshotBase, kGlobalRootNode, place);
  // The walker (the level's player) and the records of the level's two sectors.
  t.sectors = AppendSectorObjects(s, kSnapshotBase, s.script_object);
  // The pad's player is the level's main player, whom the camera rig follows; the walker's record
  // after it.
  t.sectors.lead_player_record = AppendLeadPlayerRecord(
      b, kSnapshotBase, s.viewer, t.player.object.node, t.sectors.player_record);
  // The object whose script puts the level's text on an overlay slot (third_level_text.h).
  const LevelTextRecords text = AppendLevelText(b, kSnapshotBase, kGlobalRootNode);
  // The object whose script spawns the level's effects (third_level_effects.h).
  t.effects = AppendLevelEffects(b, kSnapshotBase, kGlobalRootNode);
  // The two animated objects and the item that loads the animation bank (third_level_animation.h).
  t.animation = AppendAnimatedObjects(s, kSnapshotBase);
  // The object whose script changes into the next level on the pad's X (third_level_change.h).
  const LevelChangeRecords change = AppendLevelChange(b, kSnapshotBase, kGlobalRootNode);
  // The object whose script moves the ripple pool's surface (third_level_surfaces.h).
  t.pool_object = AppendPoolObject(b, kSnapshotBase, kGlobalRootNode);
  // The viewer first: the frame's first walk updates the front objects at the head of the list.
  LinkChildren(b, kSnapshotBase, s.global_root,
               {s.viewer.node, s.script_object.node, t.player.object.node, t.sectors.walker.node,
                change.object.node, text.object.node, t.effects.object.node,
                t.animation.swaying.node, t.animation.lifting.node,
                t.pool_object.object.node});

  // The level's volume under the level scene root, its meshes under it.
  const VolumeRecords volume =
      AppendLevelVolume(b, kSnapshotBase, at(s.root_node), kThirdLevel.clear_colour);
  s.volume_node = volume.node;
  t.sectors.second_volume_node = AppendSecondSector(s, kSnapshotBase, volume, kThirdLevel.clear_colour);
  LinkChildren(b, kSnapshotBase, s.root_node, {volume.node, t.sectors.second_volume_node});
  for (const ThirdLevelMesh& m : meshes) {
    const size_t texture = AppendTextureRecord(b, m);
    t.textures.push_back(texture);
    const MeshRecords mesh =
        AppendMeshNode(b, kSnapshotBase, volume.node, m.mesh, {at(texture), m.blend_mode});
    t.mesh_nodes.push_back(mesh.node);
    t.meshes.push_back(mesh);
  }
  // The level's ripple pool (third_level_surfaces.h), the volume's last mesh.
  t.surfaces = AppendLevelSurfaces(b, kSnapshotBase, volume.node, t.textures);
  AppendVolumeBox(b, kSnapshotBase, volume.node);
  std::vector<size_t> volume_children = t.mesh_nodes;
  volume_children.push_back(t.surfaces.pool.node);
  // The animated objects' meshes (third_level_animation.h).
  for (const size_t node : AppendAnimatedMeshes(b, kSnapshotBase, volume.node, t.animation))
    volume_children.push_back(node);
  // The level's collision geometry, the slope and the wall (third_level_collision.h).
  t.collision = AppendLevelCollision(b, kSnapshotBase, volume.node);
  volume_children.push_back(t.collision.node);
  LinkChildren(b, kSnapshotBase, volume.node, volume_children);
  s.mesh_node = t.mesh_nodes.front();

  // The textures listed in the restored allocation entries, under the level's channel.
  const size_t count = t.textures.size();
  for (size_t k = 0; k < count; ++k) {
    b.Patch(s.allocations + 4 * k, at(t.textures[k]));
    b.Patch(s.allocations + 4 * count + 4 * k, kThirdLevelTextureChannel);
  }
  return t;
}

bool WriteThirdLevel(const std::filesystem::path& root, std::string* error) {
  const auto write = [&](const std::string& relative, const std::vector<uint8_t>& bytes) {
    if (WriteAssetFile(root / relative, bytes)) return true;
    if (error != nullptr) *error = "cannot write " + (root / relative).string();
    return false;
  };
  const ThirdLevelSnapshot snapshot = BuildThirdLevelSnapshot();
  if (!write(SnapshotPath(kThirdLevel), snapshot.snapshot.bytes.data())) return false;
  if (!write(LevelFilePath(kThirdLevel),
             ThirdLevelFile(snapshot.snapshot, snapshot.sectors, kSnapshotBase).data()))
    return false;
  for (const uint32_t sector : kThirdLevel.sectors) {
    if (!write(SectorFilePath(sector), SectorFile(sector).data())) return false;
  }
  if (!write(SectorFilePath(kAnimationBankSector), AnimationBankFile().data())) return false;
  for (const ThirdLevelMesh& m : ThirdLevelMeshes()) {
    const std::string path =
        std::string(kDataFolder) + "/" + std::string(kThirdLevel.name) + "/" + m.texture_file;
    if (!write(path, m.texture.file)) return false;
  }
  return true;
}

}  // namespace tavo::test::game_data
