// The text script parser's public header: the topic headers that hold its public operations.
#pragma once

#include "script/parser/files/opening.h"
#include "script/parser/files/script_files.h"
#include "script/parser/files/search_directories.h"
#include "script/parser/files/search_roots.h"
#include "script/parser/lines/arguments.h"
#include "script/parser/named/entries.h"
#include "script/parser/named/lists.h"
#include "script/parser/parser_records.h"
#include "script/parser/recovery/errors.h"
#include "script/parser/recovery/level_stack.h"
#include "script/parser/sections/entry_table.h"
#include "script/parser/sections/type_table.h"
#include "script/parser/tables/entry_lists.h"
#include "script/parser/tables/memory_blocks.h"
#include "script/parser/tables/registry.h"
