// The word-variant record's field accessors.
#include "online/client_proxies/value_records/word_variant_accessors.h"

#include <cstddef>

#include <vdk/guest/be.h>
#include <vdk/guest/guest.h>

#include "online/client_proxies/value_records/client_proxies_value_records.h"
#include "online/collections/tagged_value.h"
#include "online/foundation/numbers/variant_value.h"

namespace tavo::online::client_proxies {
namespace {

using vdk::guest::At;

// Reads and writes the two fields of a word-variant record in guest memory. The key moves as a
// plain word, while the value goes through VariantAssign at the address computed here. Setting the
// value assigns over what is there, so the record must already hold a constructed Variant.
uint32_t ValueOf(uint32_t record) {
  return record + static_cast<uint32_t>(offsetof(WordVariantRecord, value));
}

}  // namespace

uint32_t WordVariantKey(uint32_t record) {
  return At<WordVariantRecord>(record).key;
}

void SetWordVariantKeyFrom(uint32_t record, uint32_t source) {
  At<WordVariantRecord>(record).key = static_cast<uint32_t>(At<vdk::be_u32>(source));
}

uint32_t WordVariantValue(uint32_t out, uint32_t record) {
  vdk::guest::Enter<"WordVariantValue">();
  // VariantAssign writes over an existing Variant, and `out` arrives unconstructed, so it is made
  // empty first.
  foundation::VariantInit(out);
  return collections::VariantAssign(out, ValueOf(record));
}

void SetWordVariantValue(uint32_t record, uint32_t variant) {
  vdk::guest::Enter<"SetWordVariantValue">();
  collections::VariantAssign(ValueOf(record), variant);
}

}  // namespace tavo::online::client_proxies
