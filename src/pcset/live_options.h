// The four live options of the PC settings panel: setting keys that the panel applies to the
// running session at once through the runtime's flags (whoever watches a flag makes the change
// take effect; the shell switches full screen when `fullscreen` changes).
#pragma once

#include <array>
#include <map>
#include <string>
#include <string_view>

namespace tavo_pcset {

inline constexpr std::string_view kDisplayKey = "display";
inline constexpr std::string_view kMouseCameraKey = "mouse_camera";
inline constexpr std::string_view kMouseButtonsKey = "mouse_buttons";
inline constexpr std::string_view kMouseSensitivityKey = "mouse_sensitivity";

struct LiveOption {
  std::string_view key;
  std::string_view flag;
};

// In the order the panel reads them: display, mouse camera, mouse buttons, mouse sensitivity.
inline constexpr std::array<LiveOption, 4> kLiveOptions{{
    {kDisplayKey, "fullscreen"},
    {kMouseCameraKey, "mnk_mouse"},
    {kMouseButtonsKey, "mnk_mouse_buttons"},
    {kMouseSensitivityKey, "mnk_sensitivity"},
}};

bool IsLiveKey(std::string_view key);

// The sensitivity flag holds a multiplier; the panel shows a percentage 1 to 100 on a logarithmic
// scale: 50 is 1.0 and every 25 points double or halve it. A text that gives no positive number
// (empty, zero, negative, not a number) reads as 50; an infinite multiplier reads as 100.
int SensitivityPercentFromFlagText(std::string_view flag_text);
// The multiplier for a percentage text (read like atoi), printed with "%.6f".
std::string SensitivityFlagTextFromPercent(std::string_view percent_text);

// The panel value of a live option from its flag's text ("fullscreen"/"windowed", "on"/"off", a
// percentage), and the flag text for a panel value. Only the exact flag text "true" counts as on.
std::string LiveValueFromFlagText(std::string_view key, std::string_view flag_text);
std::string FlagTextFromLiveValue(std::string_view key, std::string_view value);

// Every live option's value as its flag gives it now (a flag that gives nothing reads as "").
std::map<std::string, std::string> ReadLiveValues();
// Sets the flag of a live key to the value's flag text; other keys set nothing.
void WriteLiveOption(std::string_view key, std::string_view value);

}  // namespace tavo_pcset
