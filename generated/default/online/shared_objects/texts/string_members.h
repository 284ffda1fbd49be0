// FrameworkString members of shared objects: the assignment rule every member setter follows
// (the same character pointer changes nothing; otherwise the copy is made, then the old block
// freed), a string append, a byte array's hexadecimal text, two member setters, the text-pair
// record's constructor, the clearing of a holder of StringRecord arrays and the deleting
// destructor of the NamedObject classes without data of their own.
#pragma once

#include <cstdint>

#include "online/collections/named_objects.h"
#include "online/collections/string_records.h"

namespace tavo::online::shared_objects {

// The FrameworkString word at `member` assigned a copy of the C text `chars` (nothing when it
// already holds that very pointer).
void AssignStringMember(uint32_t member, uint32_t chars);

// string = string followed by other (a FrameworkString), always in a new block. Returns string.
uint32_t StringAppend(uint32_t string, uint32_t other);
// string (raw on entry) = the bytes of the ByteArray as lowercase hexadecimal, two digits a byte,
// high half first (a block of 2 x count + 1). Returns string.
uint32_t StringFromByteArrayHex(uint32_t string, uint32_t array);
// The string member after the object's first three words, from a C text.
void SetStringMemberText(uint32_t object, uint32_t text);
// The string member after the object's first two words, from a FrameworkString.
void SetStringMember(uint32_t object, uint32_t other);
// The record-array holder {count, counted StringRecord array or 0}: count 0, the array deleted
// (array form, storage freed) and its pointer 0.
void ClearStringRecordArray(uint32_t holder);

// The text-pair record's constructor (collections' TextPairRecordInit) and the deleting
// destructor of NamedObject's data-less derived classes (NamedObjectDelete: NamedObjectDestroy,
// then the object freed in category 3 with bit 0 of the flags).
inline constexpr auto ConstructTextPairRecord = &collections::TextPairRecordInit;
inline constexpr auto DeleteNamedObject = &collections::NamedObjectDelete;

}  // namespace tavo::online::shared_objects
