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
#include <vdkruntime/function_table.h>
#include <vdkruntime/heap/process_heap.h>

#include "frontend/ui/fonts_records.h"
#include "frontend/ui/text_blocks_api.h"
#include "frontend/ui/text_blocks_records.h"
#include "frontend/ui/text_records.h"
#include "frontend/ui/ui_api.h"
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
constexpr uint32_t kPage = 0x82C92000;
constexpr uint32_t kDescriptor = 0x82C93000;
constexpr uint32_t kMostText = 2048;
constexpr uint32_t kFontBytes = sizeof(ui::FontRecord) * ui::kFontCount;
constexpr uint8_t kGuardByte = 0xA5;
// The words after the text blocks' constants, up to the end of their block.
constexpr uint32_t kGuardFirst = ui::kTextBlockBase + sizeof(ui::TextBlockGlobals);
constexpr uint32_t kGuardEnd = tavo::placed::kTextBlockGlobals.end();

uint64_t g_quads = 0;
uint64_t g_rectangles = 0;

void RecordQuad(uint32_t, float, float, float, float, float, float, float, float, uint32_t) {
  ++g_quads;
}
void RecordColour(uint32_t, uint32_t) {}
void RecordAlpha(double) {}
float ReadAlpha() {
  return 255.0f;
}
void RecordStates() {}
uint32_t RecordReport(uint32_t) {
  return 0;
}
void RecordRectangle(uint32_t, uint32_t, uint32_t, uint32_t, float) {
  ++g_rectangles;
}

template <auto Fn>
void StandIn(uint32_t address) {
  vdk::runtime::WriteFunctionTable(vdk::guest::Base(), address, vdk::guest::HostFunction<Fn>(),
                                   vdk::guest::TypedHostFunction<Fn>());
}

uint8_t* Base() {
  return vdk::guest::Base();
}

class BlockWorld {
 public:
  BlockWorld() {
    StandIn<&RecordQuad>(tavo::render::passes::kDrawScreenRectQuad.kAddress);
    StandIn<&RecordColour>(tavo::render::geometry::kSetMaterialColor.kAddress);
    StandIn<&RecordAlpha>(tavo::render::passes::kSetRenderAlpha.kAddress);
    StandIn<&ReadAlpha>(tavo::render::passes::kGetRenderAlpha.kAddress);
    StandIn<&RecordStates>(tavo::render::geometry::kApplyMaterialRenderStates.kAddress);
    StandIn<&RecordReport>(tavo::script::console::kDrawTextLineAndAdvance.kAddress);
    StandIn<&RecordRectangle>(tavo::render::passes::kDrawScreenOverlay.kAddress);
    for (uint32_t a = kGuardFirst; a < kGuardEnd; ++a)
      vdk::mem::Store8(Base(), a, kGuardByte);
  }

  void Run(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    const uint8_t mode = in.Byte();
    ui::TextStyleGlobals& style = *ui::kTextStyle;
    style.font = in.Byte();
    style.bound_page = in.Byte();
    *ui::kArgumentTerminator = in.Byte();
    *ui::kDefaultScale = 1.0f;
    *ui::kNeutralTextScale = 1.0f;
    *ui::kReferenceAspectRatio = 0.75f;
    *ui::kWideViewFactor = 1.0f;
    *ui::kGlyphAdvanceUnit = 1.0f / 640;
    *ui::kGlyphHeightUnit = 1.0f / 480;
    *ui::kMissingGlyphAdvance = 3.0f;
    *ui::kMissingGlyphHeight = 5.0f;
    *ui::kMarkupScaleUnit = 0.01f;
    *ui::kLineGap = FloatOf(in.Word());
    *ui::kTextColourUnit = 1.0f / 255;
    *ui::kTextPhaseStep = 0.1f;
    *ui::kTextPositionUnit = 1.0f;
    *ui::kBlockCentringFactor = 0.5f;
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

    const uint32_t text_length = (uint32_t{in.Byte()} << 8 | in.Byte()) % kMostText;
    std::vector<uint8_t> text(text_length);
    for (uint8_t& b : text) {
      b = in.Byte();
      if (b == 0) b = '\\';
    }
    std::vector<uint8_t> font_bytes;
    while (in.More())
      font_bytes.push_back(in.Byte());
    const uint32_t fonts = ui::kFontTable.address();
    for (uint32_t i = 0; i < kFontBytes; ++i) {
      const uint8_t b = font_bytes.empty() ? 0 : font_bytes[i % font_bytes.size()];
      vdk::mem::Store8(Base(), fonts + i, static_cast<uint8_t>(b ^ (i / sizeof(ui::FontRecord))));
    }
    const std::vector<uint8_t> fonts_before = Bytes(fonts, kFontBytes);

    vdk::heap::GuestHeap& heap = *vdk::heap::ProcessHeap();
    const uint32_t block = heap.AllocateZeroed(1, text_length + 1);
    FuzzCheck(block != 0, "a block of the checking heap");
    for (uint32_t i = 0; i < text_length; ++i)
      vdk::mem::Store8(Base(), block + i, text[i]);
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
    FuzzCheck(Bytes(fonts, kFontBytes) == fonts_before, "the font tables are only read");
    for (uint32_t a = kGuardFirst; a < kGuardEnd; ++a)
      FuzzCheck(vdk::mem::Load8(Base(), a) == kGuardByte, "no write past the block's constants");
    FuzzCheck(heap.Free(box), "the box freed once");
    FuzzCheck(heap.Free(block), "the text freed once");
    heap_checks_.AfterRun(heap);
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
    for (uint32_t i = 0; i < count; ++i)
      bytes[i] = vdk::mem::Load8(Base(), address + i);
    return bytes;
  }

  tavo::fuzz::GuestFuzzWorld guest_;  // first: set up before and torn down after the rest
  tavo::fuzz::HeapChecks heap_checks_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static BlockWorld world;
  world.Run(data, size);
  return 0;
}
