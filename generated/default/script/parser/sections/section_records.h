// Section records: one per section met in a script file, listed by the file in the order met and
// hashed by the section's full name.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

namespace tavo::script::parser {

// Separators of a section's full name: parent ^ type word [: qualifier].
inline constexpr char kSectionSeparator = '^';
inline constexpr char kQualifierSeparator = ':';

// Where a section starts and ends, its header texts and the file flags in force when it opened.
// The record and its three texts live in the file's memory block.
struct SectionRecord {
  vdk::be_u32 slot_index;       // list item header: the record's slot in the file's sections list
  vdk::be_u8 memory_block;      // list item header: the record block when the record was made
  vdk::be_u32 full_name;        // own copy of the full name
  vdk::be_u32 type_text;        // own copy of the opening line's type word
  vdk::be_u32 qualifier;        // own copy of the opening line's qualifier, 0 when it was empty
  vdk::be_u8 header_field[32];  // copy of the opening line's header field (stored form)
  vdk::be_u8 arguments[200];    // copy of the opening line's arguments (stored form)
  vdk::be_u32 start_line;       // line number of the opening line
  vdk::be_u32 start_position;   // byte position after the opening line
  vdk::be_u32 start_depth;      // section depth inside the section (1 at top level)
  vdk::be_u32 end_line;         // line number of the closing line, 0 until it was analysed
  vdk::be_u32 end_position;     // byte position after the closing line
  vdk::be_u32 end_depth;        // section depth on the closing line, before the close
  vdk::be_u16 flags;            // the file's directive flags when the section opened
  vdk::be_ptr<SectionRecord> parent;  // enclosing section as found on a first reading, or 0
  vdk::be_u32 node_index;             // slot of the record's node in its bucket of the file's hash
  vdk::be_u32 entry_link;             // the section's entry record, set by the section walk
};
VDK_RECORD_SIZE(SectionRecord, 287);
VDK_RECORD_OFFSET(SectionRecord, memory_block, 4);
VDK_RECORD_OFFSET(SectionRecord, full_name, 5);
VDK_RECORD_OFFSET(SectionRecord, type_text, 9);
VDK_RECORD_OFFSET(SectionRecord, qualifier, 13);
VDK_RECORD_OFFSET(SectionRecord, header_field, 17);
VDK_RECORD_OFFSET(SectionRecord, arguments, 49);
VDK_RECORD_OFFSET(SectionRecord, start_line, 249);
VDK_RECORD_OFFSET(SectionRecord, start_position, 253);
VDK_RECORD_OFFSET(SectionRecord, start_depth, 257);
VDK_RECORD_OFFSET(SectionRecord, end_line, 261);
VDK_RECORD_OFFSET(SectionRecord, end_position, 265);
VDK_RECORD_OFFSET(SectionRecord, end_depth, 269);
VDK_RECORD_OFFSET(SectionRecord, flags, 273);
VDK_RECORD_OFFSET(SectionRecord, parent, 275);
VDK_RECORD_OFFSET(SectionRecord, node_index, 279);
VDK_RECORD_OFFSET(SectionRecord, entry_link, 283);

}  // namespace tavo::script::parser
