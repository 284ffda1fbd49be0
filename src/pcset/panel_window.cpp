// The panel's main window: a fixed, centred window with a scrolling area of settings grouped in
// two-column tables, a note under each control saying when a change takes effect, and a footer
// with the status line and the Apply, Discard changes and Close buttons.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include <vdkruntime/ui/imgui_compat.h>

#include "pcset/live_options.h"
#include "pcset/model_text.h"
#include "pcset/panel.h"
#include "pcset/panel_text.h"

namespace tavo_pcset {

namespace compat = vdk::ui::imgui_compat;

namespace {

// Translated once per frame, so that FooterHeight measures the same texts that DrawButtons draws.
struct ButtonLabels {
  std::string apply;
  std::string discard;
  std::string close;
};

const ImVec4 kWarningColor{1.0f, 0.55f, 0.45f, 1.0f};
constexpr char kKeyHintText[] =
    "F4 or Esc closes this panel. Changes that are not applied are discarded.";

// The last argument leaves out any "##" suffix, as the button itself does; a 50-pixel text with
// padding 4 gives 58.
float ButtonWidth(const std::string& label) {
  return ImGui::CalcTextSize(label.c_str(), nullptr, true).x +
         2.0f * ImGui::GetStyle().FramePadding.x;
}

// The rows of natural-size buttons laid out in the width: a button stays on the current row
// when the row plus the spacing plus the button fits, else it starts a new row.
int ButtonRows(const std::vector<float>& widths, float available_width) {
  const float spacing = ImGui::GetStyle().ItemSpacing.x;
  int rows = 0;
  float row_width = 0.0f;
  for (float width : widths) {
    // The first button opens row 1 even when it is wider than the window. With widths 60, 130 and
    // 60, spacing 8 and 200 available, the second fits (198) and the third does not (266), which
    // makes 2 rows.
    if (rows > 0 && row_width + spacing + width <= available_width) {
      row_width += spacing + width;
    } else {
      ++rows;
      row_width = width;
    }
  }
  return rows;
}

// The height kept free below the scrolling area for the separator, the status line and the
// buttons, laid out by the same rule as DrawButtons.
float FooterHeight(const std::string& text, const ButtonLabels& labels, float available_width) {
  const ImGuiStyle& style = ImGui::GetStyle();
  const int rows = ButtonRows(
      {ButtonWidth(labels.apply), ButtonWidth(labels.discard), ButtonWidth(labels.close)},
      available_width);
  const float text_height = ImGui::CalcTextSize(text.c_str(), nullptr, false, available_width).y;
  // A 20-pixel text, vertical spacing 4 and two button rows of 26 each give 20 + 12 + 1 + 52 = 85.
  return text_height + 3.0f * style.ItemSpacing.y + 1.0f +
         static_cast<float>(rows) * ImGui::GetFrameHeightWithSpacing();
}

void WrappedText(const std::string& text) {
  ImGui::PushTextWrapPos(0.0f);
  ImGui::TextUnformatted(text.c_str());
  ImGui::PopTextWrapPos();
}

void WrappedDisabledText(const std::string& text) {
  ImGui::PushTextWrapPos(0.0f);
  // The "%s" format keeps a percent sign in the text from being read as a format.
  ImGui::TextDisabled("%s", text.c_str());
  ImGui::PopTextWrapPos();
}

}  // namespace

// What one row's drawing decides before it draws.
struct Panel::RowState {
  // Settled before the control is drawn; the control can be used only when both flags are true.
  bool editable = false;
  bool requirementsMet = true;
  std::string shown;
};

void Panel::OnDraw(ImGuiIO& io) {
  // Runs before the close test, so a confirmation that times out in this frame no longer holds
  // back a requested close.
  Poll();
  if (closeRequested && !confirmPending) {
    Close();
    // Returns at once, so nothing of the panel is used after Close.
    return;
  }
  io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
  // Popped only after the confirmation window, so both windows use this font.
  if (font != nullptr) compat::PushFont(font, kFontPixels);

  const ImVec2 display = io.DisplaySize;
  ImGui::SetNextWindowPos(ImVec2(display.x * 0.5f, display.y * 0.5f), ImGuiCond_Always,
                          ImVec2(0.5f, 0.5f));
  // A 1920x1080 display gives 760x680 and a 640x480 one 608x448; below the minimum the window
  // stays at 320x240, even if the display is smaller.
  ImGui::SetNextWindowSize(ImVec2(std::min(std::max(display.x - 32.0f, 320.0f), 760.0f),
                                  std::min(std::max(display.y - 32.0f, 240.0f), 680.0f)),
                           ImGuiCond_Always);
  ImGui::SetNextWindowBgAlpha(0.96f);
  // Focus is requested only until the window has been drawn once. Doing it in every frame would
  // take the focus from an open combo box.
  if (!focused) ImGui::SetNextWindowFocus();
  // ImGui takes the window's identity from the part after "###", so a title that changes with the
  // language is still the same window.
  const std::string title = Translate("PC Settings") + "###tavo_pcset";
  if (ImGui::Begin(title.c_str(), nullptr,
                   ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                       ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings)) {
    focused = true;
    DrawContents();
  }
  ImGui::End();
  // Tested after the contents, because Apply runs inside them: the confirmation appears in the
  // same frame as the change.
  if (confirmPending) DrawConfirmWindow(display);

  if (font != nullptr) compat::PopFont();
}

void Panel::DrawContents() {
  const std::string footer = status.empty() ? Translate(kKeyHintText) : status;
  const ButtonLabels labels{Translate("Apply"), Translate("Discard changes"), Translate("Close")};

  // Measured before the scrolling area begins, since that area takes all the height except this;
  // the negative child height below means "leave this much free".
  const float footer_height = FooterHeight(footer, labels, ImGui::GetContentRegionAvail().x);
  ImGui::BeginChild("##settings", ImVec2(0.0f, -footer_height), false, 0);
  ImGui::PushTextWrapPos(0.0f);
  ImGui::TextDisabled(
      "%s",
      Translate("The game keeps running while this panel is open. Pause first during gameplay.")
          .c_str());
  if (!model.profileName.empty()) {
    ImGui::TextUnformatted(
        FillPlaceholder(Translate("Profile: {profile}"), "profile", Translate(model.profileName))
            .c_str());
  }
  ImGui::PopTextWrapPos();

  if (loading) {
    ImGui::Spacing();
    ImGui::TextUnformatted(Translate("Loading settings...").c_str());
  } else {
    float widest_label = 0.0f;
    for (const SettingRow& row : model.settings) {
      // Measured over all groups, so the value columns of the separate tables line up.
      widest_label = std::max(widest_label, ImGui::CalcTextSize(Translate(row.label).c_str()).x);
    }
    const float available = ImGui::GetContentRegionAvail().x;
    // The label column gets at most 45 percent of the width, leaves the controls at least 120
    // pixels where it can, and is no wider than the longest label. With 700 available and a widest
    // label of 180.3 it is 181; with 200 available the limit is 80; with 100 the limit would be
    // -20, so the column falls back to 1.
    float label_width = std::floor(std::min(available - 120.0f, available * 0.45f));
    label_width = std::max(std::min(label_width, std::ceil(widest_label)), 1.0f);

    for (const SettingGroup& group : model.groups) {
      const bool has_rows =
          std::any_of(model.settings.begin(), model.settings.end(),
                      [&](const SettingRow& row) { return row.group == group.id; });
      // A group without rows gets no heading either.
      if (!has_rows) continue;
      ImGui::Spacing();
      compat::SeparatorText(Translate(group.label).c_str());
      const ImVec2 spacing = ImGui::GetStyle().ItemSpacing;
      // Half the item spacing on each side of a cell adds up to one full spacing between
      // neighbouring cells.
      ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(spacing.x * 0.5f, spacing.y * 0.5f));
      if (ImGui::BeginTable(group.id.c_str(), 2, 0, ImVec2(0.0f, 0.0f), 0.0f)) {
        ImGui::TableSetupColumn("label", ImGuiTableColumnFlags_WidthFixed, label_width);
        ImGui::TableSetupColumn("value", ImGuiTableColumnFlags_WidthStretch);
        for (const SettingRow& row : model.settings) {
          if (row.group == group.id) DrawSettingRow(row);
        }
        ImGui::EndTable();
      }
      ImGui::PopStyleVar();
    }

    ImGui::Spacing();
    compat::SeparatorText(Translate("Controls").c_str());
    WrappedText(Translate(
        "Keyboard and controller controls, and the profile's corrections, are changed in the "
        "Settings app."));
    // Without a known app path the button is not drawn at all.
    if (!paths.settingsApp.empty() && ImGui::Button(Translate("Open Settings app").c_str())) {
      OpenSettingsApp();
    }
  }
  ImGui::EndChild();
  ImGui::Separator();

  ImGui::PushTextWrapPos(0.0f);
  if (status.empty()) {
    ImGui::TextDisabled("%s", footer.c_str());
  } else if (statusIsError) {
    ImGui::TextColored(kWarningColor, "%s", status.c_str());
  } else {
    ImGui::TextUnformatted(status.c_str());
  }
  ImGui::PopTextWrapPos();

  DrawButtons(labels.apply, labels.discard, labels.close);
  HandleEscape();
}

void Panel::DrawButtons(const std::string& apply_label, const std::string& discard_label,
                        const std::string& close_label) {
  const float available = ImGui::GetContentRegionAvail().x;
  const float spacing = ImGui::GetStyle().ItemSpacing.x;
  // Read once before the buttons, because Apply can change these flags while the row is being
  // drawn.
  const bool busy = loading || saving || confirmPending;
  ImGui::BeginDisabled(busy || !HasChanges());
  if (ImGui::Button(apply_label.c_str())) Apply();
  const float apply_width = ButtonWidth(apply_label);
  const float discard_width = ButtonWidth(discard_label);
  // Tracks the width of the row Discard ends up on: its own width if it wrapped, or both buttons
  // if it shares Apply's row. Close is then placed by the same rule. A change here must be matched
  // in ButtonRows, or the reserved footer height no longer fits.
  float row_width = discard_width;
  if (apply_width + spacing + discard_width <= available) {
    ImGui::SameLine();
    row_width = apply_width + spacing + discard_width;
  }
  if (ImGui::Button(discard_label.c_str())) {
    // Drops only unapplied picks: live options that were applied keep their new value. Clearing
    // the status brings the key hint back.
    ResetEdits();
    status.clear();
  }
  ImGui::EndDisabled();
  if (row_width + spacing + ButtonWidth(close_label) <= available) ImGui::SameLine();
  // Closing stays possible while loading or saving; only an open confirmation blocks it.
  ImGui::BeginDisabled(confirmPending);
  // Only sets the flag: this frame is drawn to its end and the next OnDraw closes the panel.
  if (ImGui::Button(close_label.c_str())) closeRequested = true;
  ImGui::EndDisabled();
}

void Panel::HandleEscape() {
  const bool popup_open = ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId);
  // During a confirmation Esc belongs to DrawConfirmWindow, and while an item is active it belongs
  // to that item.
  if (!confirmPending && !ImGui::IsAnyItemActive() && !popup_open && !popupOpenLastFrame &&
      compat::IsKeyPressed(ImGuiKey_Escape, false)) {
    closeRequested = true;
  }
  // Stored after the test, which needs the state of the frame before.
  popupOpenLastFrame = popup_open;
}

void Panel::DrawSettingRow(const SettingRow& setting) {
  // The key separates the rows' controls, which all use the id "##v".
  ImGui::PushID(setting.key.c_str());
  RowState row;
  row.editable = IsEditable(setting) && !loading && !saving && !confirmPending;
  for (const SettingRequirement& requirement : setting.requirements) {
    // Compared with the edits, so picking another value in one row enables or disables its
    // dependents before Apply. A required key without an edit counts as met.
    const auto edit = edits.find(requirement.key);
    if (edit != edits.end() && edit->second != requirement.value) row.requirementsMet = false;
  }
  // A copy, so the rest of the row works with the value from before any pick made in this frame.
  row.shown = edits[setting.key];

  const bool live = IsLiveKey(setting.key);
  std::string note;
  if (!IsPreference(setting)) {
    // The notes ask IsEditable and not row.editable, so they do not change while a save runs.
    note = Translate("Set by the profile; change it in the Settings app.");
  } else if (IsEditable(setting)) {
    note = Translate(live ? "Applies now." : "Applies the next time the game starts.");
  } else {
    note = Translate("Can be changed in the Settings app.");
  }
  if (IsPreference(setting) && !live) {
    const auto session = sessionValues.find(setting.key);
    // With 150 picked and 100 in use, a slider's note adds "This session: 100 %". Live options are
    // left out because they apply to the session itself.
    if (session != sessionValues.end() && session->second != row.shown) {
      const std::string session_text =
          setting.isSlider ? session->second + " %" : ChoiceLabel(setting, session->second);
      note += "  " + FillPlaceholder(Translate("This session: {value}"), "value", session_text);
    }
  }
  const std::string help = setting.help.empty() ? std::string() : Translate(setting.help);
  DrawRowCells(Translate(setting.label), note, help, [&] { DrawValueControl(setting, row); });
  ImGui::PopID();
}

void Panel::DrawRowCells(const std::string& label, const std::string& note, const std::string& help,
                         const std::function<void()>& control) {
  ImGui::TableNextRow();
  ImGui::TableSetColumnIndex(0);
  ImGui::AlignTextToFramePadding();
  WrappedText(label);
  // Hover refers to the item drawn last, so it must be read before the control is drawn.
  const bool label_hovered = ImGui::IsItemHovered();

  ImGui::TableSetColumnIndex(1);
  // Stretches the control to the right edge of the column.
  ImGui::SetNextItemWidth(-FLT_MIN);
  control();
  WrappedDisabledText(note);
  const bool note_hovered = ImGui::IsItemHovered();

  if ((label_hovered || note_hovered) && !help.empty()) ImGui::SetTooltip("%s", help.c_str());
}

void Panel::DrawValueControl(const SettingRow& setting, const RowState& row) {
  ImGui::BeginDisabled(!(row.editable && row.requirementsMet));
  if (setting.isSlider) {
    // Only the displayed number is clamped, for example 250 to a maximum of 200; the edit keeps
    // its text until the slider is moved.
    int value = std::max(ParseLeadingInt32(row.shown), setting.sliderMin);
    value = std::min(value, setting.sliderMax);
    if (ImGui::SliderInt("##v", &value, setting.sliderMin, setting.sliderMax, "%d %%",
                         ImGuiSliderFlags_AlwaysClamp)) {
      SetEdit(setting.key, std::to_string(value));
    }
  } else if (ImGui::BeginCombo("##v", ChoiceLabel(setting, row.shown).c_str(), 0)) {
    for (size_t i = 0; i < setting.choices.size(); ++i) {
      const SettingChoice& choice = setting.choices[i];
      // Keeps choices apart even when their translated labels are equal.
      ImGui::PushID(static_cast<int>(i));
      if (ImGui::Selectable(Translate(choice.label).c_str(), choice.value == row.shown)) {
        SetEdit(setting.key, choice.value);
      }
      // Reads the edit again instead of row.shown, so the focus follows a pick made just above.
      if (edits[setting.key] == choice.value) ImGui::SetItemDefaultFocus();
      ImGui::PopID();
    }
    ImGui::EndCombo();
  }
  ImGui::EndDisabled();
}

std::string Panel::ChoiceLabel(const SettingRow& setting, std::string_view value) const {
  for (const SettingChoice& choice : setting.choices) {
    if (choice.value == value) return Translate(choice.label);
  }
  // A value that matches no choice is shown as it is, untranslated.
  return std::string(value);
}

}  // namespace tavo_pcset
