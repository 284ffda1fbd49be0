// The bank API: the engine's one bank registry and unloading a bank by name.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>
#include <vdk/guest/pointer.h>
#include <vdkruntime/own_entries.h>

#include "sound/data/bank_registry_records.h"

namespace tavo::sound::data {

// Own entries (indices of kSoundBankMethods): 0 the bank registry's exit-time teardown; 1 to 4
// the engine's own entries in sound/api/sound_api.h (the instance registry's exit-time teardown,
// a player's hook owner, the hook dispatch, the player flush).
inline constexpr vdk::guest::Entry<vdk::own::kSoundBankMethods.Address(0), void()>
    kSoundBankRegistryAtExit;

// The registry, built on the first call (its teardown put on the C runtime's exit list then).
vdk::GuestPtr<SoundBankRegistry> GetSoundBankRegistry();
// An empty registry (unique; head node from kSoundAlloc, left empty without one).
vdk::GuestPtr<SoundBankRegistry> SoundBankRegistryConstruct(
    vdk::GuestPtr<SoundBankRegistry> registry);

// The body of sound::api::kUnloadSoundBank: removes the bank of that name (RemoveSoundBank), then
// empties the global database and forgets the remembered events, whether or not a bank was found.
// 1 when a bank was removed, else 0.
uint32_t UnloadSoundBank(uint32_t name);

}  // namespace tavo::sound::data
