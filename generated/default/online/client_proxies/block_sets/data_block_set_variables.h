// The per-instance block-set states: four per-instance data-object variables
// (protocol_types/instances/per_instance_variables.h), each holding a value of its own block-set class
// (a data object, protocol_types/instances/data_objects.h, that adds no fields). Each instance enlists its
// own copy of a value once; the blocks a value hands over are the data-object family's. Also
// `DataBlockSetAState` to `DataBlockSetDState` and the value classes `DataBlockSetA` to
// `DataBlockSetD`; set 4 is block set H (`DataBlockSetHState`, `DataBlockSetH`).
#pragma once

#include <cstdint>

namespace tavo::online::client_proxies {

inline constexpr uint32_t kDataBlockSetCount = 5;
inline constexpr uint32_t kDataBlockSetH = 4;

// The class of block set `set` (0 to 3 for A to D, 4 for H; slot 0 the data object's deleting destructor),
// 0 for another number.
uint32_t DataBlockSetTable(uint32_t set);
// The variable of block set `set`, made on first use once per framework generation from a value
// of its class (flag 1, the other fields 0) and appended to the registry chain; 0 for another
// number or when no memory can be had.
uint32_t DataBlockSetStateVariable(uint32_t set);
// The exit step: the four variables deleted (D first; each out of the registry chain, its values
// destroyed and its storage freed) and forgotten; a later use makes them again.
void DestroyDataBlockSetStates();
// The calling thread's instance's value of block set `set` (its address); 0 when the variable is
// missing or the instance has no element. Also GetCurrentInstanceValue.
uint32_t GetCurrentDataBlockSet(uint32_t set);
// Instance `instance`'s value of block set `set` (instance 0: the current value, also while an
// array exists); 0 when there is none. Also ValueOfInstance.
uint32_t DataBlockSetOfInstance(uint32_t set, uint32_t instance);
// Puts the calling thread's instance's value of block set `set` on that instance's data-object
// list, once (protocol_types::RegisterCurrentDataObject). Also EnlistStartValue of set H.
void EnlistCurrentDataBlockSet(uint32_t set);

}  // namespace tavo::online::client_proxies
