// The frame step's callback words and its view selection state.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "script/builtins/view/screen_records.h"

namespace tavo::engine::game {

// The frame-end routine the frame step calls after the world passes (no argument); no guest code
// stores it: it keeps the value of the image's initialised data. The two callback words level init
// stores are the level loop's (level_loop_records.h).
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
