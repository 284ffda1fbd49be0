// The storage of attachment records and named attachment lists: creation, reset and release.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/memory/memory_api.h"
#include "engine/objects/objects_services_api.h"
#include "engine/objects/services/services_internal.h"

namespace tavo::engine::objects {

namespace {

using RecordPtr = vdk::GuestPtr<AttachmentRecord>;
using ListPtr = vdk::GuestPtr<NamedAttachmentList>;
constexpr uint32_t kFirstChannel = 0;

}  // namespace

// Zeroes named fields and not the whole block: links is left as it was, so a reset does not take a
// record out of a list. The key is dropped without being freed, so a track entry it still names
// has to be released beforehand.
void ResetAttachmentRecord(RecordPtr record) {
  vdk::guest::Enter(kResetAttachmentRecord);
  record->key = 0;
  record->byte_00c = 0;
  record->object = 0;
  record->word_118 = 0;
  record->set_no_scripts = 0;
  record->set_no_camera = 0;
  record->keep_no_scripts = 0;
  record->keep_no_camera = 0;
  for (auto& byte : record->bytes_120)
    byte = 0;
  record->word_124 = 0;
  record->place_at_channel = 0;
  record->channel = 0;
  record->active = 0;
  record->release_mode = 0;
  record->byte_12e = 0;
  record->word_130 = 0;
  record->byte_134 = 0;
  record->first_list_guard = 0;
  record->switch_second_list = 0;
  record->second_list_state = 0;
  record->switch_first_list = 0;
  record->first_list_state = 0;
  // Four slots for the start sounds and four for the release sounds, each with its own guard.
  for (uint32_t k = 0; k < 4; ++k) {
    record->start_sound_guards[k] = 0;
    record->start_sounds[k] = 0;
    record->release_sound_guards[k] = 0;
    record->release_sounds[k] = 0;
  }
  record->word_174 = 0;
  // Only the list header is emptied; sub-entries still chained to it are not freed here.
  // FreeSequenceActor is the routine that frees them one by one.
  record->sub_entries.first = 0;
  record->sub_entries.last = 0;
  record->sub_entries.count = 0;
}
VDK_GUEST_FUNCTION(kResetAttachmentRecord, ResetAttachmentRecord);

// The record returned belongs to the caller and is in no list yet.
uint32_t CreateAttachmentRecord() {
  vdk::guest::Enter(kCreateAttachmentRecord);
  const uint32_t record = memory::kEngineAlloc(sizeof(AttachmentRecord), kFirstChannel);
  ResetAttachmentRecord(RecordPtr(record));
  return record;
}
VDK_GUEST_FUNCTION(kCreateAttachmentRecord, CreateAttachmentRecord);

void FreeAttachmentRecords(ListPtr list) {
  vdk::guest::Enter(kFreeAttachmentRecords);
  // The head is read again on each pass, because unlinking the first record makes the next one
  // first. The list block itself stays allocated.
  while (list->records.first != 0) {
    const RecordPtr record(list->records.first);
    // Unlinking has to come before the free, since the links lie inside the block being given
    // back.
    UnlinkListItemAt(record.address(), vdk::guest::AddressOf(&record->links));
    FreeEngineBlock(record.address(), kFirstChannel);
  }
}
VDK_GUEST_FUNCTION(kFreeAttachmentRecords, FreeAttachmentRecords);

// Records go first because the list's header is the way to reach them. The next_list and
// previous_list words of neighbouring lists are not changed here.
void DestroyAttachmentList(ListPtr list) {
  vdk::guest::Enter(kDestroyAttachmentList);
  FreeAttachmentRecords(list);
  FreeEngineBlock(list.address(), kFirstChannel);
}
VDK_GUEST_FUNCTION(kDestroyAttachmentList, DestroyAttachmentList);

// Forgets the records without freeing them, so a filled list goes through FreeAttachmentRecords
// first. The name is not touched.
void ResetNamedAttachmentList(ListPtr list) {
  vdk::guest::Enter(kResetNamedAttachmentList);
  list->records.first = 0;
  list->records.last = 0;
  list->records.count = 0;
  list->byte_18 = 0;
  list->word_1c = 0;
}
VDK_GUEST_FUNCTION(kResetNamedAttachmentList, ResetNamedAttachmentList);

uint32_t CreateNamedAttachmentList(uint32_t name) {
  vdk::guest::Enter(kCreateNamedAttachmentList);
  const ListPtr list(memory::kEngineAlloc(sizeof(NamedAttachmentList), kFirstChannel));
  ResetNamedAttachmentList(list);
  // The name field holds 255 characters and the terminator; a longer name is cut.
  vdk::guest::WriteString(vdk::guest::AddressOf(&list->name[0]),
                          vdk::guest::ReadString(name, kAttachmentListNameSize - 1),
                          kAttachmentListNameSize);
  list->byte_18 = 0;
  return list.address();
}
VDK_GUEST_FUNCTION(kCreateNamedAttachmentList, CreateNamedAttachmentList);

}  // namespace tavo::engine::objects
