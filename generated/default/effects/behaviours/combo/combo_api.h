// The combo score window (behaviour ids 28 and 29, ComboScoreBehaviour, also ComboWindow): its
// commands, per-frame animation, layout, drawing, construction and release. The start function
// (kApplyComboCommand), the constructor (kConstructComboScore) and the overlay the screen layer
// calls (kDrawComboOverlay) are declared first here, with their other names.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "effects/behaviours/combo/combo_records.h"
#include "effects/behaviours/base/start_forms.h"

namespace tavo::effects::behaviours {

// ---- What the factory calls by address: start functions (register forms in
// base/start_forms.h), constructors and element routines

// ComboScoreBehaviour (ids 28 and 29; also SetUpComboWindow): form A, on every spawn.
inline constexpr vdk::guest::Entry<0x8219E8B8, StartFormA> kApplyComboCommand;
// ComboScoreBehaviour (ids 28 and 29; also ConstructComboWindow).
inline constexpr vdk::guest::Entry<0x821A36E8, BehaviourConstructor> kConstructComboScore;

// Draws the combo display on the sprite target when the selector-1 combo handle resolves (the
// screen layer runs it after its sprites). Also DrawActiveComboWindow, ScreenSpritesDoneHook.
inline constexpr vdk::guest::Entry<0x821A36A0, void(uint32_t target)> kDrawComboOverlay;
inline constexpr auto kDrawActiveComboWindow = kDrawComboOverlay;

inline constexpr auto kSetUpComboWindow = kApplyComboCommand;
inline constexpr auto kComboCommandRoutine = kApplyComboCommand;
inline constexpr auto kConstructComboWindow = kConstructComboScore;

// Clears the roll ticker and, for the object's selector, the exact digits, the shown wheels and
// the pending amounts.
inline constexpr vdk::guest::Entry<0x8219E668, void(uint32_t object)> kResetComboScore;
// ComboHandles[index] for index 0 or 1, entry 0 for any other index.
inline constexpr vdk::guest::Entry<0x8219E398, uint32_t(uint32_t index)> kGetComboHandle;
// Stores the selector (any value but 0 and 1 taken as 0) in the object and the handle in its word.
inline constexpr vdk::guest::Entry<0x8219E3C0,
                                   void(uint32_t object, uint32_t selector, uint32_t handle)>
    kAssignComboSelector;
// Slot 3: the row slide, the meter, the wheels, the level, the bounce, the level-3 blink and
// backdrop and the label wobble. Also ComboEligibilityRoutine (the host's hook sits in it).
inline constexpr vdk::guest::Entry<0x8219F2C0, void(uint32_t object)> kUpdateComboScore;
inline constexpr auto kComboEligibilityRoutine = kUpdateComboScore;
// The layout globals for a panel width (r3, the object, is not read). Also LayoutComboWindow.
inline constexpr vdk::guest::Entry<0x8219E3E8, void(uint32_t object, float width)>
    kComputeComboLayout;
inline constexpr auto kLayoutComboWindow = kComputeComboLayout;
// Slot 1: hides the row at once, clears the selector's handle word (unless it names another live
// object, a successor) and its meter words; returns the object. Also ResetComboWindow.
inline constexpr vdk::guest::Entry<0x8219E7F8, uint32_t(uint32_t object)> kReleaseComboScore;
inline constexpr auto kResetComboWindow = kReleaseComboScore;
// The display of the selector-1 object on the sprite target (also DrawComboWindow), and its
// level-3 backdrop.
inline constexpr vdk::guest::Entry<0x821A0128, void(uint32_t object, uint32_t target)>
    kDrawComboDisplay;
inline constexpr auto kDrawComboWindow = kDrawComboDisplay;
inline constexpr vdk::guest::Entry<0x821A00C8, void(uint32_t object, uint32_t target)>
    kDrawComboBackdrop;

// The selector an object's +0x58 names; any value but 0 and 1 is taken as 0, so no per-selector
// global is reached out of its array.
uint32_t ComboSelectorOf(uint32_t object);

}  // namespace tavo::effects::behaviours
