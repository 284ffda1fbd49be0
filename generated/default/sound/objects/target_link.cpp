// SoundTargetLink: a stored object naming another by id, with four values and a word for whoever
// follows it; answers whether the linked object is loaded or its id still has to be.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "image_constants.h"
#include "sound/framework/classes/class_records_api.h"
#include "sound/framework/ids/id_ref_copies_api.h"
#include "sound/framework/ids/id_refs_api.h"
#include "sound/framework/objects/identified_objects_api.h"
#include "sound/framework/ids/sound_ids_api.h"
#include "sound/framework/memory/sound_memory_api.h"
#include "sound/framework/strings/sound_string_api.h"
#include "sound/framework/objects/string_property_object_api.h"
#include "sound/objects/target_link_api.h"
#include "sound/streams/stream_base_api.h"
#include "sound/streams/stream_scalars_api.h"
#include "sound/streams/stream_strings_api.h"

namespace tavo::sound::objects {
namespace {

namespace fw = framework;
using vdk::GuestPtr;
using LinkPtr = GuestPtr<SoundTargetLink>;

// Implements a stored object that refers to another one by id: its life cycle, its stored form,
// its class registration and the query that resolves the reference. Construction and destruction
// wrap those of the string property object, which lies at the link's own address, so one address
// serves for both. Write and ReadSoundTargetLink go through the same sequence of header, optional
// name, word, target id and values. Reading changes a link that is already constructed, and each
// step depends on the stream not having failed before.
GuestPtr<fw::StringPropertyObject> NamedOf(uint32_t link) {
  return GuestPtr<fw::StringPropertyObject>(link);
}
GuestPtr<fw::SoundIdRef> TargetOf(LinkPtr link) {
  return link.Field(&SoundTargetLink::target);
}

}  // namespace

uint32_t GetSoundTargetLinkClassEntry() {
  vdk::guest::Enter(kGetSoundTargetLinkClassEntry);
  return kSoundTargetLinkClass.address();
}
VDK_GUEST_FUNCTION(kGetSoundTargetLinkClassEntry, GetSoundTargetLinkClassEntry);

uint32_t SoundTargetLinkGetClassEntry(uint32_t /*link*/) {
  vdk::guest::Enter(kSoundTargetLinkGetClassEntry);
  return GetSoundTargetLinkClassEntry();
}
VDK_GUEST_FUNCTION(kSoundTargetLinkGetClassEntry, SoundTargetLinkGetClassEntry);

void SoundTargetLinkNoOp(uint32_t /*link*/) {
  vdk::guest::Enter(kSoundTargetLinkNoOp);
}
VDK_GUEST_FUNCTION(kSoundTargetLinkNoOp, SoundTargetLinkNoOp);

uint32_t SoundTargetLinkConstruct(uint32_t link) {
  vdk::guest::Enter(kSoundTargetLinkConstruct);
  fw::kStringPropertyObjectConstruct(NamedOf(link));
  const LinkPtr l(link);
  // Stored after the base construction, so that the link's own table is the one that remains.
  l->named.registered.identified.root.table = kSoundTargetLinkTable;
  l->unused_word = 0;
  for (auto& value : l->values)
    value = *image::kOne;
  l->stored_word = 0;
  // The reference starts from no record, which still makes it a constructed reference that the
  // destructor and a later read can work on.
  fw::kSoundIdRefFromRecord(TargetOf(l), 0);
  return link;
}
VDK_GUEST_FUNCTION(kSoundTargetLinkConstruct, SoundTargetLinkConstruct);

// Takes no arguments because the class record holds it as the create function; 0 tells the caller
// that no memory was available.
uint32_t SoundTargetLinkCreate() {
  vdk::guest::Enter(kSoundTargetLinkCreate);
  const uint32_t block = fw::kSoundAlloc(sizeof(SoundTargetLink));
  if (block == 0) return 0;
  return SoundTargetLinkConstruct(block);
}
VDK_GUEST_FUNCTION(kSoundTargetLinkCreate, SoundTargetLinkCreate);

void SoundTargetLinkDestruct(uint32_t link) {
  vdk::guest::Enter(kSoundTargetLinkDestruct);
  const LinkPtr l(link);
  // The link's own table is put back first, so methods called through the table during the
  // teardown are the link's. The reference is then released before the base, the reverse of the
  // construction order.
  l->named.registered.identified.root.table = kSoundTargetLinkTable;
  fw::kSoundIdRefDestructB(TargetOf(l));
  fw::kStringPropertyObjectDestruct(NamedOf(link));
}
VDK_GUEST_FUNCTION(kSoundTargetLinkDestruct, SoundTargetLinkDestruct);

uint32_t SoundTargetLinkDelete(uint32_t link, uint32_t flags) {
  vdk::guest::Enter(kSoundTargetLinkDelete);
  SoundTargetLinkDestruct(link);
  // Only bit 0 counts: flags 1 or 3 free the memory, 0 or 2 leave it to the caller. After a free
  // the returned value is just an address and must not be followed.
  if ((flags & 1) != 0) fw::kSoundFree(link);
  return link;
}
VDK_GUEST_FUNCTION(kSoundTargetLinkDelete, SoundTargetLinkDelete);

// `found` and `missing` are cells used both ways: nonzero on entry means there is room for one
// result, and on return they hold 1 or 0. At most one of them returns 1, and both return 0 when
// the link names nothing.
void SoundTargetLinkQuery(uint32_t link, uint32_t target, uint32_t found, uint32_t id,
                          uint32_t missing) {
  vdk::guest::Enter(kSoundTargetLinkQuery);
  const GuestPtr<fw::SoundIdRef> reference = TargetOf(LinkPtr(link));
  const GuestPtr<fw::SoundId> linked = fw::SoundIdRefIdOf(reference);
  auto& found_cell = vdk::guest::At<vdk::be_u32>(found);
  auto& missing_cell = vdk::guest::At<vdk::be_u32>(missing);
  if (fw::CompareSoundIds(linked, fw::kSoundInvalidId) == 0) {
    found_cell = 0;
    missing_cell = 0;
    return;
  }
  const uint32_t object = fw::SoundIdRefTarget(reference);
  if (object != 0) {
    // The cell is tested as a capacity before it is overwritten as a result. With 0 on entry and a
    // loaded object, `target` is not written, yet the cell still returns 1.
    if (found_cell != 0) vdk::guest::At<vdk::be_u32>(target) = object;
    found_cell = 1;
    missing_cell = 0;
    return;
  }
  // The id is known but its object is not loaded, so the id itself is handed out for the caller to
  // load.
  if (missing_cell != 0) fw::kSoundIdCopy(GuestPtr<fw::SoundId>(id), linked);
  missing_cell = 1;
  found_cell = 0;
}
VDK_GUEST_FUNCTION(kSoundTargetLinkQuery, SoundTargetLinkQuery);

void SoundTargetLinkWrite(uint32_t link, uint32_t stream) {
  vdk::guest::Enter(kSoundTargetLinkWrite);
  const LinkPtr l(link);
  fw::kWriteObjectAndWordField(NamedOf(link), stream);
  const GuestPtr<fw::SoundClassRecord> record(fw::kDataObjectClassRecord(link));
  // The writer goes by the version in the class record, while the reader goes by the version
  // stored with the object, so data from before the name was added can still be read.
  if (record->class_version >= kSoundTargetLinkNamedVersion)
    streams::kStreamWriteCString(stream, l->named.text.text);
  streams::kStreamWriteU32(stream, l->stored_word);
  fw::kSoundIdRefWriteB(TargetOf(l), stream);
  for (const auto& value : l->values)
    streams::kStreamWriteFloat(stream, static_cast<double>(static_cast<float>(value)));
}
VDK_GUEST_FUNCTION(kSoundTargetLinkWrite, SoundTargetLinkWrite);

void SoundTargetLinkReadRef(uint32_t reference, uint32_t stream) {
  vdk::guest::Enter(kSoundTargetLinkReadRef);
  vdk::guest::StackLocal<fw::SoundId> id;
  streams::kStreamReadU64(id.address(), stream);
  // A stream that came up short holds no id: the reference keeps the record it has instead of
  // taking one for id 0.
  if (streams::StreamFailed(stream)) return;
  fw::kSoundIdRefAssignIdB(GuestPtr<fw::SoundIdRef>(reference),
                           GuestPtr<fw::SoundId>(id.address()));
}
VDK_GUEST_FUNCTION(kSoundTargetLinkReadRef, SoundTargetLinkReadRef);

bool ReadSoundTargetLink(GuestPtr<SoundTargetLink> link, uint32_t stream) {
  vdk::guest::Enter<"ReadSoundTargetLink">();
  fw::kReadObjectAndWordField(NamedOf(link.address()), stream);
  if (streams::StreamFailed(stream)) return false;
  // Data older than this version has no name at this point; the stream goes straight on to the
  // word, and the link keeps the name it had.
  if (link->named.stored_version >= kSoundTargetLinkNamedVersion) {
    vdk::guest::StackLocal<fw::SoundString> local;
    const fw::SoundStringPtr name(local.address());
    fw::SoundStringInitEmpty(name);
    streams::kStreamReadString(stream, name.address());
    // The name is read into a local string first, so a stream that ends inside it leaves the
    // link's own name unchanged.
    if (!streams::StreamFailed(stream))
      fw::kSoundStringAssign(
          link.Field(&SoundTargetLink::named).Field(&fw::StringPropertyObject::text), name->text);
    // Released before the failure test below, so that the early return does not leak the local
    // string.
    fw::kSoundStringRelease(name);
    if (streams::StreamFailed(stream)) return false;
  }
  vdk::guest::StackLocal<vdk::be_u32> word;
  streams::kStreamReadU32(stream, word.address());
  if (streams::StreamFailed(stream)) return false;
  link->stored_word = *word;
  // This call returns no result. A failure in it stays set in the stream and is caught by the test
  // after the first value.
  kSoundTargetLinkReadRef(TargetOf(link).address(), stream);
  // The values go straight into their fields: each stays as it was when the stream ends first.
  for (auto& value : link->values) {
    vdk::guest::StackLocal<vdk::be_u32> bits;
    streams::kStreamReadU32Alt(stream, bits.address());
    if (streams::StreamFailed(stream)) return false;
    // The bits are copied as a word with no float conversion, so the value keeps its exact stored
    // pattern.
    vdk::guest::At<vdk::be_u32>(vdk::guest::AddressOf(&value)) = *bits;
  }
  return !streams::StreamFailed(stream);
}

void SoundTargetLinkRead(uint32_t link, uint32_t stream) {
  vdk::guest::Enter(kSoundTargetLinkRead);
  // The result is dropped here; a caller coming through the table learns of a failure from the
  // stream.
  ReadSoundTargetLink(LinkPtr(link), stream);
}
VDK_GUEST_FUNCTION(kSoundTargetLinkRead, SoundTargetLinkRead);

void RegisterSoundTargetLinkClass() {
  vdk::guest::Enter<"RegisterSoundTargetLinkClass">();
  // The create function is given by its guest address, not as a host pointer. The size passed is
  // the same one that SoundTargetLinkCreate allocates.
  fw::kRegisterSoundClass(kSoundTargetLinkClass.address(), kSoundTargetLinkClassName,
                          sizeof(SoundTargetLink), kSoundTargetLinkVersion,
                          fw::kStringPropertyObjectClassRecord.address(),
                          kSoundTargetLinkCreate.kAddress, 0);
}

}  // namespace tavo::sound::objects
