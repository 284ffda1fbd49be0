/*
 * Keeps the title's exit-time routines and ends the process. Exit runs the routines, last added
 * first, then flushes the streams and calls EndTitle; QuickExit and Abort go straight to EndTitle.
 * One mutex guards the list and the hook, and it is not held while a routine or the hook runs.
 */
#include <cstdlib>
#include <mutex>
#include <utility>
#include <vector>

#include <vdk/guest/frame.h>
#include <vdk/guest/thread.h>
#include <vdkruntime/crt/exit.h>
#include <vdkruntime/files/stdio.h>
#include <vdkruntime/logging.h>

#include "crt_log.h"
#include "guest_call.h"

namespace vdk::crt {

namespace {

struct ExitState {
  std::mutex mutex;
  std::vector<uint32_t> routines;
  ExitHook hook;
};

ExitState& State() {
  static ExitState* state = new ExitState;  // never destroyed: exit may run during teardown
  return *state;
}

bool Add(uint32_t routine) {
  if (routine == 0) return false;
  ExitState& state = State();
  std::lock_guard lock(state.mutex);
  if (state.routines.size() >= kMaxExitRoutines) {
    VDK_LOG_ERROR(detail::CrtLog(), "Exit-time list full ({} routines); {:08X} not added",
                  kMaxExitRoutines, routine);
    return false;
  }
  state.routines.push_back(routine);
  return true;
}

// The most recently added routine, taken off the list, or 0 when it is empty.
uint32_t TakeLast() {
  ExitState& state = State();
  std::lock_guard lock(state.mutex);
  if (state.routines.empty()) return 0;
  const uint32_t routine = state.routines.back();
  state.routines.pop_back();
  return routine;
}

[[noreturn]] void EndTitle(int32_t code) {
  ExitHook hook;
  {
    ExitState& state = State();
    std::lock_guard lock(state.mutex);
    // Copied so that the hook runs without the lock and may itself call SetExitHook or Atexit.
    hook = state.hook;
  }
  // Flushed before the hook, which need not return; if it does, std::exit follows.
  logging::Flush();
  if (hook) hook(code);
  std::exit(code);
}

}  // namespace

int32_t Atexit(uint32_t routine) {
  return Add(routine) ? 0 : -1;
}

uint32_t Onexit(uint32_t routine) {
  return Add(routine) ? routine : 0;
}

uint32_t ExitListSize() {
  ExitState& state = State();
  std::lock_guard lock(state.mutex);
  return static_cast<uint32_t>(state.routines.size());
}

void RunExitList() {
  // When CanCallGuest refuses, the routines stay on the list without being run.
  if (ExitListSize() == 0 || !detail::CanCallGuest("exit-time list")) return;
  PPCContext& ctx = guest::Ctx();
  uint8_t* base = guest::Base();
  guest::StackFrame frame(ctx, base, 0);
  // Each routine leaves the list before it runs, so one that calls Exit again is not repeated. One
  // added by a running routine is taken next, as the list is read again each time.
  while (const uint32_t routine = TakeLast()) {
    detail::CallGuest(ctx, base, routine, 0);
  }
}

void SetExitHook(ExitHook hook) {
  ExitState& state = State();
  std::lock_guard lock(state.mutex);
  state.hook = std::move(hook);
}

void Exit(int32_t code) {
  VDK_LOG_INFO(detail::CrtLog(), "exit({}): running {} exit-time routines", code, ExitListSize());
  RunExitList();
  files::Fflush(0);  // the C runtime's streams are flushed after the exit-time routines
  EndTitle(code);
}

void QuickExit(int32_t code) {
  EndTitle(code);
}

void Abort() {
  VDK_LOG_CRITICAL(detail::CrtLog(), "abort() called by the title");
  EndTitle(3);
}

}  // namespace vdk::crt
