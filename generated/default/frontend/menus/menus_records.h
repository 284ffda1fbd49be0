// The front end's records and words that other subsystems read and set: one include line per
// topic records header, then the records not yet in a topic header.
#pragma once

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "frontend/menus/front_end_material_records.h"
#include "frontend/menus/front_end_options_records.h"
#include "frontend/menus/front_end_page_records.h"
#include "frontend/menus/game_clock_records.h"
#include "frontend/menus/menu_navigation_records.h"
#include "frontend/menus/progress_records.h"
#include "frontend/menus/save_game_records.h"
#include "frontend/menus/script_variable_records.h"
#include "frontend/menus/storage_records.h"
#include "placed_globals.h"

namespace tavo::frontend::menus {

// The engine's frame time (the renderer's frame period in seconds of the performance counter)
// is the engine state block's frame tick length: engine::game::kFrameTickLength.

}  // namespace tavo::frontend::menus
