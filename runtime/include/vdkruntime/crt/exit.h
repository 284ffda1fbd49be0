// The C runtime's exit-time list and program end. atexit and _onexit add a guest function
// address (no arguments) to one process-wide list; exit runs the list, last added first, on the
// calling guest thread, then ends the title through the exit hook. A routine added while the list
// runs is run next; a routine that calls exit itself continues the list where it stands.
#pragma once

#include <cstdint>
#include <functional>

namespace vdk::crt {

// Most routines the list holds; further registrations fail.
inline constexpr uint32_t kMaxExitRoutines = 0x10000;

// atexit: 0 when added, -1 when refused (0 address or full list).
int32_t Atexit(uint32_t routine);
// _onexit: the routine when added, 0 when refused.
uint32_t Onexit(uint32_t routine);

// Runs and empties the list (exit's first step); also for a shell that ends the title otherwise.
void RunExitList();
// Routines on the list.
uint32_t ExitListSize();

// How the title ends once the list has run: the shell installs its own (which must not return);
// the default, and a null hook, is std::exit with the code.
using ExitHook = std::function<void(int32_t code)>;
void SetExitHook(ExitHook hook);

// exit: runs the list, then the hook; std::exit should the hook return.
[[noreturn]] void Exit(int32_t code);
// _exit: the hook without the list.
[[noreturn]] void QuickExit(int32_t code);
// abort: logs, then the hook with code 3 and no list.
[[noreturn]] void Abort();

}  // namespace vdk::crt
