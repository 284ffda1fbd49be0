// SoundKeyedSelector: a stored object that picks by a 32-bit key which of its targets makes the
// playing instance, with a default entry for keys it does not hold.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "image_constants.h"
#include "sound/framework/classes/class_records_api.h"
#include "sound/framework/ids/id_refs_api.h"
#include "sound/framework/descriptors/object_descriptors_api.h"
#include "sound/framework/memory/sound_memory_api.h"
#include "sound/framework/objects/sound_object_api.h"
#include "sound/framework/objects/string_property_object_api.h"
#include "sound/objects/keyed_selector_api.h"
#include "sound/objects/selector_entries_internal.h"
#include "sound/objects/selector_methods_internal.h"
#include "sound/streams/stream_base_api.h"
#include "sound/streams/stream_scalars_api.h"

namespace tavo::sound::objects {
namespace {

namespace fw = framework;
using vdk::GuestPtr;
using SelectorPtr = GuestPtr<SoundKeyedSelector>;

// Maps a 32-bit key to a stored object and has that object make the playing instance, falling back
// to a default entry. The selector owns a guest array of entries, each holding a reference to its
// target; a read fills it, writing, collecting and instance creation walk it, and the destructor
// releases it. entries and entry_count describe that array together and must change together. The
// helpers that read, write, collect and release entries know this class's entry only through the
// offsets given here, so a changed entry record reaches them through this layout.
constexpr SelectorEntryLayout kKeyedEntries{offsetof(SoundKeyedSelectorEntry, key),
                                            offsetof(SoundKeyedSelectorEntry, target),
                                            "SoundKeyedSelectorRead"};

// The named base is the selector's first member, so both share one address.
GuestPtr<fw::StringPropertyObject> NamedOf(uint32_t selector) {
  return GuestPtr<fw::StringPropertyObject>(selector);
}
// The index is not checked; callers keep it below entry_count and make sure entries is nonzero.
// Steps are 8 bytes, so entry 3 lies at entries + 24.
GuestPtr<SoundKeyedSelectorEntry> EntryAt(SelectorPtr selector, uint32_t index) {
  return GuestPtr<SoundKeyedSelectorEntry>(selector->entries) + index;
}
// A result of 0 counts as "not loaded" in the caller, which then turns to the default.
uint32_t TargetAt(SelectorPtr selector, uint32_t index) {
  return fw::SoundIdRefTarget(EntryAt(selector, index).Field(&SoundKeyedSelectorEntry::target));
}

}  // namespace

uint32_t SoundKeyedSelectorConstruct(uint32_t memory) {
  vdk::guest::Enter(kSoundKeyedSelectorConstruct);
  fw::kStringPropertyObjectConstruct(NamedOf(memory));
  const SelectorPtr s(memory);
  // Stored after the base constructor has run, so that the selector's own table stands whatever
  // the base put there.
  s->named.registered.identified.root.table = kSoundKeyedSelectorTable;
  s->default_index = 0;
  s->message_value = *image::kZero;
  s->entries = 0;
  // Left unset by the console; a selector used before it is read then has no entries.
  s->entry_count = 0;
  s->stored_word = 0;
  return memory;
}
VDK_GUEST_FUNCTION(kSoundKeyedSelectorConstruct, SoundKeyedSelectorConstruct);

// The block is handed out only after construction, so a caller sees either a complete selector or
// 0.
uint32_t SoundKeyedSelectorCreate() {
  vdk::guest::Enter(kSoundKeyedSelectorCreate);
  const uint32_t block = fw::kSoundAlloc(sizeof(SoundKeyedSelector));
  if (block == 0) return 0;
  return SoundKeyedSelectorConstruct(block);
}
VDK_GUEST_FUNCTION(kSoundKeyedSelectorCreate, SoundKeyedSelectorCreate);

void SoundKeyedSelectorDestruct(uint32_t selector) {
  vdk::guest::Enter(kSoundKeyedSelectorDestruct);
  const SelectorPtr s(selector);
  // The table is set back to this class's own before its parts are taken down.
  s->named.registered.identified.root.table = kSoundKeyedSelectorTable;
  // The entries go before the named base, while the array's address and count still agree;
  // clearing both afterwards leaves nothing to release twice.
  ReleaseSelectorEntries(s->entries, s->entry_count, kKeyedEntries);
  s->entries = 0;
  s->entry_count = 0;
  fw::kStringPropertyObjectDestruct(NamedOf(selector));
}
VDK_GUEST_FUNCTION(kSoundKeyedSelectorDestruct, SoundKeyedSelectorDestruct);

uint32_t SoundKeyedSelectorDelete(uint32_t selector, uint32_t flags) {
  vdk::guest::Enter(kSoundKeyedSelectorDelete);
  SoundKeyedSelectorDestruct(selector);
  // Only bit 0 counts: flags 2 destroys without freeing. After flags 1 the returned address names
  // freed memory and must not be read through.
  if ((flags & 1) != 0) fw::kSoundFree(selector);
  return selector;
}
VDK_GUEST_FUNCTION(kSoundKeyedSelectorDelete, SoundKeyedSelectorDelete);

bool ReadSoundKeyedSelector(SelectorPtr selector, uint32_t stream) {
  vdk::guest::Enter<"ReadSoundKeyedSelector">();
  fw::kReadObjectAndWordField(NamedOf(selector.address()), stream);
  // The fields are read straight into the selector, so a read that fails partway may already have
  // changed them. Their order must stay that of SoundKeyedSelectorWrite.
  streams::kStreamReadU32Alt(stream, selector.Field(&SoundKeyedSelector::message_value).address());
  streams::kStreamReadU32(stream, selector.Field(&SoundKeyedSelector::stored_word).address());
  // Accepted without a range check, since the entry count is not known yet;
  // SoundKeyedSelectorCreateInstance tests it at each use.
  streams::kStreamReadU32(stream, selector.Field(&SoundKeyedSelector::default_index).address());
  // Returning here leaves entry_count and entries as they were before the read.
  if (streams::StreamFailed(stream)) return false;
  return ReadSelectorEntries(stream, selector.Field(&SoundKeyedSelector::entry_count).address(),
                             selector.Field(&SoundKeyedSelector::entries).address(), kKeyedEntries);
}

// The guest form has no result, so the success flag of the host form is dropped.
void SoundKeyedSelectorRead(uint32_t selector, uint32_t stream) {
  vdk::guest::Enter(kSoundKeyedSelectorRead);
  ReadSoundKeyedSelector(SelectorPtr(selector), stream);
}
VDK_GUEST_FUNCTION(kSoundKeyedSelectorRead, SoundKeyedSelectorRead);

void SoundKeyedSelectorWrite(uint32_t selector, uint32_t stream) {
  vdk::guest::Enter(kSoundKeyedSelectorWrite);
  const SelectorPtr s(selector);
  fw::kWriteObjectAndWordField(NamedOf(selector), stream);
  // Widening the float to double for the call loses nothing; the read takes the value back as one
  // 32-bit word.
  streams::kStreamWriteFloat(stream, static_cast<double>(static_cast<float>(s->message_value)));
  streams::kStreamWriteU32(stream, s->stored_word);
  streams::kStreamWriteU32(stream, s->default_index);
  WriteSelectorEntries(stream, s->entries, s->entry_count, kKeyedEntries);
}
VDK_GUEST_FUNCTION(kSoundKeyedSelectorWrite, SoundKeyedSelectorWrite);

// Take entries 7 -> A (loaded) and 9 -> B (not loaded) with default index 0. Key 7 gives A; key 9
// finds B, gets 0 and falls back to A; key 4 matches nothing and also gives A.
uint32_t SoundKeyedSelectorCreateInstance(uint32_t selector, uint32_t key) {
  vdk::guest::Enter(kSoundKeyedSelectorCreateInstance);
  const SelectorPtr s(selector);
  // A null array counts as empty, which switches off both the key search and the default lookup
  // below.
  const uint32_t count = s->entries != 0 ? uint32_t{s->entry_count} : 0;
  uint32_t target = 0;
  for (uint32_t i = 0; i < count; ++i) {
    // The first match ends the search even when its target is not loaded, so a later entry with
    // the same key is never tried.
    if (EntryAt(s, i)->key == key) {
      target = TargetAt(s, i);
      break;
    }
  }
  // The default index comes from data: one that names no entry gives no default.
  if (target == 0 && s->default_index < count) target = TargetAt(s, s->default_index);
  // The target may still be 0 here, when neither the key nor the default led to a loaded object.
  return MakeSelectorInstance(selector, target,
                              s.Field(&SoundKeyedSelector::message_value).address(),
                              "SoundKeyedSelectorCreateInstance");
}
VDK_GUEST_FUNCTION(kSoundKeyedSelectorCreateInstance, SoundKeyedSelectorCreateInstance);

// The capacity arguments are addresses of cells that are both input and output. With room for 2
// targets and 5 loaded, 2 are written and the cell reads 5, so it must be set again before another
// call.
void SoundKeyedSelectorCollect(uint32_t selector, uint32_t targets, uint32_t target_capacity,
                               uint32_t ids, uint32_t id_capacity) {
  vdk::guest::Enter(kSoundKeyedSelectorCollect);
  const SelectorPtr s(selector);
  CollectSelectorTargets(s->entries, s->entry_count, kKeyedEntries, targets, target_capacity, ids,
                         id_capacity, /*report_totals=*/true);
}
VDK_GUEST_FUNCTION(kSoundKeyedSelectorCollect, SoundKeyedSelectorCollect);

uint32_t SoundKeyedSelectorEntryConstruct(uint32_t entry, uint32_t key, uint32_t id) {
  vdk::guest::Enter(kSoundKeyedSelectorEntryConstruct);
  const GuestPtr<SoundKeyedSelectorEntry> e(entry);
  // Constructs the reference in raw memory; an entry that already holds one must release it first,
  // or that reference is lost.
  fw::kSoundIdRefConstruct(e.Field(&SoundKeyedSelectorEntry::target), GuestPtr<fw::SoundId>(id));
  e->key = key;
  return entry;
}
VDK_GUEST_FUNCTION(kSoundKeyedSelectorEntryConstruct, SoundKeyedSelectorEntryConstruct);

uint32_t SoundKeyedSelectorClassEntry() {
  vdk::guest::Enter(kSoundKeyedSelectorClassEntry);
  return kSoundKeyedSelectorClass.address();
}
VDK_GUEST_FUNCTION(kSoundKeyedSelectorClassEntry, SoundKeyedSelectorClassEntry);

// The instance is ignored: the record belongs to the class, so the same address comes back for
// each selector.
uint32_t SoundKeyedSelectorGetClassEntry(uint32_t /*selector*/) {
  vdk::guest::Enter(kSoundKeyedSelectorGetClassEntry);
  return SoundKeyedSelectorClassEntry();
}
VDK_GUEST_FUNCTION(kSoundKeyedSelectorGetClassEntry, SoundKeyedSelectorGetClassEntry);

uint32_t SoundKeyedSelectorGetClassInfo(uint32_t /*selector*/) {
  vdk::guest::Enter(kSoundKeyedSelectorGetClassInfo);
  return fw::kGetKeyedSelectorClassInfo();
}
VDK_GUEST_FUNCTION(kSoundKeyedSelectorGetClassInfo, SoundKeyedSelectorGetClassInfo);

uint32_t SoundKeyedSelectorReturnZero(uint32_t /*selector*/) {
  vdk::guest::Enter(kSoundKeyedSelectorReturnZero);
  return 0;
}
VDK_GUEST_FUNCTION(kSoundKeyedSelectorReturnZero, SoundKeyedSelectorReturnZero);

void RegisterSoundKeyedSelectorClass() {
  vdk::guest::Enter<"RegisterSoundKeyedSelectorClass">();
  // The size given here matches what SoundKeyedSelectorCreate allocates. The create function is
  // passed as its guest address, the one its entry is bound to, not as a host pointer.
  fw::kRegisterSoundClass(kSoundKeyedSelectorClass.address(), kSoundKeyedSelectorClassName,
                          sizeof(SoundKeyedSelector), kSoundKeyedSelectorVersion,
                          fw::kStringPropertyObjectClassRecord.address(),
                          kSoundKeyedSelectorCreate.kAddress, 0);
}

}  // namespace tavo::sound::objects
