// The id-mapping module's registrar (IdMappingRegistrar, a data object with no fields of its
// own) and the per-instance record variable that keeps one per framework instance
// (IdMappingRegistrarVariable, per_instance_variables.h's record kind with a class of its own).
// The registrar's set-up (slot 1, run on its first acquisition) submits the registrar blocks with
// the module's own 3,244-byte block. Addresses are guest addresses.
#pragma once

#include <cstdint>

namespace tavo::online::protocol_types {

// The value class (slot 0 the data object's deleting destructor, 1 SubmitIdMappingBlocks) and
// the variable's class (the record kind's six slots).
uint32_t IdMappingRegistrarTable();
uint32_t IdMappingRegistrarVariableTable();

// The variable at `variable` built from the data object at `initial` (its four fields; both
// values take the registrar's class), appended to the registry chain, its array made at once
// when several instances are configured.
void ConstructIdMappingRegistrarVariable(uint32_t variable, uint32_t initial);
// The module's variable, made on first use once per framework generation (the static
// initialiser's steps: a registrar with flag 1 and the other fields 0), 0 when no memory can be
// had; DestroyIdMappingRegistrarVariable deletes it (the exit step; a later use makes it again).
uint32_t IdMappingRegistrarVariable();
void DestroyIdMappingRegistrarVariable();
// The calling thread's instance's registrar (its address), 0 when it has none.
uint32_t GetCurrentIdMappingRegistrar();
// Slot 1: the registrar blocks with the module's block.
void SubmitIdMappingBlocks(uint32_t registrar);

}  // namespace tavo::online::protocol_types
