// A text block: a descriptor's text laid out line by line on a view, from a position given as
// fractions of the view, with per-line alignment and an optional cap on the line advance.
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdk/ppc/fpu.h>

#include "frontend/ui/text/fonts_api.h"
#include "frontend/ui/text/fonts_records.h"
#include "frontend/ui/text_drawing/text_blocks_api.h"
#include "frontend/ui/text_drawing/text_blocks_internal.h"
#include "frontend/ui/text_drawing/text_blocks_records.h"
#include "frontend/ui/text_drawing/text_line_api.h"
#include "frontend/ui/text/text_markup_api.h"
#include "frontend/ui/text_records.h"
#include "render/geometry/geometry_api.h"
#include "render/passes/passes_api.h"

namespace tavo::frontend::ui {

uint8_t TextByte(uint32_t address) {
  if (!vdk::guest::HoldsBytes(address, 1)) return 0;
  return vdk::guest::At<vdk::be_u8>(address);
}

int32_t ScanBlockAdvanceCap(uint32_t first, uint32_t end, int32_t fallback) {
  uint32_t at = first;
  auto is_space = [](uint8_t c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  while (at != end && is_space(TextByte(at)))
    ++at;
  bool negative = false;
  if (at != end && (TextByte(at) == '+' || TextByte(at) == '-')) {
    negative = TextByte(at) == '-';
    ++at;
  }
  if (at == end || TextByte(at) < '0' || TextByte(at) > '9') return fallback;
  // Saturates: a number past the 32-bit range gives its limit.
  constexpr int64_t kMagnitudeLimit = int64_t{INT32_MAX} + 1;
  int64_t value = 0;
  for (; at != end && TextByte(at) >= '0' && TextByte(at) <= '9'; ++at) {
    value = value * 10 + (TextByte(at) - '0');
    if (value > kMagnitudeLimit) value = kMagnitudeLimit;
  }
  if (negative) return static_cast<int32_t>(-value);
  return value > INT32_MAX ? INT32_MAX : static_cast<int32_t>(value);
}

namespace {

enum class Alignment { kLeft, kCentre, kRight };

// The "\hm" prefix (any case) that caps the line advance: the text after it, and the cap.
struct BlockStart {
  uint32_t text;
  int32_t advance_cap;
};

BlockStart ReadAdvanceCap(uint32_t text) {
  const auto lower = [](uint8_t c) { return static_cast<uint8_t>(c | 0x20); };
  if (TextByte(text) != '\\' || lower(TextByte(text + 1)) != 'h' ||
      lower(TextByte(text + 2)) != 'm') {
    return {text, -1};
  }
  const uint32_t number = text + 3;
  for (uint32_t at = number; TextByte(at) != 0; ++at) {
    if (TextByte(at) == ':') return {at + 1, ScanBlockAdvanceCap(number, at, -1)};
  }
  return {number, -1};
}

// Guest memory is committed in whole pages of at least this size.
constexpr uint32_t kCommitRun = 0x1000;

// Copies the line at text into the line buffer (cut at 319 characters) and returns where the
// next line starts, or 0 when this is the last one. The text is checked once per committed run
// and read through its host pointer; the bytes are read and the buffer written in the order of a
// byte-by-byte copy, so a text that overlaps the buffer reads what that copy would.
uint32_t CopyLine(uint32_t text) {
  uint8_t* const buffer = vdk::guest::HostOf(kLineBuffer);
  uint32_t length = 0;
  uint32_t at = text;
  const uint8_t* stop = nullptr;  // the byte the copy stopped at, when it lies in memory
  for (;;) {
    const uint32_t run = kCommitRun - (at & (kCommitRun - 1));
    if (!vdk::guest::HoldsBytes(at, run)) break;
    const uint8_t* const host = vdk::guest::HostOf(at);
    uint32_t i = 0;
    for (; i < run; ++i) {
      const uint8_t c = host[i];
      if (c == 0) break;
      if (c == '\\' && (i + 1 < run ? host[i + 1] : TextByte(at + i + 1)) == 'l') break;
      if (length < kLineBufferBytes - 1) buffer[length++] = c;
    }
    at += i;
    if (i < run) {
      stop = host + i;
      break;
    }
  }
  buffer[length] = 0;
  // Read again after the terminator's store, as the byte-by-byte copy does.
  return stop == nullptr || *stop == 0 ? 0 : at + 2;
}

}  // namespace

void DrawTextBlock(uint32_t view, uint32_t descriptor) {
  vdk::guest::Enter<"DrawTextBlock">();
  TextStyleGlobals& style = *kTextStyle;
  const vdk::GuestPtr<TextDescriptor> d{descriptor};
  const vdk::GuestPtr<TextViewRecord> v{view};
  *kTextPhase = *kTextPhase + *kTextPhaseStep;
  style.font = 0;
  *kCurrentTextView = view;
  if (d->state == 0) {
    style.width_scale = d->scale;
    style.height_scale = d->scale;
  } else {
    style.width_scale = *kDefaultScale;
    style.height_scale = *kDefaultScale;
  }
  ApplyTextAspectCorrection(view);
  style.spacing = *kDefaultScale;

  const uint32_t colour = d->colour;
  const float unit = *kTextColourUnit;
  style.material_colour[0] = static_cast<float>((colour >> 16) & 0xFF) * unit;
  style.material_colour[1] = static_cast<float>((colour >> 8) & 0xFF) * unit;
  style.material_colour[2] = static_cast<float>(colour & 0xFF) * unit;
  style.material_colour[3] = *kDefaultScale;
  const uint32_t material = *kTextMaterial;
  if (material != 0) {
    render::geometry::kSetMaterialColor(material,
                                        vdk::guest::AddressOf(&style.material_colour[0]));
  }
  render::passes::kSetRenderAlpha(static_cast<float>(uint8_t{d->alpha}));

  const uint32_t text = d->text;
  if (text != 0) {
    float y = float{d->y} * static_cast<float>(int32_t{v->height}) * *kTextPositionUnit;
    const BlockStart start = ReadAdvanceCap(text);
    if (*kRangeTrackingFlag != 0) {
      if (y < kTextRange->y_min) kTextRange->y_min = y;
      if (y > kTextRange->y_max) kTextRange->y_max = y;
    }
    style.bound_page = kFontTexturePageCount;
    Alignment alignment = Alignment::kLeft;
    // The line buffer lies in the image's data: its bytes are read directly.
    const uint8_t* const buffer = vdk::guest::HostOf(kLineBuffer);
    uint32_t next = start.text;
    while (next != 0) {
      style.line_height = 0.0f;
      next = CopyLine(next);
      float x = float{d->x} * static_cast<float>(int32_t{v->width}) * *kTextPositionUnit;
      uint32_t line = kLineBuffer;
      if (buffer[0] == '\\' && buffer[1] == 'j') {
        const uint8_t code = buffer[2];
        if (code == 'c') alignment = Alignment::kCentre;
        if (code == 'l') alignment = Alignment::kLeft;
        if (code == 'r') alignment = Alignment::kRight;
        // A bare "\j" at the end of a line leaves nothing to draw.
        line += code == 0 ? 2 : 3;
      }
      // The width the measurement routine would store for the line, taken without a stack frame
      // for its outputs.
      if (alignment == Alignment::kRight) {
        x = x - MeasureTextSize(line).width;
      } else if (alignment == Alignment::kCentre) {
        x = x - MeasureTextSize(line).width * *kBlockCentringFactor;
      }
      DrawTextLine(line, descriptor, x, y);

      const float gap = *kLineGap;
      const float drawn = style.line_height + gap;
      const vdk::GuestPtr<GlyphEntry> letter_a = FindGlyph(style.font, 'a');
      const float a_height =
          letter_a.address() != 0 ? static_cast<float>(uint16_t{letter_a->height}) : 0.0f;
      const float letter = a_height * style.height_scale + gap;
      int32_t advance = vdk::ppc::ConvertToInt32TowardZero(letter > drawn ? letter : drawn);
      if (start.advance_cap > 0 && start.advance_cap < advance) advance = start.advance_cap;
      y = y + static_cast<float>(advance);
    }
  }

  ResetGlobalTextScales();
  style.width_scale = *kDefaultScale;
  style.height_scale = *kDefaultScale;
}

}  // namespace tavo::frontend::ui
