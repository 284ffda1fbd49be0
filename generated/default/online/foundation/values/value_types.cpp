// The 16-bit wrapping value, the entry ordered by a 64-bit key and the small free routines.
#include "online/foundation/values/value_types.h"

#include <vdk/guest/guest.h>

#include "online/foundation/sockets/address.h"
#include "online/foundation/sockets/network_settings.h"
#include "online/foundation/values/values_records.h"

namespace tavo::online::foundation {
namespace {

using vdk::guest::At;

vdk::be_u16& HalfwordAt(uint32_t v) {
  return At<ValueHalfword>(v).value;
}

}  // namespace

void ValueHalfwordClear(uint32_t v) {
  vdk::guest::Enter<"ValueHalfwordClear">();
  HalfwordAt(v) = 0;
}

void ValueHalfwordSet(uint32_t v, uint16_t x) {
  vdk::guest::Enter<"ValueHalfwordSet">();
  HalfwordAt(v) = x;
}

void ValueHalfwordCopy(uint32_t v, uint32_t other) {
  vdk::guest::Enter<"ValueHalfwordCopy">();
  HalfwordAt(v) = static_cast<uint16_t>(HalfwordAt(other));
}

uint32_t ValueHalfwordIncrement(uint32_t v) {
  vdk::guest::Enter<"ValueHalfwordIncrement">();
  HalfwordAt(v) = static_cast<uint16_t>(HalfwordAt(v) + 1);
  return v;
}

void ValueHalfwordSum(uint32_t out, uint32_t a, uint32_t n) {
  vdk::guest::Enter<"ValueHalfwordSum">();
  HalfwordAt(out) = static_cast<uint16_t>(HalfwordAt(a) + n);
}

bool ValueHalfwordEquals(uint32_t a, uint32_t b) {
  vdk::guest::Enter<"ValueHalfwordEquals">();
  return HalfwordAt(a) == HalfwordAt(b);
}

bool ValueHalfwordDiffers(uint32_t a, uint32_t b) {
  vdk::guest::Enter<"ValueHalfwordDiffers">();
  return HalfwordAt(a) != HalfwordAt(b);
}

uint16_t ValueHalfwordGet(uint32_t v) {
  vdk::guest::Enter<"ValueHalfwordGet">();
  return HalfwordAt(v);
}

void ValueHalfwordDestroy(uint32_t) {
  vdk::guest::Enter<"ValueHalfwordDestroy">();
}

void KeyedEntryClear(uint32_t entry) {
  vdk::guest::Enter<"KeyedEntryClear">();
  KeyedEntry& record = At<KeyedEntry>(entry);
  record.word = 0;
  record.sort_key = 0;
  record.value = 0;
}

void KeyedEntrySetWord(uint32_t entry, uint32_t word) {
  vdk::guest::Enter<"KeyedEntrySetWord">();
  At<KeyedEntry>(entry).word = word;
}

uint32_t KeyedEntryGetWord(uint32_t entry) {
  vdk::guest::Enter<"KeyedEntryGetWord">();
  return At<KeyedEntry>(entry).word;
}

void KeyedEntrySetValue(uint32_t entry, uint64_t value) {
  vdk::guest::Enter<"KeyedEntrySetValue">();
  At<KeyedEntry>(entry).value = value;
}

void KeyedEntryGetKey(uint32_t out, uint32_t entry) {
  vdk::guest::Enter<"KeyedEntryGetKey">();
  At<vdk::be_s64>(out) = static_cast<int64_t>(At<KeyedEntry>(entry).sort_key);
}

bool KeyedEntryLess(uint32_t a, uint32_t b) {
  vdk::guest::Enter<"KeyedEntryLess">();
  return static_cast<int64_t>(At<KeyedEntry>(a).sort_key) <
         static_cast<int64_t>(At<KeyedEntry>(b).sort_key);
}

void ByteSum(uint32_t out, uint32_t x) {
  vdk::guest::Enter<"ByteSum">();
  At<vdk::be_u8>(out) = 0;
  At<vdk::be_u8>(out) = static_cast<uint8_t>(x + (x >> 8) + (x >> 16) + (x >> 24));
}

uint32_t PackHalves(uint32_t low, uint32_t high) {
  vdk::guest::Enter<"PackHalves">();
  return (high << 16) | low;
}

bool CodeInActiveSet(uint32_t code) {
  vdk::guest::Enter<"CodeInActiveSet">();
  return code >= 1 && code <= 7 && code != 5;
}

uint16_t SwitchedLimit() {
  vdk::guest::Enter<"SwitchedLimit">();
  return GetSwitchByte() != 0 ? 31 : 29;
}

int64_t AddressBlockKey(uint32_t block) {
  vdk::guest::Enter<"AddressBlockKey">();
  return static_cast<int64_t>(SockAddrKey(block));
}

bool AddressBlockLess(uint32_t a, uint32_t b) {
  vdk::guest::Enter<"AddressBlockLess">();
  const int64_t ka = AddressBlockKey(a);
  const int64_t kb = AddressBlockKey(b);
  if (ka != kb) return ka < kb;
  return At<AddressBlock>(a).flag < At<AddressBlock>(b).flag;
}

bool AddressKeyLess(uint32_t, uint32_t a, uint32_t b) {
  vdk::guest::Enter<"AddressKeyLess">();
  return AddressBlockKey(a) < AddressBlockKey(b);
}

}  // namespace tavo::online::foundation
