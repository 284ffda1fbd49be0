// The pixel converters and rescalers with hostile extents: sizes from the input (negative, zero,
// past the tables' 2048 entries), source pixels from the input in a block that ends where guest
// memory ends (a read past it faults), and a destination block of the checking heap exactly as
// large as a call of those extents may write (red zones catch a write past it). A call the
// tables cannot hold must write nothing.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include <vdk/guest/guest.h>
#include <vdkruntime/heap/process_heap.h>

#include "fuzz_guest_world.h"
#include "fuzz_heap_checks.h"
#include "fuzz_target.h"
#include "render/geometry/geometry_api.h"

namespace {

using tavo::fuzz::FuzzCheck;
namespace geometry = tavo::render::geometry;

// The source's region: its last byte is the last committed one.
constexpr uint32_t kSourceRegion = 0x50000000;
constexpr uint32_t kSourceRegionSize = 0x10000;
constexpr uint32_t kFormat = 0x82650000;  // a 64-byte pixel format descriptor
// Destinations above this many bytes are not tried (the extents stay hostile, the runs quick).
constexpr int64_t kMaxDestination = 1 << 20;

int32_t Extent(const uint8_t* b) {
  // Mostly small; with bit 14 set the other bits as they are (negative, past the tables).
  const uint16_t bits = static_cast<uint16_t>(b[0] << 8 | b[1]);
  if ((bits & 0x4000) != 0) return static_cast<int16_t>(bits & ~0x4000);
  return static_cast<int16_t>(bits) % 40;
}

class PixelWorld {
 public:
  PixelWorld() : guest_(48) {
    FuzzCheck(guest_.memory().Commit(kSourceRegion, kSourceRegionSize), "source region");
  }

  // Input: an operation byte, six extents of two bytes, the descriptor's six channel words
  // (one byte each), then the source pixels.
  void Run(const uint8_t* data, size_t size) {
    constexpr size_t kHead = 1 + 12 + 6;
    if (size < kHead) return;
    const uint8_t op = data[0] % 7;
    int32_t e[6];
    for (int k = 0; k < 6; ++k)
      e[k] = Extent(data + 1 + 2 * k);
    for (uint32_t k = 0; k < 3; ++k) {
      vdk::guest::At<vdk::be_u32>(kFormat + 16 + 12 * k) = data[13 + 2 * k];
      vdk::guest::At<vdk::be_u32>(kFormat + 20 + 12 * k) = data[14 + 2 * k];
    }
    const size_t source_size = std::min<size_t>(size - kHead, kSourceRegionSize);
    const uint32_t source = kSourceRegion + kSourceRegionSize - static_cast<uint32_t>(source_size);
    std::memcpy(vdk::guest::HostOf(source), data + kHead, source_size);

    // A call reads at most a source of sw x sh pixels: keep it inside the input's bytes.
    const int32_t dw = e[0], dh = e[1];
    const int32_t sw = e[2], sh = e[3];
    const int64_t source_pixels = static_cast<int64_t>(std::max(sw, 0)) * std::max(sh, 0);
    const uint32_t unit = op == 0 || op == 5 ? 3 : 2;
    if (op != 1 && op != 2 && op != 3 && source_pixels * unit > static_cast<int64_t>(source_size))
      return;
    vdk::heap::GuestHeap& heap = *vdk::heap::ProcessHeap();
    const int64_t pitch_extra = data[13] & 7;
    switch (op) {
      case 0: {  // bilinear resize: destination dw x dh 16-bit pixels
        const int64_t bytes = Area(dw, dh) * 2;
        if (bytes > kMaxDestination) return;
        const uint32_t out = Allocate(heap, bytes);
        geometry::ResizeRgb24ToRgb565(out, dw, dh, source, sw, sh);
        heap.Free(out);
        break;
      }
      case 1: {  // unpack n pixels (e[2] as the count)
        const int32_t n = sw;
        const int64_t reads = std::max(n, 0) * 2;
        if (reads > static_cast<int64_t>(source_size)) return;
        const uint32_t out = Allocate(heap, (std::max(n, 0) + 1) * 16);
        geometry::UnpackPixels16ToFloat(kFormat, source, out, n, 1.5f);
        heap.Free(out);
        break;
      }
      case 2: {  // pack n entries
        const int32_t n = sw;
        if (std::max(n, 0) * 16 > static_cast<int64_t>(source_size)) return;
        const uint32_t out = Allocate(heap, std::max(n, 0) * 3);
        geometry::PackFloatPixelsToBgr24(source, out, n);
        heap.Free(out);
        break;
      }
      case 3: {  // copy rows of dw pixels
        if (Area(dw, dh) * 2 > static_cast<int64_t>(source_size)) return;
        const int64_t pitch = std::max(dw, 0) + pitch_extra;
        const int64_t bytes = dh > 0 ? ((dh - 1) * pitch + std::max(dw, 0)) * 2 : 0;
        if (bytes > kMaxDestination) return;
        const uint32_t out = Allocate(heap, bytes);
        geometry::CopyPixels16(dw, dh, out, static_cast<int32_t>(pitch), source);
        heap.Free(out);
        break;
      }
      case 4:
      case 5: {  // nearest-neighbour rescales to dw x dh
        const uint32_t out_unit = op == 4 ? 2 : 4;
        const int64_t pitch = std::max(dw, 0) + pitch_extra;
        const bool fits = dw > 0 && dh > 0 && dw <= 2048 && dh <= 2048;
        const int64_t bytes = fits ? ((dh - 1) * pitch + dw) * out_unit : 0;
        if (bytes > kMaxDestination) return;
        const uint32_t out = Allocate(heap, bytes);
        if (op == 4) {
          geometry::RescalePixels16(dw, dh, out, static_cast<int32_t>(pitch), sw, sh, source);
        } else {
          geometry::RescaleRgb24ToRgbx32(dw, dh, out, static_cast<int32_t>(pitch * 4), sw, sh,
                                         source);
        }
        heap.Free(out);
        break;
      }
      case 6: {  // 5-6-5 into the rectangle [x0, x1) x [y0, y1) of a destination
        const int32_t x0 = e[0], y0 = e[1], x1 = e[4], y1 = e[5];
        const bool fits = x0 < x1 && y0 < y1 && x0 >= 0 && y0 >= 0 && x1 <= 2048 && y1 <= 2048;
        const int64_t pitch = (fits ? x1 : 0) + pitch_extra;
        const int64_t bytes = fits ? ((y1 - 1) * pitch + x1) * 4 : 0;
        if (bytes > kMaxDestination) return;
        const uint32_t out = Allocate(heap, bytes);
        geometry::RescaleRgb565ToBgrx32(source, sw, sh, out, x0, y0, x1, y1,
                                        static_cast<int32_t>(pitch * 4));
        heap.Free(out);
        break;
      }
    }
    checks_.AfterRun(heap);
  }

 private:
  static int64_t Area(int32_t w, int32_t h) {
    return static_cast<int64_t>(std::max(w, 0)) * std::max(h, 0);
  }
  // A block of the bytes (at least 1), its red zones catching a write past it.
  static uint32_t Allocate(vdk::heap::GuestHeap& heap, int64_t bytes) {
    const uint32_t block = heap.Allocate(static_cast<uint32_t>(std::max<int64_t>(bytes, 1)));
    FuzzCheck(block != 0, "destination block");
    return block;
  }

  tavo::fuzz::GuestFuzzWorld guest_;  // first: set up before and torn down after the rest
  tavo::fuzz::HeapChecks checks_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static PixelWorld world;
  world.Run(data, size);
  return 0;
}
