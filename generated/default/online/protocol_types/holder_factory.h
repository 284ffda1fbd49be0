// The process-wide holder factory slot, through which incoming-call handlers and reply readers
// create their out-parameter objects (the factory's slot 2: (factory, out word)), the built-in
// DefaultHolderFactory, and the two data-less interface classes (InterfaceBaseA, the factory's
// base; InterfaceBaseB, the class of the built-in default object), each with only a deleting
// destructor that frees nothing of its own. The slot is a plain process-wide word, set during
// start-up and read later; a framework reset clears it. Addresses are guest addresses.
#pragma once

#include <cstdint>

namespace tavo::online::protocol_types {

// The factory in the slot (0 until installed).
uint32_t HolderFactorySlot();
// Stores DefaultHolderFactory in the slot, whatever it held.
void InstallDefaultHolderFactory();
// DefaultHolderFactory's address: a process-wide object made once per framework generation
// (0, logged, when guest memory refuses it).
uint32_t GetDefaultHolderFactory();
// Its slot 2: a new marshalled record root (data_record.h: FrameworkNew, RecordInterfaceInit)
// stored at `out`, 0 when none can be had.
void DefaultHolderFactoryCreate(uint32_t factory, uint32_t out);
// Through the factory's table: its slot 2 with `out`.
void CreateFromHolderFactory(uint32_t factory, uint32_t out);

uint32_t InterfaceBaseATable();
uint32_t InterfaceBaseBTable();
uint32_t DefaultHolderFactoryTable();
// The class set back; nothing else.
void DestroyInterfaceBaseA(uint32_t object);
void DestroyInterfaceBaseB(uint32_t object);
// Slot 0: destroy, then the object freed (FrameworkDelete) on flags bit 0. Return the object.
uint32_t DeleteInterfaceBaseA(uint32_t object, uint32_t flags);
uint32_t DeleteInterfaceBaseB(uint32_t object, uint32_t flags);
// The default factory's slot 0: InterfaceBaseA's class back; never freed (it is process-wide).
uint32_t DeleteDefaultHolderFactory(uint32_t object, uint32_t flags);

}  // namespace tavo::online::protocol_types
