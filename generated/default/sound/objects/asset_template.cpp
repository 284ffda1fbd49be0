// The asset template and its abstract base: construction and destruction, the language map, the
// flag setters, the reference's resolution, the instances the asset makes, class registration.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "sound/framework/classes/class_factories_api.h"
#include "sound/framework/classes/class_records_api.h"
#include "sound/framework/ids/id_ref_copies_api.h"
#include "sound/framework/ids/id_refs_api.h"
#include "sound/framework/ids/id_registry_api.h"
#include "sound/framework/ids/id_registry_records.h"
#include "sound/framework/objects/identified_objects_api.h"
#include "sound/framework/descriptors/object_descriptors_api.h"
#include "sound/framework/memory/sound_memory_api.h"
#include "sound/framework/strings/sound_string_api.h"
#include "sound/framework/tree/sound_tree_api.h"
#include "sound/framework/objects/string_property_object_api.h"
#include "sound/objects/asset_template_api.h"
#include "sound/objects/asset_template_internal.h"
#include "sound/playback/waves/wave_classes_api.h"

namespace tavo::sound::objects {
namespace {

using vdk::GuestPtr;
using vdk::guest::At;
namespace fw = framework;

using TemplatePtr = GuestPtr<SoundAssetTemplate>;

// Gives the address of the reference word inside the template, not of the record it names; the
// reference functions below take that address.
GuestPtr<fw::SoundIdRef> AssetRef(TemplatePtr t) {
  return t.Field(&SoundAssetTemplate::asset);
}

}  // namespace

GuestPtr<fw::SoundTree> LanguageMap(TemplatePtr t) {
  return t.Field(&SoundAssetTemplate::language_ids);
}

// ---- The base.

uint32_t SoundAssetTemplateBaseConstruct(uint32_t object) {
  vdk::guest::Enter(kSoundAssetTemplateBaseConstruct);
  const TemplatePtr t(object);
  // The parent part is built first; the table is stored after it, so this class's table is the one
  // that stays.
  fw::kStringPropertyObjectConstruct(t.Field(&SoundAssetTemplate::named));
  t->named.registered.identified.root.table = kSoundAssetTemplateBaseTable;
  t->level_offset = *image::kZero;
  t->second_value = *image::kOne;
  // The result is not needed here: a map without a head node reads as empty, takes no elements,
  // and can still be destroyed.
  SoundLanguageIdMapConstruct(LanguageMap(t).address());
  t->third_value = *image::kHalf;
  // From here on the word names a record even when no asset is set, which lets
  // SoundAssetRefIdAddress be used on it without a test.
  SoundAssetRefInitNull(AssetRef(t).address());
  t->owner_flags = kAssetDefaultFlags;
  return object;
}
VDK_GUEST_FUNCTION(kSoundAssetTemplateBaseConstruct, SoundAssetTemplateBaseConstruct);

void SoundAssetTemplateBaseDestruct(uint32_t object) {
  vdk::guest::Enter(kSoundAssetTemplateBaseDestruct);
  const TemplatePtr t(object);
  // When the template's destructor calls this, its own part is already torn down; the base table
  // goes back in so that table calls from here on reach base methods.
  t->named.registered.identified.root.table = kSoundAssetTemplateBaseTable;
  // Teardown runs in reverse of construction: the reference, then the map, then the parent part.
  SoundAssetRefDrop(AssetRef(t).address());
  SoundLanguageIdMapDestruct(LanguageMap(t).address());
  fw::kStringPropertyObjectDestruct(t.Field(&SoundAssetTemplate::named));
}
VDK_GUEST_FUNCTION(kSoundAssetTemplateBaseDestruct, SoundAssetTemplateBaseDestruct);

uint32_t SoundAssetTemplateBaseDelete(uint32_t object, uint32_t flags) {
  vdk::guest::Enter<"SoundAssetTemplateBaseDelete">();
  kSoundAssetTemplateBaseDestruct(object);
  // Bit 0 of `flags` asks for the block to be freed as well; without it the object is destroyed in
  // place and its memory stays with the caller. After a free the returned address is no longer
  // usable as an object.
  if ((flags & 1) != 0) fw::kSoundFree(object);
  return object;
}

uint32_t SoundAssetTemplateBaseClassRecord() {
  vdk::guest::Enter<"SoundAssetTemplateBaseClassRecord">();
  return kSoundAssetTemplateBaseClass.address();
}

uint32_t SoundAssetTemplateBaseGetClassRecord(uint32_t /*object*/) {
  vdk::guest::Enter<"SoundAssetTemplateBaseGetClassRecord">();
  return SoundAssetTemplateBaseClassRecord();
}

// Also placed in slot 6 of the template's own table at the end, so both classes answer with the
// same class info.
uint32_t SoundAssetTemplateBaseGetClassInfo(uint32_t /*object*/) {
  vdk::guest::Enter<"SoundAssetTemplateBaseGetClassInfo">();
  return fw::kGetClassInfoWithMessages1009();
}

// The image reaches the base's deleting destructor and record getter only through its table.
VDK_GUEST_SLOT(kSoundAssetTemplateBaseMethods, 0, SoundAssetTemplateBaseDelete);
VDK_GUEST_SLOT(kSoundAssetTemplateBaseMethods, 1, SoundAssetTemplateBaseGetClassRecord);
// Slot 6 of both classes: the descriptor of the instances, which the play path compares.
VDK_GUEST_SLOT(kSoundAssetTemplateBaseMethods, 6, SoundAssetTemplateBaseGetClassInfo);

void SoundAssetTemplateSetFlags(uint32_t object, uint8_t mask, uint8_t on) {
  vdk::guest::Enter<"SoundAssetTemplateSetFlags">();
  const TemplatePtr t(object);
  // The masked bits are cleared and then set again when `on` is nonzero; other bits are kept. With
  // flags 0101 and mask 0110 the kept part is 0001, giving 0111 when on and 0001 when off.
  const uint8_t kept = static_cast<uint8_t>(t->owner_flags & ~mask);
  t->owner_flags = static_cast<uint8_t>(kept | (on != 0 ? mask : 0));
}

// ---- The reference word.

void SoundAssetRefInitNull(uint32_t ref) {
  // A reference to nothing holds the address of the shared null record, not 0.
  At<vdk::be_u32>(ref) = fw::kSoundNullIdRecord.address();
}

void SoundAssetRefSetEntry(uint32_t ref, uint32_t record) {
  // A plain store: it neither releases the record the word held before nor counts a reference to
  // the new one, so the caller must have settled both.
  At<vdk::be_u32>(ref) = record;
}

void SoundAssetRefDrop(uint32_t ref) {
  const uint32_t record = At<vdk::be_u32>(ref);
  // Releases the record but leaves the word as it was, so the reference must be set again before
  // further use. The null record's address is not 0, so it is released like any other.
  if (record != 0) fw::kSoundRefRelease(GuestPtr<fw::SoundRef>(record));
}

uint32_t SoundAssetRefIdAddress(uint32_t ref) {
  // The id starts 4 bytes into the record. The word must hold a record, the null one included; a
  // word of 0 would yield address 4.
  return At<vdk::be_u32>(ref) + 4;
}

// `found` and `pending` work in both directions: on entry a nonzero byte says the caller wants the
// matching output written, on return they hold the outcome. That is 0/0 for no asset named, 1/0
// for an asset present, and 0/1 for an id whose object is not there.
void SoundAssetTemplateResolve(uint32_t object, uint32_t object_out, uint32_t found,
                               uint32_t id_out, uint32_t pending) {
  vdk::guest::Enter<"SoundAssetTemplateResolve">();
  const TemplatePtr t(object);
  const uint32_t ref = AssetRef(t).address();
  const GuestPtr<fw::SoundId> id(SoundAssetRefIdAddress(ref));
  // Both words must match for the id to count as invalid. Neither object_out nor id_out is written
  // in this case.
  if (id->high == fw::kSoundInvalidId->high && id->low == fw::kSoundInvalidId->low) {
    At<vdk::be_u8>(found) = 0;
    At<vdk::be_u8>(pending) = 0;
    return;
  }
  const uint32_t target = fw::kSoundRefGetObject(ref);
  if (target != 0) {
    // The entry value of `found` has to be read before the next line overwrites it; the same holds
    // for `pending` further down.
    if (At<vdk::be_u8>(found) != 0) At<vdk::be_u32>(object_out) = target;
    At<vdk::be_u8>(found) = 1;
    At<vdk::be_u8>(pending) = 0;
    return;
  }
  // The id is handed out so the caller can tell which object is still absent; object_out stays
  // untouched.
  if (At<vdk::be_u8>(pending) != 0) {
    At<fw::SoundId>(id_out).high = id->high;
    At<fw::SoundId>(id_out).low = id->low;
  }
  At<vdk::be_u8>(pending) = 1;
  At<vdk::be_u8>(found) = 0;
}

// ---- The language map.

bool SoundLanguageIdMapConstruct(uint32_t map) {
  // Duplicates are off, so a key already in the map keeps its element when the same key is
  // inserted again.
  return fw::SoundTreeConstruct(GuestPtr<fw::SoundTree>(map), kSoundLanguageIdMap, false);
}

void SoundLanguageIdMapDestruct(uint32_t map) {
  // Must use the same descriptor as the construction, since it decides how elements are released
  // and where nodes are returned.
  fw::SoundTreeDestroy(GuestPtr<fw::SoundTree>(map), kSoundLanguageIdMap);
}

// ---- The template.

uint32_t SoundAssetTemplateCreate() {
  vdk::guest::Enter(kSoundAssetTemplateCreate);
  const uint32_t block = fw::kSoundAlloc(sizeof(SoundAssetTemplate));
  // Without memory no constructor runs and the caller gets 0.
  if (block == 0) return 0;
  return playback::kSoundAssetTemplateConstruct(block);
}
VDK_GUEST_FUNCTION(kSoundAssetTemplateCreate, SoundAssetTemplateCreate);

uint32_t SoundAssetTemplateGetClassEntry(uint32_t /*asset_template*/) {
  vdk::guest::Enter(kSoundAssetTemplateGetClassEntry);
  return playback::kGetSoundAssetTemplateClassEntry();
}
VDK_GUEST_FUNCTION(kSoundAssetTemplateGetClassEntry, SoundAssetTemplateGetClassEntry);

uint32_t SoundAssetTemplateIsLocalized(uint32_t asset_template) {
  vdk::guest::Enter(kSoundAssetTemplateIsLocalized);
  // Reduces the flag to exactly 1 or 0.
  return kAssetLocalized.Get(TemplatePtr(asset_template)->owner_flags) ? 1 : 0;
}
VDK_GUEST_FUNCTION(kSoundAssetTemplateIsLocalized, SoundAssetTemplateIsLocalized);

void SoundAssetTemplateSetName(uint32_t asset_template, uint32_t text) {
  vdk::guest::Enter(kSoundAssetTemplateSetName);
  fw::kSoundStringAssign(TemplatePtr(asset_template)
                             .Field(&SoundAssetTemplate::named)
                             .Field(&fw::StringPropertyObject::text),
                         text);
}
VDK_GUEST_FUNCTION(kSoundAssetTemplateSetName, SoundAssetTemplateSetName);

uint32_t SoundAssetTemplateCreateInstance(uint32_t asset_template) {
  vdk::guest::Enter(kSoundAssetTemplateCreateInstance);
  // Looked up anew on each call, so an asset that becomes available later is picked up without
  // changing the template.
  const uint32_t asset = fw::kSoundRefGetObject(AssetRef(TemplatePtr(asset_template)).address());
  // An asset that is not loaded makes nothing, and nothing is reported.
  if (asset == 0) return 0;
  // The asset builds the instance and is given the template it is made for; the listener hears of
  // it before the caller receives it.
  const uint32_t instance = kAssetCreateInstanceFor(asset, asset_template);
  fw::NotifySoundCreationListener(asset_template, instance);
  return instance;
}
VDK_GUEST_FUNCTION(kSoundAssetTemplateCreateInstance, SoundAssetTemplateCreateInstance);

void SoundAssetTemplateDestruct(uint32_t asset_template) {
  vdk::guest::Enter(kSoundAssetTemplateDestruct);
  const TemplatePtr t(asset_template);
  // The template's own table is in place while the asset is deleted; the base destructor replaces
  // it afterwards.
  t->named.registered.identified.root.table = playback::kSoundAssetTemplateTable;
  const GuestPtr<fw::SoundIdRef> ref = AssetRef(t);
  // A template whose reference does not differ from 0 has no asset to look up or delete.
  if (fw::kSoundIdRefDiffers(ref, 0) != 0) {
    const uint32_t asset = fw::kSoundRefGetObject(ref.address());
    // A template whose data names its own id as its asset finds itself: it is being destroyed
    // already, and deleting it again here would never end.
    if (asset != 0 && asset != asset_template) fw::kDataObjectDelete(asset, 1);
  }
  // The reference is set to no object after the asset has been dealt with and before the base
  // destructor, which drops whatever record the word then holds.
  fw::kSoundRefAssignObject(ref.address(), 0);
  kSoundAssetTemplateBaseDestruct(asset_template);
}
VDK_GUEST_FUNCTION(kSoundAssetTemplateDestruct, SoundAssetTemplateDestruct);

uint32_t SoundAssetTemplateDelete(uint32_t asset_template, uint32_t flags) {
  vdk::guest::Enter<"SoundAssetTemplateDelete">();
  // This destructor runs the base one itself, so the base must not be destroyed separately here;
  // bit 0 of `flags` then frees the block as in the base's delete.
  kSoundAssetTemplateDestruct(asset_template);
  if ((flags & 1) != 0) fw::kSoundFree(asset_template);
  return asset_template;
}

// The image reaches the template's deleting destructor only through its table.
inline constexpr vdk::guest::ImageTable kSoundAssetTemplateMethods{
    playback::kSoundAssetTemplateTable, 4, 8};
VDK_GUEST_SLOT(kSoundAssetTemplateMethods, 0, SoundAssetTemplateDelete);
VDK_GUEST_SLOT(kSoundAssetTemplateMethods, 6, SoundAssetTemplateBaseGetClassInfo);

void RegisterSoundAssetTemplateClasses() {
  vdk::guest::Enter<"RegisterSoundAssetTemplateClasses">();
  // The base is registered with 0 where the template passes the address of its create function, so
  // it offers no way to make an instance of itself.
  fw::kRegisterSoundClass(kSoundAssetTemplateBaseClass.address(), kSoundAssetTemplateBaseClassName,
                          sizeof(SoundAssetTemplate), kSoundAssetTemplateBaseVersion,
                          fw::kStringPropertyObjectClassRecord.address(), 0, 0);
  // Names the base's record as parent, which is why the base comes first. The size is the same as
  // the base's because both use one record type.
  fw::kRegisterSoundClass(playback::kSoundAssetTemplateClass.address(),
                          kSoundAssetTemplateClassName, sizeof(SoundAssetTemplate),
                          kSoundAssetTemplateVersion, kSoundAssetTemplateBaseClass.address(),
                          kSoundAssetTemplateCreate.kAddress, 0);
}

}  // namespace tavo::sound::objects
