// Records of the collections layer's named objects, string-holding records, text values and
// small shared classes, as they lie in guest memory (big-endian, 32-bit guest pointers, laid out
// as the console's compiler aligns them). A FrameworkString field is the word holding the
// address of its characters (0 for a null string).
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

#include "online/foundation/diagnostics/diagnostics_records.h"

namespace tavo::online::collections {

// --- Named objects --------------------------------------------------------------------------

// The reference-counted base with a name: class identity, count, the owned name, a value (1
// after construction), a word (0) and a link (0; cleared, never released, by the destructor).
// TypedNamedObject adds no field.
struct NamedObjectRecord {
  vdk::be_u32 table;
  vdk::be_u32 count;
  vdk::be_u32 name;
  vdk::be_u32 value;
  vdk::be_u32 aux_word;
  vdk::be_u32 link;
};
VDK_RECORD_SIZE(NamedObjectRecord, 24);
VDK_RECORD_OFFSET(NamedObjectRecord, name, 8);
VDK_RECORD_OFFSET(NamedObjectRecord, link, 20);

// The named-object family's slots after the reference-counted base's three.
inline constexpr uint32_t kGetObjectTypeSlot = 3;
inline constexpr uint32_t kIsObjectOfTypeSlot = 4;
inline constexpr uint32_t kAnswerOneSlot = 5;

// A member of the request layer's request objects: the object it owns (category 3) or 0; it holds
// one reference on the framework's shared service object.
struct SharedServiceHandle {
  vdk::be_u32 owned_object;
};
VDK_RECORD_SIZE(SharedServiceHandle, 4);

// --- String-holding records -----------------------------------------------------------------

struct StringPair {
  vdk::be_u32 first;  // the key
  vdk::be_u32 second;
};
VDK_RECORD_SIZE(StringPair, 8);

struct SingleStringRecord {
  vdk::be_u32 text;
};
VDK_RECORD_SIZE(SingleStringRecord, 4);

// Polymorphic; has_second is 1 when the second text was given to the constructor.
struct TextPairRecord {
  vdk::be_u32 table;
  vdk::be_u32 first;
  vdk::be_u32 second;
  vdk::be_u32 has_second;
};
VDK_RECORD_SIZE(TextPairRecord, 16);

struct WordsAndTextRecord {
  vdk::be_u32 words[4];
  vdk::be_u32 text;
};
VDK_RECORD_SIZE(WordsAndTextRecord, 20);

struct WordPairTextRecord {
  vdk::be_u32 first_word;
  vdk::be_u32 second_word;
  vdk::be_u32 text;
  vdk::be_u32 last_word;
};
VDK_RECORD_SIZE(WordPairTextRecord, 16);

inline constexpr uint32_t kFixedStringArraySlots = 32;
// count: the strings in use, from the first.
struct FixedStringArray {
  vdk::be_u32 strings[kFixedStringArraySlots];
  vdk::be_u32 count;
};
VDK_RECORD_SIZE(FixedStringArray, 132);

// A plain record whose only owning member is its string; arrays of it are counted blocks of
// category 4 (the count word, then the elements).
struct StringRecord {
  vdk::be_u32 text;
  vdk::be_u32 value;
};
VDK_RECORD_SIZE(StringRecord, 8);

// Polymorphic: the name and a word that copies start at 0.
struct NamedWordRecord {
  vdk::be_u32 table;
  vdk::be_u32 name;
  vdk::be_u32 word;
};
VDK_RECORD_SIZE(NamedWordRecord, 12);

// --- Text values -----------------------------------------------------------------------------

// A polymorphic holder of a text and a word that every construction and assignment sets to 0.
struct TextValueRecord {
  vdk::be_u32 table;
  vdk::be_u32 text;
  vdk::be_u32 extra;
};
VDK_RECORD_SIZE(TextValueRecord, 12);

// --- Small shared classes -------------------------------------------------------------------

// A FrameworkObject (class identity only) holding a C runtime FILE (guest address) or 0.
struct FileHolderRecord {
  vdk::be_u32 table;
  vdk::be_u32 file;
};
VDK_RECORD_SIZE(FileHolderRecord, 8);

// The process-wide three-member owner: the owner base (foundation's LoggerRecord), then a word
// and a byte its constructor sets to 2 and 0.
struct GlobalTripleOwnerRecord {
  foundation::LoggerRecord base;
  vdk::be_u32 word;
  vdk::be_u8 flag;
  vdk::Pad<3> pad;
};
VDK_RECORD_SIZE(GlobalTripleOwnerRecord, 24);

}  // namespace tavo::online::collections
