// Construction of compiled script data: node arrays and their cells, text and vector nodes,
// script states, instances with their suspension tables, pair tables, and the variable models
// and blocks of objects. Every block comes zero-filled from the engine allocator's first channel;
// a routine whose block the allocator refuses writes nothing and answers 0. The allocator's
// refusal of a block is fatal, so a count or size past what any script holds (script data comes
// from game data and mods) is refused before it is asked for, reported as a script error, and an
// empty block (count or size 0) is never asked for.
#include <cstdint>
#include <string>

#include <vdk/guest/guest.h>

#include "engine/memory/memory_api.h"
#include "engine/objects/live_records.h"
#include "script/interpreter/interpreter_api.h"
#include "script/interpreter/interpreter_error_codes.h"
#include "script/interpreter/interpreter_internal.h"
#include "script/interpreter/interpreter_records.h"
#include "script/interpreter/interpreter_script_data_records.h"
#include "script/interpreter/interpreter_suspension_records.h"
#include "script/interpreter/interpreter_variable_records.h"

namespace tavo::script::interpreter {

namespace {

inline constexpr uint8_t kTextNode = 20;
inline constexpr uint8_t kVectorNode = 15;
// The longest text a text node copies (a longer one is cut there).
inline constexpr uint32_t kMaxNodeText = 0xFFFF;

// count blocks of size bytes, zero-filled; 0 for count 0 or when refused. Every caller's count
// is bounded (by its field's width or a limit of its own) so that the total is small.
uint32_t AllocateArray(uint32_t count, uint32_t size) {
  if (count == 0) return 0;
  return engine::memory::kEngineAlloc(count * size, 0);
}

// True (and reported) when a count or size from script data passes its limit.
bool RefusedAsTooLarge(uint32_t value, uint32_t limit) {
  // The limit itself is still allowed; only a value above it is refused.
  if (value <= limit) return false;
  kReportScriptError(kErrorScriptDataTooLarge, 0);
  return true;
}

}  // namespace

// Sets a node's payload, type and depth and resets its span to 0. CreateNodeArray passes zeros for
// all of them, so a fresh array holds only nodes of type 0 until they are filled in.
void InitScriptNode(uint32_t node, uint32_t payload, uint8_t type, uint8_t depth) {
  vdk::guest::Enter(kInitScriptNode);
  const NodeRef n(node);
  n->payload = payload;
  n->span = 0;
  n->depth = depth;
  n->type = type;
}
VDK_GUEST_FUNCTION(kInitScriptNode, InitScriptNode);

uint32_t CreateNodeArray(uint16_t count) {
  vdk::guest::Enter(kCreateNodeArray);
  if (count == 0) return 0;
  const uint32_t array = AllocateArray(count, kNodeSize);
  if (array == 0) return 0;
  for (uint32_t i = 0; i < count; ++i)
    InitScriptNode(array + kNodeSize * i, 0, 0, 0);
  // Registration comes last, with the same count the block was sized for, so a refused array is
  // never registered and a registered one has its nodes initialised.
  RegisterNodeArray(array, count);
  return array;
}
VDK_GUEST_FUNCTION(kCreateNodeArray, CreateNodeArray);

void InitPointerSlot(uint32_t slot) {
  vdk::guest::Enter(kInitPointerSlot);
  vdk::guest::At<vdk::be_u32>(slot) = 0;
}
VDK_GUEST_FUNCTION(kInitPointerSlot, InitPointerSlot);

// The count is a byte, so an array has at most 255 slots of 4 bytes, 1020 bytes in all. The node
// list routines below use arrays of one slot as their cells.
uint32_t CreatePointerArray(uint8_t count) {
  vdk::guest::Enter(kCreatePointerArray);
  if (count == 0) return 0;
  const uint32_t array = AllocateArray(count, 4);
  if (array == 0) return 0;
  for (uint32_t i = 0; i < count; ++i)
    InitPointerSlot(array + 4 * i);
  return array;
}
VDK_GUEST_FUNCTION(kCreatePointerArray, CreatePointerArray);

// Makes a one-slot cell that holds the address of a new node array. The cell is returned even if
// the array is empty or refused, and then holds 0, so a non-zero answer does not prove that there
// are nodes.
uint32_t CreateNodeListCell(uint32_t node_count) {
  vdk::guest::Enter(kCreateNodeListCell);
  // The full 32-bit count is tested before it is narrowed to 16 bits; narrowed first, 65537 would
  // pass as 1.
  if (RefusedAsTooLarge(node_count, kMaxArrayNodes)) return 0;
  const uint32_t cell = CreatePointerArray(1);
  if (cell == 0) return 0;
  vdk::guest::At<vdk::be_u32>(cell) = CreateNodeArray(static_cast<uint16_t>(node_count));
  return cell;
}
VDK_GUEST_FUNCTION(kCreateNodeListCell, CreateNodeListCell);

// Makes two cells that share one node array, so a change to a node is seen through both. The
// cells' addresses go to out and out + 4, and the second is also the return value. A count over
// the limit returns before out is written.
uint32_t CreateNodeListPair(uint32_t out, uint32_t node_count) {
  vdk::guest::Enter(kCreateNodeListPair);
  if (RefusedAsTooLarge(node_count, kMaxArrayNodes)) return 0;
  const uint32_t first = CreatePointerArray(1);
  const uint32_t second = CreatePointerArray(1);
  vdk::guest::At<vdk::be_u32>(out) = first;
  vdk::guest::At<vdk::be_u32>(out + 4) = second;
  const uint32_t nodes = CreateNodeArray(static_cast<uint16_t>(node_count));
  // Either cell may have been refused on its own, so each is tested before the shared array's
  // address is stored in it.
  if (first != 0) vdk::guest::At<vdk::be_u32>(first) = nodes;
  if (second != 0) vdk::guest::At<vdk::be_u32>(second) = nodes;
  return second;
}
VDK_GUEST_FUNCTION(kCreateNodeListPair, CreateNodeListPair);

// Gives the node its own copy of the text, so the source may change or go away afterwards. If the
// copy's block is refused, the node keeps its former payload and type.
void MakeTextNode(uint32_t node, uint32_t text) {
  vdk::guest::Enter(kMakeTextNode);
  const std::string bytes = vdk::guest::ReadString(text, kMaxNodeText);
  const uint32_t length = static_cast<uint32_t>(bytes.size());
  const uint32_t copy = engine::memory::kEngineAlloc(length + 1, 0);
  if (copy == 0) return;
  for (uint32_t i = 0; i < length; ++i) {
    vdk::guest::At<vdk::be_u8>(copy + i) = static_cast<uint8_t>(bytes[i]);
  }
  // The terminator brings the text to length + 1 bytes, and the record below rounds that up to
  // whole words: length 5 needs 6 bytes and gives (5 + 4) & ~3 = 8, while length 3 gives 4.
  vdk::guest::At<vdk::be_u8>(copy + length) = 0;
  // The text built-ins rewrite a script's texts in place: only a text made here is written.
  // The allocator's block holds whole words.
  engine::objects::AddLiveRecord(engine::objects::LiveKind::kText, copy, (length + 4) & ~3u,
                                 engine::memory::kGetFirstChannel());
  const NodeRef n(node);
  n->payload = copy;
  n->type = kTextNode;
}
VDK_GUEST_FUNCTION(kMakeTextNode, MakeTextNode);

// The node's payload is the address of a separate block of three words, not the vector itself.
// Payload and type change together and only once that block exists, so a refusal leaves the node
// as it was.
void MakeZeroVectorNode(uint32_t node) {
  vdk::guest::Enter(kMakeZeroVectorNode);
  const uint32_t vector = engine::memory::kEngineAlloc(12, 0);
  if (vector == 0) return;
  // The image's zero is read once as a raw word and stored three times, with no float conversion
  // between.
  const uint32_t zero = image::kZero.As<vdk::be_u32>()[0];
  for (uint32_t i = 0; i < 3; ++i)
    vdk::guest::At<vdk::be_u32>(vector + 4 * i) = zero;
  const NodeRef n(node);
  n->payload = vector;
  n->type = kVectorNode;
}
VDK_GUEST_FUNCTION(kMakeZeroVectorNode, MakeZeroVectorNode);

void InitScriptState(uint32_t state) {
  vdk::guest::Enter(kInitScriptState);
  const vdk::GuestPtr<ScriptState> s(state);
  s->rules = 0;
  s->sequence_cell = 0;
  s->rule_count = 0;
}
VDK_GUEST_FUNCTION(kInitScriptState, InitScriptState);

// The states lie one after another in a single block, and the return value is the address of the
// first. Both a count of 0 and one over the limit give 0, but only the latter is reported.
uint32_t CreateScriptStates(uint32_t count) {
  vdk::guest::Enter(kCreateScriptStates);
  if (count == 0 || RefusedAsTooLarge(count, kMaxScriptStates)) return 0;
  const uint32_t states = AllocateArray(count, sizeof(ScriptState));
  if (states == 0) return 0;
  for (uint32_t i = 0; i < count; ++i)
    InitScriptState(states + sizeof(ScriptState) * i);
  return states;
}
VDK_GUEST_FUNCTION(kCreateScriptStates, CreateScriptStates);

uint32_t AllocateSuspensionEntries(uint8_t count) {
  vdk::guest::Enter(kAllocateSuspensionEntries);
  return AllocateArray(count, sizeof(SuspensionEntry));
}
VDK_GUEST_FUNCTION(kAllocateSuspensionEntries, AllocateSuspensionEntries);

// Builds the table header first and its entries second. A table can be returned without entries,
// so callers must go by its capacity and not by the one they asked for.
uint32_t CreateSuspensionTable(uint8_t capacity) {
  vdk::guest::Enter(kCreateSuspensionTable);
  const vdk::GuestPtr<SuspensionTable> table(
      engine::memory::kEngineAlloc(sizeof(SuspensionTable), 0));
  if (table.address() == 0) return 0;
  const uint32_t entries = AllocateSuspensionEntries(capacity);
  // The capacity drops to 0 when there are no entries, which keeps the loop below, and others
  // bounded by this field, from reading through a zero address.
  table->capacity = entries != 0 ? capacity : 0;
  table->entries = vdk::GuestPtr<SuspensionEntry>(entries);
  table->in_use = 0;
  table->current = 0;
  for (uint32_t i = 0; i < table->capacity; ++i) {
    const vdk::GuestPtr<SuspensionEntry> entry(entries + sizeof(SuspensionEntry) * i);
    // Delay and status start from the deferred values instead of the zeros the allocator gave; the
    // entry's other fields stay zero.
    entry->saved_delay = uint8_t{*kDeferredDelay};
    entry->saved_status = uint8_t{*kDeferredStatus};
  }
  return table.address();
}
VDK_GUEST_FUNCTION(kCreateSuspensionTable, CreateSuspensionTable);

// Takes the cell that holds the script's address, not the script itself. An empty cell or a script
// without states gives 0 before anything is allocated.
uint32_t CreateScriptInstance(uint32_t script_cell, uint8_t capacity) {
  vdk::guest::Enter(kCreateScriptInstance);
  if (script_cell == 0) return 0;
  const vdk::GuestPtr<CompiledScript> script(vdk::guest::At<vdk::be_u32>(script_cell));
  if (script.address() == 0 || script->state_count == 0) return 0;
  const InstanceRef instance(engine::memory::kEngineAlloc(sizeof(ScriptInstance), 0));
  if (instance.address() == 0) return 0;
  // The instance keeps the cell's address, so the cell must outlive the instance. The initial
  // state, in contrast, is copied once and does not follow later changes to the script.
  instance->script_cell = script_cell;
  instance->initial_state = script->initial_state;
  // If the suspension table is refused, this field is 0 and the instance is returned all the same.
  instance->suspensions = vdk::GuestPtr<SuspensionTable>(CreateSuspensionTable(capacity));
  return instance.address();
}
VDK_GUEST_FUNCTION(kCreateScriptInstance, CreateScriptInstance);

void InitPair(uint32_t pair) {
  vdk::guest::Enter(kInitPair);
  vdk::guest::At<vdk::be_u32>(pair) = 0;
  vdk::guest::At<vdk::be_u32>(pair + 4) = 0;
}
VDK_GUEST_FUNCTION(kInitPair, InitPair);

// Leaves the header with a count but no pairs, a state that holds only until CreatePairTable
// attaches the array or sets the count back to 0.
uint8_t InitPairTableHeader(uint32_t header, uint8_t count) {
  vdk::guest::Enter(kInitPairTableHeader);
  const vdk::GuestPtr<PairTable> table(header);
  table->count = count;
  table->pairs = 0;
  return count;
}
VDK_GUEST_FUNCTION(kInitPairTableHeader, InitPairTableHeader);

uint32_t CreatePairTable(uint8_t count) {
  vdk::guest::Enter(kCreatePairTable);
  const vdk::GuestPtr<PairTable> table(engine::memory::kEngineAlloc(sizeof(PairTable), 0));
  if (table.address() == 0) return 0;
  InitPairTableHeader(table.address(), count);
  // An empty table is still a real header with count 0, so a 0 from this routine means that the
  // header itself was refused.
  if (count == 0) return table.address();
  const uint32_t pairs = AllocateArray(count, 8);
  if (pairs == 0) {
    // Without its array the table must not claim any pairs, so the count set by the header routine
    // is taken back.
    table->count = 0;
    return table.address();
  }
  table->pairs = pairs;
  for (uint32_t i = 0; i < count; ++i)
    InitPair(pairs + 8 * i);
  return table.address();
}
VDK_GUEST_FUNCTION(kCreatePairTable, CreatePairTable);

// The table is made whether or not there is a script to attach it to. With a zero cell, or a cell
// that holds 0, the return value is the only reference to it.
uint32_t CreateModelPairTable(uint32_t cell, uint8_t count) {
  vdk::guest::Enter(kCreateModelPairTable);
  const uint32_t table = CreatePairTable(count);
  const uint32_t script = cell != 0 ? uint32_t{vdk::guest::At<vdk::be_u32>(cell)} : 0;
  if (script != 0) vdk::GuestPtr<CompiledScript>(script)->pair_table = table;
  return table;
}
VDK_GUEST_FUNCTION(kCreateModelPairTable, CreateModelPairTable);

// Size is in bytes. The block is recorded as live storage with this same size, and serves both as
// a model's default values and as a block's own values.
uint32_t AllocateStorage(uint32_t size) {
  vdk::guest::Enter(kAllocateStorage);
  if (size == 0 || RefusedAsTooLarge(size, kMaxVariableStorage)) return 0;
  const uint32_t storage = engine::memory::kEngineAlloc(size, 0);
  engine::objects::AddLiveRecord(engine::objects::LiveKind::kStorageBlock, storage, size,
                                 engine::memory::kGetFirstChannel());
  return storage;
}
VDK_GUEST_FUNCTION(kAllocateStorage, AllocateStorage);

uint32_t CreateVariableDescriptors(uint8_t count) {
  vdk::guest::Enter(kCreateVariableDescriptors);
  if (count == 0) return 0;
  const uint32_t array = AllocateArray(count, sizeof(VariableDescriptor));
  if (array == 0) return 0;
  for (uint32_t i = 0; i < count; ++i) {
    const vdk::GuestPtr<VariableDescriptor> d(array + sizeof(VariableDescriptor) * i);
    d->type = kFreshDescriptorType;
    d->save_tag = *kDescriptorDefaultCode;
    // The word is read as unsigned and then cast, so its bits arrive unchanged in the signed
    // field.
    d->reset_level = static_cast<int32_t>(uint32_t{*kDescriptorDefaultWord});
  }
  return array;
}
VDK_GUEST_FUNCTION(kCreateVariableDescriptors, CreateVariableDescriptors);

uint32_t CreateVariableModel(uint32_t size, uint8_t count) {
  vdk::guest::Enter(kCreateVariableModel);
  // AllocateStorage makes the same test, but only after the model exists; testing here refuses the
  // whole model instead of leaving one without storage.
  if (RefusedAsTooLarge(size, kMaxVariableStorage)) return 0;
  const vdk::GuestPtr<VariableModel> model(engine::memory::kEngineAlloc(sizeof(VariableModel), 0));
  if (model.address() == 0) return 0;
  model->default_storage = AllocateStorage(size);
  // A count of 0 gives a zero descriptor address, matched by the variable count stored below.
  model->descriptors = vdk::GuestPtr<VariableDescriptor>(CreateVariableDescriptors(count));
  model->storage_size = size;
  model->variable_count = count;
  return model.address();
}
VDK_GUEST_FUNCTION(kCreateVariableModel, CreateVariableModel);

// Makes one object's block of variables with storage of its own. As with the model, the size is
// tested before the header is allocated, so a refusal leaves no block behind.
uint32_t CreateVariableBlock(uint32_t model_cell, uint32_t size) {
  vdk::guest::Enter(kCreateVariableBlock);
  if (RefusedAsTooLarge(size, kMaxVariableStorage)) return 0;
  const vdk::GuestPtr<VariableBlock> block(engine::memory::kEngineAlloc(sizeof(VariableBlock), 0));
  if (block.address() == 0) return 0;
  engine::objects::AddLiveRecord(engine::objects::LiveKind::kVariableBlock, block.address(),
                                 sizeof(VariableBlock), engine::memory::kGetFirstChannel());
  // The block refers to the cell and not to the model in it, so it sees whatever model the cell
  // holds at the time of reading.
  block->model_cell = vdk::GuestPtr<vdk::be_ptr<VariableModel>>(model_cell);
  block->initial_values = 0;
  block->storage = AllocateStorage(size);
  return block.address();
}
VDK_GUEST_FUNCTION(kCreateVariableBlock, CreateVariableBlock);

void CreateObjectVariables(uint32_t holder, uint32_t size, uint8_t count) {
  vdk::guest::Enter(kCreateObjectVariables);
  if (holder == 0) return;
  // R: the record the holder's word +0 addresses; its word +8 is the model cell.
  const uint32_t record = vdk::guest::At<vdk::be_u32>(holder);
  // With a zero record this is only the number 8, not a usable address; each write through it
  // below comes after a test of record.
  const uint32_t model_cell = record + 8;
  // A reference into guest memory: assigning to it writes the holder's word +12.
  vdk::be_u32& block_word = vdk::guest::At<vdk::be_u32>(holder + 12);
  // An object without variables gets both links cleared, so no earlier model or block stays
  // reachable through them. A size over the limit, tested further down, leaves both words as they
  // were.
  if (size == 0 || count == 0) {
    if (record != 0) vdk::guest::At<vdk::be_u32>(model_cell) = 0;
    block_word = 0;
    return;
  }
  if (record == 0 || RefusedAsTooLarge(size, kMaxVariableStorage)) return;
  // Model and block each allocate their own storage of the same size: for 64 bytes there are two
  // separate 64-byte blocks, so writing an object's variables does not alter the model's defaults.
  vdk::guest::At<vdk::be_u32>(model_cell) = CreateVariableModel(size, count);
  block_word = CreateVariableBlock(model_cell, size);
}
VDK_GUEST_FUNCTION(kCreateObjectVariables, CreateObjectVariables);

// Four zero words and a zero byte at +16 take up 17 of the 20 bytes; the last three are not
// written here.
uint32_t CreateBlankRecord20() {
  vdk::guest::Enter(kCreateBlankRecord20);
  const uint32_t record = engine::memory::kEngineAlloc(20, 0);
  if (record == 0) return 0;
  for (uint32_t i = 0; i < 4; ++i)
    vdk::guest::At<vdk::be_u32>(record + 4 * i) = 0;
  vdk::guest::At<vdk::be_u8>(record + 16) = 0;
  return record;
}
VDK_GUEST_FUNCTION(kCreateBlankRecord20, CreateBlankRecord20);

// Three zero words, then the caller's byte at +12; the three bytes after it are not written here.
uint32_t CreateBlankRecord16(uint8_t byte) {
  vdk::guest::Enter(kCreateBlankRecord16);
  const uint32_t record = engine::memory::kEngineAlloc(16, 0);
  if (record == 0) return 0;
  for (uint32_t i = 0; i < 3; ++i)
    vdk::guest::At<vdk::be_u32>(record + 4 * i) = 0;
  vdk::guest::At<vdk::be_u8>(record + 12) = byte;
  return record;
}
VDK_GUEST_FUNCTION(kCreateBlankRecord16, CreateBlankRecord16);

}  // namespace tavo::script::interpreter
