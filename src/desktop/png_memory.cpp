// PNG decoding from memory. The simplified reader reports every libpng error through its return
// value and reads only the bytes it is given, so no error jump ever crosses our frames.
#include "desktop/png_memory.h"

#include <png.h>

namespace tavo::desktop {
namespace {

// Owns a png_image between a successful begin and the end of the read.
class PngReader {
 public:
  explicit PngReader(std::span<const uint8_t> bytes) {
    image_.version = PNG_IMAGE_VERSION;
    started_ = !bytes.empty() &&
               png_image_begin_read_from_memory(&image_, bytes.data(), bytes.size()) != 0;
  }
  ~PngReader() { png_image_free(&image_); }
  PngReader(const PngReader&) = delete;
  PngReader& operator=(const PngReader&) = delete;

  bool started() const { return started_; }
  png_image& image() { return image_; }

 private:
  png_image image_{};
  bool started_ = false;
};

}  // namespace

std::optional<RgbaImage> DecodePng(std::span<const uint8_t> bytes, uint32_t max_side) {
  PngReader reader(bytes);
  if (!reader.started()) return std::nullopt;
  png_image& image = reader.image();
  if (image.width == 0 || image.height == 0 || image.width > max_side || image.height > max_side) {
    return std::nullopt;
  }
  image.format = PNG_FORMAT_RGBA;
  RgbaImage result;
  result.width = image.width;
  result.height = image.height;
  result.pixels.resize(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, result.pixels.data(), 0, nullptr) == 0) {
    return std::nullopt;
  }
  return result;
}

}  // namespace tavo::desktop
