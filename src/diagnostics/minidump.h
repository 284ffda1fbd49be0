// The crash dump: a minidump of the calling thread at an exception, written without allocating
// (fit for a signal handler). It holds the system information, the process id, the exception with
// its thread id, the thread with its registers (from the fault's ucontext when the exception came
// from a fault signal, else as the writer found them) and its stack memory, and the list of loaded
// modules with their build ids, so that a debugger can open it with the program's files.
//
// The exception record follows the Linux dumps' convention, which debuggers rely on: the code is
// the signal that ends the process (SIGSEGV, SIGBUS, SIGILL, SIGFPE, or SIGABRT for raised
// exceptions and uncaught throws), the address is the faulting address of an access violation or
// in-page error and the exception's host address otherwise, the flags are 0. The information words
// hold the exception's own code (0xC0000005, 0xE0473458, ...), its host address, then its
// parameters.
#pragma once

#include <vdkruntime/exceptions.h>

namespace tavo::diagnostics {

class RawFile;

// Counts what the dump reports of the machine (the processors) while the process is sound; called
// when the handlers are installed. Until then the dump reports one processor.
void PrepareMinidump();

// Writes the dump into the file, which is open and empty. False when a write failed. One dump at
// a time: the writer keeps its larger buffers in static storage.
bool WriteMinidump(RawFile& file, const vdk::exceptions::HostException& exception);

}  // namespace tavo::diagnostics
