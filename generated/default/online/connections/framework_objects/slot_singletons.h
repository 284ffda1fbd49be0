// Slot singletons: the registration an object embeds to be found through its instance's singleton
// table (serialisation/instances/singleton_tables.h; the record is core_runtime::SlotSingleton,
// core_runtime/instances/instances_records.h). Constructing the record enters it into a slot,
// destroying it takes it out again; the slot readers answer the record's object, which the owner
// stores (core_runtime::SlotSingletonSetObject) once it is built.
//
// Three classes share the layout: the base, the instance variant (registers in the calling
// thread's instance, GetCurrentInstanceNumber) and the default variant (always instance 0). Each
// has its deleting destructor in slot 0. Registration and removal run under the framework's global
// lock (skipped while framework locking is switched off). A refused registration is not fatal:
// the record stays unregistered (its registered byte 0), its object is not reachable through the
// table and its destruction leaves every slot alone.
#pragma once

#include <cstdint>

namespace tavo::online::connections {

// The three classes' tables (slot 0: the deleting destructor).
uint32_t SlotSingletonTable();
uint32_t InstanceSlotSingletonTable();
uint32_t DefaultSlotSingletonTable();

// The base class's table, registered byte 0, then under the global lock the record into slot
// `slot` of instance `instance`'s table (serialisation::RegisterSlotObject): on success instance,
// slot, object 0 and registered 1. A slot above 11 (0xE0000003), an occupied slot (0xE000000F for
// instance 0), an instance past the vector (0xE0000003) or without a table (0xE0000008) leave the
// record unregistered, its other words as they were. Returns the record.
uint32_t ConstructSlotSingleton(uint32_t registration, uint32_t slot, uint32_t instance);
// The base class's table, then under the global lock, when the record is registered: its slot of
// its instance's table emptied (a slot above 11 reports 0xE0000003 and changes nothing). A slot
// that holds another record is left alone. The record's words stay as they are.
void DestroySlotSingleton(uint32_t registration);

// ConstructSlotSingleton in the calling thread's instance (0 while the multi-instance switch is
// clear), then the instance variant's table. Returns the record.
uint32_t ConstructInstanceSlotSingleton(uint32_t registration, uint32_t slot);
// The instance variant's table restored, then DestroySlotSingleton.
void DestroyInstanceSlotSingleton(uint32_t registration);
// ConstructSlotSingleton in instance 0, then the default variant's table. Returns the record.
uint32_t ConstructDefaultSlotSingleton(uint32_t registration, uint32_t slot);
// The default variant's table restored, then DestroySlotSingleton.
void DestroyDefaultSlotSingleton(uint32_t registration);

// The deleting destructors (slot 0 of each class): the variant's destruction, then the record's
// storage freed (category 3) when bit 0 of `flags` is set. Each returns the record.
uint32_t DeleteSlotSingleton(uint32_t registration, uint32_t flags);
uint32_t DeleteInstanceSlotSingleton(uint32_t registration, uint32_t flags);
uint32_t DeleteDefaultSlotSingleton(uint32_t registration, uint32_t flags);

}  // namespace tavo::online::connections
