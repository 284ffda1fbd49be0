#include "pcset/settings_model.h"

#include "pcset/model_text.h"

namespace tavo_pcset {
namespace {

using Fields = std::vector<std::string>;

// Reads one record after another into the model; VALUE, SLIDER and REQUIRES attach to every
// setting read so far with their key.
class ModelReader {
 public:
  explicit ModelReader(PanelModel& model) : model_(model) {}

  void Read(const Fields& f) {
    const std::string& tag = f[0];
    if (tag == "TAVO_LAUNCHER_MODEL") {
      header_seen_ = true;
    } else if (tag == "END") {
      end_seen_ = true;
    } else if (tag == "LANG") {
      model_.language = FieldAt(f, 2);
    } else if (tag == "SETTINGS") {
      model_.settingsState = FieldAt(f, 1);
      model_.profileName = FieldAt(f, 4);
    } else if (tag == "REVISION") {
      model_.revision = FieldAt(f, 1);
    } else if (tag == "UISTRING") {
      model_.uiStrings[FieldAt(f, 1)] = FieldAt(f, 2);
    } else if (tag == "GROUP") {
      model_.groups.push_back({FieldAt(f, 1), FieldAt(f, 2)});
    } else if (tag == "SETTING") {
      SettingRow row;
      row.key = FieldAt(f, 1);
      row.group = FieldAt(f, 2);
      row.kind = FieldAt(f, 3);
      row.category = FieldAt(f, 4);
      row.label = FieldAt(f, 5);
      row.help = FieldAt(f, 6);
      row.detail = FieldAt(f, 7);
      row.value = FieldAt(f, 10);
      model_.settings.push_back(std::move(row));
    } else if (tag == "VALUE") {
      ForEachRowWithKey(FieldAt(f, 1), [&f](SettingRow& row) {
        row.choices.push_back({FieldAt(f, 2), FieldAt(f, 3)});
      });
    } else if (tag == "SLIDER") {
      ForEachRowWithKey(FieldAt(f, 1), [&f](SettingRow& row) {
        row.isSlider = true;
        row.sliderMin = ParseLeadingInt32(FieldAt(f, 2));
        row.sliderMax = ParseLeadingInt32(FieldAt(f, 3));
      });
    } else if (tag == "REQUIRES") {
      ForEachRowWithKey(FieldAt(f, 1), [&f](SettingRow& row) {
        row.requirements.push_back({FieldAt(f, 2), FieldAt(f, 3)});
      });
    }
  }

  bool Complete() const { return header_seen_ && end_seen_ && !model_.settings.empty(); }

 private:
  template <typename F>
  void ForEachRowWithKey(const std::string& key, F apply) {
    for (SettingRow& row : model_.settings) {
      if (row.key == key) apply(row);
    }
  }

  PanelModel& model_;
  bool header_seen_ = false;
  bool end_seen_ = false;
};

}  // namespace

bool IsPreference(const SettingRow& row) {
  return row.kind == kPreferenceKind;
}

PanelModel ParseSettingsModel(std::string_view text) {
  PanelModel model;
  ModelReader reader(model);
  for (std::string_view line : SplitString(text, '\n')) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    reader.Read(SplitString(line, '\t'));
  }
  model.available = reader.Complete();
  return model;
}

}  // namespace tavo_pcset
