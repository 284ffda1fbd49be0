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
// bytes in guest memory (data_length 0: up to the end of the loaded file block that holds it, none
// when no block does). Otherwise the path (folder and name joined when the folder is given and
// not empty, else the name alone) is formatted into path_buffer (kImagePathCapacity bytes) and the
// file opened for reading; a path that does not fit is refused (the stream stays closed). Returns
// the handle word: not 0 when the stream is open.
uint32_t OpenImageSource(StreamPtr stream, uint32_t folder_or_data, uint32_t name,
                         uint32_t data_length, uint32_t path_buffer);

// ---- Pixel formats and surface conversions ------------------------------------------------------

using FormatPtr = vdk::GuestPtr<PixelFormatDesc>;

// Copies table descriptor id (nothing for an id past the table).
void GetPixelFormatDesc(FormatPtr destination, uint16_t id);
void CopyPixelFormatDesc(FormatPtr destination, FormatPtr source);
// The display surface's descriptor into destination when the view group (0..15) exists: 1; else
// 0 with destination untouched.
uint32_t GetDisplayPixelFormat(FormatPtr destination, uint32_t group);
// The registered descriptor id, or 0 when id is not below the registered count.
uint32_t GetPixelFormatDescPtr(uint16_t id);
// Registers a copy of the descriptor under the next id (written into the caller's descriptor
// too) and returns it; -1 when the table is full.
int16_t RegisterPixelFormat(FormatPtr descriptor);
// Copies the first registered descriptor with these four channel masks: 1, else 0.
uint32_t FindPixelFormatByMasks(FormatPtr destination, uint32_t red_mask, uint32_t green_mask,
                                uint32_t blue_mask, uint32_t alpha_mask);
// 3-byte pixels into the first three bytes of 4-byte pixels (the fourth keeps its value).
void CopyRgb24Pixels(uint32_t destination, uint32_t source, int32_t width, int32_t height);
// 3-byte pixels b0, b1, b2 packed into big-endian words (b0 >> 3) << 11 | (b1 >> 2) << 5 | b2 >> 3.
void ConvertRgb24ToRgb565(uint32_t destination, uint32_t source, int32_t width, int32_t height);
// Converts byte_count / 2 big-endian 16-bit pixels in place, channel by channel (alpha dropped);
// nothing when the descriptors' ids are equal.
void ConvertPixels16(FormatPtr destination_format, FormatPtr source_format, uint32_t pixels,
                     uint32_t byte_count);
// Reverses the rows of 3-byte pixels in place; rows longer than kRgb24FlipRowBytes stay.
void FlipRgb24Rows(uint32_t pixels, int32_t width, int32_t height);

// ---- TGA files ----------------------------------------------------------------------------------

// Every reader takes a folder (or a file image in memory when name is 0) and a name; a memory
// image is data_length bytes long (0: see OpenImageSource). Success is image->pixels not 0.

// Reads a TGA image of type 1 (8-bit indices, 24-bit palette), 2 (16, 24 or 32 bits), 3 (grey,
// read as 3-byte pixels) or 10 (run-length coded), rows in the file's order.
void ReadTgaFile(uint32_t folder_or_data, uint32_t name, ImagePtr image, uint32_t data_length = 0);
// The header alone: bytes_per_pixel, width, height and format.
void ReadTgaInfo(uint32_t folder_or_data, uint32_t name, ImagePtr image, uint32_t data_length = 0);
// ReadTgaInfo with a first argument nobody reads (the renderer's form).
void ReadTgaInfoAt(uint32_t unused, uint32_t folder_or_data, uint32_t name, ImagePtr image);
// ReadTgaFile, then the rows reversed: a file stored bottom row first ends top row first.
inline constexpr vdk::guest::Entry<0x822AA390,
                                   void(uint32_t folder_or_data, uint32_t name, ImagePtr image)>
    kLoadImageFile;
void LoadImageFile(uint32_t folder_or_data, uint32_t name, ImagePtr image);
// LoadImageFile of a memory image of data_length bytes (or of a file, when name is not 0).
void LoadTgaFile(uint32_t folder_or_data, uint32_t name, ImagePtr image, uint32_t data_length);
// ReadTgaFile, with the rows reversed only for a file stored top row first.
void LoadTgaBottomUp(uint32_t unused, uint32_t folder_or_data, uint32_t name, ImagePtr image);
// LoadTgaBottomUp, then the rows reversed once more.
void LoadTgaTopDown(uint32_t unused, uint32_t folder_or_data, uint32_t name, ImagePtr image);
// Whether the launch command line holds the option that expands 24-bit TGA pixels to 4 bytes.
bool ExpandTgaOptionPresent();

// ---- BMP files ----------------------------------------------------------------------------------

// Reads an uncompressed 8-bit (palette first) or 24-bit BMP file, rows in the file's order (a file
// stored top row first is turned to the usual bottom-first order) and packed in the record
// whether or not the file pads them. No report.
void ReadBmpFile(uint32_t folder_or_data, uint32_t name, ImagePtr image, uint32_t data_length = 0);
void ReadBmpInfo(uint32_t folder_or_data, uint32_t name, ImagePtr image, uint32_t data_length = 0);
// ReadBmpFile, then the rows reversed so that they end top row first.
void LoadBmpFile(uint32_t folder_or_data, uint32_t name, ImagePtr image, uint32_t data_length = 0);
// The same through an archive file (the archive may be 0); a refused file reports error 8.
void ReadPackedBmpFile(uint32_t archive, uint32_t folder, uint32_t name, ImagePtr image);
// 24-bit files only.
void ReadPackedBmpInfo(uint32_t archive, uint32_t folder, uint32_t name, ImagePtr image);
void LoadPackedBmpFile(uint32_t archive, uint32_t folder, uint32_t name, ImagePtr image);
// Writes level 0 as a BMP file, bottom row first (1-byte images with their palette).
void SaveBmpFile(uint32_t path, ImagePtr image);

// Little-endian fields of file headers.
inline uint32_t Little16(const vdk::be_u8 (&field)[2]) {
  return uint32_t{field[0]} | uint32_t{field[1]} << 8;
}
inline uint32_t Little32(const vdk::be_u8 (&field)[4]) {
  return uint32_t{field[0]} | uint32_t{field[1]} << 8 | uint32_t{field[2]} << 16 |
         uint32_t{field[3]} << 24;
}

// ---- Single pixels and colour arithmetic --------------------------------------------------------

using ColourPtr = vdk::GuestPtr<PixelColour>;

// Pixel (x, y) of level 0 (not bounded: callers keep it inside) as an integer colour; 1 for the
// formats 565, 1555, 4444, 888 and 8888, else 0 with out untouched.
uint32_t GetPixel(ImagePtr image, int32_t x, int32_t y, ColourPtr out);
// Writes an integer colour (a float colour is not written; still 1); 0 for other formats.
uint32_t SetPixel(ImagePtr image, int32_t x, int32_t y, ColourPtr colour);
void MakeColour(ColourPtr colour, uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha);
void MakeFloatColour(ColourPtr colour, float red, float green, float blue, float alpha);
// Adds channel by channel when both kinds are integer or both float.
void AddColour(ColourPtr destination, ColourPtr source);
// Multiplies by 1 / divisor.
void DivideColour(ColourPtr colour, float divisor);
// Integer red, green, blue to float Y, I, Q (target 1) and back (target 0).
void ConvertColour(ColourPtr colour, uint32_t target_kind);
// The image halved along both axes into destination (through a temporary record, freed after).
void HalveImage(ImagePtr destination, ImagePtr source, uint32_t target_format);

// ---- The image block ----------------------------------------------------------------------------

using ColourRecordPtr = vdk::GuestPtr<ImageColour>;

// Loads the named image (a random numbered variant when the name carries the marker) into the
// block's surface, trying the TGA, JPEG, PNG and BMP readers in turn.
void LoadImageBlock(uint32_t name);
// Where the needle first matches the text ignoring case, in one pass without backtracking; 0 when
// it does not.
uint32_t FindSubstringNoCase(uint32_t text, uint32_t needle);
// The surface operations: stubs in this system (no surface is created, locked or written). The
// block calls them through the table, where a real surface may stand in.
inline constexpr vdk::guest::Entry<0x821D1FA8, uint32_t(uint32_t handle_cell, uint32_t width,
                                                        uint32_t height, uint32_t bits)>
    kCreateImageSurfaceStub;
inline constexpr vdk::guest::Entry<0x821D1FB0, void(vdk::GuestPtr<vdk::be_u32> handle_cell)>
    kClearSurfaceHandle;
inline constexpr vdk::guest::Entry<0x821D1FC0, uint32_t(uint32_t handle)> kLockImageSurfaceStub;
uint32_t CreateImageSurfaceStub(uint32_t handle_cell, uint32_t width, uint32_t height,
                                uint32_t bits);
void ClearSurfaceHandle(vdk::GuestPtr<vdk::be_u32> handle_cell);
uint32_t LockImageSurfaceStub(uint32_t handle);
void UnlockImageSurfaceStub(uint32_t handle, uint32_t pixels_cell);

// The progress bar: counted and painted only while the block is shown.
void AdvanceImageBlockProgress(uint32_t delta);
void FillProgressBar(uint32_t from_extent, uint32_t to_extent);
void BlendImageBlockPixel(int32_t x, int32_t y, ColourRecordPtr colour);
void DrawImageSurface(uint32_t index, uint8_t present);
void DrawImageBlockIfAdvanced();
void DrawImageBlockSurface();
void RefreshImageBlockView();
void SetImageBlockView(int16_t first_id, int16_t view_id, uint32_t value);
void RegisterImageBlockModule();
void NotifyImageListeners();
void NotifyProgressListeners();
uint32_t GetCalendarTime(uint32_t time_cell);
void ClearImageArchiveHandle();
void CloseImageArchive();
void EmptyImageBlockHook();

// Empties the block (name, shown, surface), optionally loading another image after it; draws its
// surface when it has one; repaints the whole progress bar.
void ResetImageBlock();
void ReloadImageBlock(uint32_t name);
void DrawImageBlockIfLoaded();
void RedrawProgressBar();
void EmptyImageBlockOperation();

// ---- Module start-up

// Register the image modules' error-report numbers when they hold 255: A then clears the word
// 0x82C6C14C, B sets the byte 0x82CA087C to 255.
inline constexpr vdk::guest::Entry<0x8223AA40, void()> kRegisterImageModuleA;
inline constexpr vdk::guest::Entry<0x822A7468, void()> kRegisterImageModuleB;
inline constexpr vdk::guest::Entry<0x82239B30, void()> kRegisterImageModuleC;

}  // namespace tavo::resource::image

#if __has_include("resource/image/image_codecs_api.h")
#include "resource/image/image_codecs_api.h"
#endif
