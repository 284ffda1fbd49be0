// The channels kept in step with the object's current animation: each channel's current value is
// the node of its channel list at the animation's position in the animation list.
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>

#include "engine/objects/objects_component_api.h"
#include "engine/objects/zones/zones_internal.h"
#include "engine/scene/scene_records.h"

namespace tavo::engine::objects {

namespace {

// The set's first animation (+16), the animation list's link (+80) and the byte of the record at
// the animation's +84 that keeps its channels as they are.
constexpr uint32_t kSetFirstAnimation = 16;
constexpr uint32_t kAnimationNext = 80;
constexpr uint32_t kAnimationRecord = 84;
constexpr uint32_t kUnsynchronised = 95;
// The slot record's list heads in the order 0, 2, 1, 3.
constexpr uint32_t kHeadField[zones::kKindCount] = {0, 2, 1, 3};

// The node the word at the address names (the list head's or a node's link), or 0 when the word
// or that node's two words do not lie in committed guest memory.
uint32_t HeldNodeOrNone(uint32_t link) {
  if (link == 0 || !vdk::guest::Holds<vdk::be_u32>(link)) return 0;
  const uint32_t node = vdk::guest::At<vdk::be_u32>(link);
  return vdk::guest::Holds<vdk::be_u32>(node, 2) ? node : 0;
}

}  // namespace

void SyncChannelsToAnimation(uint32_t node) {
  vdk::guest::Enter(kSyncChannelsToAnimation);
  const vdk::GuestPtr<SlotRecord> slots = zones::SlotRecordOf(node);
  if (!slots) return;
  const vdk::GuestPtr<GameObject> object(vdk::GuestPtr<scene::SceneNode>(node)->owner);
  const vdk::GuestPtr<AnimationComponent> core(object->animation);
  if (!core) return;
  // The animation, its record, the set and the list's links are level data: a word naming memory
  // that holds nothing names no record (the record keeps the channels in step; the list ends).
  const uint32_t animation = core->state;
  if (animation != 0 && vdk::guest::Holds<vdk::be_u32>(animation + kAnimationRecord)) {
    const uint32_t record = vdk::guest::At<vdk::be_u32>(animation + kAnimationRecord);
    if (record != 0 && vdk::guest::Holds<vdk::be_u8>(record + kUnsynchronised) &&
        vdk::guest::At<vdk::be_u8>(record + kUnsynchronised) == 1)
      return;
  }
  // The position of the animation in the list (the list's length when it is not there).
  uint32_t position = 0;
  const uint32_t set = core->animation_set;
  if (set != 0 && vdk::guest::Holds<vdk::be_u32>(set + kSetFirstAnimation)) {
    uint32_t a = vdk::guest::At<vdk::be_u32>(set + kSetFirstAnimation);
    for (; a != 0 && a != animation && position < kMaxZoneListWalk; ++position) {
      if (!vdk::guest::Holds<vdk::be_u32>(a + kAnimationNext)) break;  // the list ends before it
      a = vdk::guest::At<vdk::be_u32>(a + kAnimationNext);
    }
  }
  for (const uint8_t channel : {uint8_t{0}, uint8_t{2}, uint8_t{3}, uint8_t{1}}) {
    // A channel without a list gets 0. The head and the nodes' links are the slot record's level
    // data: a word naming memory that holds no whole node (its link and value words) ends the
    // list there, as a null link does.
    const uint32_t head = slots->lists[kHeadField[channel]];
    uint32_t n = HeldNodeOrNone(head);
    for (uint32_t k = 0; k < position && n != 0; ++k)
      n = HeldNodeOrNone(n);
    const uint32_t value = (channel == 1 && n != 0) ? static_cast<uint32_t>(vdk::guest::At<vdk::be_u32>(n + 4)) : n;
    kSetKindSelection(channel, component::TargetRef(slots.address()), value);
  }
}
VDK_GUEST_FUNCTION(kSyncChannelsToAnimation, SyncChannelsToAnimation);

}  // namespace tavo::engine::objects
