// Records of the framework's instances, slot event tables and worker pool, as they lie in guest
// memory (big-endian, 32-bit guest pointers).
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

#include "online/core_runtime/allocation/allocation_records.h"
#include "online/strings/strings_container_records.h"

namespace tavo::online::core_runtime {

// --- Instance slot tables -------------------------------------------------------------------

// The process-wide singletons of one framework instance (its root, its protocol registry ...):
// one object per slot, 0 for none, and the in-use byte (1 while the table belongs to an
// instance).
inline constexpr uint32_t kInstanceSlotCount = 12;
struct InstanceSlotTable {
  vdk::be_u32 slots[kInstanceSlotCount];
  vdk::be_u8 in_use;
  vdk::Pad<3> pad;
};
VDK_RECORD_SIZE(InstanceSlotTable, 52);
VDK_RECORD_OFFSET(InstanceSlotTable, in_use, 48);

// Instance 0's table, a word nobody reads, and the registry of the other instances' tables: a
// vector of InstanceSlotTable addresses indexed by instance number (entry 0 unused, 0 a free
// number), or 0 while there is none.
struct GlobalSlotTable {
  InstanceSlotTable instance0;
  vdk::be_u32 unused;
  vdk::be_u32 registry;
};
VDK_RECORD_SIZE(GlobalSlotTable, 60);
VDK_RECORD_OFFSET(GlobalSlotTable, registry, 56);

using InstanceTableRegistry = strings::Vector;

// A singleton's registration: its class, the instance and slot it is registered in, the object
// and the registered byte.
struct SlotSingleton {
  vdk::be_u32 table;
  vdk::be_u32 instance;
  vdk::be_u32 slot;
  vdk::be_u32 object;
  vdk::be_u8 registered;
  vdk::Pad<3> pad;
};
VDK_RECORD_SIZE(SlotSingleton, 20);
VDK_RECORD_OFFSET(SlotSingleton, object, 12);

// --- Slot event tables ----------------------------------------------------------------------

// Wake-up events handed to the objects registered in the table: a lock over `keys`, the address
// of a 4-byte cell holding the address of the first of `slot_count` event handles (auto-reset
// events of the handle table), the address of the first of `slot_count` keys (the registered
// objects' addresses, 0 for a free slot), the number of registrations made and the slot count.
// Both arrays are counted blocks (the slot count in the word in front of element 0).
struct SlotEventTable {
  CriticalSectionObject lock;
  vdk::be_u32 events;
  vdk::be_u32 keys;
  vdk::be_u32 in_use;
  vdk::be_u16 slot_count;
  vdk::Pad<2> pad;
};
VDK_RECORD_SIZE(SlotEventTable, 36);
VDK_RECORD_OFFSET(SlotEventTable, events, 20);
VDK_RECORD_OFFSET(SlotEventTable, slot_count, 32);

// A registered object: the table it is registered in first; its own address is its key.
struct SlotRegistration {
  vdk::be_u32 table;
  vdk::be_u32 words[3];
};
VDK_RECORD_SIZE(SlotRegistration, 16);

// --- Worker pool ----------------------------------------------------------------------------

// A thread of the worker pool as far as the pool's queries read it: its class, name and argument,
// the address of the cell holding its platform thread handle (0xFFFFFFFF until the thread is
// made) and the thread id thread creation reported.
struct WorkerThreadView {
  vdk::be_u32 table;
  vdk::be_u32 name;
  vdk::be_u32 argument;
  vdk::be_u32 handle_cell;
  vdk::be_u32 thread_id;
};
VDK_RECORD_SIZE(WorkerThreadView, 20);
VDK_RECORD_OFFSET(WorkerThreadView, handle_cell, 12);

inline constexpr uint32_t kNoThreadHandle = 0xFFFFFFFF;

// The framework's own worker threads (52 bytes): its class, lock, mode (0 running, 1 stopping, 2
// stopped as constructed: any non-zero value ends the threads' loops), the vector of its
// threads' addresses (WorkerThreadView) in creation order, two words and the owning core.
struct WorkerPoolRecord {
  vdk::be_u32 table;
  CriticalSectionObject lock;
  vdk::be_u32 mode;
  strings::Vector workers;
  vdk::be_u32 words[2];
  vdk::be_u32 owner;
};
VDK_RECORD_SIZE(WorkerPoolRecord, 52);
VDK_RECORD_OFFSET(WorkerPoolRecord, mode, 24);
VDK_RECORD_OFFSET(WorkerPoolRecord, workers, 28);
VDK_RECORD_OFFSET(WorkerPoolRecord, owner, 48);

inline constexpr uint32_t kWorkerPoolStopped = 2;

}  // namespace tavo::online::core_runtime
