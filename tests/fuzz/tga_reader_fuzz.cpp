// The TGA reader on any file image in memory, whole, header only and with the rows turned, with
// and without the 24-bit expansion option: it ends, gives a record whose buffer holds what its
// fields say, and frees everything it took but the pixel buffer, with the guest heap in checking
// mode.
#include <cstddef>
#include <cstdint>

#include <vdk/guest/strings.h>

#include "image_fuzz_world.h"

namespace image = tavo::resource::image;

namespace {

constexpr uint32_t kCommandLine = 0x82CA7780;
uint32_t LaunchCommandLine() {
  return kCommandLine;
}

// The buffer of a record the reader filled: the bytes its pixels take.
uint64_t BufferBytes(image::ImagePtr record, bool expanded) {
  const uint64_t pixels = uint64_t{record->width} * record->height;
  const uint32_t bpp = record->bytes_per_pixel;
  if (bpp == 1) return pixels + image::kPaletteBytes;
  return pixels * (bpp == 3 && expanded ? 4 : bpp);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static tavo::fuzz::ImageWorld world;
  static const bool ready = [] {
    vdk::runtime::WriteFunctionTable(vdk::guest::Base(), 0x828067B8,
                                     vdk::guest::HostFunction<&LaunchCommandLine>());
    vdk::guest::WriteString(0x8201666C, "-expandtga", 16);
    return true;
  }();
  (void)ready;
  using tavo::fuzz::FuzzCheck;
  // The first byte chooses the option; the rest is the file.
  const bool option = size > 0 && (data[0] & 1) != 0;
  vdk::guest::WriteString(kCommandLine, option ? "game -expandtga" : "game", 32);
  if (size > 0) ++data, --size;
  // Only true-colour 24-bit images are widened to 4-byte pixels.
  const bool expanded = option && size >= 18 && data[2] == 2 && data[16] == 24;
  const uint32_t input = world.InGuest(data, size);
  const uint32_t length = static_cast<uint32_t>(size);
  const image::ImagePtr record = world.Record();
  image::ReadTgaInfo(input, 0, record, length);
  FuzzCheck(record->pixels == 0, "the header form allocates no pixels");
  for (int pass = 0; pass < 2; ++pass) {
    if (pass == 0) {
      image::ReadTgaFile(input, 0, record, length);
    } else {
      image::LoadTgaFile(input, 0, record, length);
    }
    if (record->pixels == 0) continue;
    const uint32_t bpp = record->bytes_per_pixel;
    FuzzCheck(bpp == 1 || bpp == 2 || bpp == 3 || bpp == 4, "1 to 4 bytes per pixel");
    const uint64_t bytes = BufferBytes(record, expanded);
    FuzzCheck(bytes != 0 && bytes <= image::kMaxImageBytes, "a buffer within the bound");
    FuzzCheck(vdk::heap::ProcessHeap()->Size(record->pixels) >= bytes,
              "the buffer holds the image its record describes");
    FuzzCheck(vdk::heap::ProcessHeap()->Stats().live_blocks == (input != 0 ? 2u : 1u),
              "only the pixel buffer stays");
    image::FreeImage(record);
  }
  if (input != 0) vdk::heap::ProcessHeap()->Free(input);
  world.CheckAfterRun();
  return 0;
}
