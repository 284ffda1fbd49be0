// Stored callback records (members_records.h): a function and the three arguments it
// is to be called with, carried to another place and called later through the record's slot 1.
// Each invocation counts in counter 0 of the diagnostic counters when they exist.
#pragma once

#include <cstdint>

namespace tavo::online::core_runtime {

// The record's table: slot 0 its deleting destructor, slot 1 StoredCallbackInvoke.
uint32_t StoredCallbackTable();
uint32_t StoredCallbackInit(uint32_t record, uint32_t function, uint32_t argument0,
                            uint32_t argument1, uint32_t argument2);
// Counter 0 + 1 (atomic) when the counters exist; then the function with the three arguments
// (0 and no call without one); its result passed back.
uint32_t StoredCallbackInvoke(uint32_t record);

// The process-wide callback function (0: none, as the program starts) and the owner word.
uint32_t GetGlobalCallbackFunction();
void SetGlobalCallbackFunction(uint32_t function);
// A stored callback of the global function on the guest stack, run under the owner word: a call
// from the thread that already runs it does nothing; another thread waits (polling every 10 ms)
// until the word is free.
void InvokeGlobalCallback(uint32_t a, uint32_t b, uint32_t c);

}  // namespace tavo::online::core_runtime
