// The link an object's scripts set: the scene node of an object's sound block (the block's +12,
// which the block's node getter reads).
#include <cstdint>

#include <vdk/guest/guest.h>

#include "motion/animation/animation_api.h"
#include "motion/animation/sound/sound_block_records.h"

namespace tavo::motion::animation {

void SetLinkNode(uint32_t link, uint32_t node) {
  vdk::guest::Enter(kSetLinkNode);
  vdk::GuestPtr<SoundSourceBlock>(link)->node = node;
}
VDK_GUEST_FUNCTION(kSetLinkNode, SetLinkNode);

}  // namespace tavo::motion::animation
