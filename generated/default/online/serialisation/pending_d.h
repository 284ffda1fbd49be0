// Operations of the message stream used by the call message before they are written (share B).
#pragma once

#include <cstdint>

namespace tavo::online::serialisation {

// Share B, the message stream's length header: with S the buffer's size cut to its capacity,
// size 0, then (S - 4) appended as a u32 with StreamWrite (so it lands at offset 0, least
// significant byte first), then the size back to S when the capacity is at least S.
void WriteMessageLength(uint32_t stream);

}  // namespace tavo::online::serialisation
