#include "app/program_entry.h"

#include <memory>
#include <string>
#include <vector>

#include <vdkruntime/cvar/command_line.h>
#include <vdkruntime/log_config.h>
#include <vdkruntime/ui/app_context.h>

#include "desktop/taskbar_identity.h"
#include "os/os.h"

namespace tavo {

int RunProgram(int argc, char** argv, AppFactory factory) {
  // Linux hands the arguments over as UTF-8 already.
  const std::vector<std::string> positional = vdk::cvar::Init(argc, argv);
  vdk::cvar::ApplyEnvironment();
  vdk::InitLoggingEarly();

  int exit_code = 1;
  {
    // SDL reads the window class once, when its video starts.
    desktop::RequestProcessIdentity();
    vdk::ui::SDLWindowedAppContext app_context;
    if (!app_context.Initialize()) return 1;
    // Failing here leaves the apartment as it is: there is nothing to uninitialise.
    if (!os::InitializeComApartment()) return 1;

    std::unique_ptr<vdk::ui::WindowedApp> app = factory(app_context);
    app->set_parsed_positional_options(
        vdk::ui::MapPositionalOptions(app->positional_option_names(), positional));
    if (app->OnInitialize()) exit_code = app_context.RunMainMessageLoop();
    app_context.ExecutePendingFunctionsFromUIThread(false);
    app->OnDestroy();
    app.reset();
  }  // the UI context goes before the apartment
  os::UninitializeComApartment();
  return exit_code;
}

}  // namespace tavo
