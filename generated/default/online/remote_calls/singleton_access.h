// The framework root of the calling thread's instance and what it owns
// (remote_calls_root_records.h): the root is the object registered in slot 3
// (serialisation/instances/singleton_tables.h); it counts as live while its reference count (its second word)
// is above 0. The getters take no lock and add no reference: a caller that keeps an object beyond
// the current operation holds a reference of its own.
#pragma once

#include <cstdint>

namespace tavo::online::remote_calls {

// The root registered for the calling thread's instance, live or not; 0 for none.
uint32_t GetFrameworkRoot();
// GetFrameworkRoot when its reference count is above 0, else 0.
uint32_t GetLiveFrameworkRoot();
// The live root's FrameworkCore, else 0.
uint32_t GetFrameworkCore();
// The live root's pending-call table, else 0.
uint32_t GetPendingCallTable();

// The protocol registry registered for the calling thread's instance (slot 11), 0 for none. The
// service object (slot 1) is serialisation::GetSlot1Object.
uint32_t GetProtocolRegistry();
// The protocol registry's protocol table, 0 when there is no registry (or it does not lie in guest
// memory).
uint32_t GetProtocolTable();
// Under the global lock: Release (slot 2) of the protocol registry; nothing when there is none.
void ReleaseProtocolRegistry();

}  // namespace tavo::online::remote_calls
