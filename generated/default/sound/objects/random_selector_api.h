// SoundRandomSelector: construction, the stored form, the weighted pick that avoids repeating
// itself, and the targets it names.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>
#include <vdk/guest/pointer.h>
#include <vdkruntime/own_entries.h>

#include "sound/objects/random_selector_records.h"

namespace tavo::sound::objects {

// (48-byte memory) -> the selector: named base, table, message value 0.0, no entries (count 0),
// no last pick.
inline constexpr vdk::guest::Entry<0x82164A30, uint32_t(uint32_t selector)>
    kSoundRandomSelectorConstruct;
// Slot 6: the descriptor of playback objects without messages (kGetClassInfoNoMessages).
inline constexpr vdk::guest::Entry<0x82164A88, uint32_t(uint32_t selector)>
    kSoundRandomSelectorGetClassInfo;
// Slot 1: the class record. Also: GetWeightedChoiceListClassRecord.
inline constexpr vdk::guest::Entry<0x82164A90, uint32_t(uint32_t selector)>
    kSoundRandomSelectorGetClassEntry;
// The class record's create function: a new selector, or 0 when the memory cannot be had.
// Also: WeightedChoiceListCreate.
inline constexpr vdk::guest::Entry<0x82164AA0, uint32_t()> kSoundRandomSelectorCreate;
// (entry memory, weight, address of a SoundId) -> the entry, its reference made from the id.
inline constexpr vdk::guest::Entry<0x82164B10, uint32_t(uint32_t entry, float weight, uint32_t id)>
    kSoundRandomSelectorEntryConstruct;
inline constexpr vdk::guest::Entry<0x82164B50, void(uint32_t entry)>
    kSoundRandomSelectorEntryDestruct;
// Slot 7: a weighted pick among the first 20 entries (the next entry when it lands on the
// target chosen last), the target's instance sent message 6 with the message value and reported
// to the creation listener; 0 when the pick finds no loaded target or the target makes none.
inline constexpr vdk::guest::Entry<0x82164B58, uint32_t(uint32_t selector)>
    kSoundRandomSelectorCreateInstance;
// The stored form: header, message value, stored value, count, (weight, id) pairs. A read
// replaces the entries the selector held. A count the stream cannot hold, no memory for the
// entries or a short read leave the selector without entries. Also: WeightedChoiceListRead.
inline constexpr vdk::guest::Entry<0x82164CC0, void(uint32_t selector, uint32_t stream)>
    kSoundRandomSelectorRead;
inline constexpr vdk::guest::Entry<0x82164E10, void(uint32_t selector, uint32_t stream)>
    kSoundRandomSelectorWrite;
// Releases every entry's reference and frees the array, then the named base.
inline constexpr vdk::guest::Entry<0x82165000, void(uint32_t selector)>
    kSoundRandomSelectorDestruct;
// Slot 0: destructor, then kSoundFree when bit 0 of the flags is set; returns the selector.
inline constexpr vdk::guest::Entry<0x821650A0, uint32_t(uint32_t selector, uint32_t flags)>
    kSoundRandomSelectorDelete;
// The message value's word.
inline constexpr vdk::guest::Entry<0x821650F0, uint32_t(uint32_t selector)>
    kSoundRandomSelectorGetValue;

// Own entries of the class's table operations that have no image address.
inline constexpr uint32_t kRandomSelectorCollectMethod = 0;
inline constexpr uint32_t kRandomSelectorEntryDeleteMethod = 1;
// Loaded targets into `targets`, the others' ids into `ids` (8 bytes each), each up to the
// capacity in its cell; both cells then hold the numbers stored. Also: WeightedChoiceListCollect.
inline constexpr vdk::guest::Entry<
    vdk::own::kSoundSelectorMethods.Address(kRandomSelectorCollectMethod),
    void(uint32_t selector, uint32_t targets, uint32_t target_capacity, uint32_t ids,
         uint32_t id_capacity)>
    kSoundRandomSelectorCollect;
// Releases the entry's reference; operator delete of the entry when bit 0 of the flags is set.
// Returns the entry. Also: WeightedEntryDeletingDestruct.
inline constexpr vdk::guest::Entry<vdk::own::kSoundSelectorMethods.Address(
                                       kRandomSelectorEntryDeleteMethod),
                                   uint32_t(uint32_t entry, uint32_t flags)>
    kSoundRandomSelectorEntryDelete;

// Host form of the read: true when the stored form came through whole.
bool ReadSoundRandomSelector(vdk::GuestPtr<SoundRandomSelector> selector, uint32_t stream);
// The stored version of a named object (its word at +16). Also: GetStoredVersion.
uint32_t SoundStoredVersion(uint32_t object);

// Registers the class record, as its start-up initialiser does.
void RegisterSoundRandomSelectorClass();

}  // namespace tavo::sound::objects
