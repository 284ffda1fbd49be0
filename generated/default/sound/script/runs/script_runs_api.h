// Script runs: binding and preparing the run cursor, the instruction loop and the run entry
// points of the instances.
#pragma once

#include <cstdint>

#include <vdk/guest/pointer.h>

#include "sound/script/cursor/cursor_records.h"
#include "sound/script/instance/entry_table_records.h"
#include "sound/script/compiled_script/script_header_records.h"
#include "sound/script/instance/script_instance_records.h"

namespace tavo::sound::script {

// Instructions one top-level run may execute (nested runs included), far more than any block of
// the game's data needs: a run that reaches it is ended and logged once.
inline constexpr uint32_t kScriptInstructionBudget = 1000000;
// Runs of the entry points one thread may nest (a run's message starting another run): a deeper
// one is not started (logged once). Every run nested in the outermost one spends from that
// one's budget.
inline constexpr uint32_t kMaxNestedRuns = 64;
// The bound of an argument block the engine hands a top-level run when its length is not known.
inline constexpr uint32_t kEngineLocalsSize = 256;

// True when the address lies in the scratch arena's buffer, where run stacks live: data there
// was written by a script.
bool IsScriptStackAddress(uint32_t address);

// ---- The cursor.

// handler lookup = lookup_word, host object = instance; every other field 0 except the block
// table, which is left for the binding.
void SoundScriptCursorConstruct(CursorPtr cursor, uint32_t instance, uint32_t lookup_word);
// Source record = context, the name scopes its words 1 and 2 (0 for a null context).
void SetCursorContext(CursorPtr cursor, uint32_t context);
// Releases the stack and binds the run to the script's data block, the instance record and the
// locals area (an engine argument block; 0 for none). 0 when data is 0.
uint32_t BindScriptCursor(CursorPtr cursor, vdk::GuestPtr<SoundScriptHeader> header, uint32_t data,
                          vdk::GuestPtr<ScriptInstanceRecord> record, uint32_t locals);
// Gives the stack back to the arena and clears the run fields (the stack block word stays).
// also: ReleaseScriptCursorStack of the nested block calls (one function)
void ReleaseScriptCursorStack(CursorPtr cursor);
// Copies data area, string pool, block table and script code base (and their bounds).
void CopyCursorProgramFields(CursorPtr to, CursorPtr from);

// ---- Preparation: 1 on success, 0 when the block cannot run (absent section with a size, a
// cursor not bound, code outside the data block, no stack space).
uint32_t PrepareEntryRun(CursorPtr cursor, vdk::GuestPtr<ScriptEntry> entry);
uint32_t PrepareSection1Run(CursorPtr cursor, vdk::GuestPtr<SoundScriptHeader> header);
uint32_t PrepareSection2Run(CursorPtr cursor, vdk::GuestPtr<SoundScriptHeader> header);
uint32_t PrepareSection3Run(CursorPtr cursor, vdk::GuestPtr<SoundScriptHeader> header);
uint32_t PrepareSection7Run(CursorPtr cursor, vdk::GuestPtr<SoundScriptHeader> header);
// A nested run of block `index` of the parent's block table, its stack from the arena (also for
// a stack size of 0); 0 for an index past the table or code outside the data block. Its locals
// are the arguments the parent pushed (from its argument base to its stack top). The budget
// and the call depth are the caller's to set.
uint32_t PrepareBlockRun(CursorPtr child, CursorPtr parent, uint32_t index);
// The same with the stack from kSoundAlloc (the previous block freed with kSoundFree).
uint32_t PrepareBlockRunHeap(CursorPtr child, CursorPtr parent, uint32_t index);

// ---- The loop.

// Runs the prepared cursor until the read position reaches the end position: each instruction
// word's low 16 bits go through the lookup the cursor's handler-lookup word names, the handler
// runs, the read position is raised to a multiple of 4. The run ends early on a code without a
// handler, on a last word that does not fit before the end, and when the budget is spent.
// Returns true.
bool RunScriptCursor(uint32_t instance, CursorPtr cursor);
// The same loop for a nested run, with the operation code taken from the low 16 bits of the
// instruction word or from its high 16 bits (the half at the lower address). The budget is the
// cursor's instructions_left (a nested call hands it over to the child and back).
enum class ScriptCodeHalf { kLow, kHigh };
bool RunScriptCursorLoop(CursorPtr cursor, ScriptCodeHalf half);
// Raises the 32-bit value at the place to the next multiple of 4.
void AlignWordUp4(uint32_t place);

// ---- The run entry points of an instance.

// Where a run's argument block comes from: the engine (taken as it is), or a record a script
// built (messages 1001 and 1007 of the message instructions), whose value references count only
// when a handler handed them out.
// `locals_size`: the bytes of the block a run may touch (a block on a run stack ends with the
// scratch arena's buffer at the latest).
enum class ScriptLocalsSource { kEngine, kScript };
void RunScriptEntry(uint32_t instance, vdk::GuestPtr<ScriptEntry> entry, uint32_t argument_block,
                    uint32_t tag, ScriptLocalsSource source = ScriptLocalsSource::kEngine,
                    uint32_t locals_size = kEngineLocalsSize);
bool RunScriptRunBlock(uint32_t instance, uint32_t context,
                       vdk::GuestPtr<SoundScriptHeader> header);
bool RunScriptStartBlock(uint32_t instance, uint32_t context,
                         vdk::GuestPtr<SoundScriptHeader> header);
bool RunScriptStopBlock(uint32_t instance, uint32_t context,
                        vdk::GuestPtr<SoundScriptHeader> header);
bool RunScriptExtraBlock(uint32_t instance, uint32_t context,
                         vdk::GuestPtr<SoundScriptHeader> header);

}  // namespace tavo::sound::script
