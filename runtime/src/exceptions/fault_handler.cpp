// Fault signals. Faults inside guest memory become guest access violations; guest memory is the
// whole reservation, so a reference that runs over an edge of the mapping (into the page between
// the two views, or into the guard past 0xFFFFFFFF) is one too. The handler runs phase 1 of the
// dispatch on the faulting thread, then either returns (the instruction runs again) or throws the
// FrameTransfer out of the signal frame; the project compiles with -fnon-call-exceptions, so the
// faulting instruction's frame unwinds like any other. Every other fault is reported unhandled
// and handed on as if this handler had never been installed.
#include <array>
#include <cerrno>
#include <mutex>

#include <signal.h>
#include <ucontext.h>

#include <vdkruntime/guest_memory.h>

#include "dispatch.h"

namespace vdk::exceptions {

namespace {

constexpr std::array<int, 4> kFaultSignals = {SIGSEGV, SIGBUS, SIGILL, SIGFPE};
std::array<struct sigaction, kFaultSignals.size()> g_previous{};

const struct sigaction& PreviousAction(int signal_number) {
  for (size_t i = 0; i < kFaultSignals.size(); ++i) {
    if (kFaultSignals[i] == signal_number) return g_previous[i];
  }
  return g_previous[0];
}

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

uint64_t InstructionAddress(const void* context) {
#if defined(__x86_64__)
  return static_cast<uint64_t>(static_cast<const ucontext_t*>(context)->uc_mcontext.gregs[REG_RIP]);
#else
  (void)context;
  return 0;
#endif
}

uint32_t ArithmeticCode(int si_code) {
  switch (si_code) {
    case FPE_INTOVF:
      return kIntegerOverflowCode;
    case FPE_FLTDIV:
      return kFloatDivideByZeroCode;
    case FPE_FLTOVF:
      return kFloatOverflowCode;
    case FPE_FLTUND:
      return kFloatUnderflowCode;
    case FPE_FLTRES:
      return kFloatInexactResultCode;
    case FPE_FLTINV:
      return kFloatInvalidOperationCode;
    default:
      return kIntegerDivideByZeroCode;
  }
}

// A signal the kernel raised for an instruction (not one sent by kill or raise).
bool RaisedByInstruction(const siginfo_t& info) {
  return info.si_code > 0;
}

HostException FaultException(int signal_number, const siginfo_t& info, void* context) {
  HostException exception;
  exception.address = InstructionAddress(context);
  exception.machine_context = context;
  switch (signal_number) {
    case SIGILL:
      exception.code = kIllegalInstructionCode;
      break;
    case SIGFPE:
      exception.code = ArithmeticCode(info.si_code);
      break;
    default:
      exception.code = signal_number == SIGBUS ? kInPageErrorCode : kAccessViolationCode;
      if (RaisedByInstruction(info)) {
        exception.parameter_count = 2;
        exception.parameters[0] = AccessKind(context);
        exception.parameters[1] = reinterpret_cast<uintptr_t>(info.si_addr);
      }
      break;
  }
  return exception;
}

bool InGuestMemory(int signal_number, const siginfo_t& info) {
  if (signal_number != SIGSEGV && signal_number != SIGBUS) return false;
  const memory::GuestMemory* memory = memory::GuestMemory::Active();
  return RaisedByInstruction(info) && memory != nullptr && memory->ContainsHost(info.si_addr);
}

// Hands the fault on as if this handler had never been installed.
void ChainToPrevious(int signal_number, siginfo_t* info, void* context) {
  const struct sigaction& previous = PreviousAction(signal_number);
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
  if (!RaisedByInstruction(*info)) raise(signal_number);
}

void OnFault(int signal_number, siginfo_t* info, void* context) {
  const int saved_errno = errno;
  const HostException exception = FaultException(signal_number, *info, context);
  detail::NotifyFirstChance(exception);
  if (InGuestMemory(signal_number, *info)) {
    const detail::SearchResult result = detail::Search(exception);
    switch (result.outcome) {
      case detail::SearchOutcome::kContinueExecution:
        errno = saved_errno;
        return;
      case detail::SearchOutcome::kHandled:
        throw FrameTransfer(result.chosen);
      case detail::SearchOutcome::kUnhandled:
        break;
    }
  }
  detail::ReportUnhandled(exception);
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
    for (size_t i = 0; i < kFaultSignals.size(); ++i) {
      sigaction(kFaultSignals[i], &action, &g_previous[i]);
    }
  });
}

}  // namespace vdk::exceptions
