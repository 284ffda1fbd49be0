// The BMP reader (through the image stream or an archive file) and the BMP writer.
#include <vdkruntime/crt/memory_string.h>
#include <vdkruntime/files/stdio.h>

#include "resource/image/image_api.h"

namespace tavo::resource::image {

namespace {

// What a header says once it is taken.
struct BmpLayout {
  bool accepted;
  uint8_t bytes_per_pixel;
  uint32_t width;
  uint32_t height;
  bool top_down;
};

// Signature "BM", one plane, no compression, 8 or 24 bits (24 only when only_24); a width of at
// least 1 and a height other than 0 whose magnitude fits 31 bits.
BmpLayout TakeHeaders(const BmpHeaders& h, bool only_24) {
  const uint32_t bits = Little16(h.bit_count);
  const int32_t width = static_cast<int32_t>(Little32(h.width));
  const int32_t height = static_cast<int32_t>(Little32(h.height));
  const bool bits_ok = bits == 24 || (bits == 8 && !only_24);
  if (h.signature[0] != 'B' || h.signature[1] != 'M' || Little16(h.planes) != 1 || !bits_ok ||
      Little32(h.compression) != 0 || width <= 0 || height == 0 || height == INT32_MIN) {
    return {false, 0, 0, 0, false};
  }
  return {true, static_cast<uint8_t>(bits / 8), static_cast<uint32_t>(width),
          static_cast<uint32_t>(height < 0 ? -height : height), height < 0};
}

void StoreLayout(ImagePtr image, const BmpLayout& layout) {
  image->bytes_per_pixel = layout.bytes_per_pixel;
  image->width = layout.width;
  image->height = layout.height;
  image->format = layout.bytes_per_pixel == 1 ? kFormatIndexed8 : kFormat888;
}

// Reads the pixel data of an accepted header through read(destination, bytes); a file stored top
// row first is turned to bottom row first, as other BMP files hold them.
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
  read(buffer, bytes);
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
        ImageStreamRead(destination, 1, bytes, stream.ptr());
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
    StoreLayout(image, {true, 3, layout.width, layout.height, layout.top_down});
  } else {
    StoreLayout(image, layout);
    ReadPixelData(image, layout, [&](uint32_t destination, uint32_t bytes) {
      // The archive file counts in signed elements: a byte count above 2 GB never gets here.
      ReadArchiveFile(destination, 1, static_cast<int32_t>(bytes), stream);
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
