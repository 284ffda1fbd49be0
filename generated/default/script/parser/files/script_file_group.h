// Upkeep of the script file group (the script file list and buckets, each file's section lists,
// the search directory list): its compaction, per-block release and reset, run by the parser's
// table-wide operations.
#pragma once

#include "script/parser/file_tables_records.h"

namespace tavo::script::parser {

// Closes the gaps of the group's lists and shrinks their slot arrays, keeping every file's node
// index in step with its node.
void CompactScriptFileTables();
// Releases the files, nodes and directories of blocks first to last: forgotten with a block that
// has a pool, freed one by one otherwise; a released file is closed and its contents freed.
void ReleaseScriptFileBlocks(MemoryBlockId first, MemoryBlockId last);
// Closes every file and frees every file, its contents, every directory and every node.
void ResetScriptFileTables();

}  // namespace tavo::script::parser
