// The fatal-error loop that keeps the screen and the sound alive after an unrecoverable renderer
// error, and three small entries only the console image's pointers reach. The full-screen quad's
// entry (kDrawFullScreenQuad) is in level_loop_api.h.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

namespace tavo::engine::game {

// Asks the frame end to take note (word 1, waits up to 20 polls of 10 ms for 2), then forever
// applies the main view group, pushes one more sound pause, updates the sound engine, sleeps
// 300 ms and finishes a frame. Never returns; the message in r3 is not used. Also
// ShowFatalFileError.
inline constexpr vdk::guest::Entry<0x82110F70, void(uint32_t message)> kRunFatalErrorLoop;
inline constexpr auto kShowFatalFileError = kRunFatalErrorLoop;
// The word at record + 4.
inline constexpr vdk::guest::Entry<0x82110508, uint32_t(uint32_t record)> kGetRecordWord4;
// Returns at once (EmptyEntry; the module has other empty bodies under that name).
inline constexpr vdk::guest::Entry<0x82110BF4, void()> kEmptyFrameEntry;
// Raises a trap of type 22 and nothing else.
inline constexpr vdk::guest::Entry<0x82110040, void()> kTrapEntry;

}  // namespace tavo::engine::game
