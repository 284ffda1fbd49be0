// Slot kinds and small routines the console image reaches through its own tables: the slot kind
// constants and codes, the value type of a variable type, empty routines, a one-word record reader
// and the ordering of candidate entries by their keys.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "script/interpreter/interpreter_tables.h"
#include "script/interpreter/interpreter_variable_records.h"
#include "script/vectors/vectors_api.h"
#include "script/vectors/vectors_records.h"

namespace tavo::script::vectors {

namespace {

using vdk::guest::Entry;
using vdk::guest::EntrySet;

// Empty routines (one body at each entry): also EmptyRoutine2, ConvertNone, ConvertNoneB,
// DoNothing, EmptyHandlerA, EmptyHandlerB (which leave their first argument as the result).
inline constexpr Entry<0x8226DC80, void()> kEmptyRoutine;
inline constexpr EntrySet<kEmptyRoutine, 0x822690CC, 0x8226D7D0, 0x8226D888> kEmptyRoutines;

inline constexpr uint32_t kDefaultSlotKind = 2;

uint32_t Word(uint32_t address) {
  return vdk::guest::At<vdk::be_u32>(address);
}

}  // namespace

void EmptyRoutine() {
  vdk::guest::Enter(kEmptyRoutines);
}
VDK_GUEST_FUNCTION(kEmptyRoutines, EmptyRoutine);

uint32_t GetVariableValueType(uint32_t type) {
  vdk::guest::Enter(kGetVariableValueType);
  if (type >= interpreter::kVariableTypes) return 0;
  return interpreter::kVariableTypeEntries[type].value_type;
}
VDK_GUEST_FUNCTION(kGetVariableValueType, GetVariableValueType);

uint32_t GetSlotKind0() {
  vdk::guest::Enter(kGetSlotKind0);
  return 0;
}
VDK_GUEST_FUNCTION(kGetSlotKind0, GetSlotKind0);

uint32_t GetSlotKindCode(uint32_t kind) {
  vdk::guest::Enter(kGetSlotKindCode);
  const uint32_t index = kind & 0xFF;
  if (index >= kSlotKindCodeCount) return 0;
  return kSlotKindCodes[index];
}
VDK_GUEST_FUNCTION(kGetSlotKindCode, GetSlotKindCode);

uint32_t GetSlotKind4() {
  vdk::guest::Enter(kGetSlotKind4);
  return 4;
}
VDK_GUEST_FUNCTION(kGetSlotKind4, GetSlotKind4);

// Ascending keys; a NaN on either side compares as greater, so NaN keys sort last.
int32_t CompareCandidateKeys(uint32_t a, uint32_t b) {
  vdk::guest::Enter(kCompareCandidateKeys);
  const float ka = vdk::guest::At<vdk::be_f32>(a + 12);
  const float kb = vdk::guest::At<vdk::be_f32>(b + 12);
  if (kb > ka) return -1;
  return ka == kb ? 0 : 1;
}
VDK_GUEST_FUNCTION(kCompareCandidateKeys, CompareCandidateKeys);

// ---- Without a known entry

uint32_t GetSlotKindWord(uint32_t index) {
  vdk::guest::Enter<"GetSlotKindWord">();
  const uint32_t i = index & 0xFF;
  if (i >= kSlotKindWordCount) return 0;
  return kSlotKindWords[i];
}

uint32_t GetDefaultSlotKind() {
  vdk::guest::Enter<"GetDefaultSlotKind">();
  return kDefaultSlotKind;
}

uint32_t GetKindThree() {
  vdk::guest::Enter<"GetKindThree">();
  return 3;
}

uint32_t GetWordAt36(uint32_t record) {
  vdk::guest::Enter<"GetWordAt36">();
  return Word(record + 36);
}

uint32_t GetLinkedWord0(uint32_t record) {
  vdk::guest::Enter<"GetLinkedWord0">();
  return Word(Word(record + 4));
}

uint32_t GetLinkedWord48(uint32_t record) {
  vdk::guest::Enter<"GetLinkedWord48">();
  return Word(Word(record + 4) + 48);
}

uint32_t GetLinkedWord56(uint32_t record) {
  vdk::guest::Enter<"GetLinkedWord56">();
  return Word(Word(record + 4) + 56);
}

uint32_t ReturnSecondArgument(uint32_t, uint32_t second) {
  vdk::guest::Enter<"ReturnSecondArgument">();
  return second;
}

}  // namespace tavo::script::vectors
