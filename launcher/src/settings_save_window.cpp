// The save's hand-over to the main window: the status line and the pages' edit state.
#include "settings_save.h"

#if __has_include("main_window.h")
#include "main_window.h"

namespace tavo::launcher {

bool SaveSettings() {
  const SaveOutcome outcome = RunSave();
  if (outcome.reloaded) LoadEditState();
  SetStatusText(outcome.status, outcome.statusIsError);
  return outcome.saved;
}

}  // namespace tavo::launcher
#endif
