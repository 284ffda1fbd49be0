// The per-function trace hook. Every guest function calls M2Enter first, with its trace name (a
// typed function runs on the thread's bound context, a raw one names the context it was given).
// The hook records the function per thread (for the fault log and the crash report) and, only
// while probes are installed, hands it and its context to the probe routine. It is also the safe
// point at which a suspended guest thread stops (vdkruntime/kernel/threads_safe_point.h).
//
// A typed entry is one thread-local store and one well-predicted test of one process-wide word; the
// slow half is reached by a call that preserves every register (vdk_trace_slow_entry), so that the
// entry makes its function save nothing, as a function without the hook would.
//
// Trace names: "__imp__sub_" and the entry address as eight upper-case hexadecimal digits for a
// function with a known guest entry (SubTraceName builds it at compile time); a function without
// one uses its own name, which must not end in eight hexadecimal digits (OwnTraceName checks it at
// compile time), so that the probes never mistake it for a guest address.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

#include <vdk/ppc/context.h>
#include <vdkruntime/guest_thread.h>
#include <vdkruntime/kernel/threads_safe_point.h>

namespace vdk::trace {

// The probe routine the host shell installs while probes are on.
using ProbeHook = void (*)(const char* name, PPCContext* ctx);

namespace detail {
// What the last entry on a thread left. A typed entry writes its name to last_function; a raw
// entry writes its name and context to the raw pair and kRawEntry to last_function.
struct ThreadTrace {
  const char* last_function;
  const char* raw_function;
  PPCContext* raw_context;
};
inline thread_local constinit ThreadTrace tls_trace{nullptr, nullptr, nullptr};
inline constinit const char kRawEntry = 0;
inline constinit std::atomic<ProbeHook> g_probe_hook{nullptr};

// The slow half of an entry, on the calling thread's last entry: the probe (when installed), then
// the safe point. Never throws.
void SlowEntry() noexcept;

// Calls SlowEntry with every general-purpose and vector register preserved (below the red zone),
// so that the caller keeps its arguments where they are across the rare call.
[[gnu::always_inline]] inline void CallSlowEntry() {
#if defined(__x86_64__)
  asm volatile(
      "lea -128(%%rsp), %%rsp\n\t"
      "call vdk_trace_slow_entry@PLT\n\t"
      "lea 128(%%rsp), %%rsp" ::: "memory");
#else
  SlowEntry();
#endif
}
}  // namespace detail

// Typed function entry: one thread-local store, then one test of one process-wide word, which is
// zero while no probe is installed and no suspension is pending.
inline void M2Enter(const char* name) {
  detail::tls_trace.last_function = name;
  if (kernel::EntryNeedsAttention()) [[unlikely]] {
    detail::CallSlowEntry();
  }
}

// Raw function entry, on the context it was given.
inline void M2Enter(const char* name, PPCContext* ctx) {
  detail::tls_trace = detail::ThreadTrace{&detail::kRawEntry, name, ctx};
  if (kernel::EntryNeedsAttention()) [[unlikely]] {
    detail::CallSlowEntry();
  }
}

// The last guest function the calling thread entered; null before the first. Kept after the guest
// code returns to the host.
inline const char* LastFunction() {
  const detail::ThreadTrace& trace = detail::tls_trace;
  return trace.last_function == &detail::kRawEntry ? trace.raw_function : trace.last_function;
}
// The context it runs on: the one a raw entry was given, else the thread's bound context (null
// while none is bound); null before the first entry.
inline PPCContext* LastContext() {
  const detail::ThreadTrace& trace = detail::tls_trace;
  if (trace.last_function == nullptr) return nullptr;
  if (trace.last_function == &detail::kRawEntry) return trace.raw_context;
  return runtime::tls_current_guest.context;
}

// Installs the probe routine for every thread (null turns probes off again).
inline void SetProbeHook(ProbeHook hook) {
  detail::g_probe_hook.store(hook, std::memory_order_relaxed);
  if (hook != nullptr) {
    kernel::detail::g_entry_attention.fetch_or(kernel::detail::kAttentionProbes);
  } else {
    kernel::detail::g_entry_attention.fetch_and(~kernel::detail::kAttentionProbes);
  }
}

// A zero-terminated trace name held in a constant.
template <size_t N>
struct TraceName {
  std::array<char, N> chars;
  constexpr const char* c_str() const { return chars.data(); }
};

inline constexpr char kSubPrefix[] = "__imp__sub_";

constexpr TraceName<sizeof(kSubPrefix) + 8> SubTraceName(uint32_t address) {
  TraceName<sizeof(kSubPrefix) + 8> name{};
  constexpr char kDigits[] = "0123456789ABCDEF";
  size_t i = 0;
  for (; kSubPrefix[i] != '\0'; ++i)
    name.chars[i] = kSubPrefix[i];
  for (int shift = 28; shift >= 0; shift -= 4)
    name.chars[i++] = kDigits[(address >> shift) & 0xF];
  name.chars[i] = '\0';
  return name;
}

namespace detail {
constexpr bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}
}  // namespace detail

// True when the probes would read the name's tail as a guest address.
template <size_t N>
constexpr bool EndsInGuestAddress(const char (&name)[N]) {
  constexpr size_t kLength = N - 1;
  if (kLength < 8) return false;
  for (size_t i = kLength - 8; i < kLength; ++i) {
    if (!detail::IsHexDigit(name[i])) return false;
  }
  return true;
}

// The trace name of a function without a known guest entry: its own name, usable as a template
// argument (OwnTraceName<"Name">), rejected at compile time when it ends in eight hex digits.
template <size_t N>
struct OwnTraceName {
  char chars[N];
  consteval OwnTraceName(const char (&name)[N]) : chars{} {  // NOLINT: implicit by design
    if (EndsInGuestAddress(name)) throw "a function's own trace name must not end in 8 hex digits";
    for (size_t i = 0; i < N; ++i)
      chars[i] = name[i];
  }
  constexpr const char* c_str() const { return chars; }
};

}  // namespace vdk::trace
