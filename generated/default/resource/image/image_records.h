// Records and globals of the image front end: the in-memory image, the image stream, the strings
// of the console image the readers use and the bounds every reader applies.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

namespace tavo::resource::image {

// ---- The in-memory image ------------------------------------------------------------------------

// One picture: a pixel buffer from the engine allocator's second channel, its layout and size.
// Rows are packed (width * bytes_per_pixel bytes each); with 1 byte per pixel the buffer starts
// with a palette of 256 entries of blue, green, red, 0. Further mip levels follow level 0, each
// dimension halved unless it is 1. Callers own the record; the front end allocates only the buffer.
struct ImageRecord {
  vdk::be_u32 pixels;  // 0: no image
  vdk::Pad<4> unused_4;
  vdk::be_u8 level_count;  // 0 and 1 both mean one level
  vdk::be_u8 bytes_per_pixel;
  vdk::be_u8 top_down_source;  // the TGA reader's mark for files stored top row first
  vdk::Pad<1> unused_11;
  vdk::be_u32 width;
  vdk::be_u32 height;
  vdk::be_u32 format;  // kFormat...
};
VDK_RECORD_SIZE(ImageRecord, 24);
VDK_RECORD_OFFSET(ImageRecord, level_count, 8);
VDK_RECORD_OFFSET(ImageRecord, bytes_per_pixel, 9);
VDK_RECORD_OFFSET(ImageRecord, top_down_source, 10);
VDK_RECORD_OFFSET(ImageRecord, width, 12);
VDK_RECORD_OFFSET(ImageRecord, height, 16);
VDK_RECORD_OFFSET(ImageRecord, format, 20);

// Pixel layout codes: the digits are the channel widths.
inline constexpr uint32_t kFormatNone = 0;
inline constexpr uint32_t kFormatIndexed8 = 8;  // palette index, the palette before level 0
inline constexpr uint32_t kFormat565 = 565;
inline constexpr uint32_t kFormat1555 = 1555;
inline constexpr uint32_t kFormat4444 = 4444;
inline constexpr uint32_t kFormat888 = 888;    // blue, green, red
inline constexpr uint32_t kFormat8888 = 8888;  // blue, green, red, alpha

// The palette of a 1-byte-per-pixel image: 256 entries of 4 bytes, always this size.
inline constexpr uint32_t kPaletteEntries = 256;
inline constexpr uint32_t kPaletteBytes = 1024;

// The largest pixel buffer a reader takes (a 4096 x 4096 image of 4-byte pixels plus a palette).
// Sizes are computed in 64 bits and a larger image is refused before anything is allocated.
inline constexpr uint64_t kMaxImageBytes = 4096ull * 4096ull * 4ull + kPaletteBytes;

// The engine allocator's selector of every pixel buffer: the second channel, not cleared.
inline constexpr uint32_t kPixelChannel = 1;

// ---- Globals of the front end -------------------------------------------------------------------

// The module number the readers report errors under (0xFF until registered).
inline constexpr vdk::GuestPtr<vdk::be_u8> kImageErrorModule{0x8283E415};
// The error-report switch passed with every report: 0xFF on, 0 off.
inline constexpr vdk::GuestPtr<vdk::be_u8> kImageErrorReporting{0x82CA087C};

// The readers' error codes (reported under threshold 6, so never fatal, and cleared at once).
inline constexpr uint16_t kImageErrorThreshold = 6;
inline constexpr uint16_t kErrorBadArchiveBmp = 8;
inline constexpr uint16_t kErrorBadTgaColourMap = 9;

// ---- Strings of the console image ---------------------------------------------------------------

inline constexpr uint32_t kPathFormatFolderName = 0x82010240;  // joins folder and name
inline constexpr uint32_t kPathFormatName = 0x8200545C;        // the name alone
inline constexpr uint32_t kReadModeString = 0x82005D78;
inline constexpr uint32_t kWriteModeString = 0x820097A8;
inline constexpr uint32_t kExpandTgaOptionString = 0x8201666C;

// The readers' path buffer: 259 characters and the terminating zero. A longer path is refused.
inline constexpr uint32_t kImagePathCapacity = 260;

// ---- The image stream ---------------------------------------------------------------------------

// A C file or a block of guest memory read and written with the shapes of fread and fwrite. Held
// by the caller for one call. The stream is open while handle is not 0. A memory stream carries
// its end, so that no read or write leaves the caller's block.
struct ImageStream {
  vdk::be_u8 kind;  // kStreamFile or (any other value) memory
  vdk::Pad<3> unused_1;
  vdk::be_u32 handle;  // file: the FILE pointer; memory: the address of the next byte
  vdk::be_u32 base;    // file: 0; memory: the block's first byte
  vdk::be_u32 end;     // file: 0; memory: one past the block's last byte
};
VDK_RECORD_SIZE(ImageStream, 16);
VDK_RECORD_OFFSET(ImageStream, handle, 4);
VDK_RECORD_OFFSET(ImageStream, base, 8);
VDK_RECORD_OFFSET(ImageStream, end, 12);

inline constexpr uint8_t kStreamFile = 0;
inline constexpr uint8_t kStreamMemory = 1;

}  // namespace tavo::resource::image
