// Small routines of the sound engine: vectors, id equality, string lengths, the wildcard character.
#pragma once

#include <cstdint>

#include <vdk/guest/pointer.h>

#include "sound/framework/ids/sound_ids_records.h"
#include "sound/framework/strings/sound_string_records.h"
#include "sound/framework/strings/sound_utilities_records.h"
namespace tavo::sound::framework {

void SoundVector3Set(vdk::GuestPtr<SoundVector3> vector, float x, float y, float z);
// sqrt(y*y + x*x + z*z) with fused multiply-adds in that order, in single precision.
float SoundVector3Length(vdk::GuestPtr<SoundVector3> vector);
// 0 when x, y and z are each equal, else 1 (a NaN component differs).
uint32_t SoundVector3NotEqual(vdk::GuestPtr<SoundVector3> a, vdk::GuestPtr<SoundVector3> b);
// 1 when both words of the ids are equal.
uint32_t SoundIdEquals(vdk::GuestPtr<SoundId> a, vdk::GuestPtr<SoundId> b);
// Characters before the terminator; 0 for a string whose word is 0.
uint32_t SoundStringLength(vdk::GuestPtr<SoundString> string);
// Construction from length characters of text (terminated right after them); length 0 (or
// below) gives the shared empty buffer.
vdk::GuestPtr<SoundString> SoundStringFromText(vdk::GuestPtr<SoundString> string, uint32_t text,
                                               int32_t length);
// Unless the wildcard character is '2', takes the first character of the text that the word the
// third argument points to points to.
void OverrideWildcardChar(uint32_t unused_a, uint32_t unused_b, uint32_t text_ref_ref);
// The empty operation of class-table slots.
void SoundNoOpMethod();

// Class-table accessors: words of the object at its first argument.
uint32_t SoundObjectThirdWord(uint32_t object);
uint32_t SoundObjectWord28(uint32_t object);
uint32_t SoundObjectFirstWord(uint32_t object);
uint32_t SoundObjectWord5Address(uint32_t object);
uint32_t SoundObjectWord16Address(uint32_t object);
uint32_t SoundObjectWord35Address(uint32_t object);
// The first word is a tree node: the address of the node's value part.
uint32_t SoundObjectNodeValue(uint32_t object);
void SoundObjectStoreWord(uint32_t object, uint32_t value);
void SoundObjectCopyWord(uint32_t object, uint32_t source);

}  // namespace tavo::sound::framework
