// The script monitor: the hook told when an entry run starts, when a script instance has been
// set up and when a script prints a text; the default monitor does nothing, and one global
// holder keeps the monitor in force. Callers tell it as
//   kMonitorRunStarting(ScriptMonitorHolderGet(GetScriptMonitorHolder()), cursor, tag);
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>
#include <vdk/guest/method.h>
#include <vdk/guest/pointer.h>
#include <vdkruntime/own_entries.h>

#include "sound/script/runs/monitor_records.h"

namespace tavo::sound::script {

// The monitor's methods (slot 3 has no caller).
inline constexpr vdk::guest::Method<0, uint32_t(uint32_t monitor, uint32_t flags)> kMonitorDelete;
inline constexpr vdk::guest::Method<1, void(uint32_t monitor, uint32_t cursor, uint32_t tag)>
    kMonitorRunStarting;
inline constexpr vdk::guest::Method<2, void(uint32_t monitor, uint32_t object)>
    kMonitorObjectRegistered;
inline constexpr vdk::guest::Method<4, void(uint32_t monitor, uint32_t cursor, uint32_t text)>
    kMonitorReportText;

// Own entries of kSoundScriptOperatorHandlers (index: function): 0 ScriptMonitorDelete,
// 1 DefaultScriptMonitorDelete, 2 to 5 the default monitor's slots 1 to 4, 7 the default
// monitor's exit-time step. (Entry 6 is the scratch arena's exit step.)
inline constexpr vdk::own::Block kMonitorEntries = vdk::own::kSoundScriptOperatorHandlers;
inline constexpr vdk::guest::Entry<kMonitorEntries.Address(0), uint32_t(uint32_t, uint32_t)>
    kScriptMonitorDelete;
inline constexpr vdk::guest::Entry<kMonitorEntries.Address(1), uint32_t(uint32_t, uint32_t)>
    kDefaultScriptMonitorDelete;
inline constexpr vdk::guest::Entry<kMonitorEntries.Address(2), void(uint32_t, uint32_t, uint32_t)>
    kDefaultMonitorRunStarting;
inline constexpr vdk::guest::Entry<kMonitorEntries.Address(3), void(uint32_t, uint32_t)>
    kDefaultMonitorObjectRegistered;
inline constexpr vdk::guest::Entry<kMonitorEntries.Address(4), void(uint32_t)>
    kDefaultMonitorUnused;
inline constexpr vdk::guest::Entry<kMonitorEntries.Address(5), void(uint32_t, uint32_t, uint32_t)>
    kDefaultMonitorReportText;
inline constexpr vdk::guest::Entry<kMonitorEntries.Address(7), void()>
    kDefaultScriptMonitorExitStep;

// The global holder, constructed on first use holding the default monitor.
vdk::GuestPtr<ScriptMonitorHolder> GetScriptMonitorHolder();
void ScriptMonitorHolderConstruct(vdk::GuestPtr<ScriptMonitorHolder> holder);
// Holds the monitor, or the default monitor when it is 0.
void ScriptMonitorHolderConstructWith(vdk::GuestPtr<ScriptMonitorHolder> holder, uint32_t monitor);
uint32_t ScriptMonitorHolderGet(vdk::GuestPtr<ScriptMonitorHolder> holder);
// Clears bit 0 of the global holder's guard word; the holder and its monitor are left alone.
void ScriptMonitorHolderAtExit();

// The base class: its table holds only the deleting destructor.
void ScriptMonitorConstruct(uint32_t monitor);
void ScriptMonitorDestruct(uint32_t monitor);
// Destructor, then kSoundFree when bit 0 of flags is set; returns the monitor.
uint32_t ScriptMonitorDelete(uint32_t monitor, uint32_t flags);
void ScriptMonitorFree(uint32_t monitor);

// The default monitor: every operation returns at once.
void DefaultScriptMonitorConstruct(uint32_t monitor);
void DefaultScriptMonitorDestruct(uint32_t monitor);
uint32_t DefaultScriptMonitorDelete(uint32_t monitor, uint32_t flags);
// The static default monitor, constructed on first use (its exit-time step registered then).
uint32_t GetDefaultScriptMonitor();

}  // namespace tavo::sound::script
