// Visits of the records scripts attach to scene nodes: what the drawing walks call.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

namespace tavo::engine::scene {

using vdk::guest::Entry;

// Calls callback(record, context, key) for every active record attached to the node key, in
// table order (a record flagged for special walks only when the mask has bit 0x2000000).
// Returns 1 when any callback answered a non-zero byte.
inline constexpr Entry<0x822FAB40,
                       uint8_t(uint32_t context, uint32_t key, uint32_t mask, uint32_t callback)>
    kForEachAttachedRecord;
// Draws the node's attached records; 1 when one was drawn.
inline constexpr Entry<0x822FAC28, uint8_t(uint32_t context, uint32_t node, uint32_t mask)>
    kDrawNodeAttachedRecords;
// 1 when the node has an active attached record for the walk.
inline constexpr Entry<0x822FAC68, uint8_t(uint32_t context, uint32_t node, uint32_t mask)>
    kHasActiveAttachedRecord;
inline constexpr Entry<0x822FABF8, uint8_t(uint32_t record, uint32_t context, uint32_t key)>
    kDrawAttachedRecordCallback;
inline constexpr Entry<0x822FAC60, uint8_t()> kAcceptAttachedRecord;

// The mask bit that lets a walk see records flagged for special walks.
inline constexpr uint32_t kAttachedSpecialWalkBit = 0x2000000;

}  // namespace tavo::engine::scene
