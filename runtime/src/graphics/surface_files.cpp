// The helper library's surface saver (vdkruntime/graphics/surface_files.h).
#include <atomic>
#include <cstring>

#include <vdk/guest/pointer.h>
#include <vdk/guest/strings.h>
#include <vdkruntime/files/unbuffered_io.h>
#include <vdkruntime/graphics/device.h>
#include <vdkruntime/graphics/surface_files.h>
#include <vdkruntime/graphics/surface_loads.h>
#include <vdkruntime/heap/allocation.h>

#include "device_host.h"

namespace vdk::graphics {
namespace {

// Atomic, so an encoder can be set on one thread while another is saving. Null means none is set.
std::atomic<ImageFileEncoder> g_encoder{nullptr};

// Bytes are split off by shifts, low byte first, so the result does not depend on the host's byte
// order.
void Little16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void Little32(std::vector<uint8_t>& out, uint32_t v) {
  Little16(out, v & 0xFFFF);
  Little16(out, v >> 16);
}
// Blue, green, red (and alpha) of a texel.
void Texel(std::vector<uint8_t>& out, uint32_t c, bool alpha) {
  // The colour holds alpha in its top byte and blue in its lowest: 0xFF112233 is written as 33 22
  // 11 FF.
  out.push_back(static_cast<uint8_t>(c));
  out.push_back(static_cast<uint8_t>(c >> 8));
  out.push_back(static_cast<uint8_t>(c >> 16));
  if (alpha) out.push_back(static_cast<uint8_t>(c >> 24));
}

// An uncompressed 24-bit bitmap; alpha is dropped.
std::vector<uint8_t> Bmp(const DecodedImage& image) {
  // Rows are padded to a multiple of 4 bytes: 5 texels take 15 bytes and are stored as 16.
  const uint32_t row = (image.width * 3 + 3) / 4 * 4;
  const uint32_t data = row * image.height;
  std::vector<uint8_t> out{'B', 'M'};
  // 54 is the 14-byte file header plus the 40-byte info header, and so also the offset of the
  // first texel written below.
  Little32(out, 54 + data);
  Little32(out, 0);
  Little32(out, 54);
  for (const uint32_t v : {40u, image.width, image.height})
    Little32(out, v);
  Little16(out, 1);
  Little16(out, 24);
  for (const uint32_t v : {0u, data, 2835u, 2835u, 0u, 0u})
    Little32(out, v);
  // A positive height in the header means the bottom row comes first. Testing before the decrement
  // lets the unsigned y visit row 0 and then stop.
  for (uint32_t y = image.height; y-- > 0;) {
    for (uint32_t x = 0; x < image.width; ++x) {
      Texel(out, image.argb[size_t{y} * image.width + x], false);
    }
    // Fills the row up to its padded length, 1 byte for a width of 5.
    out.resize(out.size() + (row - image.width * 3), 0);
  }
  return out;
}

// Type 2 is uncompressed true colour. These 12 bytes, the two sizes and the last two bytes make up
// the 18-byte header.
std::vector<uint8_t> Tga(const DecodedImage& image) {
  std::vector<uint8_t> out{0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  Little16(out, image.width);
  Little16(out, image.height);
  out.push_back(32);
  out.push_back(0x28);  // 8 alpha bits, top row first
  for (const uint32_t c : image.argb)
    Texel(out, c, true);
  return out;
}

// The magic, 28 bytes of fields, 44 reserved bytes and 52 bytes of pixel format and caps put the
// first texel at offset 128. The texels follow with no row padding, matching the pitch of width *
// 4.
std::vector<uint8_t> Dds(const DecodedImage& image) {
  std::vector<uint8_t> out{'D', 'D', 'S', ' '};
  // Header: size, flags (caps, height, width, pitch, pixel format), height, width, pitch, depth,
  // level count, 11 reserved words.
  for (const uint32_t v : {124u, 0x100Fu, image.height, image.width, image.width * 4, 0u, 0u}) {
    Little32(out, v);
  }
  out.resize(out.size() + 44, 0);
  // Pixel format: size, flags (colour with alpha), code, bits, masks; then caps and reserved.
  for (const uint32_t v : {32u, 0x41u, 0u, 32u, 0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0xFF000000u,
                           0x1000u, 0u, 0u, 0u, 0u}) {
    Little32(out, v);
  }
  for (const uint32_t c : image.argb)
    Texel(out, c, true);
  return out;
}

}  // namespace

// An empty result stands for a format not built here, and SaveSurfaceToFile takes it as a refusal.
std::vector<uint8_t> EncodeImageFile(uint32_t file_format, const DecodedImage& image) {
  switch (file_format) {
    case image_file_format::kBmp:
      return Bmp(image);
    case image_file_format::kTga:
      return Tga(image);
    case image_file_format::kDds:
      return Dds(image);
    default:
      return {};
  }
}

void SetImageFileEncoder(ImageFileEncoder encoder) {
  g_encoder.store(encoder);
}

uint32_t SaveSurfaceToFile(uint32_t path, uint32_t file_format, uint32_t surface, uint32_t palette,
                           uint32_t rect) {
  // A null path or any palette leaves the image empty without touching the surface, so these cases
  // end in the same refusal as an unreadable surface.
  const std::optional<DecodedImage> image =
      path != 0 && palette == 0 ? ReadSurfaceColours(surface, rect) : std::nullopt;
  if (image &&
      (file_format == image_file_format::kJpeg || file_format == image_file_format::kPng)) {
    // Loaded once into a local, so the null test and the call use the same encoder. The encoder is
    // given the path and does the writing itself; no file is opened here for these formats.
    const ImageFileEncoder encoder = g_encoder.load();
    if (encoder != nullptr && encoder(path, file_format, *image)) return status::kOk;
    VDK_LOG_ERROR(GraphicsLog(), "SaveSurfaceToFile: no encoder wrote format {}", file_format);
    return status::kInvalidCall;
  }
  const std::vector<uint8_t> bytes =
      image ? EncodeImageFile(file_format, *image) : std::vector<uint8_t>{};
  if (bytes.empty()) {
    VDK_LOG_ERROR(GraphicsLog(), "SaveSurfaceToFile refused: surface {:08X}, format {}", surface,
                  file_format);
    return status::kInvalidCall;
  }
  const uint32_t size = static_cast<uint32_t>(bytes.size());
  // Write is given a guest address, so the encoded bytes are first copied from the host vector
  // into guest memory.
  const uint32_t buffer = vdk::crt::Malloc(size);
  if (buffer == 0) return status::kOutOfMemory;
  std::memcpy(vdk::guest::HostOf(buffer), bytes.data(), size);
  // Starts as a failure; only a complete write changes it, so a failed open and a short write both
  // return this value. The guest buffer is freed on either path.
  uint32_t result = status::kInvalidCall;
  const int32_t handle =
      vdk::files::Open(path, vdk::files::kOpenWriteOnly | vdk::files::kOpenCreate |
                                 vdk::files::kOpenTruncate | vdk::files::kOpenBinary);
  if (handle >= 0) {
    if (vdk::files::Write(handle, buffer, size) == static_cast<int32_t>(size)) {
      result = status::kOk;
    }
    vdk::files::Close(handle);
  } else {
    VDK_LOG_ERROR(GraphicsLog(), "SaveSurfaceToFile: {} cannot be created",
                  vdk::guest::ReadString(path, 260));
  }
  vdk::crt::Free(buffer);
  return result;
}

}  // namespace vdk::graphics
