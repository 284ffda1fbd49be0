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
#include <vdk/guest/strings.h>
#include <vdk/ppc/memory.h>
#include <vdkruntime/heap/process_heap.h>

#include "frontend/ui/text_drawing/text_blocks_api.h"
#include "frontend/ui/text_drawing/text_blocks_records.h"
#include "frontend/ui/text_drawing/text_line_api.h"
#include "frontend/ui/text_drawing/text_line_records.h"
#include "frontend/ui/text_records.h"
#include "fuzz_guest_world.h"
#include "fuzz_heap_checks.h"
#include "fuzz_input.h"
#include "script/console/console_api.h"
#include "text_fuzz_world.h"

namespace {

using tavo::fuzz::FuzzCheck;
using tavo::fuzz::FuzzInput;
namespace ui = tavo::frontend::ui;
using namespace tavo::fuzz::text;

// kPages: four textures, 0x200 apart.
constexpr uint32_t kMostText = 4096;
constexpr uint32_t kSlotBytes = 4 * ui::kFontTexturePageCount;
constexpr uint8_t kGuardByte = 0x5A;
// The words after the line drawing's report format, up to the end of its block.
constexpr uint32_t kGuardFirst = ui::kMarkupReportFormat + ui::kMarkupReportFormatBytes;
constexpr uint32_t kGuardEnd = tavo::placed::kTextLineGlobals.end();

uint64_t g_reports = 0;

uint32_t RecordReport(uint32_t) {
  ++g_reports;
  return 0;
}

class LineWorld {
 public:
  LineWorld() {
    StandInSpriteServices();
    StandIn<&RecordReport>(tavo::script::console::kDrawTextLineAndAdvance.kAddress);
    vdk::guest::WriteString(ui::kMarkupReportFormat, "slot %d text %x", 64);
    FillGuard(kGuardFirst, kGuardEnd, kGuardByte);
  }

  void Run(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    const uint8_t mode = ReadModeFontAndPage(in);
    ui::TextStyleGlobals& style = *ui::kTextStyle;
    style.horizontal_scale = FloatOf(in.Word());
    style.vertical_scale = 1.0f;
    style.width_scale = FloatOf(in.Word());
    style.height_scale = FloatOf(in.Word());
    style.spacing = FloatOf(in.Word());
    *ui::kArgumentTerminator = in.Byte();
    PlantLineConstants();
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

    const std::vector<uint8_t> text = ReadText(in, kMostText);
    const uint32_t text_length = static_cast<uint32_t>(text.size());
    const std::vector<uint8_t> fonts_before = PlantFontsFromRest(in);
    const std::vector<uint8_t> slots_before = Bytes(ui::kFontTextureSlots.address(), kSlotBytes);

    vdk::heap::GuestHeap& heap = *vdk::heap::ProcessHeap();
    const uint32_t line = PlantTextBlock(heap, text);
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
      *ui::kLineGap = 2.0f;
      PlantBlockConstants();
      ui::DrawTextBlock(kView, kDescriptor);
      FuzzCheck(g_quads <= 2 * uint64_t{text_length} + 2, "at most two quads a byte");
    }
    FuzzCheck((*ui::kRangeTrackingFlag == 0) || g_quads == 0, "range tracking draws nothing");
    FuzzCheck(ui::kTextLine->jitter == 0, "the jitter flag lives for one line");
    FuzzCheck(g_reports <= 1, "one markup report a run");
    FuzzCheck(FontsUnchanged(fonts_before), "the font tables are only read");
    FuzzCheck(Bytes(ui::kFontTextureSlots.address(), kSlotBytes) == slots_before,
              "the texture slots are only read");
    CheckGuard(kGuardFirst, kGuardEnd, kGuardByte, "no write past the line's words");
    FuzzCheck(heap.Free(line), "the text freed once");
    heap_checks_.AfterRun(heap);
    g_reports = 0;
  }

 private:
  tavo::fuzz::GuestFuzzWorld guest_;  // first: set up before and torn down after the rest
  tavo::fuzz::HeapChecks heap_checks_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static LineWorld world;
  world.Run(data, size);
  return 0;
}
