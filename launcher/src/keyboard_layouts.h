// Keyboard layouts of the settings model.
#pragma once

#include <string>

#include "settings_model.h"

namespace tavo::launcher {

// The first layout of `model`, in stream order, whose id equals `id` exactly; null when none does.
// The pointer stays valid until the model's layout list changes.
const KeyLayoutEntry* FindKeyboardLayout(const SettingsModel& model, const std::wstring& id);
// The same in the app's settings model.
const KeyLayoutEntry* FindKeyboardLayout(const std::wstring& id);

}  // namespace tavo::launcher
