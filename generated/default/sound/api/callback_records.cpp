// The callback records of a voice's sound nodes: pooled, counted, never freed.
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdkruntime/log_once.h>

#include "sound/api/sound_api.h"
#include "sound/framework/memory/sound_memory_api.h"

namespace tavo::sound::api {

using vdk::GuestPtr;
using Record = GuestPtr<SoundCallbackRecord>;

namespace {

// The record class's method table: slot 0 lets a reference go (a sound node's link holds the
// record as its shared key and releases it so), slot 1 resets a record taken from the pool.
uint32_t CallbackRecordTable() {
  *GuestPtr<vdk::be_u32>{kSoundCallbackRecordTable} = kSoundCallbackRecordRelease.kAddress;
  *GuestPtr<vdk::be_u32>{kSoundCallbackRecordTable + 4} = kSoundCallbackRecordReset.kAddress;
  return kSoundCallbackRecordTable;
}

inline constexpr vdk::guest::Method<1, void(Record record)> kResetRecord;

// A voice's sound nodes are walked at most this far (a list that loops ends there).
inline constexpr uint32_t kMostVoiceNodes = 1u << 16;

void ReportLongNodeList(uint32_t voice) {
  VDK_LOG_WARN_ONCE(framework::SoundLog(),
                    "the sound nodes of voice {:08X} run past {}; the walk stops there", voice,
                    kMostVoiceNodes);
}

}  // namespace

Record SoundCallbackRecordConstruct(Record record) {
  vdk::guest::Enter<"SoundCallbackRecordConstruct">();
  record->table = CallbackRecordTable();
  record->previous = 0;
  record->next = 0;
  record->references = 0;
  record->user_data = 0;
  record->extra = 0;
  record->callback = 0;
  return record;
}

// A record taken from the pool holds the one reference of its taker and nothing else.
void SoundCallbackRecordReset(uint32_t address) {
  vdk::guest::Enter(kSoundCallbackRecordReset);
  const Record record{address};
  record->references = 1;
  record->user_data = 0;
  record->extra = 0;
  record->callback = 0;
}
VDK_GUEST_FUNCTION(kSoundCallbackRecordReset, SoundCallbackRecordReset);

Record AcquireSoundCallbackRecord() {
  vdk::guest::Enter<"AcquireSoundCallbackRecord">();
  Record record{kSoundCallbackRecordPool->previous};
  if (record.address() != 0) {
    UnlinkCallbackRecord(record);
  } else {
    record = Record{framework::kSoundAlloc(sizeof(SoundCallbackRecord))};
    if (record.address() == 0) return record;
    SoundCallbackRecordConstruct(record);
  }
  kResetRecord(record);
  return record;
}

void RetainSoundCallbackRecord(Record record) {
  vdk::guest::Enter<"RetainSoundCallbackRecord">();
  record->references = record->references + 1;
}

void ReleaseSoundCallbackRecord(Record record) {
  vdk::guest::Enter(kSoundCallbackRecordRelease);
  record->references = record->references - 1;
  if (record->references != 0) return;
  const uint32_t callback = record->callback;
  if (callback != 0) vdk::guest::Call<void(uint32_t)>(callback, uint32_t{record->user_data});
  UnlinkCallbackRecord(record);
  ReturnCallbackRecordToPool(record);
}

VDK_GUEST_FUNCTION(kSoundCallbackRecordRelease, ReleaseSoundCallbackRecord);

void SetSoundCallbackRecord(Record record, uint32_t user_data, uint32_t extra, uint32_t callback) {
  vdk::guest::Enter<"SetSoundCallbackRecord">();
  record->user_data = user_data;
  record->extra = extra;
  record->callback = callback;
}

void UnlinkCallbackRecord(Record record) {
  vdk::guest::Enter<"UnlinkCallbackRecord">();
  const Record next{record->next};
  const Record previous{record->previous};
  if (next.address() != 0) next->previous = previous.address();
  if (previous.address() != 0) previous->next = next.address();
  record->previous = 0;
  record->next = 0;
}

void LinkCallbackRecord(Record record, Record head) {
  vdk::guest::Enter<"LinkCallbackRecord">();
  record->next = head.address();
  record->previous = head->previous;
  const Record newest{head->previous};
  if (newest.address() != 0) newest->next = record.address();
  head->previous = record.address();
}

void ReturnCallbackRecordToPool(Record record) {
  vdk::guest::Enter<"ReturnCallbackRecordToPool">();
  LinkCallbackRecord(record, kSoundCallbackRecordPool);
}

namespace {

// The voice's newest node whose word (extra or user data) holds the value, or 0.
Record FindVoiceNode(GuestPtr<SoundInstanceVoice> voice, vdk::be_u32 SoundCallbackRecord::*word,
                     uint32_t value) {
  const uint32_t head = voice.Field(&SoundInstanceVoice::callbacks).address();
  Record node{voice->callbacks.previous};
  for (uint32_t walked = 0; node.address() != 0 && node.address() != head; ++walked) {
    if (walked == kMostVoiceNodes) {
      ReportLongNodeList(voice.address());
      break;
    }
    if ((*node).*word == value) return node;
    node = Record{node->previous};
  }
  return Record{0};
}

}  // namespace

GuestPtr<SoundCallbackRecord> FindVoiceNodeByTarget(GuestPtr<SoundInstanceVoice> voice,
                                                    uint32_t target) {
  vdk::guest::Enter<"FindVoiceNodeByTarget">();
  return FindVoiceNode(voice, &SoundCallbackRecord::extra, target);
}

GuestPtr<SoundCallbackRecord> FindVoiceNodeById(GuestPtr<SoundInstanceVoice> voice, uint32_t id) {
  vdk::guest::Enter<"FindVoiceNodeById">();
  return FindVoiceNode(voice, &SoundCallbackRecord::user_data, id);
}

}  // namespace tavo::sound::api
