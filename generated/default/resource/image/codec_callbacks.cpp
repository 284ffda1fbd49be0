// libpng's read and write callbacks, libjpeg's error exit, the codec allocator pair, and the copies
// between the libraries' host buffers and guest streams (each through a guest buffer on the guest
// stack, as the stream and file calls take guest addresses).
#include <vdk/guest/frame.h>
#include <vdkruntime/files/stdio.h>

#include "engine/memory/memory_api.h"
#include "resource/image/image_codecs_internal.h"

namespace tavo::resource::image {

namespace {

// The guest buffer of one copy: the largest piece moved per stream call.
constexpr uint32_t kCopyPiece = 8192;
using CopyBuffer = vdk::guest::StackLocal<vdk::be_u8[kCopyPiece]>;

uint32_t Piece(size_t left) {
  return left < kCopyPiece ? static_cast<uint32_t>(left) : kCopyPiece;
}

template <typename Write>
size_t CopyOut(const uint8_t* source, size_t bytes, Write write) {
  const CopyBuffer buffer;
  size_t done = 0;
  while (done < bytes) {
    const uint32_t piece = Piece(bytes - done);
    std::memcpy(vdk::guest::HostOf(buffer.address()), source + done, piece);
    const uint32_t wrote = write(buffer.address(), piece);
    done += wrote;
    if (wrote < piece) break;
  }
  return done;
}

}  // namespace

void* IoPointer(uint32_t address) {
  return reinterpret_cast<void*>(static_cast<uintptr_t>(address));
}

uint32_t IoAddress(png_structp png) {
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(png_get_io_ptr(png)));
}

size_t ReadStreamToHost(StreamPtr stream, uint8_t* destination, size_t bytes) {
  const CopyBuffer buffer;
  size_t done = 0;
  while (done < bytes) {
    const uint32_t piece = Piece(bytes - done);
    const uint32_t got = ImageStreamRead(buffer.address(), 1, piece, stream);
    std::memcpy(destination + done, vdk::guest::HostOf(buffer.address()), got);
    done += got;
    if (got < piece) break;
  }
  return done;
}

size_t WriteHostToStream(StreamPtr stream, const uint8_t* source, size_t bytes) {
  return CopyOut(source, bytes, [stream](uint32_t from, uint32_t n) {
    return ImageStreamWrite(from, 1, n, stream);
  });
}

size_t WriteHostToFile(uint32_t file, const uint8_t* source, size_t bytes) {
  return CopyOut(source, bytes, [file](uint32_t from, uint32_t n) {
    return vdk::files::Fwrite(from, 1, n, file);
  });
}

void PngReadFromStream(png_structp png, png_bytep data, size_t size) {
  vdk::guest::Enter<"PngReadFromStream">();
  const StreamPtr stream(IoAddress(png));
  if (ReadStreamToHost(stream, data, size) != size) png_error(png, "read past the end of the file");
}

void PngWriteToFile(png_structp png, png_bytep data, size_t size) {
  vdk::guest::Enter<"PngWriteToFile">();
  WriteHostToFile(IoAddress(png), data, size);
}

void PngError(png_structp /*png*/, png_const_charp /*message*/) {
  throw PngFailure{};
}

void PngWarning(png_structp /*png*/, png_const_charp /*message*/) {}

void JpegErrorJump(j_common_ptr /*codec*/) {
  throw JpegFailure{};
}

namespace {
void JpegNoOutput(j_common_ptr /*codec*/) {}
}  // namespace

jpeg_error_mgr* SetUpJpegErrors(jpeg_error_mgr& errors) {
  jpeg_error_mgr* const manager = jpeg_std_error(&errors);
  errors.error_exit = JpegErrorJump;
  errors.output_message = JpegNoOutput;
  return manager;
}

uint32_t CodecAlloc(uint32_t /*context*/, uint32_t size) {
  vdk::guest::Enter<"CodecAlloc">();
  return engine::memory::kEngineAlloc(size, kPixelChannel);
}

void CodecFree(uint32_t /*context*/, uint32_t block) {
  vdk::guest::Enter<"CodecFree">();
  FreeImageBuffer(block);
}

uint32_t ForwardDeletePathTree(uint32_t path) {
  vdk::guest::Enter<"ForwardDeletePathTree">();
  return DeletePathTree(path);
}

void EmptyImageFunction() {
  vdk::guest::Enter<"EmptyImageFunction">();
}

}  // namespace tavo::resource::image
