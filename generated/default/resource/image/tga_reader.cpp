// The TGA reader: colour-mapped, true-colour, grey and run-length coded images, the header-only
// reader and the load forms that orient the rows.
#include <cstring>

#include <vdk/guest/array.h>
#include <vdkruntime/crt/memory_string.h>

#include "engine/game/game_api.h"
#include "resource/image/image_api.h"

namespace tavo::resource::image {

namespace {

bool KnownDepth(uint32_t depth) {
  return depth == 8 || depth == 16 || depth == 24 || depth == 32;
}

uint32_t FormatOfDepth(uint32_t depth) {
  if (depth == 24) return kFormat888;
  if (depth == 32) return kFormat8888;
  return kFormatNone;
}

// An open source with its header read; the path is the message of the error report.
struct TgaSource {
  vdk::guest::StackLocal<ImageStream> stream;
  vdk::guest::StackLocal<TgaHeader> header;
  vdk::guest::StackFrame path{kImagePathCapacity};
  bool open = false;

  TgaSource(uint32_t folder_or_data, uint32_t name, uint32_t data_length) {
    vdk::guest::At<vdk::be_u8>(path.locals()) = 0;
    OpenImageSource(stream.ptr(), folder_or_data, name, data_length, path.locals());
    open = stream->handle != 0;
  }
  void ReadHeader() { ImageStreamRead(header.address(), sizeof(TgaHeader), 1, stream.ptr()); }
  ~TgaSource() {
    if (open) ImageStreamClose(stream.ptr());
  }
  TgaSource(const TgaSource&) = delete;
  TgaSource& operator=(const TgaSource&) = delete;
};

// Type 1: a palette of 24-bit entries (only the first 256 reach the 1024-byte palette, the rest
// are skipped) and 8-bit indices.
uint32_t ReadColourMapped(TgaSource& source, uint32_t pixel_count) {
  const TgaHeader& h = *source.header;
  const uint32_t entries = Little16(h.colour_map_length);
  const uint32_t bytes = ImageBufferBytes(pixel_count, 1, 1, kPaletteBytes);
  if (bytes == 0) return 0;
  const uint32_t buffer = AllocImageBuffer(bytes);
  if (buffer == 0) return 0;
  vdk::crt::Memset(buffer, 0, kPaletteBytes);
  ImageStreamSeek(source.stream.ptr(), sizeof(TgaHeader) + h.id_length);
  if (entries != 0) {
    const uint32_t temporary = AllocImageBuffer(entries * 3);
    if (temporary == 0) {
      FreeImageBuffer(buffer);
      return 0;
    }
    ImageStreamRead(temporary, 3, entries, source.stream.ptr());
    const vdk::GuestPtr<vdk::be_u8> from(temporary);
    const vdk::GuestPtr<vdk::be_u8> to(buffer);
    for (uint32_t i = 0; i < entries && i < kPaletteEntries; ++i) {
      to[4 * i] = static_cast<uint8_t>(from[3 * i]);
      to[4 * i + 1] = static_cast<uint8_t>(from[3 * i + 1]);
      to[4 * i + 2] = static_cast<uint8_t>(from[3 * i + 2]);
      to[4 * i + 3] = 0;
    }
    FreeImageBuffer(temporary);
  }
  ImageStreamRead(buffer + kPaletteBytes, 1, pixel_count, source.stream.ptr());
  return buffer;
}

uint32_t PixelDataOffset(const TgaHeader& h) {
  return sizeof(TgaHeader) + h.id_length +
         Little16(h.colour_map_length) * h.colour_map_entry_bits / 8;
}

// Type 2 with the expansion option: 3-byte pixels widened to 4 bytes with 255.
uint32_t ReadExpanded(TgaSource& source, uint32_t pixel_count) {
  const uint32_t bytes = ImageBufferBytes(pixel_count, 1, 4);
  if (bytes == 0) return 0;
  const uint32_t temporary = AllocImageBuffer(pixel_count * 3);
  if (temporary == 0) return 0;
  ImageStreamRead(temporary, 3, pixel_count, source.stream.ptr());
  const uint32_t buffer = AllocImageBuffer(bytes);
  if (buffer != 0) {
    const vdk::GuestPtr<vdk::be_u8> from(temporary);
    const vdk::GuestPtr<vdk::be_u8> to(buffer);
    for (uint32_t i = 0; i < pixel_count; ++i) {
      to[4 * i] = static_cast<uint8_t>(from[3 * i]);
      to[4 * i + 1] = static_cast<uint8_t>(from[3 * i + 1]);
      to[4 * i + 2] = static_cast<uint8_t>(from[3 * i + 2]);
      to[4 * i + 3] = 0xFF;
    }
  }
  FreeImageBuffer(temporary);
  return buffer;
}

// The bytes before the pixels: every 1-byte image of the front end starts with its palette.
uint32_t PaletteBytes(uint32_t pixel_bytes) {
  return pixel_bytes == 1 ? kPaletteBytes : 0;
}

// A buffer for pixel_count pixels (0 when refused). 8-bit true-colour pixels carry no palette in
// the file: they get a grey ramp, so that the record holds the palette its layout promises.
uint32_t AllocPixels(uint32_t pixel_count, uint32_t pixel_bytes) {
  const uint32_t palette = PaletteBytes(pixel_bytes);
  const uint32_t bytes = ImageBufferBytes(pixel_count, 1, pixel_bytes, palette);
  const uint32_t buffer = bytes != 0 ? AllocImageBuffer(bytes) : 0;
  if (buffer != 0 && palette != 0) {
    const vdk::GuestPtr<vdk::be_u8> entries(buffer);
    for (uint32_t i = 0; i < kPaletteEntries; ++i) {
      entries[4 * i] = static_cast<uint8_t>(i);
      entries[4 * i + 1] = static_cast<uint8_t>(i);
      entries[4 * i + 2] = static_cast<uint8_t>(i);
      entries[4 * i + 3] = 0;
    }
  }
  return buffer;
}

uint32_t ReadTrueColour(TgaSource& source, uint32_t pixel_bytes, uint32_t pixel_count) {
  const uint32_t buffer = AllocPixels(pixel_count, pixel_bytes);
  if (buffer != 0) {
    ImageStreamRead(buffer + PaletteBytes(pixel_bytes), pixel_bytes, pixel_count,
                    source.stream.ptr());
  }
  return buffer;
}

// Type 3: one byte per pixel, held as three equal bytes.
uint32_t ReadGrey(TgaSource& source, uint32_t pixel_count) {
  const uint32_t bytes = ImageBufferBytes(pixel_count, 1, 3);
  if (bytes == 0) return 0;
  const uint32_t buffer = AllocImageBuffer(bytes);
  if (buffer == 0) return 0;
  const uint32_t temporary = AllocImageBuffer(pixel_count);
  if (temporary == 0) {
    FreeImageBuffer(buffer);
    return 0;
  }
  const uint32_t read = ImageStreamRead(temporary, 1, pixel_count, source.stream.ptr());
  const vdk::GuestPtr<vdk::be_u8> from(temporary);
  const vdk::GuestPtr<vdk::be_u8> to(buffer);
  for (uint32_t i = 0; i < read; ++i) {
    const uint8_t v = from[i];
    to[3 * i] = v;
    to[3 * i + 1] = v;
    to[3 * i + 2] = v;
  }
  FreeImageBuffer(temporary);
  return buffer;
}

// The host bytes of a guest buffer (allocations never cross the edges of guest memory, so this
// is null only for a wild address).
uint8_t* HostBytes(uint32_t address, uint32_t size) {
  return reinterpret_cast<uint8_t*>(
      vdk::guest::GuestArray<vdk::be_u8>(vdk::GuestPtr<vdk::be_u8>(address), size).host());
}

// Bytes of a stream read a chunk at a time into a guest buffer of its own.
class ChunkedInput {
 public:
  static constexpr uint32_t kChunk = 4096;
  explicit ChunkedInput(StreamPtr stream) : stream_(stream), chunk_(AllocImageBuffer(kChunk)) {
    host_ = chunk_ != 0 ? HostBytes(chunk_, kChunk) : nullptr;
  }
  ~ChunkedInput() {
    if (chunk_ != 0) FreeImageBuffer(chunk_);
  }
  ChunkedInput(const ChunkedInput&) = delete;
  ChunkedInput& operator=(const ChunkedInput&) = delete;

  bool ok() const { return host_ != nullptr; }
  // Copies up to n bytes to destination; fewer at the end of the data.
  uint32_t Take(uint8_t* destination, uint32_t n) {
    if (n <= size_ - at_) {  // the common case: all of it in the chunk
      std::memcpy(destination, host_ + at_, n);
      at_ += n;
      return n;
    }
    uint32_t done = 0;
    while (done < n) {
      if (at_ == size_ && !Refill()) break;
      const uint32_t part = n - done < size_ - at_ ? n - done : size_ - at_;
      std::memcpy(destination + done, host_ + at_, part);
      at_ += part;
      done += part;
    }
    return done;
  }

 private:
  bool Refill() {
    size_ = ImageStreamRead(chunk_, 1, kChunk, stream_);
    at_ = 0;
    return size_ != 0;
  }

  StreamPtr stream_;
  uint32_t chunk_;
  uint8_t* host_;
  uint32_t size_ = 0;
  uint32_t at_ = 0;
};

// Type 10: packets of a count byte (bit 7: one pixel repeated, else literal pixels). A packet
// that runs past the last pixel is cut there; the end of the data ends the image.
uint32_t ReadRunLength(TgaSource& source, uint32_t pixel_bytes, uint32_t pixel_count) {
  ChunkedInput input(source.stream.ptr());
  if (!input.ok()) return 0;
  const uint32_t buffer = AllocPixels(pixel_count, pixel_bytes);
  if (buffer == 0) return 0;
  const uint32_t pixels = buffer + PaletteBytes(pixel_bytes);
  uint8_t* const out = HostBytes(pixels, pixel_count * pixel_bytes);
  if (out == nullptr) return buffer;
  uint32_t n = 0;  // pixels stored
  uint8_t packet;
  while (n < pixel_count && input.Take(&packet, 1) == 1) {
    const uint32_t left = pixel_count - n;
    const uint32_t count = (packet & 0x7Fu) + 1u < left ? (packet & 0x7Fu) + 1u : left;
    uint8_t* at = out + size_t{n} * pixel_bytes;
    if ((packet & 0x80) != 0) {
      uint8_t pixel[4];
      if (input.Take(pixel, pixel_bytes) != pixel_bytes) break;
      for (uint32_t i = 0; i < count; ++i, at += pixel_bytes)
        std::memcpy(at, pixel, pixel_bytes);
    } else if (input.Take(at, count * pixel_bytes) != count * pixel_bytes) {
      break;  // the data ends inside the packet
    }
    n += count;
  }
  return buffer;
}

}  // namespace

bool ExpandTgaOptionPresent() {
  const uint32_t line = engine::game::kGetLaunchString();
  return line != 0 && vdk::crt::Strstr(line, kExpandTgaOptionString) != 0;
}

namespace {

// ReadTgaFile's work: true when the pixels were widened to 4 bytes by the expansion option.
bool ReadTga(uint32_t folder_or_data, uint32_t name, ImagePtr image, uint32_t data_length) {
  TgaSource source(folder_or_data, name, data_length);
  ClearImageFields(image);
  if (!source.open) return false;
  image->top_down_source = 0;
  source.ReadHeader();
  const TgaHeader& h = *source.header;
  const uint32_t depth = h.pixel_depth;
  const uint32_t pixel_bytes = depth / 8;
  image->top_down_source = h.descriptor == kTgaTopDownDescriptor ? 1 : 0;
  image->bytes_per_pixel = static_cast<uint8_t>(pixel_bytes);
  image->width = Little16(h.width);
  image->height = Little16(h.height);
  image->format = FormatOfDepth(depth);
  const uint32_t pixel_count = ImageBufferBytes(image->width, image->height, 1);
  const uint8_t type = h.image_type;
  if (type != kTgaColourMapped && type != kTgaTrueColour && type != kTgaGrey &&
      type != kTgaRunLength) {
    return false;  // not a type read here: the header's fields stay
  }
  if (type == kTgaColourMapped && (depth != 8 || h.colour_map_entry_bits != 24)) {
    ReportImageError(kErrorBadTgaColourMap, source.path.locals());
    ClearImageFields(image);
    return false;
  }
  if (!KnownDepth(depth) || pixel_count == 0) {
    ClearImageFields(image);  // a depth or size no image of these types has
    return false;
  }
  uint32_t buffer = 0;
  bool expanded = false;
  switch (type) {
    case kTgaColourMapped:
      buffer = ReadColourMapped(source, pixel_count);
      break;
    case kTgaTrueColour:
      ImageStreamSeek(source.stream.ptr(), PixelDataOffset(h));
      expanded = pixel_bytes == 3 && ExpandTgaOptionPresent();
      buffer = expanded ? ReadExpanded(source, pixel_count)
                        : ReadTrueColour(source, pixel_bytes, pixel_count);
      break;
    case kTgaGrey:
      image->bytes_per_pixel = 3;
      ImageStreamSeek(source.stream.ptr(), PixelDataOffset(h));
      buffer = ReadGrey(source, pixel_count);
      break;
    default:
      ImageStreamSeek(source.stream.ptr(), PixelDataOffset(h));
      buffer = ReadRunLength(source, pixel_bytes, pixel_count);
      break;
  }
  if (buffer == 0) {
    ClearImageFields(image);  // larger than any image taken, or no memory for it
    return false;
  }
  image->pixels = buffer;
  return expanded;
}

}  // namespace

void ReadTgaFile(uint32_t folder_or_data, uint32_t name, ImagePtr image, uint32_t data_length) {
  vdk::guest::Enter<"ReadTgaFile">();
  ReadTga(folder_or_data, name, image, data_length);
}

void ReadTgaInfo(uint32_t folder_or_data, uint32_t name, ImagePtr image, uint32_t data_length) {
  vdk::guest::Enter<"ReadTgaInfo">();
  TgaSource source(folder_or_data, name, data_length);
  ClearImageFields(image);
  if (!source.open) return;
  source.ReadHeader();
  const TgaHeader& h = *source.header;
  const uint32_t depth = h.pixel_depth;
  image->width = Little16(h.width);
  image->height = Little16(h.height);
  if (h.image_type == kTgaColourMapped) {
    image->bytes_per_pixel = static_cast<uint8_t>(h.colour_map_entry_bits / 8);
  } else if (h.image_type == kTgaGrey) {
    image->bytes_per_pixel = 3;
  } else {
    image->bytes_per_pixel = static_cast<uint8_t>(depth / 8);
  }
  image->format = depth == 8 ? kFormatIndexed8 : FormatOfDepth(depth);
}

void ReadTgaInfoAt(uint32_t /*unused*/, uint32_t folder_or_data, uint32_t name, ImagePtr image) {
  vdk::guest::Enter<"ReadTgaInfoAt">();
  ReadTgaInfo(folder_or_data, name, image);
}

namespace {

// The rows reversed as 4-byte pixels only where the reader widened them: a grey or run-length
// image of 3-byte pixels is turned as such whatever the launch options say.
void FlipTgaRows(ImagePtr image, bool expanded) {
  if (expanded) {
    FlipImageRowsExpanded(image);
  } else {
    FlipImageRows(image);
  }
}

// Reads and turns a file stored top row first; true when the pixels were widened.
bool LoadBottomUp(uint32_t folder_or_data, uint32_t name, ImagePtr image) {
  vdk::guest::Enter<"ReadTgaFile">();
  const bool expanded = ReadTga(folder_or_data, name, image, 0);
  if (image->pixels != 0 && image->top_down_source == 1) FlipTgaRows(image, expanded);
  return expanded;
}

}  // namespace

void LoadTgaFile(uint32_t folder_or_data, uint32_t name, ImagePtr image, uint32_t data_length) {
  vdk::guest::Enter<"ReadTgaFile">();
  const bool expanded = ReadTga(folder_or_data, name, image, data_length);
  if (image->pixels != 0) FlipTgaRows(image, expanded);
}

void LoadImageFile(uint32_t folder_or_data, uint32_t name, ImagePtr image) {
  vdk::guest::Enter(kLoadImageFile);
  LoadTgaFile(folder_or_data, name, image, 0);
}
VDK_GUEST_FUNCTION(kLoadImageFile, LoadImageFile);

void LoadTgaBottomUp(uint32_t /*unused*/, uint32_t folder_or_data, uint32_t name, ImagePtr image) {
  vdk::guest::Enter<"LoadTgaBottomUp">();
  LoadBottomUp(folder_or_data, name, image);
}

void LoadTgaTopDown(uint32_t /*unused*/, uint32_t folder_or_data, uint32_t name, ImagePtr image) {
  vdk::guest::Enter<"LoadTgaTopDown">();
  vdk::guest::Enter<"LoadTgaBottomUp">();
  const bool expanded = LoadBottomUp(folder_or_data, name, image);
  if (image->pixels != 0) FlipTgaRows(image, expanded);
}

}  // namespace tavo::resource::image
