// The measurement of a marked-up text: the width of its widest line and its height on the
// current text view, with the style's font and scales as the starting values.
#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>

#include "frontend/ui/text/fonts_api.h"
#include "frontend/ui/text/fonts_internal.h"
#include "frontend/ui/text/fonts_records.h"
#include "frontend/ui/text/text_markup_api.h"
#include "frontend/ui/text/text_markup_internal.h"
#include "frontend/ui/text_records.h"
#include "frontend/ui/ui_api.h"

namespace tavo::frontend::ui {

// Markup changes only local copies of the font and scales, so nothing the metrics read changes
// during the walk: they are read once. The count and the position are 32-bit (a text longer than
// 65,535 characters is measured whole), and an argument or a colour sequence that runs to the
// end of the text ends the walk there.
TextSize MeasureTextSize(uint32_t text) {
  vdk::guest::Enter<"MeasureTextSize">();
  const TextStyleGlobals& style = *kTextStyle;
  uint32_t font = style.font;
  float width_scale = style.width_scale;
  float height_scale = style.height_scale;
  const float scale_unit = *kMarkupScaleUnit;
  const float line_gap = *kLineGap;
  const GlyphMetrics metrics = GlyphMetrics::Current();

  float widest = 0;
  float line = 0;
  float line_height = 0;
  float finished = 0;
  MarkupText markup(text);
  const uint32_t count = markup.length();
  uint32_t i = 0;
  while (i < count) {
    const uint8_t c = markup.At(i);
    if (c != kMarkupEscape) {
      const GlyphEntry* glyph = GlyphMetrics::Glyph(font, c);
      line = line + metrics.Advance(glyph, width_scale);
      const float height = metrics.Height(glyph, height_scale);
      if (height > line_height) line_height = height;
      i += 1;
      continue;
    }
    const uint8_t letter = markup.At(i + 1);
    switch (letter) {
      case 'b':
        i += 2;
        break;
      case 'l':
        if (line > widest) widest = line;
        finished = finished + (line_height + line_gap);
        line = 0;
        i += 2;
        break;
      case 'j':
        i += 3;
        break;
      case 'c': {
        // Red and green end at colons, blue at the argument end; a missing colon ends the text.
        const uint32_t first = markup.Find(kMarkupColourSeparator, i + 2);
        const uint32_t second =
            first < count ? markup.Find(kMarkupColourSeparator, first + 1) : count;
        i = second < count ? markup.ArgumentEnd(second + 1) + 1 : count;
        break;
      }
      case 'f':
      case 'h':
      case 's':
      case 'w':
      case 'z': {
        const uint32_t end = markup.ArgumentEnd(i + 2);
        if (letter != 's') {
          const int32_t number = markup.Number(i + 2, end);
          const float value = static_cast<float>(number) * scale_unit;
          if (letter == 'f') {
            // A font number outside 0..9 is refused: the text keeps its font.
            const uint32_t wanted = static_cast<uint32_t>(number) & 0xFF;
            if (IsFontNumber(wanted)) font = wanted;
          } else if (letter == 'h') {
            height_scale = value;
          } else if (letter == 'w') {
            width_scale = value;
          } else {
            width_scale = value;
            height_scale = value;
          }
        }
        i = end < count ? end + 1 : count;
        break;
      }
      default:
        // Not markup: the backslash and the letter measure as two glyphs, for width only.
        line = line + metrics.Advance(GlyphMetrics::Glyph(font, kMarkupEscape), width_scale);
        line = line + metrics.Advance(GlyphMetrics::Glyph(font, letter), width_scale);
        i += 2;
        break;
    }
  }
  if (line > widest) widest = line;
  return {widest, line_height + finished};
}

void MeasureText(uint32_t text, uint32_t width, uint32_t height) {
  vdk::guest::Enter(kMeasureText);
  const TextSize size = MeasureTextSize(text);
  if (vdk::guest::Holds<vdk::be_f32>(width)) vdk::guest::At<vdk::be_f32>(width) = size.width;
  if (vdk::guest::Holds<vdk::be_f32>(height)) vdk::guest::At<vdk::be_f32>(height) = size.height;
}
VDK_GUEST_FUNCTION(kMeasureText, MeasureText);

}  // namespace tavo::frontend::ui
