// The shared record holder: the reference-counted holder of the shared HTTP state
// (SharedHttpHolderRecord of framework_access.h: its base, then the state) and the state itself
// (SharedHttpStateRecord: three texts and a word, then the transfer registry at
// kSharedHttpRegistryOffset). The texts may hold a proxy's login: wiped when freed, never logged.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "online/serialisation/http/http_clients.h"

namespace tavo::online::serialisation {

// Slot 0 of the holder: SharedRecordHolderDestroy, then with bit 0 of flags the holder's storage
// (category 3). Slots 1 and 2 are the reference-counted base's.
inline constexpr vdk::guest::Entry<kHttpClientMethods.Address(15), uint32_t(uint32_t, uint32_t)>
    kSharedRecordHolderDeleteEntry;
uint32_t SharedRecordHolderTable();

// The holder's class and count 1, and a new state block (category 3) built by SharedRecordInit; the
// record word 0 when the block is refused. Returns the holder. Alias: ConstructSharedHttpHolder.
uint32_t SharedRecordHolderInit(uint32_t holder);
inline constexpr auto ConstructSharedHttpHolder = &SharedRecordHolderInit;
// The three texts empty, the word 0, the registry constructed. Returns the record.
uint32_t SharedRecordInit(uint32_t record);
// The record's registry destroyed (its clients released), its texts wiped and freed, the record
// freed; then count 0 and the base's class. Alias: DestroySharedHttpHolder.
void SharedRecordHolderDestroy(uint32_t holder);
inline constexpr auto DestroySharedHttpHolder = &SharedRecordHolderDestroy;
uint32_t SharedRecordHolderDeletingDestroy(uint32_t holder, uint32_t flags);
// The registry's client of the handle `key` given the option at `value`: {option, arguments...}
// (SetTransferOption with the option word and the address of the arguments after it). Nothing
// without a record or a client.
void SharedRecordDispatch(uint32_t holder, uint32_t key, uint32_t value);

}  // namespace tavo::online::serialisation
