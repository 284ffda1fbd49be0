// Internals shared by the dispatch, the raise entry points and the fault handler.
#pragma once

#include <vdkruntime/exceptions.h>

namespace vdk::exceptions::detail {

enum class SearchOutcome { kContinueExecution, kHandled, kUnhandled };

struct SearchResult {
  SearchOutcome outcome = SearchOutcome::kUnhandled;
  const ScopeRegistration* chosen = nullptr;
};

// Hands the exception to the first-chance observer, unless one is running on this thread already.
void NotifyFirstChance(const HostException& exception);

// Phase 1: asks the eligible registrations of the calling thread, innermost first, until one
// answers kContinueExecution or kExecuteHandler. Nested dispatches deeper than kMaxNesting, and
// dispatches started while an unhandled exception is being reported, find nothing.
inline constexpr uint32_t kMaxNesting = 32;
SearchResult Search(const HostException& exception);

// Runs the unhandled hook once for the exception (with the innermost registration's pc). Returns
// false without running it when a report is already in progress on this thread.
bool ReportUnhandled(const HostException& exception);

// Reports the exception and ends the process.
[[noreturn]] void Fatal(const HostException& exception);

}  // namespace vdk::exceptions::detail
