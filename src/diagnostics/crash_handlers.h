// The game executable's crash handling, installed once right after logging is set up:
//  - a fault record (diagnostics/fault_record.h) for every exception as it is raised: fault
//    signals (SIGSEGV, SIGBUS, SIGILL, SIGFPE), guest exceptions the runtime raises, host C++
//    throws, and every critical log message;
//  - the crash report (diagnostics/crash_report.h) for the first exception nothing handles: an
//    unhandled guest exception, a fault signal the runtime's fault translation does not take, or
//    an uncaught C++ exception (std::terminate). The process then ends as it would have.
#pragma once

namespace tavo::diagnostics {

// Installs all of it, in this order: the runtime's fault translation, fault records for raised
// exceptions and throws, the critical-message sink on every log category, the context-line
// callback, then the unhandled-exception hook and the terminate handler. Later calls do nothing.
void InstallCrashHandlers();

}  // namespace tavo::diagnostics
