#include "app/program_entry.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <SDL.h>

#include <vdkglue/app_log.h>
#include <vdkruntime/cvar/command_line.h>
#include <vdkruntime/log_config.h>
#include <vdkruntime/ui/app_context.h>

#include "desktop/taskbar_identity.h"
#include "app/game_observers.h"
#include "app/heap_exit_report.h"
#include "diagnostics/crash_message.h"
#include "os/os.h"

namespace tavo {

namespace {

// Without a display SDL falls back to a video driver that draws nowhere (offscreen, or dummy):
// for a player that is no display at all. A driver named in SDL_VIDEODRIVER is taken as asked
// for, so automated runs can still choose the dummy driver on purpose.
bool VideoReachesTheScreen() {
  const char* requested = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  if (requested != nullptr && *requested != '\0') return true;
  const char* current = SDL_GetCurrentVideoDriver();
  const std::string_view driver = current != nullptr ? current : "";
  if (driver != "offscreen" && driver != "dummy") return true;
  VDK_LOG_ERROR(vdk::AppLog(), "No display: SDL video has only its {} driver", driver);
  return false;
}

}  // namespace

int RunProgram(int argc, char** argv, AppFactory factory) {
  // Linux hands the arguments over as UTF-8 already.
  const std::vector<std::string> positional = vdk::cvar::Init(argc, argv);
  vdk::cvar::ApplyEnvironment();
  vdk::InitLoggingEarly();
  // While the program has one thread and SDL has not started: the helper is a copy of it.
  diagnostics::StartCrashMessageHelper();

  int exit_code = 1;
  {
    // SDL reads the window class once, when its video starts.
    desktop::RequestProcessIdentity();
    vdk::ui::SDLWindowedAppContext app_context;
    if (!app_context.Initialize() || !VideoReachesTheScreen()) return 1;
    // Failing here leaves the apartment as it is: there is nothing to uninitialise.
    if (!os::InitializeComApartment()) return 1;

    std::unique_ptr<vdk::ui::WindowedApp> app = factory(app_context);
    app->set_parsed_positional_options(
        vdk::ui::MapPositionalOptions(app->positional_option_names(), positional));
    if (app->OnInitialize()) exit_code = app_context.RunMainMessageLoop();
    // While the runtime and its heaps still exist: the level channels' count at exit, and a
    // checking run's heap faults fail the run.
    LogLevelChannelsAtExit();
    exit_code = ExitCodeAfterHeapReports(exit_code, ReportProcessHeapsAtExit());
    app_context.ExecutePendingFunctionsFromUIThread(false);
    app->OnDestroy();
    app.reset();
  }  // the UI context goes before the apartment
  os::UninitializeComApartment();
  return exit_code;
}

}  // namespace tavo
