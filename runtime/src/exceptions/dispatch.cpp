#include "dispatch.h"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <string>

#include <fmt/format.h>
#include <unistd.h>

#include <vdkruntime/guest_memory.h>
#include <vdkruntime/logging.h>

namespace vdk::exceptions {

// The calling thread's chain. Constant-initialised, so the fault handler can reach it without
// running any initialiser.
class Chain {
 public:
  ScopeRegistration* head = nullptr;
  uint32_t size = 0;
  uint32_t floor = 0;    // registrations with a smaller depth are busy and cannot be chosen
  uint32_t nesting = 0;  // dispatches in progress
  bool reporting = false;
  bool observing = false;  // the first-chance observer is running

  static ScopeRegistration* Outer(const ScopeRegistration& r) { return r.outer_; }
};

namespace {

constinit thread_local Chain t_chain;

void DefaultUnhandledHook(const HostException& exception, uint32_t guest_pc);
std::atomic<UnhandledExceptionHook> g_unhandled_hook{&DefaultUnhandledHook};
std::atomic<FirstChanceObserver> g_first_chance_observer{nullptr};

const char* AccessName(uint64_t kind) {
  switch (kind) {
    case kAccessRead:
      return "read";
    case kAccessWrite:
      return "write";
    case kAccessExecute:
      return "execute";
    default:
      return "access";
  }
}

// The guest address of an access violation's host address (its low 32 bits when it lies outside
// guest memory).
uint32_t FaultGuestAddress(uint64_t host) {
  const memory::GuestMemory* memory = memory::GuestMemory::Active();
  const auto* p = reinterpret_cast<const uint8_t*>(host);
  if (memory != nullptr && memory->ContainsHost(p)) return memory->GuestAddressOf(p);
  return static_cast<uint32_t>(host);
}

std::string Details(const HostException& exception) {
  const bool access_violation =
      exception.code == kAccessViolationCode || exception.code == kInPageErrorCode;
  if (access_violation && exception.parameter_count >= 2) {
    return fmt::format(" {} of guest {:08X}", AccessName(exception.parameters[0]),
                       FaultGuestAddress(exception.parameters[1]));
  }
  if (exception.code == kGuestExceptionCode && exception.parameter_count >= 1) {
    const auto* record = reinterpret_cast<const GuestExceptionRecord*>(exception.parameters[0]);
    return fmt::format(" guest code={:08X} address={:08X}", record->code, record->address);
  }
  if (exception.code == kGuestUnwindCode && exception.parameter_count >= 1) {
    const auto* target = reinterpret_cast<const GuestUnwindTarget*>(exception.parameters[0]);
    return fmt::format(" unwind to establisher={:08X} address={:08X}", target->establisher,
                       target->address);
  }
  return {};
}

void DefaultUnhandledHook(const HostException& exception, uint32_t guest_pc) {
  VDK_LOG_CRITICAL(KernelLog(), "Unhandled guest exception code={:08X} pc={:08X}{}", exception.code,
                   guest_pc, Details(exception));
  logging::Flush();
}

}  // namespace

ScopeRegistration::ScopeRegistration() : outer_(t_chain.head), depth_(t_chain.size) {
  static const bool installed = (InstallFaultTranslation(), true);
  (void)installed;
  t_chain.head = this;
  ++t_chain.size;
}

ScopeRegistration::~ScopeRegistration() {
  // Registrations live in host frames, so they leave the chain in the reverse order of entry.
  t_chain.head = outer_;
  t_chain.size = depth_;
}

SearchFloor::SearchFloor() : previous_(t_chain.floor) {
  t_chain.floor = t_chain.size;
}

SearchFloor::~SearchFloor() {
  t_chain.floor = previous_;
}

namespace detail {

namespace {
// Counts a dispatch in progress; a filter may leave by an exception (a guest longjmp), so the
// count is restored by the destructor.
class Nesting {
 public:
  Nesting() { ++t_chain.nesting; }
  ~Nesting() { --t_chain.nesting; }
  Nesting(const Nesting&) = delete;
  Nesting& operator=(const Nesting&) = delete;
};
}  // namespace

void NotifyFirstChance(const HostException& exception) {
  Chain& chain = t_chain;
  const FirstChanceObserver observer = g_first_chance_observer.load();
  if (observer == nullptr || chain.observing) return;
  chain.observing = true;
  observer(exception);
  chain.observing = false;
}

SearchResult Search(const HostException& exception) {
  Chain& chain = t_chain;
  if (chain.reporting || chain.nesting >= kMaxNesting) return {};
  Nesting nesting;
  const uint32_t floor = chain.floor;
  for (ScopeRegistration* r = chain.head; r != nullptr && r->depth() >= floor;
       r = Chain::Outer(*r)) {
    int disposition;
    {
      // A fault or raise inside the filter may only be taken by frames its own code registers.
      SearchFloor busy;
      disposition = r->Filter(exception);
    }
    if (disposition < 0) return {SearchOutcome::kContinueExecution, nullptr};
    if (disposition > 0) return {SearchOutcome::kHandled, r};
  }
  return {};
}

// The guest pc of an exception: an execute fault happened at the address it tried to run;
// anything else at the innermost registered frame's current pc (0 without one).
uint32_t FaultPc(const HostException& exception, const Chain& chain) {
  if (exception.code == kAccessViolationCode && exception.parameter_count >= 2 &&
      exception.parameters[0] == kAccessExecute) {
    return FaultGuestAddress(exception.parameters[1]);
  }
  return chain.head != nullptr ? chain.head->CurrentPc() : 0;
}

bool ReportUnhandled(const HostException& exception) {
  Chain& chain = t_chain;
  if (chain.reporting) return false;
  chain.reporting = true;
  const uint32_t pc = FaultPc(exception, chain);
  g_unhandled_hook.load()(exception, pc);
  chain.reporting = false;
  return true;
}

void Fatal(const HostException& exception) {
  ReportUnhandled(exception);
  std::abort();
}

}  // namespace detail

void Raise(const HostException& exception) {
  HostException raised = exception;
  if (raised.address == 0) {
    raised.address = reinterpret_cast<uintptr_t>(__builtin_return_address(0));
  }
  detail::NotifyFirstChance(raised);
  const detail::SearchResult result = detail::Search(raised);
  switch (result.outcome) {
    case detail::SearchOutcome::kContinueExecution:
      return;
    case detail::SearchOutcome::kHandled:
      throw FrameTransfer(result.chosen);
    case detail::SearchOutcome::kUnhandled:
      break;
  }
  detail::Fatal(raised);
}

FirstChanceObserver SetFirstChanceObserver(FirstChanceObserver observer) {
  return g_first_chance_observer.exchange(observer);
}

UnhandledExceptionHook SetUnhandledExceptionHook(UnhandledExceptionHook hook) {
  return g_unhandled_hook.exchange(hook != nullptr ? hook : &DefaultUnhandledHook);
}

void FastFail(uint32_t code) {
  const std::string line = fmt::format("fast fail: code {}\n", code);
  [[maybe_unused]] ssize_t written = write(STDERR_FILENO, line.data(), line.size());
  // At once: no crash handler, no exit handlers.
  std::signal(SIGABRT, SIG_DFL);
  std::abort();
}

LogCategoryId KernelLog() {
  static const LogCategoryId id = RegisterLogCategory("krnl");
  return id;
}

}  // namespace vdk::exceptions
