// The persistent-object table (objects that survive level changes) and the game module's
// one-line field routines reached through the image's function pointers.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

namespace tavo::engine::game {

// Appends the object to the persistent-object table; a full table (20) prints a diagnostic and
// keeps the object out.
inline constexpr vdk::guest::Entry<0x820FF9A0, void(uint32_t object)> kAddPersistentObject;
// Notifies every listed object's components of event 0 and marks its +4 record (bit 0x08 of +41).
inline constexpr vdk::guest::Entry<0x820FFA20, void()> kRefreshPersistentObjects;
// The 32-bit word at the address. Also LoadRecordFirstWord.
inline constexpr vdk::guest::Entry<0x820FF968, uint32_t(uint32_t address)> kLoadWordAt;
inline constexpr auto kLoadRecordFirstWord = kLoadWordAt;
// The byte at record +29.
inline constexpr vdk::guest::Entry<0x820FF970, uint8_t(uint32_t record)> kGetByteAt29;
// Sets bit 0x08 of the byte at record +41; returns the new byte.
inline constexpr vdk::guest::Entry<0x820FF978, uint8_t(uint32_t record)> kSetFlag8At41;
// The saved value of tag 50 registered for address + 24, or 0.
inline constexpr vdk::guest::Entry<0x820FF988, uint32_t(uint32_t address)> kFindSavedValueTag50;
// Calls the image's fallback hook (the guest function whose address is the word at 0x82836EBC)
// when the word at 0x82836EB4 is zero. A zero word at 0x82836E2C, on which the routine re-entered
// itself without end, runs the body once: the hook is called at most once per call.
inline constexpr vdk::guest::Entry<0x820FFAC0, void()> kInvokeFallbackHook;

}  // namespace tavo::engine::game
