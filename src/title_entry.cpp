// The console image's entry routine in the game executable (the test title has its own): the
// launch command line kept, the online framework's process-wide objects and the image's static
// initialisers built, the game's main routine run, the exit-time list run, then the framework's
// objects taken down; main's result is the guest main thread's exit code, which ends the title.
#include <cstdint>

#include <vdk/guest/entry.h>
#include <vdk/guest/registry.h>
#include <vdk/ppc/image.h>
#include <vdkruntime/cvar/library_flags.h>
#include <vdkruntime/kernel/launch_command_line.h>

#include "app/title_start.h"
#include "online/framework_lifetime.h"

namespace tavo {
namespace {

inline constexpr vdk::guest::Entry<vdk::image::kEntryRoutine, uint32_t()> kConsoleEntry;

uint32_t ConsoleEntry() {
  vdk::guest::Enter(kConsoleEntry);
  // The host's launch setting is the command line the console would have handed over.
  vdk::kernel::SetLaunchCommandLine(vdk::cvar::Library().launch_line.Get());
  vdk::crt::TitleStart start = GameTitleStart();
  start.before_initialisers = &online::RunFrameworkStaticInitialisers;
  start.after_exit_list = &online::RunFrameworkExitSteps;
  return static_cast<uint32_t>(vdk::crt::RunTitleStart(start));
}

}  // namespace
}  // namespace tavo

VDK_GUEST_FUNCTION(tavo::kConsoleEntry, tavo::ConsoleEntry);
