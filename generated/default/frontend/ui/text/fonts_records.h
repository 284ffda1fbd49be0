// The font globals block: the text style globals first, then the constants of the game image the
// glyph metrics, the aspect correction and the markup read. The image holds these constants
// where the loaded image puts them; tests and benchmarks plant them.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "frontend/ui/text_records.h"
#include "placed_globals.h"

namespace tavo::frontend::ui {

// The font and markup constants, one word each after the style globals (44 bytes).
inline constexpr uint32_t kFontConstantsFirst = kTextStyle.address() + sizeof(TextStyleGlobals);
static_assert(kFontConstantsFirst == placed::kFontGlobals.first + 48);
// The advance and the height of a glyph the font lacks.
inline constexpr vdk::GuestPtr<vdk::be_f32> kMissingGlyphAdvance{kFontConstantsFirst + 0};
inline constexpr vdk::GuestPtr<vdk::be_f32> kMissingGlyphHeight{kFontConstantsFirst + 4};
// View pixels per glyph pixel and view width pixel, and per glyph pixel and view height pixel.
inline constexpr vdk::GuestPtr<vdk::be_f32> kGlyphAdvanceUnit{kFontConstantsFirst + 8};
inline constexpr vdk::GuestPtr<vdk::be_f32> kGlyphHeightUnit{kFontConstantsFirst + 12};
// The global text scales' resting value.
inline constexpr vdk::GuestPtr<vdk::be_f32> kNeutralTextScale{kFontConstantsFirst + 16};
// The style scales' reset value; also the unit of the line drawing, the alpha of the text
// material's colour and the margin of text backdrops.
inline constexpr vdk::GuestPtr<vdk::be_f32> kDefaultScale{kFontConstantsFirst + 20};
// The height-to-width ratio of a view that needs no aspect correction, and the horizontal scale
// per ratio on a wider view.
inline constexpr vdk::GuestPtr<vdk::be_f32> kReferenceAspectRatio{kFontConstantsFirst + 24};
inline constexpr vdk::GuestPtr<vdk::be_f32> kWideViewFactor{kFontConstantsFirst + 28};
// The markup's scale numbers are multiplied by this.
inline constexpr vdk::GuestPtr<vdk::be_f32> kMarkupScaleUnit{kFontConstantsFirst + 32};
// Added to the height per line break.
inline constexpr vdk::GuestPtr<vdk::be_f32> kLineGap{kFontConstantsFirst + 36};
// The character that ends a markup argument.
inline constexpr vdk::GuestPtr<vdk::be_u8> kArgumentTerminator{kFontConstantsFirst + 40};
inline constexpr uint32_t kFontConstantsEnd = kFontConstantsFirst + 44;
static_assert(placed::kFontGlobals.Holds(kFontConstantsFirst,
                                         kFontConstantsEnd - kFontConstantsFirst));

// The bound texture page that means none (one past the last page).
inline constexpr uint8_t kNoBoundPage = kFontTexturePageCount;
// What a font texture gets when it is loaded: flag bit value 8 and kind 30.
inline constexpr uint32_t kFontTextureFlag = 0x8;
inline constexpr uint32_t kFontTextureKind = 30;
// SetGlyphEntry writes this kerning reference width.
inline constexpr uint16_t kGlyphKerningWidth = 256;

}  // namespace tavo::frontend::ui
