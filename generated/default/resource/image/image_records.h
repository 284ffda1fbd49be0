// Records and globals of the image front end: the in-memory image, the image stream, the strings
// of the console image the readers use and the bounds every reader applies.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "image_constants.h"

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
inline constexpr uint32_t kReadModeString = tavo::image::kReadModeText;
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

// ---- Pixel format descriptors -------------------------------------------------------------------

// One channel of a pixel format: its bit count, the shift of its lowest bit and its mask.
struct PixelChannel {
  vdk::be_u32 bits;
  vdk::be_u32 shift;
  vdk::be_u32 mask;
};
VDK_RECORD_SIZE(PixelChannel, 12);

// A drawing surface's pixel layout (the table's index of it once registered).
struct PixelFormatDesc {
  vdk::be_u16 id;
  vdk::be_u8 has_alpha;
  vdk::Pad<1> unused_3;
  vdk::be_u32 bits_per_pixel;
  vdk::be_u32 pixel_mask;
  vdk::be_u32 bytes_per_pixel;
  PixelChannel red;
  PixelChannel green;
  PixelChannel blue;
  PixelChannel alpha;
};
VDK_RECORD_SIZE(PixelFormatDesc, 64);
VDK_RECORD_OFFSET(PixelFormatDesc, bits_per_pixel, 4);
VDK_RECORD_OFFSET(PixelFormatDesc, bytes_per_pixel, 12);
VDK_RECORD_OFFSET(PixelFormatDesc, red, 16);
VDK_RECORD_OFFSET(PixelFormatDesc, green, 28);
VDK_RECORD_OFFSET(PixelFormatDesc, blue, 40);
VDK_RECORD_OFFSET(PixelFormatDesc, alpha, 52);

// The registered descriptors (initial contents are the console image's), and their count.
inline constexpr uint32_t kPixelFormatCapacity = 32;
inline constexpr vdk::GuestPtr<PixelFormatDesc> kPixelFormatTable{0x828382E0};
inline constexpr vdk::GuestPtr<vdk::be_u16> kPixelFormatCount{0x82838AE0};
// The renderer's byte naming the display surface's descriptor in the table.
inline constexpr vdk::GuestPtr<vdk::be_u8> kDisplayFormatId{0x82B392DC};
// The descriptor of the 5-6-5 layout ConvertRgb24ToRgb565 produces.
inline constexpr uint16_t kRgb565FormatId = 12;
// The longest row FlipRgb24Rows turns (its row buffer).
inline constexpr uint32_t kRgb24FlipRowBytes = 6144;

// ---- TGA files ----------------------------------------------------------------------------------

// The 18-byte header at the start of a TGA file; 16-bit fields little-endian.
struct TgaHeader {
  vdk::be_u8 id_length;
  vdk::be_u8 colour_map_type;
  vdk::be_u8 image_type;
  vdk::be_u8 first_entry[2];
  vdk::be_u8 colour_map_length[2];
  vdk::be_u8 colour_map_entry_bits;
  vdk::be_u8 x_origin[2];
  vdk::be_u8 y_origin[2];
  vdk::be_u8 width[2];
  vdk::be_u8 height[2];
  vdk::be_u8 pixel_depth;
  vdk::be_u8 descriptor;
};
VDK_RECORD_SIZE(TgaHeader, 18);
VDK_RECORD_OFFSET(TgaHeader, colour_map_length, 5);
VDK_RECORD_OFFSET(TgaHeader, colour_map_entry_bits, 7);
VDK_RECORD_OFFSET(TgaHeader, width, 12);
VDK_RECORD_OFFSET(TgaHeader, pixel_depth, 16);

inline constexpr uint8_t kTgaColourMapped = 1;
inline constexpr uint8_t kTgaTrueColour = 2;
inline constexpr uint8_t kTgaGrey = 3;
inline constexpr uint8_t kTgaRunLength = 10;
// The only descriptor taken as rows stored top row first.
inline constexpr uint8_t kTgaTopDownDescriptor = 0x20;

// ---- BMP files ----------------------------------------------------------------------------------

// The 14-byte file header and the first 40 bytes of the info header at the start of a BMP file;
// multi-byte fields little-endian. The game's own files hold packed rows right after them (after
// the 1,024-byte palette for 8-bit files); the readers follow a larger info header, a shorter
// palette, a later pixel data offset and rows padded to 4 bytes where the header gives them.
struct BmpHeaders {
  vdk::be_u8 signature[2];  // "BM"
  vdk::be_u8 file_size[4];
  vdk::be_u8 reserved[4];
  vdk::be_u8 data_offset[4];
  vdk::be_u8 info_size[4];
  vdk::be_u8 width[4];
  vdk::be_u8 height[4];  // negative: rows stored top row first
  vdk::be_u8 planes[2];
  vdk::be_u8 bit_count[2];
  vdk::be_u8 compression[4];
  vdk::be_u8 image_size[4];
  vdk::be_u8 x_resolution[4];
  vdk::be_u8 y_resolution[4];
  vdk::be_u8 colours_used[4];
  vdk::be_u8 important_colours[4];
};
VDK_RECORD_SIZE(BmpHeaders, 54);
VDK_RECORD_OFFSET(BmpHeaders, info_size, 14);
VDK_RECORD_OFFSET(BmpHeaders, width, 18);
VDK_RECORD_OFFSET(BmpHeaders, planes, 26);
VDK_RECORD_OFFSET(BmpHeaders, compression, 30);
VDK_RECORD_OFFSET(BmpHeaders, important_colours, 50);

inline constexpr uint32_t kBmpHeaderBytes = 54;
inline constexpr uint32_t kBmpInfoBytes = 40;

// ---- Colours of single pixels -------------------------------------------------------------------

// A pixel's colour without its layout: integer channels (kind 0) or float channels (kind 1; after
// a conversion the red, green and blue words hold Y, I and Q).
struct PixelColour {
  vdk::be_u32 kind;
  vdk::be_u32 red;  // the float's bits for kind 1
  vdk::be_u32 green;
  vdk::be_u32 blue;
  vdk::be_u32 alpha;
};
VDK_RECORD_SIZE(PixelColour, 20);
VDK_RECORD_OFFSET(PixelColour, red, 4);
VDK_RECORD_OFFSET(PixelColour, alpha, 16);

inline constexpr uint32_t kColourInteger = 0;
inline constexpr uint32_t kColourFloat = 1;

// The console image's constants of the YIQ conversions: the forward scale and coefficients, the
// inverse scale (also the upper bound), the lower bound and the inverse coefficients.
inline constexpr vdk::GuestPtr<vdk::be_f64> kYiqForwardScale{0x82014D80};
inline constexpr vdk::GuestPtr<vdk::be_f64> kYiqY1{0x82010230};
inline constexpr vdk::GuestPtr<vdk::be_f64> kYiqY2{0x82010238};
inline constexpr vdk::GuestPtr<vdk::be_f64> kYiqY3{0x82010218};
inline constexpr vdk::GuestPtr<vdk::be_f64> kYiqI1{0x82010200};
inline constexpr vdk::GuestPtr<vdk::be_f64> kYiqI2{0x82010220};
inline constexpr vdk::GuestPtr<vdk::be_f64> kYiqI3{0x82010210};
inline constexpr vdk::GuestPtr<vdk::be_f64> kYiqQ1{0x82010208};
inline constexpr vdk::GuestPtr<vdk::be_f64> kYiqQ2{0x82010228};
inline constexpr vdk::GuestPtr<vdk::be_f64> kYiqQ3{0x820101F8};
inline constexpr vdk::GuestPtr<vdk::be_f64> kYiqInverseScale{0x82014D78};
inline constexpr vdk::GuestPtr<vdk::be_f32> kYiqK1{0x82016668};
inline constexpr vdk::GuestPtr<vdk::be_f64> kYiqK2{0x82016660};
inline constexpr vdk::GuestPtr<vdk::be_f32> kYiqK3{0x82016658};
inline constexpr vdk::GuestPtr<vdk::be_f64> kYiqK4{0x82016650};
inline constexpr vdk::GuestPtr<vdk::be_f32> kYiqK5{0x82016648};
inline constexpr vdk::GuestPtr<vdk::be_f64> kYiqK6{0x82016640};

// ---- The image block ----------------------------------------------------------------------------

// A colour of the progress bar: the values for pixel bytes 0, 1 and 2, and the weight kept from
// the old pixel (0: the colour only, 1: the old pixel only).
struct ImageColour {
  vdk::be_f32 value[3];
  vdk::be_f32 keep;
};
VDK_RECORD_SIZE(ImageColour, 16);

// The loading image shown through a drawing surface, with a progress bar over it.
struct ImageBlock {
  vdk::be_u8 image_name[520];
  vdk::be_u8 surface_depth;
  vdk::Pad<3> unused_521;
  vdk::be_u32 surface_handle;
  vdk::be_u32 surface_pixels;
  vdk::be_u32 surface_width;
  vdk::be_u32 surface_height;
  vdk::be_u8 shown;
  vdk::Pad<3> unused_541;
  vdk::be_u32 progress_total;
  vdk::be_u32 progress_value;
  vdk::be_u32 drawn_extent;   // filled columns at the last paint
  vdk::be_u32 target_extent;  // filled columns for the current progress
  vdk::be_u32 bar_left;
  vdk::be_u32 bar_top;
  vdk::be_u32 bar_right;
  vdk::be_u32 bar_bottom;
  ImageColour border_colour;
  ImageColour fill_colour;
  ImageColour corner_colours[4];  // top-left, top-right, bottom-left, bottom-right
};
VDK_RECORD_SIZE(ImageBlock, 672);
VDK_RECORD_OFFSET(ImageBlock, surface_depth, 520);
VDK_RECORD_OFFSET(ImageBlock, surface_handle, 524);
VDK_RECORD_OFFSET(ImageBlock, shown, 540);
VDK_RECORD_OFFSET(ImageBlock, progress_total, 544);
VDK_RECORD_OFFSET(ImageBlock, bar_left, 560);
VDK_RECORD_OFFSET(ImageBlock, border_colour, 576);
VDK_RECORD_OFFSET(ImageBlock, fill_colour, 592);
VDK_RECORD_OFFSET(ImageBlock, corner_colours, 608);

inline constexpr vdk::GuestPtr<ImageBlock> kImageBlock{0x82C6BDC0};
// The folder the block's readers search, copied before each load (128 bytes).
inline constexpr uint32_t kImageBlockFolder = 0x82C6BD40;
inline constexpr uint32_t kImageBlockFolderCapacity = 128;
// The working name (and base name) buffers: 272 bytes each.
inline constexpr uint32_t kImageBlockNameCapacity = 272;
inline constexpr vdk::GuestPtr<vdk::be_u8> kImageBlockModule{0x828392F0};
inline constexpr uint16_t kImageBlockErrorThreshold = 10;
inline constexpr uint16_t kErrorImageNotFound = 4;
inline constexpr uint16_t kErrorSurfaceDepth = 5;

// A record of the console image's data whose code runs when its switch word is 0.
struct NotificationRecord {
  vdk::Pad<4> unused_0;
  vdk::be_u32 off_switch;
  vdk::Pad<4> unused_8;
  vdk::be_u32 code;
};
VDK_RECORD_SIZE(NotificationRecord, 16);
VDK_RECORD_OFFSET(NotificationRecord, off_switch, 4);
VDK_RECORD_OFFSET(NotificationRecord, code, 12);

inline constexpr vdk::GuestPtr<NotificationRecord> kImageLoadedNotification{0x828392F8};
inline constexpr vdk::GuestPtr<NotificationRecord> kImageNotifications[2] = {
    vdk::GuestPtr<NotificationRecord>(0x828392F8), vdk::GuestPtr<NotificationRecord>(0x82839380)};
inline constexpr vdk::GuestPtr<NotificationRecord> kProgressNotifications[2] = {
    vdk::GuestPtr<NotificationRecord>(0x82839408), vdk::GuestPtr<NotificationRecord>(0x82839490)};

// Strings of the console image: the variant marker, the scan format splitting a marked name into
// a base name and two numbers, the format joining a base name and a number, and the extensions
// tried in order (TGA, JPEG, PNG, BMP; 5 bytes each).
inline constexpr uint32_t kVariantMarker = 0x8200B758;
inline constexpr uint32_t kVariantScanFormat = 0x82014DAC;
inline constexpr uint32_t kVariantJoinFormat = 0x82014DA0;
inline constexpr uint32_t kImageExtensions[4] = {0x82010CDC, 0x82014D98, 0x82014D90, 0x82014D88};
inline constexpr uint32_t kImageExtensionBytes = 5;

// The view the block is drawn in: first id, view id and a value.
struct ImageBlockView {
  vdk::be_s16 first_id;
  vdk::Pad<2> unused_2;
  vdk::be_s16 view_id;
  vdk::Pad<2> unused_6;
  vdk::be_u32 value;
};
VDK_RECORD_SIZE(ImageBlockView, 12);
inline constexpr vdk::GuestPtr<ImageBlockView> kImageBlockView{0x82B3C71C};
// Surface records of 672 bytes whose first word is the surface handed to the draw hook.
inline constexpr uint32_t kDrawSurfaceRecords = 0x82C6BA0C;
inline constexpr uint32_t kDrawSurfaceRecordBytes = 672;
// The archive opened for the block's images.
inline constexpr vdk::GuestPtr<vdk::be_u32> kImageArchiveHandle{0x82B3C728};
// The size of the renderer's view record CopyRenderView fills.
inline constexpr uint32_t kRenderViewBytes = 112;

}  // namespace tavo::resource::image
