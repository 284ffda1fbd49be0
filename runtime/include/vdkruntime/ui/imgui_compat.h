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

// ImGui::IsKeyPressed(ImGuiKey, repeat) of the 1.87 key interface. 1.86 knows a named key only
// through the index io.KeyMap gives it (the SDL backend maps them to scancodes); a named key
// without an index is never pressed.
inline bool IsKeyPressed(ImGuiKey key, bool repeat) {
#if IMGUI_VERSION_NUM >= 18700
  return ImGui::IsKeyPressed(key, repeat);
#else
  const int index = ImGui::GetKeyIndex(key);
  return index >= 0 && ImGui::IsKeyPressed(index, repeat);
#endif
}

// For code that feeds ImGui itself instead of a platform backend (headless frames in tests):
// 1.86 needs an io.KeyMap index for every named key before keyboard navigation may be turned on;
// this gives the unmapped ones indices at the top of io.KeysDown, above every SDL scancode.
// Nothing to do from 1.87 on.
inline void MapNamedKeys(ImGuiIO& io) {
#if IMGUI_VERSION_NUM < 18700
  constexpr int kKeysDownCount = static_cast<int>(sizeof(io.KeysDown) / sizeof(io.KeysDown[0]));
  for (int key = 0; key < ImGuiKey_COUNT; ++key) {
    if (io.KeyMap[key] < 0) io.KeyMap[key] = kKeysDownCount - ImGuiKey_COUNT + key;
  }
#else
  (void)io;
#endif
}

// ImGuiIO::AddKeyEvent(ImGuiKey, down) of 1.87. In 1.86 the key needs its io.KeyMap index
// (MapNamedKeys or a platform backend); an unmapped key is ignored.
inline void AddKeyEvent(ImGuiIO& io, ImGuiKey key, bool down) {
#if IMGUI_VERSION_NUM >= 18700
  io.AddKeyEvent(key, down);
#else
  if (key < 0 || key >= ImGuiKey_COUNT || io.KeyMap[key] < 0) return;
  io.KeysDown[io.KeyMap[key]] = down;
#endif
}

}  // namespace vdk::ui::imgui_compat
