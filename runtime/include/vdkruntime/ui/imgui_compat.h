// The one home of the Dear ImGui version differences. The build uses Debian's Dear ImGui 1.86;
// code written against later interfaces calls these instead of the missing functions.
#pragma once

#include <imgui.h>

static_assert(IMGUI_VERSION_NUM >= 18600, "Dear ImGui 1.86 or later is required");

namespace vdk::ui::imgui_compat {

// ImGui::PushFont(font, size) of 1.92. A 1.86 font has the one size it was loaded at, so the size
// is not applied: load the font at the size it is pushed with. A null font pushes the current one.
inline void PushFont(ImFont* font, float /*size*/) {
  ImGui::PushFont(font != nullptr ? font : ImGui::GetFont());
}
inline void PopFont() {
  ImGui::PopFont();
}

// ImGui::SeparatorText of 1.89.7: the label followed by a separator line.
inline void SeparatorText(const char* label) {
#if IMGUI_VERSION_NUM >= 18970
  ImGui::SeparatorText(label);
#else
  ImGui::TextUnformatted(label);
  ImGui::Separator();
#endif
}

}  // namespace vdk::ui::imgui_compat
