// Identified objects, registered objects and the sound resource base: construction, the id kept
// in the id registry, destruction; and the one-word references to the registry's records.
#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>

#include "sound/framework/classes/class_records_api.h"
#include "sound/framework/ids/id_refs_api.h"
#include "sound/framework/ids/id_registry_api.h"
#include "sound/framework/objects/identified_objects_api.h"
#include "sound/framework/ids/sound_ids_api.h"
#include "sound/framework/memory/sound_memory_api.h"
#include "sound/framework/strings/sound_string_api.h"
#include "sound/framework/undo_on_unwind_internal.h"
#include "sound/streams/stream_base_api.h"
#include "sound/streams/stream_scalars_api.h"

namespace tavo::sound::framework {
namespace {

using vdk::guest::At;

// A typed view straight onto guest memory: writes through the reference change the object itself,
// and the address is not tested.
IdentifiedObject& Identified(uint32_t object) {
  return At<IdentifiedObject>(object);
}
vdk::GuestPtr<SoundId> IdOf(uint32_t object) {
  return vdk::GuestPtr<SoundId>(object + offsetof(IdentifiedObject, id));
}
// The address is that of the one-word reference, not of the registry record that the word points
// at.
vdk::GuestPtr<SoundIdRef> RefAt(uint32_t ref) {
  return vdk::GuestPtr<SoundIdRef>(ref);
}

// A deleting destructor: the class's destructor step, then the block freed when bit 0 of the
// flags is set; the object is returned.
uint32_t DeleteAfter(void (*destruct)(uint32_t), uint32_t object, uint32_t flags) {
  // The destructor step must come first because it still writes to the object, at least its table
  // word. Only bit 0 counts: flags 1 and 3 free the block, 0 and 2 leave it. After a free the
  // returned address is just a number and must not be read through.
  destruct(object);
  if ((flags & 1u) != 0) kSoundFree(object);
  return object;
}

}  // namespace

// ---- IdentifiedObjectRoot

uint32_t IdentifiedObjectRootConstruct(uint32_t object) {
  vdk::guest::Enter<"IdentifiedObjectRootConstruct">();
  // Each constructor of the chain stores its own table after its base has run, so the word ends up
  // naming the most derived class.
  Identified(object).root.table = kIdentifiedObjectRootTable;
  return object;
}

void IdentifiedObjectRootDestruct(uint32_t object) {
  vdk::guest::Enter(kIdentifiedObjectRootDestruct);
  // Destruction walks the tables backwards. Once this word is stored, a call through the table
  // reaches the root's methods and no longer those of a derived part that is already torn down.
  Identified(object).root.table = kIdentifiedObjectRootTable;
}
VDK_GUEST_FUNCTION(kIdentifiedObjectRootDestruct, IdentifiedObjectRootDestruct);

uint32_t IdentifiedObjectRootDelete(uint32_t object, uint32_t flags) {
  vdk::guest::Enter<"IdentifiedObjectRootDelete">();
  return DeleteAfter(IdentifiedObjectRootDestruct, object, flags);
}

uint32_t IdentifiedObjectRootClassRecord() {
  vdk::guest::Enter<"IdentifiedObjectRootClassRecord">();
  return kIdentifiedObjectRootClass.address();
}

uint32_t IdentifiedObjectRootGetClassRecord(uint32_t /*object*/) {
  vdk::guest::Enter<"IdentifiedObjectRootGetClassRecord">();
  return IdentifiedObjectRootClassRecord();
}

void IdentifiedObjectRootNoOp(uint32_t /*object*/) {
  vdk::guest::Enter<"IdentifiedObjectRootNoOp">();
}

// ---- IdentifiedObject

uint32_t IdentifiedObjectConstruct(uint32_t object) {
  vdk::guest::Enter(kIdentifiedObjectConstruct);
  // The root has to run before the next line, because it stores its own table and would otherwise
  // overwrite this class's.
  IdentifiedObjectRootConstruct(object);
  Identified(object).root.table = kIdentifiedObjectTable;
  // The object gets its id here but is not filed in the registry; RegisteredSoundObjectConstruct
  // does that once this function has returned.
  kGenerateSoundId(IdOf(object));
  return object;
}
VDK_GUEST_FUNCTION(kIdentifiedObjectConstruct, IdentifiedObjectConstruct);

uint32_t IdentifiedObjectDelete(uint32_t object, uint32_t flags) {
  vdk::guest::Enter<"IdentifiedObjectDelete">();
  // The root's destructor step is enough, since the id is two plain words that own nothing.
  return DeleteAfter(IdentifiedObjectRootDestruct, object, flags);
}

// This changes the two words only. An object filed in the id registry has to go through
// RegisteredSoundObjectSetId, or the registry would keep it under its old id.
void IdentifiedObjectSetId(uint32_t object, uint32_t id) {
  vdk::guest::Enter(kIdentifiedObjectSetId);
  const SoundId& source = At<SoundId>(id);
  SoundId& target = Identified(object).id;
  // Both words are read before either is written, so the source may be the object's own id or
  // overlap it.
  const uint32_t high = source.high;
  const uint32_t low = source.low;
  target.high = high;
  target.low = low;
}
VDK_GUEST_FUNCTION(kIdentifiedObjectSetId, IdentifiedObjectSetId);

void IdentifiedObjectRead(uint32_t object, uint32_t stream) {
  vdk::guest::Enter(kIdentifiedObjectRead);
  // The stream fills a local id, so a read that fails halfway has not touched the object.
  vdk::guest::StackLocal<SoundId> id;
  streams::kStreamReadU64(id.address(), stream);
  // A stream that came up short holds no id: the object keeps the one it has (and its place in
  // the id registry) instead of being re-keyed under 0.
  if (streams::StreamFailed(stream)) return;
  // Storing the words directly at this point would skip the detach and attach steps that a
  // registered object needs around a change of id.
  kDataObjectSetId(object, id.address());
}
VDK_GUEST_FUNCTION(kIdentifiedObjectRead, IdentifiedObjectRead);

void IdentifiedObjectWrite(uint32_t object, uint32_t stream) {
  vdk::guest::Enter(kIdentifiedObjectWrite);
  // The id goes out as one 64-bit value, the same form that IdentifiedObjectRead takes back in.
  streams::kStreamWriteU64(IdOf(object).address(), stream);
}
VDK_GUEST_FUNCTION(kIdentifiedObjectWrite, IdentifiedObjectWrite);

uint32_t IdentifiedObjectClassRecord() {
  vdk::guest::Enter<"IdentifiedObjectClassRecord">();
  return kIdentifiedObjectClass.address();
}

uint32_t IdentifiedObjectGetClassRecord(uint32_t /*object*/) {
  vdk::guest::Enter<"IdentifiedObjectGetClassRecord">();
  return IdentifiedObjectClassRecord();
}

// ---- RegisteredSoundObject

uint32_t RegisteredSoundObjectConstruct(uint32_t object) {
  vdk::guest::Enter(kRegisteredSoundObjectConstruct);
  // The base constructor generates the id, and this must precede the attach below because the
  // registry's map is keyed by id.
  IdentifiedObjectConstruct(object);
  RegisteredSoundObject& registered = At<RegisteredSoundObject>(object);
  registered.identified.root.table = kRegisteredSoundObjectTable;
  registered.flag = 0;
  kSoundIdRegistryAttach(kGetSoundIdRegistry(), object);
  return object;
}
VDK_GUEST_FUNCTION(kRegisteredSoundObjectConstruct, RegisteredSoundObjectConstruct);

void RegisteredSoundObjectDestruct(uint32_t object) {
  vdk::guest::Enter(kRegisteredSoundObjectDestruct);
  // The table goes back to this class's before the registry is called, so that a method call
  // during the detach cannot land in a derived class whose destructor has already run.
  Identified(object).root.table = kRegisteredSoundObjectTable;
  // The detach comes while the object still has its id and its block, because afterwards the
  // registry must not lead anyone to this address.
  kSoundIdRegistryDetach(kGetSoundIdRegistry(), object);
  IdentifiedObjectRootDestruct(object);
}
VDK_GUEST_FUNCTION(kRegisteredSoundObjectDestruct, RegisteredSoundObjectDestruct);

uint32_t RegisteredSoundObjectDelete(uint32_t object, uint32_t flags) {
  vdk::guest::Enter(kRegisteredSoundObjectDelete);
  return DeleteAfter(RegisteredSoundObjectDestruct, object, flags);
}
VDK_GUEST_FUNCTION(kRegisteredSoundObjectDelete, RegisteredSoundObjectDelete);

void RegisteredSoundObjectSetId(uint32_t object, uint32_t id) {
  vdk::guest::Enter(kRegisteredSoundObjectSetId);
  const vdk::GuestPtr<SoundIdRegistry> registry = kGetSoundIdRegistry();
  // The detach has to see the old id and the attach the new one. When an object moves from id 5 to
  // id 9, it is taken out under 5, rewritten, then filed under 9. If the id were written first,
  // the entry under 5 would be left behind.
  kSoundIdRegistryDetach(registry, object);
  IdentifiedObjectSetId(object, id);
  kSoundIdRegistryAttach(registry, object);
}
VDK_GUEST_FUNCTION(kRegisteredSoundObjectSetId, RegisteredSoundObjectSetId);

uint32_t RegisteredSoundObjectClassRecord() {
  vdk::guest::Enter(kRegisteredSoundObjectClassRecord);
  return kRegisteredSoundObjectClass.address();
}
VDK_GUEST_FUNCTION(kRegisteredSoundObjectClassRecord, RegisteredSoundObjectClassRecord);

uint32_t RegisteredSoundObjectGetClassRecord(uint32_t /*object*/) {
  vdk::guest::Enter(kRegisteredSoundObjectGetClassRecord);
  return RegisteredSoundObjectClassRecord();
}
VDK_GUEST_FUNCTION(kRegisteredSoundObjectGetClassRecord, RegisteredSoundObjectGetClassRecord);

uint32_t RegisteredSoundObjectNextClassRecord() {
  vdk::guest::Enter(kRegisteredSoundObjectNextClassRecord);
  // The answer is the record of the loaded wave class, not the one that
  // RegisteredSoundObjectClassRecord gives.
  return kSoundLoadedWaveClass.address();
}
VDK_GUEST_FUNCTION(kRegisteredSoundObjectNextClassRecord, RegisteredSoundObjectNextClassRecord);

// This runs the root step alone and does not detach anything, so an object that is still
// registered needs RegisteredSoundObjectDestruct instead.
void RegisteredSoundObjectRootDestructStep(uint32_t object) {
  vdk::guest::Enter<"RegisteredSoundObjectRootDestructStep">();
  IdentifiedObjectRootDestruct(object);
}

// ---- SoundResource

uint32_t SoundResourceConstruct(uint32_t object) {
  vdk::guest::Enter(kSoundResourceConstruct);
  // The base generates the id and files the object in the registry, and it also stores its own
  // table, which the table line below then replaces.
  RegisteredSoundObjectConstruct(object);
  SoundResource& resource = At<SoundResource>(object);
  resource.data_offset = 0;
  resource.registered.identified.root.table = kSoundResourceTable;
  // The image's 0.0 moved as its word.
  At<vdk::be_u32>(object + offsetof(SoundResource, level)) = *image::kZero.As<vdk::be_u32>();
  resource.data_size = 0;
  // This must be 0 from the start: the block is not cleared on creation, and the destructor
  // deletes whatever nonzero address it finds here.
  resource.owned = 0;
  resource.data_flags = 1;
  return object;
}
VDK_GUEST_FUNCTION(kSoundResourceConstruct, SoundResourceConstruct);

void SoundResourceDestruct(uint32_t object) {
  vdk::guest::Enter(kSoundResourceDestruct);
  SoundResource& resource = At<SoundResource>(object);
  resource.registered.identified.root.table = kSoundResourceTable;
  const uint32_t owned = resource.owned;
  // The resource owns this object, so it is deleted along with it. The flag 1 is the bit that asks
  // a deleting destructor to free the block too.
  if (owned != 0) kDataObjectDelete(owned, 1);
  // The word is cleared before the base destructor runs, so nothing that reaches the resource
  // during the detach can pick up the deleted object's address.
  resource.owned = 0;
  RegisteredSoundObjectDestruct(object);
}
VDK_GUEST_FUNCTION(kSoundResourceDestruct, SoundResourceDestruct);

uint32_t SoundResourceDelete(uint32_t object, uint32_t flags) {
  vdk::guest::Enter<"SoundResourceDelete">();
  return DeleteAfter(SoundResourceDestruct, object, flags);
}

uint32_t SoundResourceCreate() {
  vdk::guest::Enter(kSoundResourceCreate);
  const uint32_t block = kSoundAlloc(sizeof(SoundResource));
  // Without memory the answer is 0 and nothing has been constructed or registered, so callers must
  // test the result.
  if (block == 0) return 0;
  // A construction an exception leaves gives the block back before the exception goes on.
  UndoOnUnwind give_back([block] { kSoundObjectFree(block); });
  SoundResourceConstruct(block);
  // Construction is complete, so the block now belongs to the caller and the guard must no longer
  // give it back.
  give_back.Disarm();
  return block;
}
VDK_GUEST_FUNCTION(kSoundResourceCreate, SoundResourceCreate);

uint32_t SoundResourceGetOwned(uint32_t object) {
  vdk::guest::Enter<"SoundResourceGetOwned">();
  // Ownership stays with the resource: the caller may use the object but not delete it, and the
  // address is good only as long as the resource lives. It is 0 when there is none.
  return At<SoundResource>(object).owned;
}

uint32_t SoundResourceClassRecord() {
  vdk::guest::Enter<"SoundResourceClassRecord">();
  return kSoundResourceClass.address();
}

uint32_t SoundResourceGetClassRecord(uint32_t /*object*/) {
  vdk::guest::Enter<"SoundResourceGetClassRecord">();
  return SoundResourceClassRecord();
}

// ---- The classes' method tables: slot 0 deletes, slot 1 answers the class record.

inline constexpr vdk::guest::ImageTable kRootMethods{kIdentifiedObjectRootTable, 4, 2};
// RegisteredSoundObject has no table among these, because its delete and class record functions
// are tied to their own entries above.
inline constexpr vdk::guest::ImageTable kIdentifiedMethods{kIdentifiedObjectTable, 4, 5};
inline constexpr vdk::guest::ImageTable kResourceMethods{kSoundResourceTable, 4, 5};
VDK_GUEST_SLOT(kRootMethods, 0, IdentifiedObjectRootDelete);
VDK_GUEST_SLOT(kRootMethods, 1, IdentifiedObjectRootGetClassRecord);
VDK_GUEST_SLOT(kIdentifiedMethods, 0, IdentifiedObjectDelete);
VDK_GUEST_SLOT(kIdentifiedMethods, 1, IdentifiedObjectGetClassRecord);
VDK_GUEST_SLOT(kResourceMethods, 0, SoundResourceDelete);
VDK_GUEST_SLOT(kResourceMethods, 1, SoundResourceGetClassRecord);

// ---- References to the id registry's records

uint32_t SoundRefGetObject(uint32_t ref) {
  vdk::guest::Enter(kSoundRefGetObject);
  // The reference leads to a record and the record to the object, so the answer is 0 while no
  // object is registered under the id.
  return SoundIdRefTarget(RefAt(ref));
}
VDK_GUEST_FUNCTION(kSoundRefGetObject, SoundRefGetObject);

void SoundRefAssignObject(uint32_t ref, uint32_t object) {
  vdk::guest::Enter(kSoundRefAssignObject);
  // A null object still gives up the old reference, then points the word at the shared null record
  // instead of storing 0, so a later read through the reference finds a valid record with object
  // 0.
  if (object == 0) {
    SoundIdRefRelease(RefAt(ref));
    RefAt(ref)->record = kSoundNullIdRecord;
    return;
  }
  // The id is copied before the release: the object may be the very record the reference holds,
  // which the release can give back to its pool (its id reset) when it was the last reference.
  vdk::guest::StackLocal<SoundId> id;
  *id = *IdOf(object);
  // The old record has to be released while the word still names it; once the next line overwrites
  // the word, that count could no longer be brought down. The new reference is made from the id,
  // not from the object's address.
  SoundIdRefRelease(RefAt(ref));
  SoundIdRefInit(RefAt(ref), id.ptr());
}
VDK_GUEST_FUNCTION(kSoundRefAssignObject, SoundRefAssignObject);

void SoundRefAssignId(uint32_t ref, uint32_t id) {
  vdk::guest::Enter(kSoundRefAssignId);
  SoundIdRefAssign(RefAt(ref), vdk::GuestPtr<SoundId>(id));
}
VDK_GUEST_FUNCTION(kSoundRefAssignId, SoundRefAssignId);

// The sense is that of an inequality: equal ids give 0. The low words are compared only when the
// high words match, so 2:1 against 2:3 is decided by the second test.
uint32_t SoundIdDiffers(uint32_t a, uint32_t b) {
  vdk::guest::Enter<"SoundIdDiffers">();
  const SoundId& first = At<SoundId>(a);
  const SoundId& second = At<SoundId>(b);
  if (first.high != second.high) return 1;
  return first.low != second.low ? 1 : 0;
}

void SoundStringAdopt(uint32_t string, uint32_t buffer) {
  vdk::guest::Enter<"SoundStringAdopt">();
  const SoundStringPtr target(string);
  // The old text is released first because the next line overwrites the only word that names it.
  // The new buffer is taken over without a copy, so it must not be the one the string already
  // holds, and the caller must not free it afterwards. A buffer of 0 becomes the empty buffer, so
  // the string is not left with a null text.
  kSoundStringRelease(target);
  target->text = buffer != 0 ? buffer : SoundEmptyBuffer();
}

// ---- Registration of the four classes

void RegisterIdentifiedObjectClasses() {
  vdk::guest::Enter<"RegisterIdentifiedObjectClasses">();
  const uint32_t root = kIdentifiedObjectRootClass.address();
  const uint32_t identified = kIdentifiedObjectClass.address();
  const uint32_t registered = kRegisteredSoundObjectClass.address();
  // The classes are registered from the root down, and each later call names the record of the
  // class before it as its parent. The root passes 0 for both size and parent.
  kRegisterSoundClass(root, kIdentifiedObjectRootClassName, 0, 0, 0, 0, 0);
  kRegisterSoundClass(identified, kIdentifiedObjectClassName, sizeof(IdentifiedObject), 1, root, 0,
                      0);
  kRegisterSoundClass(registered, kRegisteredSoundObjectClassName, sizeof(RegisteredSoundObject), 1,
                      identified, 0, 0);
  // Of the four classes only this one passes the address of a create function; the other three
  // give 0 in that place.
  kRegisterSoundClass(kSoundResourceClass.address(), kSoundResourceClassName, sizeof(SoundResource),
                      3, registered, kSoundResourceCreate.kAddress, 0);
}

}  // namespace tavo::sound::framework
