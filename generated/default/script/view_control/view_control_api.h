// The script built-ins of view motion, object state and script control: the entries other
// subsystems call.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

namespace tavo::script::view_control {

// ---- Parameter slots of the running multi-frame action: slot k (0 to 7) of the current
// suspension entry of the owner's running instance. A slot past 7, or a current entry past the
// table's capacity, reads 0 and writes nothing.

// Stores the 32-bit value into word 0 of the slot. Also SetActionIntParameter.
inline constexpr vdk::guest::Entry<0x8227BB30, void(uint32_t slot, uint32_t owner, uint32_t value)>
    kSetLatentSlotLong;
// The same for an object (one body with the above). Also SetActionWordParameter.
inline constexpr vdk::guest::Entry<0x8227BBD0, void(uint32_t slot, uint32_t owner, uint32_t value)>
    kSetLatentSlotObject;
// Stores the float, rounded to single precision, into word 0. Also SetActionFloatParameter.
inline constexpr vdk::guest::Entry<0x8227B9F0, void(uint32_t slot, uint32_t owner, float value)>
    kSetLatentSlotFloat;
// Copies the three words at the address into the slot. Also SetActionVectorParameter.
inline constexpr vdk::guest::Entry<0x8227BC70, void(uint32_t slot, uint32_t owner, uint32_t words)>
    kSetLatentSlotVector;

uint32_t GetLatentSlotLong(uint32_t slot, uint32_t owner);
// The same word, for object slots.
inline uint32_t GetLatentSlotObject(uint32_t slot, uint32_t owner) {
  return GetLatentSlotLong(slot, owner);
}
float GetLatentSlotFloat(uint32_t slot, uint32_t owner);
// The slot's guest address (vectors are passed by address), or 0.
uint32_t GetLatentSlotAddress(uint32_t slot, uint32_t owner);

// Update statuses of latent command handlers.
inline constexpr uint32_t kLatentRunning = 1;
inline constexpr uint32_t kLatentComplete = 4;

// ---- Node skips of the control-flow procedures (caches in the node's +4).
// The node after the loop closing the while loop at the node (or the end of the block).
uint32_t SkipToMatchingEndWhile(uint32_t node);

}  // namespace tavo::script::view_control
