// The script built-ins' typed-value operators (second part): the entries other subsystems call.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

namespace tavo::script::typed_values {

// Sets the per-run floats at 0x82B3CB04 and 0x82B3CB08 to the image's zero.
inline constexpr vdk::guest::Entry<0x822549A8, void()> kResetScriptRunFloatsB;
// Stores 0 in the per-run word at 0x82C7F754.
inline constexpr vdk::guest::Entry<0x82254E58, void()> kClearScriptRunWord;

// ---- Entries the script built-ins call

// Also known as SetSearchExcludedObject.
inline constexpr vdk::guest::Entry<0x82254E68, void(uint32_t node)> kSetScriptMarker;
// Also known as SetObjectSearchMinDistance and SetObjectSearchMaxDistance.
inline constexpr vdk::guest::Entry<0x822549C8, void(float value)> kSetScriptFloatA;
// Also ScriptFloatPairSetterB, SetObjectSearchMaxDistance.
inline constexpr vdk::guest::Entry<0x822549D8, void(float value)> kSetScriptFloatB;
// Also RestoreListDefaults.
inline constexpr vdk::guest::Entry<0x822516A0, void(uint32_t list_head)> kRestoreGraphValues;

// ---- Script globals: the per-run float pair and marker, reset before each object's scripts run
// (ResetScriptFloatPair, ClearScriptMarker), set by the first built-in family and read by the
// second.
inline constexpr auto kResetScriptFloatPair = kResetScriptRunFloatsB;
inline constexpr auto kClearScriptMarker = kClearScriptRunWord;
inline constexpr vdk::guest::Entry<0x822549E8, float()> kGetScriptFloatA;
inline constexpr vdk::guest::Entry<0x822549F8, float()> kGetScriptFloatB;
// 1 when the word equals the marker, else 0.
inline constexpr vdk::guest::Entry<0x82254E78, uint32_t(uint32_t word)> kIsScriptMarker;

}  // namespace tavo::script::typed_values
