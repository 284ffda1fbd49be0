// The BMP reader on any file image, from memory (whole, header only, rows turned) and as a file
// through the archive file stream: it ends, gives a record whose buffer holds what its fields
// say, and frees everything it took but the pixel buffer, with the guest heap in checking mode.
#include <cstddef>
#include <cstdint>

#include "image_fuzz_world.h"

namespace image = tavo::resource::image;

namespace {

void CheckImage(image::ImagePtr record, uint32_t input) {
  using tavo::fuzz::FuzzCheck;
  const uint32_t bpp = record->bytes_per_pixel;
  FuzzCheck(bpp == 1 || bpp == 3, "8 or 24 bits");
  FuzzCheck(record->format == (bpp == 1 ? 8u : 888u), "format by depth");
  const uint64_t bytes = uint64_t{record->width} * record->height * bpp + (bpp == 1 ? 1024 : 0);
  FuzzCheck(bytes <= image::kMaxImageBytes, "a buffer within the bound");
  FuzzCheck(vdk::heap::ProcessHeap()->Size(record->pixels) >= bytes,
            "the buffer holds the image its record describes");
  FuzzCheck(vdk::heap::ProcessHeap()->Stats().live_blocks == (input != 0 ? 2u : 1u),
            "only the pixel buffer stays");
  image::FreeImage(record);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static tavo::fuzz::ImageWorld world;
  const uint32_t input = world.InGuest(data, size);
  const uint32_t length = static_cast<uint32_t>(size);
  const image::ImagePtr record = world.Record();
  image::ReadBmpInfo(input, 0, record, length);
  tavo::fuzz::FuzzCheck(record->pixels == 0, "the header form allocates no pixels");
  image::ReadBmpFile(input, 0, record, length);
  if (record->pixels != 0) CheckImage(record, input);
  image::LoadBmpFile(input, 0, record, length);
  if (record->pixels != 0) CheckImage(record, input);
  world.AsFile("f.bmp", data, size);
  image::ReadPackedBmpFile(0, world.Text(0, "z:"), world.Text(1, "f.bmp"), record);
  if (record->pixels != 0) CheckImage(record, input);
  if (input != 0) vdk::heap::ProcessHeap()->Free(input);
  world.CheckAfterRun();
  return 0;
}
