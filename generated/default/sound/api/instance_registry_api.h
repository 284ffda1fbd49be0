// The sound instance registry: instances by id, their commands and updates, the start-up
// objects.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/entry.h>
#include <vdk/guest/pointer.h>
#include <vdkruntime/own_entries.h>

#include "placed_globals.h"

namespace tavo::sound::framework {
struct SoundTreeDescriptor;  // sound/framework/tree/sound_tree_api.h
}  // namespace tavo::sound::framework

namespace tavo::sound::api {

// Named here by their guest addresses only (instances_records.h defines them).
struct SoundInstanceIdList;
struct SoundInstanceRegistry;

// A new parameter handle: the next handle whose parameter the sound data defines (set to the
// unset value), or -1 without advancing. The game's sound set-up takes one per category and
// creates the category's instance under it.
// also: AllocateSoundParameterHandle
inline constexpr vdk::guest::Entry<0x82144B60, uint32_t()> kNewSoundInstanceId;
// Creates the instance of the event key (parameter handle) with the game's fifteen emitter
// callbacks (the default table when incomplete): the new instance id, or -1. The game keeps the
// id of every category instance.
// also: StartSoundEventInstance
inline constexpr vdk::guest::Entry<0x82144880, uint32_t(uint32_t table, uint32_t event_key)>
    kRegisterSoundCallbacks;

// Creates an instance of the event definition registered under the event key's name, with the
// callback table (0 or an incomplete table: the default one): the new id, or -1 when the name
// resolves to nothing (the id counter is kept) or the instance cannot be made (the id is used up).
// also: SoundInstanceRegistryCreate
inline constexpr vdk::guest::Entry<0x82147B40,
                                   int32_t(uint32_t registry, int32_t event_key, uint32_t table)>
    kCreateSoundInstance;
// Posts a command (1 stop, 2 pause, 3 resume; other codes passed through) to every slot of the
// instance with the id, or to every instance for -2: nonzero when accepted (for -2: when every
// instance accepted, 0 for none), 0 for an unknown id.
inline constexpr vdk::guest::Entry<0x82147C68,
                                   uint32_t(uint32_t registry, uint32_t command, int32_t id)>
    kPostSoundInstanceCommand;
// Removes every slot (and voice) of the instance with the id; -2: of every instance but the
// start-up instance (id 0); 0 and unknown ids: nothing. The instances stay registered.
// also: SoundInstanceRegistryRemoveSlots
inline constexpr vdk::guest::Entry<0x82147E70, void(uint32_t registry, int32_t id)>
    kReleaseSoundInstanceParts;
// The per-frame update of every instance's slots, in ascending id order.
// also: SoundInstanceRegistryUpdate
inline constexpr vdk::guest::Entry<0x82147580, void(uint32_t registry)> kUpdateSoundInstances;

// The instance registered under the id, or 0.
uint32_t FindSoundInstance(vdk::GuestPtr<SoundInstanceRegistry> registry, int32_t id);
// Posts the command to each id of the list in order (stopping after an id -2): 1 when every post
// was accepted, 0 otherwise and for an empty list.
uint32_t PostSoundInstanceCommandToIds(vdk::GuestPtr<SoundInstanceRegistry> registry,
                                       uint32_t command, vdk::GuestPtr<SoundInstanceIdList> list);
// Loads the start-up sound data file, takes its two start-up objects, makes the start-up entry
// object and the start-up instance: 1 when loaded (now or before), 0 on failure (a later call
// tries again).
uint32_t LoadStartupSoundObjects(vdk::GuestPtr<SoundInstanceRegistry> registry);

// The instance map's order: signed 32-bit ids, 24-byte nodes (id, instance).
extern const framework::SoundTreeDescriptor kSoundInstanceMapOrder;
// The instance registry, built on the first call (its teardown put on the C runtime's exit list).
inline constexpr vdk::guest::Entry<0x821481C0, vdk::GuestPtr<SoundInstanceRegistry>()>
    kGetSoundInstanceRegistry;
vdk::GuestPtr<SoundInstanceRegistry> GetSoundInstanceRegistry();
// An empty registry: unique map (head node from kSoundAlloc), no start-up objects.
vdk::GuestPtr<SoundInstanceRegistry> SoundInstanceRegistryConstruct(
    vdk::GuestPtr<SoundInstanceRegistry> registry);
// Erases every entry (never the instances), frees the head node, clears head and count.
void SoundInstanceRegistryDestruct(vdk::GuestPtr<SoundInstanceRegistry> registry);
inline constexpr vdk::guest::Entry<vdk::own::kSoundBankMethods.Address(1), void()>
    kSoundInstanceRegistryAtExit;

}  // namespace tavo::sound::api
