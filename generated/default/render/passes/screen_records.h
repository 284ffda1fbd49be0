// The screen drawers' globals: the two gauges' states, the screen fade, the letterbox material,
// the rectangle gradient and the remembered depth-test value.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "render/geometry/geometry_records.h"

namespace tavo::render::passes {

// The first gauge: its right and bottom edges (view-group units), the sector value, the bar's
// value and maximum, the icon value (truncated; 0: no icon) and the material.
struct GaugeStateA {
  vdk::be_f32 right;
  vdk::be_f32 bottom;
  vdk::be_f32 sector;
  vdk::be_f32 value;
  vdk::be_f32 maximum;
  vdk::be_f32 icon;
  vdk::be_u32 material;
};
VDK_RECORD_SIZE(GaugeStateA, 28);
VDK_RECORD_OFFSET(GaugeStateA, material, 24);
// The second gauge: edges, the bar's value and maximum, the icon number (1..5) and the material.
struct GaugeStateB {
  vdk::be_f32 right;
  vdk::be_f32 bottom;
  vdk::be_f32 value;
  vdk::be_f32 maximum;
  vdk::be_f32 icon;
  vdk::be_u32 material;
};
VDK_RECORD_SIZE(GaugeStateB, 24);
VDK_RECORD_OFFSET(GaugeStateB, material, 20);

inline constexpr vdk::GuestPtr<GaugeStateA> kGaugeStateA{0x82B37974};
inline constexpr vdk::GuestPtr<GaugeStateB> kGaugeStateB{0x82B27FDC};
// A gauge is drawn while its word is not 0: the top byte is its vertices' alpha.
inline constexpr vdk::GuestPtr<vdk::be_u32> kGaugeAlphaA{0x82B38338};
inline constexpr vdk::GuestPtr<vdk::be_u32> kGaugeAlphaB{0x82B3833C};

// The screen fade: the opacity at the start, the clock then, the current opacity (below 0.0: no
// fade) and the change per clock unit; and its colour word, whose alpha byte each drawn frame
// rewrites.
struct ScreenFade {
  vdk::be_f32 start_value;
  vdk::be_f32 start_time;
  vdk::be_f32 value;
  vdk::be_f32 rate;
};
VDK_RECORD_SIZE(ScreenFade, 16);
inline constexpr vdk::GuestPtr<ScreenFade> kScreenFade{0x82B38344};
inline constexpr vdk::GuestPtr<vdk::be_u32> kFadeColour{0x82B27FF4};

// The letterbox bars' material, prepared on first use, and its ready word.
inline constexpr vdk::GuestPtr<geometry::Material> kLetterboxMaterial{0x82B38358};
inline constexpr vdk::GuestPtr<vdk::be_u32> kLetterboxMaterialReady{0x82B384E0};

// Not 0: the rectangles' first two vertices are white and the last two take the gradient colour
// (red, green, blue bytes), both with the alpha of the context's colour word.
inline constexpr vdk::GuestPtr<vdk::be_u8> kScreenGradientOn{0x82B3C260};
struct GradientColour {
  vdk::be_u8 red;
  vdk::be_u8 green;
  vdk::be_u8 blue;
};
VDK_RECORD_SIZE(GradientColour, 3);
inline constexpr vdk::GuestPtr<GradientColour> kScreenGradientColour{0x82C3BE0C};

// The device's depth-test value the last depth suspension read (its first value is the image's).
inline constexpr vdk::GuestPtr<vdk::be_u32> kSavedDepthTestState{0x82838B28};

// Image floats the screen drawers read: the aspect factor of the layout mapping, the quarter-turn
// of the rotated rectangle's corners and the heading factor of the scrolled texture.
inline constexpr vdk::GuestPtr<vdk::be_f32> kScreenAspectFactor{0x82010A78};
inline constexpr vdk::GuestPtr<vdk::be_f32> kRotatedCornerAngle{0x82010A7C};
inline constexpr vdk::GuestPtr<vdk::be_f32> kScrollHeadingFactor{0x820106F4};

// The records the scrolled texture rectangle reads: an object whose word +4 leads to a record
// holding the material at +0x80; the direction (x +4, y +8, the value +0xC compared with the
// limit, the vertical shift +0x2C); the pixel rectangle (signed words).
struct ScrollOwner {
  vdk::Pad<4> unused_0;
  vdk::be_u32 record;
};
VDK_RECORD_SIZE(ScrollOwner, 8);
struct ScrollRecord {
  vdk::Pad<0x80> unused_0;
  vdk::be_u32 material;
};
VDK_RECORD_SIZE(ScrollRecord, 0x84);
struct ScrollDirection {
  vdk::Pad<4> unused_0;
  vdk::be_f32 x;
  vdk::be_f32 y;
  vdk::be_f32 limit_value;
  vdk::Pad<0x1C> unused_10;
  vdk::be_f32 v_shift;
};
VDK_RECORD_SIZE(ScrollDirection, 0x30);
VDK_RECORD_OFFSET(ScrollDirection, v_shift, 0x2C);
struct ScrollRectangle {
  vdk::Pad<0x38> unused_0;
  vdk::be_s32 top;
  vdk::be_s32 bottom;
  vdk::be_s32 left;
  vdk::be_s32 right;
};
VDK_RECORD_SIZE(ScrollRectangle, 0x48);

// A corner point of the free screen quad (16 bytes apart) and a texture pair (8 bytes apart).
struct ScreenPoint {
  vdk::be_f32 x;
  vdk::be_f32 y;
  vdk::Pad<8> unused_8;
};
VDK_RECORD_SIZE(ScreenPoint, 16);
struct TexturePair {
  vdk::be_f32 u;
  vdk::be_f32 v;
};
VDK_RECORD_SIZE(TexturePair, 8);
struct ScreenQuadCorners {
  ScreenPoint corner[4];
};
VDK_RECORD_SIZE(ScreenQuadCorners, 64);
struct QuadTexturePairs {
  TexturePair pair[4];
};
VDK_RECORD_SIZE(QuadTexturePairs, 32);

}  // namespace tavo::render::passes
