// The in-memory image: freeing, row reversal, red-blue exchange, pixel count, and the readers'
// shared steps (clearing, error reports, bounded buffer sizes).
#include <vdkruntime/crt/memory_string.h>

#include "engine/memory/memory_api.h"
#include "resource/image/image_api.h"
#include "script/errors/errors_api.h"

namespace tavo::resource::image {

namespace memory = engine::memory;
namespace errors = script::errors;

uint32_t AllocImageBuffer(uint32_t bytes) {
  return memory::kEngineAlloc(bytes, kPixelChannel);
}

// The record is not touched, so a caller whose record still holds this address must clear or
// replace it.
void FreeImageBuffer(uint32_t block) {
  // The engine's free takes the address of a word holding the block, not the block itself, so the
  // value is put in a stack cell first.
  vdk::guest::StackLocal<vdk::be_u32> cell;
  *cell = block;
  memory::kEngineFree(cell.ptr(), kPixelChannel);
}

// The record stays with its caller. Clearing it afterwards leaves pixels at 0, so a second call
// frees nothing.
void FreeImage(ImagePtr image) {
  vdk::guest::Enter(kFreeImage);
  if (image->pixels != 0) memory::kEngineFree(image.Field(&ImageRecord::pixels), kPixelChannel);
  ClearImageFields(image);
}
VDK_GUEST_FUNCTION(kFreeImage, FreeImage);

// Drops the buffer address without freeing it, so a buffer still owned must be freed first. The
// top_down_source mark keeps its value.
void ClearImageFields(ImagePtr image) {
  image->pixels = 0;
  image->level_count = 0;
  image->bytes_per_pixel = 0;
  image->width = 0;
  image->height = 0;
  image->format = 0;
}

namespace {

// Reverses the rows of every level, with pixel_bytes bytes per pixel. Sizes are computed in 64
// bits; a record whose level 0 is larger than any reader makes is left as it is.
void FlipRows(ImagePtr image, uint32_t pixel_bytes) {
  uint64_t width = image->width;
  uint64_t height = image->height;
  const uint64_t row_bytes = width * pixel_bytes;
  if (row_bytes == 0 || height < 2 || row_bytes * height > kMaxImageBytes) return;
  // One row of level 0 is enough for every level, since widths never grow. If the allocation
  // fails, the rows keep their order.
  const uint32_t temporary = AllocImageBuffer(static_cast<uint32_t>(row_bytes));
  if (temporary == 0) return;
  uint32_t level = image->pixels;
  // The palette is not pixel rows and must stay in front of them.
  if (image->bytes_per_pixel == 1) level += kPaletteBytes;
  const uint32_t levels = image->level_count == 0 ? 1 : image->level_count;
  for (uint32_t n = 0; n < levels; ++n) {
    const uint32_t row = static_cast<uint32_t>(width * pixel_bytes);
    // Swaps pairs from the outside in. With height 5, rows 0 and 4 then 1 and 3 change places, and
    // row 2 stays.
    for (uint64_t i = 0; i < height / 2; ++i) {
      const uint32_t top = level + static_cast<uint32_t>(i * row);
      const uint32_t bottom = level + static_cast<uint32_t>((height - 1 - i) * row);
      vdk::crt::Memcpy(temporary, top, row);
      vdk::crt::Memcpy(top, bottom, row);
      vdk::crt::Memcpy(bottom, temporary, row);
    }
    // Must come before the halving, as it steps over the level just done: an 8 x 4 level of 3-byte
    // pixels takes 96 bytes, so the 4 x 2 level starts at offset 96.
    level += static_cast<uint32_t>(height * row);
    if (width != 1) width /= 2;
    if (height != 1) height /= 2;
  }
  FreeImageBuffer(temporary);
}

}  // namespace

void FlipImageRows(ImagePtr image) {
  vdk::guest::Enter<"FlipImageRows">();
  FlipRows(image, image->bytes_per_pixel);
}

// For a buffer already widened to 4 bytes per pixel while its record still says 3. The record is
// not updated.
void FlipImageRowsExpanded(ImagePtr image) {
  vdk::guest::Enter<"FlipImageRowsExpanded">();
  const uint32_t bytes = image->bytes_per_pixel;
  FlipRows(image, bytes == 3 ? 4 : bytes);
}

// Works in place on level 0 only. A second call restores the order, which the PNG and JPEG writers
// rely on after encoding.
void SwapRedBlue(ImagePtr image) {
  vdk::guest::Enter<"SwapRedBlue">();
  if (image->bytes_per_pixel != 3) return;
  const uint64_t count = uint64_t{image->width} * image->height;
  if (count * 3 > kMaxImageBytes) return;
  const vdk::GuestPtr<vdk::be_u8> pixels(image->pixels);
  for (uint64_t i = 0; i < count; ++i) {
    const uint32_t at = static_cast<uint32_t>(i * 3);
    const uint8_t first = pixels[at];
    pixels[at] = static_cast<uint8_t>(pixels[at + 2]);
    pixels[at + 2] = first;
  }
}

// Adds up all levels, without the palette: 8 x 4 with 3 levels gives 32 + 8 + 2 = 42.
uint32_t CountImagePixels(ImagePtr image) {
  vdk::guest::Enter<"CountImagePixels">();
  uint32_t width = image->width;
  uint32_t height = image->height;
  uint32_t total = width * height;
  for (uint32_t n = 1; n < image->level_count; ++n) {
    if (width != 1) width /= 2;
    if (height != 1) height /= 2;
    total += width * height;
  }
  return total;
}

// Repeated calls keep the module number but switch reporting on again, even after
// SetImageErrorReporting(0).
void RegisterImageErrorModule() {
  vdk::guest::Enter(kRegisterImageModuleB);
  if (*kImageErrorModule == errors::kUnregisteredModule) {
    *kImageErrorModule = errors::kInitErrorRecords();
  }
  *kImageErrorReporting = 0xFF;
}
VDK_GUEST_FUNCTION(kRegisterImageModuleB, RegisterImageErrorModule);

void SetImageErrorReporting(uint8_t on) {
  vdk::guest::Enter<"SetImageErrorReporting">();
  *kImageErrorReporting = on != 0 ? 0xFF : 0;
}

void ReportImageError(uint16_t code, uint32_t path) {
  errors::kRaiseError(kImageErrorThreshold, *kImageErrorModule, 0, code, 0xFFFFFFFFu,
                      *kImageErrorReporting, 0, path);
  errors::kClearError(0);
}

// Returns 0 for a refused size, so callers must test for it before allocating.
uint32_t ImageBufferBytes(uint64_t width, uint64_t height, uint32_t bytes_per_pixel,
                          uint32_t extra) {
  // Each factor is at most 32 bits: the product of two fits, and a third is checked first.
  const uint64_t pixels = width * height;
  if (bytes_per_pixel != 0 && pixels > kMaxImageBytes / bytes_per_pixel) return 0;
  const uint64_t bytes = pixels * bytes_per_pixel + extra;
  // The limit itself is accepted: 4096 x 4096 at 4 bytes with 1024 extra just fits.
  return bytes > kMaxImageBytes ? 0 : static_cast<uint32_t>(bytes);
}

}  // namespace tavo::resource::image
