// The measurement of random texts over random fonts: the input's bytes become the ten font
// records (glyph fields, present flags, pages, kerning counts), the table counts, the view, the
// style's font and scales, the constants and the argument terminator; the rest is the text, a
// block of the checking heap of its exact size (with and without its terminating zero, which
// then lies in the heap's red zone). MeasureText, the argument end and number readers, the glyph
// metrics and the glyph entry writer run on it. Checked: the measurement writes only its two
// result words and is the same twice (it keeps no state), the style globals, the constants and
// the fonts keep their bytes, an argument end lies inside the text, the glyph entry writer
// writes only inside the two font tables, and the checking heap reports nothing.
#include <cstdint>
#include <cstring>
#include <vector>

#include <vdk/guest/guest.h>
#include <vdk/ppc/memory.h>
#include <vdkruntime/heap/process_heap.h>

#include "frontend/ui/text/fonts_api.h"
#include "frontend/ui/text/text_markup_api.h"
#include "frontend/ui/ui_api.h"
#include "fuzz_guest_world.h"
#include "fuzz_heap_checks.h"

namespace {

namespace ui = tavo::frontend::ui;
using tavo::fuzz::FuzzCheck;

constexpr uint32_t kFontTable = 0x82C50880;
constexpr uint32_t kSecondFontTable = 0x82C44B80;
constexpr uint32_t kTablesBytes = 10 * 4836;
constexpr uint32_t kCounts = 0x82B3C294;  // three count bytes
constexpr uint32_t kCurrentTextView = 0x82BCE194;
constexpr uint32_t kFontBlock = 0x82B58800;  // style (48 bytes), then the constants (44)
constexpr uint32_t kFontBlockBytes = 92;
constexpr uint32_t kScratch = 0x38000000;
constexpr uint32_t kView = kScratch;
constexpr uint32_t kOut = kScratch + 0x40;
// Bytes around the tables that nothing may write: between the second table and the first, and
// after the first.
struct Guard {
  uint32_t first, end;
};
constexpr Guard kGuards[] = {{kSecondFontTable + kTablesBytes, kFontTable},
                             {kFontTable + kTablesBytes, kFontTable + kTablesBytes + 64},
                             {kOut + 8, kOut + 64}};
constexpr uint8_t kGuardByte = 0xA5;

uint8_t* Base() {
  return vdk::guest::Base();
}

class Input {
 public:
  Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  uint32_t Word() {
    uint32_t w = 0;
    for (int k = 0; k < 4; ++k)
      w = w << 8 | Byte();
    return w;
  }
  const uint8_t* rest() const { return data_ + at_; }
  size_t rest_size() const { return size_ - at_; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

std::vector<uint8_t> Snapshot(uint32_t address, uint32_t bytes) {
  std::vector<uint8_t> out(bytes);
  for (uint32_t k = 0; k < bytes; ++k)
    out[k] = vdk::mem::Load8(Base(), address + k);
  return out;
}

class MeasureWorld {
 public:
  MeasureWorld() { FuzzCheck(guest_.memory().Commit(kScratch, 0x1000), "the scratch region"); }

  void Run(const uint8_t* data, size_t size) {
    Input in(data, size);
    const uint8_t mode = in.Byte();
    // The fonts: a seed drawn over both tables, some fonts' glyphs mostly present.
    uint32_t seed = in.Word() | 1;
    for (uint32_t a = 0; a < kTablesBytes; ++a) {
      seed = seed * 1103515245u + 12345u;
      const uint8_t byte = static_cast<uint8_t>(seed >> 16);
      vdk::mem::Store8(Base(), kFontTable + a, byte);
      vdk::mem::Store8(Base(), kSecondFontTable + a, static_cast<uint8_t>(byte ^ 0x5A));
    }
    for (uint32_t k = 0; k < 3; ++k)
      vdk::mem::Store8(Base(), kCounts + k, in.Byte());
    // The view, the style and the constants: the input's words as they come.
    vdk::mem::Store32(Base(), kView + 8, in.Word());
    vdk::mem::Store32(Base(), kView + 12, in.Word());
    vdk::mem::Store32(Base(), kCurrentTextView, (mode & 1) != 0 ? kView : in.Word());
    for (uint32_t k = 0; k < kFontBlockBytes; ++k)
      vdk::mem::Store8(Base(), kFontBlock + k, in.Byte());
    if ((mode & 2) != 0) vdk::mem::Store8(Base(), kFontBlock + 12, in.Byte() % 10);
    if ((mode & 4) != 0) vdk::mem::Store8(Base(), kFontBlock + 88, ';');
    for (const Guard& guard : kGuards) {
      for (uint32_t a = guard.first; a < guard.end; ++a)
        vdk::mem::Store8(Base(), a, kGuardByte);
    }
    const uint8_t glyph_font = in.Byte();
    const uint32_t glyph_code = in.Word();
    const uint32_t glyph_table = in.Byte() & 1;

    vdk::heap::GuestHeap& heap = *vdk::heap::ProcessHeap();
    const bool terminated = (mode & 8) == 0;
    const uint32_t length = static_cast<uint32_t>(in.rest_size());
    const uint32_t bytes = length + (terminated ? 1 : 0);
    const uint32_t text = heap.AllocateZeroed(1, bytes == 0 ? 1 : bytes);
    FuzzCheck(text != 0, "the text's block");
    for (uint32_t i = 0; i < length; ++i)
      vdk::mem::Store8(Base(), text + i, in.rest()[i]);

    const std::vector<uint8_t> fonts = Snapshot(kFontTable, kTablesBytes);
    const std::vector<uint8_t> block = Snapshot(kFontBlock, kFontBlockBytes);
    ui::kMeasureText(text, kOut, kOut + 4);
    const uint32_t width = vdk::mem::Load32(Base(), kOut);
    const uint32_t height = vdk::mem::Load32(Base(), kOut + 4);
    ui::kMeasureText(text, kOut, kOut + 4);
    FuzzCheck(vdk::mem::Load32(Base(), kOut) == width, "the same width twice");
    FuzzCheck(vdk::mem::Load32(Base(), kOut + 4) == height, "the same height twice");
    FuzzCheck(Snapshot(kFontBlock, kFontBlockBytes) == block, "the style and constants kept");
    FuzzCheck(Snapshot(kFontTable, kTablesBytes) == fonts, "the fonts kept");

    const uint32_t n = ui::MarkupTextLength(text);
    FuzzCheck(n <= length || !terminated, "the length stops at the terminator");
    if (n > 0) {
      const uint32_t start = text + (glyph_code % n);
      const uint32_t end = ui::FindMarkupArgumentEnd(start);
      FuzzCheck(end >= start && end <= text + n, "an argument end inside the text");
      ui::ParseMarkupNumber(start, end);
      ui::ParseMarkupNumber(start, start + glyph_code % 1000);
    }
    ui::GetGlyphAdvance(static_cast<uint8_t>(glyph_code), glyph_font, 1.0f);
    ui::GetGlyphHeight(static_cast<uint8_t>(glyph_code), glyph_font, 1.0f);
    ui::SetGlyphEntry(glyph_table, glyph_font, glyph_code, 1, 2, 3, 4, 5, 6);
    ui::SetGlyphEntry(glyph_table, glyph_font % 16, glyph_code % 300, 1, 2, 3, 4, 5, 6);
    for (const Guard& guard : kGuards) {
      for (uint32_t a = guard.first; a < guard.end; ++a)
        FuzzCheck(vdk::mem::Load8(Base(), a) == kGuardByte, "no write beside the tables");
    }
    FuzzCheck(heap.Free(text), "the text freed once");
    heap_checks_.AfterRun(heap);
    FuzzCheck(heap.Stats().live_blocks == 0, "every block freed");
  }

 private:
  tavo::fuzz::GuestFuzzWorld guest_;  // first: set up before and torn down after the rest
  tavo::fuzz::HeapChecks heap_checks_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static MeasureWorld world;
  world.Run(data, size);
  return 0;
}
