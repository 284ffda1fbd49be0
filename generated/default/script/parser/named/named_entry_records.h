// Named-entry tables: records a caller owns that map names to 32-bit values and values back to
// names, each entry found by name through one of 50 name buckets and, when value-hashed, by value
// through one of 50 value buckets. Also the layout of the files the tables are saved to.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "script/parser/parser_records.h"

namespace tavo::script::parser {

// The value-bucket number of an entry that is in no value bucket.
inline constexpr uint32_t kNoValueBucket = kBucketCount;
// The value of the entries FindOrCreateNamedEntry makes.
inline constexpr uint32_t kPlaceholderValue = 0x12345678;
// Only this valueHashed value links an entry into a value bucket.
inline constexpr uint32_t kValueHashed = 1;

// A table: the caller places it where it likes and registers it before first use.
struct NamedEntryTable {
  vdk::be_u32 registry_index;  // its slot in the table registry
  vdk::be_u32 caller_word;     // not used by the parser
  SlotList entries;            // the NamedEntry records
  BucketArray value_buckets;   // a node per value-hashed entry, by HashEntryValue(value)
  BucketArray name_buckets;    // a node per entry, by HashEntryName(name)
};
VDK_RECORD_SIZE(NamedEntryTable, 1220);
VDK_RECORD_OFFSET(NamedEntryTable, entries, 8);
VDK_RECORD_OFFSET(NamedEntryTable, value_buckets, 20);
VDK_RECORD_OFFSET(NamedEntryTable, name_buckets, 620);

// One entry (13 words, also the entry part of a named-entry file record).
struct NamedEntry {
  ListItem item;  // its slot in the table's entries; the block of the entry and its name copy
  vdk::Pad<3> unused_5;
  vdk::be_u32 name;  // the entry's own zero-terminated copy of its name
  vdk::be_u32 value;
  vdk::be_u32 name_bucket;      // 0..49
  vdk::be_u32 name_node_index;  // its node's slot in that bucket
  vdk::be_u32 value_bucket;     // 0..49, kNoValueBucket when in none
  vdk::be_u32 value_node_index;
  vdk::be_u32 value_hashed;  // kValueHashed: belongs in a value bucket
  vdk::be_u32 extra[4];      // 0 at creation, saved and loaded, read by no table operation
};
VDK_RECORD_SIZE(NamedEntry, 52);
VDK_RECORD_OFFSET(NamedEntry, name, 8);
VDK_RECORD_OFFSET(NamedEntry, value, 12);
VDK_RECORD_OFFSET(NamedEntry, name_bucket, 16);
VDK_RECORD_OFFSET(NamedEntry, name_node_index, 20);
VDK_RECORD_OFFSET(NamedEntry, value_bucket, 24);
VDK_RECORD_OFFSET(NamedEntry, value_node_index, 28);
VDK_RECORD_OFFSET(NamedEntry, value_hashed, 32);
VDK_RECORD_OFFSET(NamedEntry, extra, 36);

// A named-entry file is a run of records up to its end, without header, count or terminator:
// a big-endian word L (the name's length plus one), the L bytes of the name with its zero, then
// the entry's 52 bytes as laid out above.
inline constexpr uint32_t kNamedEntryFileLengthSize = 4;
inline constexpr uint32_t kNamedEntryFilePartSize = sizeof(NamedEntry);

}  // namespace tavo::script::parser
