// The saved-value registry, which lies with the transform library: what other subsystems call.
// Values are saved under their owner's address and a tag, found, dropped and restored by tag mask;
// everything saved while channel 2 was the first memory channel is purged before the level's
// channels are released.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

namespace tavo::engine::transform {

using vdk::guest::Entry;

// Empties the registry and registers its module number (module start-up).
inline constexpr Entry<0x82219450, void()> kInitSavedValueRegistry;

// The saving operations: 1 when saved. An owner saved again under the same key keeps one entry.
inline constexpr Entry<0x82219230, uint32_t(uint32_t owner, uint32_t tag)> kSaveByteValue;
inline constexpr Entry<0x822192F0, uint32_t(uint32_t owner, uint32_t tag)> kSaveWordValue;
inline constexpr Entry<0x822193C8, uint32_t(uint32_t owner, uint32_t length, uint32_t tag)>
    kSaveBlockValue;
inline constexpr Entry<0x82219410, uint32_t(uint32_t owner, uint32_t tag)> kSaveTwelveByteBlock;
// The pointer at owner, relative to the engine pool that holds its target.
inline constexpr Entry<0x822192D0, uint32_t(uint32_t owner, uint32_t tag)> kSavePoolPointerValue;
// The bits of the byte at owner that the mask's low byte selects.
inline constexpr Entry<0x82219210, uint32_t(uint32_t owner, uint32_t mask, uint32_t tag)>
    kSaveBitFieldValue;

// The saved value's address (a block's copy), 0 when nothing is saved under owner and tag.
inline constexpr Entry<0x82219310, uint32_t(uint32_t owner, uint32_t tag)> kFindSavedValue;
// Unlinks the entry of owner and tag; 1 when there was one.
inline constexpr Entry<0x822192F8, uint32_t(uint32_t owner, uint32_t tag)> kDropSavedValue;
// Writes back every entry whose kind-and-key holds all bits of the mask, in list order; 1.
inline constexpr Entry<0x822193E8, uint32_t(uint16_t mask)> kRestoreSavedValuesByTag;
// Unlinks the entries made while the level's channel pair was current.
inline constexpr Entry<0x822194A8, void()> kPurgeLevelSavedValues;

}  // namespace tavo::engine::transform
