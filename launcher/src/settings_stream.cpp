/*
 * Reads the settings script's tab-separated output into a settings model and a table of interface
 * texts. The stream is first checked as a whole by exit code, header and closing "END" line, and
 * only then are the old contents replaced. Each line is handled by its tag: a table covers plain
 * text fields, and a chain of tests covers numbers, flags and lists. Records that refer to a
 * setting, layout or action find it through an id index, so they must come after the record that
 * creates it. A final check refuses a model that lacks a required part.
 */
#include "settings_stream.h"

#include <array>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "text_ops.h"

namespace tavo::launcher {
namespace {

using Fields = std::vector<std::wstring>;
using TextMember = std::wstring SettingsModel::*;

// Single-valued records whose fields are plain texts: field n goes to members[n - 1] (null: not a
// text field). A repeated record overwrites.
struct TextRecord {
  std::wstring_view tag;
  // Members not given in an initializer are null, so records with fewer than five text fields need
  // no padding.
  std::array<TextMember, 5> members;
};

// The null in FILES keeps the place of field 2, a number, so that the third member still lines up
// with field 3. Read parses that number separately.
constexpr TextRecord kTextRecords[] = {
    {L"HOME", {&SettingsModel::home}},
    {L"PRODUCT", {&SettingsModel::product}},
    {L"VERSION", {&SettingsModel::version}},
    {L"INSTALL", {&SettingsModel::installState}},
    {L"FILES", {&SettingsModel::filesState, nullptr, &SettingsModel::missingFile}},
    {L"DATA", {&SettingsModel::dataState, &SettingsModel::dataExtra}},
    {L"LASTRUN", {&SettingsModel::lastSession, &SettingsModel::lastRunExtra}},
    {L"LANG", {&SettingsModel::languageKey, &SettingsModel::language}},
    {L"SETTINGS",
     {&SettingsModel::settingsState, &SettingsModel::profile, &SettingsModel::customBase,
      &SettingsModel::profileName, &SettingsModel::settingsExtra}},
    {L"REVISION", {&SettingsModel::revision}},
    {L"KEYBOARD",
     {&SettingsModel::keyboardState, &SettingsModel::keyboardLayout,
      &SettingsModel::keyboardExtra}},
    {L"KEYNOTE", {&SettingsModel::keyNote}},
    {L"PADSTATE", {&SettingsModel::padState, &SettingsModel::padExtra}},
};

// Only the exact text "1" sets a flag; "true", "01" and an empty or absent field do not.
bool IsFlag(const std::wstring& text) {
  return text == L"1";
}

// The error text of a refused stream: the exit code and the end of what the script printed.
std::wstring UnreadableStreamError(uint32_t exit_code, const std::wstring& text) {
  std::wstring tail = TrimWhitespace(text);
  // The end is kept rather than the start, and "..." marks the cut. The dots come on top of the
  // limit, so a shortened tail is three characters longer than it.
  if (tail.size() > kStreamErrorTailChars) {
    tail = L"..." + tail.substr(tail.size() - kStreamErrorTailChars);
  }
  return L"the installation could not be read (exit code " + std::to_wstring(exit_code) + L"): " +
         tail;
}

// Where in a list the entries with each id are, filled as the entries are appended: the positions
// of the first kMaxEntriesReachedPerId entries with that id.
class IdIndex {
 public:
  void Add(const std::wstring& id, size_t position) {
    Positions& positions = by_id_[id];
    // Further entries with the same id stay in the model's list, but later records no longer reach
    // them. This bounds the work that one record can cause when an id is repeated many times.
    if (positions.count < positions.at.size()) positions.at[positions.count++] = position;
  }

  // The span points into this index and covers the entries known at the time of the call. An
  // unknown id gives an empty span, so the callers' loops simply do nothing.
  std::span<const size_t> Find(const std::wstring& id) const {
    const auto it = by_id_.find(id);
    if (it == by_id_.end()) return {};
    return {it->second.at.data(), it->second.count};
  }

 private:
  struct Positions {
    std::array<size_t, kMaxEntriesReachedPerId> at{};
    size_t count = 0;
  };
  std::unordered_map<std::wstring, Positions> by_id_;
};

class RecordReader {
 public:
  RecordReader(SettingsModel& model, UiTextMap& text_map) : model_(model), text_map_(text_map) {}

  // The line must have at least one field, because the tag is read without a bounds check.
  void Read(const Fields& f) {
    const std::wstring& tag = f[0];
    for (const TextRecord& record : kTextRecords) {
      if (tag != record.tag) continue;
      for (size_t i = 0; i < record.members.size(); ++i) {
        // Fields missing from a short line overwrite too. A LANG record without its second text
        // leaves `language` empty; the default "en" survives only when no LANG record comes.
        if (record.members[i] != nullptr) model_.*record.members[i] = FieldAt(f, i + 1);
      }
      break;
    }
    // This is a separate chain, not an alternative to the table, because FILES and LASTRUN have
    // text fields stored above and one more field handled here. Unknown tags fall through and
    // change nothing.
    if (tag == L"FILES") {
      model_.filesNumber = ParseLeadingInt32(FieldAt(f, 2));
    } else if (tag == L"RUNNING") {
      model_.gameRunning = IsFlag(FieldAt(f, 1));
    } else if (tag == L"LASTRUN") {
      model_.lastRunFailed = IsFlag(FieldAt(f, 3));
    } else if (tag == L"PRESET") {
      model_.presets.push_back({FieldAt(f, 1), FieldAt(f, 2), FieldAt(f, 3)});
    } else if (tag == L"GROUP") {
      model_.groups.push_back({FieldAt(f, 1), FieldAt(f, 2)});
    } else if (tag == L"SETTING") {
      ReadSetting(f);
    } else if (tag == L"VALUE") {
      // A VALUE line before its SETTING line finds no entry and is dropped. Several lines for one
      // key append choices in stream order.
      for (size_t i : settings_by_key_.Find(FieldAt(f, 1)))
        model_.settings[i].choices.push_back({FieldAt(f, 2), FieldAt(f, 3)});
    } else if (tag == L"REQUIRES") {
      for (size_t i : settings_by_key_.Find(FieldAt(f, 1))) {
        model_.settings[i].requiresKey = FieldAt(f, 2);
        model_.settings[i].requiresValue = FieldAt(f, 3);
      }
    } else if (tag == L"SLIDER") {
      for (size_t i : settings_by_key_.Find(FieldAt(f, 1)))
        model_.settings[i].isSlider = true;
    } else if (tag == L"UISTRING") {
      text_map_[FieldAt(f, 1)] = FieldAt(f, 2);
    } else if (tag == L"KEYLAYOUT") {
      // The position is taken before the append, when the list's size is the index the new entry
      // will get.
      layouts_by_id_.Add(FieldAt(f, 1), model_.keyLayouts.size());
      model_.keyLayouts.push_back({FieldAt(f, 1), FieldAt(f, 2), FieldAt(f, 3), {}});
    } else if (tag == L"KEYDEFAULT") {
      for (size_t i : layouts_by_id_.Find(FieldAt(f, 1)))
        model_.keyLayouts[i].defaults[FieldAt(f, 2)] = {FieldAt(f, 3), FieldAt(f, 4)};
    } else if (tag == L"KEYGROUP") {
      model_.keyGroups.push_back({FieldAt(f, 1), FieldAt(f, 2)});
    } else if (tag == L"KEYINPUT") {
      KeyInputEntry input;
      input.id = FieldAt(f, 1);
      input.group = FieldAt(f, 2);
      input.text = FieldAt(f, 5);
      input.label = FieldAt(f, 6);
      // The two flags are fields 3 and 4, ahead of the text and label in fields 5 and 6.
      input.firstFlag = IsFlag(FieldAt(f, 3));
      input.required = IsFlag(FieldAt(f, 4));
      inputs_by_id_.Add(input.id, model_.keyInputs.size());
      model_.keyInputs.push_back(std::move(input));
    } else if (tag == L"KEYBIND") {
      for (size_t i : inputs_by_id_.Find(FieldAt(f, 1)))
        model_.keyInputs[i].binding = {FieldAt(f, 2), FieldAt(f, 3)};
    } else if (tag == L"KEYNAME") {
      // The scan codes are field 3 and the text is field 4, the reverse of their order in the
      // entry. A field "1C,E01C" gives two codes.
      model_.keyNames.push_back({FieldAt(f, 1), FieldAt(f, 2), FieldAt(f, 4),
                                 SplitText(FieldAt(f, 3), L','), IsFlag(FieldAt(f, 5))});
    } else if (tag == L"KEYFALLBACK") {
      model_.keyFallbacks.push_back({FieldAt(f, 1), FieldAt(f, 2)});
    } else if (tag == L"KEYSHARE") {
      model_.keyShares.push_back({FieldAt(f, 1), FieldAt(f, 2), FieldAt(f, 3)});
    } else if (tag == L"PADBUTTON") {
      model_.padButtons.push_back({FieldAt(f, 1), FieldAt(f, 2), FieldAt(f, 3)});
    } else if (tag == L"PADGROUP") {
      model_.padGroups.push_back({FieldAt(f, 1), FieldAt(f, 2)});
    } else if (tag == L"PADACTION") {
      PadActionEntry action;
      action.id = FieldAt(f, 1);
      action.group = FieldAt(f, 2);
      action.label = FieldAt(f, 3);
      model_.padActions.push_back(std::move(action));
    } else if (tag == L"PADBIND") {
      model_.padBindings[FieldAt(f, 1)] = FieldAt(f, 2);
    }
  }

 private:
  void ReadSetting(const Fields& f) {
    SettingEntry s;
    s.key = FieldAt(f, 1);
    s.group = FieldAt(f, 2);
    s.kind = FieldAt(f, 3);
    s.category = FieldAt(f, 4);
    s.label = FieldAt(f, 5);
    s.help = FieldAt(f, 6);
    s.detail = FieldAt(f, 7);
    s.vanillaValue = FieldAt(f, 8);
    s.hdplusValue = FieldAt(f, 9);
    s.value = FieldAt(f, 10);
    // The key must be indexed before the entry is moved into the list, since the move may empty
    // it.
    settings_by_key_.Add(s.key, model_.settings.size());
    model_.settings.push_back(std::move(s));
  }

  SettingsModel& model_;
  UiTextMap& text_map_;
  // The entries that records naming an earlier setting, layout or action reach.
  IdIndex settings_by_key_;
  IdIndex layouts_by_id_;
  IdIndex inputs_by_id_;
};

// The first completeness rule the model breaks, or null when it holds them all.
const wchar_t* IncompleteModelError(const SettingsModel& model, const UiTextMap& text_map) {
  if (model.languageKey.empty() || text_map.empty()) {
    return L"The Settings components do not match. Run setup to repair this installation.";
  }
  // Exactly three presets are required, so an additional or repeated PRESET line is refused as
  // well.
  if (model.presets.size() != 3 || model.settings.empty()) {
    return L"the settings description is incomplete";
  }
  if (model.keyLayouts.empty() || model.keyInputs.empty() || model.keyNames.empty()) {
    return L"the keyboard description is incomplete";
  }
  // Bindings are a table keyed by button id, so repeated ids count once: four buttons with four
  // PADBIND lines, two for the same button, give 4 against 3 and are refused. Only the counts are
  // compared, not the ids.
  if (model.padButtons.empty() || model.padActions.empty() ||
      model.padBindings.size() != model.padButtons.size()) {
    return L"the controller description is incomplete";
  }
  return nullptr;
}

}  // namespace

bool ReadSettingsStream(const std::string& output, uint32_t exit_code, SettingsModel& model,
                        UiTextMap& text_map, std::wstring& language, std::wstring& error) {
  const std::wstring text = DecodeUtf8(output);
  std::vector<std::wstring> lines = SplitText(text, L'\n');
  // Blank lines at the end, such as the one after a final line break, would otherwise hide "END"
  // as the last line.
  while (!lines.empty() && IsBlank(lines.back()))
    lines.pop_back();
  // A stream cut off in the middle lacks its "END" and is refused here, before anything but
  // `error` is changed.
  if (exit_code != 0 || lines.empty() || lines.front() != kSettingsStreamHeader ||
      lines.back() != L"END") {
    error = UnreadableStreamError(exit_code, text);
    return false;
  }

  // From here on the caller's old contents are gone, even if the completeness check below returns
  // false. Starting empty also keeps lists from an earlier read from being appended to.
  model = SettingsModel();
  text_map.clear();
  RecordReader reader(model, text_map);
  // The first and last lines go through the reader as well; "END" matches no tag there.
  for (const std::wstring& line : lines)
    reader.Read(SplitText(line, L'\t'));
  language = model.language;

  if (const wchar_t* incomplete = IncompleteModelError(model, text_map)) {
    error = incomplete;
    return false;
  }
  return true;
}

}  // namespace tavo::launcher
