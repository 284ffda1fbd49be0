// The table of pixel-format descriptors and the conversions of decoded pixels into surfaces.
#include <vdkruntime/crt/memory_string.h>

#include "render/core/views/view_records.h"
#include "resource/image/image_api.h"

namespace tavo::resource::image {

// Memmove allows the two descriptors to overlap or be the same one.
void CopyPixelFormatDesc(FormatPtr destination, FormatPtr source) {
  vdk::guest::Enter<"CopyPixelFormatDesc">();
  vdk::crt::Memmove(destination.address(), source.address(), sizeof(PixelFormatDesc));
}

void GetPixelFormatDesc(FormatPtr destination, uint16_t id) {
  vdk::guest::Enter<"GetPixelFormatDesc">();
  // An id past the table leaves the destination unchanged. The test is against the capacity, not
  // against the number of registered formats as in GetPixelFormatDescPtr.
  if (id >= kPixelFormatCapacity) return;
  CopyPixelFormatDesc(destination, kPixelFormatTable + id);
}

uint32_t GetDisplayPixelFormat(FormatPtr destination, uint32_t group) {
  vdk::guest::Enter<"GetDisplayPixelFormat">();
  if (group >= render::core::kViewGroupCount) return 0;
  // The group only has to have a view; the descriptor copied below is the same one for every
  // group.
  if (render::core::kRenderViewTable->groups[group].get().address() == 0) return 0;
  GetPixelFormatDesc(destination, *kDisplayFormatId);
  return 1;
}

uint32_t GetPixelFormatDescPtr(uint16_t id) {
  vdk::guest::Enter<"GetPixelFormatDescPtr">();
  // The count hides slots not yet registered, and the capacity keeps the address inside the table
  // whatever the count says. The result is a guest address, 0 for none.
  if (id >= *kPixelFormatCount || id >= kPixelFormatCapacity) return 0;
  return (kPixelFormatTable + id).address();
}

int16_t RegisterPixelFormat(FormatPtr descriptor) {
  vdk::guest::Enter<"RegisterPixelFormat">();
  const uint16_t count = *kPixelFormatCount;
  // A full table returns -1 with the caller's descriptor and the count unchanged.
  if (count >= kPixelFormatCapacity) return -1;
  // The id is set before the copy so that the caller's descriptor and the table entry both carry
  // it. With a count of 5, slot 5 is filled, 5 is returned and the count becomes 6.
  descriptor->id = count;
  CopyPixelFormatDesc(kPixelFormatTable + count, descriptor);
  *kPixelFormatCount = static_cast<uint16_t>(count + 1);
  return static_cast<int16_t>(count);
}

uint32_t FindPixelFormatByMasks(FormatPtr destination, uint32_t red_mask, uint32_t green_mask,
                                uint32_t blue_mask, uint32_t alpha_mask) {
  vdk::guest::Enter<"FindPixelFormatByMasks">();
  const uint32_t count = *kPixelFormatCount;
  for (uint32_t i = 0; i < count && i < kPixelFormatCapacity; ++i) {
    const FormatPtr entry = kPixelFormatTable + i;
    // All four masks must be equal, so an alpha mask of 0 finds only formats without alpha bits.
    // The lowest matching id wins, and without a match the destination is not written.
    if (entry->red.mask == red_mask && entry->green.mask == green_mask &&
        entry->blue.mask == blue_mask && entry->alpha.mask == alpha_mask) {
      CopyPixelFormatDesc(destination, entry);
      return 1;
    }
  }
  return 0;
}

void CopyRgb24Pixels(uint32_t destination, uint32_t source, int32_t width, int32_t height) {
  vdk::guest::Enter<"CopyRgb24Pixels">();
  // The product is taken in 64 bits because 65536 by 65536 would not fit in 32.
  const int64_t count = int64_t{width} * height;
  if (count <= 0) return;
  const vdk::GuestPtr<vdk::be_u8> to(destination);
  const vdk::GuestPtr<vdk::be_u8> from(source);
  for (int64_t i = 0; i < count; ++i) {
    const uint32_t s = static_cast<uint32_t>(i * 3);
    // Pixels grow from 3 to 4 bytes; the fourth byte is not written and keeps what the destination
    // held.
    const uint32_t d = static_cast<uint32_t>(i * 4);
    to[d] = static_cast<uint8_t>(from[s]);
    to[d + 1] = static_cast<uint8_t>(from[s + 1]);
    to[d + 2] = static_cast<uint8_t>(from[s + 2]);
  }
}

void ConvertRgb24ToRgb565(uint32_t destination, uint32_t source, int32_t width, int32_t height) {
  vdk::guest::Enter<"ConvertRgb24ToRgb565">();
  // This test has to come before the casts below, which would turn a negative size into a huge
  // count.
  if (width <= 0 || height <= 0) return;
  const vdk::GuestPtr<vdk::be_u8> from(source);
  const vdk::GuestPtr<vdk::be_u16> to(destination);
  const uint64_t count = uint64_t(width) * uint64_t(height);
  for (uint64_t i = 0; i < count; ++i) {
    const uint32_t s = static_cast<uint32_t>(i * 3);
    const uint32_t b0 = from[s], b1 = from[s + 1], b2 = from[s + 2];
    // The first byte goes to the top five bits whatever colour it holds: bytes 255, 0, 0 give
    // 0xF800.
    to[static_cast<uint32_t>(i)] =
        static_cast<uint16_t>((b0 >> 3) << 11 | (b1 >> 2) << 5 | b2 >> 3);
  }
}

namespace {

// Shifts as the console's shift instructions do for amounts below 64: 32 and above give 0.
uint32_t ShiftLeft(uint32_t value, uint32_t amount) {
  // A C++ shift by 32 or more on a 32-bit value is undefined, hence the explicit test.
  return amount >= 32 ? 0 : value << amount;
}
uint32_t ShiftRight(uint32_t value, uint32_t amount) {
  return amount >= 32 ? 0 : value >> amount;
}

uint32_t MoveChannel(uint32_t value, const PixelChannel& from, const PixelChannel& to) {
  // For a 6-bit field at shift 5 going to 5 bits at shift 5, a full field is 63, widens to 252,
  // narrows to 31 and ends as 0x3E0.
  uint32_t field = ShiftRight(value & from.mask, from.shift);
  field = ShiftLeft(field, 8 - from.bits);  // widened to 8 bits
  field = ShiftRight(field, 8 - to.bits);   // narrowed to the destination's width
  return ShiftLeft(field, to.shift);
}

}  // namespace

void ConvertPixels16(FormatPtr destination_format, FormatPtr source_format, uint32_t pixels,
                     uint32_t byte_count) {
  vdk::guest::Enter<"ConvertPixels16">();
  // Formats are compared by id alone, so both descriptors need their ids set.
  if (destination_format->id == source_format->id) return;
  const PixelFormatDesc& to = *destination_format;
  const PixelFormatDesc& from = *source_format;
  const vdk::GuestPtr<vdk::be_u16> words(pixels);
  // The conversion works in place, since source and destination pixels are both 16 bits wide. An
  // odd last byte is left alone.
  for (uint32_t i = 0; i < byte_count / 2; ++i) {
    const uint32_t v = words[i];
    const uint32_t result = MoveChannel(v, from.red, to.red) |
                            MoveChannel(v, from.green, to.green) |
                            MoveChannel(v, from.blue, to.blue);
    words[i] = static_cast<uint16_t>(result);
  }
}

void FlipRgb24Rows(uint32_t pixels, int32_t width, int32_t height) {
  vdk::guest::Enter<"FlipRgb24Rows">();
  if (width <= 0 || height < 2) return;
  const uint64_t row = uint64_t(width) * 3;
  // The temporary row has a fixed size, so an image with longer rows is left unflipped.
  if (row > kRgb24FlipRowBytes) return;
  vdk::guest::StackFrame frame(kRgb24FlipRowBytes);
  const uint32_t temporary = frame.locals();
  const uint32_t bytes = static_cast<uint32_t>(row);
  // With an odd height the middle row stays put: for 5 rows, 0 swaps with 4 and 1 with 3.
  for (int32_t i = 0; i < height / 2; ++i) {
    const uint32_t top = pixels + static_cast<uint32_t>(i) * bytes;
    const uint32_t bottom = pixels + static_cast<uint32_t>(height - 1 - i) * bytes;
    vdk::crt::Memcpy(temporary, top, bytes);
    vdk::crt::Memcpy(top, bottom, bytes);
    vdk::crt::Memcpy(bottom, temporary, bytes);
  }
}

}  // namespace tavo::resource::image
