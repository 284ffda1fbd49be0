// The toolkit's texts and sprites: a bounded line format, texts with a drop shadow on the current
// text view, text measurement in screen units, and the pulsing sprite.
#include <cstdint>
#include <initializer_list>

#include <vdk/guest/guest.h>
#include <vdkruntime/crt/format.h>

#include "frontend/ui/text/fonts_api.h"
#include "frontend/ui/text/fonts_records.h"
#include "frontend/ui/text_drawing/text_blocks_api.h"
#include "frontend/ui/text_drawing/text_blocks_records.h"
#include "frontend/ui/text_records.h"
#include "frontend/ui/toolkit/ui_toolkit_api.h"
#include "render/passes/passes_api.h"

namespace tavo::frontend::ui {

void FormatUiLine(uint32_t buffer, uint32_t size, uint32_t format,
                  std::initializer_list<vdk::crt::VarArg> args) {
  // With a size of 0 the closing write would land on the byte before the buffer.
  if (size == 0) return;
  // At most size - 1 characters, then the terminator in the last byte whatever was written.
  vdk::crt::Snprintf(buffer, size - 1, format, args);
  vdk::guest::At<vdk::be_u8>(buffer + size - 1) = 0;
}

void DrawUiText(uint32_t text, uint32_t colour, float x, float y) {
  vdk::guest::Enter<"DrawUiText">();
  DrawShadowedText(*kCurrentTextView, text, x, y, 0.0f, colour);
}

void DrawUiTextShadowColour(uint32_t text, uint32_t colour, uint32_t shadow_colour, float x,
                            float y) {
  vdk::guest::Enter<"DrawUiTextShadowColour">();
  const uint32_t view = *kCurrentTextView;
  const float offset = *kShadowOffset;
  // The shadow goes first so that the text covers it where they overlap. The one offset serves
  // both axes, so the shadow lies on a diagonal.
  kDrawColouredTextAt(view, text, x + offset, y + offset, 0.0f, shadow_colour);
  kDrawColouredTextAt(view, text, x, y, 0.0f, colour);
}

// Turns the measured extents into shares of the current view: 320 on a view 1280 wide, with a full
// extent of 100, gives 25. The answer depends on which view is current, so measure under the view
// the text will be drawn on.
UiTextSize MeasureUiText(uint32_t text) {
  vdk::guest::Enter<"MeasureUiText">();
  // kMeasureText writes its results through guest addresses, hence big-endian guest stack slots
  // instead of plain floats.
  vdk::guest::StackLocal<vdk::be_f32> width;
  vdk::guest::StackLocal<vdk::be_f32> height;
  kMeasureText(text, width.address(), height.address());
  const TextViewSize view = CurrentTextViewSize();
  const float extent = *kFullViewExtent;
  return {static_cast<float>(*width) / static_cast<float>(view.width) * extent,
          static_cast<float>(*height) / static_cast<float>(view.height) * extent};
}

// Draws at the stored scale and then advances it by one step. The pulse state is shared, so two
// sprites drawn in one frame move it two steps.
void DrawPulsingSprite(uint32_t view, float left, float top, float right, float bottom,
                       float u_left, float u_right, float v_top, float v_bottom,
                       uint32_t material) {
  vdk::guest::Enter<"DrawPulsingSprite">();
  SpritePulse& pulse = *kSpritePulse;
  const UiToolkitBlock& k = *kUiToolkit;
  float s = pulse.scale;
  const float c = k.pulse_centring;
  const float dx = right - left;
  const float dy = bottom - top;
  // A centring of 0.5 keeps the middle fixed: 10 to 30 at scale 0.8 is 16 wide, and half of the
  // lost 4 moves the left edge to 12 and the right to 28.
  const float new_left = left + (dx - dx * s) * c;
  const float new_top = top + (dy - dy * s) * c;
  render::passes::kDrawScreenSprite(view, new_left, new_top, new_left + dx * s, new_top + dy * s,
                                    u_left, u_right, v_top, v_bottom, material);
  if (pulse.growing == 0) {
    s = s - static_cast<float>(k.pulse_step);
    // Reaching the minimum exactly already turns the pulse, unlike the highlight pulse, which has
    // to pass its limit.
    if (!(s > static_cast<float>(k.pulse_minimum))) pulse.growing = 1;
  } else {
    s = s + static_cast<float>(k.pulse_step);
    if (!(s < static_cast<float>(*kDefaultScale))) pulse.growing = 0;
  }
  pulse.scale = s;
}

void ResetSpritePulse() {
  vdk::guest::Enter<"ResetSpritePulse">();
  // Only the scale is reset; the growing flag keeps its direction. The default scale is also the
  // upper limit tested in DrawPulsingSprite.
  kSpritePulse->scale = *kDefaultScale;
}

}  // namespace tavo::frontend::ui
