/*
 * Assembles the level's snapshot by appending records to one growing byte buffer, then writes that
 * buffer to disk. A record's guest address is kSnapshotBase plus its offset in the buffer, so a
 * record has to be appended before another can name it, and parents are linked to their children
 * once those exist.
 */
#include "game_data/fourth_level.h"

#include "game_data/asset_files.h"
#include "game_data/asset_script.h"
#include "game_data/level_data_set.h"
#include "game_data/level_objects.h"
#include "game_data/pad_controls.h"

namespace tavo::test::game_data {

MeshAsset FourthLevelMesh() {
  // The triangle 1, 4, 2 reuses the square's right-hand corners, so five vertices serve three
  // faces.
  return BuildMeshAsset({{-3, -3, 0, 0, 1}, {3, -3, 0, 1, 1}, {3, 3, 0, 1, 0}, {-3, 3, 0, 0, 0},
                         {5, 0, 0, 0.5f, 0.5f}},
                        {0, 1, 2, 0, 2, 3, 1, 4, 2});
}

Snapshot BuildFourthLevelSnapshot() {
  SnapshotOptions o;
  o.base = kSnapshotBase;
  o.level_file_present = false;
  o.object_channels = false;
  o.allocations_from = kRenderAllocationListEntries;
  o.saved_transforms = 0;
  o.marked = false;
  o.level_index = kFourthLevelIndex;
  o.root_node = true;
  o.view_slot_table = true;
  Snapshot s = BuildSnapshot(o);
  // A reference, so the appends below grow the snapshot's own bytes.
  Bytes& b = s.bytes;
  s.global_root = AppendGlobalRoot(b, kSnapshotBase);
  // The script image holds absolute addresses: nothing may be appended between taking this offset
  // and copying the image, and the resulting address must be a multiple of 4 or the image comes
  // back empty.
  s.script = b.size();
  const ScriptAsset script = BuildLevelScript(2, kSnapshotBase + static_cast<uint32_t>(s.script),
                                              {}, kPadAControl);
  for (const uint8_t byte : script.image) b.U8(byte);
  s.script_object =
      AppendLevelObject(b, {kSnapshotBase, kGlobalRootNode, script.script_slot, false});
  s.viewer = AppendLevelObject(b, {kSnapshotBase, kGlobalRootNode, 0, true});
  LinkChildren(b, kSnapshotBase, s.global_root, {s.script_object.node, s.viewer.node});
  // The parent is passed as a guest address, while LinkChildren takes the root node's offset.
  const VolumeRecords volume = AppendLevelVolume(
      b, kSnapshotBase, kSnapshotBase + static_cast<uint32_t>(s.root_node),
      kFourthLevel.clear_colour);
  s.volume_node = volume.node;
  LinkChildren(b, kSnapshotBase, s.root_node, {volume.node});
  const MeshRecords mesh = AppendMeshNode(b, kSnapshotBase, volume.node, FourthLevelMesh(), {});
  AppendVolumeBox(b, kSnapshotBase, volume.node);
  s.mesh_node = mesh.node;
  s.mesh = mesh.mesh;
  LinkChildren(b, kSnapshotBase, volume.node, {mesh.node});
  return s;
}

bool WriteFourthLevel(const std::filesystem::path& root, std::string* error) {
  const std::string relative = SnapshotPath(kFourthLevel);
  if (WriteAssetFile(root / relative, BuildFourthLevelSnapshot().bytes.data())) return true;
  if (error != nullptr) *error = "cannot write " + (root / relative).string();
  return false;
}

}  // namespace tavo::test::game_data
