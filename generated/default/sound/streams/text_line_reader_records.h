// The buffered text-file line reader on the system library's file calls. Guest records.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

namespace tavo::sound::streams {

// A string of the console's C++ library: the text lives in the 16-byte inline buffer while the
// capacity is below 16; from 16 on, the first word holds the address of a heap buffer.
struct GuestStdString {
  vdk::be_u8 inline_text[16];
  vdk::be_u32 length;
  vdk::be_u32 capacity;
};
VDK_RECORD_SIZE(GuestStdString, 24);
VDK_RECORD_OFFSET(GuestStdString, length, 16);
VDK_RECORD_OFFSET(GuestStdString, capacity, 20);
inline constexpr uint32_t kGuestStdStringInlineCapacity = 15;

inline constexpr uint32_t kSoundTextBufferSize = 1024;

// The reader lives in its owner's stack frame. Its two buffers are contiguous: text running from
// the end of the first into the second reads as one run; at the end of the second it wraps to the
// first, which is refilled as soon as the cursor has left it.
struct SoundTextFileReader {
  GuestStdString name;
  vdk::Pad<4> unused_24;
  vdk::be_u32 handle;  // -1 when no file is open
  vdk::Pad<8> unused_32;
  vdk::be_u32 first_buffer;   // this + 52
  vdk::be_u32 second_buffer;  // this + 1076
  vdk::be_u32 buffer_end;     // this + 2100
  vdk::be_u8 buffers[2 * kSoundTextBufferSize];
  vdk::be_u32 cursor;    // the next unread byte, always inside the buffer area
  vdk::be_u32 consumed;  // bytes of the file consumed so far
};
VDK_RECORD_SIZE(SoundTextFileReader, 2108);
VDK_RECORD_OFFSET(SoundTextFileReader, handle, 28);
VDK_RECORD_OFFSET(SoundTextFileReader, first_buffer, 40);
VDK_RECORD_OFFSET(SoundTextFileReader, second_buffer, 44);
VDK_RECORD_OFFSET(SoundTextFileReader, buffer_end, 48);
VDK_RECORD_OFFSET(SoundTextFileReader, buffers, 52);
VDK_RECORD_OFFSET(SoundTextFileReader, cursor, 2100);
VDK_RECORD_OFFSET(SoundTextFileReader, consumed, 2104);

}  // namespace tavo::sound::streams
