// The method-table slots the keyed selector, the random selector and the target link fill and
// call, and the message they send the instances they make.
#pragma once

#include <cstdint>

#include <vdk/guest/method.h>

namespace tavo::sound::objects {

// Slots of the stored objects' tables: 0 deleting destructor, 1 class record, 2 read the stored
// form, 3 write it, 4 set the id, 6 playback descriptor, 7 make a playback instance.
inline constexpr uint32_t kStoredObjectReadSlot = 2;
inline constexpr uint32_t kStoredObjectWriteSlot = 3;
inline constexpr uint32_t kStoredObjectClassInfoSlot = 6;
inline constexpr vdk::guest::Method<7, uint32_t(uint32_t object)> kStoredObjectCreateInstance;

// The message every selector sends a new instance: the argument block holds the selector's
// message value (one float).
inline constexpr uint32_t kSelectorValueMessage = 6;

}  // namespace tavo::sound::objects
