// The third level's two sectors and the objects the sector pass moves between them. The level's
// volume (sector A, which holds the viewer and the meshes) ends at a plane x = kSectorBoundaryX;
// a second volume (sector B) under the level scene root starts there. A walker object, the level's
// one player (the level file's player record chain names it), starts at the origin in A and moves
// along +x by the walk step each frame, so it crosses into B after kWalkerCrossingFrames frames of
// the level. The object that runs the level's quitting script stands in B: the first sector pass
// parks every object that is not permanent and wakes the objects of the player's sector (A: the
// walker), so the quitting script runs only once the walker's crossing has shown B and woken it.
// The level's object list names two items that came with their sectors, whose sector numbers are
// the level's two sector files (kThirdLevel.sectors): the level load loads both files and the
// unload releases them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game_data/level_data_encoders.h"
#include "game_data/level_objects.h"

namespace tavo::test::game_data {

// Where sector A ends and sector B begins (x), where the quitting object stands in B, and the
// frames the walker needs from the origin to be past the boundary (the walk step is 0.25 along x:
// 30.25 after 121 steps; the boundary lies between two steps, so no position is on both boxes).
inline constexpr float kSectorBoundaryX = 30.125f;
inline constexpr float kQuitterX = 40.0f;
inline constexpr uint32_t kWalkerCrossingFrames = 121;

// The player record (20 bytes: pending node, current node, next record).
inline constexpr size_t kPlayerRecordBytes = 20;
// A level list entry (model list): next +0, name +0x0C, attribute (the sector number) +0x11; the
// renderer's listed-model pass reads +0x0C as an id (-1: passed over) and +0x10 as the word
// naming a cell that holds the render object.
inline constexpr size_t kModelEntryBytes = 20;
inline constexpr size_t kModelEntryNameWord = 0x0C;
inline constexpr size_t kModelEntryCellWord = 0x10;
inline constexpr size_t kModelEntryAttributeByte = 0x11;
// An item of the level's object list (0x50 bytes): links +0 (next, previous, owning list), its
// model index +0x0C, its channel tag +0x4C, its sector slot +0x4E, its flags +0x4F (bit 0: came
// with its sector).
inline constexpr size_t kObjectItemBytes = 0x50;
inline constexpr size_t kObjectItemModelIndex = 0x0C;
inline constexpr size_t kObjectItemTagByte = 0x4C;
inline constexpr size_t kObjectItemSectorByte = 0x4E;
inline constexpr size_t kObjectItemFlagsByte = 0x4F;
inline constexpr uint8_t kObjectItemCameWithSector = 0x01;

// Offsets in the snapshot of what the sectors add.
struct ThirdLevelSectorRecords {
  size_t second_volume_node = 0;  // sector B's volume node
  ObjectRecords walker;
  size_t walker_volume = 0;   // the walker's volume component
  size_t quitter_volume = 0;  // the quitting object's volume component
  size_t player_record = 0;
  // The record before the walker's at the head of the chain (0: none, the walker's is the head).
  size_t lead_player_record = 0;
  size_t model_entries = 0;  // the two model list entries, one after the other
  size_t object_items = 0;   // the two object list items, one after the other
};

// Appends (after the global root and the level's objects) the walker with its script, a volume
// component for the walker and for the quitting object (whose placement moves to kQuitterX), the
// player record naming the walker, the model list entries and the object list items, and points
// the snapshot's model list and object list records at them. The caller links the walker under the
// global root.
ThirdLevelSectorRecords AppendSectorObjects(Snapshot& s, uint32_t base,
                                            const ObjectRecords& quitter);
// Ends the level's volume (sector A) at the boundary and appends sector B's volume under the
// level scene root; answers B's node. The caller links both under the level scene root.
size_t AppendSecondSector(Snapshot& s, uint32_t base, const VolumeRecords& first, uint32_t colour);

// The level file: the snapshot's view slot table and root node, and the player record chain: the
// lead record (when there is one) then the walker's.
Bytes ThirdLevelFile(const Snapshot& s, const ThirdLevelSectorRecords& sectors, uint32_t base);

}  // namespace tavo::test::game_data
