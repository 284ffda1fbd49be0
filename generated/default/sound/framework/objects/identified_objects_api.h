// Identified and registered objects and the sound resource base.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>
#include <vdk/guest/method.h>

#include "sound/framework/objects/identified_objects_records.h"

namespace tavo::sound::framework {

// Methods every data object has.
// Slot 0: the deleting destructor; bit 0 of the flags frees the block with kSoundFree.
inline constexpr vdk::guest::Method<0, uint32_t(uint32_t object, uint32_t flags)> kDataObjectDelete;
// Slot 1: the object's class record.
inline constexpr vdk::guest::Method<1, uint32_t(uint32_t object)> kDataObjectClassRecord;
// Slot 4: installs an id (the address of a 64-bit id); registered objects re-key themselves.
inline constexpr vdk::guest::Method<4, void(uint32_t object, uint32_t id)> kDataObjectSetId;

// IdentifiedObject (also: SoundIdObject).
// The root's table, then the class's, then a fresh id at +4; returns the object.
// Also: SoundIdObjectConstruct.
inline constexpr vdk::guest::Entry<0x82173138, uint32_t(uint32_t object)>
    kIdentifiedObjectConstruct;
// Reads a 64-bit id from the stream and hands it to the object's slot 4. Also: SoundIdObjectRead.
inline constexpr vdk::guest::Entry<0x821731A8, void(uint32_t object, uint32_t stream)>
    kIdentifiedObjectRead;
// Writes the id at +4 to the stream. Also: SoundIdObjectWrite.
inline constexpr vdk::guest::Entry<0x82173208, void(uint32_t object, uint32_t stream)>
    kIdentifiedObjectWrite;
// Copies the two words of the id to +4 and +8 (the class's slot 4). Also: SoundIdObjectStoreId.
inline constexpr vdk::guest::Entry<0x82173210, void(uint32_t object, uint32_t id)>
    kIdentifiedObjectSetId;
// The destructor step every data object's destructor ends with: the root's table.
// Also: SoundDataObjectDestructBase.
inline constexpr vdk::guest::Entry<0x82173290, void(uint32_t object)> kIdentifiedObjectRootDestruct;

// RegisteredSoundObject (also: SoundRegisteredObject).
// IdentifiedObject construction, the class's table, +12 = 0, and the object attached to the id
// registry under its id; returns the object. Also: SoundRegisteredObjectConstruct.
inline constexpr vdk::guest::Entry<0x82160030, uint32_t(uint32_t object)>
    kRegisteredSoundObjectConstruct;
// The destructor step: the class's table, detached from the id registry, the root's step.
// Also: SoundRegisteredObjectDestruct.
inline constexpr vdk::guest::Entry<0x8215FF40, void(uint32_t object)>
    kRegisteredSoundObjectDestruct;
// Slot 0: the destructor step, then kSoundFree when bit 0 of the flags is set; returns the
// object. Also: RegisteredSoundObjectDeletingDestruct.
inline constexpr vdk::guest::Entry<0x821600B8, uint32_t(uint32_t object, uint32_t flags)>
    kRegisteredSoundObjectDelete;
// Slot 4: detached under the current id, the new id stored, attached under it.
// Also: SoundRegisteredObjectSetId.
inline constexpr vdk::guest::Entry<0x8215FFC0, void(uint32_t object, uint32_t id)>
    kRegisteredSoundObjectSetId;
// The class's record (the object is ignored). Also: SoundRegisteredObjectGetClassEntry.
inline constexpr vdk::guest::Entry<0x8215FF20, uint32_t()> kRegisteredSoundObjectClassRecord;
// Slot 1: forwards to kRegisteredSoundObjectClassRecord.
inline constexpr vdk::guest::Entry<0x82160020, uint32_t(uint32_t object)>
    kRegisteredSoundObjectGetClassRecord;

// The record that follows the class's record in the image (the loaded wave's, 0x82887DFC).
// Also: SoundLoadedWaveClassEntry.
inline constexpr vdk::guest::Entry<0x82160108, uint32_t()> kRegisteredSoundObjectNextClassRecord;

// SoundResource.
// RegisteredSoundObject construction, the class's table and its defaults (level 0.0, offset,
// size and owned object 0, data flags 1; the sample word left as it is); returns the object.
inline constexpr vdk::guest::Entry<0x82172F30, uint32_t(uint32_t object)> kSoundResourceConstruct;
// The class's table, the owned object deleted (slot 0, flags 1) and cleared, the registered
// object's destructor step.
inline constexpr vdk::guest::Entry<0x82172F98, void(uint32_t object)> kSoundResourceDestruct;
// The class's factory: a new 40-byte resource, or 0 when kSoundAlloc fails.
inline constexpr vdk::guest::Entry<0x82173060, uint32_t()> kSoundResourceCreate;

// SoundRef: one word holding an id registry record (the null record when empty).
// The object the held record names (+12 of the record), or 0 when the word is 0.
// Also: SoundIdRefTarget.
inline constexpr vdk::guest::Entry<0x821609B0, uint32_t(uint32_t ref)> kSoundRefGetObject;
// Releases the held record, then holds the null record (object 0) or the record of the object's
// id (+4), counted. Also: SoundIdRefAssignRecord.
inline constexpr vdk::guest::Entry<0x82162C90, void(uint32_t ref, uint32_t object)>
    kSoundRefAssignObject;
// Nothing when the held record has the id; else releases it and holds the id's record, counted.
// Also: SoundIdRefAssignId.
inline constexpr vdk::guest::Entry<0x82162D60, void(uint32_t ref, uint32_t id)> kSoundRefAssignId;

// Functions the image reaches only through the classes' method tables, or not at all.
uint32_t IdentifiedObjectRootConstruct(uint32_t object);
uint32_t IdentifiedObjectRootDelete(uint32_t object, uint32_t flags);
uint32_t IdentifiedObjectRootClassRecord();
uint32_t IdentifiedObjectRootGetClassRecord(uint32_t object);
void IdentifiedObjectRootNoOp(uint32_t object);
uint32_t IdentifiedObjectDelete(uint32_t object, uint32_t flags);
uint32_t IdentifiedObjectClassRecord();
uint32_t IdentifiedObjectGetClassRecord(uint32_t object);
// The unwinding step of the constructors: the root's destructor step.
void RegisteredSoundObjectRootDestructStep(uint32_t object);
uint32_t SoundResourceDelete(uint32_t object, uint32_t flags);
uint32_t SoundResourceGetOwned(uint32_t object);
uint32_t SoundResourceClassRecord();
uint32_t SoundResourceGetClassRecord(uint32_t object);
// 1 when the 64-bit values at the two addresses differ (first words first), 0 when equal.
uint32_t SoundIdDiffers(uint32_t a, uint32_t b);
// Frees the string's buffer unless it is the shared empty one, then takes over `buffer` (the
// shared empty buffer when 0).
void SoundStringAdopt(uint32_t string, uint32_t buffer);

// Registers the four classes' records (root, identified, registered, resource) in the class
// registry, as the start-up initialisers do.
void RegisterIdentifiedObjectClasses();

}  // namespace tavo::sound::framework
