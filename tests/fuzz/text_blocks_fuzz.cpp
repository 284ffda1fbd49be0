// Text blocks, text boxes and backdrops on any text over hostile font tables: random bytes for
// the ten font records, any style, descriptor (position, scale, colour, alpha, state) and view
// size, range tracking on or off, any slot number and slot words, box outputs inside a block of
// the checking heap or naming no guest memory. The renderer's quad, colour, alpha, state and
// overlay rectangle services are recording stand-ins. Checked after every call: the font tables are
// only read, the line buffer holds a terminated line, the words after the text blocks' constants
// keep their bytes, a backdrop leaves range tracking off, a box is written inside its outputs only,
// and the checking heap reports nothing (the text is a block of its exact size).
#include <cstdint>
#include <vector>

#include <vdk/guest/guest.h>
#include <vdk/ppc/memory.h>
#include <vdkruntime/heap/process_heap.h>

#include "frontend/ui/text_drawing/text_blocks_api.h"
#include "frontend/ui/text_drawing/text_blocks_records.h"
#include "frontend/ui/text_records.h"
#include "frontend/ui/ui_api.h"
#include "fuzz_guest_world.h"
#include "fuzz_heap_checks.h"
#include "fuzz_input.h"
#include "render/passes/passes_api.h"
#include "script/console/console_api.h"
#include "text_fuzz_world.h"

namespace {

using tavo::fuzz::FuzzCheck;
using tavo::fuzz::FuzzInput;
namespace ui = tavo::frontend::ui;
using namespace tavo::fuzz::text;

constexpr uint32_t kPage = kPages;
constexpr uint32_t kMostText = 2048;
constexpr uint8_t kGuardByte = 0xA5;
// The words after the text blocks' constants, up to the end of their block.
constexpr uint32_t kGuardFirst = ui::kTextBlockBase + sizeof(ui::TextBlockGlobals);
constexpr uint32_t kGuardEnd = tavo::placed::kTextBlockGlobals.end();

uint64_t g_rectangles = 0;

uint32_t RecordReport(uint32_t) {
  return 0;
}
void RecordRectangle(uint32_t, uint32_t, uint32_t, uint32_t, float) {
  ++g_rectangles;
}

class BlockWorld {
 public:
  BlockWorld() {
    StandInSpriteServices();
    StandIn<&RecordReport>(tavo::script::console::kDrawTextLineAndAdvance.kAddress);
    StandIn<&RecordRectangle>(tavo::render::passes::kDrawScreenOverlay.kAddress);
    FillGuard(kGuardFirst, kGuardEnd, kGuardByte);
  }

  void Run(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    const uint8_t mode = ReadModeFontAndPage(in);
    *ui::kArgumentTerminator = in.Byte();
    PlantLineConstants();
    PlantBlockConstants();
    *ui::kMissingGlyphHeight = 5.0f;
    *ui::kLineGap = FloatOf(in.Word());
    *ui::kTextPhaseStep = 0.1f;
    *ui::kBoxCentringFactor = 320.0f;
    *ui::kTextBoxUnit = FloatOf(in.Word());
    *ui::kSlotBoxFactor = 640.0f;
    *ui::kBackdropExtentX = 640.0f;
    *ui::kBackdropExtentY = 480.0f;
    *ui::kBackdropAlphaFactor = 0.5f;
    *ui::kRangeTrackingFlag = mode & 1;
    *ui::kTextMaterial = (mode & 2) != 0 ? 0 : kMaterial;
    vdk::guest::At<vdk::be_s32>(kView + 8) = static_cast<int32_t>(in.Word() % 4096);
    vdk::guest::At<vdk::be_s32>(kView + 12) = static_cast<int32_t>(in.Word() % 4096);
    vdk::guest::At<vdk::be_u16>(kPage + 24) = static_cast<uint16_t>(in.Byte());
    vdk::guest::At<vdk::be_u16>(kPage + 26) = static_cast<uint16_t>(in.Byte());
    for (uint32_t s = 0; s < ui::kFontTexturePageCount; ++s)
      ui::kFontTextureSlots[s] = kPage;
    const uint32_t descriptor_words[6] = {0, in.Word(), in.Word(), in.Word(), in.Word(), in.Word()};
    for (uint32_t i = 1; i < 6; ++i)
      vdk::guest::At<vdk::be_u32>(kDescriptor + 4 * i) = descriptor_words[i];
    vdk::guest::At<vdk::be_u8>(kDescriptor + 24) = in.Byte();
    vdk::guest::At<vdk::be_u8>(kDescriptor + 27) = in.Byte() & 0x7F;  // no jitter: no seeding
    const uint32_t slot = in.Byte() < 200 ? in.Byte() % 220 : in.Word();
    const uint8_t slot_view = in.Byte();
    const uint32_t slot_text_pick = in.Byte();
    const int32_t box_x = static_cast<int32_t>(in.Word());
    const int32_t box_y = static_cast<int32_t>(in.Word());
    const uint32_t stray_output = in.Word();

    const std::vector<uint8_t> text = ReadText(in, kMostText);
    const std::vector<uint8_t> fonts_before = PlantFontsFromRest(in);

    vdk::heap::GuestHeap& heap = *vdk::heap::ProcessHeap();
    const uint32_t block = PlantTextBlock(heap, text);
    const uint32_t box = heap.AllocateZeroed(1, 16);
    FuzzCheck(box != 0, "a box block of the checking heap");
    vdk::guest::At<vdk::be_u32>(kDescriptor) = (mode & 4) != 0 ? 0 : block;
    if (slot < ui::kOverlaySlotCount + 20) {
      const uint32_t s = ui::kOverlaySlotTable + ui::kOverlaySlotSize * slot;
      const uint32_t slot_text = slot_text_pick < 128   ? block
                                 : slot_text_pick < 192 ? 0
                                                        : stray_output;
      for (uint32_t i = 0; i < 28; i += 4)
        vdk::guest::At<vdk::be_u32>(s + i) = vdk::guest::At<vdk::be_u32>(kDescriptor + i);
      vdk::guest::At<vdk::be_u32>(s) = slot_text;
      vdk::guest::At<vdk::be_u8>(s + 33) = slot_view;
    }

    g_quads = 0;
    g_rectangles = 0;
    // Outputs naming memory that is not there are written nowhere.
    const uint32_t out = (mode & 8) != 0 ? (0x30000000 | (stray_output & 0x00FFFFF0)) : box;
    switch ((mode >> 4) % 6) {
      case 0:
        ui::DrawTextBlock(kView, kDescriptor);
        FuzzCheck(*ui::kRangeTrackingFlag == 0 || g_quads == 0, "range tracking draws nothing");
        break;
      case 1:
        ui::ComputeTextBox(kView, block, out, out + 4, out + 8, out + 12, box_x, box_y);
        break;
      case 2:
        ui::kGetOverlaySlotTextBox(slot, out, out + 4, out + 8, out + 12);
        break;
      case 3:
        ui::DrawTextWithBackdropAlpha(block, kDescriptor + 4, FloatOf(descriptor_words[5]));
        FuzzCheck(g_rectangles == 1, "one rectangle a backdrop");
        break;
      case 4:
        ui::DrawOverlaySlotWithBackdrop(slot);
        FuzzCheck(g_rectangles == (slot < ui::kOverlaySlotCount ? 1u : 0u), "one rectangle a slot");
        break;
      default:
        ui::DrawOverlaySlotBackdropInView(kView, slot);
        FuzzCheck(g_quads == 0, "the pass's branch draws no glyph");
        FuzzCheck(g_rectangles == (slot < ui::kOverlaySlotCount ? 1u : 0u), "one rectangle a slot");
        break;
    }
    if (g_rectangles != 0) FuzzCheck(*ui::kRangeTrackingFlag == 0, "a backdrop ends tracking");
    bool terminated = false;
    for (uint32_t i = 0; i < ui::kLineBufferBytes && !terminated; ++i)
      terminated = vdk::mem::Load8(Base(), ui::kLineBuffer + i) == 0;
    FuzzCheck(terminated, "the line buffer holds a terminated line");
    FuzzCheck(FontsUnchanged(fonts_before), "the font tables are only read");
    CheckGuard(kGuardFirst, kGuardEnd, kGuardByte, "no write past the block's constants");
    FuzzCheck(heap.Free(box), "the box freed once");
    FuzzCheck(heap.Free(block), "the text freed once");
    heap_checks_.AfterRun(heap);
  }

 private:
  tavo::fuzz::GuestFuzzWorld guest_;  // first: set up before and torn down after the rest
  tavo::fuzz::HeapChecks heap_checks_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static BlockWorld world;
  world.Run(data, size);
  return 0;
}
