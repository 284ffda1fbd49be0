// The network host's base part, port handlers and their holder.
#include "online/connections/network_host/network_host.h"

#include <array>
#include <cstddef>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>

#include "online/collections/collections_id_table_records.h"
#include "online/collections/container_lists.h"
#include "online/connections/network_host/connections_binding_methods.h"
#include "online/connections/network_host/connections_host_methods.h"
#include "online/connections/network_host/connections_host_records.h"
#include "online/connections/core/framework_core.h"
#include "online/connections/stream_tables/stream_ports.h"
#include "online/containers/container_allocator.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/objects/objects_records.h"
#include "online/serialisation/calls/service_hooks.h"
#include "online/serialisation/instances/singleton_tables.h"
#include "online/shared_objects/meters/connection_meters.h"
#include "online/strings/containers/container_walks.h"

namespace tavo::online::connections {
namespace {

using vdk::guest::At;

// The base parts have no slot of their own: their tables only mark what an object is. The host's
// base has its deleting destructor.
constexpr std::array<uint32_t, 1> kNoSlots{0};
constexpr std::array<uint32_t, 1> kHostBaseSlots{kDeleteNetworkHostBaseEntry.kAddress};
// A handler is listed in the stream port table, so it has a stream's receive and tick slots.
constexpr std::array<uint32_t, 3> kHandlerSlots{kDeletePortHandlerEntry.kAddress,
                                                kPortRegistrationPacketEntry.kAddress,
                                                kPortRegistrationTickEntry.kAddress};
// The Table() value of one of these classes goes into an object's table word and marks what the
// object currently is. Construction writes the full class; destruction of a handler or a
// conditions block ends by writing its base class, whose single slot is 0.
constinit const foundation::FrameworkClass kHostBaseClass{"NetworkHostBase", kHostBaseSlots};
constinit const foundation::FrameworkClass kConditionsBaseClass{"LinkConditionsBase", kNoSlots};
constinit const foundation::FrameworkClass kConditionsAClass{"LinkConditionsA", kNoSlots};
constinit const foundation::FrameworkClass kConditionsBClass{"LinkConditionsB", kNoSlots};
constinit const foundation::FrameworkClass kHandlerClass{"PortHandler", kHandlerSlots};
constinit const foundation::FrameworkClass kHandlerBaseClass{"PortHandlerBase", kNoSlots};

// Handler numbers of one class: 1 to 15.
inline constexpr uint32_t kMostHandlerNumber = 15;

// Plain address arithmetic, with no test for a missing host: the registry sits 1528 bytes in, so
// host 0x1000 gives 0x15F8, but host 0 would give 0x5F8, which no longer looks like "none".
// Callers that may have no host must test for 0 first.
uint32_t RegistryOf(uint32_t host) {
  return host + static_cast<uint32_t>(offsetof(NetworkHost, registry));
}
uint32_t AttachedOf(uint32_t host) {
  return host + static_cast<uint32_t>(offsetof(NetworkHost, attached));
}

// Both blocks start with the same neutral values and differ only in the class table passed in.
void FillConditions(serialisation::LinkConditionsRecord& block, uint32_t table) {
  block.table = table;
  block.flag = 0;
  block.word = 0;
  block.bandwidth = serialisation::kUnlimitedBandwidth;
  block.latency = 0;
  block.jitter = 0;
  block.loss_probability = kHostLossProbability;
}

// The node of the first occurrence of `item`, 0 when it is not listed.
uint32_t FindItemNode(uint32_t host, uint32_t item) {
  // The match is on the pointer word stored in the node, not on what the item contains, so two
  // equal items at different addresses count as different.
  return strings::FindNodeInList(AttachedOf(host), [item](uint32_t node) {
    return At<vdk::be_u32>(node + strings::kListElement) == item;
  });
}

// Registers the holder's embedded handler under handler number 1.
bool RegisterEmbedded(uint32_t holder, uint32_t host) {
  // The holder's address doubles as the handler's because the handler is the holder's first
  // member; moving that member would register the wrong address.
  return RegisterStreamPort(RegistryOf(host), holder, kPortHandlerNumber, 0);
}
bool RemoveEmbedded(uint32_t holder, uint32_t host) {
  // Removal goes by key, not by address, so the embedded handler must still have the class number
  // it was registered with.
  return RemoveByCompositeByteId(
      RegistryOf(host), At<PortHandlerHolder>(holder).handler.class_number, kPortHandlerNumber);
}

}  // namespace

void ConstructNetworkHost(uint32_t host) {
  vdk::guest::Enter<"ConstructNetworkHost">();
  NetworkHost& record = At<NetworkHost>(host);
  record.table = kHostBaseClass.Table();
  shared_objects::ConnectionMeterSetInit(host +
                                         static_cast<uint32_t>(offsetof(NetworkHost, traffic)));
  FillConditions(record.conditions_a, kConditionsAClass.Table());
  FillConditions(record.conditions_b, kConditionsBClass.Table());
  // The vector words are cleared before the reserve so that it starts from an empty vector and not
  // from whatever the memory held.
  record.registry.first = 0;
  record.registry.last = 0;
  record.registry.storage_end = 0;
  containers::ContainerVectorReserve(RegistryOf(host), kHostRegistryReserve,
                                     collections::kIdEntrySize);
  collections::ContainerListInit(AttachedOf(host));
  // The record stores its own address, so a byte copy placed elsewhere would still name the old
  // location.
  record.self = host;
  record.host_word = 0;
  record.short_value = 0;
  // OpenTransportPort reads this word as the receive size of each new port, so it has to be set
  // before a port is opened.
  record.setting_word = kHostSettingWord;
  record.flag = 0;
}

void DestroyNetworkHost(uint32_t host) {
  vdk::guest::Enter<"DestroyNetworkHost">();
  NetworkHost& record = At<NetworkHost>(host);
  // The base class is put back first: a larger object that embeds this part may have had its own
  // table here, and its slots must not be reached once the teardown has begun.
  record.table = kHostBaseClass.Table();
  // Teardown runs in the reverse order of ConstructNetworkHost: item list, registry, link
  // conditions, then meters.
  collections::ContainerListDestroy(AttachedOf(host));
  ClearStreamPortTable(RegistryOf(host));
  record.conditions_a.table = kConditionsBaseClass.Table();
  record.conditions_b.table = kConditionsBaseClass.Table();
  shared_objects::ConnectionMeterSetDestroy(host +
                                            static_cast<uint32_t>(offsetof(NetworkHost, traffic)));
}

uint32_t DeleteNetworkHostBase(uint32_t host, uint32_t flags) {
  vdk::guest::Enter(kDeleteNetworkHostBaseEntry);
  DestroyNetworkHost(host);
  // With the bit clear, the part is only destroyed and its storage stays with the caller, as an
  // embedded part needs. With the bit set, the returned address serves only as a value and must
  // not be read through.
  if ((flags & foundation::kDeleteStorage) != 0)
    core_runtime::FrameworkRelease(host, core_runtime::AllocationCategory::kObject);
  return host;
}
// Ties the body to the entry whose address is in kHostBaseSlots, so that a call through the class
// table arrives here. The handler's three slots are bound in the same way.
VDK_GUEST_FUNCTION(kDeleteNetworkHostBaseEntry, DeleteNetworkHostBase);

void SetNetworkHostWord(uint32_t host, uint32_t value) {
  vdk::guest::Enter<"SetNetworkHostWord">();
  const MasterLockScope master;
  At<NetworkHost>(host).host_word = value;
}

bool AddNetworkHostListItem(uint32_t host, uint32_t item) {
  vdk::guest::Enter<"AddNetworkHostListItem">();
  (void)serialisation::GetSlot1Object();
  // One lock covers both the search and the insertion; otherwise two callers adding the same item
  // could each find it missing and list it twice.
  const MasterLockScope master;
  if (FindItemNode(host, item) != 0) return false;
  vdk::guest::StackLocal<vdk::be_u32> element;
  *element = item;
  const uint32_t list = AttachedOf(host);
  // Giving the head node as the position puts the new node at the end. The element is one 4-byte
  // pointer, passed by guest address. A result of 0 from the insertion also becomes false, so
  // false does not prove that the item was listed already.
  return collections::ContainerListInsert(list, At<strings::LinkedList>(list).head,
                                          element.address(), 4) != 0;
}

bool RemoveNetworkHostListItem(uint32_t host, uint32_t item) {
  vdk::guest::Enter<"RemoveNetworkHostListItem">();
  (void)serialisation::GetSlot1Object();
  const MasterLockScope master;
  // The node stays valid up to the erase because the lock is held from the search onwards.
  const uint32_t node = FindItemNode(host, item);
  if (node == 0) return false;
  collections::ContainerListErase(AttachedOf(host), node);
  return true;
}

uint32_t NetworkHostRegistry(uint32_t host) {
  return host == 0 ? 0 : RegistryOf(host);
}

bool RemoveHandlerFromNetworkHost(uint32_t host, uint32_t kind, uint32_t handler) {
  vdk::guest::Enter<"RemoveHandlerFromNetworkHost">();
  if (host == 0) return false;
  return RemoveByCompositeByteId(RegistryOf(host), kind, handler);
}

bool UnregisterCompositeIdRecord(uint32_t record) {
  vdk::guest::Enter<"UnregisterCompositeIdRecord">();
  PortHandler& fields = At<PortHandler>(record);
  if (!RemoveHandlerFromNetworkHost(fields.host, fields.class_number, fields.handler_number)) {
    return false;
  }
  // Once the number is cleared, a repeated call asks for number 0 and cannot take out an entry
  // that another handler has since filed under the old key.
  fields.handler_number = 0;
  return true;
}

void ConstructPortHandler(uint32_t handler, uint32_t class_number, uint8_t handler_number,
                          uint32_t host) {
  vdk::guest::Enter<"ConstructPortHandler">();
  PortHandler& record = At<PortHandler>(handler);
  // The table and the fields are filled before the handler joins the registry, since the dispatch
  // and the tick pass reach a listed handler through them.
  record.table = PortHandlerTable();
  record.class_number = class_number;
  record.handler_number = handler_number;
  if (host == 0) host = serialisation::DefaultNetworkHost();
  record.host = host;
  // No host has no registry to join: the handler stays unregistered.
  if (host != 0) (void)RegisterStreamPort(RegistryOf(host), handler, handler_number, 0);
}

void DestroyPortHandler(uint32_t handler) {
  vdk::guest::Enter<"DestroyPortHandler">();
  PortHandler& record = At<PortHandler>(handler);
  record.table = PortHandlerTable();
  // The entry naming this handler goes, under whichever handler number of its class it took (a
  // number other than 1, or the first free one, would otherwise be left naming freed storage);
  // when none names it, the entry (class, 1) goes, as for two handlers sharing one key.
  const MasterLockScope master;
  // This number stands when there is no host or the search below finds no entry with this address.
  uint32_t number = kPortHandlerNumber;
  if (const uint32_t host = record.host; host != 0) {
    // Keys are tried from the highest number down: class 2 starts at 0x2F and ends at 0x21, and a
    // handler filed under number 3 is found at 0x23. The unsigned counter ends the loop on
    // reaching 0, before it could wrap.
    for (uint32_t n = kMostHandlerNumber; n >= 1; --n) {
      if (FindStreamByPort(RegistryOf(host), PortKeyOf(record.class_number, n)) == handler) {
        number = n;
        break;
      }
    }
  }
  (void)RemoveHandlerFromNetworkHost(record.host, record.class_number, number);
  // The base class goes in last, after the registry entry has been dealt with, because its table
  // offers no receive or tick slot.
  record.table = PortHandlerBaseTable();
}

uint32_t DeletePortHandler(uint32_t handler, uint32_t flags) {
  vdk::guest::Enter(kDeletePortHandlerEntry);
  DestroyPortHandler(handler);
  // Storage is freed only after DestroyPortHandler has run, which still reads the record's host
  // and class number to find the entry.
  if ((flags & foundation::kDeleteStorage) != 0) core_runtime::FrameworkDelete(handler);
  return handler;
}
VDK_GUEST_FUNCTION(kDeletePortHandlerEntry, DeletePortHandler);

uint32_t PortRegistrationPacket(uint32_t, uint32_t, uint32_t, uint32_t) {
  vdk::guest::Enter(kPortRegistrationPacketEntry);
  return 0;
}
VDK_GUEST_FUNCTION(kPortRegistrationPacketEntry, PortRegistrationPacket);

void PortRegistrationTick(uint32_t) {
  vdk::guest::Enter(kPortRegistrationTickEntry);
}
VDK_GUEST_FUNCTION(kPortRegistrationTickEntry, PortRegistrationTick);

uint32_t PortHandlerTable() {
  return kHandlerClass.Table();
}

uint32_t PortHandlerBaseTable() {
  return kHandlerBaseClass.Table();
}

void SetPortHandlerEnabled(uint32_t holder, uint8_t enabled) {
  vdk::guest::Enter<"SetPortHandlerEnabled">();
  PortHandlerHolder& record = At<PortHandlerHolder>(holder);
  // The wish is stored before the host is tested, so a holder enabled without a host is registered
  // later, when SetPortHandlerHost supplies one.
  record.enabled = enabled;
  const uint32_t host = record.host;
  if (host == 0) return;
  if (enabled != 0) {
    // A second attempt would fail on the holder's own key and clear the byte.
    if (record.registered != 0 &&
        FindStreamByPort(RegistryOf(host),
                         PortKeyOf(record.handler.class_number, kPortHandlerNumber)) == holder) {
      return;
    }
    // When registration fails, enabled stays 1 and registered becomes 0, so another enabling call
    // tries again.
    record.registered = RegisterEmbedded(holder, host) ? 1 : 0;
  } else if (record.registered != 0) {
    record.registered = RemoveEmbedded(holder, host) ? 0 : 1;
  }
}

void SetPortHandlerHost(uint32_t holder, uint32_t host) {
  vdk::guest::Enter<"SetPortHandlerHost">();
  PortHandlerHolder& record = At<PortHandlerHolder>(holder);
  // The old host's entry has to go before record.host is overwritten, as that field is the only
  // link to the old registry.
  if (record.registered != 0 && record.host != 0) {
    record.registered = RemoveEmbedded(holder, record.host) ? 0 : 1;
  }
  record.host = host;
  // For a disabled holder or a host of 0, the registered byte keeps the value it had after the
  // step above.
  if (record.enabled != 0 && host != 0) record.registered = RegisterEmbedded(holder, host) ? 1 : 0;
}

}  // namespace tavo::online::connections
