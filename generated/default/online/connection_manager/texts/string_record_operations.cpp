// String-holding data records and the two string operations.
#include "online/connection_manager/texts/string_record_operations.h"

#include <array>
#include <cstddef>

#include <vdk/guest/guest.h>

#include "online/connection_manager/texts/connection_manager_string_records.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/objects/objects_records.h"
#include "online/foundation/text/c_string.h"
#include "online/strings/text/framework_string.h"

namespace tavo::online::connection_manager {
namespace {

using vdk::guest::At;

// Builds and tears down guest records whose string fields own their characters, and compares or
// reads framework strings. The functions work on storage the caller supplies. A four-string record
// must be constructed before it is destroyed, since destruction acts on whatever its string words
// hold. Slot 0 leads to DeleteFourStringRecord, which destroys the strings and then frees the
// record if asked.
constexpr std::array<uint32_t, 1> kFourStringSlots{kDeleteFourStringRecordEntry.kAddress};
// The zero means there is no function to call through this slot, so a three-string record cannot
// be deleted by way of its table.
constexpr std::array<uint32_t, 1> kThreeStringSlots{0};
constinit const foundation::FrameworkClass kFourStringClass{"FourStringRecord", kFourStringSlots};
constinit const foundation::FrameworkClass kThreeStringClass{"ThreeStringRecord",
                                                             kThreeStringSlots};

// String words are 4 bytes apart from offset 8, so index 2 lies at record + 16. The index must
// stay below 4.
uint32_t FourStringField(uint32_t record, uint32_t index) {
  return record + offsetof(FourStringRecord, strings) + 4 * index;
}

// The characters of the FrameworkString at `string`; 0 for a null string address.
uint32_t CharsOf(uint32_t string) {
  return string == 0 ? 0 : uint32_t{At<vdk::be_u32>(string)};
}

}  // namespace

uint32_t FourStringRecordTable() {
  return kFourStringClass.Table();
}

uint32_t ThreeStringRecordTable() {
  return kThreeStringClass.Table();
}

uint32_t ConstructFourStringRecord(uint32_t record) {
  vdk::guest::Enter<"ConstructFourStringRecord">();
  At<FourStringRecord>(record).table = FourStringRecordTable();
  for (uint32_t i = 0; i < 4; ++i) strings::StringInitEmpty(FourStringField(record, i));
  return record;
}

uint32_t DestroyFourStringRecord(uint32_t record) {
  vdk::guest::Enter<"DestroyFourStringRecord">();
  At<FourStringRecord>(record).table = FourStringRecordTable();
  // The test sees i before the decrement, so the body runs with 3, 2, 1, 0 and the unsigned index
  // never wraps inside it.
  for (uint32_t i = 4; i-- > 0;) strings::StringDestroy(FourStringField(record, i));
  return record;
}

uint32_t DeleteFourStringRecord(uint32_t record, uint32_t flags) {
  vdk::guest::Enter<"DeleteFourStringRecord">();
  DestroyFourStringRecord(record);
  // The strings must be gone by now, because their addresses lie in the storage being freed.
  if ((flags & foundation::kDeleteStorage) != 0) core_runtime::FrameworkDelete(record);
  return record;
}
VDK_GUEST_FUNCTION(kDeleteFourStringRecordEntry, DeleteFourStringRecord);

uint32_t ConstructThreeStringRecord(uint32_t record) {
  vdk::guest::Enter<"ConstructThreeStringRecord">();
  At<ThreeStringRecord>(record).table = ThreeStringRecordTable();
  // The strings lie at offsets 8, 12 and 20. The word at 16 splits them, so a loop with a 4-byte
  // step would overwrite it.
  strings::StringInitEmpty(record + offsetof(ThreeStringRecord, first));
  strings::StringInitEmpty(record + offsetof(ThreeStringRecord, second));
  strings::StringInitEmpty(record + offsetof(ThreeStringRecord, third));
  return record;
}

bool StringsDiffer(uint32_t a, uint32_t b) {
  vdk::guest::Enter<"StringsDiffer">();
  // CharsOf turns a null string address into a null character pointer, so both forms of null reach
  // StringEquals alike.
  return !foundation::StringEquals(CharsOf(a), CharsOf(b));
}

uint32_t LoadFirstWord(uint32_t object) {
  vdk::guest::Enter<"LoadFirstWord">();
  // No null test here, unlike in StringsDiffer: the caller must pass the address of a real object.
  return At<vdk::be_u32>(object);
}

}  // namespace tavo::online::connection_manager
