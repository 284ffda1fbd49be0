// SoundIndexEntry: one entry of the sound index and of a sound data file's table: construction,
// copy, assignment and its stored form.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "sound/framework/ids/sound_ids_api.h"
#include "sound/framework/strings/sound_string_api.h"
#include "sound/objects/localized_id_lists_api.h"
#include "sound/objects/sound_index_entry_api.h"
#include "sound/streams/stream_base_api.h"
#include "sound/streams/stream_scalars_api.h"
#include "sound/streams/stream_strings_api.h"

namespace tavo::sound::objects {
namespace {

namespace fw = framework;
using vdk::GuestPtr;
using EntryPtr = GuestPtr<SoundIndexEntry>;

// Builds, copies, assigns, saves and loads one entry of the sound index. Init, Construct and Copy
// fill raw memory, while Assign, Write and Read need an entry that one of those three has already
// built. Write and Read mirror each other field by field, and two separate version words decide
// whether the related ids belong to the stored form. Neither function returns a result, so a
// failed read shows only in the state of the stream.
fw::SoundStringPtr NameOf(EntryPtr entry) {
  return entry.Field(&SoundIndexEntry::name);
}
fw::SoundStringPtr ExtraOf(EntryPtr entry) {
  return entry.Field(&SoundIndexEntry::extra_string);
}
GuestPtr<fw::SoundId> IdOf(EntryPtr entry) {
  return entry.Field(&SoundIndexEntry::id);
}
uint32_t ListOf(EntryPtr entry) {
  return entry.Field(&SoundIndexEntry::related_ids).address();
}

// Everything but the id and the name: cleared words and flags, an empty list, no second string.
void ClearOwnFields(EntryPtr entry) {
  entry->preload = 0;
  entry->extra_flag = 0;
  entry->data_size = 0;
  kSoundLocalizedIdListInit(ListOf(entry));
  // The text pointer is overwritten and nothing is released, so this helper fits only memory that
  // holds no string yet.
  entry->extra_string.text = fw::SoundEmptyBuffer();
}

}  // namespace

void SoundIndexEntryInit(uint32_t entry) {
  vdk::guest::Enter(kSoundIndexEntryInit);
  const EntryPtr e(entry);
  fw::kSoundIdCopy(IdOf(e), fw::kSoundInvalidId);
  // ClearOwnFields does not touch the offset, so each caller sets it: 0 here, the argument in
  // SoundIndexEntryConstruct.
  e->data_offset = 0;
  ClearOwnFields(e);
  e->name.text = fw::SoundEmptyBuffer();
}
VDK_GUEST_FUNCTION(kSoundIndexEntryInit, SoundIndexEntryInit);

uint32_t SoundIndexEntryConstruct(uint32_t entry, uint32_t id, uint32_t name,
                                  uint32_t data_offset) {
  vdk::guest::Enter(kSoundIndexEntryConstruct);
  const EntryPtr e(entry);
  fw::kSoundIdCopy(IdOf(e), GuestPtr<fw::SoundId>(id));
  e->data_offset = data_offset;
  ClearOwnFields(e);
  fw::kSoundStringFromCString(NameOf(e), name);
  return entry;
}
VDK_GUEST_FUNCTION(kSoundIndexEntryConstruct, SoundIndexEntryConstruct);

// Expects raw memory at `entry`: the list and both strings are constructed there, and anything an
// existing entry held would not be released. Use SoundIndexEntryAssign for an entry that is
// already built.
uint32_t SoundIndexEntryCopy(uint32_t entry, uint32_t source) {
  vdk::guest::Enter(kSoundIndexEntryCopy);
  const EntryPtr e(entry);
  const EntryPtr s(source);
  fw::kSoundIdCopy(IdOf(e), IdOf(s));
  e->data_offset = s->data_offset;
  e->preload = s->preload;
  e->extra_flag = s->extra_flag;
  e->data_size = s->data_size;
  kSoundLocalizedIdListCopy(ListOf(e), ListOf(s));
  fw::kSoundStringCopy(NameOf(e), NameOf(s));
  fw::kSoundStringCopy(ExtraOf(e), ExtraOf(s));
  return entry;
}
VDK_GUEST_FUNCTION(kSoundIndexEntryCopy, SoundIndexEntryCopy);

uint32_t SoundIndexEntryAssign(uint32_t entry, uint32_t source) {
  vdk::guest::Enter(kSoundIndexEntryAssign);
  // The list's assignment clears before it copies, so an entry assigned to itself would lose its
  // related ids.
  if (entry == source) return entry;
  const EntryPtr e(entry);
  const EntryPtr s(source);
  e->preload = s->preload;
  e->extra_flag = s->extra_flag;
  fw::kSoundIdCopy(IdOf(e), IdOf(s));
  fw::kSoundStringAssignString(NameOf(e), NameOf(s));
  e->data_offset = s->data_offset;
  e->data_size = s->data_size;
  fw::kSoundStringAssignString(ExtraOf(e), ExtraOf(s));
  kSoundLocalizedIdListAssign(ListOf(e), ListOf(s));
  return entry;
}
VDK_GUEST_FUNCTION(kSoundIndexEntryAssign, SoundIndexEntryAssign);

// The order of the calls is the stored format, so a change here needs the same change in
// SoundIndexEntryRead. extra_flag and extra_string are left out and do not survive a write and a
// read.
void SoundIndexEntryWrite(uint32_t entry, uint32_t stream) {
  vdk::guest::Enter(kSoundIndexEntryWrite);
  const EntryPtr e(entry);
  streams::kStreamWriteString(stream, NameOf(e).address());
  streams::kStreamWriteU64(IdOf(e).address(), stream);
  streams::kStreamWriteU32(stream, e->data_offset);
  streams::kStreamWriteU32(stream, e->data_size);
  // The flag byte goes out as a whole word holding 0 or 1; a preload of 5 is stored as 1.
  streams::kStreamWriteU32(stream, e->preload != 0 ? 1u : 0u);
  // Nothing in the entry itself says whether a list follows: at version 1 the entry ends after the
  // preload word, at version 2 the list comes next.
  if (*kSoundIndexWriteVersion >= kSoundIndexRelatedIdsVersion)
    kSoundLocalizedIdListWrite(ListOf(e), stream);
}
VDK_GUEST_FUNCTION(kSoundIndexEntryWrite, SoundIndexEntryWrite);

// The read version must be that of this stream before the first entry is read, or the list is
// skipped or expected wrongly and the following entries are read from the wrong place. Below
// version 2 the related ids keep what they held, and extra_flag and extra_string are not touched
// at any version.
void SoundIndexEntryRead(uint32_t entry, uint32_t stream) {
  vdk::guest::Enter(kSoundIndexEntryRead);
  const EntryPtr e(entry);
  streams::kStreamReadString(stream, NameOf(e).address());
  streams::kStreamReadU64(IdOf(e).address(), stream);
  streams::kStreamReadU32(stream, e.Field(&SoundIndexEntry::data_offset).address());
  streams::kStreamReadU32(stream, e.Field(&SoundIndexEntry::data_size).address());
  streams::kStreamReadBool(stream, e.Field(&SoundIndexEntry::preload).address());
  // A stream that already ended holds no list: nothing is allocated for one.
  if (streams::StreamFailed(stream)) return;
  if (*kSoundIndexReadVersion >= kSoundIndexRelatedIdsVersion)
    kSoundLocalizedIdListRead(ListOf(e), stream);
}
VDK_GUEST_FUNCTION(kSoundIndexEntryRead, SoundIndexEntryRead);

}  // namespace tavo::sound::objects
