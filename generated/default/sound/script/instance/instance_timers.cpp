// The timers of a script instance: records driving engine timers, and the instance's table of
// them by id.
#include <vdk/guest/guest.h>

#include "sound/framework/memory/sound_memory_api.h"
#include "sound/framework/tree/sound_tree_api.h"
#include "sound/playback/output/output_services_api.h"
#include "sound/playback/output/sound_timers_api.h"
#include "sound/script/instance/instance_timers_api.h"

namespace tavo::sound::script {
namespace {

using vdk::GuestPtr;
using vdk::guest::At;
namespace fw = framework;
namespace pb = playback;

// The spare word a resumed timer passes to the timer service (which ignores it).
constexpr uint32_t kResumeSpareWord = 10;

// Runs a script instance's timers: each is a record in a tree ordered by id, and the record's
// address is what the engine timer hands back on expiry. A record must therefore be started where
// it will stay, inside its tree node. The listener field marks a record as active and the engine
// timer field tells whether it is running, so a paused record has the first without the second.
// Start, expiry, pause, resume and stop move a record between these states, and the table
// functions apply them to one id or to the whole tree.
void StopElement(uint32_t element) {
  TimerRecordStop(GuestPtr<TimerRecord>(element + 4));
}

// StopElement is part of the descriptor because CancelScriptTimer and ScriptTimerTableDestruct do
// not stop records themselves; they rely on the tree running it on the elements it removes.
constexpr fw::SoundTreeDescriptor kTimerMap{fw::SoundTreeKeyKind::kUnsigned32, kTimerNodeSize,
                                            nullptr, StopElement};

// The id is the tree key and takes 4 bytes, which is why element addresses are turned into record
// addresses by adding 4 throughout.
struct TimerElement {
  vdk::be_u32 id;
  TimerRecord record;
};
VDK_RECORD_SIZE(TimerElement, kTimerNodeSize - fw::kSoundTreeKeyOffset);

GuestPtr<fw::SoundTree> Map(GuestPtr<ScriptTimerTable> table) {
  return table.Field(&ScriptTimerTable::timers);
}

GuestPtr<TimerElement> ElementOf(uint32_t node) {
  return GuestPtr<TimerElement>(fw::SoundTreeElement(node));
}

// Calls the operation on every record in increasing id order. The next record is looked up by
// id after each call, so an operation whose listener cancels timers does not leave the walk on a
// freed node.
template <typename Operation>
void ForEachRecord(GuestPtr<ScriptTimerTable> table, Operation operation) {
  const GuestPtr<fw::SoundTree> map = Map(table);
  if (map->head == 0) return;
  vdk::guest::StackLocal<vdk::be_u32> key;
  uint32_t node = fw::SoundTreeBegin(map);
  // The step limit ends the walk even if the operation keeps adding records with higher ids
  // without the count keeping pace.
  for (uint32_t steps = 0; node != fw::SoundTreeEnd(map) && steps <= map->count; ++steps) {
    // Read before the operation, which may free this node; the next node is then the first with a
    // greater id, whether or not this one still exists.
    const uint32_t id = ElementOf(node)->id;
    operation(GuestPtr<TimerRecord>(fw::SoundTreeElement(node) + 4));
    *key = id;
    node = fw::SoundTreeUpperBound(map, kTimerMap, key.address());
  }
}

}  // namespace

void TimerRecordDefaultConstruct(GuestPtr<TimerRecord> record) {
  vdk::guest::Enter<"TimerRecordDefaultConstruct">();
  record->user_word = 0;
  record->engine_timer = 0;
  record->repeating = 1;
  record->interval = 0;
  record->start_tick = 0;
  record->listener = 0;
}

bool TimerRecordIsActive(GuestPtr<TimerRecord> record) {
  vdk::guest::Enter<"TimerRecordIsActive">();
  return record->listener != 0;
}

uint32_t TimerRecordStart(GuestPtr<TimerRecord> record, uint32_t interval, uint32_t spare,
                          uint32_t listener, uint32_t user_word, uint32_t repeating) {
  vdk::guest::Enter<"TimerRecordStart">();
  // An active record is refused, paused ones included, so a running engine timer is not
  // overwritten and lost. A zero listener is refused because it would mark the record inactive.
  if (record->listener != 0 || listener == 0) return 0;
  record->user_word = user_word;
  // The listener is in place before the engine timer exists, since an expiry that finds none is
  // dropped.
  record->listener = listener;
  record->repeating = static_cast<uint8_t>(repeating);
  record->interval = interval;
  record->start_tick = pb::kSoundGetTickCount();
  record->engine_timer =
      pb::kSoundTimerCreate(interval, spare, kTimerRecordExpired.kAddress, record.address());
  return 1;
}

void TimerRecordExpired(uint32_t timer, uint32_t record_address) {
  vdk::guest::Enter(kTimerRecordExpired);
  (void)timer;
  const GuestPtr<TimerRecord> record(record_address);
  // Both words are copied out first because the listener may stop the record or remove it from the
  // table during its call; nothing below reads the record after the listener has fired.
  const uint32_t listener = record->listener;
  const uint32_t user = record->user_word;
  if (listener == 0) return;
  if (record->repeating != 0) {
    kTimerListenerFired(listener, record_address, user);
    return;
  }
  // One-shot: inactive before the listener hears of it, so it may start the record again.
  const uint32_t engine_timer = record->engine_timer;
  record->engine_timer = 0;
  record->listener = 0;
  pb::kSoundTimerDestroy(GuestPtr<pb::SoundTimer>(engine_timer));
  kTimerListenerFired(listener, record_address, user);
  // Sent to the copied listener even if it has started the record again in the call above.
  kTimerListenerEnded(listener);
}
VDK_GUEST_FUNCTION(kTimerRecordExpired, TimerRecordExpired);

void TimerRecordStop(GuestPtr<TimerRecord> record) {
  vdk::guest::Enter<"TimerRecordStop">();
  const uint32_t listener = record->listener;
  // A record already stopped returns here, so cancelling it later does not report its end a second
  // time.
  if (listener == 0) return;
  if (const uint32_t engine_timer = record->engine_timer) {
    record->engine_timer = 0;
    pb::kSoundTimerDestroy(GuestPtr<pb::SoundTimer>(engine_timer));
  }
  // The listener field is still set during this call, so TimerRecordStart refuses the record until
  // the stop has finished.
  kTimerListenerEnded(listener);
  record->listener = 0;
}

void TimerRecordPause(GuestPtr<TimerRecord> record) {
  vdk::guest::Enter<"TimerRecordPause">();
  if (record->listener == 0 || record->engine_timer == 0) return;
  // Only a one-shot keeps its progress. A repeating record resumes with its full interval, however
  // far it had run.
  if (record->repeating == 0) {
    const uint32_t now = pb::kSoundGetTickCount();
    // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 gives
    // 32.
    const uint32_t elapsed = now - record->start_tick;
    const uint32_t interval = record->interval;
    // The stored interval becomes the time left: 1000 with 300 elapsed leaves 700. An overdue
    // timer gets 1, so it still expires soon after resuming instead of being given 0.
    record->interval = interval > elapsed ? interval - elapsed : 1;
    record->start_tick = now;
  }
  const uint32_t engine_timer = record->engine_timer;
  record->engine_timer = 0;
  pb::kSoundTimerDestroy(GuestPtr<pb::SoundTimer>(engine_timer));
}

void TimerRecordResume(GuestPtr<TimerRecord> record) {
  vdk::guest::Enter<"TimerRecordResume">();
  if (record->listener == 0 || record->engine_timer != 0) return;
  // A fresh start tick keeps the paused time out of the next elapsed value, which is measured
  // against the shortened interval.
  record->start_tick = pb::kSoundGetTickCount();
  record->engine_timer = pb::kSoundTimerCreate(record->interval, kResumeSpareWord,
                                               kTimerRecordExpired.kAddress, record.address());
}

bool ScriptTimerTableConstruct(GuestPtr<ScriptTimerTable> table) {
  vdk::guest::Enter<"ScriptTimerTableConstruct">();
  table->next_id = 1;
  return fw::SoundTreeConstruct(Map(table), kTimerMap, false);
}

void ScriptTimerTableDestruct(GuestPtr<ScriptTimerTable> table) {
  vdk::guest::Enter<"ScriptTimerTableDestruct">();
  // A tree without a head has nothing to destroy, so a table whose map was not set up can be
  // passed here.
  if (Map(table)->head == 0) return;
  fw::SoundTreeDestroy(Map(table), kTimerMap);
}

uint32_t StartScriptTimer(GuestPtr<ScriptTimerTable> table, uint32_t interval, uint32_t listener) {
  vdk::guest::Enter<"StartScriptTimer">();
  const GuestPtr<fw::SoundTree> map = Map(table);
  const uint32_t id = table->next_id;
  vdk::guest::StackLocal<TimerElement> element;
  element->id = id;
  TimerRecordDefaultConstruct(GuestPtr<TimerRecord>(element.address() + 4));
  // The record goes in inactive and is started only in its node. Starting the stack copy would
  // give the engine timer an address that dies with this call.
  const fw::SoundTreeInsertResult inserted = fw::SoundTreeInsert(map, kTimerMap, element.address());
  if (inserted.node == fw::SoundTreeEnd(map) || inserted.node == 0) return kNoScriptTimer;
  // Table timers always repeat and carry user word 0. The start result is not looked at, so with a
  // zero listener the id is still returned and its record stays inactive.
  TimerRecordStart(GuestPtr<TimerRecord>(fw::SoundTreeElement(inserted.node) + 4), interval,
                   interval, listener, 0, 1);
  // The last node has the highest id, so the next id is one above it. After ids 1 to 3 it is 4,
  // and cancelling 3 does not lower it, because only a start changes it.
  const uint32_t last = fw::SoundTreePrevious(fw::SoundTreeEnd(map));
  table->next_id = static_cast<uint32_t>(ElementOf(last)->id) + 1;
  return id;
}

void CancelScriptTimer(GuestPtr<ScriptTimerTable> table, uint32_t id) {
  vdk::guest::Enter<"CancelScriptTimer">();
  if (Map(table)->head == 0) return;
  vdk::guest::StackLocal<vdk::be_u32> key;
  *key = id;
  fw::SoundTreeEraseKey(Map(table), kTimerMap, key.address());
}

void PauseAllScriptTimers(GuestPtr<ScriptTimerTable> table) {
  vdk::guest::Enter<"PauseAllScriptTimers">();
  ForEachRecord(table, TimerRecordPause);
}

void ResumeAllScriptTimers(GuestPtr<ScriptTimerTable> table) {
  vdk::guest::Enter<"ResumeAllScriptTimers">();
  ForEachRecord(table, TimerRecordResume);
}

// Stopped records stay in the table under their ids; only cancelling or destructing removes them.
void StopAllScriptTimers(GuestPtr<ScriptTimerTable> table) {
  vdk::guest::Enter<"StopAllScriptTimers">();
  ForEachRecord(table, TimerRecordStop);
}

bool AnyScriptTimerActive(GuestPtr<ScriptTimerTable> table) {
  vdk::guest::Enter<"AnyScriptTimerActive">();
  bool any = false;
  ForEachRecord(table, [&any](GuestPtr<TimerRecord> record) {
    // A paused record still has its listener and so counts as active.
    if (record->listener != 0) any = true;
  });
  return any;
}

// The address returned is the record's, not the element's, and holds only until that timer is
// cancelled or the table is destructed.
uint32_t FindScriptTimer(GuestPtr<ScriptTimerTable> table, uint32_t id) {
  const GuestPtr<fw::SoundTree> map = Map(table);
  if (map->head == 0) return 0;
  vdk::guest::StackLocal<vdk::be_u32> key;
  *key = id;
  const uint32_t node = fw::SoundTreeFind(map, kTimerMap, key.address());
  return node == fw::SoundTreeEnd(map) ? 0 : fw::SoundTreeElement(node) + 4;
}

}  // namespace tavo::sound::script
