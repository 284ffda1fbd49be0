#include "game_data/third_level_sectors.h"

#include <bit>

#include "game_data/asset_script.h"
#include "game_data/game_data_layout.h"
#include "game_data/level_data_set.h"
#include "game_data/third_level.h"

namespace tavo::test::game_data {

namespace {

// The engine state block and its level object list header (+0x5E8), which owns the items.
constexpr uint32_t kEngineStateBlock = 0x82C06220;
constexpr uint32_t kObjectListHeader = kEngineStateBlock + 0x5E8;
// A scene node's local and global transform words; a transform's translation row (after the
// kind word, row 3 of the matrix).
constexpr size_t kNodeLocalWord = 32;
constexpr size_t kNodeGlobalWord = 36;
constexpr size_t kTranslationX = 4 + 4 * 12;


void PatchFloat(Bytes& b, size_t offset, float v) { b.Patch(offset, std::bit_cast<uint32_t>(v)); }

}  // namespace

ThirdLevelSectorRecords AppendSectorObjects(Snapshot& s, uint32_t base,
                                            const ObjectRecords& quitter) {
  ThirdLevelSectorRecords r;
  Bytes& b = s.bytes;
  const auto at = [base](size_t offset) { return base + static_cast<uint32_t>(offset); };

  // The walker: its script (it moves its owner every frame), its object under the global root.
  b.AlignTo(16);
  const size_t script_at = b.size();
  const ScriptAsset script = BuildLevelScript(3, at(script_at));
  for (const uint8_t byte : script.image) b.U8(byte);
  r.walker = AppendLevelObject(b, {base, kGlobalRootNode, script.script_slot, false});
  r.walker_volume = AppendVolumeComponent(b, base, r.walker);

  // The quitting object stands in sector B: its placement (the local transform) and its global
  // transform at kQuitterX.
  r.quitter_volume = AppendVolumeComponent(b, base, quitter);
  for (const size_t word : {kNodeLocalWord, kNodeGlobalWord}) {
    const size_t transform = b.WordAt(quitter.node + word) - base;
    PatchFloat(b, transform + kTranslationX, kQuitterX);
  }

  // The player record: no pending node, the walker current, no next record.
  b.AlignTo(16);
  r.player_record = b.size();
  b.U32(0).U32(at(r.walker.node)).U32(0).Fill(kPlayerRecordBytes - 12, 0);

  // The model list: one entry per sector file, its attribute the sector number; an empty name.
  const size_t empty_name = b.size();
  b.U32(0);
  r.model_entries = b.size();
  const auto& sectors = kThirdLevel.sectors;
  for (size_t k = 0; k < sectors.size(); ++k) {
    const size_t entry = b.size();
    b.Fill(kModelEntryBytes, 0);
    if (k + 1 < sectors.size()) b.Patch(entry, at(entry + kModelEntryBytes));
    b.Patch(entry + kModelEntryNameWord, at(empty_name));
    // The attribute byte lies inside the word the renderer's listed-model pass reads as the
    // entry's render object cell: 0x00nn0000 names memory that holds nothing, so no model.
    b.Patch(entry + kModelEntryCellWord, static_cast<uint32_t>(sectors[k]) << 16);
    static_assert(kModelEntryAttributeByte == kModelEntryCellWord + 1);
  }
  // The object list: one item per sector file, each selecting its model entry, its sector slot
  // the sector number, made in the level's channel (the unload's removal of that channel's items
  // takes them out of the list before the snapshot block goes).
  r.object_items = b.size();
  for (size_t k = 0; k < sectors.size(); ++k) {
    const size_t item = b.size();
    b.Fill(kObjectItemBytes, 0);
    if (k + 1 < sectors.size()) b.Patch(item, at(item + kObjectItemBytes));
    if (k > 0) b.Patch(item + 4, at(item - kObjectItemBytes));
    b.Patch(item + 8, kObjectListHeader);
    b.Patch(item + kObjectItemModelIndex, static_cast<uint32_t>(k));
    b.PatchByte(item + kObjectItemTagByte, static_cast<uint8_t>(kThirdLevelTextureChannel));
    b.PatchByte(item + kObjectItemSectorByte, static_cast<uint8_t>(sectors[k]));
    b.PatchByte(item + kObjectItemFlagsByte, kObjectItemCameWithSector);
  }
  b.Patch(s.model_list, at(r.model_entries));
  b.Patch(s.object_list, at(r.object_items));
  b.Patch(s.object_list + 4, at(r.object_items + (sectors.size() - 1) * kObjectItemBytes));
  b.Patch(s.object_list + 8, static_cast<uint32_t>(sectors.size()));
  return r;
}

size_t AppendSecondSector(Snapshot& s, uint32_t base, const VolumeRecords& first, uint32_t colour) {
  Bytes& b = s.bytes;
  PatchFloat(b, first.volume + kVolumeMaxCorner, kSectorBoundaryX);
  const VolumeRecords second =
      AppendLevelVolume(b, base, base + static_cast<uint32_t>(s.root_node), colour);
  PatchFloat(b, second.volume + kVolumeMinCorner, kSectorBoundaryX);
  return second.node;
}

Bytes ThirdLevelFile(const Snapshot& s, const ThirdLevelSectorRecords& sectors, uint32_t base) {
  LevelFileOptions o;
  o.view_slot_table = base + static_cast<uint32_t>(s.view_slots);
  o.root_node = base + static_cast<uint32_t>(s.root_node);
  const uint32_t player = base + static_cast<uint32_t>(sectors.player_record);
  const bool lead = sectors.lead_player_record != 0;
  o.level_information[0] =
      lead ? base + static_cast<uint32_t>(sectors.lead_player_record) : player;
  o.level_information[1] = player;
  o.level_information[2] = lead ? 2 : 1;
  return BuildLevelFile(o);
}

}  // namespace tavo::test::game_data
