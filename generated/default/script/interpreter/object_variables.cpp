// Object variables: the storage size of each variable type, the variable type table's read and
// write handlers, and the entries that read and write a variable by number through an object's
// variable holder or handle.
//
// Variable numbers, types and storage offsets come from the object's model, which comes from game
// data and mods: every access is checked against the model (number below its variable count, type
// in the table, the variable's storage inside the object's block, an array index below the
// array's count) and a fault is reported as a script error with nothing read or written. A named
// object's variable block and the variable's storage must be live records of the script data
// (engine/objects/live_records.h): a forged block or storage word is refused. A reference to a
// position record, graph or scene node is stored only when it names a live record of its kind.
#include <bit>
#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/objects/live_records.h"
#include "engine/scene/scene_records.h"
#include "resource/shared/shared_api.h"
#include "script/interpreter/interpreter_api.h"
#include "script/interpreter/interpreter_error_codes.h"
#include "script/interpreter/interpreter_internal.h"
#include "script/interpreter/interpreter_list_records.h"
#include "script/interpreter/interpreter_position_records.h"
#include "script/interpreter/interpreter_records.h"
#include "script/interpreter/interpreter_tables.h"
#include "script/interpreter/interpreter_value_math.h"
#include "script/interpreter/interpreter_variable_records.h"
#include "script/typed_values/node_graphs_api.h"

namespace tavo::script::interpreter {

namespace {

using vdk::guest::Entry;
using vdk::guest::EntrySet;

inline constexpr uint32_t kUnsetTextId = 0xFFFFFFFF;

// ---- Storage sizes

uint32_t TypeSize(uint32_t type, uint8_t count) {
  if (type >= kVariableTypes) return 0;
  if (type <= 2) return 1;
  if (type <= 4) return 2;
  if (type == kVectorVariable) return 12;
  if (type == kListVariable) return 8;
  if (type == kVectorArrayVariable) return count * 12u + 8;
  if (type >= kFirstArrayVariable) return (count + 2u) * 4;
  return 4;
}

bool IsArrayType(uint32_t type) {
  return type >= kFirstArrayVariable && type <= kLastArrayVariable;
}

uint32_t ElementSize(uint32_t element_type) {
  return element_type == kVectorVariable ? 12 : 4;
}

uint32_t HandlerWord(uint32_t type, bool store) {
  if (type >= kVariableTypes) return 0;
  const auto& entry = kVariableTypeEntries[type];
  return store ? entry.store_handler : entry.load_handler;
}

uint32_t Fault(ScriptError code = kErrorBadVariable) {
  kReportScriptError(code, 0);
  return 0;
}

// A type entry whose handler no function serves is the fault of a variable type nobody handles.
uint32_t CallHandler(uint32_t handler, uint32_t storage, uint32_t element, uint32_t value) {
  if (!HandlerServed(handler)) [[unlikely]] return Fault();
  return vdk::guest::Call<VariableHandlerFn>(handler, storage, element, value);
}

// The element of an array variable, or 0 when the array's element type is no scalar or vector
// type or the index is at or past its count.
uint32_t ArrayElementAddress(uint32_t storage, uint32_t element) {
  const vdk::GuestPtr<VariableArrayHeader> array(storage);
  const uint32_t type = array->element_type;
  const uint32_t index = element & 0xFF;
  if (type >= kVariableTypes || type == kListVariable || IsArrayType(type)) return 0;
  if (index >= array->count) return 0;
  return storage + sizeof(VariableArrayHeader) + index * ElementSize(type);
}

// The storage of variable n of the holder and its type, after checking them against the model.
struct Variable {
  uint32_t storage = 0;
  uint32_t type = 0;
  uint32_t block_end = 0;  // the end of the object's storage block
};

// 0 with the variable found; kErrorBadVariable when the model does not describe it inside the
// object's block; kErrorBadScriptAddress when a named object's record on the way cannot be read,
// or its variable block or the variable's storage is no live record of the script data. The
// element must lie inside an array variable, unless the whole array is asked for (which may be
// empty). Compiled once for each kind of links, so that the running owner's walk (the hot path)
// carries no test of a named object's checks.
template <Links links>
[[gnu::always_inline]] inline ScriptError LocateIn(uint32_t number, uint32_t element,
                                                   uint32_t holder, Variable& out,
                                                   bool whole_array) {
  if (holder == 0) return kErrorBadVariable;
  const vdk::GuestPtr<ScriptHolder> holder_record(holder);
  if (!CanFollow(links, holder_record.Field(&ScriptHolder::variables))) {
    return kErrorBadScriptAddress;
  }
  const vdk::GuestPtr<VariableBlock> block_record = holder_record->variables.get();
  if (block_record.address() == 0) return kErrorBadVariable;
  if (links == Links::kNamed &&
      !engine::objects::IsLiveRecord(engine::objects::LiveKind::kVariableBlock,
                                     block_record.address(), sizeof(VariableBlock))) {
    return kErrorBadScriptAddress;
  }
  const VariableBlock& block = *block_record;
  const uint32_t cell = block.model_cell.get().address();
  const uint32_t storage_base = block.storage;
  if (cell == 0 || storage_base == 0) return kErrorBadVariable;
  if (!CanFollow(links, vdk::GuestPtr<vdk::be_u32>(cell))) return kErrorBadScriptAddress;
  const uint32_t model_address = vdk::guest::At<vdk::be_u32>(cell);
  if (model_address == 0) return kErrorBadVariable;
  if (!CanFollow(links, vdk::GuestPtr<VariableModel>(model_address))) {
    return kErrorBadScriptAddress;
  }
  const VariableModel& model = vdk::guest::At<VariableModel>(model_address);
  const uint32_t descriptors = model.descriptors.get().address();
  const uint32_t n = number & 0xFF;
  if (descriptors == 0 || n >= model.variable_count) return kErrorBadVariable;
  const vdk::GuestPtr<VariableDescriptor> descriptor_record(
      descriptors + n * uint32_t{sizeof(VariableDescriptor)});
  if (!CanFollow(links, descriptor_record)) return kErrorBadScriptAddress;
  const VariableDescriptor& descriptor = *descriptor_record;
  const uint32_t type = descriptor.type;
  const uint64_t offset = descriptor.offset;
  const uint64_t size = model.storage_size;
  if (type >= kVariableTypes) return kErrorBadVariable;
  const uint32_t storage = storage_base + static_cast<uint32_t>(offset);
  const auto in_storage = [&](uint32_t bytes) {
    return links == Links::kOwn || engine::objects::LiesInLiveRecord(
                                       engine::objects::LiveKind::kStorageBlock, storage, bytes);
  };
  uint32_t extent = TypeSize(type, 0);
  if (IsArrayType(type)) {
    if (offset + sizeof(VariableArrayHeader) > size) return kErrorBadVariable;
    const vdk::GuestPtr<VariableArrayHeader> array(storage);
    if (!in_storage(sizeof(VariableArrayHeader))) return kErrorBadScriptAddress;
    extent =
        sizeof(VariableArrayHeader) + uint32_t{array->count} * ElementSize(array->element_type);
    if (offset + extent > size || (!whole_array && ArrayElementAddress(storage, element) == 0)) {
      return kErrorBadVariable;
    }
  } else if (offset + extent > size) {
    return kErrorBadVariable;
  }
  if (!in_storage(extent)) return kErrorBadScriptAddress;
  out = {storage, type, storage_base + static_cast<uint32_t>(size)};
  return 0;
}

ScriptError Locate(Links links, uint32_t number, uint32_t element, uint32_t holder, Variable& out,
                   bool whole_array = false) {
  return links == Links::kOwn ? LocateIn<Links::kOwn>(number, element, holder, out, whole_array)
                              : LocateIn<Links::kNamed>(number, element, holder, out, whole_array);
}

// Whether the value's word may be stored in a variable (or array element) of the type: a
// position record, graph or scene node reference must be 0 or a live record of its kind, so that
// no script plants an address the sweeps and built-ins would later write through. (An object
// reference is stored as the live object's handle by its own write handler.)
bool IsStorableReference(uint32_t type, uint32_t value) {
  using engine::objects::LiveKind;
  LiveKind kind;
  uint32_t size;
  switch (type) {
    case kPositionVariable:
      kind = LiveKind::kRecord;
      size = sizeof(PositionRecord);
      break;
    case kGraphVariable:
      kind = LiveKind::kList;
      size = sizeof(typed_values::NodeGraph);
      break;
    case kSceneNodeVariable:
      kind = LiveKind::kHandle;
      size = sizeof(engine::scene::SceneNode);
      break;
    default:
      return true;
  }
  const uint32_t word = ValuePtr(value)->word[0];
  return word == 0 || engine::objects::IsLiveRecord(kind, word, size);
}

[[gnu::always_inline]] inline uint32_t Access(Links links, uint32_t number, uint32_t element,
                                              uint32_t holder, uint32_t value, bool store) {
  Variable variable;
  const ScriptError error = Locate(links, number, element, holder, variable);
  if (error != 0) return Fault(error);
  const uint32_t handler = HandlerWord(variable.type, store);
  if (handler == 0) return Fault();
  if (store && !IsStorableReference(variable.type, value)) return Fault(kErrorBadScriptAddress);
  return CallHandler(handler, variable.storage, element, value);
}

// Through the handle's variable holder; a named object whose holder cannot be reached is
// reported, nothing read or written.
uint32_t AccessOf(Links links, uint32_t number, uint32_t element, uint32_t handle, uint32_t value,
                  bool store) {
  uint32_t holder = 0;
  if (!FollowVariableHolder(links, handle, holder)) return Fault(kErrorBadScriptAddress);
  return Access(links, number, element, holder, value, store);
}

void SetWord0(uint32_t value, uint32_t word, uint32_t type) {
  const ValuePtr v(value);
  v->word[0] = word;
  v->type = type;
}

uint32_t Word0(uint32_t value) {
  return ValuePtr(value)->word[0];
}

uint32_t StorageWord(uint32_t storage) {
  return vdk::guest::At<vdk::be_u32>(storage);
}

}  // namespace

// ---- Table and sizes

bool LocateOwnArrayVariable(uint32_t number, uint32_t holder, uint32_t& storage) {
  Variable variable;
  const ScriptError error = Locate(Links::kOwn, number, 0, holder, variable, true);
  if (error != 0) return Fault(error) != 0;
  if (!IsArrayType(variable.type)) return Fault() != 0;
  storage = variable.storage;
  return true;
}

bool LocateVariable(uint32_t number, uint32_t handle, bool named, uint32_t& storage,
                    uint32_t& room) {
  const Links links = named ? Links::kNamed : Links::kOwn;
  uint32_t holder = 0;
  if (!FollowVariableHolder(links, handle, holder)) return Fault(kErrorBadScriptAddress) != 0;
  Variable variable;
  const ScriptError error = Locate(links, number, 0, holder, variable, true);
  if (error != 0) return Fault(error) != 0;
  storage = variable.storage;
  room = variable.block_end - variable.storage;
  return true;
}

bool LocateVariableText(uint32_t number, uint32_t handle, bool named, uint32_t& text,
                        uint32_t& room) {
  uint32_t storage = 0;
  uint32_t block_room = 0;
  if (!LocateVariable(number, handle, named, storage, block_room)) return false;
  if (block_room <= kVariableTextOffset) return Fault() != 0;
  text = storage + kVariableTextOffset;
  room = block_room - kVariableTextOffset;
  return true;
}

uint32_t GetVariableTypeSize(uint32_t type, uint32_t count) {
  vdk::guest::Enter(kGetVariableTypeSize);
  return TypeSize(type, static_cast<uint8_t>(count));
}
VDK_GUEST_FUNCTION(kGetVariableTypeSize, GetVariableTypeSize);

// A type past the table has no handler: 0.
uint32_t GetVariableLoadHandler(uint32_t type) {
  vdk::guest::Enter(kGetVariableLoadHandler);
  return HandlerWord(type, false);
}
VDK_GUEST_FUNCTION(kGetVariableLoadHandler, GetVariableLoadHandler);

uint32_t GetVariableStoreHandler(uint32_t type) {
  vdk::guest::Enter(kGetVariableStoreHandler);
  return HandlerWord(type, true);
}
VDK_GUEST_FUNCTION(kGetVariableStoreHandler, GetVariableStoreHandler);

uint32_t VariableTypeCount() {
  vdk::guest::Enter(kVariableTypeCount);
  return kVariableTypes;
}
VDK_GUEST_FUNCTION(kVariableTypeCount, VariableTypeCount);

// ---- Entries by number

uint32_t LoadObjectVariable(uint32_t number, uint32_t element, uint32_t holder, uint32_t value) {
  vdk::guest::Enter(kLoadObjectVariable);
  return Access(Links::kOwn, number, element, holder, value, false);
}
VDK_GUEST_FUNCTION(kLoadObjectVariable, LoadObjectVariable);

uint32_t StoreObjectVariable(uint32_t number, uint32_t element, uint32_t holder, uint32_t value) {
  vdk::guest::Enter(kStoreObjectVariable);
  return Access(Links::kOwn, number, element, holder, value, true);
}
VDK_GUEST_FUNCTION(kStoreObjectVariable, StoreObjectVariable);

uint32_t ReadVariableStorage(uint32_t storage, uint32_t element, uint32_t type, uint32_t value) {
  vdk::guest::Enter(kReadVariableStorage);
  const uint32_t handler = HandlerWord(type, false);
  if (handler == 0) return Fault();
  return CallHandler(handler, storage, element, value);
}
VDK_GUEST_FUNCTION(kReadVariableStorage, ReadVariableStorage);

uint32_t LoadHandleVariable(uint32_t number, uint32_t element, uint32_t handle, uint32_t value) {
  vdk::guest::Enter(kLoadHandleVariable);
  return AccessOf(Links::kOwn, number, element, handle, value, false);
}
VDK_GUEST_FUNCTION(kLoadHandleVariable, LoadHandleVariable);

uint32_t StoreHandleVariable(uint32_t number, uint32_t element, uint32_t handle, uint32_t value) {
  vdk::guest::Enter(kStoreHandleVariable);
  return AccessOf(Links::kOwn, number, element, handle, value, true);
}
VDK_GUEST_FUNCTION(kStoreHandleVariable, StoreHandleVariable);

uint32_t LoadVariableOf(Links links, uint32_t number, uint32_t element, uint32_t handle,
                        uint32_t value) {
  return AccessOf(links, number, element, handle, value, false);
}

uint32_t StoreVariableOf(Links links, uint32_t number, uint32_t element, uint32_t handle,
                         uint32_t value) {
  return AccessOf(links, number, element, handle, value, true);
}

// ---- Read handlers: (storage, element, value) -> 1 when the value is usable

namespace {

inline constexpr Entry<0x82267F60, VariableHandlerFn> kReadFloatVariable;
inline constexpr Entry<0x82268018, VariableHandlerFn> kReadVectorVariable;
inline constexpr Entry<0x82268108, VariableHandlerFn> kReadInt8Variable;
inline constexpr EntrySet<kReadInt8Variable, 0x82268128> kReadInt8Variables;
inline constexpr Entry<0x82268148, VariableHandlerFn> kReadUInt8Variable;
inline constexpr Entry<0x82268160, VariableHandlerFn> kReadInt16Variable;
inline constexpr Entry<0x82268180, VariableHandlerFn> kReadUInt16Variable;
inline constexpr Entry<0x82268198, VariableHandlerFn> kReadInt32Variable;
inline constexpr EntrySet<kReadInt32Variable, 0x822681B0> kReadInt32Variables;
inline constexpr Entry<0x822680F0, VariableHandlerFn> kReadListVariable;
inline constexpr Entry<0x82268820, VariableHandlerFn> kReadObjectVariable;
inline constexpr Entry<0x822680D0, VariableHandlerFn> kReadTextIdVariable;
inline constexpr Entry<0x822681C8, VariableHandlerFn> kReadPointerVariable;
inline constexpr Entry<0x82268738, VariableHandlerFn> kReadArrayElement;

// Typed references: the stored word and the type; the result 1, or whether the word is set.
inline constexpr Entry<0x82267F78, VariableHandlerFn> kReadRef25Variable;
inline constexpr Entry<0x82267F98, VariableHandlerFn> kReadRef33Variable;
inline constexpr Entry<0x82267FB8, VariableHandlerFn> kReadRef43Variable;
inline constexpr Entry<0x82267FD8, VariableHandlerFn> kReadRef30Variable;
inline constexpr Entry<0x82267FF8, VariableHandlerFn> kReadRef46Variable;
inline constexpr Entry<0x82268090, VariableHandlerFn> kReadRef24Variable;
inline constexpr Entry<0x822680B0, VariableHandlerFn> kReadRef34Variable;
inline constexpr Entry<0x82268200, VariableHandlerFn> kReadRef39Variable;
inline constexpr Entry<0x82268048, VariableHandlerFn> kReadRef44Variable;
inline constexpr Entry<0x82268060, VariableHandlerFn> kReadRef45Variable;
inline constexpr Entry<0x82268078, VariableHandlerFn> kReadRef10Variable;

}  // namespace

uint32_t ReadFloatVariable(uint32_t storage, uint32_t, uint32_t value) {
  vdk::guest::Enter(kReadFloatVariable);
  SetWord0(value, StorageWord(storage), kFloatValue);
  return 1;
}
VDK_GUEST_FUNCTION(kReadFloatVariable, ReadFloatVariable);

uint32_t ReadVectorVariable(uint32_t storage, uint32_t, uint32_t value) {
  vdk::guest::Enter(kReadVectorVariable);
  const ValuePtr v(value);
  for (uint32_t k = 0; k < 3; ++k)
    v->word[k] = StorageWord(storage + 4 * k);
  v->type = kVectorValue;
  return 1;
}
VDK_GUEST_FUNCTION(kReadVectorVariable, ReadVectorVariable);

// The stored integer of type T widened to a word (signed types sign-extend), type 6.
template <auto kEntry, typename T>
uint32_t ReadIntegerVariable(uint32_t storage, uint32_t, uint32_t value) {
  vdk::guest::Enter(kEntry);
  const T stored = vdk::guest::At<vdk::be<T>>(storage);
  SetWord0(value, static_cast<uint32_t>(static_cast<int32_t>(stored)), kIntegerValue);
  return 1;
}
VDK_GUEST_FUNCTION(kReadInt8Variables, (ReadIntegerVariable<kReadInt8Variables, int8_t>));
VDK_GUEST_FUNCTION(kReadUInt8Variable, (ReadIntegerVariable<kReadUInt8Variable, uint8_t>));
VDK_GUEST_FUNCTION(kReadInt16Variable, (ReadIntegerVariable<kReadInt16Variable, int16_t>));
VDK_GUEST_FUNCTION(kReadUInt16Variable, (ReadIntegerVariable<kReadUInt16Variable, uint16_t>));
VDK_GUEST_FUNCTION(kReadInt32Variables, (ReadIntegerVariable<kReadInt32Variables, uint32_t>));

// The list lives in the storage itself: the value addresses its header.
uint32_t ReadListVariable(uint32_t storage, uint32_t, uint32_t value) {
  vdk::guest::Enter(kReadListVariable);
  SetWord0(value, storage, kListValue);
  return 1;
}
VDK_GUEST_FUNCTION(kReadListVariable, ReadListVariable);

// The stored handle's game object (0 unless the handle is a game object's); 0 for no handle.
uint32_t ReadObjectVariable(uint32_t storage, uint32_t, uint32_t value) {
  vdk::guest::Enter(kReadObjectVariable);
  const uint32_t handle = StorageWord(storage);
  SetWord0(value, GameObjectOfHandle(handle), kObjectValue);
  return handle != 0 ? 1 : 0;
}
VDK_GUEST_FUNCTION(kReadObjectVariable, ReadObjectVariable);

uint32_t ReadTextIdVariable(uint32_t storage, uint32_t, uint32_t value) {
  vdk::guest::Enter(kReadTextIdVariable);
  const uint32_t id = StorageWord(storage);
  SetWord0(value, id, kTextIdValue);
  return id != kUnsetTextId ? 1 : 0;
}
VDK_GUEST_FUNCTION(kReadTextIdVariable, ReadTextIdVariable);

uint32_t ReadPointerVariable(uint32_t storage, uint32_t, uint32_t value) {
  vdk::guest::Enter(kReadPointerVariable);
  const uint32_t word = StorageWord(storage);
  SetWord0(value, word, kPointerValue);
  return resource::shared::kIsPointerSet(word);
}
VDK_GUEST_FUNCTION(kReadPointerVariable, ReadPointerVariable);

template <auto kEntry, uint32_t kType, bool kTestsWord>
uint32_t ReadReference(uint32_t storage, uint32_t, uint32_t value) {
  vdk::guest::Enter(kEntry);
  const uint32_t word = StorageWord(storage);
  SetWord0(value, word, kType);
  return kTestsWord ? (word != 0 ? 1 : 0) : 1;
}
VDK_GUEST_FUNCTION(kReadRef25Variable, (ReadReference<kReadRef25Variable, 25, true>));
VDK_GUEST_FUNCTION(kReadRef33Variable, (ReadReference<kReadRef33Variable, 33, true>));
VDK_GUEST_FUNCTION(kReadRef43Variable, (ReadReference<kReadRef43Variable, 43, true>));
VDK_GUEST_FUNCTION(kReadRef30Variable, (ReadReference<kReadRef30Variable, 30, true>));
VDK_GUEST_FUNCTION(kReadRef46Variable, (ReadReference<kReadRef46Variable, 46, true>));
VDK_GUEST_FUNCTION(kReadRef24Variable, (ReadReference<kReadRef24Variable, 24, true>));
VDK_GUEST_FUNCTION(kReadRef34Variable, (ReadReference<kReadRef34Variable, 34, true>));
VDK_GUEST_FUNCTION(kReadRef39Variable, (ReadReference<kReadRef39Variable, 39, true>));
VDK_GUEST_FUNCTION(kReadRef44Variable, (ReadReference<kReadRef44Variable, 44, false>));
VDK_GUEST_FUNCTION(kReadRef45Variable, (ReadReference<kReadRef45Variable, 45, false>));
VDK_GUEST_FUNCTION(kReadRef10Variable, (ReadReference<kReadRef10Variable, 10, false>));

// The element's value through its element type's read handler.
uint32_t ReadArrayElement(uint32_t storage, uint32_t element, uint32_t value) {
  vdk::guest::Enter(kReadArrayElement);
  const uint32_t address = ArrayElementAddress(storage, element);
  if (address == 0) return Fault();
  const uint32_t handler =
      HandlerWord(vdk::GuestPtr<VariableArrayHeader>(storage)->element_type, false);
  if (handler == 0) return Fault();
  return CallHandler(handler, address, 0, value);
}
VDK_GUEST_FUNCTION(kReadArrayElement, ReadArrayElement);

// ---- Write handlers: (storage, element, value) -> 1 when stored

namespace {

inline constexpr Entry<0x822682F8, VariableHandlerFn> kWriteFloatVariable;
inline constexpr Entry<0x82268438, VariableHandlerFn> kWriteVectorVariable;
inline constexpr Entry<0x82268510, VariableHandlerFn> kWriteInt8Variable;
inline constexpr EntrySet<kWriteInt8Variable, 0x82268558, 0x822685A0> kWriteInt8Variables;
inline constexpr Entry<0x822685E8, VariableHandlerFn> kWriteInt16Variable;
inline constexpr EntrySet<kWriteInt16Variable, 0x82268630> kWriteInt16Variables;
inline constexpr Entry<0x82268678, VariableHandlerFn> kWriteInt32Variable;
inline constexpr EntrySet<kWriteInt32Variable, 0x822686C0> kWriteInt32Variables;
inline constexpr Entry<0x82268390, VariableHandlerFn> kWriteWordVariable;
inline constexpr EntrySet<kWriteWordVariable, 0x822683A8, 0x822683C0, 0x822683D8, 0x822683F0,
                          0x82268408, 0x82268460, 0x82268478, 0x82268490, 0x822684A8>
    kWriteWordVariables;
inline constexpr Entry<0x82268420, VariableHandlerFn> kWriteRefVariable;
inline constexpr EntrySet<kWriteRefVariable, 0x82268708, 0x82268720> kWriteRefVariables;
inline constexpr Entry<0x82268338, VariableHandlerFn> kWriteObjectVariable;
inline constexpr Entry<0x822684C0, VariableHandlerFn> kWriteListVariable;
inline constexpr Entry<0x82268220, VariableHandlerFn> kWriteArrayElement;

// The value made an integer in place (a float truncated, saturating), then its word 0.
uint32_t IntegerWord(uint32_t value) {
  ConvertValueToInteger(value);
  return Word0(value);
}

}  // namespace

uint32_t WriteFloatVariable(uint32_t storage, uint32_t, uint32_t value) {
  vdk::guest::Enter(kWriteFloatVariable);
  const ValuePtr v(value);
  uint32_t bits = v->word[0];
  if (v->type != kFloatValue) {
    bits = std::bit_cast<uint32_t>(static_cast<float>(static_cast<int32_t>(bits)));
  }
  vdk::guest::At<vdk::be_u32>(storage) = bits;
  return 1;
}
VDK_GUEST_FUNCTION(kWriteFloatVariable, WriteFloatVariable);

uint32_t WriteVectorVariable(uint32_t storage, uint32_t, uint32_t value) {
  vdk::guest::Enter(kWriteVectorVariable);
  const ValuePtr v(value);
  for (uint32_t k = 0; k < 3; ++k)
    vdk::guest::At<vdk::be_u32>(storage + 4 * k) = v->word[k];
  return 1;
}
VDK_GUEST_FUNCTION(kWriteVectorVariable, WriteVectorVariable);

// The value made an integer in place, then its low bits as wide as T.
template <auto kEntry, typename T>
uint32_t WriteIntegerVariable(uint32_t storage, uint32_t, uint32_t value) {
  vdk::guest::Enter(kEntry);
  vdk::guest::At<vdk::be<T>>(storage) = static_cast<T>(IntegerWord(value));
  return 1;
}
VDK_GUEST_FUNCTION(kWriteInt8Variables, (WriteIntegerVariable<kWriteInt8Variables, uint8_t>));
VDK_GUEST_FUNCTION(kWriteInt16Variables, (WriteIntegerVariable<kWriteInt16Variables, uint16_t>));
VDK_GUEST_FUNCTION(kWriteInt32Variables, (WriteIntegerVariable<kWriteInt32Variables, uint32_t>));

uint32_t WriteWordVariable(uint32_t storage, uint32_t, uint32_t value) {
  vdk::guest::Enter(kWriteWordVariables);
  vdk::guest::At<vdk::be_u32>(storage) = Word0(value);
  return 1;
}
VDK_GUEST_FUNCTION(kWriteWordVariables, WriteWordVariable);

uint32_t WriteRefVariable(uint32_t storage, uint32_t, uint32_t value) {
  vdk::guest::Enter(kWriteRefVariables);
  const uint32_t word = Word0(value);
  vdk::guest::At<vdk::be_u32>(storage) = word;
  return word != 0 ? 1 : 0;
}
VDK_GUEST_FUNCTION(kWriteRefVariables, WriteRefVariable);

// Stores the game object's handle (0 for no object or an object without its descriptor).
uint32_t WriteObjectVariable(uint32_t storage, uint32_t, uint32_t value) {
  vdk::guest::Enter(kWriteObjectVariable);
  vdk::guest::At<vdk::be_u32>(storage) = ResolveObjectHandle(Word0(value));
  return 1;
}
VDK_GUEST_FUNCTION(kWriteObjectVariable, WriteObjectVariable);

// Copies a list value's items into the list, as many as its capacity holds. A value that is no
// list, or a list (either) whose header or items lie outside the game's records, is a script
// fault: nothing is copied.
uint32_t WriteListVariable(uint32_t storage, uint32_t, uint32_t value) {
  vdk::guest::Enter(kWriteListVariable);
  const ValuePtr v(value);
  if (v->type != kListValue || v->word[0] == 0) return Fault();
  if (!IsLiveScriptList(v->word[0]) || !IsLiveScriptList(storage)) {
    return Fault(kErrorBadScriptAddress);
  }
  const ListRef source(v->word[0]);
  const ListRef destination(storage);
  uint32_t count = source->count;
  if (source->capacity < count) count = source->capacity;  // a malformed source: its room only
  if (destination->capacity < count) count = destination->capacity;
  destination->count = static_cast<uint8_t>(count);
  const uint32_t from = source->items;
  const uint32_t to = destination->items;
  for (uint32_t k = 0; k < count; ++k) {
    vdk::guest::At<vdk::be_u32>(to + 4 * k) = vdk::guest::At<vdk::be_u32>(from + 4 * k).get();
  }
  return 1;
}
VDK_GUEST_FUNCTION(kWriteListVariable, WriteListVariable);

uint32_t WriteArrayElement(uint32_t storage, uint32_t element, uint32_t value) {
  vdk::guest::Enter(kWriteArrayElement);
  const uint32_t address = ArrayElementAddress(storage, element);
  if (address == 0) return Fault();
  const uint32_t type = vdk::GuestPtr<VariableArrayHeader>(storage)->element_type;
  const uint32_t handler = HandlerWord(type, true);
  if (handler == 0) return Fault();
  if (!IsStorableReference(type, value)) return Fault(kErrorBadScriptAddress);
  return CallHandler(handler, address, 0, value);
}
VDK_GUEST_FUNCTION(kWriteArrayElement, WriteArrayElement);

}  // namespace tavo::script::interpreter
