// The object shader parameters: the block of five floats and a colour that the scene-constant
// upload takes while the render context's flag is set, built into a ring of records that keeps
// every block handed out readable until the ring comes round to it again.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/entry.h>
#include <vdk/guest/pointer.h>

#include "image_constants.h"
#include "placed_globals.h"

namespace tavo::render::parameters {

// One parameter block.
struct ObjectShaderParamRecord {
  vdk::be_f32 p0;         // the smaller of the two range inputs
  vdk::be_f32 p1;         // the larger
  vdk::be_f32 p2;         // the first range input when p1 exceeds the third, else the third
  vdk::be_f32 p3;         // clamped to the bounds
  vdk::be_f32 p4;         // clamped to the bounds
  vdk::be_u32 colour[4];  // the caller's four words as they are
};
VDK_RECORD_SIZE(ObjectShaderParamRecord, 36);
VDK_RECORD_OFFSET(ObjectShaderParamRecord, p3, 12);
VDK_RECORD_OFFSET(ObjectShaderParamRecord, colour, 20);

// The ring the blocks are built in. The cursor is the slot the next block is built in and end
// lies one past the last slot; both are set on the first fill (the words start at 0).
inline constexpr uint32_t kShaderParamRingSlots = 96;
struct ShaderParamRing {
  ObjectShaderParamRecord slot[kShaderParamRingSlots];
};
VDK_RECORD_SIZE(ShaderParamRing, kShaderParamRingSlots * 36);
inline constexpr vdk::GuestPtr<ShaderParamRing> kShaderParamRing{placed::kShaderParamRing.first};
static_assert(sizeof(ShaderParamRing) <= placed::kShaderParamRing.size);

struct ShaderParamRingWords {
  vdk::be_u32 cursor;
  vdk::be_u32 end;
};
VDK_RECORD_SIZE(ShaderParamRingWords, 8);
inline constexpr vdk::GuestPtr<ShaderParamRingWords> kShaderParamRingWords{
    placed::kShaderParamRingWords.first};
static_assert(sizeof(ShaderParamRingWords) <= placed::kShaderParamRingWords.size);

// The constants of the flicker values: the first parameter, and the span and base of the third
// and of the fifth range input.
struct ShaderParamFlickerConstants {
  vdk::be_f32 a_value;
  vdk::be_f32 d_span;
  vdk::be_f32 d_base;
  vdk::be_f32 c_span;
  vdk::be_f32 c_base;
};
VDK_RECORD_SIZE(ShaderParamFlickerConstants, 20);
inline constexpr vdk::GuestPtr<ShaderParamFlickerConstants> kShaderParamFlickerConstants{
    placed::kShaderParamConstants.first};
static_assert(sizeof(ShaderParamFlickerConstants) <= placed::kShaderParamConstants.size);
// The clamp's upper bound (its lower bound is kShaderParamLowerBound) and the factor that turns a
// random integer into a fraction.
inline constexpr auto kShaderParamUpperBound = image::kOne;
inline constexpr auto kRandomUnitScale = image::kRandomScale;

// Clears the render context's object shader-parameter block, its companion word and its flag, so
// that the next constant upload uses the defaults (every screen pass calls it before it binds its
// shaders); and sets the flag again (the block pointer stays as it is).
inline constexpr vdk::guest::Entry<0x822079C0, void()> kDisableObjectShaderParams;
inline constexpr vdk::guest::Entry<0x822079A0, void()> kEnableObjectShaderParams;

// Builds a block from the five floats a to e and the four colour words at colour (while the
// flicker counter runs: random values, and four unit words for the colour) and makes it the
// render context's block: an equal block of the ring built since its last wrap when there is
// one, else the new one, which moves the cursor on. Callers then call kEnableObjectShaderParams.
void ApplyGlobalShaderParams(vdk::GuestPtr<vdk::be_u32> colour, float a, float b, float c, float d,
                             float e);

// Copies p0, p1 and the colour words of the render context's block (which must be set).
void GetObjectShaderParams(vdk::GuestPtr<vdk::be_u32> out0, vdk::GuestPtr<vdk::be_u32> out1,
                           vdk::GuestPtr<vdk::be_u32> out_colour);

}  // namespace tavo::render::parameters
