// The text script parser's public header: the topic headers that hold its public operations.
#pragma once

#include "script/parser/arguments.h"
#include "script/parser/entry_lists.h"
#include "script/parser/file_opening.h"
#include "script/parser/level_stack.h"
#include "script/parser/memory_blocks.h"
#include "script/parser/named_entries.h"
#include "script/parser/named_lists.h"
#include "script/parser/parser_records.h"
#include "script/parser/recovery.h"
#include "script/parser/script_files.h"
#include "script/parser/search_directories.h"
#include "script/parser/search_roots.h"
#include "script/parser/section_entries.h"
#include "script/parser/section_types.h"
#include "script/parser/table_registry.h"
