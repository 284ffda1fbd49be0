// The panel's reader of the settings model stream the settings script prints: whatever the
// stream, the model stays within the reader's bounds.
#include <string_view>

#include "fuzz_target.h"
#include "pcset/settings_model.h"

// Parses the raw input as a settings model, then checks the list sizes, each row, the sum over the
// rows and what an available model implies.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tavo_pcset;
  using tavo::fuzz::FuzzCheck;
  // The view carries its own length, since the input has no terminator and may hold zero bytes.
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const PanelModel model = ParseSettingsModel(text);
  FuzzCheck(model.settings.size() <= kMaxModelSettings, "rows");
  FuzzCheck(model.groups.size() <= kMaxModelGroups, "groups");
  FuzzCheck(model.uiStrings.size() <= kMaxModelUiStrings, "translations");
  size_t attachments = 0;
  for (const SettingRow& row : model.settings) {
    FuzzCheck(row.choices.size() <= kMaxRowChoices, "choices of a row");
    FuzzCheck(row.requirements.size() <= kMaxRowRequirements, "requirements of a row");
    attachments += row.choices.size() + row.requirements.size();
  }
  FuzzCheck(attachments <= kMaxModelAttachments, "choices and requirements in all");
  // This holds one way only: an unavailable model passes with any text, and the two words may
  // stand anywhere, in either order.
  FuzzCheck(
      !model.available || (text.find("TAVO_LAUNCHER_MODEL") != std::string_view::npos &&
                           text.find("END") != std::string_view::npos && !model.settings.empty()),
      "an available model had its header, its end and a setting");
  return 0;
}
