// The Settings app's picture of one installation, as the settings script describes it: status
// texts, interface language, saved profile and revision, profiles, settings with their choices, and
// the keyboard and controller descriptions with the saved bindings. Texts are held exactly as the
// stream gives them (not translated). Only the settings model loader fills a model.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
// Outside Windows (the readers' builds for the fuzz targets) the control handles are opaque.
struct HWND__;
using HWND = HWND__*;
#endif

namespace tavo::launcher {

// Two texts. A group (id, title), a key fallback, a setting's choice (value, label), or a keyboard
// binding or default (key, second key; either may be empty).
struct TextPair {
  std::wstring first;
  std::wstring second;

  friend bool operator==(const TextPair&, const TextPair&) = default;
};

// Three texts. A preset (profile key, display name, description) or a controller button (button
// id, display name, text).
struct TextTriple {
  std::wstring id;
  std::wstring name;
  std::wstring text;

  friend bool operator==(const TextTriple&, const TextTriple&) = default;
};

// When one key would serve two keyboard actions, the keyboard page accepts the sharing if `first`
// is what it looks up first and `second` and `third` are the other two texts in either order.
struct KeyShareRule {
  std::wstring first;
  std::wstring second;
  std::wstring third;

  friend bool operator==(const KeyShareRule&, const KeyShareRule&) = default;
};

struct SettingEntry {
  std::wstring key;
  std::wstring group;
  // "preset": part of the profiles, editable only in Custom; "preference": kept for every profile.
  std::wstring kind;
  std::wstring category;
  std::wstring label;
  std::wstring help;
  std::wstring detail;
  std::wstring vanillaValue;
  std::wstring hdplusValue;
  std::wstring value;
  // The setting is enabled only while the setting `requiresKey` has the value `requiresValue`.
  std::wstring requiresKey;
  std::wstring requiresValue;
  std::vector<TextPair> choices;
  bool isSlider = false;
  // Set by the settings page to show the setting in another group; empty after loading.
  std::wstring groupOverride;
  // Controls of the settings page; null after loading, never destroyed by the model.
  HWND labelWindow = nullptr;
  HWND controlWindow = nullptr;
  HWND helpWindow = nullptr;
  HWND sliderValueWindow = nullptr;
};

struct KeyLayoutEntry {
  std::wstring id;
  std::wstring name;
  std::wstring text;
  // Keyboard action id -> default (key, second key).
  std::map<std::wstring, TextPair> defaults;
};

struct KeyInputEntry {
  std::wstring id;
  std::wstring group;
  std::wstring text;
  std::wstring label;
  bool firstFlag = false;
  // The action must keep at least one key.
  bool required = false;
  TextPair binding;
  // Controls of the keyboard page; null after loading.
  HWND labelWindow = nullptr;
  HWND keyButton = nullptr;
  HWND secondKeyButton = nullptr;
};

struct KeyNameEntry {
  std::wstring id;
  std::wstring name;
  std::wstring text;
  // Scan codes that produce the key: two hexadecimal digits each, "E0" in front for extended keys.
  std::vector<std::wstring> scanCodes;
  bool flag = false;
};

struct PadActionEntry {
  std::wstring id;
  std::wstring group;
  std::wstring label;
  // Controls of the controller page; null after loading.
  HWND labelWindow = nullptr;
  HWND button = nullptr;
};

// Copies are deep; a moved-from model is left with empty texts, lists and tables (its `language`
// included), which the defaulted moves of the standard containers guarantee.
struct SettingsModel {
  SettingsModel() = default;
  SettingsModel(const SettingsModel&) = default;
  SettingsModel& operator=(const SettingsModel&) = default;
  SettingsModel(SettingsModel&& other) noexcept { *this = std::move(other); }
  SettingsModel& operator=(SettingsModel&& other) noexcept;

  std::wstring home;
  std::wstring product;
  std::wstring version;
  std::wstring installState;
  std::wstring filesState;
  std::wstring missingFile;
  std::wstring dataState;
  std::wstring dataExtra;

  std::wstring languageKey;
  std::wstring language = L"en";

  std::wstring settingsState;
  std::wstring profile;
  std::wstring customBase;
  std::wstring profileName;
  std::wstring settingsExtra;

  std::wstring lastSession;
  std::wstring lastRunExtra;
  std::wstring revision;

  int32_t filesNumber = 0;

  bool gameRunning = false;
  bool lastRunFailed = false;

  std::vector<TextTriple> presets;
  std::vector<TextPair> groups;
  std::vector<SettingEntry> settings;

  std::wstring keyboardState;
  std::wstring keyboardLayout;
  std::wstring keyboardExtra;
  std::wstring keyNote;

  std::vector<KeyLayoutEntry> keyLayouts;
  std::vector<TextPair> keyGroups;
  std::vector<KeyInputEntry> keyInputs;
  std::vector<KeyNameEntry> keyNames;
  std::vector<TextPair> keyFallbacks;
  std::vector<KeyShareRule> keyShares;

  std::wstring padState;
  std::wstring padExtra;

  std::vector<TextTriple> padButtons;
  std::vector<TextPair> padGroups;
  std::vector<PadActionEntry> padActions;
  // Controller button id -> the button id it acts as.
  std::map<std::wstring, std::wstring> padBindings;

 private:
  // Calls f(mine, theirs) for every member of the two models, in declaration order.
  template <typename F>
  static void ForEachMember(SettingsModel& a, SettingsModel& b, F f);
};

// Field `n` of a split record line (0 is the tag), or the empty text when the line is shorter.
std::wstring FieldAt(const std::vector<std::wstring>& fields, size_t n);

}  // namespace tavo::launcher
