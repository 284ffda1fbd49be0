/*
 * Runs one launch from save to outcome in a single call, working on the shared app state. A failed
 * save ends it before anything is started, and PumpMessages is handed to the launch so that
 * messages can be handled meanwhile. Each result then becomes a status line, except a started
 * game, which destroys the window.
 */
#include "window/play_from_window.h"

#include "app_state.h"
#include "game_launch.h"
#include "localized_text.h"
#include "settings_save.h"
#include "text_ops.h"
#include "window/main_window.h"

namespace tavo::launcher {

void PlayFromWindow() {
  SettingsAppState& state = g_app_state;
  if (state.unsavedChanges && !SaveSettings()) return;
  const bool dry_run = state.uiTestRunning;
  SetStatusText(LocalizeText(dry_run ? L"Checking the launch (test mode: dry run)..."
                                     : L"Starting Brisko HD..."),
                false);
  HWND main_window = state.window.mainWindow;
  EnableWindow(state.window.playButton, FALSE);
  EnableWindow(main_window, FALSE);
  std::wstring message;
  const LaunchResult result = LaunchGame(dry_run, message, PumpMessages);
  // Both are enabled again before the result is looked at, so no return below leaves the window
  // deaf to input.
  EnableWindow(main_window, TRUE);
  EnableWindow(state.window.playButton, TRUE);

  switch (result) {
    case LaunchResult::kStarted:
      DestroyWindow(main_window);
      return;
    case LaunchResult::kEnded:
      SetStatusText(
          LocalizeText(dry_run ? L"Dry run passed: the game would start with these settings."
                               : L"The game has ended."),
          false);
      if (state.uiTestRunning)
        state.uiTestEvents.push_back(L"play-output: " + TrimWhitespace(message));
      return;
    case LaunchResult::kFailed:
      // On failure a dry run appends the launch's own message, while a real launch points to the
      // log.
      SetStatusText(dry_run ? LocalizeText(L"The game could not be started: ") + message
                            : LocalizeText(L"The game could not start. Check "
                                           L"cache/launcher_play.log or run setup to repair it."),
                    true);
      return;
    case LaunchResult::kAlreadyRunning:
      SetStatusText(LocalizeText(L"Brisko HD is already running."), true);
      return;
    case LaunchResult::kBusy:
      SetStatusText(LocalizeText(L"The game is already being started."), true);
      return;
    case LaunchResult::kSlow:
      SetStatusText(message, true);
      return;
  }
}

}  // namespace tavo::launcher
