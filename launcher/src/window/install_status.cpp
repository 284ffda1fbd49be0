/*
 * Builds the header texts and the status banner from the settings model and decides whether Play
 * can be used. A single blocking problem, or the ready text, forms the first line; notes about
 * unreadable settings or a failed last session follow on lines of their own.
 */
#include "window/install_status.h"

#include <string>

#include "app_state.h"
#include "localized_text.h"

namespace tavo::launcher {
namespace {

// The problem that keeps the game from starting, first that applies; empty when none does.
std::wstring BlockingProblem(const SettingsModel& model) {
  // The order is the priority: when the installation needs repair and the game is also running,
  // only the repair text appears.
  if (model.installState != L"ok")
    return LocalizeText(L"This installation needs repair. Run setup again and choose this folder.");
  if (model.filesState != L"ok") {
    return ExpandPlaceholders(
        L"Program files are missing ({file}). Run setup again to repair them.",
        {{L"file", model.missingFile}});
  }
  if (model.dataState != L"ok")
    return LocalizeText(
        L"Game data needs repair. Run setup again; your game package may be needed.");
  // A running game counts as blocking too, so Play is disabled until the model says that it has
  // ended.
  if (model.gameRunning)
    return LocalizeText(L"Brisko HD is running. Saved changes apply next time it starts.");
  return {};
}

}  // namespace

void UpdateInstallStatus() {
  SettingsAppState& state = g_app_state;
  WindowState& w = state.window;
  const SettingsModel& model = state.model;
  SetWindowTextW(w.versionLabel, LocalizeText(ExpandPlaceholders(L"Version {version}",
                                                                 {{L"version", model.version}}))
                                     .c_str());
  SetWindowTextW(w.installFolderLabel, LocalizeText(ExpandPlaceholders(L"Installed in {folder}",
                                                                       {{L"folder", model.home}}))
                                           .c_str());

  const std::wstring problem = BlockingProblem(model);
  std::wstring banner =
      problem.empty()
          ? LocalizeText(L"Ready to play. Settings apply the next time the game starts.")
          : problem;
  bool extra = false;
  // Each note starts a new line and sets extra, which marks the banner as an error without
  // blocking Play.
  const auto append = [&](const std::wstring& line) {
    banner += L"\n" + line;
    extra = true;
  };
  if (model.settingsState == L"invalid")
    append(
        LocalizeText(L"Saved settings could not be read. Save replaces them and keeps a backup."));
  if (model.lastRunFailed) {
    append(ExpandPlaceholders(L"The last session ended unexpectedly. Logs: sessions\\{session}",
                              {{L"session", model.lastSession}}));
  }
  if (model.keyboardState == L"invalid")
    append(LocalizeText(L"Saved keys could not be used. Save replaces them and keeps a backup."));
  if (model.padState == L"invalid") {
    append(LocalizeText(
        L"Saved controller buttons could not be used. Save replaces them and keeps a backup."));
  }
  // Wider than the test for Play below. With invalid saved keys and no blocking problem, the
  // banner says ready to play, adds the note and is marked as an error, while Play stays enabled.
  w.installStatusIsError = !problem.empty() || extra;
  SetWindowTextW(w.installStatusLabel, LocalizeText(banner).c_str());
  EnableWindow(w.playButton, problem.empty());
}

}  // namespace tavo::launcher
