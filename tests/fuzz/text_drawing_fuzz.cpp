// The line drawing and the text blocks on any text over hostile font tables: random bytes for the ten font records
// (glyph entries, kerning pairs and their count), font texture slots that hold planted textures,
// zeros or words naming no record, any style (font number, bound page, scales, terminator), range tracking,
// jitter and the markup report on or off, a view word that may name nothing. The renderer's
// quad, colour, alpha and state services are recording stand-ins. Checked after every line: the
// font tables and the texture slots are unchanged, no more quads than the text has bytes plus
// one (a trailing backslash draws two glyphs), the line's flags are back, the words around the
// line drawing's block keep their bytes, and the checking heap reports nothing (the text is a
// block of its exact size).
#include <cstdint>
#include <vector>

#include <vdk/guest/guest.h>
#include <vdk/ppc/memory.h>
#include <vdkruntime/function_table.h>
#include <vdkruntime/heap/process_heap.h>

#include "engine/game/game_api.h"
#include "frontend/ui/fonts_records.h"
#include "frontend/ui/text_blocks_api.h"
#include "frontend/ui/text_blocks_records.h"
#include "frontend/ui/text_line_api.h"
#include "frontend/ui/text_line_records.h"
#include "frontend/ui/text_records.h"
#include "fuzz_guest_world.h"
#include "fuzz_heap_checks.h"
#include "fuzz_input.h"
#include "render/geometry/geometry_api.h"
#include "render/passes/passes_api.h"
#include "script/console/console_api.h"

namespace {

using tavo::fuzz::FuzzCheck;
using tavo::fuzz::FuzzInput;
namespace ui = tavo::frontend::ui;

constexpr uint32_t kView = 0x82C90000;
constexpr uint32_t kMaterial = 0x82C91000;
constexpr uint32_t kPages = 0x82C92000;  // four textures, 0x200 apart
constexpr uint32_t kDescriptor = 0x82C93000;
constexpr uint32_t kMostText = 4096;
constexpr uint32_t kFontBytes = sizeof(ui::FontRecord) * ui::kFontCount;
constexpr uint32_t kSlotBytes = 4 * ui::kFontTexturePageCount;
constexpr uint8_t kGuardByte = 0x5A;
// The words after the line drawing's report format, up to the end of its block.
constexpr uint32_t kGuardFirst = ui::kMarkupReportFormat + ui::kMarkupReportFormatBytes;
constexpr uint32_t kGuardEnd = tavo::placed::kTextLineGlobals.end();

uint64_t g_quads = 0;
uint64_t g_reports = 0;

void RecordQuad(uint32_t, float, float, float, float, float, float, float, float, uint32_t) {
  ++g_quads;
}
void RecordColour(uint32_t, uint32_t) {}
void RecordAlpha(double) {}
float ReadAlpha() { return 255.0f; }
void RecordStates() {}
uint32_t RecordReport(uint32_t) {
  ++g_reports;
  return 0;
}

template <auto Fn>
void StandIn(uint32_t address) {
  vdk::runtime::WriteFunctionTable(vdk::guest::Base(), address, vdk::guest::HostFunction<Fn>(),
                                   vdk::guest::TypedHostFunction<Fn>());
}

uint8_t* Base() { return vdk::guest::Base(); }

class LineWorld {
 public:
  LineWorld() {
    StandIn<&RecordQuad>(tavo::render::passes::kDrawScreenRectQuad.kAddress);
    StandIn<&RecordColour>(tavo::render::geometry::kSetMaterialColor.kAddress);
    StandIn<&RecordAlpha>(tavo::render::passes::kSetRenderAlpha.kAddress);
    StandIn<&ReadAlpha>(tavo::render::passes::kGetRenderAlpha.kAddress);
    StandIn<&RecordStates>(tavo::render::geometry::kApplyMaterialRenderStates.kAddress);
    StandIn<&RecordReport>(tavo::script::console::kDrawTextLineAndAdvance.kAddress);
    vdk::guest::WriteString(ui::kMarkupReportFormat, "slot %d text %x", 64);
    for (uint32_t a = kGuardFirst; a < kGuardEnd; ++a) vdk::mem::Store8(Base(), a, kGuardByte);
  }

  void Run(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    const uint8_t mode = in.Byte();
    ui::TextStyleGlobals& style = *ui::kTextStyle;
    style.font = in.Byte();
    style.bound_page = in.Byte();
    style.horizontal_scale = FloatOf(in.Word());
    style.vertical_scale = 1.0f;
    style.width_scale = FloatOf(in.Word());
    style.height_scale = FloatOf(in.Word());
    style.spacing = FloatOf(in.Word());
    *ui::kArgumentTerminator = in.Byte();
    *ui::kDefaultScale = 1.0f;
    *ui::kGlyphAdvanceUnit = 1.0f / 640;
    *ui::kGlyphHeightUnit = 1.0f / 480;
    *ui::kMissingGlyphAdvance = 3.0f;
    *ui::kMarkupScaleUnit = 0.01f;
    *ui::kTextColourUnit = 1.0f / 255;
    ui::kTextLine->markup_report = (mode & 4) != 0 ? 1 : 0;
    ui::kTextLine->previous_glyph = in.Byte();
    *ui::kRangeTrackingFlag = mode & 1;
    *ui::kTextMaterial = (mode & 8) != 0 ? 0 : kMaterial;
    *ui::kCurrentTextView = (mode & 16) != 0 ? in.Word() : kView;
    vdk::guest::At<vdk::be_s32>(kView + 8) = static_cast<int32_t>(in.Word() % 2048);
    vdk::guest::At<vdk::be_s32>(kView + 12) = static_cast<int32_t>(in.Word() % 2048);
    vdk::guest::At<vdk::be_u8>(kDescriptor + 27) = (mode & 2) != 0 ? 128 : 0;
    vdk::guest::At<vdk::be_u32>(kDescriptor + 20) = in.Word();
    for (uint32_t p = 0; p < 4; ++p) {
      const uint32_t texture = kPages + 0x200 * p;
      vdk::guest::At<vdk::be_u16>(texture + 24) = static_cast<uint16_t>(in.Byte());
      vdk::guest::At<vdk::be_u16>(texture + 26) = static_cast<uint16_t>(in.Byte());
    }
    for (uint32_t s = 0; s < ui::kFontTexturePageCount; ++s) {
      const uint8_t pick = in.Byte();
      uint32_t word = 0;
      if (pick < 128) word = kPages + 0x200 * (pick % 4);
      else if (pick < 192) word = 0x30000000 | (in.Word() & 0x00FFFFFF);  // no committed record
      ui::kFontTextureSlots[s] = word;
    }

    const uint32_t text_length = (uint32_t{in.Byte()} << 8 | in.Byte()) % kMostText;
    std::vector<uint8_t> text(text_length);
    for (uint8_t& b : text) {
      b = in.Byte();
      if (b == 0) b = '\\';
    }
    // The rest of the input, cycled, is every byte of the ten font records.
    std::vector<uint8_t> font_bytes;
    while (in.More()) font_bytes.push_back(in.Byte());
    const uint32_t fonts = ui::kFontTable.address();
    for (uint32_t i = 0; i < kFontBytes; ++i) {
      const uint8_t b = font_bytes.empty() ? 0 : font_bytes[i % font_bytes.size()];
      vdk::mem::Store8(Base(), fonts + i, static_cast<uint8_t>(b ^ (i / sizeof(ui::FontRecord))));
    }
    const std::vector<uint8_t> fonts_before = Bytes(fonts, kFontBytes);
    const std::vector<uint8_t> slots_before = Bytes(ui::kFontTextureSlots.address(), kSlotBytes);

    vdk::heap::GuestHeap& heap = *vdk::heap::ProcessHeap();
    const uint32_t line = heap.AllocateZeroed(1, text_length + 1);
    FuzzCheck(line != 0, "a block of the checking heap");
    for (uint32_t i = 0; i < text_length; ++i) vdk::mem::Store8(Base(), line + i, text[i]);
    vdk::guest::At<vdk::be_u32>(kDescriptor) = line;

    g_quads = 0;
    if ((mode & 32) == 0) {
      ui::DrawTextLine(line, kDescriptor, FloatOf(in.Word()), 100.0f);
      FuzzCheck(g_quads <= uint64_t{text_length} + 1, "at most one quad a byte");
    } else {
      // The block splits the text into lines (a line break is two bytes), each drawn as above.
      vdk::guest::At<vdk::be_f32>(kDescriptor + 4) = 0.25f;
      vdk::guest::At<vdk::be_f32>(kDescriptor + 8) = 0.5f;
      vdk::guest::At<vdk::be_f32>(kDescriptor + 16) = 1.0f;
      vdk::guest::At<vdk::be_u8>(kDescriptor + 24) = 255;
      *ui::kTextPhaseStep = 0.125f;
      *ui::kTextPositionUnit = 1.0f;
      *ui::kBlockCentringFactor = 0.5f;
      *ui::kLineGap = 2.0f;
      *ui::kNeutralTextScale = 1.0f;
      *ui::kReferenceAspectRatio = 0.75f;
      *ui::kWideViewFactor = 1.0f;
      ui::DrawTextBlock(kView, kDescriptor);
      FuzzCheck(g_quads <= 2 * uint64_t{text_length} + 2, "at most two quads a byte");
    }
    FuzzCheck((*ui::kRangeTrackingFlag == 0) || g_quads == 0, "range tracking draws nothing");
    FuzzCheck(ui::kTextLine->jitter == 0, "the jitter flag lives for one line");
    FuzzCheck(g_reports <= 1, "one markup report a run");
    FuzzCheck(Bytes(fonts, kFontBytes) == fonts_before, "the font tables are only read");
    FuzzCheck(Bytes(ui::kFontTextureSlots.address(), kSlotBytes) == slots_before,
              "the texture slots are only read");
    for (uint32_t a = kGuardFirst; a < kGuardEnd; ++a)
      FuzzCheck(vdk::mem::Load8(Base(), a) == kGuardByte, "no write past the line's words");
    FuzzCheck(heap.Free(line), "the text freed once");
    heap_checks_.AfterRun(heap);
    g_reports = 0;
  }

 private:
  static float FloatOf(uint32_t word) {
    float f;
    static_assert(sizeof f == sizeof word);
    __builtin_memcpy(&f, &word, sizeof f);
    return f;
  }
  static std::vector<uint8_t> Bytes(uint32_t address, uint32_t count) {
    std::vector<uint8_t> bytes(count);
    for (uint32_t i = 0; i < count; ++i) bytes[i] = vdk::mem::Load8(Base(), address + i);
    return bytes;
  }

  tavo::fuzz::GuestFuzzWorld guest_;  // first: set up before and torn down after the rest
  tavo::fuzz::HeapChecks heap_checks_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static LineWorld world;
  world.Run(data, size);
  return 0;
}
