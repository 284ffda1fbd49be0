/*
 * Finds a keyboard layout by a linear scan over the model's list; the result points at the list's
 * own element, not a copy.
 */
#include "keyboard_layouts.h"

#include "app_state.h"

namespace tavo::launcher {

const KeyLayoutEntry* FindKeyboardLayout(const SettingsModel& model, const std::wstring& id) {
  for (const KeyLayoutEntry& layout : model.keyLayouts) {
    if (layout.id == id) return &layout;
  }
  return nullptr;
}

const KeyLayoutEntry* FindKeyboardLayout(const std::wstring& id) {
  return FindKeyboardLayout(g_app_state.model, id);
}

}  // namespace tavo::launcher
