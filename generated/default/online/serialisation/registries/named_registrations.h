// Named registrations: objects that enter themselves, under a name, in the process-wide name
// registry when they are constructed and leave it when they are destroyed, so that they can be
// found by name while they live (NamedRegistrationRecord).
//
// The registry is one ordered map from a FrameworkString (StringLess order: unsigned bytes, a null
// name as the empty text) to the registration's address; each node owns its own copy of the name
// and the map owns no registration. Names are unique: a second registration of a name leaves the
// first one's entry, and the destruction of either erases it. The map is made in guest memory once
// per framework generation; its changes are serialised, so registrations on several threads never
// meet inside the tree.
//
// Slot 0 of the class: the deleting destructor (flags bit 0: the object freed, category 3).
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "online/online_methods.h"

namespace tavo::online::serialisation {

inline constexpr vdk::own::Block kSerialisationMemberRun =
    MethodRun(48, MethodGroup::kSmallMembers);

// The registry's address (an 8-byte ordered map), made empty on first use in a framework
// generation; 0 (logged) when guest memory refused it.
uint32_t GetNameRegistry();
// The exit-time step: every entry's name and node released. The map itself stays, empty and
// usable, for the rest of the generation (its head goes with the generation's guest memory).
void DestroyNameRegistry();

uint32_t NamedRegistrationTable();

// Inserts (a copy of the registration's name, the registration) unless the name is there (the
// existing entry is kept). A map of 0 inserts nothing.
void NameRegistryInsert(uint32_t map, uint32_t registration);
// The registration entered under the name of the FrameworkString at `name`, or 0.
uint32_t FindNamedRegistration(uint32_t name);

// The class, the name a copy of the FrameworkString at `name` (a null name stays null), then
// entered in the registry. Returns the object.
uint32_t NamedRegistrationInit(uint32_t object, uint32_t name);
// The same from the C string at `name`.
uint32_t ConstructNamedRegistration(uint32_t object, uint32_t name);
// The class back, the registry's entry of the object's name erased (whatever object it maps to),
// the name's block freed (category 9) and cleared. Alias: NamedRegistrationDestroy.
void DestroyNamedRegistration(uint32_t object);
inline constexpr auto NamedRegistrationDestroy = &DestroyNamedRegistration;
// Slot 0: DestroyNamedRegistration, then on flags bit 0 the object freed (category 3). Returns
// the object.
uint32_t NamedRegistrationDelete(uint32_t object, uint32_t flags);
inline constexpr vdk::guest::Entry<kSerialisationMemberRun.Address(0), uint32_t(uint32_t, uint32_t)>
    kNamedRegistrationDeleteEntry;

}  // namespace tavo::online::serialisation
