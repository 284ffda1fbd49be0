// The asset template and its abstract base: construction, the stored forms, the language map and
// the instances it makes.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>
#include <vdk/guest/method.h>
#include <vdk/guest/pointer.h>

#include "sound/objects/asset_template_records.h"

namespace tavo::sound::objects {

// ---- The template (68 bytes, version 1).

// A new template, or 0 when SoundAlloc refuses.
inline constexpr vdk::guest::Entry<0x82162E48, uint32_t()> kSoundAssetTemplateCreate;
// Slot 1: the class record (playback::kSoundAssetTemplateClass).
inline constexpr vdk::guest::Entry<0x82162E38, uint32_t(uint32_t asset_template)>
    kSoundAssetTemplateGetClassEntry;
// 1 when the template holds one asset id per sound language.
inline constexpr vdk::guest::Entry<0x82162E28, uint32_t(uint32_t asset_template)>
    kSoundAssetTemplateIsLocalized;
// Replaces the name with a copy of the zero-terminated text.
inline constexpr vdk::guest::Entry<0x821631B0, void(uint32_t asset_template, uint32_t text)>
    kSoundAssetTemplateSetName;
// Slot 7: the instance the asset makes for the template (the asset's slot 6), reported to the
// creation observer; 0 while the asset is not loaded.
inline constexpr vdk::guest::Entry<0x82162F68, uint32_t(uint32_t asset_template)>
    kSoundAssetTemplateCreateInstance;
// The stored form: prefix (id, version), name, level offset negated, third and second values,
// flags byte, then the asset id or the language count and (code, id) pairs.
inline constexpr vdk::guest::Entry<0x82163588, void(uint32_t asset_template, uint32_t stream)>
    kSoundAssetTemplateWrite;
inline constexpr vdk::guest::Entry<0x82163920, void(uint32_t asset_template, uint32_t stream)>
    kSoundAssetTemplateRead;
// Deletes the loaded asset the reference names (its slot 0, flags 1), empties the reference, then
// the base's destructor. Also: OwningAssetRefDestruct.
inline constexpr vdk::guest::Entry<0x82162EC0, void(uint32_t asset_template)>
    kSoundAssetTemplateDestruct;

// ---- The abstract base (68 bytes, version 3). Also: SoundAssetRef.

// The named object, the base's table, the three values, an empty language map, flags 0x1C and
// the reference on the null record; returns the object. Also: SoundAssetRefConstruct.
inline constexpr vdk::guest::Entry<0x821759F8, uint32_t(uint32_t object)>
    kSoundAssetTemplateBaseConstruct;
// The base's table, the reference released, the language map erased and its head freed, then the
// named object's destructor. Also: SoundAssetRefDestruct.
inline constexpr vdk::guest::Entry<0x82175898, void(uint32_t object)>
    kSoundAssetTemplateBaseDestruct;

// The asset's operation that makes an instance for a template.
inline constexpr vdk::guest::Method<6, uint32_t(uint32_t asset, uint32_t asset_template)>
    kAssetCreateInstanceFor;

// ---- Functions the image reaches only through the method tables, or not at all.

// Slot 0 of the template's table: destructor, then SoundFree when bit 0 of the flags is set.
// Also: OwningAssetRefDelete.
uint32_t SoundAssetTemplateDelete(uint32_t asset_template, uint32_t flags);
// Slot 0 and slot 1 of the base's table. Also: SoundAssetRefDelete, SoundAssetRefGetClassRecord.
uint32_t SoundAssetTemplateBaseDelete(uint32_t object, uint32_t flags);
uint32_t SoundAssetTemplateBaseClassRecord();
uint32_t SoundAssetTemplateBaseGetClassRecord(uint32_t object);
// The descriptor the base's instances share (GetClassInfoWithMessages1009).
// Also: SoundAssetRefGetClassInfo.
uint32_t SoundAssetTemplateBaseGetClassInfo(uint32_t object);
// The base's own stored form, versions 0 to 3 (a version above 3 reads as 3); the writer writes
// the name when the class's version is 2 or more, then the version-3 layout.
// Also: SoundAssetRefRead, SoundAssetRefWrite.
void SoundAssetTemplateBaseRead(uint32_t object, uint32_t stream);
void SoundAssetTemplateBaseWrite(uint32_t object, uint32_t stream);

// Flag setters: the bits of `mask` set when `on` is non-zero, else cleared.
// Also: SoundAssetRefSetFlags, SetAssetFlag01/04/08/10/20, SetAssetLocalized, SetAssetFlags18.
void SoundAssetTemplateSetFlags(uint32_t object, uint8_t mask, uint8_t on);

// The reference word's own operations. Also: SoundRefInitNull, SoundRefSetEntry, SoundRefDrop,
// SoundRefIdAddress.
void SoundAssetRefInitNull(uint32_t ref);
void SoundAssetRefSetEntry(uint32_t ref, uint32_t record);
void SoundAssetRefDrop(uint32_t ref);
uint32_t SoundAssetRefIdAddress(uint32_t ref);

// Resolution: with the invalid id, neither found nor pending. Else a loaded object is written to
// *object_out when *found was non-zero (then found 1, pending 0); an unloaded one writes its id to
// id_out when *pending was non-zero (then pending 1, found 0). Also: SoundAssetRefResolve.
void SoundAssetTemplateResolve(uint32_t object, uint32_t object_out, uint32_t found,
                               uint32_t id_out, uint32_t pending);

// The language map: empty (head node allocated), and erased with its head freed; false when the
// head cannot be allocated. Also: LanguageIdMapConstruct, LanguageIdMapDestruct.
bool SoundLanguageIdMapConstruct(uint32_t map);
void SoundLanguageIdMapDestruct(uint32_t map);

// Registers the base's and the template's class records, as their start-up initialisers do.
void RegisterSoundAssetTemplateClasses();

}  // namespace tavo::sound::objects
