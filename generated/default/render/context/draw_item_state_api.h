// Putting back the renderer state a queued draw item recorded, before the list passes draw it.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "placed_globals.h"
#include "render/context/draw_list_records.h"
#include "render/core/core_records.h"

namespace tavo::render::context {

// An item's object shader parameters are enabled when this constant of the game image is not
// above the sixth word of its parameter copy (a NaN word disables them).
inline constexpr vdk::GuestPtr<vdk::be_f32> kObjectParamsEnableThreshold{
    placed::kObjectParamsEnableThreshold.first};
static_assert(sizeof(vdk::be_f32) <= placed::kObjectParamsEnableThreshold.size);

// The item's light list becomes the list's current one (its flags cleared when it changes), its
// mesh the context's current mesh and its node the current draw node; its node material shows
// the recorded frame; its parameter copy is enabled or the parameters disabled.
void SetUpDrawItem(vdk::GuestPtr<DrawListItem> item, vdk::GuestPtr<DrawList> list,
                   vdk::GuestPtr<core::RenderContext> context);

}  // namespace tavo::render::context
