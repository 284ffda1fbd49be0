// Node groups: a lead scene node and the members (scene nodes, game objects, position records)
// that scripts move with it, each with a transform recording where it belongs; and the per-frame
// log of node moves that the camera looks positions up in.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

namespace tavo::motion::animation {

// ---- Groups and their registry

// A new zero-filled group from the first memory channel: no members, the identity transform, the
// capacity copied from kNewNodeGroupCapacity.
inline constexpr vdk::guest::Entry<0x8213A3C8, uint32_t()> kNewNodeGroup;
// Appends the group to the registry; a full registry's array grows by exactly one slot.
inline constexpr vdk::guest::Entry<0x8213A520, void(uint32_t group)> kRegisterNodeGroup;
// The first registered group whose lead is the node, or 0. Also FindRegisteredRecord.
inline constexpr vdk::guest::Entry<0x8213A698, uint32_t(uint32_t node)> kFindNodeGroup;
inline constexpr auto& kFindRegisteredRecord = kFindNodeGroup;
// True when the address is one of the registered groups (a group a script names is used only
// then). The walk reads at most kMaxNodeGroupWalk entries of the registry.
bool IsRegisteredNodeGroup(uint32_t group);
inline constexpr uint32_t kMaxNodeGroupWalk = 0x10000;
// Takes the first registered group whose lead is the node out of the registry (the later ones
// move down one place, the freed slot is cleared); nothing when there is none.
void RemoveRegisteredRecord(uint32_t node);
// 1 when one of the first count words of the array is the value, else 0 (0 for a count of 0 or
// less, without reading the array). Also ListContainsWord.
inline constexpr vdk::guest::Entry<0x8213A6E8, uint32_t(int32_t count, uint32_t array, uint32_t value)>
    kContainsWord;
inline constexpr auto& kListContainsWord = kContainsWord;

// ---- Members

// The 1-based position of the member among the group's members, 0 when absent.
inline constexpr vdk::guest::Entry<0x8213A4D8, uint32_t(uint32_t group, uint32_t item)>
    kFindNodeGroupItem;
// Adds the member (kind 1 scene node, 2 game object, 3 position record) with a copy of the
// 84-byte transform and the mode word, unless present: mode 2 takes a free slot below the
// capacity, mode 1 grows the arrays by one; other modes add nothing.
inline constexpr vdk::guest::Entry<0x8213AAE8, void(uint32_t group, uint32_t item, uint32_t kind,
                                                    uint32_t transform, uint32_t mode)>
    kAddNodeGroupItem;
// Removes the member at the 1-based position k (0: nothing; past the count: the last member;
// nothing from a group without members or whose count exceeds its capacity). Also
// RemoveNodeGroupItem.
inline constexpr vdk::guest::Entry<0x8213ABB8, void(uint32_t group, uint32_t position)>
    kRemoveNodeGroupMember;
inline constexpr auto& kRemoveNodeGroupItem = kRemoveNodeGroupMember;

// ---- The group as a keyed transform table (members as keys, kinds as values)

// Makes the table at destination a copy of the one at source: the first word, the base transform,
// the count and capacity, and arrays of its own for the capacity holding the source's entries.
void CopyKeyedTransformTable(uint32_t destination, uint32_t source);
// Frees the member, kind, mode and transform arrays (each that is there), then the table.
void DestroyKeyedTransformTable(uint32_t table);

// ---- Moving a group

// Moves the lead and every member by the 3-float vector; a member of an unknown kind ends the
// walk. Also TranslateNodeGroup.
inline constexpr vdk::guest::Entry<0x8213B530, void(uint32_t group, uint32_t delta)>
    kMoveNodeGroupBy;
inline constexpr auto& kTranslateNodeGroup = kMoveNodeGroupBy;
// Puts the lead and every member on the translation of its recorded transform. Also
// RefreshHolderPlacement.
inline constexpr vdk::guest::Entry<0x8213B7F8, void(uint32_t group)> kPlaceNodeGroup;
inline constexpr auto& kRefreshHolderPlacement = kPlaceNodeGroup;
// PlaceNodeGroup, then the axes of the recorded transforms (AlignNodeGroupAxes). Also
// RefreshNodePlacement.
inline constexpr vdk::guest::Entry<0x8213B938, void(uint32_t group)> kRestoreNodeGroup;
inline constexpr auto& kRefreshNodePlacement = kRestoreNodeGroup;
// Gives the lead's local transform the axes of the group transform, each scene-node member's local
// transform those of its recorded transform, and each game-object member's node those axes
// through PlaceNodeByPose; translations stay. Also AlignNodeToHolder.
void AlignNodeGroupAxes(uint32_t group);
inline void AlignNodeToHolder(uint32_t group) { AlignNodeGroupAxes(group); }

// ---- The per-frame move log

// While fewer than 150 moves are logged, appends the node and its 3-float vector. Also
// RegisterFramePosition.
inline constexpr vdk::guest::Entry<0x8213A2D8, void(uint32_t node, uint32_t delta)>
    kLogNodeTranslation;
inline constexpr auto& kRegisterFramePosition = kLogNodeTranslation;
// Empties the log (its count byte becomes 0); the game-state update runs it at the start of
// every frame. Also ClearFramePositions and ClearFrameRecordCache.
inline constexpr vdk::guest::Entry<0x8213A2C8, void()> kClearFrameRecordCache;
void ClearLoggedMoves();
inline void ClearFramePositions() { ClearLoggedMoves(); }
// Copies the vector of the first logged move of the node into out (three floats, as words) and
// returns 1; 0 when the node has none. Also LookupFramePosition.
uint32_t LookupLoggedMove(uint32_t node, uint32_t out);
inline uint32_t LookupFramePosition(uint32_t node, uint32_t out) {
  return LookupLoggedMove(node, out);
}

}  // namespace tavo::motion::animation
