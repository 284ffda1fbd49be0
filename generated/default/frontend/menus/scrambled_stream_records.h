// The scrambled record stream's state: the key and the buffer that is written out or read back.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "placed_globals.h"

namespace tavo::frontend::menus {

struct ScrambledStreamState {
  vdk::be_u8 key_done;   // +0 1 once the key header was written or read
  vdk::Pad<3> pad_1;
  vdk::be_u32 key;       // +4 the running key
  vdk::be_u32 buffer;    // +8 the buffer (C-runtime heap), 0 when none
  vdk::be_u32 capacity;  // +12 bytes allocated
  vdk::be_u32 used;      // +16 bytes written (writing) or the read position (reading)
  vdk::be_u32 length;    // +20 bytes decoded (reading): no read goes past them
};
VDK_RECORD_SIZE(ScrambledStreamState, 24);
VDK_RECORD_OFFSET(ScrambledStreamState, used, 16);

// The last 64 bytes of the front-end data block.
inline constexpr uint32_t kScrambledStreamOffset = 0x7C0;
inline constexpr vdk::GuestPtr<ScrambledStreamState> kScrambledStream{
    placed::kFrontEndDataGlobals.first + kScrambledStreamOffset};
static_assert(placed::kFrontEndDataGlobals.Holds(kScrambledStream.address(),
                                                 sizeof(ScrambledStreamState)));

// The buffer grows in steps of this many bytes.
inline constexpr uint32_t kScrambledBufferStep = 1024;
// The scrambler's constants (writer and reader agree on them): the mask ORed into the key's seed,
// the constant the key header is XORed with, and the key's rotation before each byte.
inline constexpr uint32_t kScrambledKeyMask = 0x9E370000;
inline constexpr uint32_t kScrambledHeaderConstant = 0x5343524Bu;
inline constexpr int kScrambledKeyRotation = 7;
// Control bytes: 1 to 127 zero bytes; 0x80 + n, n literal bytes follow.
inline constexpr uint8_t kScrambledLiteralRun = 0x80;
inline constexpr uint32_t kScrambledLongestRun = 127;

}  // namespace tavo::frontend::menus
