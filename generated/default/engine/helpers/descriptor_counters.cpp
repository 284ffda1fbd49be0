// Services the script built-ins call on a game object: the limited counter of its descriptor (a
// value, its maximum and a cap for the maximum), the descriptor's script flag word, and pausing
// and resuming the object's animation. The record forms take the descriptor itself, the object
// forms the game object, the animation forms the object's scene node.
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>

#include "engine/helpers/helpers_api.h"
#include "engine/objects/objects_kinds_api.h"
#include "engine/objects/objects_records.h"
#include "engine/scene/scene_records.h"
#include "motion/animation/animation_api.h"

namespace tavo::engine::helpers {

namespace {

using objects::DescriptorComponent;
using DescriptorPtr = vdk::GuestPtr<DescriptorComponent>;

// Turns the address stored in the object into a typed pointer without testing it for 0, so the
// object must have a descriptor. The object forms of the counter and flag functions all reach
// their fields through here.
DescriptorPtr DescriptorOf(ObjectPtr object) {
  return DescriptorPtr(object->descriptor);
}

// The smaller of the two, as the built-ins compare: on the bytes widened to 32 bits.
uint8_t Smaller(int32_t a, int32_t b) {
  // The narrowing loses nothing for the callers here: a is a sum of two bytes and b is a byte, so
  // the result is 0 to 255. For 250 + 10 with limit 200, 260 is compared and 200 is stored; a sum
  // cut to a byte would be 4 and would win.
  return static_cast<uint8_t>(a < b ? a : b);
}
// value - amount when that is above 0, else 0.
uint8_t Lowered(uint8_t value, uint8_t amount) {
  // The signed difference is what makes the floor work: 3 - 5 is -2 and gives 0, where a byte
  // would have wrapped to 254.
  const int32_t difference = int32_t{value} - int32_t{amount};
  return static_cast<uint8_t>(difference > 0 ? difference : 0);
}

// The script flag word's operations, shared by the record and object forms.
void StoreFlags(DescriptorPtr descriptor, uint32_t flags) {
  descriptor->script_flags = flags;
}
void SetFlagBits(DescriptorPtr descriptor, uint32_t mask) {
  // Bits outside the mask keep their state: 0x05 with mask 0x02 becomes 0x07. Mask 0 changes
  // nothing.
  descriptor->script_flags = descriptor->script_flags | mask;
}
void ClearFlagBits(DescriptorPtr descriptor, uint32_t mask) {
  // Bits of the mask that are already clear stay clear: 0x07 with mask 0x0A becomes 0x05.
  descriptor->script_flags = descriptor->script_flags & ~mask;
}

// ---- Record forms (reached through the image's tables) ---------------------------------------

inline constexpr vdk::guest::Entry<0x827CC0E8, uint8_t(DescriptorPtr descriptor)>
    kGetRecordCounterMaximum;
uint8_t GetRecordCounterMaximum(DescriptorPtr descriptor) {
  vdk::guest::Enter(kGetRecordCounterMaximum);
  return descriptor->counter_max;
}
VDK_GUEST_FUNCTION(kGetRecordCounterMaximum, GetRecordCounterMaximum);

inline constexpr vdk::guest::Entry<0x827CC0F0, void(DescriptorPtr descriptor, uint8_t value)>
    kSetRecordCounterSnapshot;
void SetRecordCounterSnapshot(DescriptorPtr descriptor, uint8_t value) {
  vdk::guest::Enter(kSetRecordCounterSnapshot);
  // Only the snapshot is written; the current value and its maximum stay as they are.
  descriptor->counter_snapshot = value;
}
VDK_GUEST_FUNCTION(kSetRecordCounterSnapshot, SetRecordCounterSnapshot);

inline constexpr vdk::guest::Entry<0x827CC0F8, uint8_t(DescriptorPtr descriptor)>
    kGetRecordCounterCap;
uint8_t GetRecordCounterCap(DescriptorPtr descriptor) {
  vdk::guest::Enter(kGetRecordCounterCap);
  // The cap is kept in saved_byte, the same field that RaiseMaximumToCap and AddToCounterMaximum
  // use as their limit.
  return descriptor->saved_byte;
}
VDK_GUEST_FUNCTION(kGetRecordCounterCap, GetRecordCounterCap);

inline constexpr vdk::guest::Entry<0x827CC338, void(DescriptorPtr descriptor, uint32_t flags)>
    kSetRecordScriptFlags;
void SetRecordScriptFlags(DescriptorPtr descriptor, uint32_t flags) {
  vdk::guest::Enter(kSetRecordScriptFlags);
  // Goes through the same helper as SetScriptFlags, so a change to the helper affects both forms.
  StoreFlags(descriptor, flags);
}
VDK_GUEST_FUNCTION(kSetRecordScriptFlags, SetRecordScriptFlags);

inline constexpr vdk::guest::Entry<0x827CC340, uint32_t(DescriptorPtr descriptor)>
    kGetRecordScriptFlags;
uint32_t GetRecordScriptFlags(DescriptorPtr descriptor) {
  vdk::guest::Enter(kGetRecordScriptFlags);
  return descriptor->script_flags;
}
VDK_GUEST_FUNCTION(kGetRecordScriptFlags, GetRecordScriptFlags);

inline constexpr vdk::guest::Entry<0x827CC348, void(DescriptorPtr descriptor, uint32_t mask)>
    kSetRecordScriptFlagBits;
void SetRecordScriptFlagBits(DescriptorPtr descriptor, uint32_t mask) {
  vdk::guest::Enter(kSetRecordScriptFlagBits);
  SetFlagBits(descriptor, mask);
}
VDK_GUEST_FUNCTION(kSetRecordScriptFlagBits, SetRecordScriptFlagBits);

inline constexpr vdk::guest::Entry<0x827CC358, void(DescriptorPtr descriptor, uint32_t mask)>
    kClearRecordScriptFlagBits;
void ClearRecordScriptFlagBits(DescriptorPtr descriptor, uint32_t mask) {
  vdk::guest::Enter(kClearRecordScriptFlagBits);
  ClearFlagBits(descriptor, mask);
}
VDK_GUEST_FUNCTION(kClearRecordScriptFlagBits, ClearRecordScriptFlagBits);

inline constexpr vdk::guest::Entry<0x827CC298, uint32_t(ObjectPtr object)> kGetObjectDescriptor;
uint32_t GetObjectDescriptor(ObjectPtr object) {
  vdk::guest::Enter(kGetObjectDescriptor);
  // Returns the raw guest address, which is what the record forms take as their argument. A field
  // of 0 comes back as 0.
  return object->descriptor;
}
VDK_GUEST_FUNCTION(kGetObjectDescriptor, GetObjectDescriptor);

}  // namespace

// ---- Object forms ----------------------------------------------------------------------------

uint8_t GetCounterValue(ObjectPtr object) {
  vdk::guest::Enter(kGetCounterValue);
  return DescriptorOf(object)->counter;
}
VDK_GUEST_FUNCTION(kGetCounterValue, GetCounterValue);

void SetCounterSnapshot(ObjectPtr object, uint8_t value) {
  vdk::guest::Enter(kSetCounterSnapshot);
  DescriptorOf(object)->counter_snapshot = value;
}
VDK_GUEST_FUNCTION(kSetCounterSnapshot, SetCounterSnapshot);

void SetObjectCounterValue(ObjectPtr object, uint8_t value) {
  vdk::guest::Enter(kSetObjectCounterValue);
  // Stored without a look at the maximum. A value above counter_max stays until something limits
  // it, such as the next AddToLimitedCounter.
  DescriptorOf(object)->counter = value;
}
VDK_GUEST_FUNCTION(kSetObjectCounterValue, SetObjectCounterValue);

void FillCounter(ObjectPtr object) {
  vdk::guest::Enter(kFillCounter);
  const DescriptorPtr descriptor = DescriptorOf(object);
  // Copies the maximum as it is now, so a caller that also raises the maximum must do that first.
  descriptor->counter = descriptor->counter_max;
}
VDK_GUEST_FUNCTION(kFillCounter, FillCounter);

void AddToLimitedCounter(ObjectPtr object, uint8_t value) {
  vdk::guest::Enter(kAddToLimitedCounter);
  const DescriptorPtr descriptor = DescriptorOf(object);
  // The limit applies to the whole sum, not just the added part. Counter 90 plus 20 with maximum
  // 100 gives 100, and a counter of 120 that was set directly drops to 100 even when 0 is added.
  descriptor->counter = Smaller(int32_t{descriptor->counter} + value, descriptor->counter_max);
}
VDK_GUEST_FUNCTION(kAddToLimitedCounter, AddToLimitedCounter);

uint8_t SubtractFromCounter(ObjectPtr object, uint8_t value) {
  vdk::guest::Enter(kSubtractFromCounter);
  const DescriptorPtr descriptor = DescriptorOf(object);
  // The maximum plays no part here: a counter above it is lowered by the amount and not cut to the
  // maximum.
  descriptor->counter = Lowered(descriptor->counter, value);
  return descriptor->counter;
}
VDK_GUEST_FUNCTION(kSubtractFromCounter, SubtractFromCounter);

uint8_t GetCounterMaximum(ObjectPtr object) {
  vdk::guest::Enter(kGetCounterMaximum);
  return DescriptorOf(object)->counter_max;
}
VDK_GUEST_FUNCTION(kGetCounterMaximum, GetCounterMaximum);

void SetObjectCounterMaximum(ObjectPtr object, uint8_t value) {
  vdk::guest::Enter(kSetObjectCounterMaximum);
  // Neither the cap nor the current counter is consulted, so a smaller maximum can leave the
  // counter above it. LowerCounterMaximum is the function that brings the counter along.
  DescriptorOf(object)->counter_max = value;
}
VDK_GUEST_FUNCTION(kSetObjectCounterMaximum, SetObjectCounterMaximum);

void RaiseMaximumToCap(ObjectPtr object) {
  vdk::guest::Enter(kRaiseMaximumToCap);
  const DescriptorPtr descriptor = DescriptorOf(object);
  // A plain assignment: a maximum that was above the cap comes down to it. The counter is not
  // refilled; that takes a FillCounter afterwards.
  descriptor->counter_max = descriptor->saved_byte;
}
VDK_GUEST_FUNCTION(kRaiseMaximumToCap, RaiseMaximumToCap);

void AddToCounterMaximum(ObjectPtr object, uint8_t value) {
  vdk::guest::Enter(kAddToCounterMaximum);
  const DescriptorPtr descriptor = DescriptorOf(object);
  // With maximum 90, value 20 and cap 100, the new maximum is 100. The counter keeps its value.
  descriptor->counter_max =
      Smaller(int32_t{descriptor->counter_max} + value, descriptor->saved_byte);
}
VDK_GUEST_FUNCTION(kAddToCounterMaximum, AddToCounterMaximum);

uint8_t LowerCounterMaximum(ObjectPtr object, uint8_t value) {
  vdk::guest::Enter(kLowerCounterMaximum);
  const DescriptorPtr descriptor = DescriptorOf(object);
  // The new maximum must be stored before the call below, which reads it back from the descriptor.
  // Maximum 100, counter 80 and value 30 give maximum 70, then min(80 + 0, 70) = 70 for the
  // counter. A value of 100 or more brings both to 0.
  descriptor->counter_max = Lowered(descriptor->counter_max, value);
  AddToLimitedCounter(object, 0);  // the counter follows a lowered maximum
  return descriptor->counter_max;
}
VDK_GUEST_FUNCTION(kLowerCounterMaximum, LowerCounterMaximum);

void SetScriptFlags(ObjectPtr object, uint32_t flags) {
  vdk::guest::Enter(kSetScriptFlags);
  StoreFlags(DescriptorOf(object), flags);
}
VDK_GUEST_FUNCTION(kSetScriptFlags, SetScriptFlags);

uint32_t GetScriptFlags(ObjectPtr object) {
  vdk::guest::Enter(kGetScriptFlags);
  return DescriptorOf(object)->script_flags;
}
VDK_GUEST_FUNCTION(kGetScriptFlags, GetScriptFlags);

void SetScriptFlagBits(ObjectPtr object, uint32_t mask) {
  vdk::guest::Enter(kSetScriptFlagBits);
  SetFlagBits(DescriptorOf(object), mask);
}
VDK_GUEST_FUNCTION(kSetScriptFlagBits, SetScriptFlagBits);

void ClearScriptFlagBits(ObjectPtr object, uint32_t mask) {
  vdk::guest::Enter(kClearScriptFlagBits);
  ClearFlagBits(DescriptorOf(object), mask);
}
VDK_GUEST_FUNCTION(kClearScriptFlagBits, ClearScriptFlagBits);

void ApplyScriptFlagOp(ObjectPtr object, uint32_t value, uint32_t operation) {
  vdk::guest::Enter(kApplyScriptFlagOp);
  const DescriptorPtr descriptor = DescriptorOf(object);
  // For a word of 0x0C and a value of 0x06, operation 0 or 2 leaves 0x0E, 1 or 3 leaves 0x06, 4
  // leaves 0x08 and 5 leaves 0.
  switch (operation) {
    case 0:
    case 2:
      SetFlagBits(descriptor, value);
      break;
    case 1:
    case 3:
      StoreFlags(descriptor, value);
      break;
    case 4:
      ClearFlagBits(descriptor, value);
      break;
    // The value argument is ignored here.
    case 5:
      StoreFlags(descriptor, 0);
      break;
    default:
      break;  // no such operation: the word stays
  }
}
VDK_GUEST_FUNCTION(kApplyScriptFlagOp, ApplyScriptFlagOp);

// ---- Animation pause ---------------------------------------------------------------------------

namespace {

// Follows two links, from the node to its owner object and from there to the animation component.
// Neither is tested for 0, so the node must belong to an object that has an animation.
vdk::GuestPtr<objects::AnimationComponent> NodeAnimation(NodePtr node) {
  const ObjectPtr object(node->owner);
  return vdk::GuestPtr<objects::AnimationComponent>(object->animation);
}

}  // namespace

void PauseNodeAnimation(NodePtr node) {
  vdk::guest::Enter(kPauseNodeAnimation);
  const auto animation = NodeAnimation(node);
  // A speed of 0 marks a paused animation, so pausing twice makes no second call. The old rate is
  // not saved here; ResumeNodeAnimation takes it from the animation's state.
  if (animation->speed != 0) objects::kSetAnimationRate(animation, 0);
}
VDK_GUEST_FUNCTION(kPauseNodeAnimation, PauseNodeAnimation);

void ResumeNodeAnimation(NodePtr node) {
  vdk::guest::Enter(kResumeNodeAnimation);
  const auto animation = NodeAnimation(node);
  // An animation that is already running is left alone; without this test a repeated resume would
  // skip a frame each time.
  if (animation->speed != 0) return;
  // The rate is looked up from the state held at this moment, so a state changed during the pause
  // resumes with the new state's rate.
  objects::kSetAnimationRate(animation, motion::animation::kGetStateRate(animation->state));
  // The fraction is dropped, not rounded: position 12.75 gives 12, and the animation goes on at
  // frame 13.
  const int32_t frame = vdk::ppc::ConvertToInt32TowardZero(animation->frame_value);
  // Done unsigned because adding 1 to the largest int32_t would be undefined in signed arithmetic.
  const uint32_t next = static_cast<uint32_t>(frame) + 1u;  // wraps as the guest's add
  // Only the low 16 bits are passed on, read as signed: 0x7FFF is frame 32767, and 0x8000 becomes
  // -32768. This call takes the node's address, while the rate call above takes the animation
  // component.
  motion::animation::kSetAnimationFrame(node.address(), static_cast<int16_t>(next & 0xFFFFu));
}
VDK_GUEST_FUNCTION(kResumeNodeAnimation, ResumeNodeAnimation);

}  // namespace tavo::engine::helpers
