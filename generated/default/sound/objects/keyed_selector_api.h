// SoundKeyedSelector: construction, the stored form, instances by key and the targets it names.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>
#include <vdk/guest/pointer.h>

#include "sound/objects/keyed_selector_records.h"

namespace tavo::sound::objects {

// (44-byte memory) -> the selector: named base, table, default index 0, message value 0.0, no
// entries (count 0).
inline constexpr vdk::guest::Entry<0x8215C888, uint32_t(uint32_t memory)>
    kSoundKeyedSelectorConstruct;
// The class record's create function: a new selector, or 0 when the memory cannot be had.
inline constexpr vdk::guest::Entry<0x8215C970, uint32_t()> kSoundKeyedSelectorCreate;
// Releases every entry's reference and frees the array, then the named base.
inline constexpr vdk::guest::Entry<0x8215CE70, void(uint32_t selector)> kSoundKeyedSelectorDestruct;
// Slot 0: destructor, then kSoundFree when bit 0 of the flags is set; returns the selector.
inline constexpr vdk::guest::Entry<0x8215CF10, uint32_t(uint32_t selector, uint32_t flags)>
    kSoundKeyedSelectorDelete;
// The stored form: header, message value, stored word, default index, count, (key, id) pairs.
// A count the stream cannot hold, no memory for the entries or a short read leave the selector
// without entries.
inline constexpr vdk::guest::Entry<0x8215CAE8, void(uint32_t selector, uint32_t stream)>
    kSoundKeyedSelectorRead;
inline constexpr vdk::guest::Entry<0x8215CC40, void(uint32_t selector, uint32_t stream)>
    kSoundKeyedSelectorWrite;
// Slot 7 with a key: the instance the keyed (else the default) entry's loaded target makes, sent
// message 6 with the message value and reported to the creation listener; 0 when none.
inline constexpr vdk::guest::Entry<0x8215CD20, uint32_t(uint32_t selector, uint32_t key)>
    kSoundKeyedSelectorCreateInstance;
// Loaded targets into `targets`, the others' ids into `ids` (8 bytes each), each up to the
// capacity in its cell; both cells then hold the totals (which may exceed the capacities).
inline constexpr vdk::guest::Entry<0x8215CA30, void(uint32_t selector, uint32_t targets,
                                                    uint32_t target_capacity, uint32_t ids,
                                                    uint32_t id_capacity)>
    kSoundKeyedSelectorCollect;
// (entry memory, key, address of a SoundId) -> the entry, its reference made from the id.
inline constexpr vdk::guest::Entry<0x8215C9E0, uint32_t(uint32_t entry, uint32_t key, uint32_t id)>
    kSoundKeyedSelectorEntryConstruct;
// The class record; slot 1 forwards to it.
inline constexpr vdk::guest::Entry<0x8215C878, uint32_t()> kSoundKeyedSelectorClassEntry;
inline constexpr vdk::guest::Entry<0x8215C960, uint32_t(uint32_t selector)>
    kSoundKeyedSelectorGetClassEntry;
// Slot 6: the keyed selector's playback descriptor.
inline constexpr vdk::guest::Entry<0x8215C8E8, uint32_t(uint32_t selector)>
    kSoundKeyedSelectorGetClassInfo;
inline constexpr vdk::guest::Entry<0x8215C8E0, uint32_t(uint32_t selector)>
    kSoundKeyedSelectorReturnZero;

// Host form of the read: true when the stored form came through whole.
bool ReadSoundKeyedSelector(vdk::GuestPtr<SoundKeyedSelector> selector, uint32_t stream);

// Registers the class record, as its start-up initialiser does.
void RegisterSoundKeyedSelectorClass();

}  // namespace tavo::sound::objects
