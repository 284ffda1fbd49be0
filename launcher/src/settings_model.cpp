/*
 * Moves one settings model into another through a single list of member pairs, and reads fields of
 * split record lines with a bounds check.
 */
#include "settings_model.h"

namespace tavo::launcher {

// The move assignment reaches members only through this list, so a member missing here would be
// neither moved nor reset.
template <typename F>
void SettingsModel::ForEachMember(SettingsModel& a, SettingsModel& b, F f) {
  f(a.home, b.home);
  f(a.product, b.product);
  f(a.version, b.version);
  f(a.installState, b.installState);
  f(a.filesState, b.filesState);
  f(a.missingFile, b.missingFile);
  f(a.dataState, b.dataState);
  f(a.dataExtra, b.dataExtra);
  f(a.languageKey, b.languageKey);
  f(a.language, b.language);
  f(a.settingsState, b.settingsState);
  f(a.profile, b.profile);
  f(a.customBase, b.customBase);
  f(a.profileName, b.profileName);
  f(a.settingsExtra, b.settingsExtra);
  f(a.lastSession, b.lastSession);
  f(a.lastRunExtra, b.lastRunExtra);
  f(a.revision, b.revision);
  f(a.filesNumber, b.filesNumber);
  f(a.gameRunning, b.gameRunning);
  f(a.lastRunFailed, b.lastRunFailed);
  f(a.presets, b.presets);
  f(a.groups, b.groups);
  f(a.settings, b.settings);
  f(a.keyboardState, b.keyboardState);
  f(a.keyboardLayout, b.keyboardLayout);
  f(a.keyboardExtra, b.keyboardExtra);
  f(a.keyNote, b.keyNote);
  f(a.keyLayouts, b.keyLayouts);
  f(a.keyGroups, b.keyGroups);
  f(a.keyInputs, b.keyInputs);
  f(a.keyNames, b.keyNames);
  f(a.keyFallbacks, b.keyFallbacks);
  f(a.keyShares, b.keyShares);
  f(a.padState, b.padState);
  f(a.padExtra, b.padExtra);
  f(a.padButtons, b.padButtons);
  f(a.padGroups, b.padGroups);
  f(a.padActions, b.padActions);
  f(a.padBindings, b.padBindings);
}

SettingsModel& SettingsModel::operator=(SettingsModel&& other) noexcept {
  // Without this test a self-move would reach the reset below and empty the model.
  if (this == &other) return *this;
  // The source is left empty throughout (texts, `language` included, lists, tables, numbers).
  ForEachMember(*this, other, [](auto& mine, auto& theirs) {
    mine = std::move(theirs);
    // A move leaves numbers and flags as they were and standard strings in an unspecified state,
    // so the reset is explicit. `language` becomes empty here, not the "en" of a new model.
    theirs = {};
  });
  return *this;
}

// For a line split into two fields, n = 1 gives the second and n = 2 the empty text.
std::wstring FieldAt(const std::vector<std::wstring>& fields, size_t n) {
  return n < fields.size() ? fields[n] : std::wstring();
}

}  // namespace tavo::launcher
