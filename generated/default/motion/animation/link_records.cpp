// The link record an object's scripts point at another object's scene node.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "motion/animation/animation_api.h"

namespace tavo::motion::animation {

namespace {

// The fields the link node's setter writes (the first two words are a pair of integers).
struct LinkRecord {
  vdk::be_s32 pair[2];
  vdk::Pad<4> unused_08;
  vdk::be_u32 node;
};
VDK_RECORD_OFFSET(LinkRecord, node, 12);

}  // namespace

void SetLinkNode(uint32_t link, uint32_t node) {
  vdk::guest::Enter(kSetLinkNode);
  vdk::GuestPtr<LinkRecord>(link)->node = node;
}
VDK_GUEST_FUNCTION(kSetLinkNode, SetLinkNode);

}  // namespace tavo::motion::animation
