// What the codec, file-list and archive tests add to the image fixture: the console image's
// further strings planted, and PNG and JPEG files made on the host with libpng and libjpeg.
#pragma once

#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <png.h>

#include "resource/image/image_api.h"
#include "resource_image_fixture.h"

namespace tavo::resource::image::test {

inline constexpr uint32_t kPngVersion = 0x82016678;
inline constexpr uint32_t kScreenGamma = 0x82016680;
inline constexpr uint32_t kEmptyText = 0x820A7432;
inline constexpr uint32_t kDotName = 0x820103A0;
inline constexpr uint32_t kDotDotName = 0x82012138;
inline constexpr uint32_t kFolderFormat = 0x820166A0;
inline constexpr uint32_t kScanSuffix = 0x82016AF4;
inline constexpr uint32_t kDeleteSuffix = 0x82016AF0;
inline constexpr uint32_t kDeleteSeparatorText = 0x82016AEC;
inline constexpr uint32_t kMagic = 0x82016690;
inline constexpr uint32_t kFormType = 0x82016688;
inline constexpr uint32_t kDefaultType = 0x82016698;

class CodecTest : public ImageTest {
 protected:
  void SetUp() override {
    ImageTest::SetUp();
    PlantString(kPngVersion, "1.2.8");
    PlantDouble(kScreenGamma, 2.2);
    PlantString(kEmptyText, "");
    PlantString(kDotName, ".");
    PlantString(kDotDotName, "..");
    PlantString(kFolderFormat, "%s\\.");
    PlantString(kScanSuffix, "\\*");
    PlantString(kDeleteSuffix, "/*");
    PlantString(kDeleteSeparatorText, "/");
    PlantBytes(kMagic, Bytes{'F', 'O', 'R', 'M'});
    PlantBytes(kFormType, Bytes{'P', 'A', 'C', 'K'});
    PlantString(kDefaultType, ".IDX");
    // The archive's reports pass 0 as their last message value: no text to read there.
    RegisterDouble(script::errors::kRaiseError,
                   [this](uint16_t fatal_below, uint8_t module, uint32_t context, uint16_t code,
                          uint32_t a, uint32_t b, uint32_t c, uint32_t extra) {
                     raised_.push_back({fatal_below, module, context, code, a, b, c,
                                        extra != 0 ? vdk::guest::ReadString(extra, 300) : ""});
                   });
  }

  // A record of width x height pixels of bpp bytes with format, its pixels in the scratch region.
  ImagePtr MakeRecord(uint32_t width, uint32_t height, uint8_t bpp, uint32_t format,
                      const Bytes& pixels) {
    const ImagePtr image = NewRecord();
    PlantU32(image.address(), Block(pixels));
    PlantU8(image.address() + 9, bpp);
    PlantU32(image.address() + 12, width);
    PlantU32(image.address() + 16, height);
    PlantU32(image.address() + 20, format);
    return image;
  }

  // Blocks of the engine allocator's double not yet freed.
  size_t LiveBlocks() const { return allocs_.size() - frees_.size(); }
};

// ---- Files made on the host ---------------------------------------------------------------------

struct PngPlan {
  uint32_t width = 1;
  uint32_t height = 1;
  int bit_depth = 8;
  int colour_type = PNG_COLOR_TYPE_RGB;
  bool interlaced = false;
  std::vector<png_color> palette = {};  // for colour type 3
  std::vector<uint8_t> trns = {};       // tRNS alpha entries (palette files)
  std::vector<uint16_t> trns_rgb = {};  // tRNS colour (other files): grey, or red, green, blue
  double gamma = 0.0;                   // a gAMA chunk when not 0
  Bytes rows = {};                      // packed rows as libpng takes them
};

inline void AppendBytes(png_structp png, png_bytep data, size_t size) {
  auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + size);
}

[[noreturn]] inline void ThrowPngError(png_structp /*png*/, png_const_charp message) {
  throw std::runtime_error(message);
}

inline Bytes MakePng(const PngPlan& plan) {
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, ThrowPngError, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(png, &out, AppendBytes, nullptr);
  png_set_IHDR(png, info, plan.width, plan.height, plan.bit_depth, plan.colour_type,
               plan.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (!plan.palette.empty()) {
    png_set_PLTE(png, info, plan.palette.data(), static_cast<int>(plan.palette.size()));
  }
  if (!plan.trns.empty()) {
    png_set_tRNS(png, info, plan.trns.data(), static_cast<int>(plan.trns.size()), nullptr);
  }
  if (!plan.trns_rgb.empty()) {
    png_color_16 colour{};
    colour.gray = plan.trns_rgb[0];
    if (plan.trns_rgb.size() == 3) {
      colour.red = plan.trns_rgb[0];
      colour.green = plan.trns_rgb[1];
      colour.blue = plan.trns_rgb[2];
    }
    png_set_tRNS(png, info, nullptr, 0, &colour);
  }
  if (plan.gamma != 0.0) png_set_gAMA(png, info, plan.gamma);
  png_write_info(png, info);
  const size_t row_bytes = plan.rows.size() / plan.height;
  std::vector<png_bytep> rows(plan.height);
  for (uint32_t i = 0; i < plan.height; ++i)
    rows[i] = const_cast<png_bytep>(plan.rows.data() + i * row_bytes);
  png_write_image(png, rows.data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

struct JpegPlan {
  uint32_t width = 16;
  uint32_t height = 8;
  int components = 3;  // 3 RGB, 1 grey, 4 CMYK
  bool adobe = true;   // CMYK: with the Adobe segment libjpeg writes for it
  bool progressive = false;
  int quality = 95;
  Bytes pixels = {};  // packed rows; a gradient when empty
};

inline Bytes JpegPixels(const JpegPlan& plan) {
  if (!plan.pixels.empty()) return plan.pixels;
  Bytes pixels;
  for (uint32_t y = 0; y < plan.height; ++y) {
    for (uint32_t x = 0; x < plan.width; ++x) {
      for (int c = 0; c < plan.components; ++c)
        pixels.push_back(static_cast<uint8_t>(x * 16 + y * 8 + c * 64));
    }
  }
  return pixels;
}

inline Bytes MakeJpeg(const JpegPlan& plan) {
  const Bytes pixels = JpegPixels(plan);
  jpeg_compress_struct codec;
  jpeg_error_mgr errors;
  codec.err = jpeg_std_error(&errors);
  jpeg_create_compress(&codec);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&codec, &buffer, &size);
  codec.image_width = plan.width;
  codec.image_height = plan.height;
  codec.input_components = plan.components;
  codec.in_color_space = plan.components == 3   ? JCS_RGB
                         : plan.components == 4 ? JCS_CMYK
                                                : JCS_GRAYSCALE;
  jpeg_set_defaults(&codec);
  if (!plan.adobe) codec.write_Adobe_marker = FALSE;
  jpeg_set_quality(&codec, plan.quality, TRUE);
  if (plan.progressive) jpeg_simple_progression(&codec);
  jpeg_start_compress(&codec, TRUE);
  const uint32_t row_bytes = plan.width * static_cast<uint32_t>(plan.components);
  while (codec.next_scanline < codec.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(pixels.data() + codec.next_scanline * row_bytes);
    jpeg_write_scanlines(&codec, &row, 1);
  }
  jpeg_finish_compress(&codec);
  Bytes out(buffer, buffer + size);
  jpeg_destroy_compress(&codec);
  free(buffer);
  return out;
}

// The same library decoding from a host buffer with its defaults: the reader's expected pixels
// (before its red-blue exchange).
inline Bytes DecodeJpegOnHost(const Bytes& file, uint32_t* components = nullptr) {
  jpeg_decompress_struct codec;
  jpeg_error_mgr errors;
  codec.err = jpeg_std_error(&errors);
  jpeg_create_decompress(&codec);
  jpeg_mem_src(&codec, file.data(), file.size());
  jpeg_read_header(&codec, TRUE);
  jpeg_start_decompress(&codec);
  const uint32_t row_bytes = codec.output_width * static_cast<uint32_t>(codec.output_components);
  Bytes out(row_bytes * codec.output_height);
  while (codec.output_scanline < codec.output_height) {
    JSAMPROW row = out.data() + codec.output_scanline * row_bytes;
    jpeg_read_scanlines(&codec, &row, 1);
  }
  if (components != nullptr) *components = static_cast<uint32_t>(codec.output_components);
  jpeg_finish_decompress(&codec);
  jpeg_destroy_decompress(&codec);
  return out;
}

}  // namespace tavo::resource::image::test
