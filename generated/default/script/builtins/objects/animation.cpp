// The object animation built-ins: an entry of the target's animation set selected (or a random
// one), the running animation paused or stepped, running-animation records started, stopped and
// flagged, a float of a list item set, an object's node remembered; and the key table of an
// object's model record.
#include "engine/helpers/helpers_api.h"
#include "engine/objects/objects_component_api.h"
#include "engine/objects/objects_services_api.h"
#include "motion/animation/animation_api.h"
#include "render/collision/collision_api.h"
#include "script/builtins/arguments/handlers_internal.h"
#include "script/builtins/arguments/reader.h"
#include "script/builtins/arguments/target.h"
#include "script/builtins/builtins_api.h"
#include "script/interpreter/interpreter_api.h"
#include "script/interpreter/interpreter_error_codes.h"
#include "script/typed_values/typed_values_api.h"

namespace tavo::script::builtins {

using vdk::guest::At;
using vdk::guest::Enter;
using vdk::guest::Entry;

namespace {
inline constexpr Entry<0x8223EF30, BuiltinProcedure> kSelectTargetAnimation;
inline constexpr Entry<0x8223F258, BuiltinProcedure> kPauseOrAdvanceTargetAnimation;
inline constexpr Entry<0x8223F960, BuiltinProcedure> kObjectAnimationRecordOperation;
inline constexpr Entry<0x8223F3E8, BuiltinProcedure> kSetTargetItemFloat;
inline constexpr Entry<0x8223FC08, BuiltinProcedure> kRememberObjectNode;

// A model record's key table: four 32-bit keys, the count in use, four 16-bit values.
struct ObjectKeyTable {
  // The arrays run in parallel: values[i] belongs to keys[i], and lookups search just the first
  // count slots.
  vdk::be_u32 keys[4];
  vdk::be_u32 count;
  vdk::be_u16 values[4];
};
// Sixteen bytes of keys, four of count and eight of values make 28. With the table at model + 408,
// the count lies at model + 424 and the first value at model + 428, so reordering or widening a
// member would shift what is read from the model record.
VDK_RECORD_SIZE(ObjectKeyTable, 28);
inline constexpr uint32_t kKeyTableOffset = 408;
inline constexpr uint32_t kKeyCapacity = 4;
// The animation component the animation procedures act on.
inline constexpr uint32_t kAnimationBytes = sizeof(engine::objects::AnimationComponent);
// The list item kind the float setter serves (the 16-bit at the address item +12 holds).
inline constexpr uint16_t kFloatTableItemKind = 7;

using engine::objects::component::NodeRef;
}  // namespace

// The component test gates the calls alone, not the argument reading or the error report. Index
// 455 on a target without an animation component still consumes its word, so the returned position
// does not depend on the target.
uint32_t SelectTargetAnimation(uint32_t owner, uint32_t first) {
  Enter(kSelectTargetAnimation);
  ArgumentReader args(owner, first);
  const uint32_t index = args.own_index();
  const uint32_t target = ResolveProcedureTarget(owner, index);
  const bool animated = TargetHasComponent(target, engine::objects::kKindAnimation, kAnimationBytes);
  switch (index) {
    case 455: {
      // The low 16 bits are taken as a signed number: 40000 becomes -25536, and 65536 becomes 0
      // and then -1. An argument of 32768 becomes -32768, the same value that index 456 passes.
      int16_t n = static_cast<int16_t>(args.RawWord());
      if (n == 0) n = -1;
      if (animated) motion::animation::kSetAnimationFrame(target, n);
      break;
    }
    case 456:
      if (animated) motion::animation::kSetAnimationFrame(target, -32768);
      break;
    default:
      interpreter::kReportScriptError(interpreter::kErrorIndexNotServedA, 0);
      break;
  }
  return args.next();
}
VDK_GUEST_FUNCTION(kSelectTargetAnimation, SelectTargetAnimation);

// Neither operation takes an argument, so every path returns first unchanged and no reader is
// needed.
uint32_t PauseOrAdvanceTargetAnimation(uint32_t owner, uint32_t first) {
  Enter(kPauseOrAdvanceTargetAnimation);
  const uint32_t index = OwnIndex(first);
  const engine::scene::NodePtr target(ResolveProcedureTarget(owner, index));
  // The test is limited to the two served indexes so that another index still reaches the error
  // report, whatever its target is.
  if ((index == 457 || index == 458) &&
      !TargetHasComponent(target.address(), engine::objects::kKindAnimation, kAnimationBytes))
    return first;
  switch (index) {
    case 457:
      engine::helpers::kPauseNodeAnimation(target);
      break;
    case 458:
      engine::helpers::kResumeNodeAnimation(target);
      break;
    default:
      interpreter::kReportScriptError(interpreter::kErrorIndexNotServedA, 0);
      break;
  }
  return first;
}
VDK_GUEST_FUNCTION(kPauseOrAdvanceTargetAnimation, PauseOrAdvanceTargetAnimation);

// Operations 551 to 557 share a leading number n, read once before the switch; the cases go on
// from the second argument. Indexes 551 to 554 all end in kStartTrack and differ in which trailing
// parameters the script supplies.
uint32_t ObjectAnimationRecordOperation(uint32_t owner, uint32_t first) {
  Enter(kObjectAnimationRecordOperation);
  ArgumentReader args(owner, first);
  const uint32_t index = args.own_index();
  const NodeRef target(ResolveProcedureTarget(owner, index));
  // No argument has been read at this point, so SkipRest has to pass over them. An index outside
  // 551 to 557 goes on, has one word read and is reported in the default case.
  if (index >= 551 && index <= 557 &&
      !TargetHasComponent(target.address(), engine::objects::kKindAnimation, kAnimationBytes))
    return args.SkipRest();
  const int32_t n = static_cast<int32_t>(args.RawWord());
  const float k0 = *image::kZero;
  // Both reads advance the same reader, so the flag must be taken before the value. The whole word
  // is tested: 256 gives 1, though its low byte is 0.
  auto on_and_value = [&](uint8_t& on, uint32_t& v) {
    on = args.RawWord() != 0 ? 1 : 0;
    v = args.RawWord();
  };
  uint8_t on = 0;
  uint32_t v = 0;
  switch (index) {
    case 551:
      on_and_value(on, v);
      // This is the form with defaults, mode 0 and the image's zero constant. Index 552 replaces
      // the float, 553 replaces the mode, and 554 takes a float with the mode fixed at 3.
      engine::objects::kStartTrack(target, n, on, v, 0, k0);
      break;
    case 552: {
      on_and_value(on, v);
      const float f = args.RawFloat();
      engine::objects::kStartTrack(target, n, on, v, 0, f);
      break;
    }
    case 553: {
      on_and_value(on, v);
      const uint8_t mode = args.RawByte();
      engine::objects::kStartTrack(target, n, on, v, mode, k0);
      break;
    }
    case 554: {
      on_and_value(on, v);
      const float f = args.RawFloat();
      engine::objects::kStartTrack(target, n, on, v, 3, f);
      break;
    }
    case 555:
      engine::objects::kStopTrack(target, static_cast<uint32_t>(n));
      break;
    case 556: {
      const uint32_t bit = args.RawWord();
      const uint32_t set = args.RawWord();
      engine::objects::kSetTrackEntryBit(target, n, bit, set);
      break;
    }
    case 557:
      engine::objects::kMarkTrackEntry(target, n);
      break;
    default:
      interpreter::kReportScriptError(interpreter::kErrorIndexNotServedA, 0);
      break;
  }
  return args.next();
}
VDK_GUEST_FUNCTION(kObjectAnimationRecordOperation, ObjectAnimationRecordOperation);

uint32_t SetTargetItemFloat(uint32_t owner, uint32_t first) {
  Enter(kSetTargetItemFloat);
  ArgumentReader args(owner, first);
  const uint32_t index = args.own_index();
  const uint32_t target = ResolveProcedureTarget(owner, index);
  const uint32_t n = args.RawWord();
  // The index is checked after n has been read, so a refused index returns the position just past
  // that one argument.
  if (index != 532 && index != 533) {
    interpreter::kReportScriptError(interpreter::kErrorIndexNotServedB, 0);
    return args.next();
  }
  const uint32_t list = index == 532 ? 1 : 0;
  // Script item numbers start at 1, so 1 asks for entry 0. The subtraction wraps to 16 bits: 0
  // asks for entry 65535, and 65537 asks for entry 0 again.
  const uint32_t item =
      engine::objects::kGetListItemValue(list, static_cast<uint16_t>((n - 1) & 0xFFFF), target);
  if (item == 0) return args.next();
  if (index == 533) {
    interpreter::kReportScriptError(interpreter::kErrorIndexNotServedA, 0);
    return args.next();
  }
  // The word at item + 12 is itself an address, so it is tested for 0 before the 16-bit kind
  // behind it is read.
  const uint32_t kind_address = At<vdk::be_u32>(item + 12);
  if (kind_address == 0 || At<vdk::be_u16>(kind_address) != kFloatTableItemKind) {
    return args.next();
  }
  // The float is read only once the item has passed the checks; the returns above hand back the
  // position just after n.
  render::collision::kSetSphereElementRadius(item, 0, 0, args.RawFloat());
  return args.next();
}
VDK_GUEST_FUNCTION(kSetTargetItemFloat, SetTargetItemFloat);

uint32_t RememberObjectNode(uint32_t owner, uint32_t first) {
  Enter(kRememberObjectNode);
  ArgumentReader args(owner, first);
  typed_values::kSetScriptMarker(interpreter::ResolveObjectHandle(args.Object()));
  return args.next();
}
VDK_GUEST_FUNCTION(kRememberObjectNode, RememberObjectNode);

// Updates the value of a key already present, otherwise appends the pair. The search stops at the
// first match, so a key added through here is held once.
void SetObjectKeyValue(uint32_t model, uint32_t key, uint16_t value) {
  Enter(kSetObjectKeyValue);
  ObjectKeyTable& table = At<ObjectKeyTable>(model + kKeyTableOffset);
  const uint32_t count = table.count;
  // A count above four (a damaged record) is taken as a full table.
  for (uint32_t i = 0; i < count && i < kKeyCapacity; ++i) {
    if (table.keys[i] == key) {
      table.values[i] = value;
      return;
    }
  }
  // A full table drops a new key silently, while the keys it already holds can still be changed by
  // the loop above.
  if (count >= kKeyCapacity) return;
  // The old count is the first free slot: with two entries in use, the pair goes to index 2 and
  // the count becomes 3. The check above keeps this index at 3 or below.
  table.keys[count] = key;
  table.values[count] = value;
  table.count = count + 1;
}
VDK_GUEST_FUNCTION(kSetObjectKeyValue, SetObjectKeyValue);

}  // namespace tavo::script::builtins
