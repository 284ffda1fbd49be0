// The object state procedures: linking a record to the target, refreshing geometry, marking
// object kinds, bytes and words of the target's records, resetting the focus history to the
// target, the model point flags of the owner, and the two word stores into the owner's variable
// storage.

#include <vdk/guest/guest.h>

#include "engine/game/engine_state_records.h"
#include "engine/game/game_records.h"
#include "engine/objects/objects_api.h"
#include "engine/objects/objects_component_api.h"
#include "engine/objects/objects_kinds_api.h"
#include "engine/objects/objects_records.h"
#include "engine/objects/objects_services_api.h"
#include "engine/scene/scene_records.h"
#include "render/geometry/geometry_api.h"
#include "script/builtins/arguments/reader.h"
#include "script/builtins/arguments/target.h"
#include "script/builtins/builtins_api.h"
#include "script/interpreter/interpreter_api.h"
#include "script/interpreter/interpreter_error_codes.h"
#include "script/interpreter/interpreter_tables.h"
#include "script/interpreter/interpreter_variable_records.h"

namespace tavo::script::builtins {

namespace objects = engine::objects;
using objects::GameObject;
using Procedure = interpreter::ProcedureFn;
using ObjectPtr = vdk::GuestPtr<GameObject>;

inline constexpr vdk::guest::Entry<0x822433A0, Procedure> kLinkObjectToTarget;
inline constexpr vdk::guest::Entry<0x82243350, Procedure> kRefreshGeometryOf;
inline constexpr vdk::guest::Entry<0x82243690, Procedure> kMarkObjectKindInSetA;
inline constexpr vdk::guest::Entry<0x822436E0, Procedure> kMarkObjectKindInSetB;
inline constexpr vdk::guest::Entry<0x822440D0, Procedure> kSetTargetRecordFields;
inline constexpr vdk::guest::Entry<0x82244918, Procedure> kResetFocusHistoryToTarget;
inline constexpr vdk::guest::Entry<0x82245180, Procedure> kSetModelPointFlags;
inline constexpr vdk::guest::Entry<0x82243430, Procedure> kStoreWordAt;

// The engine's focus record (0: none).
inline constexpr auto kFocusRecord = engine::game::kFocusRecord;
// The weight each history slot starts with after a reset to the target.
inline constexpr vdk::GuestPtr<vdk::be_f32> kFocusHistoryWeight{0x82005AC4};

// The pointer value that counts as not set.
inline constexpr uint32_t kPointerNotSet = 0xCDCDCDCD;
inline constexpr uint16_t kEveryPoint = 0xFFFF;

namespace {

// The object's script-side record R (game object +12): byte +8 and word +4.
struct ScriptSideRecord {
  vdk::Pad<4> unused_00;
  vdk::be_u32 pointer;
  vdk::be_u8 byte;
};
VDK_RECORD_OFFSET(ScriptSideRecord, pointer, 4);
VDK_RECORD_OFFSET(ScriptSideRecord, byte, 8);

// The focus history record Y: eight slots of a zero vector, a position and a weight.
struct FocusHistory {
  vdk::Pad<4> unused_00;
  vdk::be_u32 focus_block;  // its word +104 is the focus owner
  vdk::Pad<0x70> unused_08;
  engine::transform::Vector3 offsets[8];
  engine::transform::Vector3 positions[8];
  vdk::be_f32 weights[8];
};
VDK_RECORD_OFFSET(FocusHistory, offsets, 0x78);
VDK_RECORD_OFFSET(FocusHistory, positions, 0xD8);
VDK_RECORD_OFFSET(FocusHistory, weights, 0x138);

uint32_t WordAt(uint32_t address) {
  return vdk::guest::At<vdk::be_u32>(address);
}

// True when the four bytes at address lie inside the variable storage of the owner's object,
// the only records the word stores may write.
bool InOwnersVariableStorage(uint32_t owner, uint32_t address) {
  const uint32_t holder = interpreter::VariableHolderOf(owner);
  if (holder == 0) return false;
  const vdk::GuestPtr<interpreter::VariableBlock> block(
      vdk::GuestPtr<interpreter::ScriptHolder>(holder)->variables);
  if (!block || !block->model_cell || block->storage == 0) return false;
  const vdk::GuestPtr<interpreter::VariableModel> model = block->model_cell->get();
  if (!model) return false;
  const uint64_t offset = uint64_t{address} - uint64_t{block->storage};
  return address >= block->storage && offset + 4 <= model->storage_size;
}

// The model's point count (0 without a model or a point array).
uint32_t ModelPointCount(ObjectPtr object) {
  if (!object) return 0;
  const vdk::GuestPtr<objects::AnimationComponent> model(object->animation);
  if (!model || model->channels == 0) return 0;
  return model->channel_count;
}

}  // namespace

uint32_t LinkObjectToTarget(uint32_t owner, uint32_t first, uint32_t /*result*/) {
  vdk::guest::Enter(kLinkObjectToTarget);
  ArgumentReader args(owner, first);
  const uint32_t index = args.own_index();
  const uint32_t target = ResolveProcedureTarget(owner, index);
  if (index != 734 && index != 735) return first;
  uint32_t linked = 0;
  if (index == 734) linked = interpreter::ResolveObjectHandle(args.Object());
  // SetLinkedObject: the record at the target's game object +32 takes the link at its +20.
  objects::kSetVolumeFollowNode(objects::NodePtr(target), objects::NodePtr(linked));
  return args.next();
}
VDK_GUEST_FUNCTION(kLinkObjectToTarget, LinkObjectToTarget);

uint32_t RefreshGeometryOf(uint32_t owner, uint32_t first, uint32_t /*result*/) {
  vdk::guest::Enter(kRefreshGeometryOf);
  ArgumentReader args(owner, first);
  const uint32_t record = args.RawWord();
  // A record of 0 (an empty variable) is no record: the callee would read through low memory.
  if (args.own_index() == 819 && record != 0) render::geometry::kRefreshObjectGeometry(record);
  return args.next();
}
VDK_GUEST_FUNCTION(kRefreshGeometryOf, RefreshGeometryOf);

uint32_t MarkObjectKindInSetA(uint32_t owner, uint32_t first, uint32_t /*result*/) {
  vdk::guest::Enter(kMarkObjectKindInSetA);
  ArgumentReader args(owner, first);
  const uint32_t record = args.DataRecord(sizeof(objects::ModelIndexHolder));
  if (args.own_index() == 821 && record != 0)
    objects::kAddModelKindOf(vdk::GuestPtr<objects::ModelIndexHolder>(record));
  return args.next();
}
VDK_GUEST_FUNCTION(kMarkObjectKindInSetA, MarkObjectKindInSetA);

uint32_t MarkObjectKindInSetB(uint32_t owner, uint32_t first, uint32_t /*result*/) {
  vdk::guest::Enter(kMarkObjectKindInSetB);
  ArgumentReader args(owner, first);
  const uint32_t record = args.Object();
  if (args.own_index() == 822 && record != 0) objects::kAddObjectKindOf(ObjectPtr(record));
  return args.next();
}
VDK_GUEST_FUNCTION(kMarkObjectKindInSetB, MarkObjectKindInSetB);

uint32_t SetTargetRecordFields(uint32_t owner, uint32_t first, uint32_t /*result*/) {
  vdk::guest::Enter(kSetTargetRecordFields);
  ArgumentReader args(owner, first);
  const uint32_t index = args.own_index();
  const uint32_t target = ResolveProcedureTarget(owner, index);
  const ObjectPtr object(interpreter::HandleObject(target));
  switch (index) {
    case 104: {  // SetTargetValuePercent
      const int32_t percent = args.Integer();
      if (object && object->animation != 0)
        objects::kSetAnimationSpeed(objects::kinds::AnimationRef(object->animation), percent);
      break;
    }
    case 105: {  // SetTargetModeByte: byte +65 of the record at +20
      const uint8_t mode = args.Byte();
      if (object && object->slot_record != 0)
        objects::kSetSecondByte(objects::component::TargetRef(object->slot_record), mode);
      break;
    }
    case 107:  // SetTargetLinkedEntriesByte
      objects::kSetFlaggedRecords(target, args.RawByte());
      break;
    case 262:    // SetTargetRecordByte
    case 263: {  // ClearTargetRecordPointer
      const uint8_t value = index == 262 ? args.RawByte() : 0;
      if (!object || object->script_slot == 0) break;
      const vdk::GuestPtr<ScriptSideRecord> record(object->script_slot);
      if (index == 262) {
        record->byte = value;
      } else {
        record->pointer = kPointerNotSet;
      }
      break;
    }
    default:
      break;
  }
  return args.next();
}
VDK_GUEST_FUNCTION(kSetTargetRecordFields, SetTargetRecordFields);

uint32_t ResetFocusHistoryToTarget(uint32_t owner, uint32_t first, uint32_t /*result*/) {
  vdk::guest::Enter(kResetFocusHistoryToTarget);
  const uint32_t index = OwnIndex(first);
  const uint32_t target = ResolveProcedureTarget(owner, index);
  if (index != 174) return first;
  const uint32_t focus = *kFocusRecord;
  if (focus == 0 || target == 0) return first;
  const uint32_t focus_object = WordAt(focus + 4);
  if (focus_object == 0) return first;
  const vdk::GuestPtr<FocusHistory> history(WordAt(focus_object + 16));
  if (!history) return first;
  const uint32_t focus_owner =
      objects::kGetStateBlockNode(objects::component::BlockRef(history->focus_block));
  if (focus_owner != target) return first;
  const vdk::GuestPtr<engine::transform::Transform> global(
      vdk::GuestPtr<engine::scene::SceneNode>(target)->global);
  const float zero = *image::kZero;
  for (int k = 0; k < 8; ++k) {
    history->offsets[k].x = zero;
    history->offsets[k].y = zero;
    history->offsets[k].z = zero;
    auto words = history.Field(&FocusHistory::positions).As<vdk::be_u32>() + 3 * k;
    const auto translation = global.As<vdk::be_u32>() + 13;  // +52, +56, +60
    words[0] = uint32_t{translation[0]};
    words[1] = uint32_t{translation[1]};
    words[2] = uint32_t{translation[2]};
    history->weights[k] = float{*kFocusHistoryWeight};
  }
  return first;
}
VDK_GUEST_FUNCTION(kResetFocusHistoryToTarget, ResetFocusHistoryToTarget);

uint32_t SetModelPointFlags(uint32_t owner, uint32_t first, uint32_t /*result*/) {
  vdk::guest::Enter(kSetModelPointFlags);
  ArgumentReader args(owner, first);
  const uint32_t index = args.own_index();
  const ObjectPtr object(interpreter::HandleObject(owner));
  if (index == 239) {
    // An object without a model or a point array has no points (the setter would read its
    // point array through the missing model).
    if (ModelPointCount(object) != 0) objects::kSetPartByteA(object, kEveryPoint, 0);
    return first;
  }
  const uint32_t a = args.RawWord();
  if (index != 114 && index != 115 && index != 116) return args.next();
  if (!object) return args.next();
  // A point at or past the model's point count would be written beyond the point array: it is
  // reported and left alone.
  const uint32_t count = ModelPointCount(object);
  if (index == 115) {
    const int32_t n = static_cast<int32_t>(a);
    if (n <= 0) return args.next();
    if (static_cast<uint32_t>(n) > count)
      interpreter::kReportScriptError(interpreter::kErrorIndexOutOfRange, 0);
    for (int32_t i = static_cast<int32_t>(std::min<uint32_t>(static_cast<uint32_t>(n), count)) - 1;
         i >= 0; --i)
      objects::kSetPartByteA(object, static_cast<uint16_t>(i), 1);
    return args.next();
  }
  const uint16_t point = static_cast<uint16_t>(a);
  if (point >= count) {
    interpreter::kReportScriptError(interpreter::kErrorIndexOutOfRange, 0);
    return args.next();
  }
  objects::kSetPartByteA(object, point, index == 114 ? 1 : 0);
  return args.next();
}
VDK_GUEST_FUNCTION(kSetModelPointFlags, SetModelPointFlags);

uint32_t StoreWordAt(uint32_t owner, uint32_t first, uint32_t /*result*/) {
  vdk::guest::Enter(kStoreWordAt);
  ArgumentReader args(owner, first);
  const uint32_t address = args.RawWord();
  const uint32_t index = args.own_index();
  if (index != 736 && index != 737) return args.next();
  // The script names the word by its raw address: only a word of the owner's own variable
  // storage is written; any other address is a script fault.
  if (!InOwnersVariableStorage(owner, address)) {
    interpreter::kReportScriptError(interpreter::kErrorAddressOutsideRecords, 0);
    return args.next();
  }
  vdk::guest::At<vdk::be_u32>(address) = index == 736 ? 64u : 32u;
  return args.next();
}
VDK_GUEST_FUNCTION(kStoreWordAt, StoreWordAt);

}  // namespace tavo::script::builtins
