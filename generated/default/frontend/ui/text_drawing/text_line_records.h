// The line drawing's own words (the glyph remembered for kerning, the bound font page and its
// inverse size, the jitter and markup-report flags) and the constants of the game image it and
// the monospace measure read, all in the line drawing's placed block.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "placed_globals.h"

namespace tavo::frontend::ui {

struct TextLineGlobals {
  vdk::be_u8 previous_glyph;           // +0 code of the last glyph drawn or tracked; 0: none
  vdk::Pad<3> pad_1;
  vdk::be_u32 bound_texture;           // +4 the TextureRecord of the bound font page
  vdk::be_f32 page_inverse_width;      // +8 unit / the bound page's width
  vdk::be_f32 page_inverse_height;     // +12 unit / the bound page's height
  vdk::be_u32 jitter;                  // +16 non-zero while a line of a jittering text is drawn
  vdk::be_u32 markup_report;           // +20 image data: report the first malformed argument once
};
VDK_RECORD_SIZE(TextLineGlobals, 24);

// Constants of the game image the drawing reads (the loaded image holds them, tests plant them).
struct TextLineConstants {
  vdk::be_f32 pulse_rate;              // +0 the text phase into the pulse's sine
  vdk::be_f32 pulse_red_factor;        // +4
  vdk::be_f32 pulse_red_base;          // +8
  vdk::be_f32 pulse_green_factor;      // +12 green and blue of the pulse
  vdk::be_f32 jitter_factor_a;         // +16 the corner displacement
  vdk::be_f32 jitter_factor_b;         // +20 the extra width and height
  vdk::be_f32 random_scale;            // +24 one over the generator's range
  vdk::be_f32 jitter_alpha_factor;     // +28
  vdk::be_f32 jitter_alpha_base;       // +32
  vdk::be_f32 monospace_space_factor;  // +36 a space takes this much of the advance back
};
VDK_RECORD_SIZE(TextLineConstants, 40);

inline constexpr uint32_t kTextLineConstantsOffset = 0x40;
inline constexpr uint32_t kMarkupReportFormatOffset = 0x100;
inline constexpr uint32_t kMarkupReportFormatBytes = 64;

inline constexpr vdk::GuestPtr<TextLineGlobals> kTextLine{placed::kTextLineGlobals.first};
inline constexpr vdk::GuestPtr<TextLineConstants> kTextLineConstants{
    placed::kTextLineGlobals.first + kTextLineConstantsOffset};
// The report's format text (two words: the slot number and the text address).
inline constexpr uint32_t kMarkupReportFormat =
    placed::kTextLineGlobals.first + kMarkupReportFormatOffset;

static_assert(placed::kTextLineGlobals.Holds(placed::kTextLineGlobals.first,
                                             sizeof(TextLineGlobals)));
static_assert(placed::kTextLineGlobals.Holds(kTextLineConstants.address(),
                                             sizeof(TextLineConstants)));
static_assert(placed::kTextLineGlobals.Holds(kMarkupReportFormat, kMarkupReportFormatBytes));
static_assert(sizeof(TextLineGlobals) <= kTextLineConstantsOffset);
static_assert(kTextLineConstantsOffset + sizeof(TextLineConstants) <= kMarkupReportFormatOffset);

}  // namespace tavo::frontend::ui
