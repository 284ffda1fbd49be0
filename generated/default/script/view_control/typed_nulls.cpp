// Leaf routines of the script machinery: functions that yield the empty value of one value type,
// the field-accessor tables' lookups and one-load word readers of records.
#include "script/interpreter/interpreter_api.h"
#include "script/interpreter/interpreter_tables.h"
#include "script/view_control/view_control_api.h"

namespace tavo::script::view_control {
namespace {

using interpreter::kAccessorKindTable;
using interpreter::kAccessorTable;
using interpreter::TableWord;
using vdk::guest::At;

uint32_t Word(uint32_t address) {
  return At<vdk::be_u32>(address);
}

}  // namespace

uint32_t NullValue(uint32_t first, uint32_t result, uint32_t type) {
  const interpreter::ValueRef value(result);
  value->word[0] = type == interpreter::kTextIdValue ? 0xFFFFFFFFu : 0u;
  value->type = type;
  return first;
}

uint32_t GetAccessorCount() {
  return kAccessorTable.count;
}
// The last argument of each lookup here is the offset of the word within its table row: 0 the
// kind, 4 the read handler and 8 the write handler.
uint32_t GetAccessorKind(uint32_t index) {
  return TableWord(kAccessorTable, index, 0);
}
uint32_t GetAccessorReadHandler(uint32_t index) {
  return TableWord(kAccessorTable, index, 4);
}
uint32_t GetAccessorWriteHandler(uint32_t index) {
  return TableWord(kAccessorTable, index, 8);
}
uint32_t GetKindPostReadConversion(uint32_t kind) {
  return TableWord(kAccessorKindTable, kind, 4);
}
uint32_t GetKindPreWriteConversion(uint32_t kind) {
  return TableWord(kAccessorKindTable, kind, 8);
}
// Goes through both tables: the index gives the accessor's kind, and that kind selects the row of
// the kind table whose word 0 is the answer.
uint32_t GetAccessorKindWord(uint32_t index) {
  return TableWord(kAccessorKindTable, GetAccessorKind(index), 0);
}

uint32_t GetWordAt(uint32_t record, uint32_t offset) {
  return Word(record + offset);
}
// Two loads: the word at +4 is itself used as an address, and is not tested for zero here.
uint32_t GetLinkedWord(uint32_t record, uint32_t offset) {
  return Word(Word(record + 4) + offset);
}

// Compares addresses, not indices: the start of element n is the first element's address plus 268
// * n, so n = 2 lies 536 bytes in. Neither n nor a link on the way is checked.
uint32_t IsCurrentListElement(uint32_t record, uint32_t n) {
  const uint32_t c = Word(Word(Word(Word(record + 4) + 12)) + 4);
  const uint32_t first = Word(Word(Word(c)));
  return first + 268 * n == Word(c + 8) ? 1 : 0;
}

}  // namespace tavo::script::view_control
