// The word-variant record's construction, destruction and field access
// (client_proxies_word_variant_records.h). Its assignment, equality, wire form, clone and type
// tests belong to the record classes' topic, which binds them into the two tables; until then the
// tables keep the marshalled records' root operations in those slots. Addresses are guest
// addresses; a `variant` is a foundation::Variant.
#pragma once

#include <cstdint>

namespace tavo::online::client_proxies {

// The two classes' tables: slot 0 DeleteWordVariantRecord.
uint32_t WordVariantRecordTable();
uint32_t FinalWordVariantRecordTable();

// The record class's table; the value the empty Variant (its type word cleared); the key is the
// creator's. Returns the record.
uint32_t ConstructWordVariantRecord(uint32_t record);
// ConstructWordVariantRecord, then the final class's table. Returns the record.
uint32_t ConstructFinalWordVariantRecord(uint32_t record);
// The record class's table, then the value destroyed (an owned string freed); both classes share
// this body.
void DestroyWordVariantRecord(uint32_t record);
// Slot 0 of both classes: DestroyWordVariantRecord, then the record freed (FrameworkDelete) on
// flags bit 0. Returns the record.
uint32_t DeleteWordVariantRecord(uint32_t record, uint32_t flags);

uint32_t WordVariantKey(uint32_t record);
// key = the word at `source`.
void SetWordVariantKeyFrom(uint32_t record, uint32_t source);
// `out` (unconstructed) = a copy of the value: a new Variant, then VariantAssign (a string in a
// block of its own). Returns `out`.
uint32_t WordVariantValue(uint32_t out, uint32_t record);
// VariantAssign(value, the Variant at `variant`).
void SetWordVariantValue(uint32_t record, uint32_t variant);

}  // namespace tavo::online::client_proxies
