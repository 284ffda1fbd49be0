// Address groups and candidate ordering: a peer reachable at several endpoint addresses marks each
// with the same peer id (the address parameter kPeerIdParameter). Before a candidate list is
// tried it is reduced to the addresses of one peer (the first non-zero id met fixes the peer;
// addresses without an id are always kept) and the addresses flagged kAddressFlagTryLast move
// behind the others. Reading an id or flags parameter that is present only as text converts it
// to a number in place (address_parameters.h), also in the caller's list.
//
// The endpoint record (connection_manager_address_records.h) begins with a group's two fields, so
// AddAddressToGroup serves it unchanged; its construction, copy and destruction are here too.
// Addresses are guest addresses.
#pragma once

#include <cstdint>

#include <vdk/guest/guest.h>

#include "online/online_methods.h"

namespace tavo::online::connection_manager {

// The address policy's candidate operation, registered at an address of its own so the policy's
// method table can hold it.
inline constexpr vdk::own::Block kAddressPolicyMethods = MethodRun(50, MethodGroup::kDiagnostics);
inline constexpr vdk::guest::Entry<kAddressPolicyMethods.Address(0),
                                   void(uint32_t owner, uint32_t holder, uint32_t candidates)>
    kFilterAndOrderCandidatesEntry;

// FlaggedAddressesOnly: when set the ordering keeps only the flagged addresses. Off by default;
// a framework reset restores it.
bool FlaggedAddressesOnly();
void SetFlaggedAddressesOnly(bool on);

// Peer id 0 and an empty list / the list destroyed.
void ConstructAddressGroup(uint32_t group);
void DestroyAddressGroup(uint32_t group);
// Admits a copy of `address` unless its non-zero peer id differs from the group's non-zero one
// (false, the group unchanged); a non-zero id becomes the group's. Works on an EndpointRecord.
bool AddAddressToGroup(uint32_t group, uint32_t address);
// Constructs the group from the addresses of the list `source`, in order, by the rule above.
void BuildAddressGroup(uint32_t group, uint32_t source);
// Copy construction: the peer id, then a copy of every address.
void CopyAddressGroup(uint32_t target, uint32_t source);
// The peer id, then the list assigned (nothing for the same list). Returns `target`.
uint32_t AssignAddressGroup(uint32_t target, uint32_t source);
// Reorders the group's list in place: with FlaggedAddressesOnly only the flagged addresses stay;
// then, when any address is flagged, the unflagged ones (in order) come before the flagged ones
// (in order). `other` does not take part.
void OrderGroupByAddressFlag(uint32_t other, uint32_t group);
// The candidates list becomes its group's addresses in the flag order. `owner` and `holder` do
// not take part.
void FilterAndOrderCandidates(uint32_t owner, uint32_t holder, uint32_t candidates);

// Group id 0, an empty list, a representative address of the empty text, no selection
// (kNoSelection), flag 0, word 0.
void ConstructEmptyEndpointRecord(uint32_t record);
// The representative address destroyed, then the address list.
void DestroyEndpointRecordInPlace(uint32_t record);
// Copy construction: group id, addresses, representative address, selection, flag, word.
void CopyEndpointRecord(uint32_t target, uint32_t source);
// For a list of endpoint records: every record destroyed in place and its node given back.
void ClearEndpointRecordList(uint32_t list);

}  // namespace tavo::online::connection_manager
