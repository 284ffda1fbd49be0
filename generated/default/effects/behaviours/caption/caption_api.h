// The typewriter caption (id 34; also the caption text): a right-aligned screen line of a localized
// label and the caption text, revealed one character at a time and started again. A singleton
// (kTypewriterCaptionHandle); drawn by the render passes through kDrawActiveCaptionText, not by
// the behaviour pass. The constructor kConstructTypewriterCaption and the start function
// kInitTypewriterCaption (form E) are declared here; the destructor body kEndCaptionText
// (also DestroyTypewriterCaption) in teardown/teardown_api.h.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "effects/behaviours/caption/caption_records.h"
#include "effects/behaviours/base/start_forms.h"

namespace tavo::effects::behaviours {

// ---- What the factory calls by address: start functions (register forms in
// base/start_forms.h), constructors and element routines

// TypewriterCaptionBehaviour (id 34; the caption text, also SetUpCaptionText): form E.
inline constexpr vdk::guest::Entry<0x821A1E68, StartFormE> kInitTypewriterCaption;
// TypewriterCaptionBehaviour (id 34; also ConstructCaptionText).
inline constexpr vdk::guest::Entry<0x821A1DD0, BehaviourConstructor> kConstructTypewriterCaption;

// The render passes' entry: draws the typewriter caption whose handle kTypewriterCaptionHandle
// holds on the target (none while the word is 0 or the handle does not resolve), then flushes the
// immediate batch. Also DrawScreenTextEffect (the render passes' name) and
// DrawTypewriterCaptionOverlay.
inline constexpr vdk::guest::Entry<0x821A38C8, void(uint32_t target)> kDrawActiveCaptionText;
inline constexpr auto kDrawScreenTextEffect = kDrawActiveCaptionText;
inline constexpr auto kDrawTypewriterCaptionOverlay = kDrawActiveCaptionText;

// The handle word read and written.
inline constexpr vdk::guest::Entry<0x821A1DB0, uint32_t()> kGetTypewriterCaption;
inline constexpr vdk::guest::Entry<0x821A1DC0, uint32_t(uint32_t handle)> kSetTypewriterCaption;

inline constexpr auto kConstructCaptionText = kConstructTypewriterCaption;
// Also SetUpCaptionText: with the spawn extras armed, the first extras float (unless it is the
// image's 0.0) becomes the lead time and lead time plus the second the show time.
inline constexpr auto kSetUpCaptionText = kInitTypewriterCaption;

// Release (slot 1): clears the handle word unless it names another live object (a successor), sets
// finished; returns the object. Also KillCaptionText.
inline constexpr vdk::guest::Entry<0x821A1E38, uint32_t(uint32_t object)>
    kFinishTypewriterCaption;
inline constexpr auto kKillCaptionText = kFinishTypewriterCaption;
// Update (slot 3): spawns effect 262 at the start, counts the elapsed time, reveals a character
// per typing step.
inline constexpr vdk::guest::Entry<0x821A1EB8, void(uint32_t object)> kUpdateTypewriterCaption;
// Draw (slot 4): nothing; the caption is drawn on the screen target instead.
inline constexpr vdk::guest::Entry<0x821A1E50, void(uint32_t object, uint32_t view)>
    kDrawTypewriterCaptionSlot;
// Lays out and draws the label and the revealed caption on the target (u32 +12: its height).
// Also DrawCaptionText.
inline constexpr vdk::guest::Entry<0x821A1FC8, void(uint32_t object, uint32_t target)>
    kDrawTypewriterCaption;
inline constexpr auto kDrawCaptionText = kDrawTypewriterCaption;

}  // namespace tavo::effects::behaviours
