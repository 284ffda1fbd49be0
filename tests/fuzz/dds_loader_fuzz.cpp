// The DDS loader on any file: the header is refused or described with levels that lie inside the
// file, and every level copies into a heap buffer of exactly its rows (at the tight pitch and at a
// padded one) without touching a byte past it; a pitch or buffer one byte short is refused. Then
// the texture loader on the same file in guest memory, with the guest heaps in checking mode: a
// texture exactly when the header was accepted, with its levels and sizes, and after its release
// no block left behind and no red zone touched (fuzz_heap_checks.h).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <span>

#include <vdk/guest/frame.h>
#include <vdkruntime/graphics/dds.h>
#include <vdkruntime/graphics/resource.h>
#include <vdkruntime/graphics/texture_files.h>
#include <vdkruntime/graphics/textures.h>
#include <vdkruntime/heap/guest_heap.h>

#include "fuzz_guest_world.h"
#include "fuzz_heap_checks.h"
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

// The file through the texture loader, from a copy in the guest heap.
void LoadIntoTexture(std::span<const uint8_t> file, const std::optional<gfx::DdsImage>& image) {
  static tavo::fuzz::GuestFuzzWorld world;
  static tavo::fuzz::HeapChecks heap_checks, physical_checks;
  vdk::heap::GuestHeap& heap = *vdk::heap::ProcessHeap();
  const uint32_t live = heap.Stats().live_blocks;
  const uint32_t size = static_cast<uint32_t>(file.size());
  const uint32_t copy = heap.Allocate(size == 0 ? 1 : size);
  FuzzCheck(copy != 0, "room for the file");
  std::memcpy(vdk::guest::HostOf(copy), file.data(), file.size());
  {
    vdk::guest::StackLocal<vdk::be_u32> out;
    vdk::guest::StackLocal<gfx::SurfaceDescription> desc;
    const uint32_t status = gfx::CreateTextureFromFileInMemory(0, copy, size, out.address());
    const uint32_t texture = *out;
    FuzzCheck((status == 0) == (texture != 0), "a texture exactly on success");
    if (texture != 0) {
      FuzzCheck(image.has_value(), "a texture only from an accepted header");
      FuzzCheck(gfx::GetLevelCount(texture) == image->levels, "the file's levels");
      for (uint32_t k = 0; k < image->levels; ++k) {
        FuzzCheck(gfx::GetLevelDesc(texture, k, desc.address()) == 0, "level described");
        FuzzCheck(desc->width == image->level[k].width && desc->height == image->level[k].height,
                  "level sizes");
      }
      FuzzCheck(gfx::Release(texture) == 0, "released");
    }
  }
  heap.Free(copy);
  heap_checks.AfterRun(heap);
  physical_checks.AfterRun(*vdk::heap::PhysicalHeap());
  FuzzCheck(heap.Stats().live_blocks == live, "nothing left behind");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> file(data, size);
  gfx::DdsError error = gfx::DdsError::kNone;
  const auto image = gfx::ParseDds(file, &error);
  FuzzCheck(image.has_value() == (error == gfx::DdsError::kNone), "error agrees with result");
  LoadIntoTexture(file, image);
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
