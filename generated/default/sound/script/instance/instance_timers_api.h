// The timers of a script instance: records driving engine timers, and the instance's table of
// them by id.
#pragma once

#include <cstdint>

#include <vdk/guest/method.h>
#include <vdk/guest/pointer.h>

#include "sound/script/instance/instance_timers_records.h"
#include "sound/script/instance/script_instance_api.h"

namespace tavo::sound::script {

// The listener's operations: slot 0 ended, slot 2 fired (record, user word).
inline constexpr vdk::guest::Method<0, void(uint32_t listener)> kTimerListenerEnded;
inline constexpr vdk::guest::Method<2, void(uint32_t listener, uint32_t record, uint32_t user)>
    kTimerListenerFired;

// The engine timer's callback (the record is its context).
inline constexpr ScriptInstanceMethodEntry<kMethodTimerExpired,
                                           void(uint32_t timer, uint32_t record)>
    kTimerRecordExpired;

// ---- One record.
void TimerRecordDefaultConstruct(vdk::GuestPtr<TimerRecord> record);
bool TimerRecordIsActive(vdk::GuestPtr<TimerRecord> record);
// 1 when started; 0 for an active record or a null listener (nothing changes).
uint32_t TimerRecordStart(vdk::GuestPtr<TimerRecord> record, uint32_t interval, uint32_t spare,
                          uint32_t listener, uint32_t user_word, uint32_t repeating);
void TimerRecordExpired(uint32_t timer, uint32_t record);
void TimerRecordStop(vdk::GuestPtr<TimerRecord> record);
void TimerRecordPause(vdk::GuestPtr<TimerRecord> record);
void TimerRecordResume(vdk::GuestPtr<TimerRecord> record);

// ---- The table.
// Next id 1, an empty map (false when its head node cannot be allocated: the table stays empty
// and starts no timer).
bool ScriptTimerTableConstruct(vdk::GuestPtr<ScriptTimerTable> table);
// Every record erased (and stopped), the head node freed.
void ScriptTimerTableDestruct(vdk::GuestPtr<ScriptTimerTable> table);
// A repeating timer for the listener; its id. kNoScriptTimer when no record could be made.
uint32_t StartScriptTimer(vdk::GuestPtr<ScriptTimerTable> table, uint32_t interval,
                          uint32_t listener);
void CancelScriptTimer(vdk::GuestPtr<ScriptTimerTable> table, uint32_t id);
void PauseAllScriptTimers(vdk::GuestPtr<ScriptTimerTable> table);
void ResumeAllScriptTimers(vdk::GuestPtr<ScriptTimerTable> table);
void StopAllScriptTimers(vdk::GuestPtr<ScriptTimerTable> table);
bool AnyScriptTimerActive(vdk::GuestPtr<ScriptTimerTable> table);
// The record of a timer id, or 0.
uint32_t FindScriptTimer(vdk::GuestPtr<ScriptTimerTable> table, uint32_t id);

}  // namespace tavo::sound::script
