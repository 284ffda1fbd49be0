// One-field accessors of records; each twin forwards to the first of its family.
#include <vdk/guest/guest.h>

#include "sound/script/record_fields/record_fields_api.h"

namespace tavo::sound::script {
namespace {

using vdk::guest::At;

// The 32-bit integer loads below go through here. The address is used as given, so a caller must
// pass one that can be read.
uint32_t Word(uint32_t address) {
  return At<vdk::be_u32>(address);
}

}  // namespace

uint32_t GetFieldWord(uint32_t record, uint32_t offset) {
  vdk::guest::Enter<"GetFieldWord">();
  // The sum is unsigned 32-bit and wraps, so an offset of 0xFFFFFFFC reaches the word 4 bytes
  // before the record.
  return Word(record + offset);
}
// The twins have no Enter of their own; a call through one is entered under the first accessor's
// name, and a change there reaches them all.
uint32_t GetFieldWordB(uint32_t record, uint32_t offset) {
  return GetFieldWord(record, offset);
}
uint32_t GetFieldWordC(uint32_t record, uint32_t offset) {
  return GetFieldWord(record, offset);
}
uint32_t GetFieldWordD(uint32_t record, uint32_t offset) {
  return GetFieldWord(record, offset);
}
uint32_t GetFieldWordE(uint32_t record, uint32_t offset) {
  return GetFieldWord(record, offset);
}

uint32_t GetFieldU16(uint32_t record, uint32_t offset) {
  vdk::guest::Enter<"GetFieldU16">();
  // A stored 0xFFFF comes back as 65535, not as -1.
  return At<vdk::be_u16>(record + offset);
}
uint32_t GetFieldU16B(uint32_t record, uint32_t offset) {
  return GetFieldU16(record, offset);
}

double GetFieldFloat(uint32_t record, uint32_t offset) {
  vdk::guest::Enter<"GetFieldFloat">();
  // Each single-precision number has an exact double, so widening loses nothing.
  return At<vdk::be_f32>(record + offset);
}

uint32_t GetFieldBool(uint32_t record, uint32_t offset) {
  vdk::guest::Enter<"GetFieldBool">();
  // The whole word is tested, not its low byte: 0x00000100 gives 1.
  return Word(record + offset) != 0 ? 1 : 0;
}

uint32_t GetFieldDerefWordA(uint32_t record, uint32_t offset) {
  vdk::guest::Enter<"GetFieldDerefWordA">();
  // The inner load fetches the pointer and the outer one reads at it. The offset moves within the
  // record, not within the target, and the field must hold a readable address.
  return Word(Word(record + offset));
}
uint32_t GetFieldDerefWordB(uint32_t record, uint32_t offset) {
  return GetFieldDerefWordA(record, offset);
}
uint32_t GetFieldDerefWordC(uint32_t record, uint32_t offset) {
  return GetFieldDerefWordA(record, offset);
}

uint32_t GetFieldDerefU16(uint32_t record, uint32_t offset) {
  vdk::guest::Enter<"GetFieldDerefU16">();
  // Only the last load is 16 bits wide; the pointer is still read as a full word.
  return At<vdk::be_u16>(Word(record + offset));
}

double GetFieldDerefFloat(uint32_t record, uint32_t offset) {
  vdk::guest::Enter<"GetFieldDerefFloat">();
  return At<vdk::be_f32>(Word(record + offset));
}

void SetFieldWord(uint32_t record, uint32_t offset, uint32_t word) {
  vdk::guest::Enter<"SetFieldWord">();
  At<vdk::be_u32>(record + offset) = word;
}
void SetFieldWordB(uint32_t record, uint32_t offset, uint32_t word) {
  SetFieldWord(record, offset, word);
}

void SetFieldU16A(uint32_t record, uint32_t offset, uint32_t value) {
  vdk::guest::Enter<"SetFieldU16A">();
  // 0x12345 is stored as 0x2345, and the two bytes after the field keep their contents.
  At<vdk::be_u16>(record + offset) = static_cast<uint16_t>(value);
}
void SetFieldU16B(uint32_t record, uint32_t offset, uint32_t value) {
  SetFieldU16A(record, offset, value);
}

void SetFieldFloat(uint32_t record, uint32_t offset, double value) {
  vdk::guest::Enter<"SetFieldFloat">();
  At<vdk::be_f32>(record + offset) = static_cast<float>(value);
}

void CopyFieldWord(uint32_t destination, uint32_t destination_offset, uint32_t source,
                   uint32_t source_offset) {
  vdk::guest::Enter<"CopyFieldWord">();
  // The word moves as an integer, so a float field is copied bit for bit without conversion.
  At<vdk::be_u32>(destination + destination_offset) = Word(source + source_offset);
}

uint32_t CopyFieldWordB(uint32_t destination, uint32_t destination_offset, uint32_t source,
                        uint32_t source_offset) {
  vdk::guest::Enter<"CopyFieldWordB">();
  // Kept in a local so that the result is the word loaded from the source, without reading the
  // destination again.
  const uint32_t word = Word(source + source_offset);
  At<vdk::be_u32>(destination + destination_offset) = word;
  return word;
}

void StoreFloatSingle(uint32_t address, double value) {
  vdk::guest::Enter<"StoreFloatSingle">();
  // Takes a finished address, where SetFieldFloat adds an offset to a record.
  At<vdk::be_f32>(address) = static_cast<float>(value);
}

uint32_t GetSecondWordA(uint32_t object) {
  vdk::guest::Enter<"GetSecondWordA">();
  return Word(object + 4);
}
uint32_t GetSecondWordB(uint32_t object) {
  return GetSecondWordA(object);
}

uint32_t GetThirdWord(uint32_t object) {
  vdk::guest::Enter<"GetThirdWord">();
  return Word(object + 8);
}

uint32_t GetThirdWordAddress(uint32_t object) {
  vdk::guest::Enter<"GetThirdWordAddress">();
  // Nothing is loaded here; a word stored at this address is what GetThirdWord then returns.
  return object + 8;
}

uint32_t GetRecordWord3(uint32_t record) {
  vdk::guest::Enter<"GetRecordWord3">();
  return Word(record + 12);
}

uint32_t RecordSecondWordIsNull(uint32_t record) {
  vdk::guest::Enter<"RecordSecondWordIsNull">();
  // The opposite answer to GetFieldBool with offset 4.
  return Word(record + 4) == 0 ? 1 : 0;
}

void ClearFlagByteAfterFirstWord(uint32_t object) {
  vdk::guest::Enter<"ClearFlagByteAfterFirstWord">();
  // One byte is written, so a second word of 0x01020304 becomes 0x00020304.
  At<vdk::be_u8>(object + 4) = 0;
}

void SoundNoOpE() {
  vdk::guest::Enter<"SoundNoOpE">();
}

}  // namespace tavo::sound::script
