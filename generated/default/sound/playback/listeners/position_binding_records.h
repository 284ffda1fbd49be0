// Position bindings: how a sound-engine object follows something of the game through a table
// of the game's callbacks. Guest records.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

namespace tavo::sound::playback {

// The game's callback table (17 words). The first twelve words are the game's own and only
// carried; word 12 is never copied; words 13 to 16 are callbacks (context, address of three
// floats to fill) -> nonzero when they filled them.
struct SoundPositionCallbacks {
  vdk::be_u32 carried[12];
  vdk::be_u32 unused_48;
  vdk::be_u32 position;
  vdk::be_u32 velocity;  // the second vector
  vdk::be_u32 front;     // first orientation vector
  vdk::be_u32 top;       // second orientation vector
};
VDK_RECORD_SIZE(SoundPositionCallbacks, 68);
VDK_RECORD_OFFSET(SoundPositionCallbacks, unused_48, 48);
VDK_RECORD_OFFSET(SoundPositionCallbacks, position, 52);
VDK_RECORD_OFFSET(SoundPositionCallbacks, top, 64);
inline constexpr uint32_t kSoundPositionCallbackWords = 17;

// A binding (12 bytes): the callback table, the context word passed to every callback, and
// the spatial target (slots 1 position, 2 second vector, 3 orientation).
struct SoundPositionBinding {
  vdk::be_u32 callbacks;
  vdk::be_u32 context;
  vdk::be_u32 target;
};
VDK_RECORD_SIZE(SoundPositionBinding, 12);
VDK_RECORD_OFFSET(SoundPositionBinding, context, 4);
VDK_RECORD_OFFSET(SoundPositionBinding, target, 8);

}  // namespace tavo::sound::playback
