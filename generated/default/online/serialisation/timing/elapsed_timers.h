// Elapsed-time timers (serialisation_timer_records.h): a millisecond count on the framework clock
// that is started, paused, resumed and stopped. The steps are the pausable stopwatch's
// (pausable_stopwatch.h) on the timer's timing fields: a step the timer's state does not allow
// reports kSystemErrorWrongState for the calling thread and changes nothing. One owner thread
// drives a timer; no lock is taken.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "online/online_methods.h"

namespace tavo::online::serialisation {

inline constexpr vdk::own::Block kTimerMethods = MethodRun(48, MethodGroup::kTimeAndNumbers);

// Slot 0 of the timer's class: the deleting destructor (the class's table back; with bit 0 of
// flags the object goes back, category 3). Returns the timer.
inline constexpr vdk::guest::Entry<kTimerMethods.Address(0), uint32_t(uint32_t, uint32_t)>
    kElapsedTimerDeleteEntry;

// The timer's class table.
uint32_t ElapsedTimerTable();
// The constructor (also the rate ticker's timing record's): the class table, the unused word 0,
// start time = now, offset 0, accumulated 0, stopped (2). Returns the timer.
uint32_t ElapsedTimerInit(uint32_t timer);
uint32_t ElapsedTimerDelete(uint32_t timer, uint32_t flags);

// From stopped: accumulated 0, offset = now - start time, running; true. Otherwise false.
bool ElapsedTimerStart(uint32_t timer);
// From running: the running part folded into accumulated, stopped, and the total (accumulated)
// returned. Otherwise 0xFFFFFFFF.
uint32_t ElapsedTimerStop(uint32_t timer);
// As ElapsedTimerStop, but the timer is left paused (1).
uint32_t ElapsedTimerPause(uint32_t timer);
// From paused: offset = now - start time (the running part restarts at 0, accumulated kept),
// running; true. Otherwise false.
bool ElapsedTimerResume(uint32_t timer);
// accumulated, plus the running part while running.
uint32_t ElapsedTimerTotal(uint32_t timer);

}  // namespace tavo::online::serialisation
