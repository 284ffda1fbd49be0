// The DDS loader on any file: the header is refused or described with levels that lie inside the
// file, and every level copies into a heap buffer of exactly its rows (at the tight pitch and at a
// padded one) without touching a byte past it; a pitch or buffer one byte short is refused.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include <vdkruntime/graphics/dds.h>

#include "fuzz_target.h"

namespace {

namespace gfx = vdk::graphics;
using tavo::fuzz::FuzzCheck;

// A heap block of exactly size bytes (ASan sees the first byte past it).
bool CopyInto(const gfx::DdsImage& image, uint32_t level, std::span<const uint8_t> file,
              uint32_t pitch, size_t size) {
  const std::unique_ptr<uint8_t[]> block(new uint8_t[size == 0 ? 1 : size]);
  return gfx::CopyDdsLevel(image, level, file, std::span<uint8_t>(block.get(), size), pitch);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> file(data, size);
  gfx::DdsError error = gfx::DdsError::kNone;
  const auto image = gfx::ParseDds(file, &error);
  FuzzCheck(image.has_value() == (error == gfx::DdsError::kNone), "error agrees with result");
  if (!image) return 0;

  FuzzCheck(image->levels >= 1 && image->levels <= gfx::kMaxLevels, "level count bounded");
  FuzzCheck(image->width >= 1 && image->width <= gfx::kMaxTextureSize, "width bounded");
  FuzzCheck(image->height >= 1 && image->height <= gfx::kMaxTextureSize, "height bounded");
  uint64_t end = gfx::kDdsHeaderBytes;
  for (uint32_t k = 0; k < image->levels; ++k) {
    const gfx::DdsLevel& level = image->level[k];
    FuzzCheck(level.offset == end, "levels follow each other");
    FuzzCheck(uint64_t{level.row_bytes} * level.rows == level.size, "level size is its rows");
    end += level.size;
    FuzzCheck(end <= size, "level inside the file");

    const size_t tight = size_t{level.row_bytes} * level.rows;
    FuzzCheck(CopyInto(*image, k, file, level.row_bytes, tight), "tight copy accepted");
    FuzzCheck(!CopyInto(*image, k, file, level.row_bytes, tight - 1), "short buffer refused");
    FuzzCheck(!CopyInto(*image, k, file, level.row_bytes - 1, tight), "short pitch refused");
    // A padded pitch: the last row needs only its own bytes.
    const uint32_t padded = level.row_bytes + 64;
    const size_t padded_size = size_t{padded} * (level.rows - 1) + level.row_bytes;
    FuzzCheck(CopyInto(*image, k, file, padded, padded_size), "padded copy accepted");
  }
  FuzzCheck(!CopyInto(*image, image->levels, file, image->level[0].row_bytes, 16),
            "missing level refused");
  return 0;
}
