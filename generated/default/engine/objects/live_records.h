// The records the game made that a script may name: a host-side set of live records, each of one
// kind, looked up by address. Scripts come from game data and mods; an object, handle, list, pose,
// binding or record address a script supplies is used only when a record of its kind lives there,
// so no forged record (a self-consistent fake laid out in memory a script may write) sends a read
// or write anywhere else.
//
// The object layer and the script-data construction add and remove the game objects, their
// handles, variable blocks and storage blocks as they make and release them. The other kinds are
// added by the subsystems that own those records; until an owner does, a script-supplied record
// of that kind is refused.
//
// A record may carry the memory channel it was made in (the maker's current first channel): the
// level's objects and script data live until the level releases its channel, and the object
// layer's release of a channel removes every record made in it at once.
#pragma once

#include <cstdint>

namespace tavo::engine::objects {

enum class LiveKind : uint8_t {
  kGameObject,     // a game object record (object layer)
  kHandle,         // a game object's scene node, linked to its descriptor (object layer)
  kVariableBlock,  // a variable block (script-data construction)
  kStorageBlock,   // variable storage, a block's or a model's default (script-data construction)
  kList,           // a script list header or item array outside variable storage (its owner)
  kPose,           // an animation pose buffer (its owner)
  kBinding,        // an input binding record (its owner)
  kRecord,         // another record a built-in writes by address (its owner)
  kText,           // a compiled script's text, rewritten in place (script-data construction)
};
// The last kind (a kind added goes before it, or becomes it).
inline constexpr LiveKind kLastLiveKind = LiveKind::kText;

// A record no channel release removes: only its owner's RemoveLiveRecord (or the clear) does.
inline constexpr uint8_t kNoLiveChannel = 0xFF;

// Adds a record of size bytes (at least 1) at address, made in the channel; a record of the kind
// already there is replaced. An address of 0 is never live.
void AddLiveRecord(LiveKind kind, uint32_t address, uint32_t size,
                   uint8_t channel = kNoLiveChannel);
// Removes the record of the kind that starts at address (nothing when none does).
void RemoveLiveRecord(LiveKind kind, uint32_t address);
// Removes every record, of every kind, made in the channel.
void RemoveLiveRecordsOfChannel(uint8_t channel);
// Removes every record (a test's fresh start, the end of the game's memory).
void ClearLiveRecords();

// True when a live record of the kind starts at address and holds at least size bytes.
bool IsLiveRecord(LiveKind kind, uint32_t address, uint32_t size);
// The size of the live record of the kind that starts at address, 0 when none does.
uint32_t LiveRecordSize(LiveKind kind, uint32_t address);
// True when the size bytes from address lie inside one live record of the kind.
bool LiesInLiveRecord(LiveKind kind, uint32_t address, uint32_t size);
// True when any of the size bytes from address lies in a live record of any kind.
bool OverlapsLiveRecord(uint32_t address, uint32_t size);

}  // namespace tavo::engine::objects
