// The front end's words that other subsystems read and set.
#pragma once

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "frontend/menus/game_clock_records.h"
#include "frontend/menus/progress_records.h"
#include "frontend/menus/save_game_records.h"
#include "frontend/menus/script_variable_records.h"
#include "frontend/menus/storage_records.h"
#include "placed_globals.h"

namespace tavo::frontend::menus {

// The front-end value is the word at 0x8287611C while the word at 0x82876108 is set.
inline constexpr vdk::GuestPtr<vdk::be_u32> kFrontEndValueGate{0x82876108};
inline constexpr vdk::GuestPtr<vdk::be_u32> kFrontEndValue{0x8287611C};
// Set by a script's request.
inline constexpr vdk::GuestPtr<vdk::be_u32> kFrontEndRequestFlag{0x8287612C};

}  // namespace tavo::frontend::menus

namespace tavo::frontend::menus {

// A world revisit keeps its scores apart while this word is set.
inline constexpr auto kRevisitActive = kFrontEndValueGate;
inline constexpr vdk::GuestPtr<vdk::be_u32> kRevisitScoreSaved{0x82876110};
inline constexpr vdk::GuestPtr<vdk::be_u32> kRevisitTotalSaved{0x82876118};

// The engine clock's frame duration: the renderer's frame period in seconds of the performance
// counter.
inline constexpr vdk::GuestPtr<vdk::be_f32> kEngineFrameDuration{placed::kEngineFrameDuration.first};
static_assert(sizeof(vdk::be_f32) <= placed::kEngineFrameDuration.size);

}  // namespace tavo::frontend::menus
