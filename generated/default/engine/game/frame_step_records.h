// The frame step's callback words and its view selection state.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "script/builtins/view/screen_records.h"

namespace tavo::engine::game {

// Guest function addresses the frame step calls through; level init stores the first two (modes
// 1, 3, 5 and 10). The game-state update takes r3 = 0, the view drawing r3 = the view index; the
// frame-end routine takes nothing and keeps the value of the image's initialised data.
inline constexpr vdk::GuestPtr<vdk::be_u32> kGameStateUpdateCallback{0x82836CEC};
inline constexpr vdk::GuestPtr<vdk::be_u32> kViewDrawCallback{0x82836CF0};
inline constexpr vdk::GuestPtr<vdk::be_u32> kFrameEndCallback{0x82836CE8};

// The view being drawn (kCurrentViewSlot of game_records.h); 255 outside the view loop.
inline constexpr uint8_t kNoCurrentView = 255;
// The view-order flag and its four-entry table, which a script built-in writes: nonzero draws the
// views in the table's order, entries not below the view count skipped.
inline constexpr auto kViewOrderFlag = script::builtins::kViewOrderEnabled;
inline constexpr auto kViewOrderTable = script::builtins::kViewOrderTable;
inline constexpr uint32_t kViewOrderEntries = 4;

// The full-screen view slot, whose camera step and overlay pass the frame step runs.
inline constexpr uint32_t kFullScreenViewSlot = 4;
// The present's second argument from the frame step, and the renderer's "no view" index.
inline constexpr uint32_t kFrameStepPresentTag = 254;
inline constexpr uint32_t kNoRenderView = 255;
// Present failure: fatal engine error 44.
inline constexpr uint16_t kPresentFailedError = 44;

}  // namespace tavo::engine::game
