// One-field accessors of records (function-table entries of the engine's classes and property
// descriptors): a load or store at record + offset, directly or through the pointer held there.
// Each twin (B, C ...) is an operation of its own with the same effect.
#pragma once

#include <cstdint>

namespace tavo::sound::script {

uint32_t GetFieldWord(uint32_t record, uint32_t offset);
uint32_t GetFieldWordB(uint32_t record, uint32_t offset);
uint32_t GetFieldWordC(uint32_t record, uint32_t offset);
uint32_t GetFieldWordD(uint32_t record, uint32_t offset);
uint32_t GetFieldWordE(uint32_t record, uint32_t offset);
// Zero-extended.
uint32_t GetFieldU16(uint32_t record, uint32_t offset);
uint32_t GetFieldU16B(uint32_t record, uint32_t offset);
// The single-precision field widened.
double GetFieldFloat(uint32_t record, uint32_t offset);
// 1 when the 32-bit word is not 0.
uint32_t GetFieldBool(uint32_t record, uint32_t offset);
// Through the pointer held in the word at record + offset.
uint32_t GetFieldDerefWordA(uint32_t record, uint32_t offset);
uint32_t GetFieldDerefWordB(uint32_t record, uint32_t offset);
uint32_t GetFieldDerefWordC(uint32_t record, uint32_t offset);
uint32_t GetFieldDerefU16(uint32_t record, uint32_t offset);
double GetFieldDerefFloat(uint32_t record, uint32_t offset);
void SetFieldWord(uint32_t record, uint32_t offset, uint32_t word);
void SetFieldWordB(uint32_t record, uint32_t offset, uint32_t word);
// The low 16 bits of the value.
void SetFieldU16A(uint32_t record, uint32_t offset, uint32_t value);
void SetFieldU16B(uint32_t record, uint32_t offset, uint32_t value);
// Rounded to single precision.
void SetFieldFloat(uint32_t record, uint32_t offset, double value);
void CopyFieldWord(uint32_t destination, uint32_t destination_offset, uint32_t source,
                   uint32_t source_offset);
// The same copy; returns the word.
uint32_t CopyFieldWordB(uint32_t destination, uint32_t destination_offset, uint32_t source,
                        uint32_t source_offset);
void StoreFloatSingle(uint32_t address, double value);
// The object's second word (+4), third word (+8) and its address, the record's fourth word (+12).
uint32_t GetSecondWordA(uint32_t object);
uint32_t GetSecondWordB(uint32_t object);
uint32_t GetThirdWord(uint32_t object);
uint32_t GetThirdWordAddress(uint32_t object);
uint32_t GetRecordWord3(uint32_t record);
// 1 when the record's second word is 0.
uint32_t RecordSecondWordIsNull(uint32_t record);
// The byte at +4 becomes 0.
void ClearFlagByteAfterFirstWord(uint32_t object);
void SoundNoOpE();

}  // namespace tavo::sound::script
