// Per-instance variables (protocol_types_instance_records.h): globals that keep one value per
// framework instance. A variable is an entry of the process-wide registry chain holding the value
// of instance 0 (the only value in single-instance mode), the value new instances start from and,
// while several instances are configured (foundation::GlobalRegistryInstanceCount() >= 2), an
// array of one value per instance number. The chain's walks drive every variable at once
// (foundation/objects/global_registry.h): slot 1 builds the array when the instance count is set,
// slot 2 drops it when multi-instance mode ends, slot 3 sets one instance's element back to the
// initial value when that instance number is handed out.
//
// One template serves every value kind: a PerInstanceValueKind says how big a value is and how it
// is copied, assigned and destroyed. The 32-bit and the data-object kinds are here; the
// remote-call layer's object-registry variable is the same template over object registries.
// Also `PerInstanceVariable`, `PerInstanceRecordVariable`, `PerInstanceWord`,
// `PerInstanceDataRecord`, `PerInstanceVariable<V>`. (The 16-bit value and the 88-byte settings
// entry of the lower layers are strings/instances/per_instance_variables.h's.)
//
// An instance's value is its element of the array; instance 0's is the inline current value. The
// array remembers how many elements it was made with: an instance number at or past that (or any
// number above 0 while there is no array) has no value, which the accessors report as
// kSystemErrorOutOfRange for the calling thread and answer 0 (nothing read or written). The
// variables take no lock: their arrays are made and dropped while the instance configuration is
// set up or torn down, and each thread reads the element of its own instance.
#pragma once

#include <cstdint>

#include <vdk/guest/guest.h>

#include "online/protocol_types/instances/protocol_types_instance_records.h"
#include "online/serialisation/instances/singleton_tables.h"

namespace tavo::online::protocol_types {

// How the values of one kind behave; `to` of `construct` is raw memory.
struct PerInstanceValueKind {
  uint32_t size;
  void (*construct)(uint32_t to, uint32_t from);
  void (*assign)(uint32_t to, uint32_t from);
  void (*destroy)(uint32_t value);  // nullptr: nothing to destroy
};

// --- The template ---------------------------------------------------------------------------

// The constructor: the registry entry's base, then `table` as the variable's class, no array, the
// initial value built as a copy of the value at `source`, the current value as a copy of the
// initial one; appended to the registry chain, then the array made at once when the instance
// count is 2 or more.
void ConstructPerInstanceVariable(uint32_t variable, uint32_t table, uint32_t source,
                                  const PerInstanceValueKind& kind);
// Slot 1: an array of InstanceCount elements (category 10), each built as a copy of the initial
// value, in place of an earlier array (which is dropped first, so none is lost or freed twice).
// The count is read again before each element and never passes the array made for it. An array
// the allocator refuses (or a count whose bytes do not fit in 32 bits) leaves none, logged.
void AllocatePerInstanceValues(uint32_t variable, const PerInstanceValueKind& kind);
// Slot 2: every element the array was made with destroyed, the array released (category 10)
// and forgotten; nothing without an array.
void FreePerInstanceValues(uint32_t variable, const PerInstanceValueKind& kind);
// Slot 3: the initial value assigned to element `instance`; nothing without an array or past it.
void ResetPerInstanceValue(uint32_t variable, uint32_t instance, const PerInstanceValueKind& kind);
// The destructor: out of the registry chain, the array dropped (slot 2's steps), the initial then
// the current value destroyed, the registry entry's base back.
void DestroyPerInstanceVariable(uint32_t variable, const PerInstanceValueKind& kind);

// The word of our own in front of an array: the number of elements it was made with.
inline constexpr uint32_t kPerInstanceCountWordSize = 4;
// The size of a 32-bit kind's value.
inline constexpr uint32_t kPerInstanceWordSize = 4;

// kSystemErrorOutOfRange (detail `instance`) reported for the calling thread; answers 0.
uint32_t ReportNoPerInstanceValue(uint32_t instance);

// The guest address of instance `instance`'s value of values of `size` bytes: the current value
// for 0, else its element; 0 (kSystemErrorOutOfRange reported) when it has none.
inline uint32_t PerInstanceValueAt(uint32_t variable, uint32_t instance, uint32_t size) {
  if (instance == 0) return variable + kPerInstanceCurrentOffset;
  const uint32_t values = vdk::guest::At<PerInstanceVariableHead>(variable).values;
  const uint32_t count =
      values == 0 ? 0
                  : static_cast<uint32_t>(
                        vdk::guest::At<vdk::be_u32>(values - kPerInstanceCountWordSize));
  if (instance >= count) [[unlikely]]
    return ReportNoPerInstanceValue(instance);
  return values + instance * size;
}
// The same for a kind.
inline uint32_t PerInstanceValueOf(uint32_t variable, uint32_t instance,
                                   const PerInstanceValueKind& kind) {
  return PerInstanceValueAt(variable, instance, kind.size);
}
// The same for the calling thread's instance (serialisation::GetCurrentInstanceNumber: 0 while
// the multi-instance switch is clear, so every thread then has the current value).
inline uint32_t CurrentPerInstanceValue(uint32_t variable, const PerInstanceValueKind& kind) {
  return PerInstanceValueOf(variable, serialisation::GetCurrentInstanceNumber(), kind);
}
// The number of elements of the variable's array, 0 when it has none.
uint32_t PerInstanceElementCount(uint32_t variable);

// --- 32-bit values --------------------------------------------------------------------------

extern const PerInstanceValueKind kPerInstanceWordKind;
// The generic class (slot 0 DeletePerInstanceWord, 1 to 3 the slots above, 4 and 5 the registry
// chain's); a variable with a class of its own lists the same slots (PerInstanceWordSlots).
uint32_t PerInstanceWordTable();
uint32_t PerInstanceWordSlot(uint32_t slot);  // the code address of slot 0..5
// The constructor with the host value `initial`; `table` 0 takes the generic class.
void ConstructPerInstanceWord(uint32_t variable, uint32_t initial, uint32_t table);
// Slots 1 to 3 (also AllocateInstances, AllocateInstanceStorage; FreeInstances,
// ReleaseInstanceStorage; ResetInstance, ResetInstanceValue).
void AllocatePerInstanceWords(uint32_t variable);
void ReleasePerInstanceWords(uint32_t variable);
void ResetPerInstanceWord(uint32_t variable, uint32_t instance);
void DestroyPerInstanceWord(uint32_t variable);
// Slot 0: DestroyPerInstanceWord, then the variable freed (category 3) when bit 0 of `flags` is
// set. Returns the variable.
uint32_t DeletePerInstanceWord(uint32_t variable, uint32_t flags);

// Instance `instance`'s word (its address, 0 when it has none).
uint32_t GetInstanceWordSlot(uint32_t variable, uint32_t instance);
// The word at guest address `value` stored as instance `instance`'s (nothing when it has none).
void SetInstanceWord(uint32_t variable, uint32_t instance, uint32_t value);
// The calling thread's instance's word (its address, 0 when it has none). Also
// CurrentInstanceWordAddress.
inline uint32_t GetCurrentWordSlot(uint32_t variable) {
  return PerInstanceValueAt(variable, serialisation::GetCurrentInstanceNumber(),
                            kPerInstanceWordSize);
}
// The word at guest address `value` stored as the calling thread's instance's. Also
// SetPerInstanceValue.
void StoreCurrentWord(uint32_t variable, uint32_t value);
inline void SetPerInstanceValue(uint32_t variable, uint32_t value) {
  StoreCurrentWord(variable, value);
}
// The calling thread's instance's word, 0 when it has none.
inline uint32_t GetPerInstanceValue(uint32_t variable) {
  const uint32_t slot = GetCurrentWordSlot(variable);
  return slot == 0 ? 0 : static_cast<uint32_t>(vdk::guest::At<vdk::be_u32>(slot));
}
// StoreCurrentWord with a host value.
void StoreCurrentWordValue(uint32_t variable, uint32_t value);

// --- Data-object values ---------------------------------------------------------------------

// Elements are copies of the initial value's class and four fields; an assignment copies the four
// fields and keeps the element's class; an element is destroyed through its slot 0 with flags 0.
extern const PerInstanceValueKind kPerInstanceRecordKind;
uint32_t PerInstanceRecordTable();
uint32_t PerInstanceRecordSlot(uint32_t slot);  // the code address of slot 0..5
// The constructor from the data object at `source` (whose class the two values take); `table` 0
// takes the generic class. Also the constructor of PerInstanceDataRecord.
void ConstructPerInstanceRecord(uint32_t variable, uint32_t source, uint32_t table);
// Slots 1 to 3 (also AllocateInstanceRecords, AllocateInstances, AllocateInstanceStorage;
// FreeInstanceRecords, FreeInstances, ReleaseInstanceStorage; ResetInstanceRecord,
// ResetInstance, ResetInstanceValue).
void AllocatePerInstanceRecords(uint32_t variable);
void FreePerInstanceRecords(uint32_t variable);
void ResetPerInstanceRecord(uint32_t variable, uint32_t instance);
// Also DestroyPerInstanceDataRecord.
void DestroyPerInstanceRecord(uint32_t variable);
// Slot 0: DestroyPerInstanceRecord, then the variable freed (category 3) when bit 0 of `flags`
// is set. Returns the variable.
uint32_t DeletePerInstanceRecord(uint32_t variable, uint32_t flags);

// Instance `instance`'s data object (its address, 0 when it has none).
uint32_t GetInstanceRecordSlot(uint32_t variable, uint32_t instance);
// The calling thread's instance's data object (its address, 0 when it has none). Also
// CurrentInstanceRecordCell, GetCurrentInstanceValue, CurrentInstanceValueAddress,
// GetCurrentRecordElement.
uint32_t GetPerInstanceRecord(uint32_t variable);

}  // namespace tavo::online::protocol_types
