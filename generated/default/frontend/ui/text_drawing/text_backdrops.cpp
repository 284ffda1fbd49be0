// Text backdrops: a translucent black rectangle that fits a text with a margin. The text is run
// once with range tracking on (nothing drawn, the extent recorded), the rectangle is drawn from
// that extent, and the text is drawn over it. The routines here use a 640 by 480 virtual view;
// the overlay pass draws the backdrop of a slot on its own view.
#include <cstddef>
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdk/ppc/fpu.h>

#include "frontend/ui/text/fonts_api.h"
#include "frontend/ui/text/fonts_records.h"
#include "frontend/ui/text_drawing/text_blocks_api.h"
#include "frontend/ui/text_drawing/text_blocks_internal.h"
#include "frontend/ui/text_drawing/text_blocks_records.h"
#include "frontend/ui/text_records.h"
#include "render/core/views/view_records.h"
#include "render/passes/passes_api.h"

namespace tavo::frontend::ui {
namespace {

constexpr int32_t kVirtualViewWidth = 640;
constexpr int32_t kVirtualViewHeight = 480;

// A corner of the rectangle, in fractions of the view.
struct BackdropCorner {
  vdk::be_f32 x;
  vdk::be_f32 y;
};
VDK_RECORD_SIZE(BackdropCorner, 8);

// The virtual view: a view record with only its size set (its offset words and everything else
// zero, so the rectangle routine, which gets the same record, sees a neutral view).
class VirtualView {
 public:
  VirtualView() {
    record_->height = kVirtualViewHeight;
    record_->width = kVirtualViewWidth;
  }
  uint32_t address() const { return record_.address(); }

 private:
  vdk::guest::StackLocal<render::core::RenderView> record_;
};

// The backdrop on the virtual view, then the text over it.
void DrawWithBackdropOnVirtualView(uint32_t descriptor) {
  const VirtualView view;
  DrawTextBackdrop(view.address(), descriptor, *kBackdropExtentX, *kBackdropExtentY);
  render::passes::kSetRenderAlpha(
      static_cast<float>(uint8_t{vdk::GuestPtr<TextDescriptor>{descriptor} -> alpha}));
  DrawTextBlock(view.address(), descriptor);
}

// A descriptor for a text at a position (three floats), drawn with a backdrop.
void DrawPositionedTextWithBackdrop(uint32_t text, uint32_t position, uint8_t alpha) {
  vdk::guest::StackLocal<TextDescriptor> d;
  d->text = text;
  // The position is only moved: its three words are copied as they are.
  const vdk::GuestPtr<vdk::be_u32> from{position};
  const vdk::GuestPtr<vdk::be_u32> to{d.address() +
                                      static_cast<uint32_t>(offsetof(TextDescriptor, x))};
  for (uint32_t i = 0; i < 3; ++i)
    to[i] = from[i];
  d->scale = *kDefaultScale;
  d->colour = *kDefaultTextColour;
  d->alpha = alpha;
  d->state = kBackdropState;
  DrawWithBackdropOnVirtualView(d.address());
}

}  // namespace

void DrawTextBackdrop(uint32_t view, uint32_t descriptor, float extent_x, float extent_y) {
  const vdk::GuestPtr<TextDescriptor> d{descriptor};
  kTextStyle->width_scale = *kDefaultScale;
  kTextStyle->height_scale = *kDefaultScale;
  kTextStyle->spacing = *kDefaultScale;
  kTextStyle->font = 0;
  ResetTextStyle();

  const float unit = *kTextPositionUnit;
  const float start_x = float{d->x} * extent_x * unit;
  const float start_y = float{d->y} * extent_y * unit;
  kTextRange->x_min = start_x;
  kTextRange->x_max = start_x;
  kTextRange->y_min = start_y;
  kTextRange->y_max = start_y;

  *kRangeTrackingFlag = 1;
  DrawTextBlock(view, descriptor);
  *kRangeTrackingFlag = 0;
  ResetTextStyle();

  const vdk::GuestPtr<TextViewRecord> v{view};
  const float w = static_cast<float>(int32_t{v->width});
  const float h = static_cast<float>(int32_t{v->height});
  const float box = *kTextBoxUnit;
  const float margin = *kDefaultScale;
  vdk::guest::StackLocal<BackdropCorner> top_left;
  vdk::guest::StackLocal<BackdropCorner> bottom_right;
  top_left->x = kTextRange->x_min * box / w - margin;
  top_left->y = kTextRange->y_min * box / h - margin;
  bottom_right->x = kTextRange->x_max * box / w + margin;
  bottom_right->y = kTextRange->y_max * box / h + margin;
  const float alpha = static_cast<float>(uint8_t{d->alpha}) * *kBackdropAlphaFactor;
  // The view goes in both the third and the fourth word: the rectangle routine's callers differ
  // on which of the two names it.
  render::passes::kDrawScreenOverlay(top_left.address(), bottom_right.address(), view, view, alpha);
}

void DrawTextWithBackdrop(uint32_t text, uint32_t position) {
  vdk::guest::Enter<"DrawTextWithBackdrop">();
  if (text == 0) return;
  if (!vdk::guest::HoldsBytes(position, 12)) return;
  DrawPositionedTextWithBackdrop(text, position, 255);
}

void DrawTextWithBackdropAlpha(uint32_t text, uint32_t position, float alpha) {
  vdk::guest::Enter<"DrawTextWithBackdropAlpha">();
  if (text == 0) return;
  if (!vdk::guest::HoldsBytes(position, 12)) return;
  const int64_t whole = vdk::ppc::ConvertToInt64TowardZero(alpha);
  DrawPositionedTextWithBackdrop(text, position, static_cast<uint8_t>(whole));
}

void DrawOverlaySlotWithBackdrop(uint32_t slot) {
  vdk::guest::Enter<"DrawOverlaySlotWithBackdrop">();
  if (slot >= kOverlaySlotCount) return;
  DrawWithBackdropOnVirtualView(kOverlaySlotTable + kOverlaySlotSize * slot);
}

void DrawOverlaySlotBackdropInView(uint32_t view, uint32_t slot) {
  vdk::guest::Enter<"DrawOverlaySlotBackdropInView">();
  if (slot >= kOverlaySlotCount) return;
  const vdk::GuestPtr<TextViewRecord> v{view};
  DrawTextBackdrop(view, kOverlaySlotTable + kOverlaySlotSize * slot,
                   static_cast<float>(int32_t{v->width}), static_cast<float>(int32_t{v->height}));
}

}  // namespace tavo::frontend::ui
