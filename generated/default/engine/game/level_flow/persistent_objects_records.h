// Console-image data of the persistent-object routines: the full-table diagnostic's texts and
// the fallback hook's words.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "engine/objects/objects_records.h"

namespace tavo::engine::game {

// The persistent-object table is the object layer's (a count and 20 object words).
inline constexpr auto kPersistentObjects = objects::kPersistentObjectTable;
inline constexpr uint32_t kPersistentObjectCapacity = objects::kPersistentObjectSlots;

// The full-table diagnostic: a format and its two texts.
inline constexpr uint32_t kPersistentFullFormat = 0x8200528C;
inline constexpr uint32_t kPersistentFullTextA = 0x820052A8;
inline constexpr uint32_t kPersistentFullTextB = 0x820052B0;

// The fallback hook: a gate word (zero made the routine re-enter itself), the skip word (zero:
// call the hook) and the word holding the hook's guest address.
inline constexpr vdk::GuestPtr<vdk::be_u32> kFallbackGateWord{0x82836E2C};
inline constexpr vdk::GuestPtr<vdk::be_u32> kFallbackSkipWord{0x82836EB4};
inline constexpr vdk::GuestPtr<vdk::be_u32> kFallbackHookWord{0x82836EBC};

// The record byte SetFlag8At41 marks, and the byte GetByteAt29 reads.
inline constexpr uint32_t kMarkedByteOffset = 41;
inline constexpr uint8_t kMarkedBit = 0x08;
inline constexpr uint32_t kReadByteOffset = 29;
// FindSavedValueTag50 looks up the saved value of this tag for the address +
// kSavedValueOwnerOffset.
inline constexpr uint32_t kSavedValueTag = 50;
inline constexpr uint32_t kSavedValueOwnerOffset = 24;

}  // namespace tavo::engine::game
