// The behaviour entry points for scripts and event tracks: trigger by handle, re-start in place,
// the last handle, and the table's clear that the image reaches through a function pointer.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

namespace tavo::effects::behaviours {

// Finds handle in the behaviour table and calls the object's Trigger (virtual slot 2); a non-zero
// result sets its finished byte. Returns that result (0 when the handle is not in the table or
// does not resolve).
inline constexpr vdk::guest::Entry<0x821A2D18, uint32_t(uint32_t handle)>
    kTriggerEffectBehaviourById;
// Re-starts the behaviour of handle in place as behaviour id (id_plus_10000 - 10000) with the
// position, the second vector, the material word and the float: the factory in reuse mode. Also
// StartEffectBehaviourById.
inline constexpr vdk::guest::Entry<0x821A5028,
                                   void(uint32_t handle, uint32_t id_plus_10000, uint32_t position,
                                        uint32_t second, uint32_t material, float value)>
    kRecreateEffectBehaviour;
inline constexpr auto kStartEffectBehaviourById = kRecreateEffectBehaviour;

// The handle the factory allocated last (0x8288D5B4; 0 after a failed allocation). Also
// GetLastEffectBehaviour.
inline constexpr vdk::guest::Entry<0x821A2D08, uint32_t()> kReadEffectStateWord;
inline constexpr auto kGetLastEffectBehaviour = kReadEffectStateWord;
// Destroys every behaviour whose handle resolves and zeroes the whole table and every per-kind
// singleton word; the image reaches it through a function pointer.
inline constexpr vdk::guest::Entry<0x821A2DF0, void()> kClearEffectBehaviours;

// The re-start's id bias: RecreateEffectBehaviour takes the effect id, the factory the behaviour
// id.
inline constexpr uint32_t kBehaviourIdBase = 10000;

}  // namespace tavo::effects::behaviours
