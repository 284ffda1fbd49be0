// Records and globals of the level loader that other subsystems read.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "placed_globals.h"

namespace tavo::resource::level {

// The level's screen object (64 bytes), created at level start for a 1280 by 720 screen. Its
// first two floats are the pair the level render settings give it.
struct LevelScreenObject {
  vdk::be_f32 pair[2];
  vdk::Pad<56> unused_8;
};
VDK_RECORD_SIZE(LevelScreenObject, 64);

// The cell holding the level's screen object. Not placed by the console image's known data:
// placed by this port (placed_globals.h).
inline constexpr vdk::GuestPtr<vdk::be_ptr<LevelScreenObject>> kLevelScreenObjectCell{
    placed::kLevelScreenObjectCell.first};

}  // namespace tavo::resource::level
