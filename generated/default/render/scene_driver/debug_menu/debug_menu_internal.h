// What the debug menu's files share among themselves.
#pragma once

#include <cstdint>

#include <vdk/guest/pointer.h>

#include "render/scene_driver/debug_menu/debug_menu_records.h"

namespace tavo::render::scene_driver::debug_menu {

using EntryPtr = vdk::GuestPtr<DebugMenuEntry>;
using LevelPtr = vdk::GuestPtr<DebugMenuLevel>;

// The level stack and the level list, made zero-filled on first use.
LevelPtr MenuLevels();
EntryPtr LevelMenuEntries();

// The length of an entry's text (at most 31 characters are read).
uint32_t EntryTextLength(EntryPtr entry);

}  // namespace tavo::render::scene_driver::debug_menu
