// The text script parser's shared records: the error record and the recovery contexts, the slot
// lists, bucket arrays and list items every table is built on, the four-word entry records, the
// parse levels and the settings blocks; and the parser's process-wide state.
//
// The parser's globals have no known addresses in the image. They are placed by this port in the
// image's free uninitialised data 0x82CB0000..0x82CCFFFF (its row in placed_globals.h; zero-filled
// at start), one range per group of topics; each group asserts that its globals end inside
// its range:
//
//   0x82CB0000..0x82CB7FFF  errors and recovery, memory blocks, the level stack, the table
//                           registry, the search roots (this header)
//   0x82CB8000..0x82CB9FFF  text macros, named triples, named entry tables
//   0x82CBA000..0x82CBBFFF  section types, section entries, script files, search directories
//   0x82CBC000..0x82CBDFFF  script streams, chunked text, file location, reference paths
//   0x82CBE000..0x82CC1FFF  line analysis, section records, argument conversion (the 16000-byte
//                           argument pool)
//   0x82CC2000..0x82CC3FFF  the section walk, file analysis, interface entries, section paths
//   0x82CC4000..0x82CCFFFF  free
#pragma once

#include <cstddef>
#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "placed_globals.h"

namespace tavo::script::parser {

// ---- The placed ranges ---------------------------------------------------------------------

inline constexpr uint32_t kPlacedFirst = placed::kParserGlobals.first;
inline constexpr uint32_t kPlacedEnd = placed::kParserGlobals.end();  // one past the last byte
inline constexpr uint32_t kErrorsRangeFirst = kPlacedFirst;
inline constexpr uint32_t kErrorsRangeEnd = kPlacedFirst + 0x8000;
inline constexpr uint32_t kNamedListsRangeFirst = kErrorsRangeEnd;
inline constexpr uint32_t kNamedListsRangeEnd = kPlacedFirst + 0xA000;
inline constexpr uint32_t kFileTablesRangeFirst = kNamedListsRangeEnd;
inline constexpr uint32_t kFileTablesRangeEnd = kPlacedFirst + 0xC000;
inline constexpr uint32_t kStreamsRangeFirst = kFileTablesRangeEnd;
inline constexpr uint32_t kStreamsRangeEnd = kPlacedFirst + 0xE000;
inline constexpr uint32_t kLinesRangeFirst = kStreamsRangeEnd;
inline constexpr uint32_t kLinesRangeEnd = kPlacedFirst + 0x12000;
inline constexpr uint32_t kWalkRangeFirst = kLinesRangeEnd;
inline constexpr uint32_t kWalkRangeEnd = kPlacedFirst + 0x14000;
static_assert(kWalkRangeEnd <= kPlacedEnd);

// True when a placed global of size bytes at address lies inside [first, end).
constexpr bool PlacedWithin(uint32_t address, size_t size, uint32_t first, uint32_t end) {
  return address >= first && address + size <= end;
}

// ---- Memory blocks -------------------------------------------------------------------------

// A memory block number: 0 to 8 name a block; 255 (and anything from 9 up) the heap's general
// allocator.
using MemoryBlockId = uint8_t;
inline constexpr MemoryBlockId kNoMemoryBlock = 255;
inline constexpr uint32_t kMemoryBlockCount = 9;

// ---- Slot lists ----------------------------------------------------------------------------

// A slot's state.
enum SlotState : uint32_t {
  kSlotUnused = 0,  // zero-filled, never handed out
  kSlotReleased = 1,
  kSlotInUse = 2,
};

struct ListSlot {
  vdk::be_u32 item;   // guest address of the item, 0 when the slot holds none
  vdk::be_u32 state;  // SlotState
};
VDK_RECORD_SIZE(ListSlot, 8);

// A table's list of items: an array of slots that grows in steps of 100 and never moves an item.
struct SlotList {
  vdk::be_ptr<ListSlot> slots;  // 0 while the list has never grown
  vdk::be_u32 count;            // one past the highest slot handed out and not given back
  vdk::be_u32 capacity;         // slots in the array
};
VDK_RECORD_SIZE(SlotList, 12);
VDK_RECORD_OFFSET(SlotList, count, 4);
VDK_RECORD_OFFSET(SlotList, capacity, 8);

inline constexpr uint32_t kSlotListGrowth = 100;

// The start of every item a table keeps in a slot list. Items continue right after the block
// byte (a record whose next field is a word pads to it itself).
struct ListItem {
  vdk::be_u32 slot_index;  // the item's index in its list
  vdk::be_u8 block;        // MemoryBlockId requested when the item was allocated
};
VDK_RECORD_SIZE(ListItem, 5);
VDK_RECORD_OFFSET(ListItem, block, 4);

// Fifty slot lists, one per hash bucket.
inline constexpr uint32_t kBucketCount = 50;
struct BucketArray {
  SlotList buckets[kBucketCount];
};
VDK_RECORD_SIZE(BucketArray, 600);

// An item of a bucket: the hashed entry.
struct BucketNode {
  vdk::be_u32 slot_index;
  vdk::be_u8 block;
  vdk::Pad<3> unused;
  vdk::be_u32 entry;  // guest address of the hashed entry
};
VDK_RECORD_SIZE(BucketNode, 12);
VDK_RECORD_OFFSET(BucketNode, block, 4);
VDK_RECORD_OFFSET(BucketNode, entry, 8);

// ---- Entry records -------------------------------------------------------------------------

// Four words other subsystems read and write one at a time (by word or by kind).
struct EntryRecord {
  vdk::be_u32 words[4];
};
VDK_RECORD_SIZE(EntryRecord, 16);

// ---- Errors and recovery -------------------------------------------------------------------

inline constexpr uint32_t kParseMessageSize = 2048;
inline constexpr uint32_t kParseLocationSize = 1024;
inline constexpr uint32_t kParseContextSize = 1024;

// The parser's one error record; a code of 0 means no error is recorded.
struct ParseError {
  vdk::be_u32 code;
  vdk::be_u32 source_file;  // guest address of the raising source file's name
  vdk::be_u32 source_line;
  char message[kParseMessageSize];
  char location[kParseLocationSize];
  char context[kParseContextSize];
};
VDK_RECORD_SIZE(ParseError, 4108);
VDK_RECORD_OFFSET(ParseError, source_file, 4);
VDK_RECORD_OFFSET(ParseError, source_line, 8);
VDK_RECORD_OFFSET(ParseError, message, 12);
VDK_RECORD_OFFSET(ParseError, location, 2060);
VDK_RECORD_OFFSET(ParseError, context, 3084);

// One open public operation: the level count when it opened and its jump buffer.
struct RecoveryContext {
  vdk::be_u32 saved_level_count;
  vdk::Pad<4> unused;
  vdk::Pad<56> jump;  // the guest jump buffer (its address keys the jump)
};
VDK_RECORD_SIZE(RecoveryContext, 64);
VDK_RECORD_OFFSET(RecoveryContext, jump, 8);

inline constexpr uint32_t kRecoveryContextCount = 256;
inline constexpr int32_t kNoRecoveryContext = -1;

inline constexpr uint32_t kLogPathSize = 260;
inline constexpr uint32_t kSourceFileTextSize = 128;

// The error state besides the record.
struct ParseErrorState {
  vdk::be_u32 callback;  // guest function taking the ParseError's address; 0: none
  vdk::be_u16 flags;     // kParseErrorNoLog
  vdk::Pad<2> unused;
  vdk::be_s32 recovery_depth;             // innermost open context, kNoRecoveryContext when none
  char log_path[kLogPathSize];            // empty: no log file
  char source_file[kSourceFileTextSize];  // the text ParseError::source_file points to
};
VDK_RECORD_SIZE(ParseErrorState, 400);
VDK_RECORD_OFFSET(ParseErrorState, flags, 4);
VDK_RECORD_OFFSET(ParseErrorState, recovery_depth, 8);
VDK_RECORD_OFFSET(ParseErrorState, log_path, 12);
VDK_RECORD_OFFSET(ParseErrorState, source_file, 272);

// Flag of ParseErrorState::flags: the log file is not written.
inline constexpr uint16_t kParseErrorNoLog = 0x0002;

// ---- Memory state --------------------------------------------------------------------------

// The parser's memory state. The program starts with it zero-filled, which reads as "no module
// number yet, registration pending".
struct ParserMemoryState {
  vdk::be_u8 module_number_set;  // 0: no module number (it reads as 255)
  vdk::be_u8 module_number;      // the error-report module number, which also numbers the heap
  vdk::be_u8 registration_done;  // 0: registration pending
  vdk::be_u8 current_pool;       // pool of the next allocation (255: general allocator)
  vdk::be_u8 requested_block;    // the block last selected, set up or not
  vdk::be_u8 record_block;       // block of new table records and bucket nodes
  vdk::be_u8 named_entry_block;  // block of new named entries
  vdk::Pad<1> unused;
  vdk::be_u32 block_sizes[kMemoryBlockCount];  // bytes of each block's pool; 0: not set up
  vdk::be_u32 byte_counters[256];              // bytes requested, per requested block number
};
VDK_RECORD_SIZE(ParserMemoryState, 1068);
VDK_RECORD_OFFSET(ParserMemoryState, block_sizes, 8);
VDK_RECORD_OFFSET(ParserMemoryState, byte_counters, 44);

// ---- Settings and parse levels -------------------------------------------------------------

// Four integer and three floating settings, carried by parse levels and script files.
struct SettingsBlock {
  vdk::be_s32 int_settings[4];
  vdk::be_f64 float_settings[3];
};
VDK_RECORD_SIZE(SettingsBlock, 40);
VDK_RECORD_OFFSET(SettingsBlock, float_settings, 16);

inline constexpr uint32_t kSectionNameSize = 201;
inline constexpr uint32_t kLineWordSize = 150;
inline constexpr uint32_t kLineQualifierSize = 150;
inline constexpr uint32_t kLineHeaderSize = 32;
inline constexpr uint32_t kLineArgumentsSize = 200;
inline constexpr uint32_t kCallerValuesSize = 40;

// The parts of one line, as the tokenizer (or the binary line tokens) leaves them.
struct LineParts {
  char section_name[kSectionNameSize];  // full name of the section opened on this line
  char word[kLineWordSize];             // section type word or directive name
  char qualifier[kLineQualifierSize];   // section qualifier, or the word of an entry line
  char header[kLineHeaderSize];         // the header field in its stored form
  char arguments[kLineArgumentsSize];   // texts each ended by 0, the list by an empty text
};
VDK_RECORD_SIZE(LineParts, 733);
VDK_RECORD_OFFSET(LineParts, word, 201);
VDK_RECORD_OFFSET(LineParts, qualifier, 351);
VDK_RECORD_OFFSET(LineParts, header, 501);
VDK_RECORD_OFFSET(LineParts, arguments, 533);

// The kind of the last line read.
enum LineKind : uint32_t {
  kLineNone = 0,
  kLineSectionOpen = 2,
  kLineSectionClose = 3,
  kLineEntry = 4,
  kLineDirective = 5,
};

// How a level was started; kLevelBinary is added for the binary form.
enum LevelMode : uint8_t {
  kLevelWholeFile = 0,
  kLevelNamedSection = 1,
  kLevelBinary = 2,
  kLevelWholeFileBinary = 2,
  kLevelNamedSectionBinary = 3,
};

struct ScriptFile;
struct SectionRecord;
struct SectionEntry;

// The state of one nesting level of a parse.
struct ParseLevel {
  ListItem item;    // slot index and block 0, stamped at each push
  vdk::be_u8 mode;  // LevelMode
  LineParts line;
  LineParts saved;            // copies of the line parts made when a section starts
  vdk::be_u32 line_number;    // lines read by this level (1 for the first)
  vdk::be_u32 byte_position;  // byte position of the start of the next line
  vdk::be_u32 section_depth;  // sections open in this level
  vdk::be_ptr<ScriptFile> file;
  vdk::be_ptr<SectionRecord> section;           // of the most recent section open or close, or 0
  vdk::be_ptr<SectionEntry> section_entry;      // of the section being walked
  vdk::be_u8 caller_values[kCallerValuesSize];  // stored and handed back only
  SettingsBlock settings;
  vdk::be_f64 section_values[5];
  vdk::be_u8 settings_changed;
  vdk::be_u8 section_values_changed;
  vdk::be_u16 walk_flags;
  vdk::be_u32 line_kind;  // LineKind
};
VDK_RECORD_SIZE(ParseLevel, 1624);
VDK_RECORD_OFFSET(ParseLevel, mode, 5);
VDK_RECORD_OFFSET(ParseLevel, line, 6);
VDK_RECORD_OFFSET(ParseLevel, saved, 739);
VDK_RECORD_OFFSET(ParseLevel, line_number, 1472);
VDK_RECORD_OFFSET(ParseLevel, byte_position, 1476);
VDK_RECORD_OFFSET(ParseLevel, section_depth, 1480);
VDK_RECORD_OFFSET(ParseLevel, file, 1484);
VDK_RECORD_OFFSET(ParseLevel, section, 1488);
VDK_RECORD_OFFSET(ParseLevel, section_entry, 1492);
VDK_RECORD_OFFSET(ParseLevel, caller_values, 1496);
VDK_RECORD_OFFSET(ParseLevel, settings, 1536);
VDK_RECORD_OFFSET(ParseLevel, section_values, 1576);
VDK_RECORD_OFFSET(ParseLevel, settings_changed, 1616);
VDK_RECORD_OFFSET(ParseLevel, section_values_changed, 1617);
VDK_RECORD_OFFSET(ParseLevel, walk_flags, 1618);
VDK_RECORD_OFFSET(ParseLevel, line_kind, 1620);

// Most levels the stack holds (nesting beyond it is refused with kParseLevelsExhausted).
inline constexpr uint32_t kParseLevelLimit = 512;

// ---- Search roots --------------------------------------------------------------------------

inline constexpr uint32_t kSearchRootSize = 128;

// ---- The placed globals of this range ------------------------------------------------------

inline constexpr vdk::GuestPtr<ParseErrorState> kParseErrorState{0x82CB0000};
inline constexpr vdk::GuestPtr<ParseError> kParseError{0x82CB0200};
inline constexpr vdk::GuestPtr<SlotList> kParseLevelStack{0x82CB1400};
inline constexpr vdk::GuestPtr<SlotList> kTableRegistry{0x82CB1410};
inline constexpr uint32_t kSearchRootA = 0x82CB1420;  // char[kSearchRootSize]
inline constexpr uint32_t kSearchRootB = 0x82CB14A0;  // char[kSearchRootSize]
inline constexpr vdk::GuestPtr<ParserMemoryState> kParserMemory{0x82CB1600};
inline constexpr vdk::GuestPtr<RecoveryContext> kRecoveryStack{0x82CB2000};

static_assert(kParseErrorState.address() + sizeof(ParseErrorState) <= kParseError.address());
static_assert(kParseError.address() + sizeof(ParseError) <= kParseLevelStack.address());
static_assert(kParseLevelStack.address() + sizeof(SlotList) <= kTableRegistry.address());
static_assert(kTableRegistry.address() + sizeof(SlotList) <= kSearchRootA);
static_assert(kSearchRootA + kSearchRootSize <= kSearchRootB);
static_assert(kSearchRootB + kSearchRootSize <= kParserMemory.address());
static_assert(kParserMemory.address() + sizeof(ParserMemoryState) <= kRecoveryStack.address());
static_assert(PlacedWithin(kRecoveryStack.address(),
                           sizeof(RecoveryContext) * kRecoveryContextCount, kErrorsRangeFirst,
                           kErrorsRangeEnd));
static_assert(PlacedWithin(kParseErrorState.address(), sizeof(ParseErrorState), kErrorsRangeFirst,
                           kErrorsRangeEnd));

}  // namespace tavo::script::parser
