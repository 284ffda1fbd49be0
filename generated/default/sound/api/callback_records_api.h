// The pooled callback records of a voice's sound nodes.
#pragma once

#include <cstdint>

#include <vdk/guest/pointer.h>

#include "sound/api/game_voice_records.h"
#include "sound/api/play_records.h"

namespace tavo::sound::api {

// Stores the record's method table and clears its other six words.
vdk::GuestPtr<SoundCallbackRecord> SoundCallbackRecordConstruct(
    vdk::GuestPtr<SoundCallbackRecord> record);
// The pool's most recently returned record, else a new one from SoundAlloc (0 when there is no
// memory), reset through its slot 1.
vdk::GuestPtr<SoundCallbackRecord> AcquireSoundCallbackRecord();
void RetainSoundCallbackRecord(vdk::GuestPtr<SoundCallbackRecord> record);
// One reference less; at 0 the callback runs with the user data, then the record leaves its list
// for the pool.
void ReleaseSoundCallbackRecord(vdk::GuestPtr<SoundCallbackRecord> record);
void SetSoundCallbackRecord(vdk::GuestPtr<SoundCallbackRecord> record, uint32_t user_data,
                            uint32_t extra, uint32_t callback);
void UnlinkCallbackRecord(vdk::GuestPtr<SoundCallbackRecord> record);
// Links the record as the head's newest (off the head's previous link).
void LinkCallbackRecord(vdk::GuestPtr<SoundCallbackRecord> record,
                        vdk::GuestPtr<SoundCallbackRecord> head);
void ReturnCallbackRecordToPool(vdk::GuestPtr<SoundCallbackRecord> record);

// The voice's newest sound node (callback record) whose target (extra word) is the target, or 0.
vdk::GuestPtr<SoundCallbackRecord> FindVoiceNodeByTarget(vdk::GuestPtr<SoundInstanceVoice> voice,
                                                         uint32_t target);
// The voice's newest sound node whose play id (user data) is the id, or 0.
vdk::GuestPtr<SoundCallbackRecord> FindVoiceNodeById(vdk::GuestPtr<SoundInstanceVoice> voice,
                                                     uint32_t id);

}  // namespace tavo::sound::api
