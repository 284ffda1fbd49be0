// The process-wide holder factory cell, through which incoming-call handlers and reply readers
// write and read the polymorphic objects of their parameters (the factory's slot 1: (factory,
// message, object), slot 2: (factory, message, out word)), and the two data-less interface
// classes (InterfaceBaseA, InterfaceBaseB), each with only a deleting destructor that frees
// nothing of its own. The default factory is the framework's static prototype registry
// (client_proxies/prototypes/prototype_registry.h). The cell is a guest word made once per framework
// generation (0 until installed), set during start-up and read later. Addresses are guest
// addresses.
#pragma once

#include <cstdint>

namespace tavo::online::protocol_types {

// The factory in the cell (0 until installed, or when the cell cannot be had).
uint32_t HolderFactorySlot();
// Stores the default factory in the cell, whatever it held. Returns the cell's address (0,
// logged, when guest memory refuses it).
uint32_t InstallDefaultHolderFactory();
// The default factory: the static prototype registry (GetDefaultPrototypeRegistry).
uint32_t GetDefaultHolderFactory();

// A data object read from `message` through the installed factory's read (slot 2: factory,
// message, out word) and given to the owning pointer at `holder` (owning_pointer.h): the object
// it held before is deleted (its slot 0, flags 1), also when the read made none (the holder is
// then empty). Without a factory, or one without a read, nothing is read, the holder keeps its
// object (logged) and the answer is false; else true.
bool FillHolderFromFactory(uint32_t holder, uint32_t message);

uint32_t InterfaceBaseATable();
uint32_t InterfaceBaseBTable();
// The class set back; nothing else.
void DestroyInterfaceBaseA(uint32_t object);
void DestroyInterfaceBaseB(uint32_t object);
// Slot 0: destroy, then the object freed (FrameworkDelete) on flags bit 0. Return the object.
uint32_t DeleteInterfaceBaseA(uint32_t object, uint32_t flags);
uint32_t DeleteInterfaceBaseB(uint32_t object, uint32_t flags);

}  // namespace tavo::online::protocol_types
