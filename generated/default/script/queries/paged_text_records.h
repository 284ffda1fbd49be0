// The paged text file's globals: its header, its row count and the buffer its path is built in,
// and the image data naming the file.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

namespace tavo::script::queries {

// The dimensions the scan read from the file and the row table it allocated. Header value 3 is
// the row width W in characters.
struct PagedTextHeader {
  vdk::be_s32 section_count;  // section markers found by the scan
  vdk::be_s32 values[4];      // header values 1 to 4
  vdk::be_u32 rows;           // the row pointer table (0 when there is none)
};
VDK_RECORD_SIZE(PagedTextHeader, 24);
VDK_RECORD_OFFSET(PagedTextHeader, values, 4);
VDK_RECORD_OFFSET(PagedTextHeader, rows, 20);

inline constexpr vdk::GuestPtr<PagedTextHeader> kPagedTextHeader{0x82C7F860};
// The row count T = H1 x (H2 + H4 + 1) + H4 of the table the last scan allocated.
inline constexpr vdk::GuestPtr<vdk::be_s32> kPagedTextRowCount{0x82B3CB00};
// The joined path of the file (data path text, then the file name).
inline constexpr uint32_t kPagedTextPath = 0x82C7F760;
inline constexpr uint32_t kPagedTextPathSize = 256;
// Image data: the file name and the open mode.
inline constexpr uint32_t kPagedTextFileName = 0x82015014;
inline constexpr uint32_t kPagedTextOpenMode = 0x82010D28;

// The row width W is header value 3.
inline constexpr uint32_t kPagedTextWidthValue = 2;  // values[2]
// Bounds on the dimensions a file may ask for: a table beyond them is not made.
inline constexpr int32_t kMaxPagedTextRows = 2048;
inline constexpr int32_t kMaxPagedTextWidth = 511;

}  // namespace tavo::script::queries
