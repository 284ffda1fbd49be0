// The image front end: what other subsystems call.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>
#include <vdk/guest/pointer.h>

#include "resource/image/image_records.h"

namespace tavo::resource::image {

using ImagePtr = vdk::GuestPtr<ImageRecord>;
using StreamPtr = vdk::GuestPtr<ImageStream>;

// ---- Whole-image operations ---------------------------------------------------------------------

// Frees the pixel buffer (when there is one) and clears pixels, level_count, bytes_per_pixel,
// width, height and format; offset 4 and top_down_source stay.
inline constexpr vdk::guest::Entry<0x822A7930, void(ImagePtr image)> kFreeImage;
void FreeImage(ImagePtr image);

// Reverse the rows of every level in place (the palette of a 1-byte image stays). The expanded
// form takes 3 bytes per pixel as 4 (a 24-bit TGA read with the expansion option).
void FlipImageRows(ImagePtr image);
void FlipImageRowsExpanded(ImagePtr image);
// Exchanges bytes 0 and 2 of every pixel of level 0 of a 3-byte image; others stay unchanged.
void SwapRedBlue(ImagePtr image);
// The pixels of all levels.
uint32_t CountImagePixels(ImagePtr image);

// Module initialisation: registers the readers' error module once, and turns reporting on.
void RegisterImageErrorModule();
void SetImageErrorReporting(uint8_t on);

// What every reader does first: clears pixels, level_count, bytes_per_pixel, width, height and
// format.
void ClearImageFields(ImagePtr image);
// A reader's non-fatal report: raised under the image module with the switch and the path (or
// name) as message arguments, and cleared at once.
void ReportImageError(uint16_t code, uint32_t path);

// The byte size of a buffer of pixel_count pixels of bytes_per_pixel bytes plus extra bytes,
// computed in 64 bits; 0 when it is above kMaxImageBytes (the image is refused).
uint32_t ImageBufferBytes(uint64_t width, uint64_t height, uint32_t bytes_per_pixel,
                          uint32_t extra = 0);
// A pixel buffer of bytes bytes from the engine allocator's second channel.
uint32_t AllocImageBuffer(uint32_t bytes);
void FreeImageBuffer(uint32_t block);

// ---- The image stream ---------------------------------------------------------------------------

// Opens a file (is_memory 0: fopen of path_or_block with mode) or a memory block of length bytes
// at path_or_block (length is cut where guest addresses end). Returns the handle word: the FILE
// pointer (0 when the open failed) or the block's address.
uint32_t ImageStreamOpen(StreamPtr stream, uint32_t path_or_block, uint32_t mode, uint8_t is_memory,
                         uint32_t length);
// Closes a file; a memory stream needs nothing. The handle word stays.
void ImageStreamClose(StreamPtr stream);
// fread and fwrite of count elements of size bytes. A memory stream moves only the whole elements
// that fit before its end and returns their number.
uint32_t ImageStreamRead(uint32_t destination, uint32_t size, uint32_t count, StreamPtr stream);
uint32_t ImageStreamWrite(uint32_t source, uint32_t size, uint32_t count, StreamPtr stream);
// To an absolute offset from the start (a memory stream stops at its end).
void ImageStreamSeek(StreamPtr stream, uint32_t offset);
void EmptyStreamFunction();

// The readers' source selection. A null name: folder_or_data is a whole file image of data_length
// bytes in guest memory. Otherwise the path (folder and name joined when the folder is given and
// not empty, else the name alone) is formatted into path_buffer (kImagePathCapacity bytes) and the
// file opened for reading; a path that does not fit is refused (the stream stays closed). Returns
// the handle word: not 0 when the stream is open.
uint32_t OpenImageSource(StreamPtr stream, uint32_t folder_or_data, uint32_t name,
                         uint32_t data_length, uint32_t path_buffer);

}  // namespace tavo::resource::image

#if __has_include("resource/image/image_codecs_api.h")
#include "resource/image/image_codecs_api.h"
#endif
