// The script built-ins' typed-value operators (second part): the entries other subsystems call.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

namespace tavo::script::typed_values {

// Sets the per-run floats at 0x82B3CB04 and 0x82B3CB08 to the image's zero.
inline constexpr vdk::guest::Entry<0x822549A8, void()> kResetScriptRunFloatsB;
// Stores 0 in the per-run word at 0x82C7F754.
inline constexpr vdk::guest::Entry<0x82254E58, void()> kClearScriptRunWord;
// Runs the first (+0x08) or second (+0x04) script list of the node's object's script model,
// after setting the model's list index (+0x10) to 0 or 1; a zero list gives 0.
inline constexpr vdk::guest::Entry<0x82251300, uint32_t(uint32_t node)> kRunFirstScriptList;
inline constexpr vdk::guest::Entry<0x822512D0, uint32_t(uint32_t node)> kRunSecondScriptList;

}  // namespace tavo::script::typed_values
