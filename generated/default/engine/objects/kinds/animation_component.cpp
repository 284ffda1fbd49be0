// The animation component (kind 0): its construction, creation and destruction, the link from a
// spawn template, the channel buffer, the playback speed, the script period, the placement flag
// byte, the event-bit list and the step counters, and the one-field accessors of its group.

#include <vdk/ppc/integer.h>

#include "engine/memory/memory_api.h"
#include "engine/objects/errors.h"
#include "engine/objects/kinds/kinds_internal.h"
#include "engine/objects/lists/engine_lists_records.h"
#include "engine/objects/objects_kinds_api.h"
#include "engine/objects/objects_kinds_records.h"
#include "engine/objects/objects_services_api.h"
#include "engine/objects/services/services_internal.h"
#include "engine/transform/saved_values_api.h"
#include "engine/transform/transform_api.h"
#include "motion/animation/animation_api.h"
#include "resource/shared/shared_api.h"

namespace tavo::engine::objects {

using kinds::AnimationRef;
using kinds::NodeRef;
using kinds::ObjectRef;
using kinds::TransformRef;

namespace {

// Blocks allocated with this channel number must be freed with it too. The component block itself
// comes from channel 0.
constexpr uint32_t kSecondChannel = 1;
constexpr uint32_t kChannelBytes = 6;

// Goes from node to owner to component with no null test. IsScriptStepDue and
// AdvanceWalkStepCounter, which accept a null node or an empty slot, do their own lookup instead.
AnimationRef NodeAnimation(NodeRef node) {
  const ObjectRef object(node->owner);
  return AnimationRef(object->animation);
}

// The mask of a flag bit: 1 << bit below 32, else 0.
uint32_t BitMask(uint32_t bit) {
  // Shifting a 32-bit value by 32 or more is undefined in C++, hence the test. Bit 3 gives 8, bit
  // 32 gives 0.
  return bit < 32 ? 1u << bit : 0u;
}

// Frees a block of the second channel through a copy of its pointer.
void FreeSecondChannelBlock(uint32_t block) {
  // kEngineFree takes the address of a word holding the pointer, not the pointer itself. The stack
  // copy supplies such a word for blocks known only by value, such as the event entries, and
  // leaves the caller's own field untouched.
  vdk::guest::StackLocal<vdk::be_u32> copy;
  *copy = block;
  memory::kEngineFree(copy.ptr(), kSecondChannel);
}

}  // namespace

uint32_t FreeEventBitList(AnimationRef animation, uint32_t notify_node) {
  // The list header lies inside the component, starting at events_first, so the component must
  // stay allocated during the walk.
  const vdk::GuestPtr<EventBitList> list(
      animation.Field(&AnimationComponent::events_first).address());
  uint32_t freed = 0;
  uint32_t entry_address = list->first;
  while (entry_address != 0 && freed < kMaxListWalk) {
    // The successor is read first, since the entry is unlinked and freed before the loop moves on.
    const uint32_t next = vdk::GuestPtr<EventBitEntry>(entry_address)->next;
    // The entry leaves the list before the notification, but its memory is released only after it,
    // so the animation layer gets an address that is still valid while the list no longer contains
    // it.
    UnlinkListItem(entry_address);
    if (notify_node != 0)
      motion::animation::kNotifyAnimationEventRemoved(notify_node, entry_address);
    FreeSecondChannelBlock(entry_address);
    ++freed;
    entry_address = next;
  }
  return freed;
}

// ---- Services ----------------------------------------------------------------------------------

uint32_t GetAnimationComponentSize() {
  vdk::guest::Enter(kGetAnimationComponentSize);
  return sizeof(AnimationComponent);
}
VDK_GUEST_FUNCTION(kGetAnimationComponentSize, GetAnimationComponentSize);

void LinkAnimationFromTemplate(ObjectRef object, ObjectRef source) {
  vdk::guest::Enter(kLinkAnimationFromTemplate);
  const AnimationRef d(object->animation);
  const AnimationRef s(source->animation);
  // These five fields belong to the object itself and are set aside before the whole-component
  // copy. Without that, the object would share the template's channel buffer and link list, and
  // its own would be lost.
  const uint32_t channels = d->channels;
  const uint32_t buffer = d->channel_buffer;
  const uint32_t word_9c = d->word_9c;
  const uint32_t links = d->link_list;
  const uint16_t capacity = d->channel_capacity;
  // When both objects share one component the copy is skipped, and the stores below only write
  // back the values just read.
  if (d.address() != s.address()) *d = *s;
  d->channels = channels;
  d->channel_buffer = buffer;
  d->word_9c = word_9c;
  d->link_list = links;
  // The capacity must stay paired with the buffer it describes, because ReserveAnimationChannels
  // decides by capacity alone whether the buffer is large enough.
  d->channel_capacity = capacity;
}
VDK_GUEST_FUNCTION(kLinkAnimationFromTemplate, LinkAnimationFromTemplate);

void DropSavedPlacement(AnimationRef animation) {
  vdk::guest::Enter(kDropSavedPlacement);
  // The saved copy is keyed by the address of the local field plus the tag.
  // ResetAnimationComponent looks it up with the same pair, so both places have to change
  // together.
  transform::kDropSavedValue(animation.Field(&AnimationComponent::local).address(),
                             kPlacementSaveTag);
}
VDK_GUEST_FUNCTION(kDropSavedPlacement, DropSavedPlacement);

void ReserveAnimationChannels(AnimationRef animation, uint16_t count) {
  vdk::guest::Enter(kReserveAnimationChannels);
  // The buffer only grows. With a capacity of 8, a request for 12 replaces it with 72 bytes, and a
  // later request for 10 keeps those. A count of 0 always returns here.
  if (animation->channel_capacity >= count) return;
  if (animation->channel_buffer != 0) {
    // The old block is freed before the new one is requested and nothing is copied over, so the
    // channel contents are lost whenever the buffer grows.
    memory::kEngineFree(animation.Field(&AnimationComponent::channel_buffer), kSecondChannel);
  }
  animation->channel_buffer = memory::kEngineAlloc(kChannelBytes * count, kSecondChannel);
  animation->channel_capacity = count;
}
VDK_GUEST_FUNCTION(kReserveAnimationChannels, ReserveAnimationChannels);

void ReleaseAnimationChannelBuffer(AnimationRef animation) {
  vdk::guest::Enter(kReleaseAnimationChannelBuffer);
  if (animation->channel_buffer != 0) FreeSecondChannelBlock(animation->channel_buffer);
  // Both fields are cleared together. A capacity left above zero would make the next
  // ReserveAnimationChannels return early with no buffer behind it.
  animation->channel_buffer = 0;
  animation->channel_capacity = 0;
}
VDK_GUEST_FUNCTION(kReleaseAnimationChannelBuffer, ReleaseAnimationChannelBuffer);

void SetAnimationSpeed(AnimationRef animation, int32_t percent) {
  vdk::guest::Enter(kSetAnimationSpeed);
  const int32_t rate = static_cast<int8_t>(motion::animation::kGetStateRate(animation->state));
  const uint32_t product = static_cast<uint32_t>(percent) * static_cast<uint32_t>(rate);
  // The speed is the state's rate scaled by the percentage and cut to one byte: rate 30 at 50
  // percent gives 1500 / 100 = 15, while 1000 percent gives 300, stored as 44.
  const uint32_t speed = vdk::ppc::DivideWordUnsigned(product, 100) & 0xFF;
  // Results of 0 and 1 leave the component unchanged. This also keeps zero out of the division
  // below.
  if (speed <= 1) return;
  const uint32_t now = *kEngineClock;
  // The old speed has to be read before it is overwritten, since the new start time depends on
  // both.
  const uint32_t old = animation->speed;
  animation->speed = static_cast<uint8_t>(speed);
  // Moves the start time so that speed times elapsed time stays the same and the animation does
  // not jump. Going from speed 30 to 15 after 100 ticks gives 3000 / 15 = 200, so the start
  // becomes now - 200. The division rounds down, which can lose a fraction of a tick.
  animation->start_time =
      now - vdk::ppc::DivideWordUnsigned(old * (now - animation->start_time), speed);
}
VDK_GUEST_FUNCTION(kSetAnimationSpeed, SetAnimationSpeed);

void SetScriptPeriod(AnimationRef animation, uint8_t period) {
  vdk::guest::Enter(kSetScriptPeriod);
  animation->script_period = period;
  // The counter is compared as a signed byte, so the idle value 0xFF counts as -1 and is kept for
  // any period. A counter of 3 with a new period of 2 restarts at 0, which keeps the counter below
  // the period.
  if (static_cast<int32_t>(period) <= static_cast<int8_t>(animation->script_counter)) {
    animation->script_counter = 0;
  }
}
VDK_GUEST_FUNCTION(kSetScriptPeriod, SetScriptPeriod);

uint32_t GetPlacementFlag(AnimationRef animation, uint32_t bit, TransformRef out) {
  vdk::guest::Enter(kGetPlacementFlag);
  // The placement is copied out whether or not the flag is set; a null out skips the copy.
  if (out.address() != 0) *out = animation->placement;
  // The result is the bit in its own position, not 0 or 1: bit 3 returns 8 when set. Bits 8 and
  // above return 0.
  return animation->placement_flags & (BitMask(bit) & 0xFF);
}
VDK_GUEST_FUNCTION(kGetPlacementFlag, GetPlacementFlag);

void SetPlacementFlag(AnimationRef animation, uint32_t bit, uint32_t set, TransformRef in) {
  vdk::guest::Enter(kSetPlacementFlag);
  // The mask is cut to a byte, so a bit number of 8 or more gives 0 and leaves the flags as they
  // were.
  const uint8_t mask = static_cast<uint8_t>(BitMask(bit));
  const uint8_t flags = animation->placement_flags;
  animation->placement_flags =
      static_cast<uint8_t>(set != 0 ? (flags | mask) : (flags & static_cast<uint8_t>(~mask)));
  // One placement serves all the flag bits, and it is replaced even when the call clears a bit.
  // Pass null to change the flag alone.
  if (in.address() != 0) animation->placement = *in;
}
VDK_GUEST_FUNCTION(kSetPlacementFlag, SetPlacementFlag);

// ---- One-field accessors -----------------------------------------------------------------------

void SetChannelCapacity(uint32_t record, uint16_t value) {
  vdk::guest::Enter(kSetChannelCapacity);
  // Changes the number only, without allocating or freeing. ReserveAnimationChannels relies on it,
  // so the value must match the real size of the buffer.
  AnimationRef(record)->channel_capacity = value;
}
VDK_GUEST_FUNCTION(kSetChannelCapacity, SetChannelCapacity);

void SetAnimationWordE0(uint32_t record, uint32_t value) {
  vdk::guest::Enter(kSetAnimationWordE0);
  AnimationRef(record)->word_e0 = value;
}
VDK_GUEST_FUNCTION(kSetAnimationWordE0, SetAnimationWordE0);

void SetAnimationFloatE4(uint32_t record, float value) {
  vdk::guest::Enter(kSetAnimationFloatE4);
  AnimationRef(record)->float_e4 = value;
}
VDK_GUEST_FUNCTION(kSetAnimationFloatE4, SetAnimationFloatE4);

void SetAnimationFloatE8(uint32_t record, float value) {
  vdk::guest::Enter(kSetAnimationFloatE8);
  AnimationRef(record)->float_e8 = value;
}
VDK_GUEST_FUNCTION(kSetAnimationFloatE8, SetAnimationFloatE8);

uint32_t GetRecordWordC(uint32_t record) {
  vdk::guest::Enter(kGetRecordWordC);
  // Hands out the pose_buffer address, the same pose that ResetAnimationComponent puts back to
  // rest.
  return AnimationRef(record)->pose_buffer;
}
VDK_GUEST_FUNCTION(kGetRecordWordC, GetRecordWordC);

uint32_t GetRecordField178(uint32_t record) {
  vdk::guest::Enter(kGetRecordField178);
  // Returns the guest address of the field, not its value, so it is usable only as long as the
  // component exists.
  return AnimationRef(record).Field(&AnimationComponent::float_178).address();
}
VDK_GUEST_FUNCTION(kGetRecordField178, GetRecordField178);

uint32_t GetRecordWord1C(uint32_t record) {
  vdk::guest::Enter(kGetRecordWord1C);
  // Reads by raw offset, without going through the AnimationComponent layout; a change to that
  // layout would not carry over to this access.
  return vdk::guest::At<vdk::be_u32>(record + 0x1C);
}
VDK_GUEST_FUNCTION(kGetRecordWord1C, GetRecordWord1C);

void SetRecordWord2C2(uint32_t record, uint32_t value) {
  vdk::guest::Enter(kSetRecordWord2C2);
  vdk::guest::At<vdk::be_u32>(record + 0x2C) = value;
}
VDK_GUEST_FUNCTION(kSetRecordWord2C2, SetRecordWord2C2);

uint32_t GetRecordWord6C(uint32_t record) {
  vdk::guest::Enter(kGetRecordWord6C);
  return AnimationRef(record)->global;
}
VDK_GUEST_FUNCTION(kGetRecordWord6C, GetRecordWord6C);

void AnimationNoOpA() {
  vdk::guest::Enter(kAnimationNoOpA);
}
VDK_GUEST_FUNCTION(kAnimationNoOpA, AnimationNoOpA);
void AnimationNoOpB() {
  vdk::guest::Enter(kAnimationNoOpB);
}
VDK_GUEST_FUNCTION(kAnimationNoOpB, AnimationNoOpB);

// ---- Construction, creation and destruction ---------------------------------------------------

AnimationRef ConstructAnimationComponent() {
  vdk::guest::Enter(kConstructAnimationComponent);
  const AnimationRef c(memory::kEngineAlloc(sizeof(AnimationComponent), 0));
  // The allocator has reported a failure; there is no block to initialise.
  if (c.address() == 0) return c;
  transform::kSetTransformIdentity(c.Field(&AnimationComponent::local));
  // The constants are fetched as 32-bit words from the program image and are never turned into
  // floats on the way.
  const vdk::be_u32 zero = vdk::guest::At<vdk::be_u32>(image::kZero.address());
  const vdk::be_u32 minus_one = vdk::guest::At<vdk::be_u32>(image::kMinusOne.address());
  const vdk::be_u32 one = vdk::guest::At<vdk::be_u32>(image::kOne.address());
  // Stores the word over the float field bit for bit, so the field ends up with exactly the
  // pattern held in the image.
  auto raw = [&](vdk::be_f32& field, const vdk::be_u32& word) {
    vdk::guest::At<vdk::be_u32>(vdk::guest::AddressOf(&field)) = word;
  };
  raw(c->float_8c, zero);
  c->start_time = *kEngineClock;
  raw(c->float_d4, minus_one);
  raw(c->float_e4, one);
  raw(c->float_e8, one);
  c->half_ec = 2;
  c->half_ee = 0xFFFF;
  c->word_f4 = -1;
  c->word_f8 = -1;
  SetScriptPeriod(c, 1);
  // Set after SetScriptPeriod, which may itself write the counter, so the component starts at 0xFF
  // whatever the byte held before. Being nonzero, that value makes IsScriptStepDue answer no.
  c->script_counter = 0xFF;
  // RunObjectScripts counts this up and publishes its low byte as the script tick, so a random
  // start lets objects made together run on different ticks.
  c->script_runs = static_cast<uint16_t>(resource::shared::kRandomInt(0, 1, 17));
  c->byte_15a = 0xFF;
  raw(c->float_15c, zero);
  raw(c->float_160, zero);
  raw(c->float_164, minus_one);
  c->byte_169 = 5;
  kSetWalkStepLimit(c, 1);
  // Adding 1 to 0xFF wraps to 0, so the first AdvanceWalkStepCounter call lands on step 0.
  c->walk_step_counter = 0xFF;
  for (auto& value : c->floats_16c)
    raw(value, zero);
  raw(c->float_178, vdk::guest::At<vdk::be_u32>(image::kImageFloat5D9C.address()));
  raw(c->float_17c, vdk::guest::At<vdk::be_u32>(image::kImageFloat940C.address()));
  raw(c->float_180, vdk::guest::At<vdk::be_u32>(image::kImageFloat91D4.address()));
  raw(c->float_184, vdk::guest::At<vdk::be_u32>(image::kImageFloat92B0.address()));
  return c;
}
VDK_GUEST_FUNCTION(kConstructAnimationComponent, ConstructAnimationComponent);

void CreateAnimationComponent(ObjectRef object) {
  vdk::guest::Enter(kCreateAnimationComponent);
  if (object.address() == 0) {
    ClearAndRaiseObjectError(kErrorNullObject);
    return;
  }
  // An occupied slot is refused, because overwriting it would lose the only address this object
  // has for its component.
  if (object->animation != 0) {
    ClearAndRaiseObjectError(kErrorSlotInUse);
    return;
  }
  // If the allocation failed, 0 is stored and the slot still counts as empty.
  object->animation = ConstructAnimationComponent().address();
}
VDK_GUEST_FUNCTION(kCreateAnimationComponent, CreateAnimationComponent);

void DestroyAnimationComponent(ObjectRef object) {
  vdk::guest::Enter(kDestroyAnimationComponent);
  if (object.address() == 0) {
    ClearAndRaiseObjectError(kErrorNullObject);
    return;
  }
  if (object->animation == 0) {
    ClearAndRaiseObjectError(kErrorEmptySlot);
    return;
  }
  const AnimationRef c(object->animation);
  // The saved copy goes first, while the component address that forms its key is still at hand. If
  // it stayed behind, a later component at the same address could find it.
  DropSavedPlacement(c);
  motion::animation::kReleaseAnimationChannels(0, object.address());
  kFreeKeyValueList(c.Field(&AnimationComponent::link_list));
  // With node 0 the entries are freed without telling the animation layer; ClearAnimationEventList
  // passes the node and so does tell it.
  FreeEventBitList(c, 0);
}
VDK_GUEST_FUNCTION(kDestroyAnimationComponent, DestroyAnimationComponent);

// ---- Event bits and step counters --------------------------------------------------------------

void ClearAnimationEventList(NodeRef node) {
  vdk::guest::Enter(kClearAnimationEventList);
  FreeEventBitList(NodeAnimation(node), node.address());
}
VDK_GUEST_FUNCTION(kClearAnimationEventList, ClearAnimationEventList);

uint32_t TestAnimationEventBit(NodeRef node, int32_t event, uint32_t bit) {
  vdk::guest::Enter(kTestAnimationEventBit);
  const AnimationRef c = NodeAnimation(node);
  // Turns the event index into an event address by following the set's list: index 0, or a
  // negative one, is the first event, index 2 the third. The first word of each event record is
  // its link to the next.
  uint32_t target = vdk::GuestPtr<AnimationSet>(c->animation_set)->first_event;
  for (int32_t i = 0; i < event && target != 0 && static_cast<uint32_t>(i) < kMaxListWalk; ++i)
    target = vdk::guest::At<vdk::be_u32>(target);
  const vdk::GuestPtr<EventBitList> list(c.Field(&AnimationComponent::events_first).address());
  uint32_t entry_address = list->first;
  for (uint32_t i = 0; entry_address != 0 && i < kMaxListWalk; ++i) {
    const vdk::GuestPtr<EventBitEntry> entry(entry_address);
    // Entries are matched by the event's address, and the first match decides the answer.
    if (entry->event == target) {
      // Only the low six bits of the number count: 32 to 63 give an empty mask and 64 acts as bit
      // 0 again. BitMask above differs, giving 0 for everything from 32 up.
      const uint32_t mask = (bit & 0x20) != 0 ? 0u : 1u << (bit & 31);
      return (entry->mask & mask) != 0 ? 1 : 0;
    }
    entry_address = entry->next;
  }
  return 0;
}
VDK_GUEST_FUNCTION(kTestAnimationEventBit, TestAnimationEventBit);

uint32_t HasAnimationEvents(NodeRef node) {
  vdk::guest::Enter(kHasAnimationEvents);
  return NodeAnimation(node)->word_190 > 0 ? 1 : 0;
}
VDK_GUEST_FUNCTION(kHasAnimationEvents, HasAnimationEvents);

uint32_t IsScriptStepDue(NodeRef node) {
  vdk::guest::Enter(kIsScriptStepDue);
  // Without a node or component there is no counter to wait for, so the step counts as due.
  // RunObjectScripts likewise runs when the object has no animation component.
  if (node.address() == 0) return 1;
  const ObjectRef object(node->owner);
  if (object->animation == 0) return 1;
  return AnimationRef(object->animation)->script_counter == 0 ? 1 : 0;
}
VDK_GUEST_FUNCTION(kIsScriptStepDue, IsScriptStepDue);

void AdvanceWalkStepCounter(NodeRef node) {
  vdk::guest::Enter(kAdvanceWalkStepCounter);
  if (node.address() == 0) return;
  const ObjectRef object(node->owner);
  if (object->animation == 0) return;
  const AnimationRef c(object->animation);
  // With a limit of 3 the counter goes 0xFF, 0, 1, 2, 0. The cast to a byte makes the first step
  // wrap, and the limit itself is never stored.
  const uint8_t next = static_cast<uint8_t>(c->walk_step_counter + 1);
  c->walk_step_counter = next == c->walk_step_limit ? uint8_t{0} : next;
}
VDK_GUEST_FUNCTION(kAdvanceWalkStepCounter, AdvanceWalkStepCounter);

}  // namespace tavo::engine::objects
