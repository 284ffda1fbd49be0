// Small fields of the records hanging off the target's game object as scripts set them: the
// motion link's carrier, a flag bit of the descriptor, floats and a vector of the animation
// component, the two-bit slot states and flag bits of the slot record, and limit bytes with their
// counters. The index picks the field (and often the value).

#include <vdk/guest/guest.h>

#include "engine/objects/objects_component_api.h"
#include "engine/objects/objects_kinds_api.h"
#include "engine/objects/objects_records.h"
#include "engine/objects/objects_services_api.h"
#include "engine/transform/transform_records.h"
#include "script/builtins/arguments/reader.h"
#include "script/builtins/arguments/target.h"
#include "script/interpreter/interpreter_api.h"
#include "script/interpreter/interpreter_error_codes.h"
#include "script/interpreter/interpreter_tables.h"
#include "script/typed_values/motion_procedures_internal.h"

namespace tavo::script::typed_values {

using builtins::ArgumentReader;
using builtins::ResolveProcedureTarget;
using Procedure = interpreter::ProcedureFn;
namespace objects = engine::objects;
using ObjectPtr = vdk::GuestPtr<objects::GameObject>;

inline constexpr vdk::guest::Entry<0x8224A298, Procedure> kClearMotionLinkedRecord;
inline constexpr vdk::guest::Entry<0x8224A490, Procedure> kSetObjectRecordFields;
inline constexpr vdk::guest::Entry<0x8224A5A0, Procedure> kSetTwoBitField;
inline constexpr vdk::guest::Entry<0x8224A7E0, Procedure> kSetComponentFlag;
inline constexpr vdk::guest::Entry<0x8224A8F0, Procedure> kSetComponentLimit;

// The descriptor's behaviour flag bit the script switches.
inline constexpr uint32_t kScriptedBehaviourBit = 0x100;

namespace {

// The linked record's word +4 (cleared whole by index 261).
struct LinkedRecord {
  vdk::Pad<4> unused_00;
  vdk::be_u32 word_04;
};
VDK_RECORD_OFFSET(LinkedRecord, word_04, 4);

// The result can be null, so callers test it, or a component address taken from it, before each
// write. A target that heads no object then turns most of these procedures into a no-op that still
// steps past its operand.
ObjectPtr ObjectOf(uint32_t target) {
  return ObjectPtr(interpreter::HandleObject(target));
}

// This only reports and does not stop the script. The callers go on to return the position after
// the operand they have read, so the interpreter carries on from there.
void ReportIndexNotServed() {
  interpreter::kReportScriptError(interpreter::kErrorIndexNotServedB, 0);
}

}  // namespace

// Neither index takes an operand, so the position comes back as it was given. Index 260 works
// through the game object, while index 261 works from the resolved target and tests only the
// linked record.
uint32_t ClearMotionLinkedRecord(uint32_t owner, uint32_t first, uint32_t /*result*/) {
  vdk::guest::Enter(kClearMotionLinkedRecord);
  const uint32_t index = builtins::OwnIndex(first);
  const uint32_t target = ResolveProcedureTarget(owner, index);
  const ObjectPtr object = ObjectOf(target);
  // The descriptor is a precondition only: its address is not passed on, and the carrier is set to
  // 0 through the target's node.
  if (index == 260 && object && object->descriptor != 0)
    objects::kSetMotionCarrier(engine::scene::NodePtr(target), 0);
  if (index == 261) {
    const vdk::GuestPtr<LinkedRecord> linked(interpreter::kGetMotionWord328(target));
    if (linked) linked->word_04 = 0;
  }
  return first;
}
VDK_GUEST_FUNCTION(kClearMotionLinkedRecord, ClearMotionLinkedRecord);

// Each served case reads its operand before it tests for the component, so that args.next() lies
// past the operand even when nothing is stored.
uint32_t SetObjectRecordFields(uint32_t owner, uint32_t first, uint32_t /*result*/) {
  vdk::guest::Enter(kSetObjectRecordFields);
  ArgumentReader args(owner, first);
  const uint32_t index = args.own_index();
  const ObjectPtr object = ObjectOf(ResolveProcedureTarget(owner, index));
  switch (index) {
    case 350: {
      const vdk::GuestPtr<objects::DescriptorComponent> descriptor(
          object ? uint32_t{object->descriptor} : 0u);
      // Without a descriptor the old flags count as 0, and the guarded store below then discards
      // the result. With one, only bit 0x100 changes: 0x103 switched off becomes 0x003, and
      // switched on again becomes 0x103.
      const uint32_t old = descriptor ? uint32_t{descriptor->behaviour_flags} : 0u;
      const bool on = args.RawWord() != 0;
      if (descriptor)
        descriptor->behaviour_flags =
            on ? (old | kScriptedBehaviourBit) : (old & ~kScriptedBehaviourBit);
      return args.next();
    }
    case 351: {
      const uint32_t word = args.RawWord();
      const vdk::GuestPtr<objects::AnimationComponent> animation(
          object ? uint32_t{object->animation} : 0u);
      // The float field is written through a be_u32 view, so the store does no numeric conversion:
      // the word 0x3F800000 reads back as 1.0.
      if (animation)
        animation.Field(&objects::AnimationComponent::float_178).As<vdk::be_u32>()[0] = word;
      return args.next();
    }
    case 352: {
      // The vector is read into a stack local first, which consumes the operand whether or not
      // there is an animation component to copy it to. The copy then moves three words, not three
      // floats.
      vdk::guest::StackLocal<engine::transform::Vector3> vector;
      args.Vector(vector.ptr());
      const vdk::GuestPtr<objects::AnimationComponent> animation(
          object ? uint32_t{object->animation} : 0u);
      if (animation) {
        const vdk::GuestPtr<MotionWords3> words(vector.address());
        StoreWords(animation.Field(&objects::AnimationComponent::floats_16c).As<MotionWords3>(),
                   words->x, words->y, words->z);
      }
      return args.next();
    }
    // An index outside 350..352 reads nothing and returns the position unchanged, and it reports
    // no error, unlike the three procedures below.
    default:
      return first;
  }
}
VDK_GUEST_FUNCTION(kSetObjectRecordFields, SetObjectRecordFields);

// Serves indices 353..364 as three runs of four: the remainder picks the kind and the quotient
// picks the value. Index 359 gives d = 6, so kind 2 gets kValues[1] = 2; index 364 gives d = 11,
// so kind 3 gets kValues[2] = 0.
uint32_t SetTwoBitField(uint32_t owner, uint32_t first, uint32_t /*result*/) {
  vdk::guest::Enter(kSetTwoBitField);
  ArgumentReader args(owner, first);
  const uint32_t index = args.own_index();
  const ObjectPtr object = ObjectOf(ResolveProcedureTarget(owner, index));
  const objects::component::TargetRef record(object ? uint32_t{object->slot_record} : 0u);
  const uint32_t k = args.RawWord();
  // The subtraction is unsigned, so an index below 353 wraps to a huge number and the single
  // comparison rejects both sides of the range.
  const uint32_t d = index - 353;
  if (d >= 12) {
    ReportIndexNotServed();
    return args.next();
  }
  // Four kinds (the record's state words), each set to 1, 2 or 0 by the index's run.
  static constexpr uint8_t kValues[3] = {1, 2, 0};
  // Scripts count slots from 1 and the setter from 0, so k = 1 addresses slot 0.
  if (record)
    objects::kSetKindSlotState(static_cast<uint8_t>(d % 4), record,
                               static_cast<int16_t>(k - 1), kValues[d / 4]);
  return args.next();
}
VDK_GUEST_FUNCTION(kSetTwoBitField, SetTwoBitField);

// Serves indices 366..371, one flag setter for each. The operand is read before any test, so every
// way out steps past it.
uint32_t SetComponentFlag(uint32_t owner, uint32_t first, uint32_t /*result*/) {
  vdk::guest::Enter(kSetComponentFlag);
  ArgumentReader args(owner, first);
  const uint32_t index = args.own_index();
  const ObjectPtr object = ObjectOf(ResolveProcedureTarget(owner, index));
  const objects::component::TargetRef record(object ? uint32_t{object->slot_record} : 0u);
  const uint8_t on = args.RawByte();
  const uint32_t d = index - 366;
  if (d >= 6) {
    ReportIndexNotServed();
    return args.next();
  }
  // This follows the range test, so an index that is not served is reported even for an object
  // without a slot record.
  if (!record) return args.next();
  // The setters do not follow a plain shift of d: case 4 goes on to flag 20, not 10, so the switch
  // cannot be replaced by 1 << d.
  switch (d) {
    case 0: objects::kSetTargetFlag01(record, on); break;
    case 1: objects::kSetTargetFlag02(record, on); break;
    case 2: objects::kSetTargetFlag04(record, on); break;
    case 3: objects::kSetTargetFlag08(record, on); break;
    case 4: objects::kSetTargetFlag20(record, on); break;
    // Only d = 5, index 371, gets here, because the range test has removed everything above it.
    default: objects::kSetTargetFlag40(record, on); break;
  }
  return args.next();
}
VDK_GUEST_FUNCTION(kSetComponentFlag, SetComponentFlag);

uint32_t SetComponentLimit(uint32_t owner, uint32_t first, uint32_t /*result*/) {
  vdk::guest::Enter(kSetComponentLimit);
  ArgumentReader args(owner, first);
  const uint32_t index = args.own_index();
  const ObjectPtr object = ObjectOf(ResolveProcedureTarget(owner, index));
  const uint8_t b = args.RawByte();
  // Both addresses are taken up front, with 0 standing for a missing object as well as a missing
  // component. Index 372 needs the slot record; 373 and 374 need the animation component.
  const uint32_t slot_record = object ? uint32_t{object->slot_record} : 0u;
  const uint32_t animation = object ? uint32_t{object->animation} : 0u;
  switch (index) {
    case 372:
      if (slot_record != 0) objects::kSetModeByte(objects::component::TargetRef(slot_record), b);
      break;
    case 373:
      if (animation != 0) objects::kSetScriptPeriod(objects::kinds::AnimationRef(animation), b);
      break;
    case 374:
      if (animation != 0) objects::kSetWalkStepLimit(objects::kinds::AnimationRef(animation), b);
      break;
    default:
      ReportIndexNotServed();
      break;
  }
  return args.next();
}
VDK_GUEST_FUNCTION(kSetComponentLimit, SetComponentLimit);

}  // namespace tavo::script::typed_values
