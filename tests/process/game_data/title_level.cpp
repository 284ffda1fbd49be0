/*
 * Builds the title level's snapshot in memory and writes it, with its sector files, below a given
 * root. The snapshot starts from the shared builder's bytes; the global root, a script with its
 * object, a viewer object and a volume are then appended in that order. Records refer to each
 * other by address (kSnapshotBase plus offset), so a record's place must be settled before another
 * names it.
 */
#include "game_data/title_level.h"

#include "game_data/asset_files.h"
#include "game_data/asset_script.h"
#include "game_data/level_data_set.h"
#include "game_data/level_objects.h"
#include "game_data/pad_controls.h"

namespace tavo::test::game_data {

namespace {


}  // namespace

TitleLevelSnapshot BuildTitleLevelSnapshot() {
  SnapshotOptions o;
  o.base = kSnapshotBase;
  o.level_file_present = false;
  o.object_channels = false;
  o.saved_transforms = 0;
  o.marked = false;
  o.level_index = kTitleLevelIndex;
  o.root_node = true;
  o.view_slot_table = true;
  TitleLevelSnapshot t;
  t.snapshot = BuildSnapshot(o);
  Snapshot& s = t.snapshot;
  Bytes& b = s.bytes;
  const auto at = [](size_t offset) { return kSnapshotBase + static_cast<uint32_t>(offset); };

  // Pads so that the two transforms end at kGlobalRootOffset, where the root node must start; the
  // subtraction is unsigned, so the bytes so far must not reach past that point.
  b.Fill(kGlobalRootOffset - 2 * kTransformRecordBytes - b.size(), 0);
  const uint32_t local = at(b.size());
  AppendIdentityTransform(b);
  const uint32_t global = at(b.size());
  AppendIdentityTransform(b);
  s.global_root = b.size();
  AppendSceneNode(b, kOwnerGroup, 0, 0, local, global);
  b.AlignTo(16);
  s.script = b.size();
  // The quitting level's rule on the Start control, its call turned into the top menu's opening.
  ScriptAsset script = BuildLevelScript(2, at(s.script), {}, kPadStartControl);
  // The call is an address, so taking off the base gives its offset in the image. The number is
  // overwritten in place, high byte first (0x291 would become 00 00 02 91), which leaves the
  // script's size and addresses unchanged.
  const uint32_t call = script.call - script.base;
  for (uint32_t k = 0; k < 4; ++k)
    script.image[call + k] = static_cast<uint8_t>(kScriptProcOpenFrontEndMenu >> (24 - 8 * k));
  t.call_node = script.call;
  for (const uint8_t byte : script.image) b.U8(byte);
  s.script_object = AppendLevelObject(b, {kSnapshotBase, kGlobalRootNode, script.script_slot, false});
  s.viewer = AppendLevelObject(b, {kSnapshotBase, kGlobalRootNode, 0, true});
  LinkChildren(b, kSnapshotBase, s.global_root, {s.script_object.node, s.viewer.node});

  const VolumeRecords volume =
      AppendLevelVolume(b, kSnapshotBase, at(s.root_node), kTitleLevel.clear_colour);
  s.volume_node = volume.node;
  LinkChildren(b, kSnapshotBase, s.root_node, {volume.node});
  return t;
}

// Stops at the first failed write, leaving earlier files in place; error may be null.
bool WriteTitleLevel(const std::filesystem::path& root, std::string* error) {
  const auto write = [&](const std::string& relative, const std::vector<uint8_t>& bytes) {
    if (WriteAssetFile(root / relative, bytes)) return true;
    if (error != nullptr) *error = "cannot write " + (root / relative).string();
    return false;
  };
  if (!write(SnapshotPath(kTitleLevel), BuildTitleLevelSnapshot().snapshot.bytes.data()))
    return false;
  for (const uint32_t sector : kTitleLevel.sectors) {
    if (!write(SectorFilePath(sector), SectorFile(sector).data())) return false;
  }
  return true;
}

}  // namespace tavo::test::game_data
