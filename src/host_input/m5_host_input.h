// Scripted host input for automated runs of the game: a key schedule replayed into the game
// window (TAVO_INPUT_SCHEDULE, followed as it grows with TAVO_INPUT_FOLLOW), or, in a
// non-intrusive run (TAVO_NONINTRUSIVE), a bounded run that closes the window after
// TAVO_TEST_SECONDS seconds. At most one worker thread runs; every window action it causes is
// queued for the UI thread.
#pragma once

#include <thread>

#include <vdkruntime/ui/window.h>

namespace tavo::host_input {

class M5HostInput {
 public:
  M5HostInput() = default;
  // Stops and joins the worker thread.
  ~M5HostInput();
  M5HostInput(const M5HostInput&) = delete;
  M5HostInput& operator=(const M5HostInput&) = delete;

  // Reads the environment and starts what it asks for on the window (which may be null):
  //  - TAVO_NONINTRUSIVE set: with TAVO_TEST_SECONDS from 1 to 1500 (bounded_run.h), the bounded
  //    run, logging "M6 input source=XAM_schedule desktop_events=false"; it needs a window to
  //    close, so without one the line is logged and nothing starts. Otherwise nothing, silently.
  //  - else TAVO_INPUT_SCHEDULE set: the schedule replay; without a window it logs
  //    "M5 schedule no_window" (error) and starts nothing.
  // A thread started earlier is stopped and joined once the new one runs. The window also takes
  // a pad schedule's key entries (SetScheduledKeyWindow), until the next start or this object's
  // end. UI thread; the window must outlive the thread (Stop before destroying it).
  void Start(vdk::ui::Window* window);

  // Asks the worker thread to stop and joins it; does nothing when none runs.
  void Stop();

  // A worker thread was started and has not been joined yet (it may have finished its work).
  bool active() const { return worker_.joinable(); }

 private:
  std::jthread worker_;
};

}  // namespace tavo::host_input
