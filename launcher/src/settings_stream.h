// Reading the settings model stream that the installation's settings script prints for the command
// "launcher-model": the header and END checks, the records, and the completeness checks.
#pragma once

#include <cstdint>
#include <string>

#include "localized_text.h"
#include "settings_model.h"

namespace tavo::launcher {

// The stream version this app reads.
inline constexpr wchar_t kSettingsStreamHeader[] = L"TAVO_LAUNCHER_MODEL\t5";
// How many characters of a refused stream's output its error text quotes.
inline constexpr size_t kStreamErrorTailChars = 600;
// How many settings, keyboard layouts or keyboard actions sharing one id a VALUE, REQUIRES,
// SLIDER, KEYDEFAULT or KEYBIND record reaches. Ids are expected to be unique; of the entries
// that share one, the first this many in stream order receive the records and later ones none,
// so repeated ids cannot multiply the work or the memory of a read.
inline constexpr size_t kMaxEntriesReachedPerId = 4;

// Runs the settings script and fills `model` from its stream. On failure `error` receives the
// reason; on success it is left unchanged. When the script cannot be started or the stream is
// refused, the model, the UI text map and the UI language keep their contents; once the stream is
// accepted all three are rebuilt from it, even if a completeness check then fails.
bool LoadSettingsModel(SettingsModel& model, std::wstring& error);

// The reading rules applied to one captured run: `output` is everything the script printed and
// `exit_code` how it ended. `text_map` and `language` are the UI text map and language to refill.
bool ReadSettingsStream(const std::string& output, uint32_t exit_code, SettingsModel& model,
                        UiTextMap& text_map, std::wstring& language, std::wstring& error);

}  // namespace tavo::launcher
