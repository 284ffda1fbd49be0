// The seamless level transition: the old level parked under the level object root while the next
// one loads into the other phase-2 channel pair, then the staged level installed.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

namespace tavo::engine::game {

// Parks the old level: the transition sector id kept, the objects refreshed, the sector's sound
// event started, the global root, the dormant root and the sector node appended under the level
// object root.
inline constexpr vdk::guest::Entry<0x82103AE0, void()> kPrepareLevelTransition;
// Installs the staged level: loading frames ended, the old level released, the object nodes
// still under the old global root moved to the staged one, the staged roots and state words
// taken, the carry-over flag cleared. Without staged roots (a failed load) the old level stays.
inline constexpr vdk::guest::Entry<0x82103D98, void()> kCommitLevelTransition;
// The child of the level scene root whose object record's +0x198 word is the transition sector
// id, or 0.
inline constexpr vdk::guest::Entry<0x82103D58, uint32_t()> kFindTransitionSector;
// Writes the anchor position of the transition sector to the three floats at out, or (c, c, c)
// (the image float 0x82005390) when there is no transition sector.
inline constexpr vdk::guest::Entry<0x82103CF8, void(uint32_t out)> kGetTransitionPoint;
// Writes the position of the sector node's first anchor child (a child whose first word is 0x20)
// to out; out is left unchanged when there is none.
inline constexpr vdk::guest::Entry<0x82103C60, void(uint32_t sector_node, uint32_t out)>
    kGetSectorAnchorPoint;
// The scene-walk routine of the preparation: an object node whose object record has a nonzero
// +0x24 word gets its component refreshed (kind 1).
inline constexpr vdk::guest::Entry<0x82103AB8, void(uint32_t node, uint32_t routine)>
    kRefreshObjectForTransition;

}  // namespace tavo::engine::game
