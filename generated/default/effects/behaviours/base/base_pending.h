// Entries of the effect object heap (share A, effects/classes/heap/heap_api.h) the behaviour
// registry calls, declared here until the heap's own header is in; the integration replaces this
// header with that one.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

namespace tavo::effects::classes {

// Share A, ResolveEffectHandle: r3 = handle; the object's data address (block + 16), or 0 when no
// registered object has that handle. Valid only until the next allocation or free.
inline constexpr vdk::guest::Entry<0x821ABC88, uint32_t(uint32_t handle)> kResolveEffectHandle;
// Share A, FreeEffectObject (also ReleaseEffectBlock): r3 = handle; frees the block and forgets
// the handle (an unknown handle is ignored). May compact the heap. No result.
inline constexpr vdk::guest::Entry<0x821ABE70, void(uint32_t handle)> kFreeEffectObject;
inline constexpr auto kReleaseEffectBlock = kFreeEffectObject;

}  // namespace tavo::effects::classes
