// The globals of the save-data procedure: the auto-save switch, the word set while the auto-save
// is written and the auto-save's name (a text of the console image).
#pragma once

#include <cstdint>

#include <vdk/guest/guest.h>

#include "script/builtins/builtins_api.h"

namespace tavo::script::typed_values {

// 1: the auto-save writes when a script asks for it (the loading-text switch's byte).
inline constexpr auto kAutoSaveEnabled = builtins::kLoadingTextSwitch;
inline constexpr vdk::GuestPtr<vdk::be_u32> kAutoSaveWriting{0x82BC90CC};
inline constexpr uint32_t kAutoSaveName = builtins::kLoadingText;

}  // namespace tavo::script::typed_values
