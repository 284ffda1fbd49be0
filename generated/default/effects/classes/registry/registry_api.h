// Effect kind registration and the effect record copies.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

namespace tavo::effects::classes {

// RegisterEffectKinds (kRegisterEffectKinds) is in classes_api.h.

// Forgets every stored record copy (the count to 0); their heap objects stay until the heap is
// reset.
inline constexpr vdk::guest::Entry<0x821AB5D0, void()> kClearEffectRecordCopies;
// Copies the 6072-byte record into a new heap object and keeps its handle, up to ten copies;
// a full list or a failed allocation stores nothing.
inline constexpr vdk::guest::Entry<0x821AB5E0, void(uint32_t record)> kStoreEffectRecordCopy;

}  // namespace tavo::effects::classes
