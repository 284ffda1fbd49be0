// The plain sound object (nothing beyond the root sound object), its class descriptor and the
// typed-value tag. Guest records.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "sound/framework/descriptors/class_descriptors_records.h"
#include "sound/framework/objects/sound_object_records.h"
#include "sound/values/value_roots_records.h"

namespace tavo::sound::values {

using PlainSoundObject = framework::SoundObject;

// Globals of this folder's placed block.
// The class descriptor, built on first use, and its guard word.
inline constexpr vdk::GuestPtr<framework::GuardedClassInfo> kPlainSoundObjectClassInfo{
    kValueObjectGlobals};
// The class's method table: slot 0 the deleting destructor, slot 1 the root's message handler.
inline constexpr uint32_t kPlainSoundObjectTable = kValueObjectGlobals + 0x50;
inline constexpr uint32_t kPlainSoundObjectTableSlots = 2;
// The typed-value tag: a stateless static the typed-value reader is handed, and its guard word.
inline constexpr uint32_t kTypedValueTag = kValueObjectGlobals + 0x58;
inline constexpr vdk::GuestPtr<vdk::be_u32> kTypedValueTagGuard{kValueObjectGlobals + 0x5C};
// The descriptor's texts: the class name, its message table's name and the one message's name.
inline constexpr uint32_t kPlainSoundObjectClassText = kValueObjectGlobals + 0x80;
inline constexpr uint32_t kPlainSoundObjectTableText = kValueObjectGlobals + 0xA0;
inline constexpr uint32_t kPlainSoundObjectMessageText = kValueObjectGlobals + 0xC0;
inline constexpr uint32_t kPlainSoundObjectTextBytes = 0x20;

static_assert(sizeof(framework::GuardedClassInfo) <= 0x50);
static_assert(0x50 + 4 * kPlainSoundObjectTableSlots <= 0x58);
static_assert(0xC0 + kPlainSoundObjectTextBytes <= placed::kSoundValueObjectGlobals.size);

}  // namespace tavo::sound::values
