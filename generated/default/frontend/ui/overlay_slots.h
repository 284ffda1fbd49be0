// The screen overlay slots: the 200 text slots shown over the 3D view, and the per-view pass the
// effects core runs over them.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "frontend/ui/ui_api.h"

namespace tavo::frontend::ui {

// One overlay slot (40 bytes); its leading fields are the text block the text drawing takes.
struct OverlaySlot {
  vdk::be_u32 text;             // +0 zero-terminated text with markup; 0: shows nothing
  vdk::be_f32 x;                // +4 fraction of the view width
  vdk::be_f32 y;                // +8 fraction of the view height
  vdk::be_f32 z;                // +12 stored, not drawn
  vdk::be_f32 scale;            // +16
  vdk::be_u32 colour;           // +20 0x00RRGGBB
  vdk::be_u8 alpha;             // +24 0: not drawn
  vdk::be_u8 view_alpha;        // +25
  vdk::be_u8 spare;             // +26
  vdk::be_u8 state;             // +27 1 fading in, 2 fading out, 8 backdrop, ...
  vdk::be_s32 counter;          // +28
  vdk::be_u8 mode;              // +32
  vdk::be_u8 view;              // +33 the view it belongs to; 255: the default view
  vdk::be_u8 show_while_running;  // +34
  vdk::be_u8 spare_flag;          // +35
  vdk::be_u8 show_while_paused;   // +36
  vdk::be_u8 pad[3];
};
VDK_RECORD_SIZE(OverlaySlot, kOverlaySlotSize);
VDK_RECORD_OFFSET(OverlaySlot, alpha, 24);
VDK_RECORD_OFFSET(OverlaySlot, view, 33);
VDK_RECORD_OFFSET(OverlaySlot, show_while_paused, 36);

inline constexpr vdk::GuestPtr<OverlaySlot> kOverlaySlots{kOverlaySlotTable};

// 0 when the slot (0 to 199) is shown in the current view: alpha non-zero, a text, and its view
// equal to the current view number; otherwise (a slot outside the table included) 1.
uint32_t IsOverlaySlotHiddenInView(uint32_t slot);

// The per-view pass: fades the visible slots in and out and draws each one's text. It draws
// through the text system's text blocks and backdrops, which are not built yet: until they are,
// a call stops the program with a message rather than showing the view without its texts.
void UpdateAndDrawOverlaySlots(uint32_t view, float frame_time);

}  // namespace tavo::frontend::ui
