// The script monitor: the base class (a table holding only its deleting destructor), the default
// monitor whose operations do nothing, its static instance, and the global holder of the
// monitor in force.
#include <vdk/guest/guest.h>
#include <vdkruntime/crt/exit.h>

#include "sound/framework/memory/sound_memory_api.h"
#include "sound/script/runs/monitor_api.h"

namespace tavo::sound::script {

namespace {

using vdk::guest::At;

// The two method tables, in placed guest data; written before an object is given one.
uint32_t MonitorTable() {
  // Only slot 0 is filled although the table has room for five, so an object that carries this
  // table may be called through its deleting destructor alone.
  At<vdk::be_u32>(kScriptMonitorTable) = kScriptMonitorDelete.kAddress;
  return kScriptMonitorTable;
}

// The slots are written again on each call, always with the same addresses, so no flag is needed
// to tell whether the table is ready.
uint32_t DefaultMonitorTable() {
  // The order is the calling contract: each position must match the slot index of the kMonitor
  // methods in the header, for example report text at index 4.
  const uint32_t slots[kScriptMonitorSlots] = {
      kDefaultScriptMonitorDelete.kAddress, kDefaultMonitorRunStarting.kAddress,
      kDefaultMonitorObjectRegistered.kAddress, kDefaultMonitorUnused.kAddress,
      kDefaultMonitorReportText.kAddress};
  for (uint32_t i = 0; i < kScriptMonitorSlots; ++i) {
    // Slots are 4 bytes apart, so the last one, i = 4, lands at +16 of the 20-byte table.
    At<vdk::be_u32>(kDefaultScriptMonitorTable + 4 * i) = slots[i];
  }
  return kDefaultScriptMonitorTable;
}

// The empty operations let a caller tell the monitor in force without first asking whether a real
// one is installed.
void DefaultMonitorRunStarting(uint32_t /*monitor*/, uint32_t /*cursor*/, uint32_t /*tag*/) {
  vdk::guest::Enter(kDefaultMonitorRunStarting);
}
VDK_GUEST_FUNCTION(kDefaultMonitorRunStarting, DefaultMonitorRunStarting);

void DefaultMonitorObjectRegistered(uint32_t /*monitor*/, uint32_t /*object*/) {
  vdk::guest::Enter(kDefaultMonitorObjectRegistered);
}
VDK_GUEST_FUNCTION(kDefaultMonitorObjectRegistered, DefaultMonitorObjectRegistered);

void DefaultMonitorUnused(uint32_t /*monitor*/) {
  vdk::guest::Enter(kDefaultMonitorUnused);
}
VDK_GUEST_FUNCTION(kDefaultMonitorUnused, DefaultMonitorUnused);

void DefaultMonitorReportText(uint32_t /*monitor*/, uint32_t /*cursor*/, uint32_t /*text*/) {
  vdk::guest::Enter(kDefaultMonitorReportText);
}
VDK_GUEST_FUNCTION(kDefaultMonitorReportText, DefaultMonitorReportText);

// A deleting destructor: the class's destructor steps, then the memory freed when bit 0 of the
// flags is set; the monitor is returned.
uint32_t DeleteAfter(void (*destruct)(uint32_t), uint32_t monitor, uint32_t flags) {
  // The destructor must come before the free because it still writes the table word inside the
  // monitor.
  destruct(monitor);
  // Flags of 1 or 3 free the memory, 0 or 2 leave it. After a free the returned address is only a
  // value and must not be read through.
  if ((flags & 1u) != 0) ScriptMonitorFree(monitor);
  return monitor;
}

void DefaultScriptMonitorExitStep() {
  vdk::guest::Enter(kDefaultScriptMonitorExitStep);
  // Destructs without freeing, since the instance lies in placed globals and was not allocated.
  DefaultScriptMonitorDestruct(kDefaultScriptMonitor.address());
}
VDK_GUEST_FUNCTION(kDefaultScriptMonitorExitStep, DefaultScriptMonitorExitStep);

}  // namespace

// ---- ScriptMonitor

void ScriptMonitorConstruct(uint32_t monitor) {
  vdk::guest::Enter<"ScriptMonitorConstruct">();
  At<ScriptMonitor>(monitor).table = MonitorTable();
}

void ScriptMonitorDestruct(uint32_t monitor) {
  vdk::guest::Enter<"ScriptMonitorDestruct">();
  // Puts the base table back, so a derived monitor ends its life as a base object.
  At<ScriptMonitor>(monitor).table = MonitorTable();
}

uint32_t ScriptMonitorDelete(uint32_t monitor, uint32_t flags) {
  vdk::guest::Enter(kScriptMonitorDelete);
  return DeleteAfter(ScriptMonitorDestruct, monitor, flags);
}
VDK_GUEST_FUNCTION(kScriptMonitorDelete, ScriptMonitorDelete);

void ScriptMonitorFree(uint32_t monitor) {
  vdk::guest::Enter<"ScriptMonitorFree">();
  framework::kSoundFree(monitor);
}

// ---- DefaultScriptMonitor

void DefaultScriptMonitorConstruct(uint32_t monitor) {
  vdk::guest::Enter<"DefaultScriptMonitorConstruct">();
  // The base constructor is not called: the table word is the whole object, and this store would
  // replace what it wrote.
  At<ScriptMonitor>(monitor).table = DefaultMonitorTable();
}

void DefaultScriptMonitorDestruct(uint32_t monitor) {
  vdk::guest::Enter<"DefaultScriptMonitorDestruct">();
  At<ScriptMonitor>(monitor).table = DefaultMonitorTable();
  // Runs last, as base steps do after derived ones, and leaves the base table in the object.
  ScriptMonitorDestruct(monitor);
}

uint32_t DefaultScriptMonitorDelete(uint32_t monitor, uint32_t flags) {
  vdk::guest::Enter(kDefaultScriptMonitorDelete);
  return DeleteAfter(DefaultScriptMonitorDestruct, monitor, flags);
}
VDK_GUEST_FUNCTION(kDefaultScriptMonitorDelete, DefaultScriptMonitorDelete);

uint32_t GetDefaultScriptMonitor() {
  vdk::guest::Enter<"GetDefaultScriptMonitor">();
  const uint32_t guard = *kDefaultScriptMonitorGuard;
  // Bit 0 alone decides. On the first call a guard of 0 becomes 1 and the monitor is constructed;
  // the next call sees the bit and goes straight to the address.
  if ((guard & 1u) == 0) {
    *kDefaultScriptMonitorGuard = guard + 1;
    DefaultScriptMonitorConstruct(kDefaultScriptMonitor.address());
    // Registered inside the guarded branch, so later calls do not add the exit step again.
    vdk::crt::Atexit(kDefaultScriptMonitorExitStep.kAddress);
  }
  return kDefaultScriptMonitor.address();
}

// ---- ScriptMonitorHolder

vdk::GuestPtr<ScriptMonitorHolder> GetScriptMonitorHolder() {
  vdk::guest::Enter<"GetScriptMonitorHolder">();
  const uint32_t guard = *kScriptMonitorHolderGuard;
  // The same guard scheme as for the default monitor, but no exit step is registered here.
  if ((guard & 1u) == 0) {
    *kScriptMonitorHolderGuard = guard + 1;
    // This also constructs the default monitor if nothing has asked for it yet.
    ScriptMonitorHolderConstruct(kScriptMonitorHolder);
  }
  return kScriptMonitorHolder;
}

void ScriptMonitorHolderConstruct(vdk::GuestPtr<ScriptMonitorHolder> holder) {
  vdk::guest::Enter<"ScriptMonitorHolderConstruct">();
  holder->monitor = GetDefaultScriptMonitor();
}

void ScriptMonitorHolderConstructWith(vdk::GuestPtr<ScriptMonitorHolder> holder, uint32_t monitor) {
  vdk::guest::Enter<"ScriptMonitorHolderConstructWith">();
  // Replacing 0 keeps the rule that a constructed holder has a monitor, which callers rely on when
  // they call its methods untested. The default monitor is not touched when another one is given.
  holder->monitor = monitor != 0 ? monitor : GetDefaultScriptMonitor();
}

uint32_t ScriptMonitorHolderGet(vdk::GuestPtr<ScriptMonitorHolder> holder) {
  vdk::guest::Enter<"ScriptMonitorHolderGet">();
  // The holder does not own what it returns; no holder function deletes a monitor.
  return holder->monitor;
}

// With the bit cleared (1 becomes 0), the next GetScriptMonitorHolder constructs the holder again,
// which puts the default monitor back in force in place of any other.
void ScriptMonitorHolderAtExit() {
  vdk::guest::Enter<"ScriptMonitorHolderAtExit">();
  *kScriptMonitorHolderGuard = *kScriptMonitorHolderGuard & ~uint32_t{1};
}

}  // namespace tavo::sound::script
