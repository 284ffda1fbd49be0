// The saved-value registry's operations as C++ functions, for calls inside the transform
// library. Other subsystems call them through the entries of saved_values_api.h.
#pragma once

#include <cstdint>

#include <vdk/guest/pointer.h>

#include "engine/transform/saved_values_records.h"

namespace tavo::engine::transform {

// Error codes of the registry (raised with fatal-below kSavedValueFatalBelow: 4 to 6 are fatal).
inline constexpr uint16_t kSavedValueFatalBelow = 8;
inline constexpr uint16_t kSavedValueNoMemory = 4;
inline constexpr uint16_t kSavedValueBadTag = 5;
inline constexpr uint16_t kSavedValueBlockLength = 6;
inline constexpr uint16_t kSavedValueKeyConflict = 9;

// --- The list and its keys (saved_values_list.cpp).
void InitSavedValueRegistry();
void ClearSavedValueRegistry();
uint16_t MakeSavedValueKey(uint32_t tag);
vdk::GuestPtr<SavedValueEntry> LookupSavedValue(uint32_t owner, uint32_t key);
vdk::GuestPtr<SavedValueEntry> NewSavedValueEntry();
uint32_t DropSavedValue(uint32_t owner, uint32_t tag);
void RemoveSavedValuesOfChannel(uint8_t channel);
void PurgeLevelSavedValues();
void SavedValueRegistryNoOp();

// --- Saving (saved_values_save.cpp). size is the byte count, a block's length or the mask.
uint32_t SaveValue(uint32_t owner, uint32_t size, SavedKind kind, uint32_t tag);
uint32_t SaveByteValue(uint32_t owner, uint32_t tag);
uint32_t SaveHalfWordValue(uint32_t owner, uint32_t tag);
uint32_t SaveWordValue(uint32_t owner, uint32_t tag);
uint32_t SaveDoubleWordValue(uint32_t owner, uint32_t tag);
uint32_t SaveBlockValue(uint32_t owner, uint32_t length, uint32_t tag);
uint32_t SaveTwelveByteBlock(uint32_t owner, uint32_t tag);
uint32_t SaveThirtySixByteBlock(uint32_t owner, uint32_t tag);
uint32_t SavePoolPointerValue(uint32_t owner, uint32_t tag);
uint32_t SaveBitFieldValue(uint32_t owner, uint32_t mask, uint32_t tag);
uint8_t LowestSetBit(uint8_t byte);

// --- Finding and restoring (saved_values_restore.cpp).
uint32_t FindSavedValue(uint32_t owner, uint32_t tag);
uint32_t RestoreSavedValue(vdk::GuestPtr<SavedValueEntry> entry);
uint32_t RestoreSavedValuesByTag(uint16_t mask);
uint32_t RestoreOneSavedValue(uint32_t owner, uint32_t tag);

// Raises one of the registry's errors under its module number, context 0, the fatal ones after
// clearing context 0 (a helper of the registry's operations, not a guest function).
void RaiseSavedValueError(uint16_t code);

}  // namespace tavo::engine::transform
