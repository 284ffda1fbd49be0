// The two-word records and the word-variant record (client_proxies_value_records.h).
//
// Three classes share the two-word layout, wire form and operations (first, then second, each a
// u32): TwoWordRecord (also TwoWordRecordB, the parameter of two methods of the thirty-method
// service, whose request builders and handlers call WriteTwoWordRecord and ReadTwoWordRecord
// directly), WordPairRecord (also TwoWordRecordA) and TwoWordRecordC; each has a table and a
// type-name text of its own. The word-variant record (also IdVariantRecord, key = id) is a number
// and a tagged value (the value's type byte, then the value by type: protocol_types
// WriteVariantField / ReadVariantField). Clones, type names and name tests are
// value_record_classes.h's. Addresses are guest addresses; `message` is a message stream.
#pragma once

#include <cstdint>

#include "online/protocol_types/record_roots/class_kinds.h"

namespace tavo::online::client_proxies {

inline constexpr const char* kTwoWordTypeName = "two word record";
inline constexpr const char* kWordPairTypeName = "word pair record";
inline constexpr const char* kTwoWordCTypeName = "second two word record";
inline constexpr const char* kWordVariantTypeName = "word variant record";
extern const protocol_types::ClassKind kTwoWordKind;
extern const protocol_types::ClassKind kWordPairKind;
extern const protocol_types::ClassKind kTwoWordCKind;
extern const protocol_types::ClassKind kWordVariantKind;

// --- Two-word records -----------------------------------------------------------------------

uint32_t TwoWordTable();
uint32_t WordPairTable();
uint32_t TwoWordCTable();

// TwoWordRecord's constructor: its table and both numbers. Returns the record.
uint32_t ConstructTwoWordRecord(uint32_t record, uint32_t first, uint32_t second);
// The default constructors of the three classes: their table, both numbers 0.
uint32_t ConstructDefaultTwoWordRecord(uint32_t record);
uint32_t ConstructWordPairRecord(uint32_t record);
uint32_t ConstructTwoWordRecordC(uint32_t record);
// Slot 0 of all three: the records' root's table back (they own nothing), then FrameworkDelete on
// bit 0 of `flags`. Returns the record.
uint32_t DeleteTwoWordRecord(uint32_t record, uint32_t flags);
// Slots 3 and 4 (also AssignTwoWordRecord's and TwoWordRecordEquals' other copies): both numbers.
uint32_t AssignTwoWordRecord(uint32_t record, uint32_t other);
uint32_t TwoWordRecordsEqual(uint32_t record, uint32_t other);
// The free forms (first, second); a number whose bytes are not there keeps its value.
bool WriteTwoWordRecord(uint32_t message, uint32_t record);
bool ReadTwoWordRecord(uint32_t message, uint32_t record);
// The method forms (slots 5 and 6).
uint32_t TwoWordRecordWriteTo(uint32_t record, uint32_t message);
uint32_t TwoWordRecordReadFrom(uint32_t record, uint32_t message);

// --- The word-variant record ----------------------------------------------------------------
// (Its key and value accessors are word_variant_accessors.h's.)

uint32_t WordVariantTable();
// Its table, key 0, an empty value (type 0). Returns the record. Also the final class's
// constructor (ConstructFinalWordVariantRecord): one class serves as both.
uint32_t ConstructWordVariantRecord(uint32_t record);
// Its table, the value destroyed (an owned text freed), the records' root's table back.
void DestroyWordVariantRecord(uint32_t record);
// Slot 0: the destructor, then FrameworkDelete on bit 0 of `flags`.
uint32_t DeleteWordVariantRecord(uint32_t record, uint32_t flags);
// Slot 3: the key, the value (a text copied into a block of its own). Returns the record.
uint32_t AssignWordVariantRecord(uint32_t record, uint32_t other);
// Slot 4: keys equal, then values equal (collections::VariantEquals: empty values never are).
uint32_t WordVariantRecordsEqual(uint32_t record, uint32_t other);
// The free forms (also ReadIdVariantRecord): the key, then the variant field.
bool WriteWordVariantRecord(uint32_t message, uint32_t record);
bool ReadWordVariantRecord(uint32_t message, uint32_t record);
// The method forms (slots 5 and 6).
uint32_t WordVariantRecordWriteTo(uint32_t record, uint32_t message);
uint32_t WordVariantRecordReadFrom(uint32_t record, uint32_t message);

}  // namespace tavo::online::client_proxies
