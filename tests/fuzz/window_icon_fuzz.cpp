// The window icon file: the icon directory, each image (PNG or bitmap with its mask) and PNG data
// on its own. Whatever decodes has the pixels its sides call for, within the side bound.
#include <span>

#include "desktop/ico_reader.h"
#include "desktop/png_memory.h"
#include "fuzz_target.h"

namespace {

using tavo::desktop::IcoError;
using tavo::desktop::RgbaImage;
using tavo::fuzz::FuzzCheck;

// Entries decoded one by one, so that a file of many large entries stays quick.
constexpr size_t kEntriesDecoded = 8;

void CheckImage(const RgbaImage& image) {
  FuzzCheck(image.width >= 1 && image.height >= 1, "a decoded image has pixels");
  FuzzCheck(
      image.width <= tavo::desktop::kMaxIconSide && image.height <= tavo::desktop::kMaxIconSide,
      "side bound");
  FuzzCheck(image.pixels.size() == size_t{image.width} * image.height * 4, "RGBA pixels");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tavo::desktop;
  const std::span<const uint8_t> file(data, size);

  const IcoDirectory directory = ReadIcoDirectory(file);
  FuzzCheck(directory.error == IcoError::kNone || directory.entries.empty(), "no entries on error");
  for (size_t i = 0; i < directory.entries.size() && i < kEntriesDecoded; ++i) {
    const IcoEntry& entry = directory.entries[i];
    FuzzCheck(uint64_t{entry.offset} + entry.size <= size, "an entry's data lies in the file");
    const IcoImage image = DecodeIcoEntry(file, entry);
    if (image.error == IcoError::kNone) CheckImage(image.image);
  }
  if (directory.entries.size() <= kEntriesDecoded) {
    const IcoImage largest = ReadLargestIcoImage(file);
    if (largest.error == IcoError::kNone) CheckImage(largest.image);
  }
  if (const auto png = DecodePng(file, kMaxIconSide)) CheckImage(*png);
  return 0;
}
