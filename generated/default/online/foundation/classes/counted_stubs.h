// The counted stubs and the counted value cell (classes_records.h): small classes of a table and
// a count, their tables in class_tables.h.
#pragma once

#include <cstdint>

namespace tavo::online::foundation {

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

}  // namespace tavo::online::foundation
