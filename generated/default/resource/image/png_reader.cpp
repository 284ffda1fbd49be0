// The PNG reader: libpng reads through the image stream (PngReadFromStream) and decodes to 8-bit
// samples, grey and palette files expanded only as far as libpng's expand transform goes; 3-byte
// pixels end blue, green, red, 4-byte pixels stay red, green, blue, alpha. A libpng error (damaged
// or truncated data) ends the read with the libpng objects destroyed, the pixel buffer freed and
// the record cleared.
#include <vector>

#include <png.h>

#include <vdk/guest/frame.h>

#include "resource/image/image_codecs_internal.h"

namespace tavo::resource::image {

namespace {

constexpr uint32_t kSignatureBytes = 8;

// The read and info objects of one read.
class PngReadObjects {
 public:
  PngReadObjects() {
    png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
    if (png_ != nullptr) info_ = png_create_info_struct(png_);
  }
  ~PngReadObjects() {
    if (png_ != nullptr)
      png_destroy_read_struct(&png_, info_ != nullptr ? &info_ : nullptr, nullptr);
  }
  PngReadObjects(const PngReadObjects&) = delete;
  PngReadObjects& operator=(const PngReadObjects&) = delete;

  bool ok() const { return png_ != nullptr && info_ != nullptr; }
  png_structp png() const { return png_; }
  png_infop info() const { return info_; }

 private:
  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
};

uint32_t FormatOfChannels(uint32_t channels) {
  if (channels == 3) return kFormat888;
  if (channels == 4) return kFormat8888;
  return kFormatNone;
}

void StoreLayout(ImagePtr image, uint32_t channels, png_uint_32 width, png_uint_32 height) {
  image->bytes_per_pixel = static_cast<uint8_t>(channels);
  image->width = width;
  image->height = height;
  image->format = FormatOfChannels(channels);
}

// Reads the header and requests the transforms; the final width, height and channel count.
struct PngLayout {
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  uint32_t channels = 0;
};
PngLayout ReadLayout(png_structp png, png_infop info) {
  png_set_sig_bytes(png, kSignatureBytes);
  png_read_info(png, info);
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  int bit_depth = 0;
  int colour_type = 0;
  png_get_IHDR(png, info, &width, &height, &bit_depth, &colour_type, nullptr, nullptr, nullptr);
  if (bit_depth == 16) png_set_strip_16(png);
  if (colour_type == PNG_COLOR_TYPE_PALETTE || bit_depth < 8 ||
      png_get_valid(png, info, PNG_INFO_tRNS) != 0) {
    png_set_expand(png);
  }
  double file_gamma = 0.0;
  if (png_get_gAMA(png, info, &file_gamma) != 0) {
    png_set_gamma(png, static_cast<double>(*kPngScreenGamma), file_gamma);
  }
  png_read_update_info(png, info);
  PngLayout layout;
  png_get_IHDR(png, info, &layout.width, &layout.height, &bit_depth, &colour_type, nullptr, nullptr,
               nullptr);
  layout.channels = png_get_channels(png, info);
  return layout;
}

// Decodes into a new pixel buffer and fills the record; the buffer goes back when libpng fails.
void DecodePixels(png_structp png, png_infop info, ImagePtr image, const PngLayout& layout) {
  const size_t row_bytes = png_get_rowbytes(png, info);
  // Every sample is 8 bits now: rows are packed pixels, as the record says.
  if (row_bytes != static_cast<size_t>(layout.width) * layout.channels) return;
  const uint32_t bytes = ImageBufferBytes(layout.width, layout.height, layout.channels);
  if (bytes == 0) return;
  const uint32_t pixels = AllocImageBuffer(bytes);
  if (pixels == 0) return;
  try {
    std::vector<png_bytep> rows(layout.height);
    for (uint32_t i = 0; i < layout.height; ++i)
      rows[i] = PixelRow(pixels, static_cast<uint32_t>(row_bytes), i);
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
  } catch (const PngFailure&) {
    FreeImageBuffer(pixels);
    throw;
  }
  StoreLayout(image, layout.channels, layout.width, layout.height);
  image->pixels = pixels;
  SwapRedBlue(image);
}

void Decode(StreamPtr stream, ImagePtr image, ReadDepth depth) {
  const PngReadObjects objects;
  if (!objects.ok()) return;
  try {
    png_set_read_fn(objects.png(), IoPointer(stream.address()), PngReadFromStream);
    const vdk::guest::StackLocal<vdk::be_u8[kSignatureBytes]> signature;
    ImageStreamRead(signature.address(), kSignatureBytes, 1, stream);
    if (png_sig_cmp(vdk::guest::HostOf(signature.address()), 0, kSignatureBytes) != 0) return;
    const PngLayout layout = ReadLayout(objects.png(), objects.info());
    if (depth == ReadDepth::kHeader) {
      StoreLayout(image, layout.channels, layout.width, layout.height);
      return;
    }
    DecodePixels(objects.png(), objects.info(), image, layout);
  } catch (const PngFailure&) {
    // Damaged data: the record stays as cleared.
  }
}

void ReadPng(uint32_t folder_or_data, uint32_t name, uint32_t length, ImagePtr image,
             ReadDepth depth) {
  const vdk::guest::StackLocal<ImageStream> stream;
  const vdk::guest::StackLocal<vdk::be_u8[kImagePathCapacity]> path;
  OpenImageSource(stream.ptr(), folder_or_data, name, length, path.address());
  ClearImageFields(image);
  if (stream->handle == 0) return;
  Decode(stream.ptr(), image, depth);
  ImageStreamClose(stream.ptr());
}

using PngForms = ReaderForms<ReadPng, "ReadPngFile", "ReadPngInfo", "LoadPngFile", "ReadPngFileAt",
                             "ReadPngInfoAt", "LoadPngFileAt">;

}  // namespace

void ReadPngFile(uint32_t folder_or_data, uint32_t name, ImagePtr image, uint32_t data_length) {
  PngForms::ReadFile(folder_or_data, name, image, data_length);
}

void ReadPngInfo(uint32_t folder_or_data, uint32_t name, ImagePtr image, uint32_t data_length) {
  PngForms::ReadInfo(folder_or_data, name, image, data_length);
}

void LoadPngFile(uint32_t folder_or_data, uint32_t name, ImagePtr image, uint32_t data_length) {
  PngForms::LoadFile(folder_or_data, name, image, data_length);
}

void ReadPngFileAt(uint32_t ignored, uint32_t folder_or_data, uint32_t name, ImagePtr image) {
  PngForms::ReadFileAt(ignored, folder_or_data, name, image);
}

void ReadPngInfoAt(uint32_t ignored, uint32_t folder_or_data, uint32_t name, ImagePtr image) {
  PngForms::ReadInfoAt(ignored, folder_or_data, name, image);
}

void LoadPngFileAt(uint32_t ignored, uint32_t folder_or_data, uint32_t name, ImagePtr image) {
  PngForms::LoadFileAt(ignored, folder_or_data, name, image);
}

namespace {

// The front end's second decoder: ReadPngFile of a file, or of a memory image read up to the end
// of the loaded block that holds it.
void ReadPngFileEntry(uint32_t folder_or_data, uint32_t name, ImagePtr image) {
  vdk::guest::Enter(kDecodeImageB);
  ReadPng(folder_or_data, name, 0, image, ReadDepth::kFull);
}

}  // namespace
VDK_GUEST_FUNCTION(kDecodeImageB, ReadPngFileEntry);

}  // namespace tavo::resource::image
