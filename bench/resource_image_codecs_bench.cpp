// The PNG and JPEG readers against the same libraries decoding the same bytes from a host buffer
// with the same transforms, in one run (the pair's "ratio" is reader / host decode; the two
// sides' pixels are compared after timing):
// - BM_PngDecode: a 512 x 512 8-bit RGB file with a gAMA chunk (the gamma transform runs), read
//   from a file image in guest memory through the image stream and the guest read callback, into
//   a pixel buffer of the engine allocator, red and blue exchanged; against png_read_image from
//   host memory with the same transforms into a host buffer;
// - BM_JpegDecode: a 512 x 512 colour file at quality 90, read through the image stream's source
//   manager row by row into the pixel buffer; against jpeg_mem_src and the same row loop.
// The engine allocator is a stand-in on the process heap (the reader's buffer is its only block).
#if __has_include("resource/image/image_codecs_api.h")

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <vector>

#include <benchmark/benchmark.h>
#include <jpeglib.h>
#include <png.h>

#include <vdk/guest/guest.h>
#include <vdk/guest/strings.h>
#include <vdk/ppc/memory.h>
#include <vdkruntime/function_table.h>
#include <vdkruntime/heap/process_heap.h>

#include "engine/memory/memory_api.h"
#include "guest_pair_bench.h"
#include "resource/image/image_api.h"

namespace {

namespace image = tavo::resource::image;
using Bytes = std::vector<uint8_t>;

constexpr uint32_t kSide = 512;
constexpr uint32_t kScratch = 0x38000000;
constexpr uint32_t kRecord = kScratch;

uint32_t HeapAlloc(uint32_t size, uint32_t /*use_second*/) {
  return vdk::heap::ProcessHeap()->Allocate(size);
}
void HeapFree(vdk::GuestPtr<vdk::be_u32> block_ref, uint32_t /*use_second*/) {
  vdk::heap::ProcessHeap()->Free(*block_ref);
  *block_ref = 0;
}

// Picture-like content: smooth gradients with a little noise.
Bytes Picture(uint32_t channels) {
  Bytes pixels(size_t{kSide} * kSide * channels);
  uint32_t noise = 12345;
  for (uint32_t y = 0; y < kSide; ++y) {
    for (uint32_t x = 0; x < kSide; ++x) {
      for (uint32_t c = 0; c < channels; ++c) {
        noise = noise * 1103515245u + 12345u;
        pixels[(size_t{y} * kSide + x) * channels + c] =
            static_cast<uint8_t>((x * (c + 1) + y * (3 - c)) / 3 + ((noise >> 16) & 7));
      }
    }
  }
  return pixels;
}

[[noreturn]] void Throw(png_structp, png_const_charp message) {
  throw std::runtime_error(message);
}

void Append(png_structp png, png_bytep data, size_t size) {
  auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + size);
}

Bytes MakePng() {
  const Bytes pixels = Picture(3);
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, Throw, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(png, &out, Append, nullptr);
  png_set_IHDR(png, info, kSide, kSide, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_gAMA(png, info, 1.0);
  png_write_info(png, info);
  for (uint32_t y = 0; y < kSide; ++y)
    png_write_row(png, pixels.data() + size_t{y} * kSide * 3);
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

Bytes MakeJpeg() {
  const Bytes pixels = Picture(3);
  jpeg_compress_struct codec;
  jpeg_error_mgr errors;
  codec.err = jpeg_std_error(&errors);
  jpeg_create_compress(&codec);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&codec, &buffer, &size);
  codec.image_width = kSide;
  codec.image_height = kSide;
  codec.input_components = 3;
  codec.in_color_space = JCS_RGB;
  jpeg_set_defaults(&codec);
  jpeg_set_quality(&codec, 90, TRUE);
  jpeg_start_compress(&codec, TRUE);
  while (codec.next_scanline < kSide) {
    JSAMPROW row = const_cast<JSAMPROW>(pixels.data() + size_t{codec.next_scanline} * kSide * 3);
    jpeg_write_scanlines(&codec, &row, 1);
  }
  jpeg_finish_compress(&codec);
  Bytes out(buffer, buffer + size);
  jpeg_destroy_compress(&codec);
  free(buffer);
  return out;
}

struct HostSource {
  const Bytes* bytes;
  size_t at;
};

void ReadHost(png_structp png, png_bytep data, size_t size) {
  auto* source = static_cast<HostSource*>(png_get_io_ptr(png));
  if (source->at + size > source->bytes->size()) png_error(png, "past the end");
  std::memcpy(data, source->bytes->data() + source->at, size);
  source->at += size;
}

// The last decode's pixels of each side (the reader's as its buffer held them).
std::vector<uint8_t> g_host_pixels;
std::vector<uint8_t> g_reader_pixels;

// True when the reader's pixels are the host decode's, as they are or with the first and third
// byte of each 3-byte pixel exchanged (the reader's buffer order).
bool SamePixels() {
  if (g_host_pixels.empty() || g_host_pixels.size() != g_reader_pixels.size()) return false;
  if (g_host_pixels == g_reader_pixels) return true;
  if (g_host_pixels.size() % 3 != 0) return false;
  for (size_t i = 0; i < g_host_pixels.size(); i += 3) {
    if (g_host_pixels[i] != g_reader_pixels[i + 2] ||
        g_host_pixels[i + 1] != g_reader_pixels[i + 1] ||
        g_host_pixels[i + 2] != g_reader_pixels[i])
      return false;
  }
  return true;
}

// libpng from host memory with the reader's transforms.
size_t HostPngDecode(const Bytes& file, double screen_gamma) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, Throw, nullptr);
  png_infop info = png_create_info_struct(png);
  HostSource source{&file, 0};
  png_set_read_fn(png, &source, ReadHost);
  png_read_info(png, info);
  png_uint_32 width = 0, height = 0;
  int depth = 0, colour = 0;
  png_get_IHDR(png, info, &width, &height, &depth, &colour, nullptr, nullptr, nullptr);
  if (depth == 16) png_set_strip_16(png);
  if (colour == PNG_COLOR_TYPE_PALETTE || depth < 8 || png_get_valid(png, info, PNG_INFO_tRNS))
    png_set_expand(png);
  double file_gamma = 0.0;
  if (png_get_gAMA(png, info, &file_gamma)) png_set_gamma(png, screen_gamma, file_gamma);
  png_read_update_info(png, info);
  const size_t row_bytes = png_get_rowbytes(png, info);
  std::vector<uint8_t> pixels(row_bytes * height);
  std::vector<png_bytep> rows(height);
  for (uint32_t i = 0; i < height; ++i)
    rows[i] = pixels.data() + i * row_bytes;
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  uint8_t first = pixels[0];
  benchmark::DoNotOptimize(first);
  const size_t size = pixels.size();
  g_host_pixels = std::move(pixels);
  return size;
}

// libjpeg from host memory with its defaults, row by row as the reader decodes.
size_t HostJpegDecode(const Bytes& file) {
  jpeg_decompress_struct codec;
  jpeg_error_mgr errors;
  codec.err = jpeg_std_error(&errors);
  jpeg_create_decompress(&codec);
  jpeg_mem_src(&codec, file.data(), file.size());
  jpeg_read_header(&codec, TRUE);
  jpeg_start_decompress(&codec);
  const uint32_t row_bytes = codec.output_width * static_cast<uint32_t>(codec.output_components);
  std::vector<uint8_t> pixels(size_t{row_bytes} * codec.output_height);
  JSAMPARRAY row =
      (*codec.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&codec), JPOOL_IMAGE, row_bytes, 1);
  while (codec.output_scanline < codec.output_height) {
    jpeg_read_scanlines(&codec, row, 1);
    std::memcpy(pixels.data() + size_t{codec.output_scanline - 1} * row_bytes, row[0], row_bytes);
  }
  jpeg_destroy_decompress(&codec);
  uint8_t first = pixels[0];
  benchmark::DoNotOptimize(first);
  const size_t size = pixels.size();
  g_host_pixels = std::move(pixels);
  return size;
}

class ImageBenchWorld {
 public:
  ImageBenchWorld() : environment_(96) {
    uint8_t* const base = environment_.base();
    vdk::runtime::WriteFunctionTable(base, tavo::engine::memory::kEngineAlloc.kAddress,
                                     vdk::guest::HostFunction<&HeapAlloc>());
    vdk::runtime::WriteFunctionTable(base, tavo::engine::memory::kEngineFree.kAddress,
                                     vdk::guest::HostFunction<&HeapFree>());
    vdk::guest::WriteString(0x82005D78, "rb", 4);
    vdk::mem::Store64(base, 0x82016680, std::bit_cast<uint64_t>(kScreenGamma));
    vdk::memory::GuestMemory::Active()->Commit(kScratch, 0x1000);
  }
  // The bytes in a guest heap block (kept for the run).
  uint32_t InGuest(const Bytes& bytes) {
    const uint32_t block = vdk::heap::ProcessHeap()->Allocate(static_cast<uint32_t>(bytes.size()));
    std::memcpy(vdk::guest::HostOf(block), bytes.data(), bytes.size());
    return block;
  }
  static constexpr double kScreenGamma = 2.2;

 private:
  tavo::bench::GuestBenchEnvironment environment_;
};

template <typename Read>
void GuestDecode(Read read, uint32_t data, uint32_t size) {
  const image::ImagePtr record(kRecord);
  std::memset(record.get(), 0, sizeof(image::ImageRecord));
  read(data, 0, record, size);
  if (record->pixels == 0) throw std::runtime_error("the reader gave no pixels");
  uint32_t pixels = record->pixels;
  benchmark::DoNotOptimize(pixels);
  const size_t bytes =
      size_t{record->width} * record->height * std::max<uint32_t>(record->bytes_per_pixel, 1);
  const uint8_t* host = vdk::guest::HostOf(pixels);
  g_reader_pixels.assign(host, host + bytes);
  image::FreeImage(record);
}

void BM_PngDecode(benchmark::State& state) {
  ImageBenchWorld world;
  const Bytes file = MakePng();
  const uint32_t data = world.InGuest(file);
  const auto size = static_cast<uint32_t>(file.size());
  tavo::bench::TimeComparedPair(
      state, 1.0, [&] { HostPngDecode(file, ImageBenchWorld::kScreenGamma); },
      [&] {
        GuestDecode([](uint32_t d, uint32_t n, image::ImagePtr r,
                       uint32_t s) { image::ReadPngFile(d, n, r, s); },
                    data, size);
      },
      SamePixels, "host_ns", "reader_ns");
}
BENCHMARK(BM_PngDecode)->Unit(benchmark::kMillisecond);

void BM_JpegDecode(benchmark::State& state) {
  ImageBenchWorld world;
  const Bytes file = MakeJpeg();
  const uint32_t data = world.InGuest(file);
  const auto size = static_cast<uint32_t>(file.size());
  tavo::bench::TimeComparedPair(
      state, 1.0, [&] { HostJpegDecode(file); },
      [&] {
        GuestDecode([](uint32_t d, uint32_t n, image::ImagePtr r,
                       uint32_t s) { image::ReadJpegFile(d, n, r, s); },
                    data, size);
      },
      SamePixels, "host_ns", "reader_ns");
}
BENCHMARK(BM_JpegDecode)->Unit(benchmark::kMillisecond);

}  // namespace

#endif
