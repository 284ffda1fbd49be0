// The console entry routine's work, for a title whose entry routine is native: keep the launch
// command line, run the static initialisers, call the title's main routine, run the exit-time
// list and end with main's result (the guest main thread's exit code, which ends the title).
#pragma once

#include <cstdint>
#include <span>

namespace vdk::crt {

// The result when the main routine has no function in the function table: nothing else runs.
inline constexpr int32_t kTitleStartNoMain = -1;

struct TitleStart {
  // Guest addresses of the static initialisers (void()), run in this order; an address the
  // function table serves nothing at is logged and skipped.
  std::span<const uint32_t> initialisers;
  // Guest address of the title's main routine: int32_t().
  uint32_t main = 0;
  // Host-side initialisers run before the guest ones, and their teardown after the exit-time
  // list (so that what they build outlives every guest initialiser's exit routine); may be null.
  void (*before_initialisers)() = nullptr;
  void (*after_exit_list)() = nullptr;
};

// Runs on a guest thread (the title's main thread); returns main's result. Each call runs the
// whole sequence again: the entry routine calls it once.
int32_t RunTitleStart(const TitleStart& start);

}  // namespace vdk::crt
