// Effect kind registration and the effect record copies.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

namespace tavo::effects::classes {

// The effect system's start-up: empties the kind table and the instance table and registers the
// routines of kinds 1 to 19. The effect dispatcher runs it once, on its first request. Also
// InitEffectClasses.
inline constexpr vdk::guest::Entry<0x821AB668, void()> kRegisterEffectKinds;
inline constexpr auto kInitEffectClasses = kRegisterEffectKinds;

// Forgets every stored record copy (the count to 0); their heap objects stay until the heap is
// reset.
inline constexpr vdk::guest::Entry<0x821AB5D0, void()> kClearEffectRecordCopies;
// Copies the 6072-byte record into a new heap object and keeps its handle, up to ten copies;
// a full list or a failed allocation stores nothing.
inline constexpr vdk::guest::Entry<0x821AB5E0, void(uint32_t record)> kStoreEffectRecordCopy;

}  // namespace tavo::effects::classes
