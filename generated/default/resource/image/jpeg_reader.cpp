// The JPEG reader: libjpeg decodes through a source manager over the image stream, with every
// decompression parameter at its default (colour files as RGB, grey files as one component); a
// header that drew any libjpeg warning refuses the file. Colour pixels end blue, green, red. A
// fatal libjpeg error after the pixel buffer exists keeps the rows decoded so far.
#include <cstring>

#include <jerror.h>

#include <vdk/guest/frame.h>

#include "resource/image/image_codecs_internal.h"

namespace tavo::resource::image {

namespace {

constexpr size_t kSourceBufferBytes = 4096;

// The data source: libjpeg's stdio source manager with ImageStreamRead in place of fread.
struct JpegSource {
  jpeg_source_mgr manager;
  uint32_t stream;  // guest address of the ImageStream
  JOCTET* buffer;   // kSourceBufferBytes bytes of the permanent pool
  bool start_of_file;
};

JpegSource* SourceOf(j_decompress_ptr codec) {
  return reinterpret_cast<JpegSource*>(codec->src);
}

void InitSource(j_decompress_ptr codec) {
  SourceOf(codec)->start_of_file = true;
}

boolean FillInputBuffer(j_decompress_ptr codec) {
  JpegSource* const source = SourceOf(codec);
  size_t got = ReadStreamToHost(StreamPtr(source->stream), source->buffer, kSourceBufferBytes);
  if (got == 0) {
    if (source->start_of_file) ERREXIT(codec, JERR_INPUT_EMPTY);
    WARNMS(codec, JWRN_JPEG_EOF);
    // A fake end-of-image marker lets libjpeg finish what is left of the image.
    source->buffer[0] = 0xFF;
    source->buffer[1] = JPEG_EOI;
    got = 2;
  }
  source->manager.next_input_byte = source->buffer;
  source->manager.bytes_in_buffer = got;
  source->start_of_file = false;
  return TRUE;
}

void SkipInputData(j_decompress_ptr codec, long count) {
  if (count <= 0) return;
  jpeg_source_mgr& manager = SourceOf(codec)->manager;
  while (count > static_cast<long>(manager.bytes_in_buffer)) {
    count -= static_cast<long>(manager.bytes_in_buffer);
    FillInputBuffer(codec);
  }
  manager.next_input_byte += count;
  manager.bytes_in_buffer -= static_cast<size_t>(count);
}

void TermSource(j_decompress_ptr /*codec*/) {}

void AttachSource(j_decompress_ptr codec, StreamPtr stream) {
  auto* const source = static_cast<JpegSource*>((*codec->mem->alloc_small)(
      reinterpret_cast<j_common_ptr>(codec), JPOOL_PERMANENT, sizeof(JpegSource)));
  source->buffer = static_cast<JOCTET*>((*codec->mem->alloc_small)(
      reinterpret_cast<j_common_ptr>(codec), JPOOL_PERMANENT, kSourceBufferBytes));
  source->stream = stream.address();
  source->start_of_file = true;
  source->manager.init_source = InitSource;
  source->manager.fill_input_buffer = FillInputBuffer;
  source->manager.skip_input_data = SkipInputData;
  source->manager.resync_to_restart = jpeg_resync_to_restart;
  source->manager.term_source = TermSource;
  source->manager.bytes_in_buffer = 0;
  source->manager.next_input_byte = nullptr;
  codec->src = &source->manager;
}

// The error manager and decompressor of one read, destroyed with the object.
class JpegDecompressor {
 public:
  JpegDecompressor() {
    std::memset(&codec_, 0, sizeof(codec_));
    codec_.err = SetUpJpegErrors(errors_);
  }
  ~JpegDecompressor() { jpeg_destroy_decompress(&codec_); }
  JpegDecompressor(const JpegDecompressor&) = delete;
  JpegDecompressor& operator=(const JpegDecompressor&) = delete;

  // Creates the decompressor on the stream (a libjpeg error throws JpegFailure).
  void Create(StreamPtr stream) {
    jpeg_create_decompress(&codec_);
    codec_.mem->max_memory_to_use = kMaxJpegWorkingBytes;
    AttachSource(&codec_, stream);
  }
  jpeg_decompress_struct& codec() { return codec_; }
  long warnings() const { return errors_.num_warnings; }

 private:
  jpeg_error_mgr errors_;
  jpeg_decompress_struct codec_;
};

void StoreLayout(ImagePtr image, uint32_t components, uint32_t width, uint32_t height) {
  image->format = kFormat888;
  image->bytes_per_pixel = static_cast<uint8_t>(components);
  image->width = width;
  image->height = height;
}

// Decodes the rows into a new pixel buffer; returns the buffer (0 when there is none), which
// holds the rows decoded before a fatal libjpeg error.
uint32_t DecodeRows(jpeg_decompress_struct& codec, ImagePtr image) {
  // Colour comes out blue, green, red directly: the same bytes as RGB with red and blue
  // exchanged afterwards, without a second pass over the buffer.
  if (codec.out_color_space == JCS_RGB) codec.out_color_space = JCS_EXT_BGR;
  jpeg_start_decompress(&codec);
  const uint32_t components = static_cast<uint32_t>(codec.output_components);
  StoreLayout(image, components, codec.image_width, codec.image_height);
  const uint32_t bytes = ImageBufferBytes(codec.output_width, codec.output_height, components);
  const uint32_t pixels = bytes != 0 ? AllocImageBuffer(bytes) : 0;
  if (pixels == 0) return 0;
  const uint32_t row_bytes = codec.output_width * components;
  try {
    const JSAMPARRAY row = (*codec.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&codec),
                                                      JPOOL_IMAGE, row_bytes, 1);
    while (codec.output_scanline < codec.output_height) {
      jpeg_read_scanlines(&codec, row, 1);
      std::memcpy(PixelRow(pixels, row_bytes, codec.output_scanline - 1), row[0], row_bytes);
    }
  } catch (const JpegFailure&) {
    // The rows decoded so far stay.
  }
  return pixels;
}

uint32_t Decode(StreamPtr stream, ImagePtr image, ReadDepth depth) {
  JpegDecompressor decompressor;
  jpeg_decompress_struct& codec = decompressor.codec();
  try {
    decompressor.Create(stream);
    if (jpeg_read_header(&codec, TRUE) != JPEG_HEADER_OK) return 0;
    // Any warning while the header was read (stray bytes before a marker ...) refuses the file.
    if (decompressor.warnings() != 0) return 0;
    if (depth == ReadDepth::kHeader) {
      jpeg_calc_output_dimensions(&codec);
      StoreLayout(image, static_cast<uint32_t>(codec.output_components), codec.image_width,
                  codec.image_height);
      return 0;
    }
    return DecodeRows(codec, image);
  } catch (const JpegFailure&) {
    return 0;
  }
}

void ReadJpeg(uint32_t folder_or_data, uint32_t name, uint32_t length, ImagePtr image,
              ReadDepth depth) {
  const vdk::guest::StackLocal<ImageStream> stream;
  const vdk::guest::StackLocal<vdk::be_u8[kImagePathCapacity]> path;
  OpenImageSource(stream.ptr(), folder_or_data, name, length, path.address());
  ClearImageFields(image);
  if (stream->handle == 0) return;
  const uint32_t pixels = Decode(stream.ptr(), image, depth);
  ImageStreamClose(stream.ptr());
  image->pixels = pixels;
}

void ReadJpegFileEntry(uint32_t folder_or_data, uint32_t name, ImagePtr image) {
  vdk::guest::Enter(kReadJpegFile);
  ReadJpeg(folder_or_data, name, 0, image, ReadDepth::kFull);
}
VDK_GUEST_FUNCTION(kReadJpegFile, ReadJpegFileEntry);

using JpegForms = ReaderForms<ReadJpeg, "ReadJpegFile", "ReadJpegInfo", "LoadJpegFile",
                              "ReadJpegFileAt", "ReadJpegInfoAt", "LoadJpegFileAt">;

}  // namespace

void ReadJpegFile(uint32_t folder_or_data, uint32_t name, ImagePtr image, uint32_t data_length) {
  JpegForms::ReadFile(folder_or_data, name, image, data_length);
}

void ReadJpegInfo(uint32_t folder_or_data, uint32_t name, ImagePtr image, uint32_t data_length) {
  JpegForms::ReadInfo(folder_or_data, name, image, data_length);
}

void LoadJpegFile(uint32_t folder_or_data, uint32_t name, ImagePtr image, uint32_t data_length) {
  JpegForms::LoadFile(folder_or_data, name, image, data_length);
}

void ReadJpegFileAt(uint32_t ignored, uint32_t folder_or_data, uint32_t name, ImagePtr image) {
  JpegForms::ReadFileAt(ignored, folder_or_data, name, image);
}

void ReadJpegInfoAt(uint32_t ignored, uint32_t folder_or_data, uint32_t name, ImagePtr image) {
  JpegForms::ReadInfoAt(ignored, folder_or_data, name, image);
}

void LoadJpegFileAt(uint32_t ignored, uint32_t folder_or_data, uint32_t name, ImagePtr image) {
  JpegForms::LoadFileAt(ignored, folder_or_data, name, image);
}

}  // namespace tavo::resource::image
