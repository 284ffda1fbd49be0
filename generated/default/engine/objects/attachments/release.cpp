// The end of an object's binding to an attachment: each frame for an active record, or for a
// whole chain at once. Both restore the behaviour flags the binding set, start the release
// animation, switch the scripts back and run the release sounds.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/memory/memory_api.h"
#include "engine/objects/lists/engine_lists_records.h"
#include "engine/objects/objects_kinds_records.h"
#include "engine/objects/objects_services_api.h"
#include "engine/objects/objects_sound_records.h"
#include "engine/objects/services/services_internal.h"
#include "engine/scene/scene_api.h"
#include "motion/animation/animation_api.h"
#include "motion/camera/camera_api.h"
#include "motion/camera/motion_cell_records.h"
#include "script/interpreter/interpreter_api.h"

namespace tavo::engine::objects {

namespace {

using RecordPtr = vdk::GuestPtr<AttachmentRecord>;
constexpr uint32_t kFirstChannel = 0;

// Behaviour flags (descriptor +0x20) a binding may set, and the value bits (+0x24) a release
// clears.
constexpr uint32_t kBoundNoScripts = 0x00010000;
constexpr uint32_t kBoundNoCamera = 0x00008000;
// The same bit that BindActor sets in the descriptor's value; CheckAttachmentRelease takes it away
// again.
constexpr uint32_t kCheckedBindingBit = 0x00400000;
constexpr uint32_t kChainBindingBit = 0x00800000;

// The sequence table, whose word +0x60 names the node the player is bound to.
inline constexpr auto kBindingHolder = kSequenceTable;
using BindingHolder = SequenceTable;

// The record at +0x114 of a binding: its word +0x54 is cleared at release.
struct ReleaseWordHolder {
  vdk::Pad<0x54> unused_00;
  vdk::be_u32 word;
};
VDK_RECORD_OFFSET(ReleaseWordHolder, word, 0x54);

// What a record's object leads to, looked up once so that the release steps share the same
// pointers.
struct Bound {
  vdk::GuestPtr<GameObject> object;
  vdk::GuestPtr<DescriptorComponent> descriptor;
  vdk::GuestPtr<AnimationComponent> animation;
  scene::NodePtr node;
};

Bound BoundOf(RecordPtr record) {
  Bound bound;
  bound.object = vdk::GuestPtr<GameObject>(record->object);
  bound.descriptor = vdk::GuestPtr<DescriptorComponent>(bound.object->descriptor);
  bound.animation = vdk::GuestPtr<AnimationComponent>(bound.object->animation);
  // An object without a descriptor gives a null node.
  bound.node =
      scene::NodePtr(bound.descriptor ? static_cast<uint32_t>(bound.descriptor->node) : 0u);
  return bound;
}

// A flag is cleared only if the binding asked for it and its keep byte is 0. With flags
// 0x00018000, set_no_scripts 1, set_no_camera 0 and both keep bytes 0, the result is 0x00008000.
// BindActor zeroes the keep bytes at each start, so a keep request has to be made after the start.
void RestoreBehaviourFlags(RecordPtr record, const Bound& bound) {
  if (record->keep_no_scripts == 0 && record->set_no_scripts != 0)
    bound.descriptor->behaviour_flags = bound.descriptor->behaviour_flags & ~kBoundNoScripts;
  if (record->keep_no_camera == 0 && record->set_no_camera != 0)
    bound.descriptor->behaviour_flags = bound.descriptor->behaviour_flags & ~kBoundNoCamera;
}

void SwitchScriptsBack(RecordPtr record, const Bound& bound) {
  const uint32_t slot = bound.object->script_slot;
  const uint32_t model =
      slot != 0 ? static_cast<uint32_t>(vdk::guest::At<ScriptSlot>(slot).model) : 0u;
  if (model == 0) return;  // no script lists to switch
  const auto& lists = vdk::guest::At<script::interpreter::ScriptHolder>(model);
  const uint32_t second_list = lists.second_instance.get().address();
  const uint32_t first_list = lists.first_instance.get().address();
  // The second list is guarded by its own state, so state 0 means no switch. The first list has a
  // separate guard, so it can be switched to state 0.
  if (record->switch_second_list != 0 && record->second_list_state != 0 && second_list != 0)
    SetScriptStateIfChanged(second_list, record->second_list_state);
  if (record->switch_first_list != 0 && record->first_list_guard != 0 && first_list != 0)
    SetScriptStateIfChanged(first_list, record->first_list_state);
}

void StartReleaseAnimation(RecordPtr record, const Bound& bound) {
  motion::animation::kStartAnimation(bound.node.address(), record->release_animation, 1, 0, 0, 0, 0, 0,
                                     *image::kZero);
}

// DriveController uses this same field as its controller, which is why the word is cleared only
// after the other release steps are done.
void ClearReleaseWord(RecordPtr record) {
  if (record->cleared_record != 0)
    vdk::guest::At<ReleaseWordHolder>(record->cleared_record).word = 0;
}

// Places the bound node at the record's channel node, keeping the node's world placement there.
void PlaceAtChannel(RecordPtr record, const Bound& bound) {
  const uint32_t table = bound.animation->channels;
  if (table == 0) return;
  // The channel number is an index into an array of records: channel 3 reads at table + 3 *
  // sizeof(ChannelRecord).
  const scene::NodePtr channel(
      vdk::guest::At<ChannelRecord>(table + record->channel * sizeof(ChannelRecord)).node);
  if (!channel) return;
  // Both world transforms are computed before the copy, so the node takes over the channel's
  // current placement and not an older one.
  scene::kComputeNodeGlobalTransform(bound.node);
  scene::kComputeNodeGlobalTransform(channel);
  const vdk::GuestPtr<transform::Transform> global = bound.node->global;
  *global = *vdk::GuestPtr<transform::Transform>(channel->global);
  // The copy changes only the world transform; the local one is derived from it so that the two
  // agree.
  scene::kDeriveLocalTransform(bound.node);
  // An object with a motion record has that record set to the same transform, so that it matches
  // the node's new place.
  if (bound.object->motion_link != 0) {
    const uint32_t motion = vdk::guest::At<MotionLink>(bound.object->motion_link).record;
    motion::camera::kSyncMotionToTransform(motion, global.address());
  }
}

// True when the key is a node of the animation component's event list.
bool InEventList(const Bound& bound, uint32_t key) {
  // The key is compared with entry addresses and never followed, so the address of an entry that
  // has left the list, or 0, simply gives false.
  for (uint32_t entry = bound.animation->events_first; entry != 0;
       entry = vdk::guest::At<LinkedListLinks>(entry).next)
    if (entry == key) return true;
  return false;
}

}  // namespace

void SetScriptStateIfChanged(uint32_t list, uint32_t state) {
  vdk::guest::Enter(kSetScriptStateIfChanged);
  // The word at +8 is compared first, so asking for the state already held there does not reach
  // kSwitchScriptState.
  if (vdk::guest::At<vdk::be_u32>(list + 8) != state)
    script::interpreter::kSwitchScriptState(list, state);
}
VDK_GUEST_FUNCTION(kSetScriptStateIfChanged, SetScriptStateIfChanged);

// Can be called repeatedly: an early return leaves the record active and a later call tests it
// again. PrepareAttachmentRelease calls it for the records of a chain, and once more after setting
// byte_91 on an animation whose track has run out.
void CheckAttachmentRelease(RecordPtr record) {
  vdk::guest::Enter(kCheckAttachmentRelease);
  const Bound bound = BoundOf(record);
  // The mode matches the way BindActor started the record: 0 drove a controller directly, while
  // any other value played through a track entry whose address is in key.
  if (record->release_mode == 0) {
    if (bound.animation->byte_91 == 0 || bound.animation->byte_74 != 0) return;
    record->active = 0;
    const uint32_t holder = *kBindingHolder;
    // The table's bound node is cleared only if it is this one, so a binding held by another node
    // survives.
    if (holder != 0 && vdk::guest::At<BindingHolder>(holder).bound_node == bound.node.address())
      vdk::guest::At<BindingHolder>(holder).bound_node = 0;
    RestoreBehaviourFlags(record, bound);
    bound.descriptor->value = bound.descriptor->value & ~kCheckedBindingBit;
    // The node is moved before the release animation is started on it.
    if (record->place_at_channel != 0) PlaceAtChannel(record, bound);
    StartReleaseAnimation(record, bound);
    SwitchScriptsBack(record, bound);
  } else {
    // The entry still being in the event list means the track has not ended. Once it is gone, only
    // the sounds and the release word remain to be handled.
    if (InEventList(bound, record->key)) return;
    record->active = 0;
  }
  kPlayAttachmentReleaseSounds(record);
  ClearReleaseWord(record);
}
VDK_GUEST_FUNCTION(kCheckAttachmentRelease, CheckAttachmentRelease);

void ReleaseAttachments(vdk::GuestPtr<vdk::be_u32> head) {
  vdk::guest::Enter(kReleaseAttachments);
  // A result of 0 means that some record is inactive and no active one has track left, so there is
  // nothing to cut short. An empty chain gives 1, and the loop then has no record to visit.
  // StartSequence uses the opposite test and starts only on 0.
  if (kPrepareAttachmentRelease(head.address()) == 0) return;
  for (RecordPtr record(*head); record; record = RecordPtr(record->links.next)) {
    if (record->active == 0) continue;
    const Bound bound = BoundOf(record);
    if (record->release_mode != 0) {
      const uint32_t key = record->key;
      // A key of 0, or one no longer in the event list, names no entry to remove.
      if (key == 0 || !InEventList(bound, key)) continue;
      // The entry is unlinked and its removal announced while its block still exists; the free
      // comes last. kEngineFree is handed the address of the key field, not the key itself.
      UnlinkListItem(key);
      motion::animation::kNotifyAnimationEventRemoved(bound.node.address(), key);
      memory::kEngineFree(record.Field(&AttachmentRecord::key), kFirstChannel);
      // Records played through a track entry skip the flags, scripts and sounds below.
      continue;
    }
    StartReleaseAnimation(record, bound);
    RestoreBehaviourFlags(record, bound);
    SwitchScriptsBack(record, bound);
    kPlayAttachmentReleaseSounds(record);
    // This path clears the chain bit, where CheckAttachmentRelease clears kCheckedBindingBit. It
    // also leaves active as it is.
    bound.descriptor->value = bound.descriptor->value & ~kChainBindingBit;
    ClearReleaseWord(record);
  }
}
VDK_GUEST_FUNCTION(kReleaseAttachments, ReleaseAttachments);

}  // namespace tavo::engine::objects
