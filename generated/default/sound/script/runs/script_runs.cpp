// Script runs: binding and preparing the run cursor, the instruction loop and the run entry
// points of the instances.
#include <vdk/guest/guest.h>
#include <vdk/ppc/calls.h>
#include <vdkruntime/log_once.h>

#include "sound/framework/memory/sound_memory_api.h"
#include "sound/framework/objects/sound_object_api.h"
#include "sound/script/cursor/cursor_api.h"
#include "sound/script/runs/monitor_api.h"
#include "sound/script/runs/scratch_arena_api.h"
#include "sound/script/compiled_script/script_header_api.h"
#include "sound/script/instance/script_instance_api.h"
#include "sound/script/runs/script_runs_api.h"
#include "sound/script/compiled_script/sound_script_api.h"

namespace tavo::sound::script {
namespace {

using vdk::GuestPtr;
using vdk::guest::At;
namespace fw = framework;

using LookupSignature = uint32_t(uint32_t code);
using HandlerSignature = void(CursorPtr cursor);

// True when a function serves the code address (0 never).
bool IsServed(uint32_t code) {
  return code != 0 && vdk::ppc::HasFunction(vdk::guest::Base(), code);
}

// Needed for allocation alone. No cursor field records the choice, because GiveBackStack tells the
// two sources apart by the address.
enum class StackSource { kArena, kHeap };

// Gives the cursor's live stack back where it came from: the arena's buffer, or the heap for a
// stack of PrepareBlockRunHeap. Only the live stack base is given back, so a stale stack block
// word is never returned twice.
void GiveBackStack(CursorPtr cursor) {
  // The base word is the cursor's claim on its stack. It is cleared before the block is freed, so
  // a second call finds 0 and does nothing.
  const uint32_t base = cursor->stack_base;
  if (base == 0) return;
  cursor->stack_base = 0;
  if (IsScriptStackAddress(base)) {
    ScratchFree(GetScratchArena(), base);
  } else {
    fw::kSoundFree(base);
  }
}

// Logs and nothing more; each caller still has to return 0 itself.
void RefuseCode(const char* what, uint32_t offset, uint32_t size) {
  VDK_LOG_WARN_ONCE(fw::SoundLog(),
                    "SoundScript: {} code at {:08X} ({} bytes) lies outside the data block; not "
                    "run",
                    what, offset, size);
}

// The common end of every top-level preparation: code buffer, end position, stack.
uint32_t PrepareTopLevel(CursorPtr cursor, uint32_t code_offset, uint32_t code_size,
                         uint32_t stack_size, const char* what) {
  cursor->read_position = 0;
  cursor->stack_top = 0;
  // The range is checked before any code address is formed, since offset and size come from the
  // script's own data. With a data block of 0x100 bytes, offset 0xF0 and size 0x20 would end at
  // 0x110 and the block is refused.
  if (!RangeInArea(cursor->code_base_size, code_offset, code_size)) {
    RefuseCode(what, code_offset, code_size);
    return 0;
  }
  // The buffer is an absolute guest address, while the end and read positions count from it. Code
  // base 0x4000, offset 0x40 and size 0x10 give buffer 0x4040 and positions 0 to 0xF.
  cursor->code_buffer = cursor->code_base + code_offset;
  cursor->end_position = code_size;
  uint32_t stack = 0;
  // A block that asks for no stack succeeds with a stack base of 0, so a zero base alone does not
  // mean failure here. A non-zero size that the arena cannot serve does fail.
  if (stack_size != 0) {
    stack = ScratchAlloc(GetScratchArena(), stack_size);
    if (stack == 0) {
      cursor->stack_block = 0;
      return 0;
    }
  }
  cursor->stack_base = stack;
  cursor->stack_block = stack;
  cursor->stack_size = stack_size;
  // This is the cursor's own allowance. The loop also charges the thread's shared budget, so a run
  // nested in another entry point run can end before this count reaches 0.
  cursor->instructions_left = kScriptInstructionBudget;
  cursor->call_depth = 0;
  return 1;
}

// Preparation of a header section's block; `bound_required` for the operations that refuse an
// unbound cursor before looking at the section.
uint32_t PrepareSection(CursorPtr cursor, GuestPtr<SoundScriptHeader> header, uint32_t section,
                        uint32_t stack_size, bool bound_required, const char* what) {
  // A cursor may be prepared again while it still holds a stack, so the old one goes back first;
  // PrepareTopLevel overwrites the base without looking at it.
  GiveBackStack(cursor);
  cursor->stack_size = 0;
  const uint32_t offset = header->sections[section].offset;
  const uint32_t size = header->sections[section].size;
  // An absent section with size 0 counts as success without preparing anything. The end position
  // is still 0 from the binding, so the loop that follows runs no instruction and returns true. An
  // absent section that claims a size is refused.
  if (offset == kSectionAbsent) return size == 0 ? 1 : 0;
  if (bound_required && cursor->code_base == 0) return 0;
  return PrepareTopLevel(cursor, offset, size, stack_size, what);
}

// Sets up the child from one record of the parent's block table. The handler lookup, host object
// and name scopes are not taken from the parent, so the child must already be constructed; without
// a handler lookup its loop would end at the first instruction.
uint32_t PrepareNested(CursorPtr child, CursorPtr parent, uint32_t index, StackSource source) {
  // Tested before the child is touched, so a bad index leaves the child as it was, with any stack
  // it holds.
  if (index >= parent->block_count || parent->block_table == 0) {
    VDK_LOG_WARN_ONCE(fw::SoundLog(), "SoundScript: block {} is past the block table ({}); not run",
                      index, static_cast<uint32_t>(parent->block_count));
    return 0;
  }
  // Block records are 12 bytes apart, so index 2 is read at table + 24.
  const CodeBlockRecord block = At<CodeBlockRecord>(parent->block_table + 12 * index);
  // The old stack is returned before the new one is requested. If a later check fails, the child
  // is left with base 0, which a later release accepts as nothing to free.
  GiveBackStack(child);
  const uint32_t code_offset = block.code_offset;
  const uint32_t code_size = block.code_size;
  const uint32_t stack_size = block.stack_size;
  if (!RangeInArea(parent->code_base_size, code_offset, code_size)) {
    RefuseCode("nested block", code_offset, code_size);
    return 0;
  }
  const uint32_t stack = source == StackSource::kArena ? ScratchAlloc(GetScratchArena(), stack_size)
                                                       : fw::kSoundAlloc(stack_size);
  child->stack_base = stack;
  child->stack_block = stack;
  if (stack == 0) return 0;

  child->variable_lookup = parent->variable_lookup;
  child->source_record = parent->source_record;
  child->stack_size = stack_size;
  child->read_position = 0;
  child->stack_top = 0;
  child->end_position = code_size;
  // Block offsets count from the start of the script's data block, so the parent's code base is
  // used and not its code buffer, which points at the parent's own block.
  child->code_buffer = parent->code_base + code_offset;
  const uint32_t argument_base = parent->argument_base;
  const uint32_t parent_stack = parent->stack_size;
  child->caller_argument_base = argument_base;
  // With parent stack base 0x1000, argument base 16, stack top 40 and stack size 64, the child's
  // locals start at 0x1010 and are 24 bytes long. The locals are a view into the parent's stack,
  // not a copy, so that stack must stay allocated while the child runs.
  if (argument_base < parent_stack) {
    // The arguments pushed for the call: from the argument base up to the parent's stack top.
    const uint32_t top = parent->stack_top;
    child->locals_area = parent->stack_base + argument_base;
    // The comparison keeps the unsigned subtraction from wrapping: top 12 with base 16 would
    // otherwise give a size near 4 GB.
    child->locals_size = top > argument_base ? top - argument_base : 0;
  } else {
    child->locals_area = 0;
    child->locals_size = 0;
  }
  child->locals_from_script = 1;
  child->parent = parent.address();
  CopyCursorProgramFields(child, parent);
  return 1;
}

// The entry point runs in progress on this thread, and what the outermost one has left of its
// budget: runs a message starts inside a run spend from it, so a script cannot multiply its
// budget by sending messages that run it again.
thread_local uint32_t t_run_depth = 0;
// Refilled when an outermost run starts, and consulted by the loop only while the run depth is not
// 0.
thread_local uint32_t t_shared_budget = 0;

// The cursor of one entry point call, released on every way out.
class ScopedRun {
 public:
  // The depth is raised even for a run that TooDeep then refuses, because the destructor lowers it
  // on every exit. The two must stay paired.
  ScopedRun(uint32_t instance) : outer_runs_(t_run_depth) {
    if (outer_runs_ == 0) t_shared_budget = kScriptInstructionBudget;
    ++t_run_depth;
    // Passes the address of the instance's lookup field, not its value. The loop reads the field
    // again for each instruction.
    SoundScriptCursorConstruct(cursor(), instance,
                               instance + offsetof(SoundScriptInstance, handler_lookup));
  }
  ~ScopedRun() {
    // The destructor body runs before the members are destroyed, so the cursor's storage still
    // exists while its stack is given back.
    ReleaseScriptCursorStack(cursor());
    --t_run_depth;
  }

  // A run nested too deep on this thread (a script whose messages start it again and again).
  bool TooDeep() const {
    // The count excludes this run. Values 0 to 63 pass, so 64 runs can be in progress and the 65th
    // is refused.
    if (outer_runs_ < kMaxNestedRuns) return false;
    VDK_LOG_WARN_ONCE(fw::SoundLog(), "SoundScript: runs nested {} deep; the next is not started",
                      kMaxNestedRuns);
    return true;
  }
  ScopedRun(const ScopedRun&) = delete;
  ScopedRun& operator=(const ScopedRun&) = delete;

  CursorPtr cursor() { return CursorPtr(local_.address()); }

  // Binds the run to the instance's script (locals: the argument block or 0).
  bool Bind(uint32_t instance, GuestPtr<SoundScriptHeader> header, uint32_t locals) {
    // An instance without an owner yields data 0, which makes BindScriptCursor clear the cursor
    // and return 0, so the run does not start.
    const uint32_t owner = fw::kSoundObjectGetOwner(instance);
    const uint32_t data = owner != 0 ? SoundScriptGetData(SoundScriptPtr(owner)) : 0;
    return BindScriptCursor(cursor(), header, data, GetInstanceRecord(InstancePtr(instance)),
                            locals) != 0;
  }

 private:
  const uint32_t outer_runs_;
  vdk::guest::StackLocal<SoundScriptCursor> local_;
};

// The bytes of an argument block a run may touch: at most `known`, and a block on a run stack
// no further than the end of the arena's buffer.
uint32_t LocalsBound(uint32_t block, uint32_t known) {
  if (!IsScriptStackAddress(block)) return known;
  const GuestPtr<ScratchArena> arena = GetScratchArena();
  // Cannot wrap, since the test above places the block at or before the buffer's end. A block 4900
  // bytes into the 5000-byte buffer has 100 left, so a known size of 256 is cut to 100.
  const uint32_t left = arena->start + arena->capacity - block;
  return left < known ? left : known;
}

// Writes the first word of the instance's data area: the start block stores the instance address
// there and the stop block stores 0.
void StoreRunningInstance(uint32_t instance, uint32_t value) {
  const GuestPtr<ScriptInstanceRecord> record = GetInstanceRecord(InstancePtr(instance));
  const uint32_t data_area = record->data_area;
  if (data_area == 0) return;
  // An area of fewer than 4 bytes has no room for the word.
  if (InstanceScriptHeader(InstancePtr(instance))->data_area_size < 4) return;
  At<vdk::be_u32>(data_area) = value;
}

}  // namespace

bool IsScriptStackAddress(uint32_t address) {
  const GuestPtr<ScratchArena> arena = GetScratchArena();
  const uint32_t start = arena->start;
  // Subtracting the start avoids computing start + capacity. The end address itself counts as
  // inside, because the arena's next free byte may equal it and an empty stack can sit there.
  return start != 0 && address >= start && address - start <= arena->capacity;
}

void SoundScriptCursorConstruct(CursorPtr cursor, uint32_t instance, uint32_t lookup_word) {
  vdk::guest::Enter<"SoundScriptCursorConstruct">();
  const uint32_t block_table = cursor->block_table;
  // Zeroes the whole record, stack base included, without freeing anything. Calling this on a
  // cursor that still holds a stack would lose that block.
  for (uint32_t offset = 0; offset < sizeof(SoundScriptCursor); offset += 4) {
    At<vdk::be_u32>(cursor.address() + offset) = 0;
  }
  cursor->block_table = block_table;
  cursor->handler_lookup = lookup_word;
  cursor->host_object = instance;
}

void SetCursorContext(CursorPtr cursor, uint32_t context) {
  vdk::guest::Enter<"SetCursorContext">();
  cursor->source_record = context;
  cursor->second_scope = context != 0 ? static_cast<uint32_t>(At<vdk::be_u32>(context + 8)) : 0;
  cursor->first_scope = context != 0 ? static_cast<uint32_t>(At<vdk::be_u32>(context + 4)) : 0;
}

// Can be called repeatedly. With both positions at 0 and no code, a released cursor runs no
// instruction. The locals, the block table and the scopes keep their values.
void ReleaseScriptCursorStack(CursorPtr cursor) {
  vdk::guest::Enter<"ReleaseScriptCursorStack">();
  GiveBackStack(cursor);
  cursor->stack_top = 0;
  cursor->read_position = 0;
  cursor->string_pool = 0;
  cursor->string_pool_size = 0;
  cursor->data_area = 0;
  cursor->data_area_size = 0;
  cursor->code_buffer = 0;
  cursor->code_base = 0;
  cursor->code_base_size = 0;
  cursor->end_position = 0;
  cursor->stack_size = 0;
}

uint32_t BindScriptCursor(CursorPtr cursor, GuestPtr<SoundScriptHeader> header, uint32_t data,
                          GuestPtr<ScriptInstanceRecord> record, uint32_t locals) {
  vdk::guest::Enter<"BindScriptCursor">();
  // Comes before the data check, so a refused binding still leaves the cursor without a stack or
  // code from an earlier run.
  ReleaseScriptCursorStack(cursor);
  if (data == 0) return 0;
  const ScriptInstanceAreas areas = ScriptAreasFor(header, data, record);
  cursor->locals_area = locals;
  // A default for a block of unknown length; RunScriptEntry replaces it after binding with its own
  // bound.
  cursor->locals_size = locals != 0 ? kEngineLocalsSize : 0;
  cursor->locals_from_script = 0;
  cursor->variable_lookup = record.Field(&ScriptInstanceRecord::entries).address();
  cursor->data_area = areas.data_area;
  cursor->data_area_size = areas.data_area_size;
  cursor->block_table = areas.block_table;
  cursor->block_count = areas.block_count;
  cursor->string_pool = areas.string_pool;
  cursor->string_pool_size = areas.string_pool_size;
  cursor->code_base = data;
  cursor->code_base_size = areas.data_size;
  return 1;
}

void CopyCursorProgramFields(CursorPtr to, CursorPtr from) {
  vdk::guest::Enter<"CopyCursorProgramFields">();
  to->data_area = from->data_area;
  to->data_area_size = from->data_area_size;
  to->string_pool = from->string_pool;
  to->string_pool_size = from->string_pool_size;
  to->block_table = from->block_table;
  to->block_count = from->block_count;
  to->code_base = from->code_base;
  to->code_base_size = from->code_base_size;
}

uint32_t PrepareEntryRun(CursorPtr cursor, GuestPtr<ScriptEntry> entry) {
  vdk::guest::Enter<"PrepareEntryRun">();
  GiveBackStack(cursor);
  cursor->stack_size = 0;
  if (cursor->code_base == 0) return 0;
  const uint32_t record = entry->record;
  // The entry holds an absolute address, turned into an offset for the check. An address below the
  // code base wraps to a huge offset: 0x3FF0 against base 0x4000 gives 0xFFFFFFF0, which is out of
  // range.
  if (!RangeInArea(cursor->code_base_size, record - cursor->code_base, sizeof(ScriptEntryRecord))) {
    RefuseCode("entry record", record - cursor->code_base, sizeof(ScriptEntryRecord));
    return 0;
  }
  const CodeBlockRecord block = At<CodeBlockRecord>(record);
  return PrepareTopLevel(cursor, block.code_offset, block.code_size, block.stack_size, "entry");
}

uint32_t PrepareSection1Run(CursorPtr cursor, GuestPtr<SoundScriptHeader> header) {
  vdk::guest::Enter<"PrepareSection1Run">();
  return PrepareSection(cursor, header, kSectionStopCode, header->stop_stack_size, true,
                        "stop block");
}

uint32_t PrepareSection2Run(CursorPtr cursor, GuestPtr<SoundScriptHeader> header) {
  vdk::guest::Enter<"PrepareSection2Run">();
  // Reset here as well because PrepareSection returns early for an absent section, before
  // PrepareTopLevel would do it.
  cursor->read_position = 0;
  cursor->stack_top = 0;
  return PrepareSection(cursor, header, kSectionStartCode, header->start_stack_size, false,
                        "start block");
}

uint32_t PrepareSection3Run(CursorPtr cursor, GuestPtr<SoundScriptHeader> header) {
  vdk::guest::Enter<"PrepareSection3Run">();
  return PrepareSection(cursor, header, kSectionRunCode, header->run_stack_size, false,
                        "run block");
}

uint32_t PrepareSection7Run(CursorPtr cursor, GuestPtr<SoundScriptHeader> header) {
  vdk::guest::Enter<"PrepareSection7Run">();
  // The stack size is fixed at 0, so the extra block runs without a stack and takes nothing from
  // the arena.
  return PrepareSection(cursor, header, kSectionExtraCode, 0, true, "extra block");
}

uint32_t PrepareBlockRun(CursorPtr child, CursorPtr parent, uint32_t index) {
  vdk::guest::Enter<"PrepareBlockRun">();
  return PrepareNested(child, parent, index, StackSource::kArena);
}

uint32_t PrepareBlockRunHeap(CursorPtr child, CursorPtr parent, uint32_t index) {
  vdk::guest::Enter<"PrepareBlockRunHeap">();
  return PrepareNested(child, parent, index, StackSource::kHeap);
}

// The loop does not step over instructions itself; each handler must advance the read position. A
// handler that leaves it in place is called again until a budget runs out.
bool RunScriptCursorLoop(CursorPtr cursor, ScriptCodeHalf half) {
  vdk::guest::Enter<"RunScriptCursorLoop">();
  auto& run = *cursor;
  while (static_cast<uint32_t>(run.read_position) < static_cast<uint32_t>(run.end_position)) {
    const uint32_t position = run.read_position;
    const uint32_t end = run.end_position;
    const bool shared_spent = t_run_depth != 0 && t_shared_budget == 0;
    if (run.instructions_left == 0 || shared_spent) {
      VDK_LOG_WARN_ONCE(fw::SoundLog(),
                        "SoundScript: a run reached its budget of {} instructions; ended",
                        kScriptInstructionBudget);
      run.read_position = end;
      break;
    }
    // Charged before the word is checked or looked up. The shared count cannot drop below 0,
    // because a spent one has already ended the run above.
    run.instructions_left = run.instructions_left - 1;
    if (t_run_depth != 0) --t_shared_budget;
    // The loop condition guarantees end > position, so the difference does not wrap. With end 10
    // and position 8, 2 bytes remain and the run ends.
    if (end - position < 4) {
      run.read_position = end;
      break;
    }
    const uint32_t word = At<vdk::be_u32>(run.code_buffer + position);
    // For the word 0x00120034 the low half gives code 0x34 and the high half gives 0x12.
    const uint32_t code = half == ScriptCodeHalf::kLow ? (word & 0xFFFF) : (word >> 16);
    const uint32_t lookup_word = run.handler_lookup;
    const uint32_t lookup =
        lookup_word != 0 ? static_cast<uint32_t>(At<vdk::be_u32>(lookup_word)) : 0;
    // A lookup or a table entry whose code address no function serves (a table of another
    // image) is no handler either.
    const uint32_t handler = IsServed(lookup) ? vdk::guest::Call<LookupSignature>(lookup, code) : 0;
    if (!IsServed(handler)) {
      VDK_LOG_WARN_ONCE(fw::SoundLog(), "SoundScript: operation {} has no handler; run ended",
                        code);
      run.read_position = end;
      break;
    }
    vdk::guest::Call<HandlerSignature>(handler, cursor);
    // Read back after the call, since the handler moves it past its operands or to a jump target.
    // 13 becomes 16; 0xFFFFFFFD would round to 0, so the end position is used instead.
    const uint32_t after = run.read_position;
    if ((after & 3) != 0) {
      // A position in the last three values of 32 bits would wrap to 0 and run the block
      // again from its start: it lies past any end, so the run ends.
      const uint32_t aligned = (after + 3) & ~3u;
      run.read_position = aligned > after ? aligned : static_cast<uint32_t>(run.end_position);
    }
  }
  // Also true after an early end, so a caller cannot tell from it whether the block ran to
  // completion.
  return true;
}

bool RunScriptCursor(uint32_t instance, CursorPtr cursor) {
  vdk::guest::Enter<"RunScriptCursor">();
  (void)instance;
  return RunScriptCursorLoop(cursor, ScriptCodeHalf::kLow);
}

void AlignWordUp4(uint32_t place) {
  vdk::guest::Enter<"AlignWordUp4">();
  auto& word = At<vdk::be_u32>(place);
  const uint32_t value = word;
  // 5 becomes 8 and 8 stays 8. Values above 0xFFFFFFFC wrap to 0 here, a case the loop handles
  // separately.
  word = (value + 3) & ~3u;
}

void RunScriptEntry(uint32_t instance, GuestPtr<ScriptEntry> entry, uint32_t argument_block,
                    uint32_t tag, ScriptLocalsSource source, uint32_t locals_size) {
  vdk::guest::Enter<"RunScriptEntry">();
  ScopedRun run(instance);
  if (run.TooDeep()) return;
  // An entry that belongs to another instance is ignored.
  if (entry->host != instance) return;
  const GuestPtr<SoundScriptHeader> header = InstanceScriptHeader(InstancePtr(instance));
  if (!header || !run.Bind(instance, header, argument_block)) return;
  // Has to follow Bind, which resets both the script flag and the locals size.
  run.cursor()->locals_from_script = source == ScriptLocalsSource::kScript ? 1 : 0;
  if (argument_block != 0) run.cursor()->locals_size = LocalsBound(argument_block, locals_size);
  SetCursorContext(run.cursor(), InstancePtr(instance)->context);
  if (PrepareEntryRun(run.cursor(), entry) == 0) return;
  // Reached only once the entry is prepared, so refused runs are not reported, and the monitor is
  // told before the first instruction executes.
  kMonitorRunStarting(ScriptMonitorHolderGet(GetScriptMonitorHolder()), run.cursor().address(),
                      tag);
  RunScriptCursor(instance, run.cursor());
}

bool RunScriptRunBlock(uint32_t instance, uint32_t context, GuestPtr<SoundScriptHeader> header) {
  vdk::guest::Enter<"RunScriptRunBlock">();
  ScopedRun run(instance);
  if (run.TooDeep()) return false;
  if (!run.Bind(instance, header, 0)) return false;
  SetCursorContext(run.cursor(), context);
  // A run block that cannot be prepared is skipped and the answer is still true; false means the
  // nesting limit or a failed binding.
  if (PrepareSection3Run(run.cursor(), header) != 0) RunScriptCursor(instance, run.cursor());
  return true;
}

bool RunScriptStartBlock(uint32_t instance, uint32_t context, GuestPtr<SoundScriptHeader> header) {
  vdk::guest::Enter<"RunScriptStartBlock">();
  ScopedRun run(instance);
  if (run.TooDeep()) return false;
  if (!run.Bind(instance, header, 0)) return false;
  SetCursorContext(run.cursor(), context);
  if (PrepareSection2Run(run.cursor(), header) == 0) return false;
  // Stored after preparation and before the run, so a refused start changes neither this word nor
  // the active flag, and the start block already finds the word in place.
  StoreRunningInstance(instance, instance);
  const bool result = RunScriptCursor(instance, run.cursor());
  InstancePtr(instance)->active = result ? 1 : 0;
  return result;
}

bool RunScriptStopBlock(uint32_t instance, uint32_t context, GuestPtr<SoundScriptHeader> header) {
  vdk::guest::Enter<"RunScriptStopBlock">();
  ScopedRun run(instance);
  if (run.TooDeep()) return false;
  if (!run.Bind(instance, header, 0)) return false;
  SetCursorContext(run.cursor(), context);
  // Cleared before preparation, so the word is 0 while the stop block runs and also when that
  // block is refused. The active flag drops only after the block has run.
  StoreRunningInstance(instance, 0);
  if (PrepareSection1Run(run.cursor(), header) == 0) return false;
  const bool result = RunScriptCursor(instance, run.cursor());
  InstancePtr(instance)->active = 0;
  return result;
}

bool RunScriptExtraBlock(uint32_t instance, uint32_t context, GuestPtr<SoundScriptHeader> header) {
  vdk::guest::Enter(kRunScriptExtraBlock);
  ScopedRun run(instance);
  if (run.TooDeep()) return false;
  if (!run.Bind(instance, header, 0)) return false;
  SetCursorContext(run.cursor(), context);
  if (PrepareSection7Run(run.cursor(), header) == 0) return false;
  // Unlike start and stop, the extra block leaves the active flag and the instance word alone.
  return RunScriptCursor(instance, run.cursor());
}
VDK_GUEST_FUNCTION(kRunScriptExtraBlock, RunScriptExtraBlock);

}  // namespace tavo::sound::script
