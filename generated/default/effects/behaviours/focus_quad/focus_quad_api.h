// The focus quad (id 33; also the oriented quad): one camera-facing textured quad at the position,
// rolled by an angle and turned about the vertical toward the focus position. It lives one frame:
// its update finishes it, the draw of the same pass draws it. The constructor kConstructFocusQuad
// and the start function kInitFocusQuad (form A) are declared here.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "effects/behaviours/focus_quad/focus_quad_records.h"
#include "effects/behaviours/base/start_forms.h"

namespace tavo::effects::behaviours {

// ---- What the factory calls by address: start functions (register forms in
// base/start_forms.h), constructors and element routines

// FocusQuadBehaviour (id 33; the oriented quad, also SetUpOrientedQuad): form A.
inline constexpr vdk::guest::Entry<0x821A1A08, StartFormA> kInitFocusQuad;
// FocusQuadBehaviour (id 33; also ConstructOrientedQuad).
inline constexpr vdk::guest::Entry<0x821A19C8, BehaviourConstructor> kConstructFocusQuad;

inline constexpr auto kConstructOrientedQuad = kConstructFocusQuad;
inline constexpr auto kSetUpOrientedQuad = kInitFocusQuad;

// Trigger (slot 2): finished := 1; returns the object.
inline constexpr vdk::guest::Entry<0x821A19E8, uint32_t(uint32_t object)> kFinishFocusQuad;
// Destructor (slot 1): the base table back; returns the object.
inline constexpr vdk::guest::Entry<0x821A19F8, uint32_t(uint32_t object)> kDestroyFocusQuad;
// Update (slot 3): finished := 1. Also FinishOrientedQuad.
inline constexpr vdk::guest::Entry<0x821A1A90, void(uint32_t object)> kUpdateFocusQuad;
inline constexpr auto kFinishOrientedQuad = kUpdateFocusQuad;
// Draw (slot 4): r4 the view.
inline constexpr vdk::guest::Entry<0x821A1AA0, void(uint32_t object, uint32_t view)>
    kDrawFocusQuad;

}  // namespace tavo::effects::behaviours
