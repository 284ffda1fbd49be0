// The BMP reader (through the image stream or an archive file) and the BMP writer.
#include <vdkruntime/crt/memory_string.h>
#include <vdkruntime/files/stdio.h>

#include "resource/image/image_api.h"

namespace tavo::resource::image {

namespace {

// What a header says once it is taken, with the file offsets of the palette and the pixel data.
struct BmpLayout {
  bool accepted;
  uint8_t bytes_per_pixel;
  uint32_t width;
  uint32_t height;
  bool top_down;
  uint32_t palette_at;       // the end of the info header
  uint32_t palette_entries;  // 8-bit files
  uint32_t data_at;
  bool padded_rows;  // each row filled up to a multiple of 4 bytes
};

// The info header sizes whose first 40 bytes are the fields read here (the later ones add colour
// masks and colour-space data before the palette).
bool KnownInfoSize(uint32_t size) {
  return size == 40 || size == 52 || size == 56 || size == 108 || size == 124;
}

// Signature "BM", one plane, no compression, 8 or 24 bits (24 only when only_24); a width of at
// least 1 and a height other than 0 whose magnitude fits 31 bits.
//
// The game's own files are packed: the palette and the rows right after a 40-byte info header,
// rows without filler. Other files are read as their header describes them: a known larger info
// header moves the palette, a colour count below 256 shortens it, a pixel data offset past the
// palette moves the rows, and rows are padded to 4 bytes when the header's image size or file
// size counts them so.
BmpLayout TakeHeaders(const BmpHeaders& h, bool only_24) {
  const uint32_t bits = Little16(h.bit_count);
  const int32_t width = static_cast<int32_t>(Little32(h.width));
  const int32_t height = static_cast<int32_t>(Little32(h.height));
  const bool bits_ok = bits == 24 || (bits == 8 && !only_24);
  if (h.signature[0] != 'B' || h.signature[1] != 'M' || Little16(h.planes) != 1 || !bits_ok ||
      Little32(h.compression) != 0 || width <= 0 || height == 0 || height == INT32_MIN) {
    return {};
  }
  BmpLayout layout{};
  layout.accepted = true;
  layout.bytes_per_pixel = static_cast<uint8_t>(bits / 8);
  layout.width = static_cast<uint32_t>(width);
  layout.height = static_cast<uint32_t>(height < 0 ? -height : height);
  layout.top_down = height < 0;
  const uint32_t info_size = Little32(h.info_size);
  layout.palette_at = 14 + (KnownInfoSize(info_size) ? info_size : kBmpInfoBytes);
  const uint32_t colours = Little32(h.colours_used);
  layout.palette_entries = bits != 8                                   ? 0
                           : colours != 0 && colours < kPaletteEntries ? colours
                                                                       : kPaletteEntries;
  const uint32_t after_palette = layout.palette_at + 4 * layout.palette_entries;
  const uint32_t offset = Little32(h.data_offset);
  layout.data_at = offset > after_palette ? offset : after_palette;
  const uint64_t row = uint64_t{layout.width} * layout.bytes_per_pixel;
  const uint64_t padded = (row + 3) / 4 * 4 * layout.height;
  layout.padded_rows = row % 4 != 0 && (Little32(h.image_size) == padded ||
                                        Little32(h.file_size) == layout.data_at + padded);
  return layout;
}

void StoreLayout(ImagePtr image, const BmpLayout& layout) {
  image->bytes_per_pixel = layout.bytes_per_pixel;
  image->width = layout.width;
  image->height = layout.height;
  image->format = layout.bytes_per_pixel == 1 ? kFormatIndexed8 : kFormat888;
}

// Passes over n bytes of the source through read, a chunk at a time; false when the data ends
// first.
template <typename Read>
bool SkipBytes(Read& read, uint32_t n) {
  constexpr uint32_t kChunk = 256;
  const vdk::guest::StackLocal<vdk::be_u8[kChunk]> chunk;
  while (n != 0) {
    const uint32_t part = n < kChunk ? n : kChunk;
    if (read(chunk.address(), part) != part) return false;
    n -= part;
  }
  return true;
}

// Reads the palette and pixel data of an accepted header through read(destination, bytes), which
// returns the bytes it delivered, from just after the 54 header bytes. Palette entries the file
// does not hold are black; a file stored top row first is turned to bottom row first, as other
// BMP files hold them.
template <typename Read>
void ReadPixelData(ImagePtr image, const BmpLayout& layout, Read&& read) {
  const uint32_t extra = layout.bytes_per_pixel == 1 ? kPaletteBytes : 0;
  const uint32_t bytes =
      ImageBufferBytes(layout.width, layout.height, layout.bytes_per_pixel, extra);
  if (bytes == 0) {
    ClearImageFields(image);  // larger than any image taken
    return;
  }
  const uint32_t buffer = AllocImageBuffer(bytes);
  if (buffer == 0) {
    ClearImageFields(image);
    return;
  }
  image->pixels = buffer;
  uint32_t position = kBmpHeaderBytes;
  bool more = true;
  if (extra != 0) {
    const uint32_t palette = 4 * layout.palette_entries;
    vdk::crt::Memset(buffer + palette, 0, kPaletteBytes - palette);
    more = SkipBytes(read, layout.palette_at - position) && read(buffer, palette) == palette;
    position = layout.palette_at + palette;
  }
  more = more && SkipBytes(read, layout.data_at - position);
  const uint32_t pixels = buffer + extra;
  const uint32_t row = layout.width * layout.bytes_per_pixel;
  if (!layout.padded_rows) {
    if (more) read(pixels, bytes - extra);
  } else {
    const uint32_t filler = (4 - row % 4) % 4;
    for (uint32_t r = 0; more && r < layout.height; ++r) {
      more = read(pixels + r * row, row) == row && SkipBytes(read, filler);
    }
  }
  if (layout.top_down) FlipImageRows(image);
}

}  // namespace

namespace {

// The image stream's form of both readers.
void ReadFromStream(uint32_t folder_or_data, uint32_t name, ImagePtr image, uint32_t data_length,
                    bool with_pixels) {
  vdk::guest::StackLocal<ImageStream> stream;
  vdk::guest::StackLocal<BmpHeaders> headers;
  vdk::guest::StackFrame path(kImagePathCapacity);
  OpenImageSource(stream.ptr(), folder_or_data, name, data_length, path.locals());
  ClearImageFields(image);
  if (stream->handle == 0) return;
  ImageStreamRead(headers.address(), 14, 1, stream.ptr());
  ImageStreamRead(headers.address() + 14, kBmpInfoBytes, 1, stream.ptr());
  const BmpLayout layout = TakeHeaders(*headers, false);
  if (layout.accepted) {
    StoreLayout(image, layout);
    if (with_pixels) {
      ReadPixelData(image, layout, [&](uint32_t destination, uint32_t bytes) {
        return ImageStreamRead(destination, 1, bytes, stream.ptr());
      });
    }
  }
  ImageStreamClose(stream.ptr());
}

// The archive file's form of both readers.
void ReadFromArchive(uint32_t archive, uint32_t folder, uint32_t name, ImagePtr image,
                     bool with_pixels) {
  ClearImageFields(image);
  vdk::guest::StackLocal<vdk::be_u32> file;
  vdk::guest::StackLocal<BmpHeaders> headers;
  *file = OpenArchiveFile(ArchivePtr(archive), folder, name);
  if (*file == 0) return;
  const ArchiveFilePtr stream(*file);
  ReadArchiveFile(headers.address(), 14, 1, stream);
  ReadArchiveFile(headers.address() + 14, kBmpInfoBytes, 1, stream);
  const BmpLayout layout = TakeHeaders(*headers, !with_pixels);
  if (!layout.accepted) {
    ReportImageError(kErrorBadArchiveBmp, name);
  } else if (!with_pixels) {
    BmpLayout header = layout;
    header.bytes_per_pixel = 3;
    StoreLayout(image, header);
  } else {
    StoreLayout(image, layout);
    ReadPixelData(image, layout, [&](uint32_t destination, uint32_t bytes) {
      // The archive file counts in signed elements: a byte count above 2 GB never gets here.
      return ReadArchiveFile(destination, 1, static_cast<int32_t>(bytes), stream);
    });
  }
  CloseArchiveFile(file.ptr());
}

}  // namespace

void ReadBmpFile(uint32_t folder_or_data, uint32_t name, ImagePtr image, uint32_t data_length) {
  vdk::guest::Enter<"ReadBmpFile">();
  ReadFromStream(folder_or_data, name, image, data_length, true);
}

void ReadBmpInfo(uint32_t folder_or_data, uint32_t name, ImagePtr image, uint32_t data_length) {
  vdk::guest::Enter<"ReadBmpInfo">();
  ReadFromStream(folder_or_data, name, image, data_length, false);
}

void LoadBmpFile(uint32_t folder_or_data, uint32_t name, ImagePtr image, uint32_t data_length) {
  vdk::guest::Enter<"LoadBmpFile">();
  ReadBmpFile(folder_or_data, name, image, data_length);
  if (image->pixels != 0) FlipImageRows(image);
}

namespace {

// The front end's third decoder: LoadBmpFile of a file, or of a memory image read up to the end
// of the loaded block that holds it.
void LoadBmpFileEntry(uint32_t folder_or_data, uint32_t name, ImagePtr image) {
  vdk::guest::Enter(kDecodeImageC);
  LoadBmpFile(folder_or_data, name, image, 0);
}

}  // namespace
VDK_GUEST_FUNCTION(kDecodeImageC, LoadBmpFileEntry);

void ReadPackedBmpFile(uint32_t archive, uint32_t folder, uint32_t name, ImagePtr image) {
  vdk::guest::Enter<"ReadPackedBmpFile">();
  ReadFromArchive(archive, folder, name, image, true);
}

void ReadPackedBmpInfo(uint32_t archive, uint32_t folder, uint32_t name, ImagePtr image) {
  vdk::guest::Enter<"ReadPackedBmpInfo">();
  ReadFromArchive(archive, folder, name, image, false);
}

void LoadPackedBmpFile(uint32_t archive, uint32_t folder, uint32_t name, ImagePtr image) {
  vdk::guest::Enter<"LoadPackedBmpFile">();
  ReadPackedBmpFile(archive, folder, name, image);
  if (image->pixels != 0) FlipImageRows(image);
}

namespace {

void PutLittle(vdk::be_u8* field, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i)
    field[i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace

void SaveBmpFile(uint32_t path, ImagePtr image) {
  vdk::guest::Enter<"SaveBmpFile">();
  const uint32_t bpp = image->bytes_per_pixel;
  const uint32_t width = image->width;
  const uint32_t height = image->height;
  const uint32_t palette = bpp == 1 ? kPaletteBytes : 0;
  const uint32_t pixel_bytes = ImageBufferBytes(width, height, bpp);
  if (image->pixels == 0 || pixel_bytes == 0 || bpp > 4 ||
      pixel_bytes + palette + kBmpHeaderBytes < pixel_bytes) {
    return;  // nothing to write, or more than a file of this kind holds
  }
  vdk::guest::StackLocal<BmpHeaders> headers;
  BmpHeaders& h = *headers;
  h.signature[0] = 'B';
  h.signature[1] = 'M';
  PutLittle(h.file_size, pixel_bytes + palette + kBmpHeaderBytes, 4);
  PutLittle(h.data_offset, kBmpHeaderBytes + palette, 4);
  PutLittle(h.info_size, kBmpInfoBytes, 4);
  PutLittle(h.width, width, 4);
  PutLittle(h.height, height, 4);
  PutLittle(h.planes, 1, 2);
  PutLittle(h.bit_count, bpp * 8, 2);
  PutLittle(h.image_size, pixel_bytes, 4);
  ConvertSlashes(kEmptyString, path);
  const uint32_t file = vdk::files::Fopen(path, kWriteModeString);
  if (file == 0) return;
  vdk::files::Fwrite(headers.address(), 14, 1, file);
  vdk::files::Fwrite(headers.address() + 14, kBmpInfoBytes, 1, file);
  uint32_t level = image->pixels;
  if (palette != 0) {
    // The palette section an 8-bit file needs, before the indices.
    vdk::files::Fwrite(level, 1, kPaletteBytes, file);
    level += kPaletteBytes;
  }
  for (uint32_t r = height; r-- > 0;) {
    for (uint32_t c = 0; c < width; ++c) {
      vdk::files::Fwrite(level + (r * width + c) * bpp, bpp, 1, file);
    }
  }
  vdk::files::Fclose(file);
}

}  // namespace tavo::resource::image
