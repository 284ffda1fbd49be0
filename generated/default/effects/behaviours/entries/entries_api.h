// The behaviour entry points for scripts and event tracks beyond those declared in
// behaviours_api.h (trigger by handle, re-start in place, the last handle).
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

namespace tavo::effects::behaviours {

// Destroys every behaviour whose handle resolves and zeroes the whole table and every per-kind
// singleton word; the image reaches it through a function pointer.
inline constexpr vdk::guest::Entry<0x821A2DF0, void()> kClearEffectBehaviours;

// The re-start's id bias: RecreateEffectBehaviour takes the effect id, the factory the behaviour
// id.
inline constexpr uint32_t kBehaviourIdBase = 10000;

}  // namespace tavo::effects::behaviours
