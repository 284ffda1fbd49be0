/*
 * Translates between the panel's texts and the runtime's flag texts, both ways, and reads or sets
 * the flags by name. ReadLiveValues and WriteLiveOption walk kLiveOptions to find a key's flag and
 * leave the conversion to the two key-based functions, which treat a key that is neither display
 * nor sensitivity as an on/off switch. Nothing is cached here: the flags hold the state.
 */
#include "pcset/live_options.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <vdkruntime/cvar/registry.h>

#include "pcset/model_text.h"

namespace tavo_pcset {

namespace {

constexpr int kSensitivityMidpoint = 50;
constexpr double kPercentPerDoubling = 25.0;

bool FlagTextIsTrue(std::string_view text) {
  return text == "true";
}

}  // namespace

bool IsLiveKey(std::string_view key) {
  for (const LiveOption& option : kLiveOptions) {
    if (option.key == key) return true;
  }
  return false;
}

int SensitivityPercentFromFlagText(std::string_view flag_text) {
  // atof needs a terminated text, which a string_view does not promise; hence the copy.
  const double multiplier = std::atof(std::string(flag_text).c_str());
  if (!(multiplier > 0.0)) return kSensitivityMidpoint;  // zero, negative, NaN, no number
  // lround of an infinite value is undefined; it is above every percentage anyway.
  if (std::isinf(multiplier)) return 100;
  // A multiplier of 2.0 has log2 1, so 25 + 50 gives 75; 0.25 gives 0, which is raised to 1 below.
  const long percent =
      std::lround(std::log2(multiplier) * kPercentPerDoubling + kSensitivityMidpoint);
  if (percent < 2) return 1;
  if (percent > 100) return 100;
  return static_cast<int>(percent);
}

std::string SensitivityFlagTextFromPercent(std::string_view percent_text) {
  // The inverse: 75 gives exponent 1 and "2.000000", 60 gives 0.4 and "1.319508". Dividing by a
  // double keeps the fraction.
  const double exponent =
      (ParseLeadingInt32(percent_text) - kSensitivityMidpoint) / kPercentPerDoubling;
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.6f", std::exp2(exponent));
  return buffer;
}

std::string LiveValueFromFlagText(std::string_view key, std::string_view flag_text) {
  if (key == kDisplayKey) return FlagTextIsTrue(flag_text) ? "fullscreen" : "windowed";
  if (key == kMouseSensitivityKey) return std::to_string(SensitivityPercentFromFlagText(flag_text));
  return FlagTextIsTrue(flag_text) ? "on" : "off";
}

std::string FlagTextFromLiveValue(std::string_view key, std::string_view value) {
  if (key == kDisplayKey) return value == "fullscreen" ? "true" : "false";
  if (key == kMouseSensitivityKey) return SensitivityFlagTextFromPercent(value);
  return value == "on" ? "true" : "false";
}

std::map<std::string, std::string> ReadLiveValues() {
  std::map<std::string, std::string> values;
  for (const LiveOption& option : kLiveOptions) {
    // An absent flag still gets an entry: the empty text converts to windowed, off or 50.
    const std::string text = vdk::cvar::GetFlagByName(option.flag).value_or(std::string());
    values[std::string(option.key)] = LiveValueFromFlagText(option.key, text);
  }
  return values;
}

void WriteLiveOption(std::string_view key, std::string_view value) {
  for (const LiveOption& option : kLiveOptions) {
    if (option.key != key) continue;
    // The answer is not needed: a flag nobody registered simply has no effect.
    vdk::cvar::SetFlagByName(option.flag, FlagTextFromLiveValue(key, value));
    return;
  }
}

}  // namespace tavo_pcset
