// What the PNG and JPEG readers and writers share: the libpng callbacks, the copies between the
// host buffers of the libraries and guest streams and files, and the readers' six forms.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include <jpeglib.h>
#include <png.h>

#include <vdk/guest/entry.h>
#include <vdk/trace.h>

#include "resource/image/image_api.h"

namespace tavo::resource::image {

// The io pointer the PNG reader and writer register: a guest address (of the ImageStream, or of
// the guest C file) carried as the pointer's value.
void* IoPointer(uint32_t address);
uint32_t IoAddress(png_structp png);

// libpng's fatal errors leave the library by this exception (libpng's frames hold nothing that
// needs cleaning); the reader or writer catches it. Warnings are not shown.
struct PngFailure {};
[[noreturn]] void PngError(png_structp png, png_const_charp message);
void PngWarning(png_structp png, png_const_charp message);

// libpng's read callback: size bytes from the ImageStream registered as the io pointer. A short
// read raises a libpng error, so that libpng never decodes bytes that were not read.
void PngReadFromStream(png_structp png, png_bytep data, size_t size);
// libpng's write callback: size bytes to the guest C file registered as the io pointer; short
// writes are not reported.
void PngWriteToFile(png_structp png, png_bytep data, size_t size);

// libjpeg's fatal errors leave the library by this exception, which the reader or writer that
// drives it catches (libjpeg's frames hold nothing that needs cleaning).
struct JpegFailure {};
// libjpeg's error exit: throws JpegFailure; prints nothing.
[[noreturn]] void JpegErrorJump(j_common_ptr codec);
// The standard error manager with JpegErrorJump as its exit and no message output (warnings are
// only counted); returns what jpeg_std_error returns.
jpeg_error_mgr* SetUpJpegErrors(jpeg_error_mgr& errors);
// The most memory libjpeg may use for one image (its working arrays), beside the pixel buffer.
inline constexpr long kMaxJpegWorkingBytes = 256L << 20;

// Reads up to bytes bytes from the stream into host memory with ImageStreamRead, through a guest
// buffer on the guest stack; returns the bytes read.
size_t ReadStreamToHost(StreamPtr stream, uint8_t* destination, size_t bytes);
// Writes bytes bytes from host memory with ImageStreamWrite (stream) or fwrite (a guest C file);
// returns the bytes written.
size_t WriteHostToStream(StreamPtr stream, const uint8_t* source, size_t bytes);
size_t WriteHostToFile(uint32_t file, const uint8_t* source, size_t bytes);

// The host location of row row of a packed pixel buffer.
inline uint8_t* PixelRow(uint32_t pixels, uint32_t row_bytes, uint32_t row) {
  return vdk::guest::HostOf(pixels + row * row_bytes);
}

// How far a reader goes: the header only (the Info forms) or the pixels too.
enum class ReadDepth : uint8_t { kHeader, kFull };

// A reader's body: opens the source (folder_or_data, name, data_length as OpenImageSource takes
// them), clears the record and fills it as far as depth asks.
using ReaderBody = void (*)(uint32_t folder_or_data, uint32_t name, uint32_t data_length,
                            ImagePtr image, ReadDepth depth);

// The six forms of a reader over its body, as image_codecs_api.h describes them, each traced under
// its own name (given in the order of the members). Load and the At forms go through the form
// they extend, so a trace shows both names.
template <ReaderBody Read, vdk::trace::OwnTraceName kReadFileName,
          vdk::trace::OwnTraceName kReadInfoName, vdk::trace::OwnTraceName kLoadFileName,
          vdk::trace::OwnTraceName kReadFileAtName, vdk::trace::OwnTraceName kReadInfoAtName,
          vdk::trace::OwnTraceName kLoadFileAtName>
struct ReaderForms {
  static void ReadFile(uint32_t folder_or_data, uint32_t name, ImagePtr image,
                       uint32_t data_length) {
    vdk::guest::Enter<kReadFileName>();
    Read(folder_or_data, name, data_length, image, ReadDepth::kFull);
  }
  static void ReadInfo(uint32_t folder_or_data, uint32_t name, ImagePtr image,
                       uint32_t data_length) {
    vdk::guest::Enter<kReadInfoName>();
    Read(folder_or_data, name, data_length, image, ReadDepth::kHeader);
  }
  static void LoadFile(uint32_t folder_or_data, uint32_t name, ImagePtr image,
                       uint32_t data_length) {
    vdk::guest::Enter<kLoadFileName>();
    ReadFile(folder_or_data, name, image, data_length);
    if (image->pixels != 0) FlipImageRows(image);
  }
  static void ReadFileAt(uint32_t /*ignored*/, uint32_t folder_or_data, uint32_t name,
                         ImagePtr image) {
    vdk::guest::Enter<kReadFileAtName>();
    ReadFile(folder_or_data, name, image, 0);
  }
  static void ReadInfoAt(uint32_t /*ignored*/, uint32_t folder_or_data, uint32_t name,
                         ImagePtr image) {
    vdk::guest::Enter<kReadInfoAtName>();
    ReadInfo(folder_or_data, name, image, 0);
  }
  static void LoadFileAt(uint32_t /*ignored*/, uint32_t folder_or_data, uint32_t name,
                         ImagePtr image) {
    vdk::guest::Enter<kLoadFileAtName>();
    LoadFile(folder_or_data, name, image, 0);
  }
};

}  // namespace tavo::resource::image
