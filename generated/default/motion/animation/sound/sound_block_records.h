// The sound block a game object may carry (its word +40): the sound engine's three-field sound
// record, whose fields the saved-value registry keeps, and the scene node the block names.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

namespace tavo::motion::animation {

struct SoundSourceBlock {
  vdk::be_u32 word_0;  // the sound record's first word
  vdk::be_u32 word_4;  // its second word
  vdk::be_u8 flag;     // its flag byte
  vdk::Pad<3> unused_9;
  vdk::be_u32 node;  // cleared at creation and reset; the scene node the block names
};
VDK_RECORD_SIZE(SoundSourceBlock, 16);
VDK_RECORD_OFFSET(SoundSourceBlock, word_0, 0);
VDK_RECORD_OFFSET(SoundSourceBlock, word_4, 4);
VDK_RECORD_OFFSET(SoundSourceBlock, flag, 8);
VDK_RECORD_OFFSET(SoundSourceBlock, node, 12);

// The game object's word that holds its block (0 = none).
inline constexpr uint32_t kSoundBlockWordOffset = 40;
// The saved-value registry's tag of the block's fields.
inline constexpr uint32_t kSoundBlockValueTag = 50;

}  // namespace tavo::motion::animation
