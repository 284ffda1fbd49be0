/*
 * Turns the text of a settings model stream into a PanelModel in one pass. ParseSettingsModel cuts
 * each line at its tabs and hands the fields to a single ModelReader, which picks the record kind
 * by the first field and writes straight into the caller's model. Stream order matters: a record
 * that names a setting by key finds only rows already added, through a key index kept beside the
 * model. Completeness is asked for only after the lines have been read within bounds.
 */
#include "pcset/settings_model.h"

#include <functional>

#include "pcset/model_text.h"

namespace tavo_pcset {
namespace {

using Fields = std::vector<std::string>;

// A record's fields up to SETTING's tenth (the value); those beyond are never read.
constexpr size_t kFieldsRead = 11;

// Reads one record after another into the model; VALUE, SLIDER and REQUIRES attach to every
// setting read so far with their key. Read returns false once the stream passes a bound.
class ModelReader {
 public:
  explicit ModelReader(PanelModel& model) : model_(model) {}

  bool Read(const Fields& f) {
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
      // Checked after the insert, so a repeated text replaces its translation and still passes
      // when the map is full.
      return model_.uiStrings.size() <= kMaxModelUiStrings;
    } else if (tag == "GROUP") {
      if (model_.groups.size() == kMaxModelGroups) return false;
      model_.groups.push_back({FieldAt(f, 1), FieldAt(f, 2)});
    } else if (tag == "SETTING") {
      if (model_.settings.size() == kMaxModelSettings) return false;
      SettingRow row;
      row.key = FieldAt(f, 1);
      row.group = FieldAt(f, 2);
      row.kind = FieldAt(f, 3);
      row.category = FieldAt(f, 4);
      row.label = FieldAt(f, 5);
      row.help = FieldAt(f, 6);
      row.detail = FieldAt(f, 7);
      row.value = FieldAt(f, 10);
      // Taken before the push_back, so the size is the new row's own index. A repeated key
      // collects several indices.
      rows_by_key_[row.key].push_back(model_.settings.size());
      model_.settings.push_back(std::move(row));
    } else if (tag == "VALUE") {
      return Attach(FieldAt(f, 1), &SettingRow::choices, kMaxRowChoices,
                    SettingChoice{FieldAt(f, 2), FieldAt(f, 3)});
    } else if (tag == "SLIDER") {
      // Nothing grows here, so no bound is needed; a later SLIDER for the same key overwrites the
      // range.
      for (size_t index : RowsWithKey(FieldAt(f, 1))) {
        SettingRow& row = model_.settings[index];
        row.isSlider = true;
        row.sliderMin = ParseLeadingInt32(FieldAt(f, 2));
        row.sliderMax = ParseLeadingInt32(FieldAt(f, 3));
      }
    } else if (tag == "REQUIRES") {
      return Attach(FieldAt(f, 1), &SettingRow::requirements, kMaxRowRequirements,
                    SettingRequirement{FieldAt(f, 2), FieldAt(f, 3)});
    }
    return true;
  }

  bool Complete() const { return header_seen_ && end_seen_ && !model_.settings.empty(); }

 private:
  const std::vector<size_t>& RowsWithKey(const std::string& key) const {
    static const std::vector<size_t> kNone;
    const auto it = rows_by_key_.find(key);
    return it == rows_by_key_.end() ? kNone : it->second;
  }

  // Appends the record to the list of every row with the key, unless a row's list or the model's
  // total would pass its bound.
  template <typename Record>
  bool Attach(const std::string& key, std::vector<Record> SettingRow::*list, size_t row_bound,
              const Record& record) {
    const std::vector<size_t>& rows = RowsWithKey(key);
    // attachments_ never exceeds the bound, so the subtraction cannot wrap. With 65530 attached, 6
    // remain: a key shared by 7 rows is refused, one shared by 6 fits. A key without rows adds 0
    // and passes.
    if (rows.size() > kMaxModelAttachments - attachments_) return false;
    for (size_t index : rows) {
      if ((model_.settings[index].*list).size() == row_bound) return false;
    }
    attachments_ += rows.size();
    for (size_t index : rows)
      (model_.settings[index].*list).push_back(record);
    return true;
  }

  PanelModel& model_;
  // Indices stay valid when the settings vector reallocates; pointers to its rows would not.
  std::map<std::string, std::vector<size_t>, std::less<>> rows_by_key_;  // indices in settings
  size_t attachments_ = 0;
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
  const bool within_bounds = ForEachPiece(text, '\n', [&reader](std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return reader.Read(SplitString(line, '\t', kFieldsRead));
  });
  // Drops the partly filled model, whereas a stream that merely lacks END keeps its fields below.
  if (!within_bounds) return PanelModel();
  model.available = reader.Complete();
  return model;
}

}  // namespace tavo_pcset
