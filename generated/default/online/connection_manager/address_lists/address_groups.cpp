/*
 * Narrows a list of candidate addresses to one peer and puts the addresses flagged to be tried
 * last at its end. FilterAndOrderCandidates runs the whole path: it builds a temporary group from
 * the list, orders the group, assigns the result back to the list and destroys the group. A
 * process-wide switch changes the ordering step so that unflagged addresses are dropped. Groups
 * and endpoint records live in raw guest memory and hold their own address copies, so each has to
 * be constructed before use and destroyed afterwards.
 */
#include "online/connection_manager/address_lists/address_groups.h"

#include <atomic>
#include <cstddef>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>

#include "online/collections/container_lists.h"
#include "online/connection_manager/address_lists/address_lists.h"
#include "online/connection_manager/endpoint_address/address_parameters.h"
#include "online/connection_manager/address_lists/connection_manager_address_records.h"
#include "online/connection_manager/endpoint_address/endpoint_address.h"
#include "online/foundation/framework/state.h"
#include "online/strings/containers/container_walks.h"

namespace tavo::online::connection_manager {
namespace {

using strings::LinkedList;
using vdk::guest::At;

constexpr uint32_t kGroupList = offsetof(AddressGroup, addresses);
// The list must lie at the same offset in both records, because AddAddressToGroup and the helpers
// here reach it through kGroupList whichever of the two they are given.
static_assert(offsetof(EndpointRecord, addresses) == kGroupList);
constexpr uint32_t kRepresentative = offsetof(EndpointRecord, representative);

// Atomic, so the switch can be set and read from different threads without a lock.
std::atomic<bool> g_flagged_only{false};

void ResetFlaggedOnly() {
  g_flagged_only.store(false);
}
// The initialiser registers the reset callback during static initialisation. The variable exists
// only for that effect.
[[maybe_unused]] const bool g_registered = foundation::OnFrameworkReset(&ResetFlaggedOnly);

bool IsFlagged(uint32_t address) {
  return (GetAddressFlags(address) & kAddressFlagTryLast) != 0;
}

// Appends to `out` a copy of each address of `list` whose flag state is `flagged`.
void AppendWithFlag(uint32_t out, uint32_t list, bool flagged) {
  // The callback returns false for each address so that the walk goes through the whole list; true
  // would end it at the first match.
  FindInAddressList(list, [&](uint32_t address) {
    if (IsFlagged(address) == flagged) AppendAddressCopy(out, address);
    return false;
  });
}

// The group's list becomes the addresses chosen by `fill` (which appends to a new list).
template <typename Fill>
void ReplaceGroupList(uint32_t group, Fill&& fill) {
  vdk::guest::StackLocal<LinkedList> chosen;
  // If the temporary list cannot be constructed, the group keeps its old list.
  if (!ConstructAddressList(chosen.address())) return;
  // `fill` usually reads the group's current list, so the result is collected separately and
  // assigned only once it is complete.
  fill(chosen.address());
  AssignAddressList(group + kGroupList, chosen.address());
  DestroyAddressList(chosen.address());
}

}  // namespace

bool FlaggedAddressesOnly() {
  return g_flagged_only.load();
}

void SetFlaggedAddressesOnly(bool on) {
  g_flagged_only.store(on);
}

void ConstructAddressGroup(uint32_t group) {
  vdk::guest::Enter<"ConstructAddressGroup">();
  At<AddressGroup>(group).peer_id = 0;
  ConstructAddressList(group + kGroupList);
}

void DestroyAddressGroup(uint32_t group) {
  vdk::guest::Enter<"DestroyAddressGroup">();
  DestroyAddressList(group + kGroupList);
}

bool AddAddressToGroup(uint32_t group, uint32_t address) {
  vdk::guest::Enter<"AddAddressToGroup">();
  const uint32_t id = GetAddressPeerId(address);
  // Id 0 means the address names no peer: it skips the check and does not fix the group's id. For
  // addresses with the ids 0, 7, 9, 7 the group takes the first, second and fourth and ends with
  // id 7.
  if (id != 0) {
    const uint32_t current = At<AddressGroup>(group).peer_id;
    if (current != 0 && current != id) return false;
    At<AddressGroup>(group).peer_id = id;
  }
  // The append's own result is returned, so false does not always mean that the address belongs to
  // another peer.
  return AppendAddressCopy(group + kGroupList, address);
}

void BuildAddressGroup(uint32_t group, uint32_t source) {
  vdk::guest::Enter<"BuildAddressGroup">();
  ConstructAddressGroup(group);
  // The admission rule is AddAddressToGroup's; reading the id parses and normalises the source's
  // own address.
  FindInAddressList(source, [group](uint32_t address) {
    // The result is dropped on purpose: a refused address is skipped and the walk continues with
    // the next one.
    AddAddressToGroup(group, address);
    return false;
  });
}

void CopyAddressGroup(uint32_t target, uint32_t source) {
  vdk::guest::Enter<"CopyAddressGroup">();
  At<AddressGroup>(target).peer_id = uint32_t{At<AddressGroup>(source).peer_id};
  CopyConstructAddressList(target + kGroupList, source + kGroupList);
}

uint32_t AssignAddressGroup(uint32_t target, uint32_t source) {
  vdk::guest::Enter<"AssignAddressGroup">();
  At<AddressGroup>(target).peer_id = uint32_t{At<AddressGroup>(source).peer_id};
  // Unlike CopyAddressGroup, which builds the list in raw memory, this needs a target that is
  // already constructed.
  AssignAddressList(target + kGroupList, source + kGroupList);
  return target;
}

void OrderGroupByAddressFlag(uint32_t /*other*/, uint32_t group) {
  vdk::guest::Enter<"OrderGroupByAddressFlag">();
  const uint32_t list = group + kGroupList;
  if (FlaggedAddressesOnly()) {
    // After this step only flagged addresses remain, so the reordering below keeps their order. If
    // none was flagged, the list is now empty and the method returns at the count test.
    ReplaceGroupList(group, [list](uint32_t out) { AppendWithFlag(out, list, true); });
  }
  uint32_t flagged = 0;
  FindInAddressList(list, [&flagged](uint32_t address) {
    if (IsFlagged(address)) ++flagged;
    return false;
  });
  // Without a flagged address the order is already right, and the list need not be rebuilt.
  if (flagged == 0) return;
  // Two passes over the same list keep the order within both halves: A, B flagged, C, D flagged
  // becomes A, C, B, D.
  ReplaceGroupList(group, [list](uint32_t out) {
    AppendWithFlag(out, list, false);
    AppendWithFlag(out, list, true);
  });
}

void FilterAndOrderCandidates(uint32_t /*owner*/, uint32_t /*holder*/, uint32_t candidates) {
  vdk::guest::Enter(kFilterAndOrderCandidatesEntry);
  vdk::guest::StackLocal<AddressGroup> group;
  BuildAddressGroup(group.address(), candidates);
  OrderGroupByAddressFlag(0, group.address());
  // The caller's list is replaced only now, from the finished group, so addresses of other peers
  // drop out of it here.
  AssignAddressList(candidates, group.address() + kGroupList);
  DestroyAddressGroup(group.address());
}
VDK_GUEST_FUNCTION(kFilterAndOrderCandidatesEntry, FilterAndOrderCandidates);

void ConstructEmptyEndpointRecord(uint32_t record) {
  vdk::guest::Enter<"ConstructEmptyEndpointRecord">();
  At<EndpointRecord>(record).group_id = 0;
  ConstructAddressList(record + kGroupList);
  vdk::guest::StackLocal<vdk::be_u32> empty_text;
  // The representative must be a constructed address even while nothing is selected, because
  // DestroyEndpointRecordInPlace destroys it without a test.
  ConstructEndpointAddressFromText(record + kRepresentative, empty_text.address());
  At<EndpointRecord>(record).selection = kNoSelection;
  At<EndpointRecord>(record).flag = 0;
  At<EndpointRecord>(record).word = 0;
}

void DestroyEndpointRecordInPlace(uint32_t record) {
  vdk::guest::Enter<"DestroyEndpointRecordInPlace">();
  DestroyEndpointAddress(record + kRepresentative);
  DestroyAddressList(record + kGroupList);
}

// The target must be raw memory: its list and representative are copy-constructed, so those of a
// live record would be overwritten without being destroyed.
void CopyEndpointRecord(uint32_t target, uint32_t source) {
  vdk::guest::Enter<"CopyEndpointRecord">();
  const EndpointRecord& from = At<EndpointRecord>(source);
  At<EndpointRecord>(target).group_id = uint32_t{from.group_id};
  CopyConstructAddressList(target + kGroupList, source + kGroupList);
  ConstructEndpointAddressCopy(target + kRepresentative, source + kRepresentative);
  EndpointRecord& to = At<EndpointRecord>(target);
  to.selection = uint32_t{from.selection};
  to.flag = from.flag;
  to.word = uint32_t{from.word};
}

void ClearEndpointRecordList(uint32_t list) {
  vdk::guest::Enter<"ClearEndpointRecordList">();
  // This walk destroys only the contents of the records. The nodes have to stay linked until it is
  // done, and ContainerListClear then gives them back.
  strings::FindNodeInList(list, [](uint32_t node) {
    const uint32_t record = node + strings::kListElement;
    // Returning true ends the walk at the first element that does not hold an endpoint record.
    if (!vdk::guest::Holds<EndpointRecord>(record)) return true;
    DestroyEndpointRecordInPlace(record);
    return false;
  });
  collections::ContainerListClear(list);
}

}  // namespace tavo::online::connection_manager
