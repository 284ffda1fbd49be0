// The sound instance registry: instances by id, their commands and updates, the start-up
// objects.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/entry.h>
#include <vdk/guest/pointer.h>
#include <vdkruntime/own_entries.h>

#include "placed_globals.h"
#include "sound/api/sound_api_records.h"
#include "sound/framework/sound_tree_api.h"

namespace tavo::sound::api {

// A new sound instance (the engine's next id).
inline constexpr vdk::guest::Entry<0x82144B60, uint32_t()> kNewSoundInstanceId;
// Hands a table of fifteen callback addresses to the instance registry for the id (the engine
// keeps its own copy); returns the handle sound events of that set are played under.
inline constexpr vdk::guest::Entry<0x82144880, uint32_t(uint32_t table, uint32_t id)>
    kRegisterSoundCallbacks;

// The instance map's order: signed 32-bit ids, 24-byte nodes (id, instance).
extern const framework::SoundTreeDescriptor kSoundInstanceMapOrder;
// The instance registry, built on the first call (its teardown put on the C runtime's exit list).
vdk::GuestPtr<SoundInstanceRegistry> GetSoundInstanceRegistry();
// An empty registry: unique map (head node from kSoundAlloc), no start-up objects.
vdk::GuestPtr<SoundInstanceRegistry> SoundInstanceRegistryConstruct(
    vdk::GuestPtr<SoundInstanceRegistry> registry);
// Erases every entry (never the instances), frees the head node, clears head and count.
void SoundInstanceRegistryDestruct(vdk::GuestPtr<SoundInstanceRegistry> registry);
inline constexpr vdk::guest::Entry<vdk::own::kSoundBankMethods.Address(1), void()>
    kSoundInstanceRegistryAtExit;

}  // namespace tavo::sound::api
