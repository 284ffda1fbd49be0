// The bank registry: banks by name, bank construction and deletion, and removing a bank from a
// running engine.
#pragma once

#include <cstdint>

#include <vdk/guest/pointer.h>

#include "sound/api/start_queue_records.h"
#include "sound/data/bank_registry_records.h"
#include "sound/framework/ids/sound_ids_records.h"
#include "sound/framework/strings/sound_string_records.h"
#include "sound/framework/tree/sound_tree_api.h"

namespace tavo::sound::data {

// The registry's order: name strings by SoundStringLess; an element is a SoundBankEntry.
extern const framework::SoundTreeDescriptor kSoundBankRegistryOrder;

// The bank registered under the name; when there is none a new one is made, constructed with the
// name and registered. When its block cannot be had the name is registered with no bank and 0 is
// the answer, then and for every later call for that name.
vdk::GuestPtr<SoundBank> SoundBankRegistryGetOrCreate(vdk::GuestPtr<SoundBankRegistry> registry,
                                                      uint32_t name);
// Removes the bank registered under the name from the running engine: ids another bank also
// lists leave it first (those objects survive), then, under the engine lock, its deferred starts
// are cancelled, what plays of it is paused and stopped, the engine runs ten updates, the limit
// groups are destroyed and the bank with the objects it alone held is destroyed. 1 when a bank
// of that name was registered; 0 (and no lock taken) otherwise.
uint32_t RemoveSoundBank(vdk::GuestPtr<SoundBankRegistry> registry, uint32_t name);
// The first bank in name order whose set holds the id, or 0.
vdk::GuestPtr<SoundBank> FindSoundBankForId(vdk::GuestPtr<SoundBankRegistry> registry,
                                            vdk::GuestPtr<framework::SoundId> id);
// Destroys and frees every bank, then erases every entry. Returns 1.
uint32_t DestroyAllSoundBanks(vdk::GuestPtr<SoundBankRegistry> registry);
// DestroyAllSoundBanks, then the tree itself (head node freed, head and count 0).
void SoundBankRegistryDestruct(vdk::GuestPtr<SoundBankRegistry> registry);

// An empty bank named after the text (its set's head node from kSoundAlloc; when that fails the
// set stays without a head node and holds nothing).
vdk::GuestPtr<SoundBank> SoundBankConstruct(vdk::GuestPtr<SoundBank> bank, uint32_t name);
// SoundBankDestruct, then kSoundFree of the bank when bit 0 of the flags is set.
vdk::GuestPtr<SoundBank> SoundBankDelete(vdk::GuestPtr<SoundBank> bank, uint32_t flags);

// The registry's name order: strcmp on unsigned bytes with the empty string first. 1 or 0.
uint32_t SoundStringLess(vdk::GuestPtr<framework::SoundString> first,
                         vdk::GuestPtr<framework::SoundString> second);
// 1 when the string points at the shared empty buffer.
uint32_t SoundStringIsEmpty(vdk::GuestPtr<framework::SoundString> string);

// Takes the start out of the deferred-start queue and puts it on the free-node list (0: nothing).
void PendingSoundStartRemove(vdk::GuestPtr<api::PendingSoundStart> node);
// The start after the node (towards the oldest); for 0, the queue's head.
vdk::GuestPtr<api::PendingSoundStart> PendingSoundStartNext(
    vdk::GuestPtr<api::PendingSoundStart> node);

}  // namespace tavo::sound::data
