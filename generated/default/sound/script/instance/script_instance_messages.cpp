// SoundScriptInstance: the message operation (events, start and stop, the running query, named
// runs, holds and timers).
#include <vdk/guest/guest.h>
#include <vdkruntime/heap/process_heap.h>
#include <vdkruntime/log_once.h>

#include "sound/framework/memory/sound_locks_api.h"
#include "sound/framework/memory/sound_memory_api.h"
#include "sound/framework/objects/sound_object_api.h"
#include "sound/framework/parameters/value_refs_api.h"
#include "sound/script/instance/entry_table_api.h"
#include "sound/script/instance/instance_timers_api.h"
#include "sound/script/cursor/result_writers_api.h"
#include "sound/script/compiled_script/script_header_api.h"
#include "sound/script/instance/script_instance_api.h"
#include "sound/script/runs/script_runs_api.h"
#include "sound/script/compiled_script/sound_script_api.h"

namespace tavo::sound::script {
namespace {

using vdk::GuestPtr;
using vdk::guest::At;
namespace fw = framework;

// The event that message 22 falls back on for each word of its block, when it has no entry.
struct EventFallback {
  uint32_t event;
  uint32_t word;
};
constexpr EventFallback kEvent22Fallback[] = {{6, 2}, {12, 1}, {18, 0}};
// Message 22's block: three words; a fallback's run may touch the words from its own on.
constexpr uint32_t kEvent22BlockSize = 12;

uint32_t Word(uint32_t address) {
  return At<vdk::be_u32>(address);
}

GuestPtr<ScriptEntryTable> EntriesOf(InstancePtr instance) {
  return GetInstanceRecord(instance).Field(&ScriptInstanceRecord::entries);
}

GuestPtr<ScriptTimerTable> TimersOf(InstancePtr instance) {
  return instance.Field(&SoundScriptInstance::timers);
}

// Runs the entry serving the event, when there is one; whether there was. A block on a run's
// stack is a record a script built. `size`: the block's bytes when the message says.
bool RaiseEvent(InstancePtr instance, uint32_t event, uint32_t block,
                uint32_t size = kEngineLocalsSize) {
  const uint32_t entry = GetScriptEntryForEvent(EntriesOf(instance), event);
  if (entry == 0) return false;
  const ScriptLocalsSource source =
      IsScriptStackAddress(block) ? ScriptLocalsSource::kScript : ScriptLocalsSource::kEngine;
  RunScriptEntry(instance.address(), GuestPtr<ScriptEntry>(entry), block, ScriptEventTag(event),
                 source, size);
  return true;
}

// A script may send any message number with its own stack as the data. Of those whose data names
// places to write or objects to call (the answers of 4 and 1000, the string of 5, the names of
// 1001 and 1007, the result place of 1004, the context of 32), none is taken from there.
bool TakesPlacesFromData(uint32_t message) {
  switch (message) {
    case kMessageIsRunning:
    case kMessageRunNamed:
    case kMessageStart:
    case kMessageHasEvent:
    case kMessageRunNamedSelf:
    case kMessageRunNamedOther:
    case kMessageStartTimer:
      return true;
    default:
      return false;
  }
}

bool InArea(uint32_t base, uint32_t size, uint32_t address) {
  return base != 0 && address >= base && address - base < size;
}

// A child word lies in the data area, which the script writes: no set of live sound objects
// can vouch for it. Beyond what any script-written object word must pass (a callable message
// slot), the object lies in the guest heap (sound objects come from kSoundAlloc) but in none of
// the areas a script writes or a stream fills (the data area, the data block, the run stacks),
// and its method table is program data (outside the heap). Anything else would be a call
// through a forged table.
bool ChildLooksLikeObject(InstancePtr instance, uint32_t child) {
  if (!fw::SoundObjectTakesMessages(child)) return false;
  const vdk::heap::GuestHeap* heap = vdk::heap::ProcessHeap();
  if (heap == nullptr || !heap->Contains(child) || heap->Contains(Word(child))) return false;
  const ScriptInstanceAreas areas = GetScriptInstanceAreas(instance);
  return !InArea(areas.data_area, areas.data_area_size, child) &&
         !InArea(areas.data, areas.data_size, child) && !IsScriptStackAddress(child);
}

// Running queries a thread may nest through child objects: a child word naming the instance
// itself (data area word 0 holds it while started) or two instances naming each other would
// otherwise ask round for ever.
constexpr uint32_t kMaxNestedChildQueries = 32;
thread_local uint32_t t_child_query_depth = 0;

struct ChildQueryLevel {
  ChildQueryLevel() { ++t_child_query_depth; }
  ~ChildQueryLevel() { --t_child_query_depth; }
  ChildQueryLevel(const ChildQueryLevel&) = delete;
  ChildQueryLevel& operator=(const ChildQueryLevel&) = delete;
};

// Mode 2: true when a child sound object answers true, else when a timer is active. Offsets
// whose pointer does not lie inside the data area are skipped, and so are words that are no
// sound object; past the nesting bound no child is asked.
void AnswerWhileChildren(InstancePtr instance, fw::ValueRefPtr answer) {
  fw::kSetValueRefBool(answer, 0);
  const ChildQueryLevel level;
  if (t_child_query_depth > kMaxNestedChildQueries) {
    VDK_LOG_WARN_ONCE(fw::SoundLog(),
                      "SoundScript: running queries nested {} deep through child objects; the "
                      "children are not asked",
                      kMaxNestedChildQueries);
    if (AnyScriptTimerActive(TimersOf(instance))) fw::kSetValueRefBool(answer, 1);
    return;
  }
  const SoundScriptPtr script(InstanceScript(instance));
  const uint32_t offsets = script->child_offsets;
  const uint32_t count =
      offsets != 0 ? static_cast<uint32_t>(script->header.child_offset_count) : 0;
  const uint32_t area = GetInstanceRecord(instance)->data_area;
  const uint32_t area_size = area != 0 ? static_cast<uint32_t>(script->header.data_area_size) : 0;
  for (uint32_t k = 0; k < count; ++k) {
    const uint32_t offset = At<vdk::be_u16>(offsets + 2 * k);
    if (offset > area_size || area_size - offset < 4) {
      VDK_LOG_WARN_ONCE(fw::SoundLog(),
                        "SoundScript: child offset {} lies outside the data area ({} bytes); "
                        "skipped",
                        offset, area_size);
      continue;
    }
    const uint32_t child = Word(area + offset);
    if (child == 0) continue;
    if (!ChildLooksLikeObject(instance, child)) {
      VDK_LOG_WARN_ONCE(fw::SoundLog(),
                        "SoundScript: child word {:08X} at data offset {} is no sound object; "
                        "skipped",
                        child, offset);
      continue;
    }
    fw::kSoundObjectMessageSlot(child, kMessageIsRunning, answer.address());
    if (fw::kGetValueRefBool(answer) == 1) return;
  }
  if (AnyScriptTimerActive(TimersOf(instance))) fw::kSetValueRefBool(answer, 1);
}

void AnswerRunning(InstancePtr instance, uint32_t reference) {
  const fw::ValueRefPtr answer(reference);
  if (instance->active == 0) {
    fw::kSetValueRefBool(answer, 0);
    return;
  }
  const uint32_t script = InstanceScript(instance);
  const uint32_t mode = script != 0 ? SoundScriptGetLifetimeMode(SoundScriptPtr(script)) : 0;
  switch (mode) {
    case kLifetimeByScript:
      if (!RaiseEvent(instance, kMessageIsRunning, reference, sizeof(fw::ValueRef))) {
        fw::kSetValueRefBool(answer, 1);
      }
      return;
    case kLifetimeAlways:
      fw::kSetValueRefBool(answer, 1);
      return;
    case kLifetimeWhileChildren:
      if (script != 0) AnswerWhileChildren(instance, answer);
      return;
    case kLifetimeUntilDone:
      fw::kSetValueRefBool(answer, instance->done == 0 ? 1 : 0);
      return;
    case kLifetimeNever:
      fw::kSetValueRefBool(answer, 0);
      return;
    default:
      return;  // modes 5 to 7 leave the answer alone
  }
}

// Messages whose data is a record the handler reads (or, for the running query, the reference
// it answers through): without one they do nothing.
bool ReadsRecord(uint32_t message) {
  switch (message) {
    case kMessageIsRunning:
    case kMessageRunNamed:
    case kMessageHasEvent:
    case kMessageRunNamedSelf:
    case kMessageRunNamedOther:
    case kMessageStartTimer:
    case kMessageCancelTimer:
      return true;
    default:
      return false;
  }
}

bool HasEventEntry(InstancePtr instance, uint32_t event) {
  return GetScriptEntryForEvent(EntriesOf(instance), event) != 0;
}

}  // namespace

uint32_t GetScriptEntryForEvent(GuestPtr<ScriptEntryTable> table, uint32_t event) {
  vdk::guest::Enter<"GetScriptEntryForEvent">();
  if (table->header == 0) return 0;
  const int32_t index = GetScriptEventEntry(GuestPtr<SoundScriptHeader>(table->header), event);
  if (index < 0 || static_cast<uint32_t>(index) >= ScriptEntryCount(table)) return 0;
  return table->entries + sizeof(ScriptEntry) * static_cast<uint32_t>(index);
}

bool RunScriptEntryByName(InstancePtr instance, uint32_t name, uint32_t argument_block,
                          ScriptLocalsSource source) {
  vdk::guest::Enter<"RunScriptEntryByName">();
  const GuestPtr<ScriptEntryTable> table = EntriesOf(instance);
  const uint32_t entry = kFindScriptEntryByNameSlot(table.address(), name);
  if (entry == 0) return false;
  RunScriptEntry(instance.address(), GuestPtr<ScriptEntry>(entry), argument_block, name, source);
  return true;
}

void HandleScriptInstanceMessage(uint32_t instance_address, uint32_t message, uint32_t data) {
  vdk::guest::Enter(kHandleScriptInstanceMessage);
  const InstancePtr instance(instance_address);
  if (data == 0 && ReadsRecord(message)) return;
  if (TakesPlacesFromData(message) && IsScriptStackAddress(data)) {
    VDK_LOG_WARN_ONCE(fw::SoundLog(),
                      "SoundScript: message {} with data on a script's stack; ignored", message);
    return;
  }
  switch (message) {
    case kMessageFinish:
      RaiseEvent(instance, message, data);
      instance->done = 1;
      return;
    case 1:
    case 6:
    case 12:
      RaiseEvent(instance, message, data);
      return;
    case kMessagePause:
      PauseAllScriptTimers(TimersOf(instance));
      RaiseEvent(instance, message, data);
      return;
    case kMessageResume:
      ResumeAllScriptTimers(TimersOf(instance));
      RaiseEvent(instance, message, data);
      return;
    case kMessageIsRunning:
      AnswerRunning(instance, data);
      return;
    case kMessageRunNamed: {
      ScriptInstanceLock lock{instance};
      const uint32_t string = Word(data);
      if (string != 0) RunScriptEntryByName(instance, Word(string), Word(data + 4));
      return;
    }
    case kMessageEvent22:
      if (RaiseEvent(instance, message, data, kEvent22BlockSize)) return;
      for (const EventFallback& fallback : kEvent22Fallback) {
        // Without a block (a script's message may carry none) the runs get no argument area,
        // not the words at addresses 0 to 8.
        const uint32_t word = data != 0 ? data + 4 * fallback.word : 0;
        RaiseEvent(instance, fallback.event, word, kEvent22BlockSize - 4 * fallback.word);
      }
      return;
    case kMessageStart: {
      ScriptInstanceLock lock{instance};
      StartScriptInstance(instance, data);
      RunScriptRunBlock(instance_address, instance->context, InstanceScriptHeader(instance));
      return;
    }
    case kMessageHasEvent: {
      const uint32_t event_place = Word(data);
      const uint32_t answer = Word(data + 4);
      if (event_place == 0 || answer == 0) return;
      fw::kSetValueRefBool(fw::ValueRefPtr(answer),
                           HasEventEntry(instance, Word(event_place)) ? 1 : 0);
      return;
    }
    case kMessageRunNamedSelf:
    case kMessageRunNamedOther:
      RunScriptEntryByName(instance, Word(data), Word(data + 4), ScriptLocalsSource::kScript);
      return;
    case kMessageHold:
    case kMessageRelease: {
      ScriptInstanceLock lock{instance};
      const uint32_t context = instance->context;
      if (context == 0) return;
      if (message == kMessageHold) {
        kHoldScriptHandle(context, instance_address);
      } else {
        kReleaseScriptHandle(context, instance_address);
      }
      return;
    }
    case kMessageStartTimer: {
      ScriptInstanceLock lock{instance};
      const uint32_t result = Word(data + 4);
      const uint32_t interval = Word(data + 8);
      const uint32_t listener = Word(data + 12);
      if (result == 0) return;
      At<vdk::be_u32>(result) =
          listener == 0 ? kNoScriptTimer : StartScriptTimer(TimersOf(instance), interval, listener);
      return;
    }
    case kMessageCancelTimer: {
      ScriptInstanceLock lock{instance};
      CancelScriptTimer(TimersOf(instance), Word(data));
      return;
    }
    case kMessageStop: {
      ScriptInstanceLock lock{instance};
      StopAllScriptTimers(TimersOf(instance));
      RunScriptStopBlock(instance_address, instance->context, InstanceScriptHeader(instance));
      return;
    }
    default:
      return;
  }
}
VDK_GUEST_FUNCTION(kHandleScriptInstanceMessage, HandleScriptInstanceMessage);

}  // namespace tavo::sound::script
