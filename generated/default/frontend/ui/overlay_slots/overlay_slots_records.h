// The overlay slots' globals that have no home elsewhere yet: the special slot's number and the
// words the pass reads of the object layer, the front-end option and the pause overlay switch, and
// the image constants of the fades and of the overlay rectangle. The loaded image holds the
// constants; tests plant them.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "placed_globals.h"

namespace tavo::frontend::ui {

// The words of the pass. The object layer, the front-end options and the engine state block have
// not placed theirs yet: they live here until their owners place them (then they become aliases).
struct OverlayPassGlobals {
  vdk::be_u32 special_slot;           // +0 the slot the object layer drives
  vdk::be_u32 special_text_shown;     // +4 the object layer's: 0 skips the special slot
  vdk::be_u32 special_timer_running;  // +8 the object layer's: non-zero marks the text seen
  vdk::be_u32 special_text_seen;      // +12 the object layer's: set to 1 by the pass
  vdk::be_u32 menu_option_c;          // +16 the front-end option: 0 skips the special slot
  vdk::be_u32 special_slot_update;    // +20 code address of the object layer's special slot
                                      //     update (0: none yet, and then no slot is special)
  vdk::be_u8 pause_overlay_switch;    // +24 the engine's: while paused, non-zero shows only the
                                      //     slots marked to show while paused
  vdk::Pad<7> pad;
};
VDK_RECORD_SIZE(OverlayPassGlobals, 32);
VDK_RECORD_OFFSET(OverlayPassGlobals, special_slot_update, 20);
VDK_RECORD_OFFSET(OverlayPassGlobals, pause_overlay_switch, 24);

// The image constants of the fades and of ComputeOverlayRect (d = t - offset).
struct OverlayConstants {
  vdk::be_f32 fade_in_rate;   // +0 alpha steps per unit of frame time
  vdk::be_f32 fade_out_rate;  // +4
  vdk::be_f32 rect_offset;    // +8 subtracted from t
  vdk::be_f32 d_scale;        // +12 the fourth output: d * this + d_base
  vdk::be_f32 d_base;         // +16
  vdk::be_f32 ac_scale;       // +20 the first and third outputs: d * this + ac_base
  vdk::be_f32 ac_base;        // +24
  vdk::be_f32 b_base;         // +28 the second output: d * ac_scale * ac_scale + this
  vdk::be_f32 wide_factor;    // +32 wide views: the first and third times this * h / w
  vdk::be_f32 narrow_factor;  // +36 narrow views: the fourth and second times this * w / h
  vdk::be_f32 upper_aspect;   // +40 wider than this: the wide correction
  vdk::be_f32 lower_aspect;   // +44 narrower than this: the narrow correction
};
VDK_RECORD_SIZE(OverlayConstants, 48);
VDK_RECORD_OFFSET(OverlayConstants, wide_factor, 32);
VDK_RECORD_OFFSET(OverlayConstants, lower_aspect, 44);

inline constexpr vdk::GuestPtr<OverlayPassGlobals> kOverlayPass{placed::kOverlaySlotGlobals.first};
inline constexpr vdk::GuestPtr<OverlayConstants> kOverlayConstants{
    placed::kOverlaySlotGlobals.first + 0x20};
static_assert(placed::kOverlaySlotGlobals.Holds(placed::kOverlaySlotGlobals.first,
                                                sizeof(OverlayPassGlobals)));
static_assert(placed::kOverlaySlotGlobals.Holds(placed::kOverlaySlotGlobals.first + 0x20,
                                                sizeof(OverlayConstants)));

}  // namespace tavo::frontend::ui
