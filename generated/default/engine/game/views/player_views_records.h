// The split-screen fields of the engine state block: the stretch flag, the player object of each
// view and the inset flag (the count and columns are kPlayerViewCount and kViewColumns).
#pragma once

#include <cstddef>
#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "engine/game/engine_state_records.h"

namespace tavo::engine::game {

// 1: the cells fill their grid positions; any other value: square cells centred on the screen.
inline constexpr auto kViewStretchFlag =
    EngineStateField<vdk::be_u8>(offsetof(EngineStateBlock, view_stretch));
inline constexpr uint8_t kViewStretchOn = 1;
// The player object of views 0 to 3: the address of the player's object handle, 0 for none.
inline constexpr auto kPlayerObjects =
    EngineStateField<vdk::be_u32>(offsetof(EngineStateBlock, player_objects));
// Non-zero: two views, view 1 an inset over view 0, both following the first player record.
inline constexpr auto kInsetFlag =
    EngineStateField<vdk::be_u32>(offsetof(EngineStateBlock, inset_node));
// The player-record chain is engine/objects' kDistinguishedRecords (records of
// DistinguishedRecord: +4 the current object, +8 the next record).
inline constexpr uint8_t kMaxPlayerViews = 4;

}  // namespace tavo::engine::game
