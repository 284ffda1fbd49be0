// The instance-slot built-ins: an object's script starts, stops and watches instances made from
// its templates in the scene's instance slots (keyed by the owner and a 16-bit id of the
// script's choosing), from single arguments or from two array variables; and a state byte
// setter of the same range. A start that finds no free slot raises error 77, withdrawn at once.
#include <bit>

#include "engine/objects/objects_api.h"
#include "engine/objects/objects_records.h"
#include "engine/scene/scene_blend_api.h"
#include "motion/animation/animation_api.h"
#include "script/builtins/arguments/reader.h"
#include "script/builtins/arguments/target.h"
#include "script/builtins/arguments/variable_reference.h"
#include "script/errors/errors_api.h"
#include "script/interpreter/interpreter_api.h"
#include "script/interpreter/interpreter_tables.h"
#include "script/vectors/vectors_api.h"
#include "script/view_control/view_control_api.h"

namespace tavo::script::view_control {
namespace {

using builtins::ArgumentReader;
using builtins::VariableReference;
using engine::scene::NodePtr;
using interpreter::ScriptValue;
using vdk::guest::At;
using vdk::guest::StackLocal;

constexpr uint16_t kFatalBelow = 67;
constexpr uint16_t kInstanceStartError = 77;
constexpr uint8_t kSpawnMode = 2;
constexpr uint32_t kReleaseOne = 235;
constexpr uint32_t kReleaseAll = 236;

// The messages the failure report names (image data).
inline constexpr uint32_t kStartMessage = 0x820152BC;
inline constexpr uint32_t kStartListsMessage = 0x820152FC;
inline constexpr uint32_t kSpawnListsMessage = 0x8201531C;

// The scale of the spawn values.
inline constexpr auto kSpawnValueScale = image::kImageFloat92EC;

// The lists of the list forms, cleared before they are filled.
constexpr uint32_t kMaxListEntries = 10;
struct InstanceLists {
  vdk::be_s16 indexes[kMaxListEntries];
  vdk::be_f32 start[kMaxListEntries];
  vdk::be_f32 values[kMaxListEntries];
};

// The instance-key list of an owner is a list of the owner's own; a longer walk is a cycle.
constexpr uint32_t kMaxInstanceKeys = 256;

void ReportIfFailed(int16_t slot, uint32_t message) {
  if (slot != -1) return;
  errors::kRaiseError(kFatalBelow, *interpreter::kInterpreterErrorModule, 0, kInstanceStartError,
                      0xFFFFFFFFu, 255, 255, message);
  errors::kClearError(0);
}

// The target is resolved (a pending one is consumed) though the owner is what the slots key on.
void ConsumeTarget(uint32_t owner, uint32_t first) {
  builtins::ResolveProcedureTarget(owner, builtins::OwnIndex(first));
}

// The element count of the referenced array variable (at most the lists' capacity).
uint32_t ElementCount(const VariableReference& variable) {
  uint32_t storage = 0;
  uint32_t room = 0;
  if (variable.object == 0 ||
      !interpreter::LocateVariable(variable.number, variable.object, variable.named, storage,
                                   room) ||
      room < 5) {
    return 0;
  }
  const uint32_t count = At<vdk::be_u8>(storage + 4);
  return count < kMaxListEntries ? count : kMaxListEntries;
}

bool ReadElement(const VariableReference& variable, uint32_t i, const StackLocal<ScriptValue>& v) {
  return variable.holder != 0 &&
         interpreter::kLoadObjectVariable(variable.number, i, variable.holder, v.address()) == 1;
}

// The template number and the two variables of a list form, the lists filled from them; answers
// the entry count, with the reader of the remaining arguments left at the node after them.
struct ListArguments {
  int16_t template_number = 0;
  uint32_t count = 0;
  uint32_t rest = 0;
};
ListArguments ReadLists(uint32_t owner, uint32_t first, int16_t index_offset,
                        const StackLocal<InstanceLists>& lists) {
  ListArguments out;
  ArgumentReader reader(owner, first);
  out.template_number = static_cast<int16_t>(reader.RawWord());
  const VariableReference indexes = builtins::ReadVariableReference(owner, reader.next());
  const VariableReference values = builtins::ReadVariableReference(owner, indexes.next);
  out.rest = values.next;
  out.count = ElementCount(indexes);
  StackLocal<ScriptValue> element;
  for (uint32_t i = 0; i < out.count; ++i) {
    if (ReadElement(indexes, i, element)) {
      lists->indexes[i] = static_cast<int16_t>(uint32_t{element->word[0]} + index_offset);
    }
    if (ReadElement(values, i, element)) {
      lists->values[i] =
          static_cast<float>(static_cast<int32_t>(uint32_t{element->word[0]})) * *kSpawnValueScale;
    }
  }
  return out;
}

uint32_t Address(const StackLocal<InstanceLists>& lists, size_t offset) {
  return lists.address() + static_cast<uint32_t>(offset);
}

}  // namespace

uint32_t ProcStartInstance(uint32_t owner, uint32_t first, uint32_t) {
  vdk::guest::Enter<"ProcStartInstance">();
  ConsumeTarget(owner, first);
  ArgumentReader args(owner, first);
  const int16_t template_number = static_cast<int16_t>(args.RawWord());
  const int16_t index = static_cast<int16_t>(args.RawWord());
  const int32_t word = static_cast<int32_t>(args.RawWord());
  const uint8_t byte = args.RawByte();
  const uint16_t id = args.Half();
  StackLocal<InstanceLists> lists;
  lists->indexes[0] = index;
  lists->start[0] = *image::kZero;
  lists->values[0] = *image::kOne;
  const int16_t slot = engine::scene::kSpawnFromTemplateTimed(
      NodePtr(owner), template_number, Address(lists, offsetof(InstanceLists, indexes)), 1, word,
      Address(lists, offsetof(InstanceLists, start)),
      Address(lists, offsetof(InstanceLists, values)), byte, id);
  ReportIfFailed(slot, kStartMessage);
  return args.next();
}

uint32_t ProcStartInstanceFromLists(uint32_t owner, uint32_t first, uint32_t) {
  vdk::guest::Enter<"ProcStartInstanceFromLists">();
  ConsumeTarget(owner, first);
  StackLocal<InstanceLists> lists;
  const ListArguments in = ReadLists(owner, first, 0, lists);
  for (uint32_t i = 0; i < in.count; ++i)
    lists->start[i] = *image::kZero;
  ArgumentReader args(owner, in.rest);
  const int32_t word = static_cast<int32_t>(args.RawWord());
  const uint8_t byte = args.RawByte();
  const uint16_t id = args.Half();
  const int16_t slot = engine::scene::kSpawnFromTemplateTimed(
      NodePtr(owner), in.template_number, Address(lists, offsetof(InstanceLists, indexes)),
      static_cast<uint8_t>(in.count), word, Address(lists, offsetof(InstanceLists, start)),
      Address(lists, offsetof(InstanceLists, values)), byte, id);
  ReportIfFailed(slot, kStartListsMessage);
  return args.next();
}

uint32_t ProcSpawnInstance(uint32_t owner, uint32_t first, uint32_t) {
  vdk::guest::Enter<"ProcSpawnInstance">();
  ConsumeTarget(owner, first);
  ArgumentReader args(owner, first);
  const int16_t template_number = static_cast<int16_t>(args.RawWord());
  const int16_t index = static_cast<int16_t>(args.RawWord());
  const int32_t value = static_cast<int32_t>(args.RawWord());
  const uint16_t id = args.Half();
  if (motion::animation::IsInViewRange(owner) == 0) {
    engine::scene::kStopModelBlend(NodePtr(owner), id);
  }
  StackLocal<InstanceLists> lists;
  lists->indexes[0] = static_cast<int16_t>(index - 1);
  lists->values[0] = static_cast<float>(value) * *kSpawnValueScale;
  const int16_t slot = engine::scene::kSpawnFromTemplate(
      NodePtr(owner), static_cast<int16_t>(template_number - 1),
      Address(lists, offsetof(InstanceLists, indexes)), 1,
      Address(lists, offsetof(InstanceLists, values)), id, kSpawnMode);
  ReportIfFailed(slot, kStartMessage);
  return args.next();
}

uint32_t ProcSpawnInstanceFromLists(uint32_t owner, uint32_t first, uint32_t) {
  vdk::guest::Enter<"ProcSpawnInstanceFromLists">();
  ConsumeTarget(owner, first);
  StackLocal<InstanceLists> lists;
  const ListArguments in = ReadLists(owner, first, -1, lists);
  ArgumentReader args(owner, in.rest);
  const uint16_t id = args.Half();
  const int16_t slot = engine::scene::kSpawnFromTemplate(
      NodePtr(owner), static_cast<int16_t>(in.template_number - 1),
      Address(lists, offsetof(InstanceLists, indexes)), static_cast<uint8_t>(in.count),
      Address(lists, offsetof(InstanceLists, values)), id, kSpawnMode);
  ReportIfFailed(slot, kSpawnListsMessage);
  return args.next();
}

// Index 235 releases the instance of the id; 236 every instance of the owner, in the order of
// its instance-key list (each node's successor taken before the node is released).
uint32_t ProcReleaseInstances(uint32_t owner, uint32_t first, uint32_t) {
  vdk::guest::Enter<"ProcReleaseInstances">();
  const uint32_t index = builtins::OwnIndex(first);
  ConsumeTarget(owner, first);
  if (index == kReleaseOne) {
    ArgumentReader args(owner, first);
    const uint16_t id = args.Half();
    engine::scene::kStopModelBlend(NodePtr(owner), id);
    return args.next();
  }
  if (index != kReleaseAll) return first;
  const uint32_t object = At<vdk::be_u32>(owner + 4);
  const uint32_t core =
      object != 0 ? uint32_t{At<engine::objects::GameObject>(object).animation} : 0;
  const uint32_t header =
      core != 0 ? uint32_t{At<engine::objects::AnimationComponent>(core).link_list} : 0;
  uint32_t node = header != 0 ? uint32_t{At<vdk::be_u32>(header)} : 0;
  for (uint32_t walked = 0; node != 0 && walked < kMaxInstanceKeys; ++walked) {
    const uint32_t next = At<vdk::be_u32>(node);
    engine::scene::kStopModelBlend(NodePtr(owner), At<vdk::be_u16>(node + 12));
    node = next;
  }
  return first;
}
VDK_GUEST_SLOT(interpreter::kProcedureTable, 235, ProcReleaseInstances);
VDK_GUEST_SLOT(interpreter::kProcedureTable, 236, ProcReleaseInstances);

uint32_t CondInstanceDone(uint32_t owner, uint32_t first, uint32_t truth_word) {
  vdk::guest::Enter<"CondInstanceDone">();
  StackLocal<vdk::be_u32> target;
  interpreter::kResolveBuiltinTarget(vectors::kGetConditionFlags(builtins::OwnIndex(first)), owner,
                                     target.address());
  ArgumentReader args(owner, first);
  const uint16_t id = args.Half();
  At<vdk::be_u32>(truth_word) = engine::scene::kIsModelBlendRunning(NodePtr(owner), id);
  return args.next();
}

uint32_t ProcSetStateRecordByte596(uint32_t owner, uint32_t first, uint32_t) {
  vdk::guest::Enter<"ProcSetStateRecordByte596">();
  const uint32_t target = builtins::ResolveProcedureTarget(owner, builtins::OwnIndex(first));
  ArgumentReader args(owner, first);
  const uint8_t value = args.RawByte();
  const uint32_t record = engine::objects::NodeStateRecordOf(target);
  if (record != 0) At<engine::objects::ObjectStateRecord>(record).byte_254 = value;
  return args.next();
}

}  // namespace tavo::script::view_control
