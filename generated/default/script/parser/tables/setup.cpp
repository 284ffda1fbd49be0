// The table registry of the parser's own tables: initialisation and reset of
// all of them, the release of memory blocks across every table, and the
// compaction of all tables.
#include "script/parser/files/script_file_group.h"
#include "script/parser/files/script_files.h"
#include "script/parser/named/lists.h"
#include "script/parser/recovery/errors.h"
#include "script/parser/recovery/level_stack.h"
#include "script/parser/sections/entry_table.h"
#include "script/parser/sections/type_table.h"
#include "script/parser/tables/memory_blocks.h"
#include "script/parser/tables/registry.h"

namespace tavo::script::parser {

void ReleaseMemoryBlocks(MemoryBlockId first, MemoryBlockId last) {
  vdk::guest::Enter<"ReleaseMemoryBlocks">();
  RunRecoverable([&] {
    // A range with last below first releases nothing, but the compaction below still runs.
    if (last >= first) {
      // The tables let go of their data while the pools still exist. Destroying the pools first
      // would set the block sizes to 0 and leave the tables pointing into freed memory.
      ReleaseSectionTypeBlocks(first, last);
      ReleaseScriptFileBlocks(first, last);
      ReleaseRegistryBlocks(first, last);
      ReleaseNamedTripleBlocks(first, last);
      ReleaseSectionEntryBlocks(first, last);
      ReleaseTextMacroBlocks(first, last);
      DestroyMemoryBlockPools(first, last);
    }
    UpdateAllParserTables();
  });
}

// ReleaseMemoryBlocks also walks and compacts the tables, so they must be reset before this runs.
// The heap goes last, once its pools have been dealt with.
void ResetParserMemory() {
  vdk::guest::Enter<"ResetParserMemory">();
  ReleaseMemoryBlocks(0, kNoMemoryBlock);
  ClearBlockState();
  DestroyParserHeap();
}

void UpdateAllParserTables() {
  vdk::guest::Enter<"UpdateAllParserTables">();
  // Has its own recovery scope because it is also an operation in its own right, not just the last
  // step of ReleaseMemoryBlocks.
  RunRecoverable([] {
    CompactScriptFileTables();
    CompactTableRegistry();
    CompactNamedTripleList();
    CompactSectionEntryTable();
    CompactTextMacroList();
  });
}

void InitAllParserTables() {
  vdk::guest::Enter<"InitAllParserTables">();
  InitSectionTypeList();
  InitParseLevelStack();
  InitParseErrorState();
  InitScriptFileTables();
  // Can come before InitParserMemory because it only clears the registry list.
  InitTableRegistry();
  InitParserMemory();
  InitNamedTripleList();
  InitSectionEntryTable();
  InitTextMacroList();
}

void ResetAllParserTables() {
  vdk::guest::Enter<"ResetAllParserTables">();
  ResetSectionTypeList();
  ResetParseLevelStack();
  ResetParseErrorState();
  ResetScriptFileTables();
  ResetTableRegistry();
  ResetNamedTripleList();
  ResetSectionEntryTable();
  ResetTextMacroList();
  // Must stay last: resets such as ResetTableRegistry still free data into the memory blocks.
  ResetParserMemory();
}

}  // namespace tavo::script::parser
