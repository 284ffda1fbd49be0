// SoundScriptInstance: construction, destruction, start, the handler lookup, the set-up from
// the script and the locked entry runs.
#include <vdk/guest/guest.h>

#include "sound/framework/descriptors/object_descriptors_api.h"
#include "sound/framework/memory/sound_locks_api.h"
#include "sound/framework/memory/sound_memory_api.h"
#include "sound/framework/objects/sound_object_api.h"
#include "sound/script/instance/entry_table_api.h"
#include "sound/script/instructions/handler_table_api.h"
#include "sound/script/instance/instance_timers_api.h"
#include "sound/script/runs/monitor_api.h"
#include "sound/script/compiled_script/script_header_api.h"
#include "sound/script/instance/script_instance_api.h"
#include "sound/script/runs/script_runs_api.h"
#include "sound/script/compiled_script/sound_script_api.h"

namespace tavo::sound::script {
namespace {

using vdk::GuestPtr;
using vdk::guest::At;
namespace fw = framework;

// The four addresses are in slot order: callers dispatch by index (slot 2 through
// kSelectHandlerLookupSlot, slot 3 through kRunScriptExtraBlockSlot), so reordering them sends
// calls to the wrong method. The table is one fixed guest place shared by the instances; each
// construction writes the same values again.
void WriteInstanceTable() {
  const uint32_t slots[kScriptInstanceTableSlots] = {
      kSoundScriptInstanceDelete.kAddress, kHandleScriptInstanceMessage.kAddress,
      kSelectHandlerLookup.kAddress, kRunScriptExtraBlock.kAddress};
  for (uint32_t i = 0; i < kScriptInstanceTableSlots; ++i) {
    At<vdk::be_u32>(kScriptInstanceTable + 4 * i) = slots[i];
  }
}

}  // namespace

void SoundScriptInstanceConstruct(InstancePtr instance, uint32_t script) {
  vdk::guest::Enter<"SoundScriptInstanceConstruct">();
  fw::kSoundObjectConstruct(instance.address(), script, fw::kGetClassInfoWithMessages1004());
  WriteInstanceTable();
  instance->base.table = kScriptInstanceTable;
  ScriptTimerTableConstruct(instance.Field(&SoundScriptInstance::timers));
  fw::SoundLockHolderCreate(instance.Field(&SoundScriptInstance::lock));
  const GuestPtr<ScriptInstanceRecord> record = GetInstanceRecord(instance);
  // Cleared before the early returns below, so that destroying an instance without a script, or
  // with a failed set-up, finds no data area to free.
  record->data_area = 0;
  record->block_table = 0;
  ScriptEntryTableConstruct(record.Field(&ScriptInstanceRecord::entries));
  instance->handler_lookup = kDefaultHandlerLookup.kAddress;
  instance->active = 0;
  instance->held_handles = 0;
  instance->done = 0;
  instance->context = 0;
  // Without a script the instance is complete but inactive, and the destructor then skips the stop
  // block.
  if (script == 0) return;
  const SoundScriptPtr owner(script);
  const uint32_t ok = InitScriptInstance(record, owner.Field(&SoundScript::header),
                                         SoundScriptGetData(owner), instance.address());
  // A failed set-up leaves active at 0, so running queries are answered false and the monitor is
  // not told of the instance.
  if (ok == 0) return;
  instance->active = 1;
  kMonitorObjectRegistered(ScriptMonitorHolderGet(GetScriptMonitorHolder()), instance.address());
}

// The stop block comes first because it may still need the data area, entries, lock and timers.
// After it the parts go in reverse order of construction, the sound object base last.
void SoundScriptInstanceDestruct(InstancePtr instance) {
  vdk::guest::Enter<"SoundScriptInstanceDestruct">();
  instance->base.table = kScriptInstanceTable;
  // The owner is tested as well because the header handed to the stop block is taken from it.
  if (instance->active != 0 && instance->base.owner != 0) {
    RunScriptStopBlock(instance.address(), instance->context, InstanceScriptHeader(instance));
  }
  const GuestPtr<ScriptInstanceRecord> record = GetInstanceRecord(instance);
  if (record->data_area != 0) fw::kSoundFree(record->data_area);
  record->data_area = 0;
  ScriptEntryTableDestruct(record.Field(&ScriptInstanceRecord::entries));
  fw::SoundLockHolderFree(instance.Field(&SoundScriptInstance::lock));
  ScriptTimerTableDestruct(instance.Field(&SoundScriptInstance::timers));
  fw::kSoundObjectDestructBase(instance.address());
}

// Bit 0 of flags decides whether the memory goes too: 1 destroys and frees, 0 or 2 destroys in
// place. The returned address is just a value once the memory is freed.
uint32_t SoundScriptInstanceDelete(uint32_t instance, uint32_t flags) {
  vdk::guest::Enter(kSoundScriptInstanceDelete);
  SoundScriptInstanceDestruct(InstancePtr(instance));
  if ((flags & 1) != 0) fw::kSoundFree(instance);
  return instance;
}
VDK_GUEST_FUNCTION(kSoundScriptInstanceDelete, SoundScriptInstanceDelete);

// Takes no lock itself; message 32 holds the instance's lock around this call and the run block
// after it. The fields are set first, so the start block already finds an active instance with its
// context. Clearing done lets an instance ended by message 0 count as running again in the
// until-done mode.
bool StartScriptInstance(InstancePtr instance, uint32_t context) {
  vdk::guest::Enter<"StartScriptInstance">();
  instance->context = context;
  instance->active = 1;
  instance->done = 0;
  return RunScriptStartBlock(instance.address(), context, InstanceScriptHeader(instance));
}

void SelectHandlerLookup(uint32_t instance, uint32_t extended) {
  vdk::guest::Enter(kSelectHandlerLookup);
  // Only the low byte counts: 0x100 selects the default lookup, 0x101 the extended one.
  InstancePtr(instance)->handler_lookup =
      (extended & 0xFF) != 0 ? kExtendedHandlerLookup.kAddress : kDefaultHandlerLookup.kAddress;
}
VDK_GUEST_FUNCTION(kSelectHandlerLookup, SelectHandlerLookup);

GuestPtr<ScriptInstanceRecord> GetInstanceRecord(InstancePtr instance) {
  vdk::guest::Enter<"GetInstanceRecord">();
  return instance.Field(&SoundScriptInstance::record);
}

uint32_t InstanceScript(InstancePtr instance) {
  return instance->base.owner;
}

GuestPtr<SoundScriptHeader> InstanceScriptHeader(InstancePtr instance) {
  const uint32_t script = InstanceScript(instance);
  // A null script is tested first, since taking a field of address 0 yields an offset and not a
  // dependable null.
  return script != 0 ? SoundScriptPtr(script).Field(&SoundScript::header)
                     : GuestPtr<SoundScriptHeader>(0);
}

uint32_t InitScriptInstance(GuestPtr<ScriptInstanceRecord> record,
                            GuestPtr<SoundScriptHeader> header, uint32_t data, uint32_t instance) {
  vdk::guest::Enter<"InitScriptInstance">();
  // Kept as a flag so that the block table is still set after a failed allocation. A data area
  // size of 0 is no failure: the record just has no area.
  bool failed = false;
  const uint32_t size = header->data_area_size;
  record->data_area = 0;
  if (size != 0) {
    const uint32_t area = fw::kSoundAlloc(size);
    if (area == 0) {
      fw::ReportSoundAllocFailure("InitScriptInstance", size);
      failed = true;
    } else {
      // Child object words lie in this area, and a running query skips zero words, so children the
      // script has not stored yet are passed over.
      fw::SoundMemSet(area, 0, size);
      record->data_area = area;
    }
  }
  // The block table starts right behind the entry records. With data at 0x1000, a section offset
  // of 0x40 and 3 entries it lies at 0x1040 plus three record sizes.
  record->block_table =
      header->has_block_table != 0
          ? data + header->sections[kSectionEntries].offset +
                static_cast<uint32_t>(sizeof(ScriptEntryRecord)) * header->entry_count
          : 0;
  if (failed) return 0;
  return BuildScriptEntries(record.Field(&ScriptInstanceRecord::entries), header, data, instance);
}

void ScriptEntryRunLocked(uint32_t entry, uint32_t argument_block) {
  vdk::guest::Enter(kScriptEntryRunLocked);
  const GuestPtr<ScriptEntry> self(entry);
  const uint32_t host = self->host;
  // Held to the end of the function, so it spans the whole run. The lock is recursive: a run begun
  // on a thread already inside a locked message of this instance does not block itself.
  ScriptInstanceLock lock{InstancePtr(host)};
  RunScriptEntry(host, self, argument_block, self->name);
}
VDK_GUEST_FUNCTION(kScriptEntryRunLocked, ScriptEntryRunLocked);

void ScriptEntryHold(uint32_t entry) {
  vdk::guest::Enter(kScriptEntryHold);
  // Goes through the host's message slot, where message 1002 takes the lock and passes the hold on
  // to the context. While the context is 0 nothing is held.
  fw::kSoundObjectMessageSlot(At<ScriptEntry>(entry).host, kMessageHold, 0);
}
VDK_GUEST_FUNCTION(kScriptEntryHold, ScriptEntryHold);

void ScriptEntryRelease(uint32_t entry) {
  vdk::guest::Enter(kScriptEntryRelease);
  // The counterpart of ScriptEntryHold, by the same path; it too does nothing while the context is
  // 0.
  fw::kSoundObjectMessageSlot(At<ScriptEntry>(entry).host, kMessageRelease, 0);
}
VDK_GUEST_FUNCTION(kScriptEntryRelease, ScriptEntryRelease);

// Starts from all zeros and fills in what can be bounded. A size or count left at 0 means that
// nothing there may be touched.
ScriptInstanceAreas ScriptAreasFor(GuestPtr<SoundScriptHeader> header, uint32_t data,
                                   GuestPtr<ScriptInstanceRecord> record) {
  ScriptInstanceAreas areas;
  areas.data_area = record->data_area;
  // The header names a size even when the allocation failed, so the size is taken only together
  // with an area.
  areas.data_area_size = areas.data_area != 0 ? static_cast<uint32_t>(header->data_area_size) : 0;
  areas.block_table = record->block_table;
  const SoundScriptPtr script = ScriptOfHeader(header.address());
  // The size of any other data block is unknown, so its parts stay unset. The block table's
  // address is then still reported, but with a count of 0.
  if (data == 0 || script->data != data) return areas;
  areas.data = data;
  areas.data_size = script->data_size;
  if (header->sections[kSectionStringPool].size != 0 &&
      ScriptSectionInside(header, kSectionStringPool, areas.data_size)) {
    areas.string_pool = data + header->sections[kSectionStringPool].offset;
    areas.string_pool_size = header->sections[kSectionStringPool].size;
  }
  // The entries section is the one checked because the block table lies in it, behind the entry
  // records.
  if (areas.block_table != 0 && ScriptSectionInside(header, kSectionEntries, areas.data_size)) {
    areas.block_count = ScriptBlockCount(header);
  }
  return areas;
}

ScriptInstanceAreas GetScriptInstanceAreas(InstancePtr instance) {
  const uint32_t script = InstanceScript(instance);
  // Without a script there is no header to give sizes, so even the data area is reported as
  // absent.
  if (script == 0) return {};
  return ScriptAreasFor(InstanceScriptHeader(instance), SoundScriptGetData(SoundScriptPtr(script)),
                        GetInstanceRecord(instance));
}

}  // namespace tavo::sound::script
