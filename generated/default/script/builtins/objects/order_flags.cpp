// The procedures that write an object's order record under its priority rule, clear it, and set,
// clear or mask bits of the object's two flag words. All act on the procedure's target.

#include <vdk/guest/guest.h>

#include "engine/objects/objects_component_api.h"
#include "engine/objects/objects_records.h"
#include "script/builtins/arguments/reader.h"
#include "script/builtins/arguments/target.h"
#include "script/interpreter/interpreter_api.h"
#include "script/interpreter/interpreter_tables.h"

namespace tavo::script::builtins {

namespace objects = engine::objects;
using objects::DescriptorComponent;
using objects::GameObject;
using objects::SlotRecord;
using OrderRef = vdk::GuestPtr<SlotRecord>;
using Procedure = interpreter::ProcedureFn;

inline constexpr vdk::guest::Entry<0x82245B40, Procedure> kSetObjectOrder;
inline constexpr vdk::guest::Entry<0x82245CF0, Procedure> kClearObjectOrder;
inline constexpr vdk::guest::Entry<0x822459F0, Procedure> kSetObjectFlagBits;

namespace {

enum OrderIndex : uint32_t {
  kOrderKind = 255,
  kOrderObject = 256,
  kOrderPosition = 257,
  kOrderNumber = 258,
};

// The order record of the target's game object (its word +20), or 0.
OrderRef OrderRecordOf(uint32_t target) {
  const uint32_t object = interpreter::HandleObject(target);
  if (object == 0) return OrderRef();
  return OrderRef(vdk::GuestPtr<GameObject>(object)->slot_record);
}

}  // namespace

uint32_t SetObjectOrder(uint32_t owner, uint32_t first, uint32_t /*result*/) {
  vdk::guest::Enter(kSetObjectOrder);
  ArgumentReader args(owner, first);
  const uint32_t index = args.own_index();
  const uint32_t target = ResolveProcedureTarget(owner, index);
  const OrderRef order = OrderRecordOf(target);
  const uint8_t priority = args.RawByte();
  const uint32_t second = args.RawWord();
  const int16_t slot = static_cast<int16_t>(second);
  uint32_t object_handle = 0;
  vdk::guest::StackLocal<engine::transform::Vector3> position;
  float number = 0.0f;
  switch (index) {
    case kOrderKind:
      break;
    case kOrderObject:
      object_handle = interpreter::ResolveObjectHandle(args.Object());
      break;
    case kOrderPosition:
      args.Vector(position.ptr());
      break;
    case kOrderNumber:
      number = args.Float();
      break;
    default:
      return args.next();
  }
  if (!order) return args.next();
  if (priority < objects::kGetTargetPriority(order)) return args.next();
  objects::kSetTargetPriority(order, priority);
  // The record has slots 0 and 1 only; the object layer's word and number setters write at any
  // slot they are given, so another slot number is stopped here.
  if (index != kOrderKind && slot != 0 && slot != 1) return args.next();
  switch (index) {
    case kOrderKind:
      objects::kSetTargetByte6C(order, static_cast<uint8_t>(second));
      break;
    case kOrderObject:
      objects::kSetTargetWord(order, slot, object_handle);
      break;
    case kOrderPosition:
      objects::kSetTargetPosition(order, slot, position.ptr());
      break;
    default:
      objects::kSetTargetValue(order, slot, number);
      break;
  }
  return args.next();
}
VDK_GUEST_FUNCTION(kSetObjectOrder, SetObjectOrder);

uint32_t ClearObjectOrder(uint32_t owner, uint32_t first, uint32_t /*result*/) {
  vdk::guest::Enter(kClearObjectOrder);
  const OrderRef order = OrderRecordOf(ResolveProcedureTarget(owner, OwnIndex(first)));
  if (!order) return first;
  const float zero = *image::kZero;
  order->byte_6c = 0;
  order->priority = 0;
  for (int k = 0; k < 2; ++k) {
    order->words[k] = 0;
    order->vectors[k].x = zero;
    order->vectors[k].y = zero;
    order->vectors[k].z = zero;
    order->slot_values[k] = zero;
  }
  return first;
}
VDK_GUEST_FUNCTION(kClearObjectOrder, ClearObjectOrder);

uint32_t SetObjectFlagBits(uint32_t owner, uint32_t first, uint32_t /*result*/) {
  vdk::guest::Enter(kSetObjectFlagBits);
  ArgumentReader args(owner, first);
  const uint32_t index = args.own_index();
  const uint32_t object = interpreter::HandleObject(ResolveProcedureTarget(owner, index));
  const vdk::GuestPtr<DescriptorComponent> state(
      object == 0 ? 0u : uint32_t{vdk::GuestPtr<GameObject>(object)->descriptor});
  const uint32_t a = args.RawWord();
  if (index == 189) {
    // Flag numbers 1 to 32 are bits 0 to 31 of the first word, 33 to 64 those of the second;
    // 0 and 65 to 96 name no bit.
    const int16_t n = static_cast<int16_t>(a - 1);
    const uint32_t on = args.RawWord();
    const bool second = n > 31;
    const int32_t shift = second ? n - 32 : n;
    const uint32_t mask = (shift & 0x20) != 0 ? 0u : 1u << (shift & 0x1F);
    if (!state) return args.next();
    vdk::be_u32& word = second ? state->value : state->behaviour_flags;
    word = on != 0 ? (word | mask) : (word & ~mask);
  } else if (index == 190 || index == 191) {
    const uint32_t bits = args.RawWord();
    if (!state) return args.next();
    vdk::be_u32& word = index == 190 ? state->behaviour_flags : state->value;
    word = (word & ~a) | (a & bits);
  }
  return args.next();
}
VDK_GUEST_FUNCTION(kSetObjectFlagBits, SetObjectFlagBits);

}  // namespace tavo::script::builtins
