// The steps the screen quads share: the quad in guest memory, the view size, and the cached
// device state changes of the full-view passes, the screen drops and the texture quad.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "render/core/screen/screen_pass_records.h"
#include "render/core/screen/screen_quad_api.h"

namespace tavo::render::core {

// a + b as the processor adds 32-bit words.
inline int32_t WrappingAdd(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// The view's height and width in pixels from the engine's copy of the view, as floats.
struct ScreenViewSize {
  float height;
  float width;
};
ScreenViewSize EngineViewSize(int16_t view);
// The engine's copy of the view's pixel rectangle.
struct ScreenViewRect {
  int32_t top;
  int32_t bottom;
  int32_t left;
  int32_t right;
};
ScreenViewRect EngineViewRect(int16_t view);

// The full-view quad of a view of that size: corners, z and w, colour, and one coordinate pair
// (pairs 1) or the four diagonal neighbours (pairs 4).
void BuildFullViewQuad(vdk::GuestPtr<ScreenQuad> quad, ScreenViewSize size, uint32_t colour,
                       uint32_t pairs);

// The quad of a screen drop on the view (its rectangle from the engine's copy of the view), and
// the 256 x 256 texture quad at (x, y).
void BuildScreenDropQuad(vdk::GuestPtr<ScreenQuad> quad, vdk::GuestPtr<ScreenDrop> drop,
                         int16_t view);
void BuildTextureQuad(vdk::GuestPtr<ScreenQuad> quad, int32_t x, int32_t y);

// Depth testing off (cache and device), or back on with comparison less-or-equal.
void ScreenPassDepthOff(uint32_t device);
void ScreenPassDepthOn(uint32_t device);
// Binds texture to the sampler where the cache holds another one.
void BindStageTexture(uint32_t device, uint32_t stage, uint32_t texture);
// Binds none where the cache holds a texture.
void UnbindStageTexture(uint32_t device, uint32_t stage);
// Clamps U, then V, of the sampler where the cache holds another mode.
void ClampStageAddressing(uint32_t device, uint32_t stage);
// The blend factors, each where the cache holds another; then alpha test off and alpha blending
// as given, both set without comparing.
void SetScreenBlend(uint32_t device, uint32_t source, uint32_t destination, uint32_t blending);
// Alpha test off and alpha blending off, set without comparing; the factors untouched.
void SetScreenBlendOff(uint32_t device);
// The screen vertex shader and declaration and the pixel shader, set without comparing.
void BindScreenShaders(uint32_t device, uint32_t pixel_shader);

// The alpha of an intensity: the low 8 bits of the scaled product truncated to 64 bits.
uint32_t IntensityAlpha(float intensity);

}  // namespace tavo::render::core
