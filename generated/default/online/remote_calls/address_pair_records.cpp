// The derived address-pair record's class, construction and deleting destructor.
#include "online/remote_calls/address_pair_records.h"

#include <array>

#include <vdk/guest/guest.h>

#include "online/client_proxies/value_records/client_proxies_value_records.h"
#include "online/client_proxies/value_records/record_lists.h"
#include "online/foundation/framework/class.h"
#include "online/protocol_types/record_roots/data_record.h"

namespace tavo::online::remote_calls {
namespace {

// Gives the address-pair record a second class identity by reusing the base's construction and
// destruction and replacing the table word. The table has one slot, the deleting destructor
// registered with the guest below.
constexpr std::array<uint32_t, 1> kSlots{kDeleteDerivedAddressPairEntry.kAddress};
constinit const foundation::FrameworkClass kClass{"DerivedAddressPairRecord", kSlots};

}  // namespace

uint32_t DerivedAddressPairTable() {
  return kClass.Table();
}

uint32_t ConstructDerivedAddressPairRecord(uint32_t record) {
  vdk::guest::Enter<"ConstructDerivedAddressPairRecord">();
  client_proxies::ConstructAddressPairRecord(record);
  // The table goes in after the base constructor, which writes the base's class into the same
  // word; the other order would lose the derived identity.
  vdk::guest::At<client_proxies::AddressPairRecord>(record).root.table = DerivedAddressPairTable();
  return record;
}

uint32_t DeleteDerivedAddressPairRecord(uint32_t record, uint32_t flags) {
  vdk::guest::Enter(kDeleteDerivedAddressPairEntry);
  // The record's parts go first, while its storage still exists; DeleteRecordInterface may free
  // that storage, depending on `flags`.
  client_proxies::DestroyAddressPairRecord(record);
  return protocol_types::DeleteRecordInterface(record, flags);
}
VDK_GUEST_FUNCTION(kDeleteDerivedAddressPairEntry, DeleteDerivedAddressPairRecord);

}  // namespace tavo::online::remote_calls
