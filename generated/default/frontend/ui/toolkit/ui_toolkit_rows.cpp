// The highlighted row and its pulse, the two option pairs, and the message box's choice word.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "frontend/menus/front_end_material_records.h"
#include "frontend/menus/front_end_page_records.h"
#include "frontend/ui/text/text_markup_api.h"
#include "frontend/ui/text_records.h"
#include "frontend/ui/text/text_store_api.h"
#include "frontend/ui/toolkit/ui_toolkit_api.h"
#include "render/passes/passes_api.h"

namespace tavo::frontend::ui {
namespace {

// The alignment code a row text may begin with: backslash, j and the alignment letter.
constexpr uint32_t kAlignmentCodeLength = 3;

// Only zero picks when_zero; 1, 2 or any other selector counts as the second state. The pair
// functions say which option is lit purely by the order of the two colours they pass, so swapping
// them inverts the highlight.
uint32_t ChoiceColour(uint32_t selector, uint32_t when_zero, uint32_t otherwise) {
  return selector == 0 ? when_zero : otherwise;
}

}  // namespace

void DrawSelectedItem(uint32_t text, float x, float y) {
  vdk::guest::Enter<"DrawSelectedItem">();
  const UiToolkitBlock& k = *kUiToolkit;
  const UiTextSize size = MeasureUiText(text);
  const double p = k.position_to_screen;
  // The sprite box needs screen units, while the text is drawn below at the unscaled x and y.
  const double box_x = static_cast<double>(x) * p;
  const double box_y = static_cast<double>(y) * p;
  const double margin_x = static_cast<float>(k.highlight_margin_x);
  const double margin_y = static_cast<float>(k.highlight_margin_y);
  // The box reaches a full text width plus the margin to each side of x: width 20 and margin 1
  // around 50 give 29 to 71. Vertically the margin is added above only; the bottom edge stops at
  // the text height.
  render::passes::kDrawScreenSprite(
      *kCurrentTextView, static_cast<float>(box_x - size.width - margin_x),
      static_cast<float>(box_y - margin_y), static_cast<float>(box_x + size.width + margin_x),
      static_cast<float>(box_y + size.height), k.highlight_u_left, k.highlight_u_right,
      k.highlight_v_top, k.highlight_v_bottom, *menus::kIconMaterial);

  // A leading alignment code is dropped (never past the text's end).
  uint32_t shown = text;
  if (vdk::guest::At<vdk::be_u8>(text) == kMarkupEscape &&
      vdk::guest::At<vdk::be_u8>(text + 1) == 'j') {
    // For a text that is just the two bytes of backslash and j, the length 2 wins over 3, so shown
    // lands on the terminator and the row draws empty.
    const uint32_t length = MarkupTextLength(text);
    shown += length < kAlignmentCodeLength ? length : kAlignmentCodeLength;
  }
  vdk::guest::StackLocal<vdk::be_u8[kHighlightLineBytes]> line;
  // The pulse value goes in as an integer ahead of the text, so highlight_format has to consume an
  // integer and then a string.
  FormatUiLine(line.address(), kHighlightLineBytes,
               UiToolkitText(offsetof(UiToolkitBlock, highlight_format)),
               {static_cast<int32_t>(kHighlightPulse->value), shown});
  DrawUiText(line.address(), kHighlightColour, x, y);
}

void UpdateHighlightPulse() {
  vdk::guest::Enter<"UpdateHighlightPulse">();
  HighlightPulse& pulse = *kHighlightPulse;
  const uint32_t mode = *menus::kMenuMode;
  // In these modes the value and direction stay as they are, and the pulse later resumes from the
  // same point.
  if (pulse.enabled == 0 || mode == menus::kMenuConfirmBox || mode == menus::kMenuMessagePage)
    return;
  if (pulse.rising == 0) {
    pulse.value = pulse.value - kHighlightPulseStep;
    // The limit is tested after the step, so the value may pass it by up to one step. With a low
    // of 10 and a step of 4, 12 falls to 8, and the next call brings 12 again.
    if (pulse.value < kHighlightPulseLow) pulse.rising = 1;
  } else {
    pulse.value = pulse.value + kHighlightPulseStep;
    if (pulse.value > kHighlightPulseHigh) pulse.rising = 0;
  }
}

// Selector 0 lights the second option and any other value the first, the reverse of
// DrawCentredChoicePair.
void DrawChoicePair(uint32_t selector, float x, float y) {
  vdk::guest::Enter<"DrawChoicePair">();
  const uint32_t first = GetFrontEndText(kChoicePairFirstEntry);
  const uint32_t second = GetFrontEndText(kChoicePairSecondEntry);
  const uint32_t separator = UiToolkitText(offsetof(UiToolkitBlock, choice_separator));
  const float q = *kPositionScale;
  DrawUiText(first, ChoiceColour(selector, kDimTextColour, kHighlightColour), x, y);
  // Widths come back in screen units and x is in text positions; at a scale of 10, a width of 12
  // moves the separator 120 along.
  const float x1 = x + MeasureUiText(first).width * q;
  DrawUiText(separator, kNormalTextColour, x1, y);
  const float x2 = x1 + MeasureUiText(separator).width * q;
  DrawUiText(second, ChoiceColour(selector, kHighlightColour, kDimTextColour), x2, y);
}

void DrawCentredChoicePair(uint32_t selector, float x, float y) {
  vdk::guest::Enter<"DrawCentredChoicePair">();
  const UiToolkitBlock& k = *kUiToolkit;
  const uint32_t first = GetFrontEndText(kCentredPairFirstEntry);
  const uint32_t second = GetFrontEndText(kCentredPairSecondEntry);
  const uint32_t separator = UiToolkitText(offsetof(UiToolkitBlock, centred_separator));
  const float q = k.position_scale;
  // DrawUiFrame uses this same field as its border thickness, so changing it also moves these
  // options apart.
  const float gap = k.frame_border;
  const float first_width = MeasureUiText(first).width;
  const float second_width = MeasureUiText(second).width;
  const float separator_width = MeasureUiText(separator).width;
  const float total =
      first_width + second_width + separator_width + static_cast<float>(k.centred_pair_extra);
  // The total is still in screen units, so the factor covers both the halving and the change to
  // text positions: a total of 30 with a factor of 5 starts 150 left of x.
  const float x0 = x - total * static_cast<float>(k.centring_factor);
  DrawUiText(first, ChoiceColour(selector, kHighlightColour, kDimTextColour), x0, y);
  const float x1 = x0 + first_width * q + gap;
  DrawUiText(separator, kNormalTextColour, x1, y);
  const float x2 = x1 + separator_width * q + gap;
  DrawUiText(second, ChoiceColour(selector, kDimTextColour, kHighlightColour), x2, y);
}

void SetConfirmChoice(uint32_t value) {
  vdk::guest::Enter<"SetConfirmChoice">();
  *kConfirmChoice = value;
}

uint32_t GetConfirmChoice() {
  vdk::guest::Enter<"GetConfirmChoice">();
  return *kConfirmChoice;
}

// Swaps 0 and 1. SetConfirmChoice stores its argument unchecked, so callers must keep to those two
// values for the toggle to alternate between the choices.
void ToggleConfirmChoice() {
  vdk::guest::Enter<"ToggleConfirmChoice">();
  *kConfirmChoice = 1 - *kConfirmChoice;
}

}  // namespace tavo::frontend::ui
