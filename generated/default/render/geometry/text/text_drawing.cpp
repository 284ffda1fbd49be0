// Text on the screen: quads with the font material (glyph_quads.cpp), or the fallback that copies
// 8 x 16 glyphs of the 16-bit glyph bitmap into the text surface, clipped to the surface and to
// the bitmap; the font image that becomes the glyph bitmap.
#include <vdk/guest/guest.h>
#include <vdk/guest/strings.h>
#include <vdkruntime/graphics/resource_locks.h>
#include <vdkruntime/graphics/textures.h>
#include <vdkruntime/logging.h>

#include "engine/memory/memory_api.h"
#include "render/core/device/device_records.h"
#include "render/geometry/geometry_api.h"
#include "render/geometry/geometry_records.h"
#include "render/geometry/text/text_records.h"
#include "resource/image/image_api.h"

namespace tavo::render::geometry {

namespace {

namespace g = vdk::graphics;

// The font image's file name and folder: the console's data, whose address is not known.
constexpr const char kFontImageName[] = "debugfont.tga";
constexpr uint32_t kFontImageNameBytes = 16;
constexpr uint8_t kRgbChannels = 3;

vdk::LogCategoryId DebugTextLog() {
  static const vdk::LogCategoryId id = vdk::RegisterLogCategory("debug_text");
  return id;
}

// True when the 8 x 16 glyph at pixel (x, y), taken from the even column at or before x, lies
// inside a surface of width x height pixels.
bool GlyphFits(int64_t x, int64_t y, int32_t width, int32_t height) {
  const int64_t left = x - (x & 1);
  return left >= 0 && y >= 0 && left + kGlyphWidth <= width && y + kGlyphHeight <= height;
}

// The surface the fallback writes into: the frame's render target (also known as TextSurface).
uint32_t TextSurface() {
  return core::kRenderDeviceGlobals->frame_render_target_surface;
}

}  // namespace

void BlitPixels16(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t src,
                  int32_t src_pitch, uint32_t dst, int32_t dst_pitch) {
  vdk::guest::Enter<"BlitPixels16">();
  // A width of 0 or less makes a row of no bytes, as it does for no rows.
  if (height <= 0 || width <= 0) return;
  const uint32_t words = (static_cast<uint32_t>(width) * 2 & ~3u) / 4;
  const uint32_t src_step = static_cast<uint32_t>(src_pitch) & ~3u;
  const int32_t dst_words = dst_pitch / 4;
  const int32_t column = x / 2;
  for (int32_t r = 0; r < height; ++r) {
    const uint32_t from = src + static_cast<uint32_t>(r) * src_step;
    const uint32_t row = static_cast<uint32_t>(y) + static_cast<uint32_t>(r);
    const uint32_t to =
        dst + 4 * (static_cast<uint32_t>(column) + row * static_cast<uint32_t>(dst_words));
    for (uint32_t w = 0; w < words; ++w)
      vdk::guest::At<vdk::be_u32>(to + 4 * w) = uint32_t{vdk::guest::At<vdk::be_u32>(from + 4 * w)};
  }
}

void BlitTextGlyphs(uint32_t text, int32_t x, int32_t y, uint32_t bits, int32_t pitch,
                    int32_t width, int32_t height) {
  vdk::guest::Enter<"BlitTextGlyphs">();
  const TextDrawingGlobals& globals = *kTextDrawingGlobals;
  const uint32_t bitmap = globals.glyph_bitmap;
  if (bitmap == 0) return;
  const uint32_t bitmap_pitch = globals.glyph_bitmap_pitch;
  const uint32_t bitmap_height = globals.glyph_bitmap_height;
  const std::string line = vdk::guest::ReadString(text, kMaxTextLength);
  int64_t pen = x;
  for (const char ch : line) {
    const FontGlyph* glyph = GlyphOf(globals.glyph_table, static_cast<uint8_t>(ch));
    if (glyph != nullptr) {
      const uint32_t row = static_cast<uint32_t>(int16_t{glyph->row});
      // A glyph is drawn from inside the bitmap: a column past a row's end would read the next
      // rows, a line at or past the bitmap's height memory after it.
      const bool in_row = uint32_t{glyph->column} + 2 * kGlyphWidth <= bitmap_pitch;
      const bool in_height = row + kGlyphHeight <= bitmap_height;
      if (in_row && in_height && GlyphFits(pen, y, width, height)) {
        const uint32_t source = bitmap + row * bitmap_pitch + uint32_t{glyph->column};
        BlitPixels16(static_cast<int32_t>(pen), y, kGlyphWidth, kGlyphHeight, source,
                     static_cast<int32_t>(bitmap_pitch), bits, pitch);
      }
    }
    pen += kGlyphWidth;
  }
}

uint32_t LockTextSurface(uint32_t bits_out, uint32_t pitch_out) {
  vdk::guest::Enter<"LockTextSurface">();
  vdk::guest::StackLocal<g::LockedRect> locked;
  g::LockSurfaceRect(TextSurface(), locked.address(), 0,
                     g::lock_flag::kReadOnly);
  vdk::guest::At<vdk::be_u32>(bits_out) = uint32_t{locked->bits};
  vdk::guest::At<vdk::be_s32>(pitch_out) = int32_t{locked->pitch};
  return 1;
}

uint32_t UnlockTextSurface() {
  vdk::guest::Enter<"UnlockTextSurface">();
  g::UnlockSurfaceRect(TextSurface());
  return 1;
}

void DrawText(uint32_t text, int32_t x, int32_t y) {
  vdk::guest::Enter<"DrawText">();
  VDK_LOG_INFO(DebugTextLog(), "({}, {}) {}", x, y, vdk::guest::ReadString(text, kMaxTextLength));
  if (kFontWords->available != 0) {
    if (*kFontTexture != 0 && *kFontMaterial != 0) DrawGlyphQuads(text, x, y);
    return;
  }
  struct Locked {
    vdk::be_u32 bits;
    vdk::be_s32 pitch;
    g::SurfaceDescription description;
  };
  // Before the device has made its render target there is nothing to lock.
  if (TextSurface() == 0) return;
  vdk::guest::StackLocal<Locked> locked;
  LockTextSurface(locked.address(), locked.address() + offsetof(Locked, pitch));
  const int32_t pitch = locked->pitch;
  if (locked->bits != 0 && pitch > 0 &&
      g::GetSurfaceDesc(TextSurface(), locked.address() + offsetof(Locked, description)) == 0) {
    // The glyphs stay inside the surface and inside each locked row.
    const uint32_t width = locked->description.width;
    const uint32_t height = locked->description.height;
    const uint32_t row_pixels = static_cast<uint32_t>(pitch) / 2;
    const uint32_t usable = width < row_pixels ? width : row_pixels;
    BlitTextGlyphs(text, x, y, locked->bits, pitch,
                   static_cast<int32_t>(usable > 0x7FFFFFFF ? 0x7FFFFFFF : usable),
                   static_cast<int32_t>(height > 0x7FFFFFFF ? 0x7FFFFFFF : height));
  }
  UnlockTextSurface();
}

uint32_t IsFontAvailable() {
  vdk::guest::Enter<"IsFontAvailable">();
  return kFontWords->available;
}

void SetDebugTextMode(uint32_t value) {
  vdk::guest::Enter<"SetDebugTextMode">();
  kFontWords->available = value;
}

void ClearDebugFontWords() {
  vdk::guest::Enter<"ClearDebugFontWords">();
  *kFontTexture = 0;
  *kFontTextureNextWord = 0;
}

void LoadDebugFontImage() {
  vdk::guest::Enter<"LoadDebugFontImage">();
  struct Locals {
    resource::image::ImageRecord image;
    char name[kFontImageNameBytes];
  };
  vdk::guest::StackLocal<Locals> locals;
  const uint32_t name = locals.address() + offsetof(Locals, name);
  vdk::guest::WriteString(name, kFontImageName, kFontImageNameBytes);
  const resource::image::ImagePtr image = locals.ptr().Field(&Locals::image);
  resource::image::kLoadImageFile(0, name, image);
  const uint8_t channels = image->bytes_per_pixel;
  if (channels == 0) return;
  const uint32_t width = image->width;
  const uint32_t height = image->height;
  const uint64_t bytes = uint64_t{width} * height * 2;
  // A size the engine's blocks cannot hold is refused before anything is allocated.
  if (bytes > 0xFFFFFFFFull) {
    resource::image::kFreeImage(image);
    return;
  }
  // The first channel's blocks come zero-filled.
  const uint32_t pixels = engine::memory::kEngineAlloc(static_cast<uint32_t>(bytes), 0);
  kTextDrawingGlobals->glyph_bitmap = pixels;
  kTextDrawingGlobals->glyph_bitmap_pitch = width * 2;
  kTextDrawingGlobals->glyph_bitmap_height = pixels != 0 ? height : 0;
  if (pixels != 0 && channels == kRgbChannels) {
    const uint32_t source = image->pixels;
    const uint64_t count = uint64_t{width} * height;
    for (uint64_t i = 0; i < count; ++i) {
      const uint32_t p = source + static_cast<uint32_t>(3 * i);
      const uint32_t r = vdk::guest::At<vdk::be_u8>(p);
      const uint32_t gr = vdk::guest::At<vdk::be_u8>(p + 1);
      const uint32_t b = vdk::guest::At<vdk::be_u8>(p + 2);
      vdk::guest::At<vdk::be_u16>(pixels + static_cast<uint32_t>(2 * i)) =
          static_cast<uint16_t>((r >> 3) << 11 | (gr >> 3) << 6 | (b >> 3));
    }
  }
  resource::image::kFreeImage(image);
}

}  // namespace tavo::render::geometry
