// The plain sound object: the smallest registered sound object, with a class descriptor of its
// own listing one message (id 0); and the typed-value tag handed to the typed-value reader.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>
#include <vdkruntime/own_entries.h>

#include "sound/values/plain_sound_object_records.h"

namespace tavo::sound::values {

// Own entries 0 and 1 of this folder's block (the list is in value_roots_api.h): the deleting
// destructor in slot 0 of the class's table, and the exit routine releasing the descriptor.
inline constexpr vdk::guest::Entry<vdk::own::kSoundValueObjectMethods.Address(0),
                                   uint32_t(uint32_t object, uint32_t flags)>
    kPlainSoundObjectDeleteEntry;
inline constexpr vdk::guest::Entry<vdk::own::kSoundValueObjectMethods.Address(1), void()>
    kPlainSoundObjectClassInfoAtExit;

// Builds the object on the root with the owner and the class's descriptor; returns it.
uint32_t PlainSoundObjectConstruct(uint32_t object, uint32_t owner);
// The root's destructor step.
void PlainSoundObjectDestruct(uint32_t object);
// The destructor step, then SoundFree when bit 0 of the flags is set; returns the object.
uint32_t PlainSoundObjectDelete(uint32_t object, uint32_t flags);
// The class's descriptor, built on the first call (released at exit).
uint32_t PlainSoundObjectGetClassInfo();
// Builds the descriptor in place: its two texts, option bytes 0, message 0 with flag 0.
uint32_t PlainSoundObjectBuildClassInfo(uint32_t descriptor);
// Hands the descriptor to the class-descriptor teardown.
void PlainSoundObjectClassInfoDestroy(uint32_t descriptor);
// Empty operations of the class. also: SoundEngineNoOpD
void SoundEngineNoOpC();
// The tag's address; it has no state, so nothing is built.
uint32_t GetTypedValueTag();

}  // namespace tavo::sound::values
