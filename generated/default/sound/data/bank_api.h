// The bank API: the engine's one bank registry and unloading a bank by name.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>
#include <vdk/guest/pointer.h>

#include "sound/data/bank_registry_records.h"
#include <vdkruntime/own_entries.h>

namespace tavo::sound::data {

// Own entries of this topic (indices of kSoundBankMethods): 0 the registry's exit-time teardown,
// 1 the stop of what plays of a bank.
inline constexpr vdk::guest::Entry<vdk::own::kSoundBankMethods.Address(0), void()>
    kSoundBankRegistryAtExit;
// For every voice of every sound instance: a voice whose player belongs to the instance
// registry's start-up object gets its player's slot 3 and a flush; when the player's hook owner
// has work (its slot 7), every sound node of the voice whose target's id is in the set (a
// SoundBank's ids) has the hooks keyed by the node told 2 (pause) and then 1 (stop). The engine's
// voice walk registers its body here; RemoveSoundBank calls it under the engine lock.
inline constexpr vdk::guest::Entry<vdk::own::kSoundBankMethods.Address(1), void(uint32_t ids)>
    kStopSoundsOfIdSet;

// The registry, built on the first call (its teardown put on the C runtime's exit list then).
vdk::GuestPtr<SoundBankRegistry> GetSoundBankRegistry();
// An empty registry (unique; head node from kSoundAlloc, left empty without one).
vdk::GuestPtr<SoundBankRegistry> SoundBankRegistryConstruct(vdk::GuestPtr<SoundBankRegistry> registry);

// The body of sound::api::kUnloadSoundBank: removes the bank of that name (RemoveSoundBank), then
// empties the global database and forgets the remembered events, whether or not a bank was found.
// 1 when a bank was removed, else 0.
uint32_t UnloadSoundBank(uint32_t name);

}  // namespace tavo::sound::data
