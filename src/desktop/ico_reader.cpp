// Icon file directory and image decoding. Multi-byte fields are little-endian.
#include "desktop/ico_reader.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

#include "desktop/png_memory.h"

namespace tavo::desktop {
namespace {

constexpr size_t kHeaderSize = 6;
constexpr size_t kEntrySize = 16;
constexpr uint16_t kTypeIcon = 1;
constexpr size_t kInfoHeaderSize = 40;  // BITMAPINFOHEADER; later versions only add fields
constexpr uint32_t kCompressionNone = 0;
constexpr std::array<uint8_t, 8> kPngSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// Callers check that the bytes exist.
uint16_t U16(std::span<const uint8_t> bytes, size_t at) {
  return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
}
uint32_t U32(std::span<const uint8_t> bytes, size_t at) {
  // Each byte is widened before its shift; as a plain int, a top byte of 0x80 or more would be
  // shifted into the sign bit.
  return static_cast<uint32_t>(bytes[at]) | static_cast<uint32_t>(bytes[at + 1]) << 8 |
         static_cast<uint32_t>(bytes[at + 2]) << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}
int32_t I32(std::span<const uint8_t> bytes, size_t at) {
  return static_cast<int32_t>(U32(bytes, at));
}

IcoImage Failure(IcoError error) {
  return IcoImage{error, {}};
}

// The size test comes first because std::equal reads the full signature length from data.
bool IsPng(std::span<const uint8_t> data) {
  return data.size() >= kPngSignature.size() &&
         std::equal(kPngSignature.begin(), kPngSignature.end(), data.begin());
}

IcoImage DecodePngEntry(std::span<const uint8_t> data, const IcoEntry& entry) {
  std::optional<RgbaImage> image = DecodePng(data, kMaxIconSide);
  if (!image) return Failure(IcoError::kBadImage);
  // A directory side is one byte, so 256 stands for 256 or more: a 512-pixel PNG passes under 256,
  // while an entry of 48 accepts only 48.
  const auto side_matches = [](uint32_t directory, uint32_t actual) {
    return directory == 256 ? actual >= 256 : actual == directory;
  };
  if (!side_matches(entry.width, image->width) || !side_matches(entry.height, image->height)) {
    return Failure(IcoError::kSizeMismatch);
  }
  return IcoImage{IcoError::kNone, std::move(*image)};
}

// Bytes of one bitmap row: rows are padded to whole 32-bit words.
uint64_t RowBytes(uint64_t width, uint64_t bits_per_pixel) {
  // A 33-pixel mask row needs 33 bits, which round up to two words: (33 + 31) / 32 * 4 = 8 bytes.
  return (width * bits_per_pixel + 31) / 32 * 4;
}

// A device-independent bitmap as icons store it: the info header, the palette, the colour rows
// and then the 1-bit mask rows (1 = transparent), both bottom-up; the header's height counts the
// two parts together.
IcoImage DecodeBitmapEntry(std::span<const uint8_t> data, const IcoEntry& entry) {
  // The fixed fields below are read without bounds checks of their own, so the whole header must
  // be present first.
  if (data.size() < kInfoHeaderSize) return Failure(IcoError::kTruncated);
  const uint32_t header_size = U32(data, 0);
  const int32_t width = I32(data, 4);
  const int32_t height = I32(data, 8);
  const uint16_t planes = U16(data, 12);
  const uint16_t bits = U16(data, 14);
  const uint32_t compression = U32(data, 16);
  const uint32_t colours_used = U32(data, 32);
  if (header_size < kInfoHeaderSize) return Failure(IcoError::kBadImage);
  // A 32x32 entry needs a header height of 64. Negative heights (top-down bitmaps) fail here too,
  // and past this point the directory's sides are used for all sizes.
  if (width != static_cast<int64_t>(entry.width) ||
      height != 2 * static_cast<int64_t>(entry.height)) {
    return Failure(IcoError::kSizeMismatch);
  }
  if (planes != 1 || compression != kCompressionNone) return Failure(IcoError::kBadImage);
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) {
    return Failure(IcoError::kBadImage);
  }

  uint64_t palette_size = 0;
  if (bits <= 8) {
    const uint64_t most = uint64_t{1} << bits;
    // A count of zero means the full palette, 16 colours at 4 bits.
    palette_size = colours_used == 0 ? most : colours_used;
    if (palette_size > most) return Failure(IcoError::kBadImage);
  }
  const uint32_t w = entry.width;
  const uint32_t h = entry.height;
  const uint64_t colour_row = RowBytes(w, bits);
  const uint64_t mask_row = RowBytes(w, 1);
  const uint64_t palette_at = header_size;
  const uint64_t colours_at = palette_at + palette_size * 4;
  const uint64_t mask_at = colours_at + colour_row * h;
  // This one check covers palette, colours and mask, so the loops below index data freely. The
  // sums are 64-bit because header_size comes from the file and could wrap 32 bits. For 32x32 at 4
  // bits: the palette is at 40, colours at 104, the mask at 616, and the end at 744.
  if (mask_at + mask_row * h > data.size()) return Failure(IcoError::kTruncated);

  RgbaImage image{w, h, std::vector<uint8_t>(size_t{w} * h * 4)};
  bool any_alpha = false;
  for (uint32_t y = 0; y < h; ++y) {
    // Output runs top-down, so y = 0 reads the last stored row.
    const size_t row = colours_at + colour_row * (h - 1 - y);
    uint8_t* out = image.pixels.data() + size_t{y} * w * 4;
    for (uint32_t x = 0; x < w; ++x, out += 4) {
      if (bits >= 24) {
        const size_t at = row + size_t{x} * (bits / 8);
        // Pixels are stored blue first; the output wants red first.
        out[0] = data[at + 2];
        out[1] = data[at + 1];
        out[2] = data[at];
        out[3] = bits == 32 ? data[at + 3] : 0xFF;
        any_alpha = any_alpha || (bits == 32 && out[3] != 0);
        continue;
      }
      const size_t bit = size_t{x} * bits;
      // The leftmost pixel sits in the highest bits. At 4 bits, x = 2 starts at bit 8 and gives
      // byte 1 with shift 4 (high half); x = 3 gives shift 0 (low half).
      const unsigned shift = 8 - bits - bit % 8;
      const unsigned index = (data[row + bit / 8] >> shift) & ((1u << bits) - 1);
      // A palette may be shorter than the bit depth allows: with 10 colours at 4 bits, index 12
      // would otherwise take colour-row bytes as a colour.
      if (index >= palette_size) return Failure(IcoError::kBadImage);
      const size_t colour = palette_at + size_t{index} * 4;
      out[0] = data[colour + 2];
      out[1] = data[colour + 1];
      out[2] = data[colour];
      out[3] = 0xFF;
    }
  }
  // 32-bit images carry their own alpha; older ones (and 32-bit ones whose alpha is all zero)
  // take it from the mask.
  if (bits == 32 && any_alpha) return IcoImage{IcoError::kNone, std::move(image)};
  // Only the alpha byte is rewritten; the colours from the first pass stay.
  for (uint32_t y = 0; y < h; ++y) {
    const size_t row = mask_at + mask_row * (h - 1 - y);
    for (uint32_t x = 0; x < w; ++x) {
      // For x = 10 this tests byte 1, bit 5, counting from the lowest.
      const bool transparent = ((data[row + x / 8] >> (7 - x % 8)) & 1) != 0;
      image.pixels[(size_t{y} * w + x) * 4 + 3] = transparent ? 0 : 0xFF;
    }
  }
  return IcoImage{IcoError::kNone, std::move(image)};
}

}  // namespace

// Gives either every entry or an error with no entries: one bad entry rejects the whole file.
// Success means at least one entry, which ReadLargestIcoImage relies on.
IcoDirectory ReadIcoDirectory(std::span<const uint8_t> file) {
  IcoDirectory directory;
  if (file.size() < kHeaderSize) {
    directory.error = IcoError::kTruncated;
    return directory;
  }
  const uint16_t count = U16(file, 4);
  if (U16(file, 0) != 0 || U16(file, 2) != kTypeIcon || count == 0) {
    directory.error = IcoError::kNotAnIcon;
    return directory;
  }
  // Three entries end at 6 + 16 * 3 = 54, the lowest offset an image may then have.
  const size_t end_of_directory = kHeaderSize + kEntrySize * count;
  if (file.size() < end_of_directory) {
    directory.error = IcoError::kTruncated;
    return directory;
  }
  for (size_t i = 0; i < count; ++i) {
    const size_t at = kHeaderSize + kEntrySize * i;
    // A side byte of 0 means 256, which does not fit in a byte.
    const IcoEntry entry{file[at] == 0 ? 256u : file[at], file[at + 1] == 0 ? 256u : file[at + 1],
                         U16(file, at + 6), U32(file, at + 12), U32(file, at + 8)};
    if (entry.size == 0 || entry.offset < end_of_directory) {
      directory.error = IcoError::kBadImage;
      directory.entries.clear();
      return directory;
    }
    // Added in 64 bits, since two large 32-bit fields could wrap and pass the test.
    if (uint64_t{entry.offset} + entry.size > file.size()) {
      directory.error = IcoError::kTruncated;
      directory.entries.clear();
      return directory;
    }
    directory.entries.push_back(entry);
  }
  return directory;
}

IcoImage DecodeIcoEntry(std::span<const uint8_t> file, const IcoEntry& entry) {
  // The entry arrives separately from the file, so its range is checked against this file before
  // subspan, which requires it to fit.
  if (uint64_t{entry.offset} + entry.size > file.size()) return Failure(IcoError::kTruncated);
  const std::span<const uint8_t> data = file.subspan(entry.offset, entry.size);
  // The data's own signature picks the decoder; whatever is not PNG is read as a bitmap.
  return IsPng(data) ? DecodePngEntry(data, entry) : DecodeBitmapEntry(data, entry);
}

IcoImage ReadLargestIcoImage(std::span<const uint8_t> file) {
  const IcoDirectory directory = ReadIcoDirectory(file);
  if (directory.error != IcoError::kNone) return Failure(directory.error);
  // Area decides first, then bit depth: 48x48 at 8 bits beats 32x32 at 32 bits, while of two 48x48
  // entries the deeper one wins.
  const auto smaller = [](const IcoEntry& a, const IcoEntry& b) {
    const uint64_t area_a = uint64_t{a.width} * a.height;
    const uint64_t area_b = uint64_t{b.width} * b.height;
    return area_a != area_b ? area_a < area_b : a.bit_count < b.bit_count;
  };
  // max_element keeps the first of equal elements.
  const auto largest =
      std::max_element(directory.entries.begin(), directory.entries.end(), smaller);
  // Only the chosen entry is decoded; if that fails, its error is returned and no smaller image is
  // tried.
  return DecodeIcoEntry(file, *largest);
}

}  // namespace tavo::desktop
