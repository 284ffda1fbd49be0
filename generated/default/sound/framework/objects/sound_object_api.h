// SoundObject: the root of the playback objects, its class descriptors and the creation observer.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>
#include <vdk/guest/entry_set.h>
#include <vdk/guest/method.h>

#include "sound/framework/objects/sound_object_records.h"

namespace tavo::sound::framework {

// Stores the root table, the descriptor and the owner; derived constructors call it first.
inline constexpr vdk::guest::Entry<0x8215C7D8,
                                   void(uint32_t object, uint32_t owner, uint32_t descriptor)>
    kSoundObjectConstruct;
// Stores the root table: the last step of every derived destructor.
inline constexpr vdk::guest::Entry<0x8215C7F0, void(uint32_t object)> kSoundObjectDestructBase;
inline constexpr vdk::guest::Entry<0x8215C800, uint32_t(uint32_t object)> kSoundObjectGetOwner;
// The root's deleting destructor: bit 0 of the flags frees the object with kSoundFree.
inline constexpr vdk::guest::Entry<0x8215C808, uint32_t(uint32_t object, uint32_t flags)>
    kSoundObjectDelete;
// Tells the installed creation listener (its slot 2) of a new instance; nothing without one.
inline constexpr vdk::guest::Entry<0x8215C848, void(uint32_t object, uint32_t created)>
    kSoundObjectNotifyCreated;
// Empty methods of the root class, reached only through method tables.
inline constexpr vdk::guest::Entry<0x8215C7C8, void(uint32_t object)> kSoundObjectNoOpA;
inline constexpr vdk::guest::Entry<0x8215C7D0, void(uint32_t object)> kSoundObjectNoOpB;
inline constexpr vdk::guest::EntrySet<kSoundObjectNoOpA, kSoundObjectNoOpB> kSoundObjectNoOps;

// The slots every playback object has.
inline constexpr vdk::guest::Method<0, uint32_t(uint32_t object, uint32_t flags)>
    kSoundObjectDeleteSlot;
// A message: its id and the address of the argument block whose layout the id defines.
inline constexpr vdk::guest::Method<1, void(uint32_t object, uint32_t message, uint32_t block)>
    kSoundObjectMessageSlot;
// The 32-bit handle under which sound scripts refer to the object (the objects the id registry
// keeps answer it).
inline constexpr vdk::guest::Method<7, uint32_t(uint32_t object)> kSoundObjectScriptHandleSlot;

// Whether a word taken from script-writable data may be called as a playback object: it and its
// method table lie in committed guest memory and the table's message slot names a function the
// function table serves. A forged word fails here instead of faulting in the call.
bool SoundObjectTakesMessages(uint32_t object);

}  // namespace tavo::sound::framework
