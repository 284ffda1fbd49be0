// Small routines that sit among the animation routines: the script switch, the save and restore
// of four record words around the scene and effects passes, a float negation, word getters, the
// application of an integer pair and the entries that return a constant.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "sound/api/emitter_callbacks_api.h"
#include "sound/api/instance_registry_api.h"

namespace tavo::motion::animation {

// Switch byte 0x82C060C0 = 1 for a non-zero value (a text argument's address), else 0. Also
// SetTextFlag.
inline constexpr vdk::guest::Entry<0x8211D6E8, void(uint32_t value)> kSetScriptSwitch;
// Stores the four override words (0x82885F98 .. 0x82885FA4) in order. Also known as
// SetRecordOverrideWords.
inline constexpr vdk::guest::Entry<0x8211D700, void(uint32_t a, uint32_t b, uint32_t c, uint32_t d)>
    kStoreMarkedPassWords;
inline constexpr auto& kSetRecordOverrideWords = kStoreMarkedPassWords;
// Saves the record's words +56, +64, +60, +68 and loads them from the four override words. Also
// known as EnterOverlayViewport (the record is a view).
inline constexpr vdk::guest::Entry<0x8211D728, void(uint32_t record)> kSaveAndOverrideRecordWords;
inline constexpr auto& kEnterOverlayViewport = kSaveAndOverrideRecordWords;
// Puts the saved words back into +56, +64, +60, +68 and calls the renderer's hook with the
// record. Also known as LeaveOverlayViewport.
inline constexpr vdk::guest::Entry<0x8211D790, void(uint32_t record)> kRestoreRecordWords;
inline constexpr auto& kLeaveOverlayViewport = kRestoreRecordWords;
// The value in single precision with its sign bit flipped.
inline constexpr vdk::guest::Entry<0x8211D858, float(float value)> kNegateFloat;
// The record's word +0 and word +4 (the first also known as GetRecordWord0; the list node value
// getter kGetListNodeValue, also known as GetRecordWord1, reads the same word +4).
inline constexpr vdk::guest::Entry<0x8211D878, uint32_t(uint32_t record)> kGetWord0;
inline constexpr vdk::guest::Entry<0x8211D880, uint32_t(uint32_t record)> kGetWord4;
inline constexpr auto& kGetRecordWord0 = kGetWord0;

// The two routines the integer-pair entry calls: the sound engine's instance registry and its
// default range setter (the pair is the range's two 16.16 values).
inline constexpr auto& kGetCurrentAnimationRecord = sound::api::kGetSoundInstanceRegistry;
inline constexpr auto& kApplyPairToRecord = sound::api::kSetDefaultEmitterRange;
// Hands a script's two settings (the address of two words) to the sound engine's default range.
// Also PassSoundRegistrySettings.
inline constexpr vdk::guest::Entry<0x82140E00, void(uint32_t pair)> kApplyAnimationPair;

// ---- Entries that return a constant or return at once (reached through the image's tables; A,
// B and C of the no-ops and A of the zeros are also called by level steps)
inline constexpr vdk::guest::Entry<0x82140798, uint32_t()> kStubReturnZeroA;
inline constexpr auto& kDiscardPath = kStubReturnZeroA;
inline constexpr vdk::guest::Entry<0x821407A0, uint32_t()> kStubReturnZeroB;
inline constexpr vdk::guest::Entry<0x821407A8, uint32_t()> kStubReturnZeroC;
inline constexpr vdk::guest::Entry<0x821407B0, void()> kStubNoOpA;
inline constexpr vdk::guest::Entry<0x821407B8, void()> kStubNoOpB;
inline constexpr vdk::guest::Entry<0x821407C0, uint32_t()> kStubReturnZeroD;
inline constexpr vdk::guest::Entry<0x821407D0, int32_t()> kStubReturnMinusOne;
inline constexpr vdk::guest::Entry<0x821407D8, uint32_t()> kStubReturnZeroE;
inline constexpr vdk::guest::Entry<0x821407E0, void()> kStubNoOpC;
inline constexpr vdk::guest::Entry<0x821407E8, uint32_t()> kStubReturnZeroF;
inline constexpr vdk::guest::Entry<0x821407F0, uint32_t()> kStubReturnZeroG;
inline constexpr vdk::guest::Entry<0x821407F8, uint32_t()> kStubReturnOne;
inline constexpr vdk::guest::Entry<0x82140D78, uint32_t()> kStubReturnThreeA;
inline constexpr vdk::guest::Entry<0x82140DA8, uint32_t()> kStubReturnThreeB;

}  // namespace tavo::motion::animation
