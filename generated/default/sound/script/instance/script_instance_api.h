// SoundScriptInstance: one running copy of a compiled script (lifetime, messages, set-up and the
// locked entry runs).
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>
#include <vdk/guest/method.h>
#include <vdk/guest/pointer.h>
#include <vdkruntime/own_entries.h>

#include "sound/framework/memory/sound_locks_api.h"
#include "sound/script/compiled_script/script_header_records.h"
#include "sound/script/instance/script_instance_records.h"
#include "sound/script/runs/script_runs_api.h"

namespace tavo::sound::script {

using InstancePtr = vdk::GuestPtr<SoundScriptInstance>;

template <uint32_t kIndex, typename Signature>
using ScriptInstanceMethodEntry =
    vdk::guest::Entry<vdk::own::kSoundScriptInstanceMethods.Address(kIndex), Signature>;

// The instance's method table: slot 0 the deleting destructor, slot 1 the message operation,
// slot 2 the handler-lookup selection, slot 3 the extra block's run.
inline constexpr ScriptInstanceMethodEntry<kMethodInstanceDelete,
                                           uint32_t(uint32_t instance, uint32_t flags)>
    kSoundScriptInstanceDelete;
inline constexpr ScriptInstanceMethodEntry<kMethodInstanceMessage,
                                           void(uint32_t instance, uint32_t message, uint32_t data)>
    kHandleScriptInstanceMessage;
inline constexpr ScriptInstanceMethodEntry<kMethodSelectHandlerLookup,
                                           void(uint32_t instance, uint32_t extended)>
    kSelectHandlerLookup;
inline constexpr ScriptInstanceMethodEntry<kMethodRunExtraBlock,
                                           bool(uint32_t instance, uint32_t context,
                                                vdk::GuestPtr<SoundScriptHeader> header)>
    kRunScriptExtraBlock;
inline constexpr vdk::guest::Method<2, void(uint32_t instance, uint32_t extended)>
    kSelectHandlerLookupSlot;
inline constexpr vdk::guest::Method<3, bool(uint32_t instance, uint32_t context,
                                            vdk::GuestPtr<SoundScriptHeader> header)>
    kRunScriptExtraBlockSlot;

// The instance's lock for a scope (its SoundLockHolder: recursive; nothing without a block).
class ScriptInstanceLock {
 public:
  explicit ScriptInstanceLock(InstancePtr instance)
      : lock_(instance.Field(&SoundScriptInstance::lock)) {
    framework::SoundLockHolderEnter(lock_);
  }
  ~ScriptInstanceLock() { framework::SoundLockHolderLeave(lock_); }
  ScriptInstanceLock(const ScriptInstanceLock&) = delete;
  ScriptInstanceLock& operator=(const ScriptInstanceLock&) = delete;

 private:
  vdk::GuestPtr<framework::SoundLockHolder> lock_;
};

// Messages the instance understands.
enum ScriptInstanceMessage : uint32_t {
  kMessageFinish = 0,           // event 0, then the done flag
  kMessagePause = 2,            // timers paused, event 2
  kMessageResume = 3,           // timers resumed, event 3
  kMessageIsRunning = 4,        // data: a ValueRef receiving the answer
  kMessageRunNamed = 5,         // data: {SoundString*, argument block}
  kMessageEvent22 = 22,         // data: three words
  kMessageStart = 32,           // data: the context object
  kMessageHasEvent = 1000,      // data: {u32* event, ValueRef*}
  kMessageRunNamedSelf = 1001,  // data: {name text, argument block}
  kMessageHold = 1002,
  kMessageRelease = 1003,
  kMessageStartTimer = 1004,   // data: {unused, u32* result, interval ms, listener}
  kMessageCancelTimer = 1005,  // data: {timer id}
  kMessageStop = 1006,
  kMessageRunNamedOther = 1007,  // as 1001
};

// Construction: sound object base, timer table, lock, instance record, the default handler
// lookup, then the set-up from the script; an instance that could be set up is active and told
// to the script monitor.
void SoundScriptInstanceConstruct(InstancePtr instance, uint32_t script);
// Runs the stop block of an active instance that has an owner, then frees what it holds.
void SoundScriptInstanceDestruct(InstancePtr instance);
uint32_t SoundScriptInstanceDelete(uint32_t instance, uint32_t flags);
// context stored, active, not done, then the start block; the start block's result.
bool StartScriptInstance(InstancePtr instance, uint32_t context);
// The extended lookup when the low byte of `extended` is non-zero, else the default one.
void SelectHandlerLookup(uint32_t instance, uint32_t extended);
vdk::GuestPtr<ScriptInstanceRecord> GetInstanceRecord(InstancePtr instance);
// The script (the instance's owner) and its header.
uint32_t InstanceScript(InstancePtr instance);
vdk::GuestPtr<SoundScriptHeader> InstanceScriptHeader(InstancePtr instance);

// The message operation.
void HandleScriptInstanceMessage(uint32_t instance, uint32_t message, uint32_t data);
// Runs the entry of that name with the argument block; false when there is none.
// (The source tells where the argument block comes from, as for RunScriptEntry.)
bool RunScriptEntryByName(InstancePtr instance, uint32_t name, uint32_t argument_block,
                          ScriptLocalsSource source = ScriptLocalsSource::kEngine);
// The entry serving event e (0 to 32), or 0.
uint32_t GetScriptEntryForEvent(vdk::GuestPtr<ScriptEntryTable> table, uint32_t event);

// Data area (header word 7 zeroed bytes), block table and entry table. 0 when the data area
// cannot be allocated (no entries are built then).
uint32_t InitScriptInstance(vdk::GuestPtr<ScriptInstanceRecord> record,
                            vdk::GuestPtr<SoundScriptHeader> header, uint32_t data,
                            uint32_t instance);

// The entry's methods: a run under the host's lock (the entry's name as tag), and holding and
// releasing the host (messages 1002 and 1003 with no data).
inline constexpr ScriptInstanceMethodEntry<kMethodEntryRunLocked,
                                           void(uint32_t entry, uint32_t argument_block)>
    kScriptEntryRunLocked;
inline constexpr ScriptInstanceMethodEntry<kMethodEntryHold, void(uint32_t entry)> kScriptEntryHold;
inline constexpr ScriptInstanceMethodEntry<kMethodEntryRelease, void(uint32_t entry)>
    kScriptEntryRelease;
void ScriptEntryRunLocked(uint32_t entry, uint32_t argument_block);
void ScriptEntryHold(uint32_t entry);
void ScriptEntryRelease(uint32_t entry);

// The areas a run of the instance may touch, for checks outside a cursor: the loaded data block,
// the string pool (section 0), the instance's data area and the block table.
struct ScriptInstanceAreas {
  uint32_t data = 0;
  uint32_t data_size = 0;
  uint32_t string_pool = 0;
  uint32_t string_pool_size = 0;
  uint32_t data_area = 0;
  uint32_t data_area_size = 0;
  uint32_t block_table = 0;
  uint32_t block_count = 0;
};
ScriptInstanceAreas GetScriptInstanceAreas(InstancePtr instance);
// The same for a header, a data block and an instance record: the data block, string pool and
// block table only when `data` is the loaded data block of the header's script.
ScriptInstanceAreas ScriptAreasFor(vdk::GuestPtr<SoundScriptHeader> header, uint32_t data,
                                   vdk::GuestPtr<ScriptInstanceRecord> record);

}  // namespace tavo::sound::script
