// The protocol id table and its owner.
#include "online/remote_calls/endpoint_links/link_transport_connector.h"
#include "online/remote_calls/protocol_id_tables.h"

#include <array>
#include <cstddef>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdk/guest/method.h>

#include "online/client_proxies/hosts/protocol_host_tables.h"
#include "online/collections/collections_object_methods.h"
#include "online/collections/container_trees.h"
#include "online/collections/named_objects.h"
#include "online/connection_manager/service_host/service_host.h"
#include "online/connections/core/framework_core.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/framework/constant.h"
#include "online/foundation/objects/objects_methods.h"
#include "online/remote_calls/protocol_registry.h"
#include "online/remote_calls/remote_calls_protocol_records.h"
#include "online/serialisation/instances/singleton_tables.h"
#include "online/strings/text/framework_string.h"

namespace tavo::online::remote_calls {
namespace {

using vdk::guest::At;

// Keeps a map from 16-bit ids to objects it does not own, together with an owner object that
// creates one such table when constructed and deletes it in its own slot 0. Adding, removing and
// finding first pass the same check of table and id, then hold the master lock around a single map
// call. Since the map holds bare addresses, an entered object has to be removed before its storage
// is freed, or a later lookup would return a dead address. An owner may end up with table 0, which
// those three calls accept.
constexpr std::array<uint32_t, 6> kTableSlots{
    kDeleteProtocolIdTableEntry.kAddress,         foundation::kRefCountedAddRefEntry.kAddress,
    foundation::kRefCountedReleaseEntry.kAddress, collections::kNamedObjectGetTypeEntry.kAddress,
    collections::kNamedObjectIsOfTypeEntry.kAddress,
    collections::kNamedObjectAnswerOneEntry.kAddress};
constinit const foundation::FrameworkClass kTableClass{"ProtocolIdTable", kTableSlots};
constexpr std::array<uint32_t, 1> kLimitSlots{kDeleteCountedLimitObjectEntry.kAddress};
constinit const foundation::FrameworkClass kLimitClass{"CountedLimitObject", kLimitSlots};
// The position in a slot array is the slot number, so the deleting destructor has to stay first:
// DeleteProtocolIdTableOwner calls slot 0 of its table by index.
constexpr std::array<uint32_t, 1> kOwnerSlots{kDeleteProtocolIdTableOwnerEntry.kAddress};
constinit const foundation::FrameworkClass kOwnerClass{"ProtocolIdTableOwner", kOwnerSlots};
constinit const foundation::FrameworkConstantText kName{kProtocolIdTableName};

// The tree functions take guest addresses, so the embedded map is passed as the table's address
// plus its offset.
uint32_t IdMap(uint32_t table) {
  return table + static_cast<uint32_t>(offsetof(ProtocolIdTableRecord, id_map));
}
uint32_t Limit(uint32_t table) {
  return table + static_cast<uint32_t>(offsetof(ProtocolIdTableRecord, limit));
}
// The id limit keeps the later casts to uint16_t exact: 0x10005 would otherwise be cut to 5 and
// reach another id's entry.
bool Usable(uint32_t table, uint32_t id) {
  return table != 0 && vdk::guest::Holds<ProtocolIdTableRecord>(table) && id <= 0xFFFF;
}

void ConstructCountedLimitObject(uint32_t member) {
  CountedLimitObjectRecord& record = At<CountedLimitObjectRecord>(member);
  record.table = CountedLimitObjectTable();
  record.first = 0;
  record.second = 0;
  record.count = 1;
  record.last = 0;
}

// With flags 0 only the class word is rewritten. Bit 0 is for a separately allocated object; the
// member inside a table is part of the table's block and must not be freed by itself.
uint32_t DeleteCountedLimitObject(uint32_t member, uint32_t flags) {
  vdk::guest::Enter(kDeleteCountedLimitObjectEntry);
  At<CountedLimitObjectRecord>(member).table = CountedLimitObjectTable();
  if ((flags & 1) != 0) core_runtime::FrameworkDelete(member);
  return member;
}

// The instance's service object's link word: its connection manager (0 without a service object).
uint32_t ServiceLinkWord() {
  const uint32_t host = serialisation::GetSlot1Object();
  if (!vdk::guest::Holds<connection_manager::ServiceHost>(host)) return 0;
  return At<connection_manager::ServiceHost>(host).manager;
}

}  // namespace
VDK_GUEST_FUNCTION(kDeleteCountedLimitObjectEntry, DeleteCountedLimitObject);

uint32_t ProtocolIdTableTable() {
  return kTableClass.Table();
}
uint32_t CountedLimitObjectTable() {
  return kLimitClass.Table();
}
uint32_t ProtocolIdTableOwnerTable() {
  return kOwnerClass.Table();
}

uint32_t ConstructProtocolIdTable(uint32_t table) {
  vdk::guest::Enter<"ConstructProtocolIdTable">();
  vdk::guest::StackLocal<strings::FrameworkString> name;
  strings::StringFromCString(name.address(), kName.Address());
  collections::NamedObjectInit(table, name.address());
  strings::StringDestroy(name.address());
  ProtocolIdTableRecord& record = At<ProtocolIdTableRecord>(table);
  // Written after the base construction, so the table ends with its own class whatever the base
  // put there.
  record.base.table = ProtocolIdTableTable();
  collections::ContainerTreeInit(IdMap(table));
  ConstructCountedLimitObject(Limit(table));
  At<ProtocolIdTableRecord>(table).zero = 0;
  // Raises the count from the 1 set by the member's construction to 3, so this has to follow that
  // call.
  At<ProtocolIdTableRecord>(table).limit.count = kProtocolIdTableLimitCount;
  return table;
}

void DestroyProtocolIdTable(uint32_t table) {
  vdk::guest::Enter<"DestroyProtocolIdTable">();
  At<ProtocolIdTableRecord>(table).base.table = ProtocolIdTableTable();
  {
    // The lock covers just the map, the part shared with add, remove and find; it is released
    // before the member and the base are torn down.
    const connections::MasterLockScope lock;
    collections::ContainerTreeDestroy(IdMap(table));
  }
  DeleteCountedLimitObject(Limit(table), 0);
  collections::NamedObjectDestroy(table);
}

uint32_t DeleteProtocolIdTable(uint32_t table, uint32_t flags) {
  vdk::guest::Enter(kDeleteProtocolIdTableEntry);
  DestroyProtocolIdTable(table);
  if ((flags & 1) != 0) core_runtime::FrameworkDelete(table);
  return table;
}
VDK_GUEST_FUNCTION(kDeleteProtocolIdTableEntry, DeleteProtocolIdTable);

// A false result does not tell a refused argument from an id already taken. Replacing an entry
// takes a remove and then an add, and the lock is not held between the two.
bool ProtocolIdTableAdd(uint32_t table, uint32_t id, uint32_t object) {
  vdk::guest::Enter<"ProtocolIdTableAdd">();
  if (!Usable(table, id) || object == 0) return false;
  const connections::MasterLockScope lock;
  return client_proxies::EndpointMapInsert(IdMap(table), static_cast<uint16_t>(id), object);
}

// The erasure's result is dropped, so true does not show that an entry existed: id 0x10000 returns
// true without touching the map.
bool ProtocolIdTableRemove(uint32_t table, uint32_t id) {
  vdk::guest::Enter<"ProtocolIdTableRemove">();
  if (!Usable(table, id)) return true;
  const connections::MasterLockScope lock;
  EraseProtocolMapEntry(IdMap(table), static_cast<uint16_t>(id));
  return true;
}

// The address is returned as entered, with no reference taken and the lock already released, so
// the caller must know that the object stays alive.
uint32_t ProtocolIdTableFind(uint32_t table, uint32_t id) {
  vdk::guest::Enter<"ProtocolIdTableFind">();
  if (!Usable(table, id)) return 0;
  const connections::MasterLockScope lock;
  return client_proxies::EndpointMapFind(IdMap(table), static_cast<uint16_t>(id));
}

uint32_t ConstructProtocolIdTableOwner(uint32_t owner, uint32_t kind) {
  vdk::guest::Enter<"ConstructProtocolIdTableOwner">();
  const uint32_t link = ServiceLinkWord();
  connection_manager::ConstructServiceHostUser(owner, kind, link);
  At<ProtocolIdTableOwnerRecord>(owner).extra = 0;
  At<ProtocolIdTableOwnerRecord>(owner).base.table = ProtocolIdTableOwnerTable();
  uint32_t table =
      core_runtime::FrameworkNew(sizeof(ProtocolIdTableRecord), core_runtime::kNoSourceFile, 0);
  if (table != 0) table = ConstructProtocolIdTable(table);
  // Stored even when the allocation gave 0. Such an owner still works with the table calls: find
  // gives 0, add gives false and remove gives true.
  At<ProtocolIdTableOwnerRecord>(owner).base.second = table;
  return owner;
}

uint32_t ProtocolIdTableOfOwner(uint32_t owner) {
  return At<ProtocolIdTableOwnerRecord>(owner).base.second;
}

uint32_t DeleteProtocolIdTableOwner(uint32_t owner, uint32_t flags) {
  vdk::guest::Enter(kDeleteProtocolIdTableOwnerEntry);
  // An owner serving as a link transport takes its connector and binding with it.
  ShutDownLinkTransport(owner);
  At<ProtocolIdTableOwnerRecord>(owner).base.table = ProtocolIdTableOwnerTable();
  if (const uint32_t table = ProtocolIdTableOfOwner(owner); table != 0) {
    // Cleared before the deletion, so ProtocolIdTableOfOwner answers 0 while the table is going
    // away.
    At<ProtocolIdTableOwnerRecord>(owner).base.second = 0;
    // Flag 1 also frees the block, which the owner's constructor took from FrameworkNew.
    vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, table, 1);
  }
  connection_manager::DestroyServiceHostUser(owner, true);
  if ((flags & 1) != 0) core_runtime::FrameworkDelete(owner);
  return owner;
}
VDK_GUEST_FUNCTION(kDeleteProtocolIdTableOwnerEntry, DeleteProtocolIdTableOwner);

}  // namespace tavo::online::remote_calls
