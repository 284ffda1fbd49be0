// Records whose fields are FrameworkStrings (collections_objects_records.h): their
// construction, copies, field setters, default texts and release. Every string field owns its
// block (category 9). Setting a field from C text is string assignment: nothing when the text is
// the field's own characters, otherwise a copy in a block of its own (a null text leaves the
// field null) and the old block freed. Releasing a field frees its block only when it has one.
// Most of these are reached through the framework's tables of per-type operations.
#pragma once

#include <cstdint>

namespace tavo::online::collections {

// --- StringPair and SingleStringRecord ------------------------------------------------------

// first and second each a copy of the empty text (non-null one-byte blocks). Returns the pair.
uint32_t StringPairInit(uint32_t pair);
// When first / second is null or empty, it is set from the pair's fixed default first / second
// text; a field holding text is left alone.
void StringPairDefaultFirst(uint32_t pair);
void StringPairDefaultSecond(uint32_t pair);
// second's block, then first's, freed (each only when set).
void StringPairDestroy(uint32_t pair);
// The text a copy of the empty text. Returns the record (the console has two such entries).
uint32_t SingleStringRecordInit(uint32_t record);
inline uint32_t SingleStringRecordInitB(uint32_t record) {
  return SingleStringRecordInit(record);
}
// The text's block freed when set.
void SingleStringRecordDestroy(uint32_t record);

// The pair's default texts.
uint32_t StringPairDefaultFirstText();
uint32_t StringPairDefaultSecondText();

// --- TextPairRecord -------------------------------------------------------------------------

uint32_t TextPairRecordTable();
// The table, first and second empty, has_second 0; then first set from `first`, and when
// `second` is not 0, second set from it and has_second 1. Returns the record.
uint32_t TextPairRecordInit(uint32_t record, uint32_t first, uint32_t second);
// The field set from the C text; has_second is left as it is.
void TextPairRecordSetFirst(uint32_t record, uint32_t text);
void TextPairRecordSetSecond(uint32_t record, uint32_t text);
// has_second 0 and the record's own table, then second's block and first's freed.
void TextPairRecordDestroy(uint32_t record);
// Slot 0: TextPairRecordDestroy, then the record freed (category 3) when bit 0 of the flags is
// set. Returns the record.
uint32_t TextPairRecordDelete(uint32_t record, uint32_t flags);

// --- WordsAndTextRecord and WordPairTextRecord ----------------------------------------------

// The text a copy of the empty text, the four words 0. Returns the record.
uint32_t WordsAndTextRecordInit(uint32_t record);
void WordsAndTextRecordSetText(uint32_t record, uint32_t text);
void WordsAndTextRecordDestroy(uint32_t record);
// The three words stored, the text a copy of the FrameworkString at `string`'s characters (a null
// string gives a null text). Returns the record.
uint32_t WordPairTextRecordInit(uint32_t record, uint32_t first_word, uint32_t second_word,
                                uint32_t last_word, uint32_t string);
// The three words and a copy of the other's text in a block of its own. Returns the record.
uint32_t WordPairTextRecordCopy(uint32_t record, uint32_t other);
void WordPairTextRecordDestroy(uint32_t record);

// --- Arrays of strings ----------------------------------------------------------------------

// The blocks of strings 0 to count - 1 freed in order; a count above the 32 slots releases the
// 32 (the count is read from the record).
void FixedStringArrayDestroy(uint32_t array);
// The blocks of the first `count` strings of the counted array whose first element is at `first`
// freed in order (none for a count that is not positive; never more than the array's own count
// word holds), then the array's block (category 9).
void StringArrayDelete(uint32_t first, int32_t count);

// --- StringRecord ---------------------------------------------------------------------------

// Bit 1 of the flags: the counted array form (its count word just before `record`); bit 0: the
// storage freed.
inline constexpr uint32_t kStringRecordArrayForm = 2;
// The deleting destructor of both forms. Array form: the elements' strings released from the last
// to the first, then, with bit 0, the allocation (the count word) freed in category 4; returns the
// count word's address; a count larger than the array's heap block holds is cut to what it holds.
// Single form: the record's string released, then, with bit 0, the record freed (category 3);
// returns the record.
uint32_t DeleteStringRecords(uint32_t record, uint32_t flags);

// --- NamedWord ------------------------------------------------------------------------------

uint32_t NamedWordTable();
// The table, the name a copy of the FrameworkString at `name`'s characters, the word 0.
// NamedWordCopy does the same from the other record's name. Both return the record.
uint32_t NamedWordInit(uint32_t record, uint32_t name);
uint32_t NamedWordCopy(uint32_t record, uint32_t other);
// The name's block freed, then the data-less base's table (foundation's TableOnlyObject).
void NamedWordDestroy(uint32_t record);
uint32_t NamedWordDelete(uint32_t record, uint32_t flags);

// --- Single-member string setters -----------------------------------------------------------

// The records that own these setters hold their string right after their class identity, and
// (for the second) the word after the string.
inline constexpr uint32_t kSetterStringOffset = 4;
// The record's string assigned from the FrameworkString at `name`, whose block the callee then
// releases (the argument is handed over), unless it holds the record's own characters.
void SetNameTakingString(uint32_t record, uint32_t name);
// The record's string assigned from the FrameworkString at `name`, then `value` in the word after
// it.
void SetNameAndValue(uint32_t record, uint32_t name, uint32_t value);
// The record's string assigned from the FrameworkString at `text`.
void SetTextMember(uint32_t record, uint32_t text);
// StringDestroy of the FrameworkString at the start of `object` (two entries in the tables).
void ReleaseLoneString(uint32_t object);

}  // namespace tavo::online::collections
