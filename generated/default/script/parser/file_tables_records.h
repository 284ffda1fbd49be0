// The records of the section type table, the section entry table, the script files and the search
// directories, and their process-wide tables.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "script/parser/parser_records.h"
#include "script/parser/stream/stream_records.h"

namespace tavo::script::parser {

// ---- Section types -------------------------------------------------------------------------

// A section type handler: handler(stream, text, argument block, event) gives the walk a verdict.
// All four arguments are guest words (addresses of the ScriptStream, the text and the block, and
// the event number).
using SectionHandler = uint32_t(uint32_t stream, uint32_t text, uint32_t arguments, uint32_t event);

// A section type name: 151 characters and the terminator.
inline constexpr uint32_t kSectionTypeNameSize = 152;
// The slot array of the section type table grows by this many slots.
inline constexpr uint32_t kSectionTypeGrowth = 100;

// One registered handler: a section type name served under one level mode.
struct SectionType {
  ListItem item;  // slot index at registration (not kept up to date) and the record block
  char name[kSectionTypeNameSize];
  vdk::be_u32 handler;  // guest address of the SectionHandler
  vdk::be_u8 mode;      // the LevelMode the handler serves
};
VDK_RECORD_SIZE(SectionType, 162);
VDK_RECORD_OFFSET(SectionType, name, 5);
VDK_RECORD_OFFSET(SectionType, handler, 157);
VDK_RECORD_OFFSET(SectionType, mode, 161);

// ---- Section entries -----------------------------------------------------------------------

inline constexpr uint32_t kSectionEntryValueCount = 5;

// What is kept of a walked section: a copy of its header and the five values the walk exchanges
// with the level that analyses it.
struct SectionEntry {
  ListItem item;                     // slot index in the section entry list and the record block
  char full_name[kSectionNameSize];  // the key
  char type_text[kLineWordSize];
  char qualifier[kLineQualifierSize];
  char header_field[kLineHeaderSize];  // copied whole
  char arguments[kLineArgumentsSize];  // copied whole
  vdk::be_f64 values[kSectionEntryValueCount];
  vdk::be_u32 node_index;  // slot of the entry's node in its bucket
  vdk::be_u32 line;        // the analysing level's line number at creation
  vdk::be_u32 bucket;      // bucket (0 to 49) of the entry's node
};
VDK_RECORD_SIZE(SectionEntry, 790);
VDK_RECORD_OFFSET(SectionEntry, full_name, 5);
VDK_RECORD_OFFSET(SectionEntry, type_text, 206);
VDK_RECORD_OFFSET(SectionEntry, qualifier, 356);
VDK_RECORD_OFFSET(SectionEntry, header_field, 506);
VDK_RECORD_OFFSET(SectionEntry, arguments, 538);
VDK_RECORD_OFFSET(SectionEntry, values, 738);
VDK_RECORD_OFFSET(SectionEntry, node_index, 778);
VDK_RECORD_OFFSET(SectionEntry, line, 782);
VDK_RECORD_OFFSET(SectionEntry, bucket, 786);

// ---- Script files --------------------------------------------------------------------------

// Flags of ScriptFile::flags (and of each SectionRecord's copy of them).
inline constexpr uint16_t kFileCommentBlock = 0x0001;  // a comment block is open
inline constexpr uint16_t kFileForce = 0x0002;         // sections are walked even when analysed
inline constexpr uint16_t kFileNotStored = 0x0004;     // sections get no entry

// Everything the parser knows of one script file: its reading state, its sections, the line
// analysis' high-water mark and settings, and its place in the file table.
struct ScriptFile {
  ListItem item;  // slot index in the script file list and the record block
  vdk::be_u8 read_buffer[kReadBufferSize];  // the BufferedFile's buffer once the file is open
  ScriptStream stream;
  BucketArray section_buckets;  // the file's SectionRecords hashed by full name
  SlotList sections;            // the file's SectionRecords in the order they were met
  vdk::be_u32 high_water_line;
  vdk::be_u32 high_water_position;
  vdk::be_u32 high_water_depth;
  vdk::be_u16 flags;  // kFileCommentBlock, kFileForce, kFileNotStored
  SettingsBlock settings;
  vdk::be_u32 bucket;           // bucket (0 to 49) of the file's node in the script file buckets
  vdk::be_u32 node_index;       // slot of that node in its bucket
  vdk::be_u32 resume_position;  // 0: the file has never been opened
};
VDK_RECORD_SIZE(ScriptFile, 3291);
VDK_RECORD_OFFSET(ScriptFile, read_buffer, 5);
VDK_RECORD_OFFSET(ScriptFile, stream, 2053);
VDK_RECORD_OFFSET(ScriptFile, section_buckets, 2613);
VDK_RECORD_OFFSET(ScriptFile, sections, 3213);
VDK_RECORD_OFFSET(ScriptFile, high_water_line, 3225);
VDK_RECORD_OFFSET(ScriptFile, high_water_position, 3229);
VDK_RECORD_OFFSET(ScriptFile, high_water_depth, 3233);
VDK_RECORD_OFFSET(ScriptFile, flags, 3237);
VDK_RECORD_OFFSET(ScriptFile, settings, 3239);
VDK_RECORD_OFFSET(ScriptFile, bucket, 3279);
VDK_RECORD_OFFSET(ScriptFile, node_index, 3283);
VDK_RECORD_OFFSET(ScriptFile, resume_position, 3287);

// ---- Search directories --------------------------------------------------------------------

// A directory text (and the base directory): 259 characters and the terminator.
inline constexpr uint32_t kDirectoryTextSize = 260;

// One directory tried as a prefix of script file names, in list order.
struct SearchDirectory {
  ListItem item;                  // slot index in the search directory list and the record block
  char text[kDirectoryTextSize];  // normally ends with a backslash
};
VDK_RECORD_SIZE(SearchDirectory, 265);
VDK_RECORD_OFFSET(SearchDirectory, text, 5);

// ---- The tables (placed by this port in the parser's free data, 0x82CBA000..0x82CBBFFF) ------

// The section types in ascending name order (never compacted).
inline constexpr vdk::GuestPtr<SlotList> kSectionTypeList{0x82CBA000};
// The section entries, and their nodes hashed by full name.
inline constexpr vdk::GuestPtr<SlotList> kSectionEntryList{0x82CBA010};
inline constexpr vdk::GuestPtr<BucketArray> kSectionEntryBuckets{0x82CBA020};
// The script files, and their nodes hashed by the name each was first asked for.
inline constexpr vdk::GuestPtr<SlotList> kScriptFileList{0x82CBA280};
inline constexpr vdk::GuestPtr<BucketArray> kScriptFileBuckets{0x82CBA290};
// The search directories in search order, and the base directory tried before them (empty: none).
inline constexpr vdk::GuestPtr<SlotList> kSearchDirectoryList{0x82CBA500};
inline constexpr uint32_t kBaseDirectory = 0x82CBA510;  // char[kDirectoryTextSize]

static_assert(kSectionTypeList.address() + sizeof(SlotList) <= kSectionEntryList.address());
static_assert(kSectionEntryList.address() + sizeof(SlotList) <= kSectionEntryBuckets.address());
static_assert(kSectionEntryBuckets.address() + sizeof(BucketArray) <= kScriptFileList.address());
static_assert(kScriptFileList.address() + sizeof(SlotList) <= kScriptFileBuckets.address());
static_assert(kScriptFileBuckets.address() + sizeof(BucketArray) <= kSearchDirectoryList.address());
static_assert(kSearchDirectoryList.address() + sizeof(SlotList) <= kBaseDirectory);
static_assert(kSectionTypeList.address() >= kFileTablesRangeFirst);
static_assert(PlacedWithin(kBaseDirectory, kDirectoryTextSize, kFileTablesRangeFirst,
                           kFileTablesRangeEnd));

}  // namespace tavo::script::parser
