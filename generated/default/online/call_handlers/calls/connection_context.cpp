// The connection context: construction, reset, destruction and connection selection.
#include "online/call_handlers/calls/connection_context.h"

#include <array>
#include <cstddef>

#include <vdk/guest/guest.h>

#include "online/call_handlers/calls/call_handlers_connection_records.h"
#include "online/call_handlers/call_handlers_methods.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/framework/constant.h"
#include "online/foundation/objects/objects_methods.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/strings/text/framework_string.h"

namespace tavo::online::call_handlers {
namespace {

using vdk::guest::At;

// Builds, clears, tears down and queries a reference-counted record in guest memory that ties two
// connections to a principal, two words and two texts. Construction runs the base's init, then
// writes the class table and sets up the texts. Reset assigns to those live texts, and destruction
// goes through reset before destroying them, so both need a constructed record. Slot 0 of the
// table built here leads a virtual delete to DeleteConnectionContext, which adds the optional
// free.
constexpr std::array<uint32_t, kConnectionContextSlotCount> kContextSlots = {
    kDeleteConnectionContextEntry.kAddress, foundation::kRefCountedAddRefEntry.kAddress,
    foundation::kRefCountedReleaseEntry.kAddress};
constinit const foundation::FrameworkClass kContextClass{"ConnectionContext", kContextSlots};
constinit const foundation::FrameworkConstantText kEmptyText{""};

uint32_t FirstText(uint32_t record) {
  return record + uint32_t{offsetof(ConnectionContextRecord, first_text)};
}
uint32_t SecondText(uint32_t record) {
  return record + uint32_t{offsetof(ConnectionContextRecord, second_text)};
}

}  // namespace

uint32_t ConnectionContextTable() { return kContextClass.Table(); }

uint32_t ConstructConnectionContext(uint32_t record) {
  vdk::guest::Enter<"ConstructConnectionContext">();
  return ConstructConnectionContextWith(record, 0, 0);
}

// Expects raw storage: the texts are initialised here, while ResetConnectionContext assigns to
// texts that already exist.
uint32_t ConstructConnectionContextWith(uint32_t record, uint32_t first_word, uint32_t principal) {
  vdk::guest::Enter<"ConstructConnectionContextWith">();
  foundation::RefCountedInit(record);
  auto& context = At<ConnectionContextRecord>(record);
  // Written after RefCountedInit, so the record ends up with this class's table whatever the
  // base's init stored there.
  context.base.table = kContextClass.Table();
  context.first_word = first_word;
  context.second_word = 0;
  strings::StringInitEmpty(FirstText(record));
  strings::StringFromCString(SecondText(record), kEmptyText.Address());
  context.principal = principal;
  context.protocol10_connection = 0;
  context.service_connection = 0;
  return record;
}

void ResetConnectionContext(uint32_t record) {
  vdk::guest::Enter<"ResetConnectionContext">();
  auto& context = At<ConnectionContextRecord>(record);
  context.principal = 0;
  context.first_word = 0;
  context.second_word = 0;
  context.protocol10_connection = 0;
  context.service_connection = 0;
  strings::StringAssignCStr(FirstText(record), kEmptyText.Address());
  strings::StringAssignCStr(SecondText(record), kEmptyText.Address());
}

void DestroyConnectionContext(uint32_t record) {
  vdk::guest::Enter<"DestroyConnectionContext">();
  // Puts this class's table back first, so a virtual call during teardown reaches this class's
  // slots.
  At<ConnectionContextRecord>(record).base.table = kContextClass.Table();
  // Leaves both texts live and holding the empty text, so they still have to be destroyed below.
  ResetConnectionContext(record);
  strings::StringDestroy(SecondText(record));
  strings::StringDestroy(FirstText(record));
  foundation::RefCountedDestroy(record);
}

uint32_t DeleteConnectionContext(uint32_t record, uint32_t flags) {
  vdk::guest::Enter(kDeleteConnectionContextEntry);
  DestroyConnectionContext(record);
  // Bit 0 alone decides: flags 1 or 3 free the record, 0 or 2 leave its storage to the caller.
  if ((flags & 1) != 0) core_runtime::FrameworkDelete(record);
  return record;
}
VDK_GUEST_FUNCTION(kDeleteConnectionContextEntry, DeleteConnectionContext);

uint32_t FindConnectionForProtocol(uint32_t record, uint32_t protocol_id) {
  vdk::guest::Enter<"FindConnectionForProtocol">();
  // Truncation comes before the zero test: 0x10000 becomes 0 and yields 0, while 0x1000A becomes
  // 10 and selects the protocol-10 connection.
  const uint16_t id = static_cast<uint16_t>(protocol_id);
  if (record == 0 || id == 0) return 0;
  const auto& context = At<ConnectionContextRecord>(record);
  return id == kOwnConnectionProtocol ? uint32_t{context.protocol10_connection}
                                      : uint32_t{context.service_connection};
}

}  // namespace tavo::online::call_handlers
