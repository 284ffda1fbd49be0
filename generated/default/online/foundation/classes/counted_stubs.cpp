// The counted stubs' and the value cell's constructors.
#include "online/foundation/classes/counted_stubs.h"

#include <vdk/guest/guest.h>

#include "online/foundation/classes/class_tables.h"
#include "online/foundation/classes/classes_records.h"

namespace tavo::online::foundation {

using vdk::guest::At;

uint32_t CountedStubInit(uint32_t object) {
  vdk::guest::Enter<"CountedStubInit">();
  SmallClassReset(object, SmallClass::kCountedStub);
  At<CountedStubRecord>(object).count = 0;
  return object;
}

uint32_t CountedStubCopyInit(uint32_t object, uint32_t source) {
  vdk::guest::Enter<"CountedStubCopyInit">();
  SmallClassReset(object, SmallClass::kCountedStub);
  At<CountedStubRecord>(object).count = static_cast<uint32_t>(At<CountedStubRecord>(source).count);
  return object;
}

uint32_t CountedStubWithLimitInit(uint32_t object) {
  vdk::guest::Enter<"CountedStubWithLimitInit">();
  SmallClassReset(object, SmallClass::kCountedStubWithLimit);
  CountedStubWithLimitRecord& stub = At<CountedStubWithLimitRecord>(object);
  stub.count = 0;
  stub.limit = 100;
  return object;
}

uint32_t CountedStubWithIndexInit(uint32_t object) {
  vdk::guest::Enter<"CountedStubWithIndexInit">();
  SmallClassReset(object, SmallClass::kCountedStubWithIndex);
  CountedStubWithIndexRecord& stub = At<CountedStubWithIndexRecord>(object);
  stub.count = 0;
  stub.index = kNoIndex;
  stub.word = 0;
  return object;
}

uint32_t CountedStubWithIndexCopyInit(uint32_t object, uint32_t source) {
  vdk::guest::Enter<"CountedStubWithIndexCopyInit">();
  CountedStubCopyInit(object, source);
  SmallClassReset(object, SmallClass::kCountedStubWithIndex);
  const CountedStubWithIndexRecord& from = At<CountedStubWithIndexRecord>(source);
  CountedStubWithIndexRecord& to = At<CountedStubWithIndexRecord>(object);
  to.index = static_cast<uint32_t>(from.index);
  to.word = static_cast<uint32_t>(from.word);
  return object;
}

uint32_t CountedStubBInit(uint32_t object) {
  vdk::guest::Enter<"CountedStubBInit">();
  SmallClassReset(object, SmallClass::kCountedStubB);
  At<CountedStubRecord>(object).count = 0;
  return object;
}

uint32_t CountedValueCellInit(uint32_t object, uint32_t value) {
  vdk::guest::Enter<"CountedValueCellInit">();
  SmallClassReset(object, SmallClass::kCountedValueCell);
  CountedValueCellRecord& cell = At<CountedValueCellRecord>(object);
  cell.count = 1;
  cell.value = value;
  return object;
}

}  // namespace tavo::online::foundation
