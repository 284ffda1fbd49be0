// The registry of the engine's named objects: built on first use, find, create through a type
// object, remove and delete, and the deletion of everything left at exit.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "sound/playback/parameters/parameter_registry_records.h"

namespace tavo::sound::playback {

// The registry (kSoundParameterRegistry), constructed on the first call with its destructor put
// on the exit list. also: GetEventDefinitionDirectory
inline constexpr vdk::guest::Entry<0x8215DF40, uint32_t()> kGetSoundParameterRegistry;
// Table, empty map; returns the registry. A head node that cannot be allocated leaves the map
// empty (head 0): it then finds nothing and records nothing.
inline constexpr vdk::guest::Entry<0x8215DEC8, uint32_t(uint32_t registry)>
    kSoundParameterRegistryConstruct;
// Slot 0: the object recorded under the name text, or 0.
inline constexpr vdk::guest::Entry<0x8215DD90, uint32_t(uint32_t registry, uint32_t name)>
    kSoundParameterRegistryFind;
// Slot 1: makes an object through the type's slot 3 and records it under its own name. A name
// already recorded gives the recorded object when it is of the new one's class (the new one is
// deleted), else 0. 0 when the type makes nothing.
inline constexpr vdk::guest::Entry<0x8215DDE8, uint32_t(uint32_t registry, uint32_t name,
                                                        uint32_t type, uint32_t initial)>
    kSoundParameterRegistryCreate;
// Erases the name and deletes its object: 1, or 0 when nothing was recorded under it.
inline constexpr vdk::guest::Entry<0x8215DFC0, uint32_t(uint32_t registry, uint32_t name)>
    kSoundParameterRegistryRemove;
// Deletes every recorded object in name order, then the map.
inline constexpr vdk::guest::Entry<0x8215DC90, void(uint32_t registry)>
    kSoundParameterRegistryDestruct;
// Frees the map's nodes and head node and clears head and count (the destructor's last step).
inline constexpr vdk::guest::Entry<0x8215DD64, void(uint32_t registry)>
    kSoundParameterRegistryDestroyEntries;
// The exit-list routine: the destructor on kSoundParameterRegistry.
inline constexpr vdk::guest::Entry<0x82809868, void()> kSoundParameterRegistryAtExit;

// Erases the map's entries equal to the name (the objects are not deleted); how many (0 or 1).
uint32_t SoundParameterRegistryErase(uint32_t map, uint32_t name);

}  // namespace tavo::sound::playback
