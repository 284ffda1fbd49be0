// Small destructors and forwarders: the tracked item's deleting destructor, the published
// singleton's destructor (its framework-wide pointer cleared), the container holder's
// constructor, and the framework's one empty virtual operation (NoOperation), whose address every
// class that leaves an operation empty puts in that slot.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "online/serialisation/registries/named_registrations.h"

namespace tavo::online::serialisation {

// The empty virtual operation: returns at once.
void NoOperation(uint32_t object);
inline constexpr vdk::guest::Entry<kSerialisationMemberRun.Address(1), void(uint32_t)>
    kNoOperationEntry;

// The tracked item's destructor: it leaves the framework's tracked-object list (its base's
// destructor; the item has no members of its own to release).
void TrackedItemDestroy(uint32_t object);
// Slot 0 of the tracked item: TrackedItemDestroy, then on flags bit 0 the object freed
// (category 3). Returns the object.
uint32_t TrackedItemDelete(uint32_t object, uint32_t flags);
inline constexpr vdk::guest::Entry<kSerialisationMemberRun.Address(2), uint32_t(uint32_t, uint32_t)>
    kTrackedItemDeleteEntry;

// The published singleton {class identity, an ordered container}: its one instance is named by a
// framework-wide pointer (0 at start and after a framework reset).
uint32_t PublishedSingleton();
void PublishSingleton(uint32_t object);
uint32_t PublishedSingletonTable();
// The class, the published pointer 0 (whatever it held), the container destroyed (its nodes and
// head freed, category 7).
void PublishedSingletonDestroy(uint32_t object);

// The holder's only member, an ordered container, made empty. Returns the object.
uint32_t ContainerHolderBodyInit(uint32_t object);
// ContainerHolderBodyInit; returns the object.
uint32_t ContainerHolderInit(uint32_t object);

}  // namespace tavo::online::serialisation
