// The fault log: one record, appended to m2_faults.log in the current directory, for every
// exception raised in the process (handled or not) and for every critical log message. A record
// names the host location, the thread's last guest function and guest registers, and lists the
// host call stack.
#pragma once

#include <cstdint>

#include <vdkruntime/exceptions.h>

namespace tavo::diagnostics {

inline constexpr const char* kFaultLogFile = "m2_faults.log";

// Most host stack frames a record lists.
inline constexpr int kMaxStackFrames = 32;

// Appends the record of the exception:
//   M2 exception code=%08lX host_pc=%p last_entered_function=%s lr=%08X indirect=%08X sp=%08X
//      fault_address=%p                                   (one line; the fault address is the
//                                                          second parameter, null without one)
//   M2 exception_location module=%s offset=%llX           (the module holding host_pc)
//   M2 stack %u module=%s offset=%llX                     (one per frame, this function's first)
// A log that cannot be opened drops the record. Always returns kContinueSearch: dispatch goes on.
// Takes no lock of its own and allocates nothing; fit for a signal handler.
int WriteFaultRecord(const vdk::exceptions::HostException& exception);

// Loads what the first stack capture would load, so that records written from a signal handler
// do not. Called at installation.
void PrepareFaultRecords();

}  // namespace tavo::diagnostics
