// The method entries of the peer links and of the open-link operations: the run of subsystem 54
// that the tasks group takes (online_methods.h), numbered here once. Each entry is bound where
// its function is written. Entries 48 to 63 are left to test doubles.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "online/online_methods.h"

namespace tavo::online::remote_calls {

inline constexpr vdk::own::Block kPeerLinkMethods = MethodRun(54, MethodGroup::kTasks);
inline constexpr uint32_t kFirstPeerLinkTestEntry = 48;

template <uint32_t Index, typename Signature>
using PeerLinkEntry = vdk::guest::Entry<kPeerLinkMethods.Address(Index), Signature>;

// Slot 0 of each class: the deleting destructors.
inline constexpr PeerLinkEntry<0, uint32_t(uint32_t link, uint32_t flags)> kDeletePeerLinkEntry;
inline constexpr PeerLinkEntry<1, uint32_t(uint32_t op, uint32_t flags)>
    kDeleteOpenLinkOperationEntry;
inline constexpr PeerLinkEntry<2, uint32_t(uint32_t op, uint32_t flags)>
    kDeleteOpenLinkWithObjectsOperationEntry;
// Slot 3 of both operation classes: runs the armed step.
inline constexpr PeerLinkEntry<3, uint32_t(uint32_t op)> kRunOpenLinkStepEntry;

// The steps of OpenLinkOperation (4 to 15) and of its twin (16 to 27), in chain order.
using OpenLinkStepEntry = void(uint32_t op);
inline constexpr PeerLinkEntry<4, OpenLinkStepEntry> kOpenLinkCheckArgumentsEntry;
inline constexpr PeerLinkEntry<5, OpenLinkStepEntry> kOpenLinkConnectEntry;
inline constexpr PeerLinkEntry<6, OpenLinkStepEntry> kOpenLinkConnectedEntry;
inline constexpr PeerLinkEntry<7, OpenLinkStepEntry> kOpenLinkStartQueryEntry;
inline constexpr PeerLinkEntry<8, OpenLinkStepEntry> kOpenLinkQueryDoneEntry;
inline constexpr PeerLinkEntry<9, OpenLinkStepEntry> kOpenLinkConnectSecondaryEntry;
inline constexpr PeerLinkEntry<10, OpenLinkStepEntry> kOpenLinkSecondaryConnectedEntry;
inline constexpr PeerLinkEntry<11, OpenLinkStepEntry> kOpenLinkUpdateAddressesEntry;
inline constexpr PeerLinkEntry<12, OpenLinkStepEntry> kOpenLinkLinkedEntry;
inline constexpr PeerLinkEntry<13, OpenLinkStepEntry> kOpenLinkReplacePrimaryEntry;
inline constexpr PeerLinkEntry<14, OpenLinkStepEntry> kOpenLinkDoneEntry;
inline constexpr PeerLinkEntry<15, OpenLinkStepEntry> kOpenLinkAfterReleaseEntry;

inline constexpr PeerLinkEntry<16, OpenLinkStepEntry> kOpenLinkWithObjectsCheckArgumentsEntry;
inline constexpr PeerLinkEntry<17, OpenLinkStepEntry> kOpenLinkWithObjectsConnectEntry;
inline constexpr PeerLinkEntry<18, OpenLinkStepEntry> kOpenLinkWithObjectsConnectedEntry;
inline constexpr PeerLinkEntry<19, OpenLinkStepEntry> kOpenLinkWithObjectsStartFetchEntry;
inline constexpr PeerLinkEntry<20, OpenLinkStepEntry> kOpenLinkWithObjectsFetchDoneEntry;
inline constexpr PeerLinkEntry<21, OpenLinkStepEntry> kOpenLinkWithObjectsConnectSecondaryEntry;
inline constexpr PeerLinkEntry<22, OpenLinkStepEntry> kOpenLinkWithObjectsSecondaryConnectedEntry;
inline constexpr PeerLinkEntry<23, OpenLinkStepEntry> kOpenLinkWithObjectsUpdateAddressesEntry;
inline constexpr PeerLinkEntry<24, OpenLinkStepEntry> kOpenLinkWithObjectsLinkedEntry;
inline constexpr PeerLinkEntry<25, OpenLinkStepEntry> kOpenLinkWithObjectsReplacePrimaryEntry;
inline constexpr PeerLinkEntry<26, OpenLinkStepEntry> kOpenLinkWithObjectsDoneEntry;
inline constexpr PeerLinkEntry<27, OpenLinkStepEntry> kOpenLinkWithObjectsAfterReleaseEntry;

// The steps' descriptor words (the third word of each step record): 0x535402yy, yy the step's
// entry index.
inline constexpr uint32_t kOpenLinkStepDescriptorBase = 0x53540200;
constexpr uint32_t OpenLinkStepDescriptor(uint32_t entry_index) {
  return kOpenLinkStepDescriptorBase | entry_index;
}

}  // namespace tavo::online::remote_calls
