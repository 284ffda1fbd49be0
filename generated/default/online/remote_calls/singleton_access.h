// The framework root of the calling thread's instance and what it owns
// (remote_calls_root_records.h): the root is the object registered in slot 3
// (serialisation/singleton_tables.h); it counts as live while its reference count (its second word)
// is above 0. The getters take no lock and add no reference.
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

}  // namespace tavo::online::remote_calls
