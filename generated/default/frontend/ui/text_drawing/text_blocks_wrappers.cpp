// The drawing wrappers over a text block: a text at a point in the default colour or a given one,
// on the main view, with a drop shadow, or with an alpha; each builds its descriptor on the
// guest stack.
#include <cstddef>
#include <cstdint>

#include <vdk/guest/guest.h>

#include "frontend/ui/text/fonts_records.h"
#include "frontend/ui/overlay_slots/overlay_slots.h"
#include "frontend/ui/text_drawing/text_blocks_api.h"
#include "frontend/ui/text_drawing/text_blocks_records.h"
#include "frontend/ui/text_records.h"

namespace tavo::frontend::ui {
namespace {

// The colour of a drop shadow: red, green and blue 1.
constexpr uint32_t kShadowColour = 0xFF010101;
// The view number a text drawn with an alpha carries.
constexpr uint8_t kAlphaTextView = 1;

}  // namespace

void DrawTextAt(uint32_t view, uint32_t text, float x, float y, float z) {
  vdk::guest::Enter<"DrawTextAt">();
  if (text == 0) return;
  vdk::guest::StackLocal<TextDescriptor> d;
  d->text = text;
  d->x = x;
  d->y = y;
  d->z = z;
  d->scale = *kDefaultScale;
  d->colour = *kDefaultTextColour;
  d->alpha = 255;
  d->state = 0;
  *kRangeTrackingFlag = 0;
  DrawTextBlock(view, d.address());
}

void DrawColouredTextAt(uint32_t target, uint32_t text, float x, float y, float third,
                        uint32_t colour) {
  vdk::guest::Enter(kDrawColouredTextAt);
  const uint32_t saved = *kDefaultTextColour;
  *kDefaultTextColour = colour;
  DrawTextAt(target, text, x, y, third);
  *kDefaultTextColour = saved;
}
// also: DrawTextColoured
VDK_GUEST_FUNCTION(kDrawColouredTextAt, DrawColouredTextAt);

uint32_t DrawTextOnMainView(uint32_t text, uint32_t, uint32_t, uint32_t, uint32_t colour, float x,
                            float y, float z) {
  vdk::guest::Enter<"DrawTextOnMainView">();
  if (*kTextMaterial == 0) return 0;
  DrawColouredTextAt(kFirstViewRecord, text, x, y, z, colour);
  return 1;
}

void DrawShadowedText(uint32_t view, uint32_t text, float x, float y, float z, uint32_t colour) {
  vdk::guest::Enter<"DrawShadowedText">();
  // Through the entry: the menu pages draw their texts here, and their tests record them there.
  const float offset = *kShadowOffset;
  kDrawColouredTextAt(view, text, x + offset, y + offset, z, kShadowColour);
  kDrawColouredTextAt(view, text, x, y, z, colour);
}

void DrawTextWithAlpha(uint32_t view, uint32_t, uint32_t, uint32_t text, uint32_t colour,
                       uint32_t alpha, float x, float y) {
  vdk::guest::Enter<"DrawTextWithAlpha">();
  vdk::guest::StackLocal<OverlaySlot> slot;
  const vdk::GuestPtr<TextDescriptor> d{slot.address()};
  d->text = text;
  d->x = x;
  d->y = y;
  d->z = *kAlphaTextZ;
  d->scale = *kDefaultScale;
  d->colour = colour;
  d->alpha = static_cast<uint8_t>(alpha);
  d->state = 0;
  vdk::guest::At<vdk::be_u8>(slot.address() + offsetof(OverlaySlot, view)) = kAlphaTextView;
  DrawTextBlock(view, d.address());
}

}  // namespace tavo::frontend::ui
