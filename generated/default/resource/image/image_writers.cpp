// The PNG and JPEG writers: the record's rows in buffer order, 3-byte pixels exchanged to red first
// for the encoder and back afterwards. A libpng or libjpeg error ends the write with the file
// closed, the library's objects destroyed and the record restored.
#include <cstring>
#include <vector>

#include <jerror.h>

#include <vdk/guest/frame.h>
#include <vdkruntime/files/stdio.h>

#include "resource/image/image_codecs_internal.h"

namespace tavo::resource::image {

namespace {

// ---- PNG ----------------------------------------------------------------------------------------

// The file is closed by the writer; nothing is flushed on the way.
void PngNoFlush(png_structp /*png*/) {}

class PngWriteObjects {
 public:
  PngWriteObjects() {
    png_ = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
    if (png_ != nullptr) info_ = png_create_info_struct(png_);
  }
  ~PngWriteObjects() {
    if (png_ != nullptr) png_destroy_write_struct(&png_, info_ != nullptr ? &info_ : nullptr);
  }
  PngWriteObjects(const PngWriteObjects&) = delete;
  PngWriteObjects& operator=(const PngWriteObjects&) = delete;

  bool ok() const { return png_ != nullptr && info_ != nullptr; }
  png_structp png() const { return png_; }
  png_infop info() const { return info_; }

 private:
  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
};

void WritePng(uint32_t file, ImagePtr image) {
  const PngWriteObjects objects;
  if (!objects.ok()) return;
  png_structp png = objects.png();
  png_infop info = objects.info();
  try {
    png_set_write_fn(png, IoPointer(file), PngWriteToFile, PngNoFlush);
    const int colour_type =
        image->bytes_per_pixel == 3 ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA;
    const uint32_t height = image->height;
    png_set_IHDR(png, info, image->width, height, 8, colour_type, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const auto row_bytes = static_cast<uint32_t>(png_get_rowbytes(png, info));
    std::vector<png_bytep> rows(height);
    for (uint32_t i = 0; i < height; ++i)
      rows[i] = PixelRow(image->pixels, row_bytes, i);
    png_write_image(png, rows.data());
    png_write_end(png, info);
  } catch (const PngFailure&) {
    // The file keeps what was written before the error.
  }
}

// ---- JPEG ---------------------------------------------------------------------------------------

constexpr size_t kDestinationBufferBytes = 4096;

// The data destination: libjpeg's stdio destination manager with ImageStreamWrite in place of
// fwrite; a short write is libjpeg's fatal JERR_FILE_WRITE.
struct JpegDestination {
  jpeg_destination_mgr manager;
  uint32_t stream;  // guest address of the ImageStream
  JOCTET* buffer;
};

JpegDestination* DestinationOf(j_compress_ptr codec) {
  return reinterpret_cast<JpegDestination*>(codec->dest);
}

void InitDestination(j_compress_ptr codec) {
  JpegDestination* const destination = DestinationOf(codec);
  destination->manager.next_output_byte = destination->buffer;
  destination->manager.free_in_buffer = kDestinationBufferBytes;
}

boolean EmptyOutputBuffer(j_compress_ptr codec) {
  JpegDestination* const destination = DestinationOf(codec);
  if (WriteHostToStream(StreamPtr(destination->stream), destination->buffer,
                        kDestinationBufferBytes) != kDestinationBufferBytes) {
    ERREXIT(codec, JERR_FILE_WRITE);
  }
  InitDestination(codec);
  return TRUE;
}

void TermDestination(j_compress_ptr codec) {
  JpegDestination* const destination = DestinationOf(codec);
  const size_t left = kDestinationBufferBytes - destination->manager.free_in_buffer;
  if (left != 0 &&
      WriteHostToStream(StreamPtr(destination->stream), destination->buffer, left) != left) {
    ERREXIT(codec, JERR_FILE_WRITE);
  }
}

void AttachDestination(j_compress_ptr codec, StreamPtr stream) {
  auto* const destination = static_cast<JpegDestination*>((*codec->mem->alloc_small)(
      reinterpret_cast<j_common_ptr>(codec), JPOOL_PERMANENT, sizeof(JpegDestination)));
  destination->buffer = static_cast<JOCTET*>((*codec->mem->alloc_small)(
      reinterpret_cast<j_common_ptr>(codec), JPOOL_IMAGE, kDestinationBufferBytes));
  destination->stream = stream.address();
  destination->manager.init_destination = InitDestination;
  destination->manager.empty_output_buffer = EmptyOutputBuffer;
  destination->manager.term_destination = TermDestination;
  codec->dest = &destination->manager;
}

class JpegCompressor {
 public:
  JpegCompressor() {
    std::memset(&codec_, 0, sizeof(codec_));
    codec_.err = SetUpJpegErrors(errors_);
  }
  ~JpegCompressor() { jpeg_destroy_compress(&codec_); }
  JpegCompressor(const JpegCompressor&) = delete;
  JpegCompressor& operator=(const JpegCompressor&) = delete;

  jpeg_compress_struct& codec() { return codec_; }

 private:
  jpeg_error_mgr errors_;
  jpeg_compress_struct codec_;
};

void WriteJpeg(StreamPtr stream, ImagePtr image) {
  JpegCompressor compressor;
  jpeg_compress_struct& codec = compressor.codec();
  try {
    jpeg_create_compress(&codec);
    AttachDestination(&codec, stream);
    codec.image_width = image->width;
    codec.image_height = image->height;
    codec.input_components = 3;
    codec.in_color_space = JCS_RGB;
    jpeg_set_defaults(&codec);
    jpeg_start_compress(&codec, TRUE);
    const uint32_t row_bytes = 3 * image->width;
    while (codec.next_scanline < codec.image_height) {
      JSAMPROW row = PixelRow(image->pixels, row_bytes, codec.next_scanline);
      jpeg_write_scanlines(&codec, &row, 1);
    }
    jpeg_finish_compress(&codec);
  } catch (const JpegFailure&) {
    // The file keeps what was written before the error.
  }
}

// A record the writers can encode: pixels, a size a reader would take, and a pixel size the
// format writes (the JPEG writer's rows are 3 bytes a pixel, so a grey JPEG record of 1 byte per
// pixel, format 888, is refused rather than read past its buffer).
bool Writable(ImagePtr image, bool four_bytes_allowed) {
  const uint32_t bytes_per_pixel = image->bytes_per_pixel;
  if (bytes_per_pixel != 3 && !(four_bytes_allowed && bytes_per_pixel == 4)) return false;
  return image->pixels != 0 && image->width != 0 && image->height != 0 &&
         ImageBufferBytes(image->width, image->height, bytes_per_pixel) != 0;
}

}  // namespace

void SavePngFile(uint32_t path, ImagePtr image) {
  vdk::guest::Enter<"SavePngFile">();
  ConvertSlashes(kEmptyString, path);
  if (!Writable(image, true)) return;
  const uint32_t file = vdk::files::Fopen(path, kWriteModeString);
  if (file == 0) return;
  SwapRedBlue(image);
  WritePng(file, image);
  vdk::files::Fclose(file);
  SwapRedBlue(image);
}

void SaveJpegFile(uint32_t path, ImagePtr image) {
  vdk::guest::Enter<"SaveJpegFile">();
  ConvertSlashes(kEmptyString, path);
  if (!Writable(image, false)) return;
  const vdk::guest::StackLocal<ImageStream> stream;
  ImageStreamOpen(stream.ptr(), path, kWriteModeString, 0, 0);
  if (stream->handle == 0) return;
  SwapRedBlue(image);
  WriteJpeg(stream.ptr(), image);
  ImageStreamClose(stream.ptr());
  SwapRedBlue(image);
}

}  // namespace tavo::resource::image
