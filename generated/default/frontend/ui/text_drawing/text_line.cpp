// One line of marked-up text drawn glyph by glyph from the pen to the right: the drawing markup
// (pulsing colour, colour, font, scales, spacing) changes the style globals as it comes, every
// other byte is a glyph, and range tracking widens the range with the pen positions.
#include <atomic>
#include <string>

#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdkruntime/crt/format.h>
#include <vdkruntime/crt/math.h>

#include "engine/game/game_api.h"
#include "frontend/ui/text/fonts_api.h"
#include "frontend/ui/text/fonts_records.h"
#include "frontend/ui/text_drawing/text_blocks_records.h"
#include "frontend/ui/text_drawing/text_line_api.h"
#include "frontend/ui/text_drawing/text_line_records.h"
#include "frontend/ui/text/text_markup_api.h"
#include "frontend/ui/text_records.h"
#include "render/geometry/geometry_api.h"
#include "script/console/console_api.h"

namespace tavo::frontend::ui {
namespace {

constexpr uint8_t kBackslash = kMarkupEscape;
constexpr uint8_t kColon = kMarkupColourSeparator;
constexpr uint8_t kJitterState = 128;
// The report text's buffer: the format with two numbers.
constexpr uint32_t kReportBytes = 256;

uint8_t ByteAt(uint32_t address) { return vdk::guest::At<vdk::be_u8>(address); }

// The descriptor the caller passes; a word that names no descriptor reads as one of zeros.
TextDescriptor DescriptorOf(uint32_t descriptor) {
  TextDescriptor d{};
  if (vdk::guest::Holds<TextDescriptor>(descriptor)) d = vdk::guest::At<TextDescriptor>(descriptor);
  return d;
}

// The state byte of that descriptor, read alone.
uint8_t DescriptorState(uint32_t descriptor) {
  if (!vdk::guest::Holds<TextDescriptor>(descriptor)) return 0;
  return vdk::guest::At<TextDescriptor>(descriptor).state;
}

// The first colon from the address before the line's end, else the end.
uint32_t ColonOrEnd(uint32_t p, uint32_t line_end) {
  while (p < line_end && ByteAt(p) != kColon) ++p;
  return p;
}

// The end of an argument, cut where the argument buffer would be full.
uint32_t CutArgument(uint32_t start, uint32_t end) {
  return end - start > kMarkupArgumentBytes - 1 ? start + (kMarkupArgumentBytes - 1) : end;
}

int32_t NumberBetween(uint32_t start, uint32_t end) {
  return ParseMarkupNumber(start, end);  // reads at most the buffer's room
}

float ColourComponent(int32_t value) {
  return static_cast<float>(value) * *kTextColourUnit;
}

// The material colour to the text material (nothing while there is none).
void GiveMaterialColour() {
  const uint32_t material = *kTextMaterial;
  if (material == 0) return;
  render::geometry::kSetMaterialColor(
      material, kTextStyle.address() + offsetof(TextStyleGlobals, material_colour));
}

// Reports the first malformed argument once, while the image's report flag allows it.
void ReportMalformedArgument(uint32_t descriptor) {
  if (kTextLine->markup_report == 0) return;
  kTextLine->markup_report = 0;
  vdk::guest::StackLocal<vdk::be_u8[kReportBytes]> report;
  // The slot number as a signed difference: a descriptor below the table has a negative one.
  const int32_t slot =
      static_cast<int32_t>(descriptor - kOverlaySlotTable) / static_cast<int32_t>(kOverlaySlotSize);
  const uint32_t text = DescriptorOf(descriptor).text;
  vdk::crt::Snprintf(report.address(), kReportBytes - 1, kMarkupReportFormat, {slot, text});
  script::console::kDrawTextLineAndAdvance(report.address());
}

// The end of the argument starting at the address: the terminator, else the next backslash,
// else the end of the line; anything but the terminator is malformed.
uint32_t ArgumentEnd(uint32_t start, uint32_t line_end, uint32_t descriptor) {
  if (start >= line_end) {
    ReportMalformedArgument(descriptor);
    return line_end;
  }
  uint32_t end = FindMarkupArgumentEnd(start);
  if (end > line_end || end < start) end = line_end;
  if (end == line_end || ByteAt(end) != *kArgumentTerminator) ReportMalformedArgument(descriptor);
  return end;
}

// Runs the markup code at the backslash; returns the address of the last byte it consumed.
uint32_t ApplyMarkup(uint8_t letter, uint32_t backslash, uint32_t line_end, uint32_t descriptor) {
  TextStyleGlobals& style = *kTextStyle;
  const uint32_t start = backslash + 2;
  switch (letter) {
    case 'b': {
      const TextLineConstants& c = *kTextLineConstants;
      const float phase = *kTextPhase * c.pulse_rate;
      const float s = static_cast<float>(vdk::crt::Sin(phase));
      style.material_colour[0] = s * c.pulse_red_factor + c.pulse_red_base;
      const float green = (s + *kDefaultScale) * c.pulse_green_factor;
      style.material_colour[1] = green;
      style.material_colour[2] = green;
      GiveMaterialColour();
      return backslash + 1;
    }
    case 'c': {
      // Red and green end at a colon, blue at the argument end; a missing colon ends the part,
      // and the parts after it, at the end of the text.
      const uint32_t red_end = ColonOrEnd(start, line_end);
      const uint32_t green_start = red_end < line_end ? red_end + 1 : red_end;
      const uint32_t green_end = ColonOrEnd(green_start, line_end);
      const uint32_t blue_start = green_end < line_end ? green_end + 1 : green_end;
      const uint32_t blue_end = ArgumentEnd(blue_start, line_end, descriptor);
      float red = ColourComponent(NumberBetween(start, red_end));
      float green = ColourComponent(NumberBetween(green_start, green_end));
      float blue = ColourComponent(NumberBetween(blue_start, blue_end));
      if (red == 0.0f && green == 0.0f && blue == 0.0f) {
        const uint32_t colour = DescriptorOf(descriptor).colour;
        red = ColourComponent((colour >> 16) & 0xFF);
        green = ColourComponent((colour >> 8) & 0xFF);
        blue = ColourComponent(colour & 0xFF);
      }
      style.material_colour[0] = red;
      style.material_colour[1] = green;
      style.material_colour[2] = blue;
      GiveMaterialColour();
      return blue_end;
    }
    case 's': {
      const uint32_t end = ArgumentEnd(start, line_end, descriptor);
      const uint32_t cut = CutArgument(start, end);
      vdk::guest::StackLocal<vdk::be_u8[kMarkupArgumentBytes]> argument;
      for (uint32_t p = start; p != cut; ++p) (*argument)[p - start] = ByteAt(p);
      style.spacing = engine::game::kParseFloat(argument.address());
      return end;
    }
    case 'f':
    case 'h':
    case 'w':
    case 'z': {
      const uint32_t end = ArgumentEnd(start, line_end, descriptor);
      const int32_t number = NumberBetween(start, end);
      if (letter == 'f') {
        // A font outside the table is refused: the style keeps its font.
        const uint8_t font = static_cast<uint8_t>(number);
        if (IsFontNumber(font)) style.font = font;
        return end;
      }
      const float scale = static_cast<float>(number) * *kMarkupScaleUnit;
      if (letter != 'h') style.width_scale = scale;
      if (letter != 'w') style.height_scale = scale;
      return end;
    }
    default:
      return backslash;
  }
}

std::atomic<TextLineObserver> g_line_observer{nullptr};
// The glyph quads of the line being drawn (the main thread's).
uint32_t g_line_quads = 0;

// The line's bytes for the observer: its first 4,096 at most, since a line ends only at its
// terminator or where readable memory ends (a text of the data that holds no terminator would
// otherwise be copied whole at every draw, megabytes a line).
inline constexpr uint32_t kObservedLineBytes = 4096;
std::string LineBytes(uint32_t line, uint32_t n) {
  const uint32_t kept = n < kObservedLineBytes ? n : kObservedLineBytes;
  std::string bytes(kept, '\0');
  for (uint32_t i = 0; i < kept; ++i) bytes[i] = static_cast<char>(ByteAt(line + i));
  return bytes;
}

bool IsDrawingMarkup(uint8_t letter) {
  switch (letter) {
    case 'b':
    case 'c':
    case 'f':
    case 'h':
    case 's':
    case 'w':
    case 'z':
      return true;
    default:
      return false;
  }
}

}  // namespace

void SetTextLineObserver(TextLineObserver observer) {
  g_line_observer.store(observer, std::memory_order_release);
}

void CountGlyphQuad() { ++g_line_quads; }

void DrawTextLine(uint32_t line, uint32_t descriptor, float pen_x, float pen_y) {
  vdk::guest::Enter<"DrawTextLine">();
  if ((DescriptorState(descriptor) & kJitterState) != 0) {
    kTextLine->jitter = 1;
  }
  // The count and the position are 32-bit: a line of any length ends at its terminator (or
  // where readable memory ends).
  const uint32_t n = MarkupTextLength(line);
  const uint32_t line_end = line + n;
  float x = pen_x;
  g_line_quads = 0;
  for (uint32_t i = 0; i < n; ++i) {
    const uint8_t c = ByteAt(line + i);
    if (c != kBackslash) {
      x = x + DrawGlyph(c, x, pen_y);
    } else {
      const uint8_t letter = i + 1 < n ? ByteAt(line + i + 1) : 0;
      if (IsDrawingMarkup(letter)) {
        i = ApplyMarkup(letter, line + i, line_end, descriptor) - line;
      } else {
        x = x + DrawGlyph(kBackslash, x, pen_y);
        x = x + DrawGlyph(letter, x, pen_y);
        i = i + 1;
      }
    }
    if (*kRangeTrackingFlag != 0) {
      TextRangeRecord& range = *kTextRange;
      if (x < range.x_min) range.x_min = x;
      if (x > range.x_max) range.x_max = x;
    }
  }
  kTextLine->jitter = 0;
  const TextLineObserver observer = g_line_observer.load(std::memory_order_acquire);
  if (observer != nullptr && *kRangeTrackingFlag == 0) observer(LineBytes(line, n), g_line_quads);
}

}  // namespace tavo::frontend::ui
