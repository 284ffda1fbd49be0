// The address mapping table: registration both ways, the lookups and the teardown.
#include "online/serialisation/links/address_mapping.h"

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>

#include "online/collections/container_trees.h"
#include "online/core_runtime/sockets/address_scheme.h"
#include "online/foundation/framework/state.h"
#include "online/foundation/sockets/address.h"
#include "online/serialisation/links/serialisation_links_records.h"
#include "online/strings/containers/ordered_tree_search.h"

namespace tavo::online::serialisation {
namespace {

using strings::TreeElement;
using vdk::guest::At;

uint32_t PortMap(uint32_t table) {
  return table + offsetof(AddressMappingTableRecord, port_map);
}
uint32_t AddressMap(uint32_t table) {
  return table + offsetof(AddressMappingTableRecord, address_map);
}

// (IPv4 address << 32 | port), unsigned: the address map's order.
uint64_t AddressKey(uint32_t block) {
  // Reads the block at the very start of `block`, so an AddressMapElement can be passed as well as
  // a plain address block. The family is not part of the key.
  const foundation::SockAddr& address = At<foundation::SocketAddressBlock>(block).address;
  // Widened before the shift, since a 32-bit value cannot be shifted by 32. Address 0x0A000001
  // with port 5000 (0x1388) gives 0x0A00000100001388, so entries sort by address first and by port
  // within one address.
  return (uint64_t{address.address} << 32) | uint16_t{address.port};
}

// Answers a tree node, or TreeEnd of the port map on a miss; the element behind a node is reached
// through TreeElement. The comparisons must keep the order used by the insert in
// RegisterMappedAddress.
uint32_t FindPort(uint32_t table, uint16_t port) {
  return strings::TreeFind(
      PortMap(table), [&](uint32_t e) { return At<PortMapElement>(e).port < port; },
      [&](uint32_t e) { return port < At<PortMapElement>(e).port; });
}

uint32_t FindAddress(uint32_t table, uint64_t key) {
  return strings::TreeFind(
      AddressMap(table), [&](uint32_t e) { return AddressKey(e) < key; },
      [&](uint32_t e) { return key < AddressKey(e); });
}

}  // namespace

bool AddressMappingTableInit(uint32_t table, uint32_t owner, uint8_t relay) {
  vdk::guest::Enter<"AddressMappingTableInit">();
  AddressMappingTableRecord& record = At<AddressMappingTableRecord>(table);
  record.owner = owner;
  record.relay = relay;
  // Both results are taken before they are combined, so a failure of the first tree does not skip
  // the second; DestroyAddressMappingTable tears down both without asking.
  const bool ports = collections::ContainerTreeInit(PortMap(table));
  const bool addresses = collections::ContainerTreeInit(AddressMap(table));
  return ports && addresses;
}

// Fills the port map first, then the address map. A refused first insert ends the call with the
// address map untouched; a refused second one leaves the port entry in place, so
// LookupAddressByPort still finds it.
void RegisterMappedAddress(uint32_t table, uint16_t port, uint32_t real) {
  vdk::guest::Enter<"RegisterMappedAddress">();
  {
    vdk::guest::StackLocal<PortMapElement> element;
    element->port = port;
    element->address.address.family = foundation::kAddressFamilyInet;
    // The insert takes "key before element" first and "element before key" second, the reverse of
    // the TreeFind calls above; swapping them would break the order the lookups depend on.
    const collections::TreeInsertResult result = collections::ContainerTreeInsertUnique(
        PortMap(table), element.address(), sizeof(PortMapElement),
        [&](uint32_t e) { return port < At<PortMapElement>(e).port; },
        [&](uint32_t e) { return At<PortMapElement>(e).port < port; });
    if (result.node == 0) {
      VDK_LOG_WARN(foundation::OnlineLog(), "address mapping {:#x}: port {} not registered",
                   table, port);
      return;
    }
    // Written into the node rather than the temporary element, and without asking whether the node
    // is new: if the insert answers a node already present, its address becomes `real`.
    foundation::CopyAddressBlock(TreeElement(result.node) + offsetof(PortMapElement, address),
                                 real);
  }
  vdk::guest::StackLocal<AddressMapElement> element;
  // Unlike the port map's address, this one must be in the element before the insert, because it
  // is the key that later comparisons read from the tree.
  foundation::CopyAddressBlock(element.address(), real);
  const uint64_t key = AddressKey(real);
  const collections::TreeInsertResult result = collections::ContainerTreeInsertUnique(
      AddressMap(table), element.address(), sizeof(AddressMapElement),
      [&](uint32_t e) { return key < AddressKey(e); },
      [&](uint32_t e) { return AddressKey(e) < key; });
  if (result.node == 0) {
    VDK_LOG_WARN(foundation::OnlineLog(), "address mapping {:#x}: address of port {} not kept",
                 table, port);
    return;
  }
  At<AddressMapElement>(TreeElement(result.node)).port = port;
}

void RegisterVirtualAddress(uint32_t table, uint16_t port, uint32_t real, uint32_t virtual_record) {
  vdk::guest::Enter<"RegisterVirtualAddress">();
  // Done before the virtual record is written, so `real` is read first even if both name the same
  // block.
  RegisterMappedAddress(table, port, real);
  foundation::SockAddr& address = At<foundation::SocketAddressBlock>(virtual_record).address;
  // Only address and port are set; the record's other fields stay the caller's. The address does
  // not depend on `real`, so the port is what leads back to it through LookupAddressByPort.
  address.address = core_runtime::GetFixedHostAddress();
  address.port = port;
}

void DestroyAddressMappingTable(uint32_t table) {
  vdk::guest::Enter<"DestroyAddressMappingTable">();
  // Releases the trees in the reverse order of their set-up; the table record itself is not freed
  // here.
  collections::ContainerTreeDestroy(AddressMap(table));
  collections::ContainerTreeDestroy(PortMap(table));
}

bool LookupAddressByPort(uint32_t table, uint16_t port, uint32_t out) {
  vdk::guest::Enter<"LookupAddressByPort">();
  const uint32_t node = FindPort(table, port);
  // A miss leaves `out` unwritten.
  if (node == strings::TreeEnd(PortMap(table))) return false;
  foundation::CopyAddressBlock(out, TreeElement(node) + offsetof(PortMapElement, address));
  return true;
}

bool LookupPortByAddress(uint32_t table, uint32_t address, uint32_t out) {
  vdk::guest::Enter<"LookupPortByAddress">();
  // `address` points to a whole socket address block, and its port counts: a known host with
  // another port is a miss.
  const uint32_t node = FindAddress(table, AddressKey(address));
  if (node == strings::TreeEnd(AddressMap(table))) return false;
  At<vdk::be_u16>(out) = static_cast<uint16_t>(At<AddressMapElement>(TreeElement(node)).port);
  return true;
}

}  // namespace tavo::online::serialisation
