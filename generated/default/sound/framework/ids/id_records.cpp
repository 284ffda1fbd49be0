// SoundIdRecord initialisers: the full set-up (the shared null record at start-up) and the reset
// that marks a pool record free.
#include <vdk/guest/guest.h>

#include "sound/framework/ids/id_records_api.h"
#include "sound/framework/ids/id_refs_api.h"
#include "sound/framework/ids/sound_ids_api.h"

namespace tavo::sound::framework {

using vdk::GuestPtr;

// Fills SoundRef records in place and allocates nothing. Construct stores the caller's values,
// Reset marks a pool record free, and the start-up initialiser uses Construct to build the shared
// null record.
GuestPtr<SoundRef> SoundIdRecordConstruct(GuestPtr<SoundRef> record, GuestPtr<SoundId> id,
                                          uint32_t object, int32_t count) {
  vdk::guest::Enter(kSoundIdRecordConstruct);
  record->count = count;
  kSoundIdCopy(record.Field(&SoundRef::id), id);
  record->object = object;
  return record;
}
VDK_GUEST_FUNCTION(kSoundIdRecordConstruct, SoundIdRecordConstruct);

void SoundIdRecordReset(GuestPtr<SoundRef> record) {
  vdk::guest::Enter(kSoundIdRecordReset);
  // The count alone tells a free record from the null record: both have the invalid id and object
  // 0, but the null record's count is 0 and a free one's is -1.
  record->count = kSoundRefFreeCount;
  record->id.high = static_cast<uint32_t>(kSoundInvalidId->high);
  record->id.low = static_cast<uint32_t>(kSoundInvalidId->low);
  record->object = 0;
}
VDK_GUEST_FUNCTION(kSoundIdRecordReset, SoundIdRecordReset);

uint32_t SoundIdRefDeleteC(uint32_t block, uint32_t flags) {
  vdk::guest::Enter(kSoundIdRefDeleteC);
  return SoundIdRefDeleteBlock(block, flags);
}
VDK_GUEST_FUNCTION(kSoundIdRefDeleteC, SoundIdRefDeleteC);

void SoundNullIdRecordInit() {
  vdk::guest::Enter(kSoundNullIdRecordInit);
  // The invalid id is read from guest memory here, so it must already hold its value when this
  // runs.
  kSoundIdRecordConstruct(kSoundNullIdRecord, kSoundInvalidId, 0, 0);
}
VDK_GUEST_FUNCTION(kSoundNullIdRecordInit, SoundNullIdRecordInit);

}  // namespace tavo::sound::framework
