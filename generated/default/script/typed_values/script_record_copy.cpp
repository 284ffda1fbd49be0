// Script records: creation, the copy of one object's record into the pre-sized memory behind
// another's (every sub-record carved from that memory with a cursor, never allocated), and the
// sizes such a copy and a full storage of the script model take.
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdkruntime/crt/memory_string.h>

#include "engine/memory/memory_api.h"
#include "engine/objects/live_records.h"
#include "script/interpreter/interpreter_api.h"
#include "script/interpreter/interpreter_error_codes.h"
#include "script/interpreter/interpreter_records.h"
#include "script/interpreter/interpreter_script_data_records.h"
#include "script/interpreter/interpreter_suspension_records.h"
#include "script/interpreter/interpreter_variable_records.h"
#include "script/typed_values/script_records_api.h"

namespace tavo::script::typed_values {

// Declared ahead because CopyRunner and CopyScriptRecord call these two before their definitions
// further down.
uint32_t CarveScriptRunner(uint32_t cursor, uint32_t set_field, uint8_t count);
uint32_t GetScriptRecordCopySize(uint32_t record);

namespace {

using interpreter::CompiledScript;
using interpreter::ScriptHolder;
using interpreter::ScriptInstance;
using interpreter::ScriptModel;
using interpreter::ScriptState;
using interpreter::SuspensionEntry;
using interpreter::SuspensionTable;
using interpreter::VariableBlock;
using interpreter::VariableModel;

// The size of the record itself. It is also the offset at which carving starts, since the
// sub-records lie directly behind the record.
inline constexpr uint32_t kRecordSize = 20;
inline constexpr uint8_t kDefaultDelay = 1;
inline constexpr uint8_t kDefaultStatus = 32;
inline constexpr uint8_t kTextNode = 20;
inline constexpr uint8_t kVectorNode = 15;
inline constexpr uint32_t kVectorPayloadSize = 12;
inline constexpr uint32_t kMaxNodeText = 0xFFFF;
// Signed, so that it compares directly with the signed state count in GetScriptModelStorageSize.
inline constexpr int32_t kMaxStates = static_cast<int32_t>(interpreter::kMaxScriptStates);

using HolderRef = vdk::GuestPtr<ScriptHolder>;
using SetRef = vdk::GuestPtr<CompiledScript>;
using InstanceRef = vdk::GuestPtr<ScriptInstance>;

// The bytes a copy carves for one instance of a set with the given suspension capacity.
uint64_t RunnerBytes(uint8_t capacity) {
  // A capacity of 0 adds no table, just as CarveRunnerSlotTable carves none; a capacity of 3 adds
  // one table and three entries. This sum has to change together with the carving functions.
  return sizeof(ScriptInstance) +
         (capacity == 0 ? 0
                        : sizeof(SuspensionTable) + uint64_t{sizeof(SuspensionEntry)} * capacity);
}

// The set a script model holds in the field, or 0.
uint32_t SetOf(uint32_t set_field) {
  return vdk::guest::At<vdk::be_u32>(set_field);
}

// CarvedBytes and CarveScriptRunner share this test, so a set that is counted as nothing also
// carves nothing.
bool SetHasStates(uint32_t set) {
  return set != 0 && SetRef(set)->state_count != 0;
}

// The variable buffer size of the model, 0 when it has none.
uint32_t VariableBytes(vdk::GuestPtr<ScriptModel> model) {
  const vdk::GuestPtr<VariableModel> variables(model->variable_model);
  return variables.address() == 0 ? 0 : uint32_t{variables->storage_size};
}

// True (and reported) when the record's model holds more variable storage than any script has:
// its copy size would be handed to the engine allocator by the clone-memory sizing.
bool VariablesTooLarge(uint32_t record) {
  // Reads the record at once, so callers rule out a null record first. A size equal to the maximum
  // still passes, and so does a record without a model.
  const vdk::GuestPtr<ScriptModel> model(vdk::guest::At<vdk::be_u32>(record));
  if (model.address() == 0 || VariableBytes(model) <= interpreter::kMaxVariableStorage) {
    return false;
  }
  interpreter::kReportScriptError(interpreter::kErrorScriptDataTooLarge, 0);
  return true;
}

// The bytes CopyScriptRecord will carve from this source.
uint64_t CarvedBytes(uint32_t source) {
  // Counts from the model's sets, because those decide what CopyRunner carves.
  // GetScriptRecordCopySize counts from the instances the source really has, so the two sums can
  // differ.
  const HolderRef src(source);
  const vdk::GuestPtr<ScriptModel> model(vdk::guest::At<vdk::be_u32>(source));
  if (model.address() == 0) return kRecordSize;
  uint64_t n = kRecordSize;
  for (const uint32_t set :
       {uint32_t{model->first_set.get().address()}, uint32_t{model->second_set.get().address()}}) {
    if (SetHasStates(set)) n += RunnerBytes(interpreter::SuspensionCapacityOf(*SetRef(set)));
  }
  const uint32_t size = VariableBytes(model);
  if (size != 0) {
    n += sizeof(VariableBlock) + uint64_t{size};
    const vdk::GuestPtr<VariableBlock> block = src->variables;
    // Initial values are a second buffer of the same size. With 100 bytes of variables the copy
    // takes 200 bytes plus the block when the source has them, and 100 plus the block when it has
    // not.
    if (block.address() != 0 && block->initial_values != 0) n += size;
  }
  return n;
}

// Clamps instead of wrapping: 0x100000005 would wrap to 5 and pass for a tiny size, while here it
// becomes 0xFFFFFFFF.
uint32_t Saturate(uint64_t n) {
  return n > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(n);
}

// The new instance of one set of the copy (0 for a set without states), with the source
// instance's initial state when both exist.
uint32_t CopyRunner(uint32_t cursor, uint32_t set_field, uint32_t source_instance) {
  // The capacity is read from the set, so a null set has to leave first. A set without states gets
  // its 0 from CarveScriptRunner, with the cursor unmoved.
  const uint32_t set = SetOf(set_field);
  if (set == 0) return 0;
  const uint32_t runner =
      CarveScriptRunner(cursor, set_field, interpreter::SuspensionCapacityOf(*SetRef(set)));
  if (runner != 0 && source_instance != 0) {
    // Replaces the initial state CarveScriptRunner took from the set, so a source whose initial
    // state was changed passes that change on. CopyScriptRecord later derives the current state
    // from it.
    InstanceRef(runner)->initial_state = InstanceRef(source_instance)->initial_state;
  }
  return runner;
}

// The bytes the nodes of one script slot and their payloads take.
uint64_t SlotNodeBytes(uint32_t slot) {
  // The slot holds the address of the first node, and the nodes follow one another in an array. A
  // node with no payload counts only its own size; a text "abc" adds 4 bytes, its terminator
  // included, and a vector adds 12.
  const uint32_t first = vdk::guest::At<vdk::be_u32>(slot);
  const uint16_t count = interpreter::kCountListNodes(slot);
  uint64_t x = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const interpreter::NodeView node =
        interpreter::ReadScriptNode(first + interpreter::kNodeSize * i);
    x += interpreter::kNodeSize;
    if (node.payload == 0) continue;
    if (node.type == kTextNode) x += vdk::guest::ReadString(node.payload, kMaxNodeText).size() + 1;
    if (node.type == kVectorNode) x += kVectorPayloadSize;
  }
  return x;
}

// A copy replaces the destination's variables: the block it held (a live one only: the word may
// be anything before the first copy) and that block's storage are no records any more.
void ForgetVariables(HolderRef holder) {
  using engine::objects::LiveKind;
  // The word is tested against the live records before it is followed, since it may not point to a
  // block at all. The storage is removed first, while its address is still read from the block.
  const uint32_t block = holder->variables.get().address();
  if (!engine::objects::IsLiveRecord(LiveKind::kVariableBlock, block, sizeof(VariableBlock))) {
    return;
  }
  engine::objects::RemoveLiveRecord(LiveKind::kStorageBlock,
                                    vdk::GuestPtr<VariableBlock>(block)->storage);
  engine::objects::RemoveLiveRecord(LiveKind::kVariableBlock, block);
}

}  // namespace

uint32_t GetScriptRecordSize() {
  vdk::guest::Enter(kGetScriptRecordSize);
  return kRecordSize;
}
VDK_GUEST_FUNCTION(kGetScriptRecordSize, GetScriptRecordSize);

// Returns 0 when the allocation fails. Otherwise the first four words and the running flag are
// cleared, because zero is how the other functions recognise a missing model, instance or variable
// block.
uint32_t CreateScriptRecord() {
  vdk::guest::Enter(kCreateScriptRecord);
  const uint32_t record = engine::memory::kEngineAlloc(kRecordSize, 0);
  if (record == 0) return 0;
  for (uint32_t i = 0; i < 4; ++i)
    vdk::guest::At<vdk::be_u32>(record + 4 * i) = 0;
  HolderRef(record)->running_second = 0;
  return record;
}
VDK_GUEST_FUNCTION(kCreateScriptRecord, CreateScriptRecord);

// Sets the two shared values that CarveRunnerSlotTable copies into each new entry. Only tables
// carved afterwards pick them up.
void SetRunnerSlotDefaults() {
  vdk::guest::Enter(kSetRunnerSlotDefaults);
  *interpreter::kDeferredDelay = kDefaultDelay;
  *interpreter::kDeferredStatus = kDefaultStatus;
}
VDK_GUEST_FUNCTION(kSetRunnerSlotDefaults, SetRunnerSlotDefaults);

// The cursor is the address of a guest word holding the next free address. With 0x1014 in it and a
// size of 12, the block is 0x1014 and the word becomes 0x1020. There is no bound check or rounding
// here, so the memory must have been sized beforehand.
uint32_t CarveZeroedBlock(uint32_t cursor, uint32_t size) {
  vdk::guest::Enter(kCarveZeroedBlock);
  vdk::be_u32& next = vdk::guest::At<vdk::be_u32>(cursor);
  const uint32_t block = next;
  next = block + size;
  vdk::crt::Memset(block, 0, size);
  return block;
}
VDK_GUEST_FUNCTION(kCarveZeroedBlock, CarveZeroedBlock);

// The carved block and its storage are the copy's variables, live records of the script data
// as a made block and its storage are.
uint32_t CarveVariableBlock(uint32_t cursor, uint32_t set_field, uint32_t size) {
  vdk::guest::Enter(kCarveVariableBlock);
  const vdk::GuestPtr<VariableBlock> block(CarveZeroedBlock(cursor, sizeof(VariableBlock)));
  const uint32_t live = CarveZeroedBlock(cursor, size);
  // The block keeps the address of the model's word, not the variable model itself, so it goes on
  // depending on the script model staying where it is.
  block->model_cell = vdk::GuestPtr<vdk::be_ptr<VariableModel>>(set_field);
  block->initial_values = 0;
  block->storage = live;
  const uint8_t channel = engine::memory::kGetFirstChannel();
  engine::objects::AddLiveRecord(engine::objects::LiveKind::kVariableBlock, block.address(),
                                 sizeof(VariableBlock), channel);
  engine::objects::AddLiveRecord(engine::objects::LiveKind::kStorageBlock, live, size, channel);
  return block.address();
}
VDK_GUEST_FUNCTION(kCarveVariableBlock, CarveVariableBlock);

uint32_t CarveRunnerSlots(uint32_t cursor, uint8_t count) {
  vdk::guest::Enter(kCarveRunnerSlots);
  return CarveZeroedBlock(cursor, sizeof(SuspensionEntry) * uint32_t{count});
}
VDK_GUEST_FUNCTION(kCarveRunnerSlots, CarveRunnerSlots);

uint32_t CarveRunnerSlotTable(uint32_t cursor, uint8_t count) {
  vdk::guest::Enter(kCarveRunnerSlotTable);
  // No entries means no table: the cursor stays put and the instance's suspensions stay 0, which
  // GetScriptRecordCopySize checks for before it reads a capacity.
  if (count == 0) return 0;
  const vdk::GuestPtr<SuspensionTable> table(CarveZeroedBlock(cursor, sizeof(SuspensionTable)));
  table->capacity = count;
  const uint32_t slots = CarveRunnerSlots(cursor, count);
  table->in_use = 0;
  table->entries = vdk::GuestPtr<SuspensionEntry>(slots);
  table->current = 0;
  for (uint32_t k = 0; k < count; ++k) {
    const vdk::GuestPtr<SuspensionEntry> slot(slots + sizeof(SuspensionEntry) * k);
    // Taken from the shared values as they are at this moment, not from the default constants.
    slot->saved_delay = uint8_t{*interpreter::kDeferredDelay};
    slot->saved_status = uint8_t{*interpreter::kDeferredStatus};
  }
  return table.address();
}
VDK_GUEST_FUNCTION(kCarveRunnerSlotTable, CarveRunnerSlotTable);

// Carves the instance, then its table and entries behind it. Returns 0 without moving the cursor
// when the set is missing or has no states. The instance stores the address of the model's word
// for the set, so that word must outlive it.
uint32_t CarveScriptRunner(uint32_t cursor, uint32_t set_field, uint8_t count) {
  vdk::guest::Enter(kCarveScriptRunner);
  const uint32_t set = SetOf(set_field);
  if (!SetHasStates(set)) return 0;
  const InstanceRef runner(CarveZeroedBlock(cursor, sizeof(ScriptInstance)));
  runner->script_cell = set_field;
  runner->initial_state = SetRef(set)->initial_state;
  runner->suspensions = vdk::GuestPtr<SuspensionTable>(CarveRunnerSlotTable(cursor, count));
  return runner.address();
}
VDK_GUEST_FUNCTION(kCarveScriptRunner, CarveScriptRunner);

// Builds a fresh start of the source's script, not a snapshot of its progress. Behind the record
// lie, in order, the second instance with its table, the first instance with its table, the
// variable block, its storage and the initial values. The model is shared; the rest is carved
// anew.
void CopyScriptRecord(uint32_t source, uint32_t destination) {
  vdk::guest::Enter(kCopyScriptRecord);
  if (source == 0 || destination == 0 || VariablesTooLarge(source)) return;
  // The destination holds GetScriptRecordCopySize(source) bytes; a source whose sets would have
  // the copy carve more is refused.
  if (CarvedBytes(source) > GetScriptRecordCopySize(source)) {
    interpreter::kReportScriptError(interpreter::kErrorScriptDataMismatch, 0);
    return;
  }
  const HolderRef src(source);
  const HolderRef dst(destination);
  // Runs after the refusals, so a refused copy leaves the old variables registered, and before the
  // carving, which may zero the memory the old block lies in.
  ForgetVariables(dst);
  vdk::guest::StackLocal<vdk::be_u32> cursor;
  *cursor = destination + kRecordSize;
  const uint32_t model_address = vdk::guest::At<vdk::be_u32>(source);
  vdk::guest::At<vdk::be_u32>(destination) = model_address;
  if (model_address == 0) {
    dst->second_instance = InstanceRef(0);
    dst->first_instance = InstanceRef(0);
    dst->variables = vdk::GuestPtr<VariableBlock>(0);
    return;
  }
  const vdk::GuestPtr<ScriptModel> model(model_address);
  // The model's word at 0 goes with the second instance and the word at 4 with the first. Swapping
  // them would run each instance on the other's set.
  dst->second_instance = InstanceRef(
      CopyRunner(cursor.address(), model.address(), src->second_instance.get().address()));
  dst->first_instance = InstanceRef(
      CopyRunner(cursor.address(), model.address() + 4, src->first_instance.get().address()));
  dst->variables = vdk::GuestPtr<VariableBlock>(0);
  const uint32_t size = VariableBytes(model);
  vdk::GuestPtr<VariableBlock> block(0);
  if (size != 0) {
    block = vdk::GuestPtr<VariableBlock>(
        CarveVariableBlock(cursor.address(), model.address() + 8, size));
    dst->variables = block;
    const vdk::GuestPtr<VariableBlock> source_block = src->variables;
    if (source_block.address() != 0 && source_block->initial_values != 0) {
      // The copy gets its own buffer, so later changes to either object's initial values do not
      // reach the other.
      block->initial_values = CarveZeroedBlock(cursor.address(), size);
      vdk::crt::Memcpy(block->initial_values, source_block->initial_values, size);
    }
  }
  for (const InstanceRef runner : {dst->second_instance.get(), dst->first_instance.get()}) {
    if (runner.address() == 0) continue;
    // Both start at the initial state, wherever the source's instance stands now. This has to
    // follow CopyRunner, which settles the initial state.
    runner->state = runner->initial_state;
    runner->previous_state = runner->initial_state;
  }
  if (block.address() != 0) {
    // The live storage is filled from the initial values, or from the model's defaults when there
    // are none; the source's current values are not used. A variable that starts at 5 and now
    // holds 9 in the source is 5 in the copy.
    const uint32_t from =
        block->initial_values != 0
            ? uint32_t{block->initial_values}
            : uint32_t{vdk::GuestPtr<VariableModel>(model->variable_model)->default_storage};
    vdk::crt::Memcpy(block->storage, from, size);
  }
}
VDK_GUEST_FUNCTION(kCopyScriptRecord, CopyScriptRecord);

// Measures the memory a destination needs before CopyScriptRecord may run on it. Instances and
// table capacities come from the record, the variable size from its model. A record without a
// model still counts its 20 bytes and any instances.
uint32_t GetScriptRecordCopySize(uint32_t record) {
  vdk::guest::Enter(kGetScriptRecordCopySize);
  // A record refused for its variable storage has no copy: 0, which its copy refuses too.
  if (record == 0 || VariablesTooLarge(record)) return 0;
  const HolderRef r(record);
  uint64_t n = kRecordSize;
  for (const InstanceRef runner : {r->second_instance.get(), r->first_instance.get()}) {
    if (runner.address() == 0) continue;
    const vdk::GuestPtr<SuspensionTable> table = runner->suspensions;
    n += sizeof(ScriptInstance);
    if (table.address() != 0) {
      n += sizeof(SuspensionTable) + uint64_t{sizeof(SuspensionEntry)} * table->capacity;
    }
  }
  const vdk::GuestPtr<ScriptModel> model(vdk::guest::At<vdk::be_u32>(record));
  if (model.address() == 0) return Saturate(n);
  const uint32_t size = VariableBytes(model);
  if (size == 0) return Saturate(n);
  n += sizeof(VariableBlock) + uint64_t{size};
  const vdk::GuestPtr<VariableBlock> block = r->variables;
  if (block.address() != 0 && block->initial_values != 0) n += size;
  return Saturate(n);
}
VDK_GUEST_FUNCTION(kGetScriptRecordCopySize, GetScriptRecordCopySize);

// Adds the size of the model's sets, states, rules and nodes to the copy size of the record. A
// null record gives 0, and so does one with too much variable storage.
uint32_t GetScriptModelStorageSize(uint32_t record) {
  vdk::guest::Enter(kGetScriptModelStorageSize);
  if (record != 0 && VariablesTooLarge(record)) return 0;
  uint64_t x = 0;
  const uint32_t model_address = record != 0 ? uint32_t{vdk::guest::At<vdk::be_u32>(record)} : 0;
  if (model_address != 0) {
    const vdk::GuestPtr<ScriptModel> model(model_address);
    // Counted beside the 20 bytes already inside the copy size, so a record with a model has this
    // amount in the sum twice.
    x = kRecordSize;
    for (const SetRef set : {model->first_set.get(), model->second_set.get()}) {
      if (set.address() == 0) continue;
      x += sizeof(CompiledScript);
      int32_t states = set->state_count;
      // A larger count is reported and cut to the maximum, which bounds the walk over the states;
      // the function still returns a size.
      if (states > kMaxStates) {
        interpreter::kReportScriptError(interpreter::kErrorScriptDataMismatch, 0);
        states = kMaxStates;
      }
      for (int32_t k = 0; k < states; ++k) {
        const vdk::GuestPtr<ScriptState> state(set->states + sizeof(ScriptState) * uint32_t(k));
        x += sizeof(ScriptState);
        for (uint32_t j = 0; j < state->rule_count; ++j) {
          // The 4 bytes are the rule's slot word; the nodes it leads to are added next. Two rules
          // of one node each, without payloads, add 8 bytes and two node sizes.
          x += 4;
          x += SlotNodeBytes(state->rules + 4 * j);
        }
      }
    }
  }
  return Saturate(uint64_t{GetScriptRecordCopySize(record)} + x);
}
VDK_GUEST_FUNCTION(kGetScriptModelStorageSize, GetScriptModelStorageSize);

}  // namespace tavo::script::typed_values
