// Faults inside guest memory become guest access violations. The handler runs phase 1 of the
// dispatch on the faulting thread, then either returns (the instruction runs again) or throws the
// FrameTransfer out of the signal frame; the project compiles with -fnon-call-exceptions, so the
// faulting instruction's frame unwinds like any other.
#include <cerrno>
#include <mutex>

#include <signal.h>
#include <ucontext.h>

#include <vdkruntime/guest_memory.h>

#include "dispatch.h"

namespace vdk::exceptions {

namespace {

struct sigaction g_previous_segv;
struct sigaction g_previous_bus;

// x86-64 page-fault error code: bit 1 a write, bit 4 an instruction fetch.
uint32_t AccessKind(const void* context) {
#if defined(__x86_64__)
  const auto* uc = static_cast<const ucontext_t*>(context);
  const auto error = static_cast<uint64_t>(uc->uc_mcontext.gregs[REG_ERR]);
  if (error & 0x10) return kAccessExecute;
  if (error & 0x02) return kAccessWrite;
#else
  (void)context;
#endif
  return kAccessRead;
}

// Hands the fault on as if this handler had never been installed.
void ChainToPrevious(int signal_number, siginfo_t* info, void* context) {
  const struct sigaction& previous = signal_number == SIGBUS ? g_previous_bus : g_previous_segv;
  if ((previous.sa_flags & SA_SIGINFO) != 0 && previous.sa_sigaction != nullptr) {
    previous.sa_sigaction(signal_number, info, context);
    return;
  }
  if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN) {
    previous.sa_handler(signal_number);
    return;
  }
  // The default action: a fault of an instruction repeats when the handler returns and then
  // takes it; a signal sent by someone is raised again.
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(signal_number, &fallback, nullptr);
  if (info->si_code <= 0) raise(signal_number);
}

void OnFault(int signal_number, siginfo_t* info, void* context) {
  const int saved_errno = errno;
  const memory::GuestMemory* memory = memory::GuestMemory::Active();
  if (info->si_code > 0 && memory != nullptr && memory->ContainsHost(info->si_addr)) {
    HostException exception;
    exception.code = signal_number == SIGBUS ? kInPageErrorCode : kAccessViolationCode;
    exception.parameter_count = 2;
    exception.parameters[0] = AccessKind(context);
    exception.parameters[1] = reinterpret_cast<uintptr_t>(info->si_addr);
    const detail::SearchResult result = detail::Search(exception);
    switch (result.outcome) {
      case detail::SearchOutcome::kContinueExecution:
        errno = saved_errno;
        return;
      case detail::SearchOutcome::kHandled:
        throw FrameTransfer(result.chosen);
      case detail::SearchOutcome::kUnhandled:
        detail::ReportUnhandled(exception);
        break;
    }
  }
  errno = saved_errno;
  ChainToPrevious(signal_number, info, context);
}

}  // namespace

void InstallFaultTranslation() {
  static std::once_flag once;
  std::call_once(once, [] {
    struct sigaction action {};
    action.sa_sigaction = &OnFault;
    sigemptyset(&action.sa_mask);
    // SA_NODEFER: leaving the handler by an exception skips the kernel's restore of the signal
    // mask, so the fault signal must not be blocked while the handler runs.
    action.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigaction(SIGSEGV, &action, &g_previous_segv);
    sigaction(SIGBUS, &action, &g_previous_bus);
  });
}

}  // namespace vdk::exceptions
