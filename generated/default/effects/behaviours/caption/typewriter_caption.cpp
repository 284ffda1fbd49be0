// TypewriterCaptionBehaviour (id 34; also the caption text): construction, start, release, the
// typing update and the drawing on the screen target.
#include <algorithm>
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdkruntime/crt/format.h>

#include "effects/behaviours/base/plumbing_api.h"
#include "effects/behaviours/caption/caption_api.h"
#include "effects/classes/heap/heap_api.h"
#include "effects/particles/particles_api.h"
#include "effects/particles/particles_records.h"
#include "frontend/ui/ui_api.h"
#include "image_constants.h"
#include "render/passes/passes_api.h"

namespace tavo::effects::behaviours {
namespace {

using Caption = vdk::GuestPtr<TypewriterCaptionBehaviour>;

// The caption text's length before its terminating zero, bounded.
uint32_t CaptionTextLength() {
  uint32_t length = 0;
  // The bound is tested before the byte is read, so the scan never looks past index 65535. A
  // buffer with no zero in that range gives 65536, an empty one gives 0.
  while (length < kCaptionTextMaxLength &&
         vdk::guest::At<vdk::be_u8>(kCaptionTextBuffer + length) != 0) {
    ++length;
  }
  return length;
}

}  // namespace

uint32_t GetTypewriterCaption() {
  vdk::guest::Enter(kGetTypewriterCaption);
  return *kTypewriterCaptionHandle;
}
VDK_GUEST_FUNCTION(kGetTypewriterCaption, GetTypewriterCaption);

// Stores the word without resolving it. DrawActiveCaptionText resolves it on each draw, so a stale
// handle is caught there.
uint32_t SetTypewriterCaption(uint32_t handle) {
  vdk::guest::Enter(kSetTypewriterCaption);
  *kTypewriterCaptionHandle = handle;
  return handle;
}
VDK_GUEST_FUNCTION(kSetTypewriterCaption, SetTypewriterCaption);

// Fills in just the timing and the length. The revealed count and both text parts rely on the
// block arriving zero-filled, and the handle word is not set here.
uint32_t ConstructTypewriterCaption(uint32_t object) {
  vdk::guest::Enter(kConstructTypewriterCaption);
  const Caption caption{object};
  caption->base.vptr = kTypewriterCaptionVtable;
  caption->lead_time = *image::kOne;
  caption->show_time = *image::kTwo;
  caption->elapsed = *image::kZero;
  caption->typing = *image::kZero;
  // Counted once: the typing loop keeps wrapping at this length even if the buffer's text changes
  // later.
  caption->length = CaptionTextLength();
  return object;
}
VDK_GUEST_FUNCTION(kConstructTypewriterCaption, ConstructTypewriterCaption);

void InitTypewriterCaption(uint32_t object, uint32_t /*position*/) {
  vdk::guest::Enter(kInitTypewriterCaption);
  // Without armed extras the constructor's timings stand.
  if (*particles::kSpawnOverrideFlag == 0) return;
  const Caption caption{object};
  const float zero = *image::kZero;
  const float first = particles::kSpawnOverrideParams->a.x;
  if (!(first == zero)) caption->lead_time = first;
  const float second = particles::kSpawnOverrideParams->a.y;
  // Adds to the lead time as it is now, so the order matters: extras (3, 4) give lead 3 and show
  // 7, while (0, 4) keep the lead of 1 and give show 5. A second value of zero leaves the show
  // time alone, even if the lead time has just changed.
  if (!(second == zero)) caption->show_time = caption->lead_time + second;
}
VDK_GUEST_FUNCTION(kInitTypewriterCaption, InitTypewriterCaption);

uint32_t FinishTypewriterCaption(uint32_t object) {
  vdk::guest::Enter(kFinishTypewriterCaption);
  ClearOwnSingletonWord(object, kTypewriterCaptionHandle);
  Caption{object}->base.finished = 1;
  return object;
}
VDK_GUEST_FUNCTION(kFinishTypewriterCaption, FinishTypewriterCaption);

void UpdateTypewriterCaption(uint32_t object) {
  vdk::guest::Enter(kUpdateTypewriterCaption);
  Caption caption{object};
  const float zero = *image::kZero;
  // The first update sees the zero set at construction; adding the frame delta below then moves
  // the elapsed time off it.
  if (caption->elapsed == zero) {  // a NaN counts as different: no spawn
    // Effect 262 reads the first position component, the second vector and the float. The spawn
    // may allocate, so the caption is found again through its handle afterwards.
    const uint32_t handle = classes::EffectHandleOfObject(object);
    vdk::guest::StackLocal<Vector3[2]> vectors;
    (*vectors)[0].x = *image::kOne;
    (*vectors)[0].y = zero;
    (*vectors)[0].z = zero;
    (*vectors)[1].x = zero;
    (*vectors)[1].y = zero;
    (*vectors)[1].z = zero;
    particles::kSpawnEffect(kCaptionLeadEffect, vectors.address(),
                            vectors.address() + sizeof(Vector3), 0, caption->lead_time);
    if (handle != 0) {
      object = classes::kResolveEffectHandle(handle);
      // The caption did not survive the spawn, so nothing more may be written through the old
      // address.
      if (object == 0) return;
      caption = Caption{object};
    }
  }
  const float delta = *particles::kEffectFrameDelta;
  caption->elapsed = caption->elapsed + delta;
  // Typing time starts to accumulate only once the show time is reached, the same threshold the
  // drawing uses.
  if (caption->elapsed < caption->show_time) return;
  caption->typing = caption->typing + delta;
  const float step = *image::kImageFloatFBD0;
  if (!(caption->typing > step)) return;
  // Takes off one step rather than resetting, so the remainder carries over. After a long frame
  // worth 2.5 steps, one character appears and 1.5 steps stay for later updates.
  caption->typing = caption->typing - step;
  const uint32_t revealed = caption->revealed + 1;
  // Going past the end restarts the typing: with length 3 the count runs 1, 2, 3, 0, 1. An empty
  // text stays at 0.
  caption->revealed = revealed > caption->length ? 0 : revealed;
  const uint32_t part = vdk::guest::AddressOf(&caption->caption);
  // At 0 the part is not formatted again; the zero written below cuts it back to the prefix it
  // already holds.
  if (caption->revealed != 0) {
    // Bounded to the 12-byte part: a longer text is cut there (the zero below ends it).
    vdk::crt::Snprintf(part, kCaptionPartSize, kCaptionFormat, {kCaptionTextBuffer});
  }
  // The prefix and the revealed characters, the zero kept inside the part.
  const uint32_t end = std::min<uint64_t>(uint64_t{kCaptionFormatPrefix} + caption->revealed,
                                          kCaptionPartSize - 1);
  // With 2 characters revealed the zero lands at index 8; from 5 on it stays at index 11, the last
  // byte.
  caption->caption[end] = 0;
}
VDK_GUEST_FUNCTION(kUpdateTypewriterCaption, UpdateTypewriterCaption);

void DrawTypewriterCaptionSlot(uint32_t /*object*/, uint32_t /*view*/) {
  vdk::guest::Enter(kDrawTypewriterCaptionSlot);
}
VDK_GUEST_FUNCTION(kDrawTypewriterCaptionSlot, DrawTypewriterCaptionSlot);

void DrawTypewriterCaption(uint32_t object, uint32_t target) {
  vdk::guest::Enter(kDrawTypewriterCaption);
  const Caption caption{object};
  if (target == 0) return;  // no target to measure or draw on
  if (caption->show_time > caption->elapsed) return;
  const uint32_t label_text = frontend::ui::kGetLocalizedText(*kCaptionLabelTextId);
  // Leaves before the measuring target is set, so that word needs no clearing on this path.
  if (label_text == 0) return;
  const uint32_t label = vdk::guest::AddressOf(&caption->label);
  vdk::crt::Snprintf(label, kCaptionLabelSize, kCaptionFormat, {label_text});
  caption->label[kCaptionLabelSize - 1] = 0;

  *kTextMeasureTarget = target;
  // Measuring and drawing both follow this reset, so the widths match the style the text is drawn
  // in.
  frontend::ui::kResetTextStyle();
  vdk::guest::StackLocal<vdk::be_f32[4]> measures;
  const uint32_t m = measures.address();
  frontend::ui::kMeasureText(label, m, m + 4);
  // Measures the whole text, not the revealed part, so the line keeps its place while characters
  // appear.
  frontend::ui::kMeasureText(kCaptionTextBuffer, m + 8, m + 12);
  const float height = static_cast<float>(static_cast<uint32_t>(
      vdk::guest::At<vdk::be_u32>(target + 12)));
  const float k1 = *image::kImageFloat5DC0;
  const float k2 = *image::kImageFloat91D4;
  // Only entries 0 and 2, the extents along the line, are used. Dividing by the target's height
  // scales the width to the target.
  const float label_width = ((static_cast<float>((*measures)[0]) / height) * k1) * k2;
  const float caption_width = ((static_cast<float>((*measures)[2]) / height) * k1) * k2;
  const float right = *image::kImageFloat9CBC;
  caption->label_y = right;
  caption->caption_y = right;
  // Lays out leftwards from the right edge: with an edge of 10, a label 3 wide and a caption 2
  // wide, the label starts at 5 and the caption at 8. The same constant also serves as the y of
  // both parts.
  caption->label_x = (right - label_width) - caption_width;
  caption->caption_x = right - caption_width;
  *kTextMeasureTarget = 0;

  const float zero = *image::kZero;
  frontend::ui::kDrawTextColoured(target, label, caption->label_x, caption->label_y, zero,
                                  kCaptionTextColour);
  frontend::ui::kDrawTextColoured(target, vdk::guest::AddressOf(&caption->caption),
                                  caption->caption_x, caption->caption_y, zero,
                                  kCaptionTextColour);
}
VDK_GUEST_FUNCTION(kDrawTypewriterCaption, DrawTypewriterCaption);

void DrawActiveCaptionText(uint32_t target) {
  vdk::guest::Enter(kDrawActiveCaptionText);
  const uint32_t handle = *kTypewriterCaptionHandle;
  if (handle != 0) {
    // The handle word is guest data: draw only into a block that holds a whole caption.
    const uint32_t object = classes::kResolveEffectHandle(handle);
    if (object != 0 && HoldsBehaviourBytes(object, sizeof(TypewriterCaptionBehaviour))) {
      DrawTypewriterCaption(object, target);
    }
  }
  // Runs even when no caption was drawn.
  render::passes::kFlushImmediateBatch();
}
VDK_GUEST_FUNCTION(kDrawActiveCaptionText, DrawActiveCaptionText);

}  // namespace tavo::effects::behaviours
