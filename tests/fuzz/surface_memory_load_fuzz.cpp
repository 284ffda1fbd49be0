// The surface load from memory on any description of the source and the destination: the input
// chooses the destination texture's format and size (up to 64 x 64), the source's format (some
// unsupported), pitch, rectangle, parent size, filter and colour key, and the rectangle of the
// destination; the rest is the start of the source memory. Rectangles and parent sizes are small
// (coordinates -128 to 127, sizes to 255) so that any source the load may accept lies in the
// committed source region; past it, memory is not committed. Checked: the status is success or
// the refusal; a refused load writes nothing of the destination; a load into a linear 32-bit
// texture writes only its rectangle; no block is written past its end and every block goes back.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdkruntime/graphics/device.h>
#include <vdkruntime/graphics/resource.h>
#include <vdkruntime/graphics/resource_locks.h>
#include <vdkruntime/graphics/surface_loads.h>
#include <vdkruntime/graphics/textures.h>
#include <vdkruntime/heap/process_heap.h>

#include "fuzz_guest_world.h"
#include "fuzz_heap_checks.h"
#include "fuzz_input.h"
#include "fuzz_target.h"

namespace {

namespace gfx = vdk::graphics;
using tavo::fuzz::FuzzCheck;

constexpr uint32_t kInvalidCall = gfx::status::kInvalidCall;
constexpr uint32_t kArgbLinear = 0x18280086;
constexpr uint32_t kXrgbLinear = 0x28280086;
// Formats by the input's choice: 32-bit colour linear and tiled, 16-bit, 8-bit, DXT1 linear and
// tiled, DXT5, and two the loads do not know.
constexpr uint32_t kFormats[] = {kArgbLinear, kXrgbLinear, 0x28280186, 0x28280044, 0x28000002,
                                 0x1A200052,  0x1A200152,  0x1A200054, 0x1A200053, 0};
constexpr uint32_t kFilters[] = {gfx::load_filter::kNone,
                                 gfx::load_filter::kPoint,
                                 gfx::load_filter::kLinear,
                                 gfx::load_filter::kDefault,
                                 4,
                                 0x105};

// The source region: large enough for the biggest source the small rectangles allow (255 rows
// of blocks, padded to whole tiles, of a pitch up to 65,535 bytes), uncommitted after it.
constexpr uint32_t kSourceRegion = 0x34000000;
constexpr uint32_t kSourceRegionBytes = 0x01100000;
constexpr uint32_t kHeaderBytes = 24;

class SurfaceLoadWorld {
 public:
  SurfaceLoadWorld() : guest_(16, 8) {
    FuzzCheck(guest_.memory().Commit(kSourceRegion, kSourceRegionBytes), "the source region");
  }

  void Run(const uint8_t* data, size_t size) {
    vdk::heap::GuestHeap& heap = *vdk::heap::ProcessHeap();
    vdk::heap::GuestHeap& physical = *vdk::heap::PhysicalHeap();
    const uint64_t live = heap.Stats().live_blocks;
    const uint64_t live_physical = physical.Stats().live_blocks;
    tavo::fuzz::FuzzInput in(data, std::min<size_t>(size, kHeaderBytes));
    const uint32_t dest_format = kFormats[in.Byte() % std::size(kFormats)];
    const uint32_t width = 1 + in.Byte() % 64;
    const uint32_t height = 1 + in.Byte() % 64;
    const uint32_t source_format = kFormats[in.Byte() % std::size(kFormats)];
    const uint32_t pitch = in.Byte() << 8 | in.Byte();
    const uint8_t flags = in.Byte();
    const uint32_t filter = kFilters[in.Byte() % std::size(kFilters)];
    const uint32_t key = (flags & 1) != 0 ? in.Word() : 0;
    vdk::guest::StackLocal<gfx::TexelRect> source_rect;
    vdk::guest::StackLocal<gfx::TexelRect> dest_rect;
    for (vdk::guest::StackLocal<gfx::TexelRect>* rect : {&source_rect, &dest_rect}) {
      (*rect)->left = static_cast<int8_t>(in.Byte());
      (*rect)->top = static_cast<int8_t>(in.Byte());
      (*rect)->right = static_cast<int8_t>(in.Byte());
      (*rect)->bottom = static_cast<int8_t>(in.Byte());
    }
    const uint32_t parent_width = (flags & 2) != 0 ? in.Byte() : 0;
    const uint32_t parent_height = (flags & 2) != 0 ? in.Byte() : 0;

    // The source: the input's bytes at the region's start, zeros after what this run wrote.
    const size_t source_bytes = size > kHeaderBytes ? size - kHeaderBytes : 0;
    const size_t planted = std::min<size_t>(source_bytes, kSourceRegionBytes);
    uint8_t* const source = vdk::guest::HostOf(kSourceRegion);
    std::memcpy(source, data + kHeaderBytes, planted);
    if (dirty_ > planted) std::memset(source + planted, 0, dirty_ - planted);
    dirty_ = planted;

    const uint32_t texture = gfx::CreateTexture(width, height, 1, 1, 0, dest_format, 0, 3);
    if (texture != 0) {
      const uint32_t surface = gfx::GetSurfaceLevel(texture, 0);
      FuzzCheck(surface != 0, "a texture's level 0");
      const uint32_t rows = IsBlockFormat(dest_format) ? (height + 3) / 4 : height;
      const std::vector<uint8_t> before = Bytes(surface, rows);
      const uint32_t status = gfx::LoadSurfaceFromMemory(
          surface, 0, (flags & 4) != 0 ? dest_rect.address() : 0, kSourceRegion, source_format,
          pitch, 0, source_rect.address(), 0, parent_width, parent_height, filter, key);
      tavo::fuzz::HeapChecks::AfterStep(heap);
      tavo::fuzz::HeapChecks::AfterStep(physical);
      FuzzCheck(status == 0 || status == kInvalidCall, "success or the refusal");
      const std::vector<uint8_t> after = Bytes(surface, rows);
      if (status != 0) FuzzCheck(after == before, "a refused load writes nothing");
      if (status == 0 && (dest_format == kArgbLinear || dest_format == kXrgbLinear))
        CheckOutsideKept(before, after, (flags & 4) != 0 ? &*dest_rect : nullptr, width, height);
      gfx::Release(surface);
      FuzzCheck(gfx::Release(texture) == 0, "the texture is released");
    }
    FuzzCheck(heap.Stats().live_blocks == live && physical.Stats().live_blocks == live_physical,
              "every block of the run goes back");
    checks_.AfterRun(heap);
    physical_checks_.AfterRun(physical);
  }

 private:
  static bool IsBlockFormat(uint32_t format) { return (format & 0xFFFFFF00) == 0x1A200000; }

  // The destination's rows of blocks through its lock (pitch and bits).
  std::vector<uint8_t> Bytes(uint32_t surface, uint32_t rows) {
    vdk::guest::StackLocal<gfx::LockedRect> locked;
    FuzzCheck(gfx::LockSurfaceRect(surface, locked.address(), 0, 0) == 0, "the level locks");
    const uint32_t pitch = static_cast<uint32_t>(int32_t{locked->pitch});
    const uint32_t bits = locked->bits;
    gfx::UnlockSurfaceRect(surface);
    pitch_ = pitch;
    const uint32_t bytes = pitch * rows;
    std::vector<uint8_t> copy(bytes);
    std::memcpy(copy.data(), vdk::guest::HostOf(bits), bytes);
    return copy;
  }

  // A linear 32-bit destination: every texel outside the rectangle (the whole surface without
  // one) keeps its value.
  void CheckOutsideKept(const std::vector<uint8_t>& before, const std::vector<uint8_t>& after,
                        const gfx::TexelRect* rect, uint32_t width, uint32_t height) const {
    const int32_t left = rect != nullptr ? int32_t{rect->left} : 0;
    const int32_t top = rect != nullptr ? int32_t{rect->top} : 0;
    const int32_t right = rect != nullptr ? int32_t{rect->right} : static_cast<int32_t>(width);
    const int32_t bottom = rect != nullptr ? int32_t{rect->bottom} : static_cast<int32_t>(height);
    for (uint32_t y = 0; y < height; ++y) {
      for (uint32_t x = 0; x < width; ++x) {
        const bool inside = static_cast<int32_t>(x) >= left && static_cast<int32_t>(x) < right &&
                            static_cast<int32_t>(y) >= top && static_cast<int32_t>(y) < bottom;
        if (inside) continue;
        const size_t at = size_t{y} * pitch_ + 4 * size_t{x};
        FuzzCheck(std::memcmp(before.data() + at, after.data() + at, 4) == 0,
                  "a texel outside the rectangle changed");
      }
    }
  }

  tavo::fuzz::GuestFuzzWorld guest_;  // first: set up before and torn down after the rest
  tavo::fuzz::HeapChecks checks_;
  tavo::fuzz::HeapChecks physical_checks_;
  size_t dirty_ = 0;
  uint32_t pitch_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static SurfaceLoadWorld world;
  world.Run(data, size);
  return 0;
}
