// The foundation's small polymorphic classes (classes_records.h): the counted stubs, the
// value cell, the dual-base object, the float settings and three interface bases, with the
// multi-step members of the small classes whose users live in the framework's upper layers. Every
// class has its own method table; its slot 0 is its deleting destructor (object, flags): its
// destructor body, then FrameworkDelete when bit 0 of the flags is set. A destructor body only
// puts back the table of the class it names.
#pragma once

#include <cstdint>

namespace tavo::online::foundation {

// The small classes of the foundation that have a table with slot 0 only (the flag objects and
// the recursive owner and owning holder of owners_and_holders.h among them).
enum class SmallClass : uint32_t {
  kFlagObjectBase = 0,
  kFlagObject,
  kRecursiveOwner,
  kOwningHolder,
  kCountedStub,
  kCountedStubWithLimit,
  kCountedStubWithIndex,
  kCountedStubB,
  kCountedValueCell,
  kDualBaseInterface,  // the dual-base object's first part
  kFloatSetting,
  kFloatSettingA,
  kFloatSettingB,
  kInterfaceBaseA,  // the base of the dual-base object's first part
  kInterfaceBaseB,
  kInterfaceBaseC,
  kFlagRecord,
  kFileClassA,  // three classes beside the platform file, with their tables only
  kFileClassB,
  kFileClassC,
  kCount,
};

// The class's method table.
uint32_t SmallClassTable(SmallClass cls);
// The destructor body: the class's table back.
void SmallClassReset(uint32_t object, SmallClass cls);

// --- Counted stubs and the value cell -------------------------------------------------------

// Table, count 0 (the limit form: limit 100; the index form: index none, word 0).
uint32_t CountedStubInit(uint32_t object);
uint32_t CountedStubCopyInit(uint32_t object, uint32_t source);
uint32_t CountedStubWithLimitInit(uint32_t object);
uint32_t CountedStubWithIndexInit(uint32_t object);
// The CountedStub table first, then its own; count, index and word from the source.
uint32_t CountedStubWithIndexCopyInit(uint32_t object, uint32_t source);
uint32_t CountedStubBInit(uint32_t object);
// Table, count 1, value.
uint32_t CountedValueCellInit(uint32_t object, uint32_t value);

// --- Dual-base object -----------------------------------------------------------------------

// The first part's table; from +8 a RefCounted part with count 1 and the object's own table
// (slot 0 deletes the whole object, slots 1 and 2 the base's AddRef and Release).
uint32_t DualBaseObjectInit(uint32_t object);
// The counted part's table, then the RefCounted base table with count 0, then the first part's
// base interface table.
void DualBaseObjectDestroy(uint32_t object);
uint32_t DualBaseObjectCountedTable();

// --- Float settings -------------------------------------------------------------------------

// The default value of a float setting.
inline constexpr float kFloatSettingDefault = 0.0f;
// Table (kFloatSetting, kFloatSettingA or kFloatSettingB), flag 0, word 0, index none, two words
// 0, the default value.
uint32_t FloatSettingInit(uint32_t object, SmallClass variant);
float FloatSettingGet(uint32_t object);
void FloatSettingSet(uint32_t object, float value);

// --- Multi-step members ---------------------------------------------------------------------

// Four consecutive words at `address` to 0xFFFFFFFF.
void InvalidateId16(uint32_t address);
// 32 bytes from `source` into the object's 32-byte key field (+4); the second form also stores
// `word` behind the key (+36); the third copies only while the object's flag byte (+36) is set.
inline constexpr uint32_t kKeyFieldOffset = 4;
inline constexpr uint32_t kKeyFieldSize = 32;
void CopyKey32(uint32_t object, uint32_t source);
void CopyKey32WithWord(uint32_t object, uint32_t source, uint32_t word);
void CopyKey32IfFlagged(uint32_t object, uint32_t source);
// On the counter word (+4): +1, -1 (wrapping), == 0, != 0; the second counter word (+8) + 1.
void CounterWordIncrement(uint32_t object);
void CounterWordDecrement(uint32_t object);
bool CounterWordIsZero(uint32_t object);
bool CounterWordIsNonZero(uint32_t object);
void SecondCounterWordIncrement(uint32_t object);
// The 16-bit counter (+4): + 1 wrapping at 65536, and its value.
void SequenceIncrement16(uint32_t object);
uint16_t SequenceGet16(uint32_t object);
// When the owned-object word (+4) is set, that object's slot 0 with flag 1; the word is kept.
// Always true.
bool DeleteOwnedObject(uint32_t object);
// Only on the first call (the done byte, +4, set first): when slot 1 of the first sub-object
// (+8) answers true, its slot 19 with 0; then slot 10 of the second sub-object (+12) when there
// is one.
void CloseOnce(uint32_t object);
// The object its first word points to: slot 5, 8 or 9 (no argument); the object in its seventh
// word (+24): AddRef or Release. Results passed through.
uint32_t ForwardToOwnerSlot5(uint32_t object);
uint32_t ForwardToOwnerSlot8(uint32_t object);
uint32_t ForwardToOwnerSlot9(uint32_t object);
uint32_t ForwardAddRef(uint32_t object);
void ForwardRelease(uint32_t object);
// The record the word at `record_pointer` holds: target (+4) and value (+8). While the object's
// lifecycle state is Running, the target's slot 7 with the value; then in every state its slot 6
// with the value.
void RunWhenRunning(uint32_t object, uint32_t record_pointer);
// The object's 64-bit deadline (+8) < t, unsigned.
bool DeadlineBefore(uint32_t object, uint64_t t);
// The object's own slot 13 / slot 23 (filling `out`).
uint32_t CallSlot13(uint32_t object);
void GetBySlot23(uint32_t out, uint32_t object);
// a and b into the object's words 1 and 2 (+4, +8).
void StoreTwoWords(uint32_t object, uint32_t a, uint32_t b);

}  // namespace tavo::online::foundation
