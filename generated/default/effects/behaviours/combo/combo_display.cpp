// The combo display, drawn once per frame after the screen sprites through the selector-1 window:
// the level-3 backdrop, number 1's digits and label, number 0's digits, then the panel over them.
// A number with a running combo shows its rolling wheels, a 9 turning into the 0 after it as two
// half cells; an idle one shows its exact digits.
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>

#include "effects/behaviours/combo/combo_api.h"
#include "effects/behaviours/combo/combo_internal.h"
#include "effects/behaviours/combo/combo_records.h"
#include "effects/classes/heap/heap_api.h"
#include "image_constants.h"
#include "render/passes/passes_api.h"

namespace tavo::effects::behaviours {
namespace {

using vdk::GuestPtr;

// Drawing starts at DrawComboOverlay, which turns the selector-1 handle into an object and passes
// it to DrawComboDisplay; a selector-0 window alone therefore draws nothing. That one object
// supplies position and material for both numbers, while digits, wheels, meters, bounce and row
// offsets come from the shared globals that the command and layout code fill. Nothing here writes
// those globals, so the sprite order alone decides what covers what.
constexpr int32_t kDigitValues = 10;

// Texture fields run u, u, v, v, whereas ComboTextureRect stores u, v, u, v. The braced
// initialisers below are positional, so a rectangle must be passed field by field.
struct Sprite {
  float left, top, right, bottom;
  float u_start, u_end, v_start, v_end;
};

void DrawSprite(uint32_t target, const Sprite& s, uint32_t material) {
  render::passes::kDrawScreenSprite(target, s.left, s.top, s.right, s.bottom, s.u_start, s.u_end,
                                    s.v_start, s.v_end, material);
}

// The digits of number e on its row. A digit outside 0..9 has no cell and is not drawn.
void DrawNumber(uint32_t e, float x, float row, uint32_t target, uint32_t material) {
  const uint32_t listed = kComboDigitSlotCounts[static_cast<int32_t>(e)];
  // The cap at five keeps number 0 out of number 1's entries and number 1 inside the ten-entry
  // arrays.
  const uint32_t n = listed < kComboDigitCount ? listed : kComboDigitCount;
  const ComboPoint& size = kComboDigitSize[static_cast<int32_t>(e)];
  const float w = size.x;
  const float h = size.y;
  const float du = kComboLayoutSource->cell.x;
  const float dv = kComboLayoutSource->cell.y;
  // Read once, so the whole number is either rolling or exact. Release zeroes the meter, which
  // brings back the exact digits.
  const bool rolling = kComboMeter[static_cast<int32_t>(e)] != *image::kZero;
  for (uint32_t i = 0; i < n; ++i) {
    const auto k = static_cast<int32_t>(kComboDigitCount * e + i);
    const float ox = kComboDigitOffsets[k].x;
    const float oy = kComboDigitOffsets[k].y;
    const float left = x + ox;
    const float top = row + oy;
    const float right = x + (ox + w);
    const float bottom = row + (oy + h);
    if (!rolling) {
      const int32_t digit = kComboScoreDigits[k];
      if (digit < 0 || digit >= kDigitValues) continue;
      const ComboPoint& origin = kComboDigitTextureOrigins[digit];
      const float u = origin.x;
      const float v = origin.y;
      DrawSprite(target, {left, top, right, bottom, u, u + du, v, v + dv}, material);
      continue;
    }
    float value = kComboRollDisplay[k];
    // The correction must come before the truncation: -0.25 would otherwise truncate to digit 0
    // with a negative fraction. It is added once, and a value still outside 0..9 is skipped below.
    if (value < *image::kZero) value = value + *image::kImageFloat91D4;
    const int32_t digit = vdk::ppc::ConvertToInt32TowardZero(value);
    if (digit < 0 || digit >= kDigitValues) continue;
    const float f = value - static_cast<float>(digit);
    const float pitch = *kComboRollPitch;
    if (digit != 9) {
      const ComboPoint& origin = kComboDigitTextureOrigins[digit];
      const float u = origin.x;
      const float v = origin.y;
      // Both v edges move together, so the cell keeps its height. A wheel at 3.25 shows digit 3's
      // cell moved a quarter of the pitch towards lower v.
      const float shift = pitch * f;
      DrawSprite(target, {left, top, right, bottom, u, u + du, v - shift, (v + dv) - shift},
                 material);
      continue;
    }
    const ComboPoint& zero = kComboDigitTextureOrigins[0];
    const ComboPoint& nine = kComboDigitTextureOrigins[9];
    const float c = *image::kOne - f;
    const float seam = *kComboDigitSeam;
    // The 0 takes the top f of the cell and the 9 the rest. At 9.25 the split lies a quarter of
    // the way down: the 0's v starts 0.75 pitch into its cell, and the 9 shows its first 0.75
    // pitch plus the seam.
    const float split = row + (oy + h * f);
    const float z_v = zero.y;
    DrawSprite(target,
               {left, top, right, split, zero.x, *image::kOne, z_v + c * pitch, (z_v + dv) - seam},
               material);
    const float n_u = nine.x;
    const float n_v = nine.y;
    DrawSprite(target, {left, split, right, bottom, n_u, n_u + du, n_v, (n_v + seam) + c * pitch},
               material);
  }
}

}  // namespace

// The rectangle is used as stored, without adding the window's position; the object supplies only
// the material.
void DrawComboBackdrop(uint32_t object, uint32_t target) {
  vdk::guest::Enter(kDrawComboBackdrop);
  const ComboScreenRect& rect = *kComboBackdropRect;
  const ComboTextureRect& tex = *kComboBackdropTextureRect;
  DrawSprite(
      target,
      {rect.left, rect.top, rect.right, rect.bottom, tex.u_start, tex.u_end, tex.v_start,
       tex.v_end},
      GuestPtr<ComboScoreBehaviour> { object } -> base.material);
}
VDK_GUEST_FUNCTION(kDrawComboBackdrop, DrawComboBackdrop);

void DrawComboDisplay(uint32_t object, uint32_t target) {
  vdk::guest::Enter(kDrawComboDisplay);
  const GuestPtr<ComboScoreBehaviour> self{object};
  // Flag 0 is the switch that showing or hiding selector 0 sets, yet it blanks number 1, the label
  // and the panel too.
  if (self->selector != 1 || kComboFlags[0] == 0) return;
  const float x = self->base.position.x;
  const float y = self->base.position.y;
  const uint32_t material = self->base.material;
  render::passes::kSetRenderAlpha(static_cast<float>(*image::kColourByteScale));
  // The unsigned comparison also accepts a negative level: -1 becomes 0xFFFFFFFF and draws the
  // backdrop.
  if (static_cast<uint32_t>(static_cast<int32_t>(self->level)) >= 3)
    DrawComboBackdrop(object, target);

  const GuestPtr<ComboRowOffsets> rows = kComboRowOffsets;
  // Number 1 is drawn in every row state, without testing flag 1; hiding only moves current.y, and
  // the panel drawn last goes over it.
  DrawNumber(1, x, kComboBounce[1] + (rows->current.y + y), target, material);
  // Number 1's label; an index past the image's label rectangles draws none.
  const auto index = static_cast<uint32_t>(static_cast<int32_t>(*kComboLabelIndex));
  // The cast makes a negative index huge, so this one test rejects both ends.
  if (index < kComboLabelRectCount) {
    const ComboTextureRect& tex = kComboLabelTextureRects[static_cast<int32_t>(index)];
    // The layout gives hidden, shown and current the same x, so the slide is purely vertical.
    const float left = x + rows->hidden.x;
    const float top = y + (kComboBounce[1] + rows->current.y);
    DrawSprite(target,
               {left, top, left + kComboLabelSize->x, top + kComboLabelSize->y, tex.u_start,
                tex.u_end, tex.v_start, tex.v_end},
               material);
  }
  DrawNumber(0, x, kComboBounce[0] + y, target, material);

  const ComboTextureRect& panel = kComboLabelTextureRects[0];
  const float top = y + kComboBounce[0];
  // u starts at 0.0 to match the layout, which scales by width / u_end.
  DrawSprite(target,
             {x, top, x + *kComboPanelWidth, top + *kComboPanelHeight, *image::kZero, panel.u_end,
              panel.v_start, panel.v_end},
             material);
}
VDK_GUEST_FUNCTION(kDrawComboDisplay, DrawComboDisplay);

void DrawComboOverlay(uint32_t target) {
  vdk::guest::Enter(kDrawComboOverlay);
  const uint32_t handle = kComboHandles[1];
  // Release can leave this word zero, and a handle may also resolve to no object; either case
  // draws nothing.
  if (handle == 0) return;
  const uint32_t object = classes::kResolveEffectHandle(handle);
  if (object == 0) return;
  DrawComboDisplay(object, target);
}
VDK_GUEST_FUNCTION(kDrawComboOverlay, DrawComboOverlay);

}  // namespace tavo::effects::behaviours
