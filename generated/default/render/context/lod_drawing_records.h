// The level-of-detail drawing's constant.
#pragma once

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "placed_globals.h"

namespace tavo::render::context {

// A one-level table is drawn without measuring its distance while the object's draw distance is
// at or above this constant of the game image.
inline constexpr vdk::GuestPtr<vdk::be_f32> kUnlimitedDrawDistance{
    placed::kUnlimitedDrawDistance.first};
static_assert(sizeof(vdk::be_f32) <= placed::kUnlimitedDrawDistance.size);

}  // namespace tavo::render::context
