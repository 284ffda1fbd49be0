// Icon files (.ico): the directory of images and the decoding of one image, PNG-compressed or a
// device-independent bitmap with its transparency mask. Every offset and size in the file is
// checked against the bytes that are really there before it is used.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "desktop/rgba_image.h"

namespace tavo::desktop {

enum class IcoError {
  kNone,
  kTruncated,     // the file, or an image inside it, ends before its data does
  kNotAnIcon,     // wrong header, a cursor file, or no images
  kSizeMismatch,  // an image's own size differs from what the directory says
  kBadImage,      // corrupt or unsupported data: compressed bitmaps, a bad palette index, a PNG
                  // stream that ends early or has a side above kMaxIconSide
};

// Largest side of a PNG image decoded: bounds the memory one image can claim.
inline constexpr uint32_t kMaxIconSide = 1024;

struct IcoEntry {
  uint32_t width;   // the directory's byte, 0 read as 256
  uint32_t height;  // likewise
  uint16_t bit_count;
  uint32_t offset;  // of the image data from the start of the file
  uint32_t size;    // bytes of image data
};

struct IcoDirectory {
  IcoError error = IcoError::kNone;
  std::vector<IcoEntry> entries;  // in file order; empty on error
};

// Reads the header and the directory; every entry's data must lie inside the file, after the
// directory.
IcoDirectory ReadIcoDirectory(std::span<const uint8_t> file);

struct IcoImage {
  IcoError error = IcoError::kNone;
  RgbaImage image;  // empty on error
};

// Decodes one entry of a directory read from the same bytes. A PNG must have the directory's
// size (a directory side of 256 stands for 256 or more); a bitmap must have exactly that size,
// with its colour rows and mask rows inside the entry's data.
IcoImage DecodeIcoEntry(std::span<const uint8_t> file, const IcoEntry& entry);

// The largest image of the file (by area, then colour depth; the first on a tie), decoded.
IcoImage ReadLargestIcoImage(std::span<const uint8_t> file);

}  // namespace tavo::desktop
