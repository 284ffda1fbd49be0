// The panel's picture of the installation's settings, read from the settings model stream that
// the settings script prints for "launcher-model". The panel keeps only a few record kinds and
// reads them leniently: whatever it cannot use it skips.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace tavo_pcset {

// The only kind of setting the panel lets the player change and save.
inline constexpr std::string_view kPreferenceKind = "preference";

// Setting key -> value (the panel's live, session, edited and baseline values).
using SettingValues = std::map<std::string, std::string>;

struct SettingGroup {
  std::string id;
  std::string label;

  friend bool operator==(const SettingGroup&, const SettingGroup&) = default;
};

// One value a setting offers, with its label.
struct SettingChoice {
  std::string value;
  std::string label;

  friend bool operator==(const SettingChoice&, const SettingChoice&) = default;
};

// The setting can be changed only while the setting `key` has the value `value`.
struct SettingRequirement {
  std::string key;
  std::string value;

  friend bool operator==(const SettingRequirement&, const SettingRequirement&) = default;
};

// All texts are the stream's UTF-8 bytes as printed (no unescaping, no trimming).
struct SettingRow {
  std::string key;
  std::string group;     // the SettingGroup id the row belongs to
  std::string kind;      // "preference" rows are the ones the panel may change
  std::string category;  // "platform", "enhancement", ...: carried, not shown
  std::string label;
  std::string help;
  std::string detail;  // kept, not used by the panel
  std::string value;   // what the installation stores now
  std::vector<SettingChoice> choices;
  std::vector<SettingRequirement> requirements;  // every REQUIRES record, in stream order
  bool isSlider = false;
  int32_t sliderMin = 0;
  int32_t sliderMax = 0;

  friend bool operator==(const SettingRow&, const SettingRow&) = default;
};

struct PanelModel {
  // The stream had its header, its END record and at least one setting. A model that is not
  // available is never shown.
  bool available = false;
  std::string settingsState;      // kept, not used by the panel
  std::string profileName;        // shown as "Profile: {profile}" when not empty
  std::string revision = "none";  // sent back with every save
  std::string language = "en";
  std::vector<SettingGroup> groups;
  std::vector<SettingRow> settings;
  SettingValues uiStrings;  // English text -> its text in `language`

  friend bool operator==(const PanelModel&, const PanelModel&) = default;
};

// True for the rows the panel may change and save ("preference").
bool IsPreference(const SettingRow& row);

// What one stream may make, far above any real settings model (about a hundred rows of a few
// choices each). VALUE and REQUIRES records attach to every earlier row with their key, so the
// records of a row and those of the whole model are bounded too.
inline constexpr size_t kMaxModelSettings = 4096;
inline constexpr size_t kMaxModelGroups = 4096;
inline constexpr size_t kMaxModelUiStrings = 65536;
inline constexpr size_t kMaxRowChoices = 1024;
inline constexpr size_t kMaxRowRequirements = 1024;
inline constexpr size_t kMaxModelAttachments = 65536;  // choices and requirements of all rows

// Reads the output of a finished "launcher-model" run. Never fails: unknown records, short lines
// and records naming no earlier setting are skipped, and an incomplete stream gives a model that
// is not available (its other fields still filled from what was read). A stream that would make
// more than a bound above gives the default model, not available, as an unreadable run does.
PanelModel ParseSettingsModel(std::string_view text);

}  // namespace tavo_pcset
