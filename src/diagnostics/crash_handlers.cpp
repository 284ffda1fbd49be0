#include "diagnostics/crash_handlers.h"

#include <cstdlib>
#include <exception>
#include <memory>
#include <mutex>

#include <cxxabi.h>

#include <vdkruntime/exceptions.h>
#include <vdkruntime/logging.h>

#include "diagnostics/crash_report.h"
#include "diagnostics/fault_record.h"
#include "diagnostics/guest_location.h"
#include "diagnostics/m2_fatal_sink.h"
#include "diagnostics/throw_hook.h"

namespace tavo::diagnostics {

namespace {

namespace ex = vdk::exceptions;

ex::UnhandledExceptionHook g_previous_unhandled = nullptr;
std::terminate_handler g_previous_terminate = nullptr;

void RecordFirstChance(const ex::HostException& exception) {
  WriteFaultRecord(exception);
}

// The report first; then, for a raised exception, the runtime's own handling (its log line), after
// which the runtime ends the process: abort for a raised exception, the signal's previous handler
// or default action for a fault. Inside a signal handler the runtime's log line is left out: the
// fault may have struck inside the logger or the allocator, and logging there could hang the
// process instead of ending it (the report already says everything the line would).
void ReportUnhandled(const ex::HostException& exception, uint32_t guest_pc) {
  WriteCrashReport(exception);
  if (exception.machine_context != nullptr) return;
  if (g_previous_unhandled != nullptr) g_previous_unhandled(exception, guest_pc);
}

// An uncaught C++ exception (terminate with an exception in flight) is reported; then the previous
// handler prints and aborts as usual.
[[noreturn]] void ReportUncaughtThrow() {
  if (const std::type_info* type = abi::__cxa_current_exception_type()) {
    WriteCrashReport(UncaughtThrow(*type));
  }
  if (g_previous_terminate != nullptr) g_previous_terminate();
  std::abort();
}

}  // namespace

void InstallCrashHandlers() {
  static std::once_flag once;
  std::call_once(once, [] {
    // The runtime's handler is installed first, so that it is the one the kernel calls and it
    // hands every fault it does not take to the report below.
    ex::InstallFaultTranslation();
    PrepareFaultRecords();
    PrepareCrashReport();
    ex::SetFirstChanceObserver(&RecordFirstChance);
    EnableThrowRecords();
    vdk::logging::AddSink(std::make_shared<M2FatalSink>());
    SetContextLineCallback(&FormatContextLine);
    g_previous_unhandled = ex::SetUnhandledExceptionHook(&ReportUnhandled);
    g_previous_terminate = std::set_terminate(&ReportUncaughtThrow);
  });
}

}  // namespace tavo::diagnostics
