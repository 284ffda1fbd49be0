// The argument pool and the array result of argument conversion.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "script/parser/lines/line_records.h"
#include "script/parser/sections/analysis_records.h"

namespace tavo::script::parser {

// Scratch area that holds a line's converted arguments, handed out by moving the fill position
// forward and given back by setting it back to a saved position. Blocks are not aligned.
inline constexpr uint32_t kArgumentPoolBytes = 16000;
struct ArgumentPool {
  vdk::be_u8 area[kArgumentPoolBytes];
  vdk::be_u32 fill;  // guest address of the next free byte of the area
};
VDK_RECORD_SIZE(ArgumentPool, 16004);
VDK_RECORD_OFFSET(ArgumentPool, fill, 16000);

// Result of an array header: the count and the element array, both in the pool. The count slot
// is handed out after the elements, so releasing the pool to `count` keeps the elements.
struct ArrayArgument {
  vdk::be_ptr<vdk::be_u32> count;  // number of elements (kind r: number of files)
  vdk::be_u32 data;                // the element array; not written for an unknown kind letter
  vdk::be_u32 reserved;            // always 0
};
VDK_RECORD_SIZE(ArrayArgument, 12);
VDK_RECORD_OFFSET(ArrayArgument, data, 4);
VDK_RECORD_OFFSET(ArrayArgument, reserved, 8);

// A plain or formatted conversion writes one pointer per argument and a null pointer into the
// caller's argument block, so a converted line holds at most 19 arguments (more are refused).
inline constexpr uint32_t kMaxConvertedArguments = kArgumentBlockWords - 1;

// The first four characters of a kind b or kind e argument, read as one big-endian word, that
// give the element 0 (the texts "SLAF" and "ASID", the keywords' bytes in reverse order).
inline constexpr uint32_t kFalseMarker = 0x534C4146;
inline constexpr uint32_t kOffMarker = 0x41534944;

// Placed by this port (beside the line byte count, line_records.h).
inline constexpr vdk::GuestPtr<ArgumentPool> kArgumentPool{kLineGlobalsFirst};
static_assert(kLineGlobalsFirst + sizeof(ArgumentPool) <= kLineByteCount.address());

}  // namespace tavo::script::parser
