// The engine state block's lists, list heads and roots as the object layer names them: the
// distinguished-record and flagged-object lists with their records, the tagged list, the state
// node list, the sequence table's word, the playback clock and the two scene-tree roots.
#pragma once

#include <cstddef>
#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "engine/game/engine_state_records.h"

namespace tavo::engine::objects {

struct LinkedListHeader;  // lists/linked_lists_records.h

// The distinguished-record list (its first record names the distinguished object).
struct DistinguishedRecord {
  vdk::be_u32 pending_node;  // becomes the current node at the next frame; 0: none
  vdk::be_u32 node;          // the current SceneNode
  vdk::be_u32 next;
  vdk::be_u32 word_0c;
  vdk::be_u32 word_10;
};
VDK_RECORD_SIZE(DistinguishedRecord, 20);
VDK_RECORD_OFFSET(DistinguishedRecord, next, 0x08);
inline constexpr auto kDistinguishedRecords = engine::game::EngineStateField<vdk::be_u32>(
    offsetof(engine::game::EngineStateBlock, player_records));

// The flagged-object list (singly linked; filled elsewhere).
struct FlaggedObjectEntry {
  vdk::be_u32 next;
  vdk::Pad<8> unused_04;
  vdk::be_u32 node;  // a game object's SceneNode
  vdk::be_u8 flag;   // 1: active
  vdk::Pad<3> unused_11;
};
VDK_RECORD_OFFSET(FlaggedObjectEntry, node, 0x0C);
VDK_RECORD_OFFSET(FlaggedObjectEntry, flag, 0x10);
inline constexpr auto kFlaggedObjects = engine::game::EngineStateField<vdk::be_u32>(
    offsetof(engine::game::EngineStateBlock, fixed_objects));
// The descriptor flag that says its object may be on the flagged-object list.
inline constexpr uint8_t kDescriptorFlagListed = 0x40;

// The tagged list (doubly linked TaggedListItem records, objects_services_records.h).
inline constexpr auto kTaggedList = engine::game::EngineStateField<LinkedListHeader>(
    offsetof(engine::game::EngineStateBlock, level_objects));

// The state node list (StateNodeEntry records, objects_component_records.h).
inline constexpr auto kStateNodeList = engine::game::EngineStateField<LinkedListHeader>(
    offsetof(engine::game::EngineStateBlock, drawn_objects));

// The word that holds the sequence table (SequenceTable, objects_sound_records.h).
inline constexpr auto kSequenceTable = engine::game::EngineStateField<vdk::be_u32>(
    offsetof(engine::game::EngineStateBlock, named_record_list));

// The engine state block's playback clock (+0x6C).
inline constexpr auto kEngineClock = engine::game::EngineStateField<vdk::be_u32>(
    offsetof(engine::game::EngineStateBlock, game_time_ms));

// Scene-tree roots: the world and the objects waiting for activation.
inline constexpr auto kWorldRootNode = engine::game::EngineStateField<vdk::be_u32>(
    offsetof(engine::game::EngineStateBlock, global_root));
inline constexpr auto kInactiveRootNode = engine::game::EngineStateField<vdk::be_u32>(
    offsetof(engine::game::EngineStateBlock, dormant_root));

}  // namespace tavo::engine::objects
