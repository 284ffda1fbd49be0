// Per-instance values as the calling thread reads them (strings/instances/per_instance_variables.h holds
// the variables): the element of the thread's instance while the multi-instance switch is set and
// the thread works for an instance above 0 with an element for it, else the value of instance 0.
// The single-instance path reads one switch and takes no lock.
#pragma once

#include <cstdint>

#include "online/serialisation/instances/singleton_tables.h"
#include "online/serialisation/instances/system_error.h"

namespace tavo::online::serialisation {

// The guest address of the current instance's 88-byte settings entry of `variable` is
// GetInstanceEntry (system_error.h).
// The current instance's 16-bit value of `variable`, zero-extended (GetPerInstanceU16).
inline uint32_t GetInstanceShortValue(uint32_t variable) {
  return GetPerInstanceU16(variable);
}
// The 16-bit value at guest address `value` stored for the current instance (SetPerInstanceShort,
// singleton_tables.h). Returns the variable.
inline uint32_t SetInstanceShortValue(uint32_t variable, uint32_t value) {
  return SetPerInstanceShort(variable, value);
}
// GetInstanceEntry of kind-settings record `kind` (0..15); 0 for a kind above 15.
uint32_t GetPacketKindSettings(uint32_t kind);
// The framework's 16-bit per-instance setting for the current instance, and its store.
uint32_t GetInstanceShortSetting();
void SetInstanceShortSetting(uint32_t value);
// The 16-bit setting variable itself (made on first use, initial value 0).
uint32_t InstanceShortSettingVariable();
// Exit step: the 16-bit setting variable, when this generation made one, out of the registry
// chain, its array released and the variable freed; the next use makes a new one.
void DestroyInstanceShortSettingVariable();

// The settings-entry variable's destructor: its own class, out of the registry chain, its
// per-instance array (when it has one) released (category 10) and forgotten, its two entries'
// members back to their own class, then the plain registry entry's table back.
void PerInstanceVariableDestroy(uint32_t variable);
// PerInstanceVariableDestroy, then the variable freed (category 3) when bit 0 of flags is set.
// Returns the variable.
uint32_t PerInstanceVariableDeletingDestroy(uint32_t variable, uint32_t flags);

}  // namespace tavo::online::serialisation
