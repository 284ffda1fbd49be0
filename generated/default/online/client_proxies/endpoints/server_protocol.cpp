// The server protocol: construction, destruction and its member set.
#include "online/client_proxies/endpoints/server_protocol.h"

#include <cstddef>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>

#include "online/client_proxies/client_proxies_endpoint_records.h"
#include "online/client_proxies/endpoints/protocol_endpoints.h"
#include "online/collections/container_trees.h"
#include "online/collections/named_objects.h"
#include "online/connections/core/framework_core.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/framework/constant.h"
#include "online/strings/text/framework_string.h"
#include "online/strings/containers/ordered_tree_search.h"
#include "online/strings/text/strings_text_records.h"

namespace tavo::online::client_proxies {
namespace {

using vdk::guest::At;

// Extends the peer client with an owner, two key words and an ordered set of member addresses held
// in a tree. A member's address is its key, so the set is sorted by address and one object can't
// be in it twice. Adding and removing take the master lock themselves; construction, destruction
// and the key reads don't. The set doesn't own its members, so each must be removed before it is
// destroyed, or a later notification would call a dead address.
constexpr auto kServerProtocolSlots = EndpointBaseSlots(kDeleteServerProtocolEntry.kAddress);
constinit const foundation::FrameworkClass kServerProtocolClass{"ServerProtocol",
                                                                kServerProtocolSlots};
constinit const foundation::FrameworkConstantText kName{kServerProtocolName};

uint32_t Members(uint32_t protocol) {
  return protocol + static_cast<uint32_t>(offsetof(ServerProtocolRecord, members));
}
uint32_t MemberOf(uint32_t element) {
  return At<vdk::be_u32>(element);
}
// This and KeyBefore are the two directions of one unsigned comparison, and an element matches
// when both are false. For member 0x200, element 0x100 lies before it, 0x300 after it, and 0x200
// is the match.
auto ElementBefore(uint32_t member) {
  return [member](uint32_t element) { return MemberOf(element) < member; };
}
auto KeyBefore(uint32_t member) {
  return [member](uint32_t element) { return member < MemberOf(element); };
}

}  // namespace

uint32_t ServerProtocolTable() {
  return kServerProtocolClass.Table();
}

uint32_t ConstructServerProtocol(uint32_t protocol, uint32_t owner) {
  vdk::guest::Enter<"ConstructServerProtocol">();
  ConstructPeerProtocolClient(protocol, kEndpointDefaultFlags);
  ServerProtocolRecord& record = At<ServerProtocolRecord>(protocol);
  record.base.base.base.table = ServerProtocolTable();
  for (uint32_t i = 0; i < 3; ++i) record.base.owned[i] = 0;
  collections::ContainerTreeInit(Members(protocol));
  record.owner = owner;
  record.first_key = 0;
  record.second_key = 0;
  // Replaces the built-in name given by the base constructor. SetUpPeerClientMembers then finds a
  // name of its own and makes meters such as "server protocol calls" instead of using the protocol
  // id.
  vdk::guest::StackLocal<strings::FrameworkString> name;
  strings::StringFromCString(name.address(), kName.Address());
  collections::NamedObjectSetName(protocol, name.address());
  strings::StringDestroy(name.address());
  return protocol;
}

void DestroyServerProtocol(uint32_t protocol) {
  vdk::guest::Enter<"DestroyServerProtocol">();
  At<ServerProtocolRecord>(protocol).base.base.base.table = ServerProtocolTable();
  // The set goes first, while the record is still whole; the peer client's destructor knows
  // nothing of it and would leak its nodes.
  collections::ContainerTreeDestroy(Members(protocol));
  DestroyPeerProtocolClient(protocol);
}

uint32_t DeleteServerProtocol(uint32_t protocol, uint32_t flags) {
  vdk::guest::Enter<"DeleteServerProtocol">();
  DestroyServerProtocol(protocol);
  if ((flags & 1) != 0) core_runtime::FrameworkDelete(protocol);
  return protocol;
}
VDK_GUEST_FUNCTION(kDeleteServerProtocolEntry, DeleteServerProtocol);

bool AddServerProtocolMember(uint32_t protocol, uint32_t member) {
  vdk::guest::Enter<"AddServerProtocolMember">();
  const connections::MasterLockScope lock;
  vdk::guest::StackLocal<vdk::be_u32> element;
  *element = member;
  // Insertion takes KeyBefore first, while TreeFind below takes ElementBefore first. Swapping them
  // still compiles but searches the wrong way.
  return collections::ContainerTreeInsertUnique(Members(protocol), element.address(),
                                                sizeof(vdk::be_u32), KeyBefore(member),
                                                ElementBefore(member))
      .inserted;
}

bool RemoveServerProtocolMember(uint32_t protocol, uint32_t member) {
  vdk::guest::Enter<"RemoveServerProtocolMember">();
  // Held across both the search and the erase, so the node found can't be removed by another
  // holder of the lock in between.
  const connections::MasterLockScope lock;
  const uint32_t members = Members(protocol);
  const uint32_t node = strings::TreeFind(members, ElementBefore(member), KeyBefore(member));
  // A failed search answers the tree's end node, not 0, and that node must not reach the erase.
  if (node == strings::TreeEnd(members)) return false;
  collections::ContainerTreeErase(members, node);
  return true;
}

uint32_t ServerProtocolKeyWord1(uint32_t protocol) {
  return At<ServerProtocolRecord>(protocol).first_key;
}
uint32_t ServerProtocolKeyWord2(uint32_t protocol) {
  return At<ServerProtocolRecord>(protocol).second_key;
}

}  // namespace tavo::online::client_proxies
