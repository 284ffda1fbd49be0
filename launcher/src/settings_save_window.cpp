// The save's hand-over to the main window: the edit state is re-read from the reloaded model and
// the outcome goes to the status line.
#include "settings_save.h"
#include "window/main_window.h"
#include "window/option_rows.h"

namespace tavo::launcher {

bool SaveSettings() {
  const SaveOutcome outcome = RunSave();
  if (outcome.reloaded) RefreshFromModel();
  SetStatusText(outcome.status, outcome.statusIsError);
  return outcome.saved;
}

}  // namespace tavo::launcher
