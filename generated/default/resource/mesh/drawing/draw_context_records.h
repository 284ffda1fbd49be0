// The draw-context stack: the objects being drawn, innermost last, so that code deeper in a
// nested drawing can ask which object it works for.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "placed_globals.h"

namespace tavo::resource::mesh {

inline constexpr uint32_t kDrawContextSlots = 10;
struct DrawContextStack {
  vdk::be_u32 entries[kDrawContextSlots];  // the pushed values, in push order
  vdk::be_u32 top;  // address of the first free entry; 0 before the first push (empty)
};
VDK_RECORD_SIZE(DrawContextStack, 44);
VDK_RECORD_OFFSET(DrawContextStack, top, 40);
inline constexpr vdk::GuestPtr<DrawContextStack> kDrawContextStack{
    placed::kDrawContextStack.first};
static_assert(sizeof(DrawContextStack) <= placed::kDrawContextStack.size);

}  // namespace tavo::resource::mesh
