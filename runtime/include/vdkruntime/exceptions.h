// Guest exceptions on the host: the calling thread's chain of scope registrations, the two-phase
// dispatch over it, the translation of faults inside guest memory into guest exceptions, and the
// object that carries control to the frame a filter chose (see docs/exceptions-and-jumps.md).
#pragma once

#include <array>
#include <cstdint>

namespace vdk {
enum class LogCategoryId : uint16_t;  // vdkruntime/logging.h
}  // namespace vdk

namespace vdk::exceptions {

inline constexpr uint32_t kGuestExceptionCode = 0xE0473458;
inline constexpr uint32_t kGuestUnwindCode = 0xE0473459;
inline constexpr uint32_t kAccessViolationCode = 0xC0000005;
inline constexpr uint32_t kInPageErrorCode = 0xC0000006;
// Codes of the other fault signals (SIGILL, SIGFPE by its si_code).
inline constexpr uint32_t kIllegalInstructionCode = 0xC000001D;
inline constexpr uint32_t kFloatDivideByZeroCode = 0xC000008E;
inline constexpr uint32_t kFloatInexactResultCode = 0xC000008F;
inline constexpr uint32_t kFloatInvalidOperationCode = 0xC0000090;
inline constexpr uint32_t kFloatOverflowCode = 0xC0000091;
inline constexpr uint32_t kFloatUnderflowCode = 0xC0000093;
inline constexpr uint32_t kIntegerDivideByZeroCode = 0xC0000094;
inline constexpr uint32_t kIntegerOverflowCode = 0xC0000095;

// Access kinds of an access violation's first parameter.
inline constexpr uint32_t kAccessRead = 0;
inline constexpr uint32_t kAccessWrite = 1;
inline constexpr uint32_t kAccessExecute = 8;

// Flags bit 0 of an exception record: the raiser cannot continue after it.
inline constexpr uint32_t kNonContinuable = 1;
inline constexpr uint32_t kMaxParameters = 15;

// What a filter answers.
inline constexpr int kContinueExecution = -1;
inline constexpr int kContinueSearch = 0;
inline constexpr int kExecuteHandler = 1;

// The guest exception record raised with kGuestExceptionCode: 20 host-order words.
struct GuestExceptionRecord {
  uint32_t code = 0;
  uint32_t flags = 0;
  uint32_t nested = 0;
  uint32_t address = 0;
  uint32_t parameter_count = 0;
  std::array<uint32_t, kMaxParameters> parameters{};
};
static_assert(sizeof(GuestExceptionRecord) == 20 * 4);

// The parameter record of a guest unwind (kGuestUnwindCode): three host-order words.
struct GuestUnwindTarget {
  uint32_t establisher = 0;  // guest r1 of the frame to resume
  uint32_t address = 0;      // guest address at which that frame resumes
  uint32_t value = 0;        // r3 on resumption
};
static_assert(sizeof(GuestUnwindTarget) == 3 * 4);

// A host exception as every filter receives it. Parameters are host values: for
// kGuestExceptionCode parameter 0 points to a GuestExceptionRecord, for kGuestUnwindCode to a
// GuestUnwindTarget; for an access violation parameter 0 is the access kind and parameter 1 the
// faulting host address.
struct HostException {
  uint32_t code = 0;
  uint32_t flags = 0;
  bool unwinding = false;  // set while the exception is being unwound (filters never see it set)
  uint32_t parameter_count = 0;
  std::array<uint64_t, kMaxParameters> parameters{};
  // Where it arose on the host: the faulting instruction of a fault signal, the caller of the
  // raise entry point otherwise; 0 when not known.
  uint64_t address = 0;
  // For a fault signal, the handler's ucontext_t (the faulting thread's registers); null otherwise.
  const void* machine_context = nullptr;
};

// One entry of the calling thread's chain: a host frame that may take part in a dispatch. The
// constructor pushes it as the innermost entry and the destructor pops it, so entries live exactly
// as long as the frames that own them.
class ScopeRegistration {
 public:
  ScopeRegistration();
  virtual ~ScopeRegistration();
  ScopeRegistration(const ScopeRegistration&) = delete;
  ScopeRegistration& operator=(const ScopeRegistration&) = delete;

  // Phase 1: kContinueExecution, kContinueSearch or kExecuteHandler. Returning kExecuteHandler
  // chooses this frame; the dispatch then throws a FrameTransfer that only this frame catches.
  virtual int Filter(const HostException& exception) = 0;
  // The guest instruction the frame is executing, for reports.
  virtual uint32_t CurrentPc() const = 0;

  // Number of entries outside this one.
  uint32_t depth() const { return depth_; }

 private:
  ScopeRegistration* outer_;
  uint32_t depth_;
  friend class Chain;
};

// Thrown by the dispatch once a filter chose a frame. It derives from nothing, so handlers for
// std::exception let it pass; every frame it crosses runs its destructors (and so its termination
// handlers) on the way, and only the chosen frame catches it.
class FrameTransfer final {
 public:
  explicit FrameTransfer(const ScopeRegistration* target) : target_(target) {}
  bool Targets(const ScopeRegistration& frame) const { return target_ == &frame; }

 private:
  const ScopeRegistration* target_;
};

// While one exists, a dispatch on this thread searches only the registrations made after it was
// created: the frames already on the chain are busy (running a filter or a termination handler)
// and cannot be chosen again. An exception that nothing made later takes is unhandled.
class SearchFloor {
 public:
  SearchFloor();
  ~SearchFloor();
  SearchFloor(const SearchFloor&) = delete;
  SearchFloor& operator=(const SearchFloor&) = delete;

 private:
  uint32_t previous_;
};

// Dispatches a host exception over the calling thread's chain. Returns when a filter answered
// kContinueExecution; throws FrameTransfer when one chose its frame; with no taker the exception
// is unhandled: the unhandled hook runs and the process aborts. An address of 0 is taken to be the
// caller's.
void Raise(const HostException& exception);

// Raises kGuestExceptionCode with the record (the console's exception-raising service).
void RaiseGuestException(const GuestExceptionRecord& record);

// Raises kGuestUnwindCode: the frame whose establisher matches resumes at the address with
// r3 = value, after every frame in between ran its termination handlers.
[[noreturn]] void RaiseGuestUnwind(const GuestUnwindTarget& target);

// An execute fault at a guest address with no function (an indirect call the runtime cannot
// serve). Handled by a guest scope, it leaves through that scope's handler; unhandled, it is fatal.
[[noreturn]] void RaiseExecuteFault(uint32_t guest_address);

// Called on the raising or faulting thread before any filter sees the exception: at the start of
// every dispatch (Raise and the raise entry points) and for every fault signal the fault handler
// receives, inside guest memory or not, handled later or not. For a fault it runs inside the
// signal handler, so it keeps to what is safe there; it must not raise. A fault or raise inside
// the observer is not observed again. Null (the default) observes nothing; returns the previous.
using FirstChanceObserver = void (*)(const HostException& exception);
FirstChanceObserver SetFirstChanceObserver(FirstChanceObserver observer);

// Called once for an exception no frame takes, before the process ends: a raised exception no
// frame takes, a fault in guest memory no frame takes, and every fault signal outside guest memory
// (before it goes on to the handler installed before ours). The default logs one critical line on
// "krnl" with the code, the guest pc and, for an access violation, the access and the guest
// address. A crash reporter installs its own; returns the previous hook.
using UnhandledExceptionHook = void (*)(const HostException& exception, uint32_t guest_pc);
UnhandledExceptionHook SetUnhandledExceptionHook(UnhandledExceptionHook hook);

// Installs the fault handler for SIGSEGV, SIGBUS, SIGILL and SIGFPE. SIGSEGV and SIGBUS inside the
// active guest memory become access violations (in-page errors for SIGBUS) dispatched over the
// faulting thread's chain; every other fault is reported unhandled and goes to the handler that was
// installed before ours, or to the default action. Idempotent; the first scope registration of
// the process installs it too.
void InstallFaultTranslation();

// Ends the process at once (the platform's fast-fail) with one line on stderr naming the code.
[[noreturn]] void FastFail(uint32_t code);

// The "krnl" log category, on which the guest exception routines log.
LogCategoryId KernelLog();

}  // namespace vdk::exceptions
