// Per-instance variables: the template and its 32-bit and data-object kinds.
#include "online/protocol_types/instances/per_instance_variables.h"

#include <array>

#include <vdk/guest/entry.h>
#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdkruntime/logging.h>

#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/framework/state.h"
#include "online/foundation/objects/global_registry.h"
#include "online/foundation/objects/objects_methods.h"
#include "online/foundation/objects/objects_records.h"
#include "online/protocol_types/instances/data_objects.h"
#include "online/protocol_types/instances/protocol_types_instance_methods.h"
#include "online/protocol_types/instances/protocol_types_instance_records.h"
#include "online/serialisation/instances/singleton_tables.h"
#include "online/serialisation/instances/system_error.h"

namespace tavo::online::protocol_types {
namespace {

using core_runtime::AllocationCategory;
using vdk::guest::At;

// The line the arrays' allocations pass to the allocator's hooks.
constexpr uint32_t kArrayLine = 115;
// Distance from the start of an array's block to its first element; the element count sits in that
// space, at the block's start.
constexpr uint32_t kCountWordSize = kPerInstanceCountWordSize;

constinit const foundation::FrameworkClass kWordClass{"PerInstanceWord", kPerInstanceWordSlots};
constinit const foundation::FrameworkClass kRecordClass{"PerInstanceRecord", kPerInstanceRecordSlots};

PerInstanceVariableHead& Head(uint32_t variable) {
  return At<PerInstanceVariableHead>(variable);
}

// The variable holds two inline values after its head: the current one, then the initial one. For
// a kind of 24 bytes the initial value lies 24 bytes past the current one.
uint32_t Initial(uint32_t variable, const PerInstanceValueKind& kind) {
  return variable + kPerInstanceCurrentOffset + kind.size;
}

// A variable without an array counts as having 0 elements, so range tests against this count fail
// for any instance without a separate null test.
uint32_t ElementCount(uint32_t values) {
  return values == 0 ? 0 : static_cast<uint32_t>(At<vdk::be_u32>(values - kCountWordSize));
}

// --- The kinds ------------------------------------------------------------------------------

void CopyWord(uint32_t to, uint32_t from) {
  At<vdk::be_u32>(to) = static_cast<uint32_t>(At<vdk::be_u32>(from));
}

// Builds the element with the class of the source, so the target may be raw memory.
void CopyRecord(uint32_t to, uint32_t from) {
  CopyConstructDataObject(to, from);
}

// Keeps the class of the target, so the target must already be a constructed record.
void AssignRecord(uint32_t to, uint32_t from) {
  AssignDataObjectBase(to, from);
}

// Slot 0 is called with flags 0: the destructor of the record's actual class runs, but the storage
// stays, because it belongs to the array or to the variable.
void DestroyRecord(uint32_t value) {
  vdk::guest::CallMethod<DeleteSignature>(0, value, 0u);
}

}  // namespace

// Words need no class and no destructor, so constructing and assigning are the same copy, and the
// null destroy lets a release skip its loop.
const PerInstanceValueKind kPerInstanceWordKind{kPerInstanceWordSize, &CopyWord, &CopyWord, nullptr};
const PerInstanceValueKind kPerInstanceRecordKind{sizeof(DataObjectRecord), &CopyRecord,
                                                  &AssignRecord, &DestroyRecord};

// --- The template ---------------------------------------------------------------------------

void ConstructPerInstanceVariable(uint32_t variable, uint32_t table, uint32_t source,
                                  const PerInstanceValueKind& kind) {
  // The source is read during this call alone: the initial value is copied from it, and all later
  // values are copied from the initial one. A temporary in the caller's frame is therefore enough.
  vdk::guest::Enter<"ConstructPerInstanceVariable">();
  foundation::RegistryEntryInit(variable);
  PerInstanceVariableHead& head = Head(variable);
  head.table = table;
  // Must be 0 before any allocation, because AllocatePerInstanceValues first frees whatever array
  // this word names.
  head.values = 0;
  kind.construct(Initial(variable, kind), source);
  kind.construct(variable + kPerInstanceCurrentOffset, Initial(variable, kind));
  foundation::GlobalRegistryAdd(0, variable);
  // A single instance is served by the inline current value; an array is needed from two instances
  // on.
  if (foundation::GlobalRegistryInstanceCount() >= 2) AllocatePerInstanceValues(variable, kind);
}

void AllocatePerInstanceValues(uint32_t variable, const PerInstanceValueKind& kind) {
  vdk::guest::Enter<"AllocatePerInstanceValues">();
  // The old array goes first, and every instance's value in it is lost. If the new allocation then
  // fails, the variable is left without an array rather than with a stale one.
  FreePerInstanceValues(variable, kind);
  const uint32_t count = foundation::GlobalRegistryInstanceCount();
  // Computed in 64 bits so that a large count cannot wrap. With 0x10000000 instances of 16 bytes,
  // a 32-bit product would be 0 and the block far too small; here the sum exceeds 0xFFFFFFFF and
  // the allocation is refused.
  const uint64_t bytes = static_cast<uint64_t>(count) * kind.size + kCountWordSize;
  const uint32_t block =
      bytes > 0xFFFFFFFFu
          ? 0
          : core_runtime::FrameworkAlloc(core_runtime::CurrentFrameworkAllocator(),
                                         static_cast<uint32_t>(bytes), core_runtime::kNoSourceFile,
                                         kArrayLine,
                                         static_cast<uint32_t>(AllocationCategory::kLibrary));
  if (block == 0) {
    VDK_LOG_ERROR(foundation::OnlineLog(),
                  "per-instance variable {:#010x}: no array for {} instances", variable, count);
    return;
  }
  const uint32_t values = block + kCountWordSize;
  // The count word names the elements built so far, so a release destroys only those.
  At<vdk::be_u32>(block) = 0;
  // The head names the first element, not the block. Code that releases the array has to step back
  // by the count word.
  Head(variable).values = values;
  const uint32_t initial = Initial(variable, kind);
  // The first limit keeps writes inside the block. The second is read anew on each pass, so
  // building stops early if the registry's instance count has fallen meanwhile.
  for (uint32_t i = 0; i < count && i < foundation::GlobalRegistryInstanceCount(); ++i) {
    kind.construct(values + i * kind.size, initial);
    At<vdk::be_u32>(block) = i + 1;
  }
}

// May be called without an array, which makes it usable before the first allocation and again
// after a release.
void FreePerInstanceValues(uint32_t variable, const PerInstanceValueKind& kind) {
  vdk::guest::Enter<"FreePerInstanceValues">();
  PerInstanceVariableHead& head = Head(variable);
  const uint32_t values = head.values;
  if (values == 0) return;
  if (kind.destroy != nullptr) {
    // The number comes from the array's own count word and not from the registry, whose instance
    // count may have changed since the array was built.
    const uint32_t count = ElementCount(values);
    for (uint32_t i = 0; i < count; ++i)
      kind.destroy(values + i * kind.size);
  }
  // The block starts before the first element, and the category must be the one
  // AllocatePerInstanceValues used.
  core_runtime::FrameworkRelease(values - kCountWordSize, AllocationCategory::kLibrary);
  head.values = 0;
}

// Assigns instead of constructing, because the element is already alive. With 4 elements, instance
// 3 is reset and instance 4 is ignored. The inline current value is not touched, even for instance
// 0.
void ResetPerInstanceValue(uint32_t variable, uint32_t instance,
                           const PerInstanceValueKind& kind) {
  vdk::guest::Enter<"ResetPerInstanceValue">();
  const uint32_t values = Head(variable).values;
  if (instance >= ElementCount(values)) return;
  kind.assign(values + instance * kind.size, Initial(variable, kind));
}

// The variable leaves the registry before its parts are taken down, so the registry no longer
// lists it while its values are being destroyed. The array goes before the two inline values, and
// the registry entry itself is reset last.
void DestroyPerInstanceVariable(uint32_t variable, const PerInstanceValueKind& kind) {
  vdk::guest::Enter<"DestroyPerInstanceVariable">();
  foundation::GlobalRegistryRemove(0, variable);
  FreePerInstanceValues(variable, kind);
  if (kind.destroy != nullptr) {
    kind.destroy(Initial(variable, kind));
    kind.destroy(variable + kPerInstanceCurrentOffset);
  }
  foundation::RegistryEntryReset(variable);
}

// Reports the instance as out of range and returns 0, the same answer that the store functions
// below take to mean there is no slot to write.
uint32_t ReportNoPerInstanceValue(uint32_t instance) {
  serialisation::ReportSystemError(serialisation::kSystemErrorOutOfRange, instance);
  return 0;
}

// Counts the elements built in the array and leaves out the inline value, so 0 does not mean that
// instance 0 has no value.
uint32_t PerInstanceElementCount(uint32_t variable) {
  return ElementCount(Head(variable).values);
}

// --- 32-bit values --------------------------------------------------------------------------

uint32_t PerInstanceWordTable() {
  return kWordClass.Table();
}

// An index past the table gives 0 instead of reading beyond the array.
uint32_t PerInstanceWordSlot(uint32_t slot) {
  return slot < kPerInstanceWordSlots.size() ? kPerInstanceWordSlots[slot] : 0;
}

void ConstructPerInstanceWord(uint32_t variable, uint32_t initial, uint32_t table) {
  vdk::guest::Enter<"ConstructPerInstanceWord">();
  // The kind's construct function copies from a guest address, so the initial value has to be
  // placed in guest memory for the length of the call.
  vdk::guest::StackLocal<vdk::be_u32> source;
  *source = initial;
  ConstructPerInstanceVariable(variable, table != 0 ? table : PerInstanceWordTable(),
                               source.address(), kPerInstanceWordKind);
}

// Rebuilds from the initial value, dropping any array that is there. SetUpInstanceEntry calls it
// just when the element count is 0, so as to keep the other instances' values.
void AllocatePerInstanceWords(uint32_t variable) {
  vdk::guest::Enter<"AllocatePerInstanceWords">();
  AllocatePerInstanceValues(variable, kPerInstanceWordKind);
}
VDK_GUEST_FUNCTION(kWordAllocateEntry, AllocatePerInstanceWords);

void ReleasePerInstanceWords(uint32_t variable) {
  vdk::guest::Enter<"ReleasePerInstanceWords">();
  FreePerInstanceValues(variable, kPerInstanceWordKind);
}
VDK_GUEST_FUNCTION(kWordReleaseEntry, ReleasePerInstanceWords);

void ResetPerInstanceWord(uint32_t variable, uint32_t instance) {
  vdk::guest::Enter<"ResetPerInstanceWord">();
  ResetPerInstanceValue(variable, instance, kPerInstanceWordKind);
}
VDK_GUEST_FUNCTION(kWordResetEntry, ResetPerInstanceWord);

void DestroyPerInstanceWord(uint32_t variable) {
  vdk::guest::Enter<"DestroyPerInstanceWord">();
  DestroyPerInstanceVariable(variable, kPerInstanceWordKind);
}

// Bit 0 suits variables that came from the framework allocator. Variables with other storage pass
// 0 and free the block themselves, as the data-object registration does.
uint32_t DeletePerInstanceWord(uint32_t variable, uint32_t flags) {
  vdk::guest::Enter<"DeletePerInstanceWord">();
  DestroyPerInstanceWord(variable);
  if ((flags & foundation::kDeleteStorage) != 0)
    core_runtime::FrameworkRelease(variable, AllocationCategory::kObject);
  return variable;
}
VDK_GUEST_FUNCTION(kWordDeleteEntry, DeletePerInstanceWord);

// The result is the address of the instance's word, so the caller still has to read or write
// through it.
uint32_t GetInstanceWordSlot(uint32_t variable, uint32_t instance) {
  vdk::guest::Enter<"GetInstanceWordSlot">();
  return PerInstanceValueOf(variable, instance, kPerInstanceWordKind);
}

// Here `value` is the guest address of a word to copy, not the number to store; nothing is written
// when the instance has no slot.
void SetInstanceWord(uint32_t variable, uint32_t instance, uint32_t value) {
  vdk::guest::Enter<"SetInstanceWord">();
  if (const uint32_t slot = PerInstanceValueOf(variable, instance, kPerInstanceWordKind); slot != 0)
    CopyWord(slot, value);
}

// Takes the guest address of the new word, like SetInstanceWord. Use StoreCurrentWordValue when
// the number itself is at hand.
void StoreCurrentWord(uint32_t variable, uint32_t value) {
  vdk::guest::Enter<"StoreCurrentWord">();
  if (const uint32_t slot = GetCurrentWordSlot(variable); slot != 0) CopyWord(slot, value);
}

// Takes the number itself. Passing an address stores that address, which is how the list head and
// the sink are kept.
void StoreCurrentWordValue(uint32_t variable, uint32_t value) {
  if (const uint32_t slot = GetCurrentWordSlot(variable); slot != 0)
    At<vdk::be_u32>(slot) = value;
}

// --- Data-object values ---------------------------------------------------------------------

uint32_t PerInstanceRecordTable() {
  return kRecordClass.Table();
}

uint32_t PerInstanceRecordSlot(uint32_t slot) {
  return slot < kPerInstanceRecordSlots.size() ? kPerInstanceRecordSlots[slot] : 0;
}

// The source is a whole data object whose class is copied with it, so the initial value and the
// array's elements all carry the source's table.
void ConstructPerInstanceRecord(uint32_t variable, uint32_t source, uint32_t table) {
  vdk::guest::Enter<"ConstructPerInstanceRecord">();
  ConstructPerInstanceVariable(variable, table != 0 ? table : PerInstanceRecordTable(), source,
                               kPerInstanceRecordKind);
}

void AllocatePerInstanceRecords(uint32_t variable) {
  vdk::guest::Enter<"AllocatePerInstanceRecords">();
  AllocatePerInstanceValues(variable, kPerInstanceRecordKind);
}
VDK_GUEST_FUNCTION(kRecordAllocateEntry, AllocatePerInstanceRecords);

void FreePerInstanceRecords(uint32_t variable) {
  vdk::guest::Enter<"FreePerInstanceRecords">();
  FreePerInstanceValues(variable, kPerInstanceRecordKind);
}
VDK_GUEST_FUNCTION(kRecordReleaseEntry, FreePerInstanceRecords);

// The initial record's use count, link and registered byte overwrite those of the element, so a
// record that is still on a list loses its link to the objects behind it.
void ResetPerInstanceRecord(uint32_t variable, uint32_t instance) {
  vdk::guest::Enter<"ResetPerInstanceRecord">();
  ResetPerInstanceValue(variable, instance, kPerInstanceRecordKind);
}
VDK_GUEST_FUNCTION(kRecordResetEntry, ResetPerInstanceRecord);

// The initial and current records are destroyed through their own slot 0, so their tables must
// still be valid at this point.
void DestroyPerInstanceRecord(uint32_t variable) {
  vdk::guest::Enter<"DestroyPerInstanceRecord">();
  DestroyPerInstanceVariable(variable, kPerInstanceRecordKind);
}

// The returned address is a plain number for the caller to compare; once bit 0 has released the
// storage, it must not be read through.
uint32_t DeletePerInstanceRecord(uint32_t variable, uint32_t flags) {
  vdk::guest::Enter<"DeletePerInstanceRecord">();
  DestroyPerInstanceRecord(variable);
  if ((flags & foundation::kDeleteStorage) != 0)
    core_runtime::FrameworkRelease(variable, AllocationCategory::kObject);
  return variable;
}
VDK_GUEST_FUNCTION(kRecordDeleteEntry, DeletePerInstanceRecord);

uint32_t GetInstanceRecordSlot(uint32_t variable, uint32_t instance) {
  vdk::guest::Enter<"GetInstanceRecordSlot">();
  return PerInstanceValueOf(variable, instance, kPerInstanceRecordKind);
}

// Gives the address of the calling thread's instance's record inside the variable's storage, not a
// copy, so changes made through it stay with that instance.
uint32_t GetPerInstanceRecord(uint32_t variable) {
  vdk::guest::Enter<"GetPerInstanceRecord">();
  return CurrentPerInstanceValue(variable, kPerInstanceRecordKind);
}

}  // namespace tavo::online::protocol_types
