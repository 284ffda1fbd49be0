// The screen overlay slots: the 200 text slots shown over the 3D view, the routines that fill
// them, and the per-view pass the effects core runs over them. The setters with a guest entry are
// declared in ui_api.h; the routines below have none.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "frontend/ui/text_records.h"
#include "frontend/ui/ui_api.h"

namespace tavo::frontend::ui {

// One overlay slot (40 bytes). It begins with the text block the text drawing takes, so a slot's
// address is passed as a descriptor: text +0, x, y, z, scale +4..+16, colour +20, alpha +24, view
// alpha +25, spare +26, state +27.
struct OverlaySlot {
  TextDescriptor block;           // +0
  vdk::be_s32 counter;            // +28 set by property 5
  vdk::be_u8 mode;                // +32 0..3, set by property 7
  vdk::be_u8 view;                // +33 the view it belongs to; 255: the default view
  vdk::be_u8 show_while_running;  // +34 non-zero: drawn while the game runs
  vdk::be_u8 spare_flag;          // +35
  vdk::be_u8 show_while_paused;   // +36 non-zero: drawn while paused with the pause overlay on
  vdk::Pad<3> pad;
};
VDK_RECORD_SIZE(OverlaySlot, kOverlaySlotSize);
VDK_RECORD_OFFSET(OverlaySlot, counter, 28);
VDK_RECORD_OFFSET(OverlaySlot, view, 33);
VDK_RECORD_OFFSET(OverlaySlot, show_while_paused, 36);

inline constexpr vdk::GuestPtr<OverlaySlot> kOverlaySlots{kOverlaySlotTable};

// State byte bits.
inline constexpr uint8_t kOverlayFadingIn = 1;
inline constexpr uint8_t kOverlayFadingOut = 2;
inline constexpr uint8_t kOverlayCounterValid = 4;
inline constexpr uint8_t kOverlayBackdrop = 8;
inline constexpr uint8_t kOverlayModeValid = 16;
inline constexpr uint8_t kOverlayViewFlags = 96;  // 32 and 64, set together by the flagged setup
inline constexpr uint8_t kOverlayAspectRect = 64;
inline constexpr uint8_t kOverlayJitter = 128;

// 0 when the slot (0 to 199) is shown in the current view: alpha non-zero, a text, and its view
// equal to the current view number; otherwise (a slot outside the table included) 1.
uint32_t IsOverlaySlotHiddenInView(uint32_t slot);

// Slot 199 shows a text at an integer position: alpha 255, the backdrop state, the default view.
// Its scale, colour and show flags are kept.
void SetupReservedOverlaySlot(uint32_t text, int32_t x, int32_t y, int32_t z);

// Copies a slot's view (a 32-bit word), position (three floats), text address, colour word and
// alpha (a float) out; 0, or -1 with nothing written for a slot outside the table. An output
// address that is not guest memory is skipped.
int32_t GetOverlaySlot(uint32_t view_out, uint32_t slot, uint32_t position_out, uint32_t text_out,
                       uint32_t colour_out, uint32_t alpha_out);

// The four 32-bit integers of a slot's overlay rectangle at parameter t (first, second, third,
// fourth into a, b, c, d); slots with the aspect-corrected state bit are corrected for the view's
// shape (TextViewRecord address). Nothing is written for a slot outside the table.
void ComputeOverlayRect(uint32_t view, uint32_t slot, uint32_t a, uint32_t b, uint32_t c,
                        uint32_t d, float t);

// The per-view pass (view: a TextViewRecord): for each slot of the current view that may show in
// the game's pause state, steps its fade by the frame time and draws it, its backdrop first when
// it has one. The slot the object layer drives runs that layer's update first and shows only
// while the layer's shown word and the front-end option allow.
void UpdateAndDrawOverlaySlots(uint32_t view, float frame_time);

// The setters registered at the entries of ui_api.h, callable directly.
void SetupOverlaySlot(int32_t slot, uint32_t position, float scale, uint32_t text, uint8_t alpha);
void SetupOverlaySlotForView(int32_t selector, int32_t slot, uint32_t position, float scale,
                             uint32_t text, uint8_t alpha);
void SetupOverlaySlotForViewWithFlags(int32_t selector, int32_t slot, uint32_t position,
                                      float scale, uint32_t text, uint8_t alpha, uint32_t unused);
void SetOverlaySlotShowWhileRunning(int32_t slot);
void SetOverlaySlotSpareFlag(int32_t slot);
void SetOverlaySlotColour(int32_t slot, int32_t red, int32_t green, int32_t blue);
void SetOverlaySlotEnabled(int32_t slot, int32_t alpha);
void ShowOverlaySlot(int32_t slot);
void FadeOutOverlaySlot(int32_t slot);
void SetOverlaySlotFlagBit3(int32_t slot, uint8_t on);
void SetOverlaySlotProperty(int32_t slot, int32_t property, float value);
void SetOverlaySlotTextChar(int32_t slot, int32_t offset, int32_t character);
void ComputeOverlayViewAlphas();
void SetAllOverlaySlotsAlpha(uint32_t alpha);
void ClearOverlaySlots();
void SetDefaultTextColour(float red, float green, float blue);

}  // namespace tavo::frontend::ui
