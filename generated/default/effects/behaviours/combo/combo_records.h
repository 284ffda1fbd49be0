// The combo score window: the object of behaviour ids 28 and 29 (one per selector), the command
// its spawns carry, the window's shared globals (state, score digits, wheels, meters, bounce,
// layout) and the image tables and constants only the window reads.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "effects/behaviours/behaviours_records.h"

namespace tavo::effects::behaviours {

// ---- The object -------------------------------------------------------------------------------

inline constexpr uint32_t kComboScoreVtable = 0x8200FE2C;  // ids 28 and 29 (ComboWindow)
inline constexpr uint32_t kComboWindowVtable = kComboScoreVtable;
inline constexpr uint32_t kComboDigitCount = 5;  // digits per number, units first
inline constexpr uint32_t kComboSelectorCount = 2;
inline constexpr uint32_t kComboLevelCount = 4;  // levels 0..3

// ComboScoreBehaviour (also ComboWindow), 0x5C bytes.
struct ComboScoreBehaviour {
  EffectBehaviour base;              // +0x00 position x, y = the window; z = the asked width
  vdk::be_u32 first_command;         // +0x20 1 until the first command resets the score
  vdk::be_s32 ticker_whole;          // +0x24 low 32 bits of the roll ticker, truncated
  vdk::be_f32 ticker;                // +0x28 the total the wheels rolled
  vdk::be_s32 delta_digits[5];       // +0x2C the last delta's digits, units first
  vdk::be_s32 up_wrap_ticker;        // +0x40 ticker_whole at the last upward wrap
  vdk::be_s32 down_wrap_ticker;      // +0x44 ticker_whole at the last downward wrap
  vdk::be_s32 level;                 // +0x48 combo level 0..3
  vdk::be_f32 bounce_frequency;      // +0x4C
  vdk::be_f32 scaled_bounce_period;  // +0x50
  vdk::be_f32 wobble_velocity;       // +0x54 the label wobble
  vdk::be_u32 selector;              // +0x58 0 (id 28) or 1 (id 29), stored by the factory
};
VDK_RECORD_SIZE(ComboScoreBehaviour, 0x5C);
VDK_RECORD_OFFSET(ComboScoreBehaviour, first_command, 0x20);
VDK_RECORD_OFFSET(ComboScoreBehaviour, ticker_whole, 0x24);
VDK_RECORD_OFFSET(ComboScoreBehaviour, ticker, 0x28);
VDK_RECORD_OFFSET(ComboScoreBehaviour, delta_digits, 0x2C);
VDK_RECORD_OFFSET(ComboScoreBehaviour, up_wrap_ticker, 0x40);
VDK_RECORD_OFFSET(ComboScoreBehaviour, down_wrap_ticker, 0x44);
VDK_RECORD_OFFSET(ComboScoreBehaviour, level, 0x48);
VDK_RECORD_OFFSET(ComboScoreBehaviour, bounce_frequency, 0x4C);
VDK_RECORD_OFFSET(ComboScoreBehaviour, scaled_bounce_period, 0x50);
VDK_RECORD_OFFSET(ComboScoreBehaviour, wobble_velocity, 0x54);
VDK_RECORD_OFFSET(ComboScoreBehaviour, selector, 0x58);
using ComboWindow = ComboScoreBehaviour;

// The spawn's second vector: the action code, the slide duration (0.0 keeps the current one) and
// a value nobody reads.
struct ComboCommand {
  vdk::be_f32 action;
  vdk::be_f32 duration;
  vdk::be_f32 unused;
};
VDK_RECORD_SIZE(ComboCommand, 12);

struct ComboPoint {
  vdk::be_f32 x;
  vdk::be_f32 y;
};
VDK_RECORD_SIZE(ComboPoint, 8);

// Number 1's row: where it hides, where it shows and where it is now.
struct ComboRowOffsets {
  ComboPoint hidden;
  ComboPoint shown;
  ComboPoint current;
};
VDK_RECORD_SIZE(ComboRowOffsets, 24);

// A texture rectangle as the image's label table holds it.
struct ComboTextureRect {
  vdk::be_f32 u_start;
  vdk::be_f32 v_start;
  vdk::be_f32 u_end;
  vdk::be_f32 v_end;
};
VDK_RECORD_SIZE(ComboTextureRect, 16);

// A screen rectangle: left, top, right, bottom.
struct ComboScreenRect {
  vdk::be_f32 left;
  vdk::be_f32 top;
  vdk::be_f32 right;
  vdk::be_f32 bottom;
};
VDK_RECORD_SIZE(ComboScreenRect, 16);

// ---- The window's globals -----------------------------------------------------------------------
// Per-selector arrays of digits hold entry (s, k) at 5s + k.

// 0: the animation runs; anything else suspends it.
inline constexpr vdk::GuestPtr<vdk::be_s32> kComboSuspended{0x8288B4D4};
// Number 1's row: 0 hidden, 1 showing, 2 shown, 3 hiding; the seconds into the slide, the
// seconds a slide takes (the image's -1.0: at once) and their reciprocal.
inline constexpr vdk::GuestPtr<vdk::be_s32> kComboState{0x8288D618};
inline constexpr vdk::GuestPtr<vdk::be_f32> kComboTimer{0x8288D614};
inline constexpr vdk::GuestPtr<vdk::be_f32> kComboDuration{0x8288D5AC};
inline constexpr vdk::GuestPtr<vdk::be_f32> kComboDurationInverse{0x8288D5B0};
// Word 0: the display switch; word 1: the row shown at once.
inline constexpr vdk::GuestPtr<vdk::be_s32> kComboFlags{0x82837E9C};
inline constexpr vdk::GuestPtr<vdk::be_s32> kComboScoreDigits{0x8288D55C};  // [2][5]
inline constexpr vdk::GuestPtr<vdk::be_f32> kComboRollPending{0x8288D584};  // [2][5]
inline constexpr vdk::GuestPtr<vdk::be_f32> kComboRollDisplay{0x8288B488};  // [2][5]
inline constexpr vdk::GuestPtr<vdk::be_f32> kComboMeter{0x8288D620};        // [2]
inline constexpr vdk::GuestPtr<vdk::be_f32> kComboMeterPeak{0x8288D628};    // [2]
inline constexpr vdk::GuestPtr<vdk::be_f32> kComboScalarSum{0x8288D630};    // [2]
inline constexpr vdk::GuestPtr<vdk::be_f32> kComboRollRate{0x8288D638};     // [2]
// Entry 1 (0x8288D648) also carries the label wobble.
inline constexpr vdk::GuestPtr<vdk::be_f32> kComboBounce{0x8288D644};           // [2]
inline constexpr vdk::GuestPtr<vdk::be_f32> kComboBounceAmplitude{0x82837EA4};  // [4]
inline constexpr vdk::GuestPtr<vdk::be_f32> kComboLevelThreshold{0x82837EB4};   // [2]
inline constexpr vdk::GuestPtr<vdk::be_f32> kComboChainTime{0x8288D640};
inline constexpr vdk::GuestPtr<vdk::be_f32> kComboLabelBlinkTimer{0x8288D64C};
inline constexpr vdk::GuestPtr<vdk::be_f32> kComboBackdropPhase{0x8288D650};
// The label rectangle used for number 1 (1 idle, toggled with 2 at level 3).
inline constexpr vdk::GuestPtr<vdk::be_s32> kComboLabelIndex{0x82837EBC};
inline constexpr vdk::GuestPtr<ComboScreenRect> kComboBackdropRect{0x8288B4C0};
// Data-initialised: the backdrop's texture rectangle (u-start, v-start, u-end, v-end) and the
// seam correction where a rolling 9 meets the 0 after it.
inline constexpr vdk::GuestPtr<ComboTextureRect> kComboBackdropTextureRect{0x82837EC0};
inline constexpr vdk::GuestPtr<vdk::be_f32> kComboDigitSeam{0x8288D668};

// The layout.
inline constexpr uint32_t kComboDigitSlots = 10;  // slot k: number k / 5, digit k % 5
inline constexpr vdk::GuestPtr<ComboPoint> kComboDigitOffsets{0x8288D4D8};  // [10]
inline constexpr vdk::GuestPtr<ComboRowOffsets> kComboRowOffsets{0x8288D528};
inline constexpr vdk::GuestPtr<vdk::be_f32> kComboPanelWidth{0x8288D54C};
inline constexpr vdk::GuestPtr<vdk::be_f32> kComboPanelHeight{0x8288D550};
inline constexpr vdk::GuestPtr<ComboPoint> kComboLabelSize{0x8288D554};  // width, height
inline constexpr vdk::GuestPtr<vdk::be_f32> kComboLayoutWidth{0x8288D61C};
inline constexpr vdk::GuestPtr<vdk::be_f32> kComboLayoutUnit{0x8288B4D0};
inline constexpr vdk::GuestPtr<ComboPoint> kComboDigitSize{0x8288B4B0};  // [2] width, height

// ---- Image data only the window reads ---------------------------------------------------------

// The bounce period per level.
inline constexpr vdk::GuestPtr<vdk::be_f32> kComboBouncePeriods{0x8200F980};  // [4]
// Entry 0 the panel, entries 1 and 2 the labels (the digit layout table follows).
inline constexpr uint32_t kComboLabelRectCount = 3;
inline constexpr vdk::GuestPtr<ComboTextureRect> kComboLabelTextureRects{0x8200F8E0};
// The texture origin (u, v) of digit 0..9.
inline constexpr vdk::GuestPtr<ComboPoint> kComboDigitTextureOrigins{0x8200F890};  // [10]
// The layout at the reference size: ten slot offsets, the digit cell's texture size, two digit
// sizes.
struct ComboLayoutSource {
  ComboPoint slot_offsets[10];
  ComboPoint cell;  // du, dv: read by the drawing
  ComboPoint digit_size[2];
};
VDK_RECORD_SIZE(ComboLayoutSource, 104);
inline constexpr vdk::GuestPtr<ComboLayoutSource> kComboLayoutSource{0x8200F910};
// The digit slots drawn per number (at most five).
inline constexpr vdk::GuestPtr<vdk::be_u32> kComboDigitSlotCounts{0x8200F978};  // [2]
// The hidden and shown row heights taken off the label's v-start.
inline constexpr vdk::GuestPtr<vdk::be_f32> kComboShownRowLift{0x8200FBD4};
inline constexpr vdk::GuestPtr<vdk::be_f32> kComboHiddenRowLift{0x8200FBD8};
// The width of the first layout.
inline constexpr vdk::GuestPtr<vdk::be_f32> kComboDefaultWidth{0x8200FE28};
// The backdrop margin's amplitude; the texture distance between two digit cells; the scale of
// the bounce period and the label wobble's decay.
inline constexpr vdk::GuestPtr<vdk::be_f32> kComboBackdropMargin{0x8200F99C};
inline constexpr vdk::GuestPtr<vdk::be_f32> kComboRollPitch{0x8200F6F4};
inline constexpr vdk::GuestPtr<vdk::be_f64> kComboWobbleDecay{0x8200FBE0};

}  // namespace tavo::effects::behaviours
