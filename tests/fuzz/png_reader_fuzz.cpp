// The PNG reader on any file image in memory, whole and header only: it ends, gives a record
// whose buffer holds width x height pixels of 1 to 4 bytes (3 and 4 with their formats), and
// frees everything it took but the pixel buffer, with the guest heap in checking mode.
#include <cstddef>
#include <cstdint>

#include "image_fuzz_world.h"

namespace image = tavo::resource::image;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static tavo::fuzz::ImageWorld world;
  using tavo::fuzz::FuzzCheck;
  const uint32_t input = world.InGuest(data, size);
  const image::ImagePtr record = world.Record();
  image::ReadPngInfo(input, 0, record, static_cast<uint32_t>(size));
  FuzzCheck(record->pixels == 0, "the header form allocates no pixels");
  image::ReadPngFile(input, 0, record, static_cast<uint32_t>(size));
  if (record->pixels != 0) {
    const uint32_t bpp = record->bytes_per_pixel;
    FuzzCheck(bpp >= 1 && bpp <= 4, "1 to 4 bytes per pixel");
    FuzzCheck(record->format == (bpp == 3 ? 888u : bpp == 4 ? 8888u : 0u), "format by channels");
    FuzzCheck(uint64_t{record->width} * record->height * bpp <= image::kMaxImageBytes,
              "a buffer within the bound");
    FuzzCheck(vdk::heap::ProcessHeap()->Stats().live_blocks == (input != 0 ? 2u : 1u),
              "only the pixel buffer stays");
    image::FreeImage(record);
  }
  if (input != 0) vdk::heap::ProcessHeap()->Free(input);
  world.CheckAfterRun();
  return 0;
}
