// The class-wide operations of the marshalled value records, found by class identity.
#include "online/client_proxies/value_records/value_record_classes.h"

#include <array>

#include <vdk/guest/be.h>
#include <vdk/guest/entry.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>

#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/strings/text/framework_string.h"

namespace tavo::online::client_proxies {
namespace {

using ClassGetter = const ValueRecordClass& (*)();
// The size must match the getters listed: with fewer than eleven, the remaining elements would be
// null and the loop in FindValueRecordClass would call one. A class left out of the list has no
// clone, has an empty type name and fails both name tests.
constexpr std::array<ClassGetter, 11> kClasses{
    &NumbersAndNamesClass, &FlagNameIdClass,   &TwoWordClass,     &WordPairClass, &TwoWordCClass,
    &WordVariantClass,     &AddressValueClass, &ByteContentClass, &OpaqueClass,   &AddressPairClass,
    &PostedRecordClass,
};

}  // namespace

const ValueRecordClass* FindValueRecordClass(uint32_t record) {
  if (record == 0 || !vdk::guest::Holds<vdk::be_u32>(record)) return nullptr;
  const uint32_t table = vdk::guest::At<vdk::be_u32>(record);
  // ValueRecordTable gives 0 for a class whose table could not be built, so without this return a
  // record with a zero table word would match that class.
  if (table == 0) return nullptr;
  for (ClassGetter get : kClasses) {
    const ValueRecordClass& value_class = get();
    // The match is on the table's address alone, so a record is recognised only while its class's
    // own table is installed, not after its destructor has put the root's table back.
    if (ValueRecordTable(value_class) == table) return &value_class;
  }
  return nullptr;
}

uint32_t CloneValueRecord(uint32_t record) {
  vdk::guest::Enter(kCloneValueRecordEntry);
  const ValueRecordClass* value_class = FindValueRecordClass(record);
  if (value_class == nullptr) return 0;
  const uint32_t created =
      core_runtime::FrameworkNew(value_class->size, core_runtime::kNoSourceFile, 0);
  if (created == 0) return 0;
  // Construction has to come first: the assign functions copy fields and leave the table alone, so
  // this call is what gives the new record its class.
  value_class->construct(created);
  value_class->assign(created, record);
  return created;
}
VDK_GUEST_FUNCTION(kCloneValueRecordEntry, CloneValueRecord);

uint32_t ValueRecordTypeName(uint32_t out, uint32_t record) {
  vdk::guest::Enter(kValueRecordTypeNameEntry);
  const ValueRecordClass* value_class = FindValueRecordClass(record);
  const uint32_t text = value_class != nullptr ? value_class->kind.name->Address() : 0;
  // Both an unknown class and a name text without an address end here, so `out` is a constructed
  // string on every path.
  if (text == 0) return strings::StringInitEmpty(out);
  return strings::StringFromCString(out, text);
}
VDK_GUEST_FUNCTION(kValueRecordTypeNameEntry, ValueRecordTypeName);

uint32_t ValueRecordIsType(uint32_t record, uint32_t name) {
  vdk::guest::Enter(kValueRecordIsTypeEntry);
  const ValueRecordClass* value_class = FindValueRecordClass(record);
  return value_class != nullptr && protocol_types::IsTypeName(value_class->kind, name) ? 1u : 0u;
}
VDK_GUEST_FUNCTION(kValueRecordIsTypeEntry, ValueRecordIsType);

uint32_t ValueRecordIsKindOf(uint32_t record, uint32_t name) {
  vdk::guest::Enter(kValueRecordIsKindOfEntry);
  const ValueRecordClass* value_class = FindValueRecordClass(record);
  return value_class != nullptr && protocol_types::IsKindOfName(value_class->kind, name) ? 1u : 0u;
}
VDK_GUEST_FUNCTION(kValueRecordIsKindOfEntry, ValueRecordIsKindOf);

}  // namespace tavo::online::client_proxies
