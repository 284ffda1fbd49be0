// The world the text drawing fuzz targets share: recording stand-ins for the renderer's quad,
// colour, alpha and state services (quads counted), the planted view, material, font page and
// descriptor addresses, the font and markup constants with fixed values, the text read from the
// input, and the ten font records drawn from the rest of the input.
#pragma once

#include <cstdint>
#include <vector>

#include <vdk/guest/guest.h>
#include <vdk/ppc/memory.h>
#include <vdkruntime/function_table.h>
#include <vdkruntime/heap/process_heap.h>

#include "frontend/ui/text/fonts_records.h"
#include "frontend/ui/text_drawing/text_blocks_records.h"
#include "frontend/ui/text_records.h"
#include "fuzz_input.h"
#include "fuzz_target.h"
#include "render/geometry/geometry_api.h"
#include "render/passes/passes_api.h"

namespace tavo::fuzz::text {

namespace ui = tavo::frontend::ui;

// Planted records.
inline constexpr uint32_t kView = 0x82C90000;
inline constexpr uint32_t kMaterial = 0x82C91000;
inline constexpr uint32_t kPages = 0x82C92000;  // font page textures
inline constexpr uint32_t kDescriptor = 0x82C93000;
inline constexpr uint32_t kFontBytes = sizeof(ui::FontRecord) * ui::kFontCount;

// Quads drawn since the run began.
inline uint64_t g_quads = 0;

inline void RecordQuad(uint32_t, float, float, float, float, float, float, float, float, uint32_t) {
  ++g_quads;
}
inline void RecordColour(uint32_t, uint32_t) {}
inline void RecordAlpha(double) {}
inline float ReadAlpha() {
  return 255.0f;
}
inline void RecordStates() {}

inline uint8_t* Base() {
  return vdk::guest::Base();
}

template <auto Fn>
void StandIn(uint32_t address) {
  vdk::runtime::WriteFunctionTable(Base(), address, vdk::guest::HostFunction<Fn>(),
                                   vdk::guest::TypedHostFunction<Fn>());
}

// The quad, colour, alpha and state services of the renderer as the stand-ins above.
inline void StandInSpriteServices() {
  StandIn<&RecordQuad>(tavo::render::passes::kDrawScreenRectQuad.kAddress);
  StandIn<&RecordColour>(tavo::render::geometry::kSetMaterialColor.kAddress);
  StandIn<&RecordAlpha>(tavo::render::passes::kSetRenderAlpha.kAddress);
  StandIn<&ReadAlpha>(tavo::render::passes::kGetRenderAlpha.kAddress);
  StandIn<&RecordStates>(tavo::render::geometry::kApplyMaterialRenderStates.kAddress);
}

inline float FloatOf(uint32_t word) {
  float f;
  static_assert(sizeof f == sizeof word);
  __builtin_memcpy(&f, &word, sizeof f);
  return f;
}

inline std::vector<uint8_t> Bytes(uint32_t address, uint32_t count) {
  std::vector<uint8_t> bytes(count);
  for (uint32_t i = 0; i < count; ++i)
    bytes[i] = vdk::mem::Load8(Base(), address + i);
  return bytes;
}

inline void FillGuard(uint32_t first, uint32_t end, uint8_t byte) {
  for (uint32_t a = first; a < end; ++a)
    vdk::mem::Store8(Base(), a, byte);
}
inline void CheckGuard(uint32_t first, uint32_t end, uint8_t byte, const char* what) {
  for (uint32_t a = first; a < end; ++a)
    FuzzCheck(vdk::mem::Load8(Base(), a) == byte, what);
}

// The font and markup constants the line drawing reads, with fixed values.
inline void PlantLineConstants() {
  *ui::kDefaultScale = 1.0f;
  *ui::kGlyphAdvanceUnit = 1.0f / 640;
  *ui::kGlyphHeightUnit = 1.0f / 480;
  *ui::kMissingGlyphAdvance = 3.0f;
  *ui::kMarkupScaleUnit = 0.01f;
  *ui::kTextColourUnit = 1.0f / 255;
}

// The constants the text blocks add to those, with fixed values (the phase step and the line gap
// are each target's own).
inline void PlantBlockConstants() {
  *ui::kTextPositionUnit = 1.0f;
  *ui::kBlockCentringFactor = 0.5f;
  *ui::kNeutralTextScale = 1.0f;
  *ui::kReferenceAspectRatio = 0.75f;
  *ui::kWideViewFactor = 1.0f;
}

// The head of the input: the run's mode byte (returned), then the style's font and bound page.
inline uint8_t ReadModeFontAndPage(FuzzInput& in) {
  const uint8_t mode = in.Byte();
  ui::TextStyleGlobals& style = *ui::kTextStyle;
  style.font = in.Byte();
  style.bound_page = in.Byte();
  return mode;
}

// A text of up to most - 1 bytes, its length the input's next two bytes; no zero inside it.
inline std::vector<uint8_t> ReadText(FuzzInput& in, uint32_t most) {
  const uint32_t length = (uint32_t{in.Byte()} << 8 | in.Byte()) % most;
  std::vector<uint8_t> text(length);
  for (uint8_t& b : text) {
    b = in.Byte();
    if (b == 0) b = '\\';
  }
  return text;
}

// The rest of the input, cycled, is every byte of the ten font records (each record's bytes
// xored with its number). Returns the records' bytes as planted.
inline std::vector<uint8_t> PlantFontsFromRest(FuzzInput& in) {
  std::vector<uint8_t> font_bytes;
  while (in.More())
    font_bytes.push_back(in.Byte());
  const uint32_t fonts = ui::kFontTable.address();
  for (uint32_t i = 0; i < kFontBytes; ++i) {
    const uint8_t b = font_bytes.empty() ? 0 : font_bytes[i % font_bytes.size()];
    vdk::mem::Store8(Base(), fonts + i, static_cast<uint8_t>(b ^ (i / sizeof(ui::FontRecord))));
  }
  return Bytes(fonts, kFontBytes);
}

inline bool FontsUnchanged(const std::vector<uint8_t>& before) {
  return Bytes(ui::kFontTable.address(), kFontBytes) == before;
}

// The text in a block of the checking heap of its exact size plus the terminating zero.
inline uint32_t PlantTextBlock(vdk::heap::GuestHeap& heap, const std::vector<uint8_t>& text) {
  const uint32_t length = static_cast<uint32_t>(text.size());
  const uint32_t block = heap.AllocateZeroed(1, length + 1);
  FuzzCheck(block != 0, "a block of the checking heap");
  for (uint32_t i = 0; i < length; ++i)
    vdk::mem::Store8(Base(), block + i, text[i]);
  return block;
}

}  // namespace tavo::fuzz::text
