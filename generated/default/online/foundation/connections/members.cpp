// Small members of the connection layer's endpoint, link and worker objects.
#include "online/foundation/connections/members.h"

#include <vdk/guest/guest.h>
#include <vdk/guest/method.h>
#include <vdkruntime/kernel/exports_threads.h>

#include "online/foundation/classes/classes_records.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/foundation/sockets/net_socket.h"
#include "online/foundation/sockets/sockets_records.h"

namespace tavo::online::foundation {
namespace {

using vdk::guest::At;

// The first argument is the object whose slot is called; the other six are the values
// EndpointForwardToOwner puts together.
inline constexpr vdk::guest::Method<kTransportEndpointCallSlot,
                                    uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                                             uint32_t, uint32_t)>
    kEndpointCall;
inline constexpr vdk::guest::Method<kContainerEnterSlot, void(uint32_t, uint32_t)> kEnter;
inline constexpr vdk::guest::Method<kContainerLookupSlot, uint32_t(uint32_t, uint32_t)> kLookup;
inline constexpr vdk::guest::Method<kContainerLeaveSlot, void(uint32_t)> kLeave;

LinkRecord& Link(uint32_t address) {
  return At<LinkRecord>(address);
}

}  // namespace

// A stored port of 0 means none was set. The owner is read only in that case, so an endpoint with
// its own port never touches its owner here.
uint16_t EndpointLocalPort(uint32_t endpoint) {
  const EndpointView& view = At<EndpointView>(endpoint);
  const uint16_t port = view.port;
  if (port != 0) return port;
  return At<TransportView>(view.owner).default_port;
}

// Storing 0 does not give the endpoint port 0; it makes EndpointLocalPort fall back to the owner's
// default again.
void EndpointSetPort(uint32_t endpoint, uint16_t port) {
  At<EndpointView>(endpoint).port = port;
}

uint32_t EndpointForwardToOwner(uint32_t endpoint, uint32_t a, uint32_t b, uint32_t c) {
  vdk::guest::Enter<"EndpointForwardToOwner">();
  const EndpointView& view = At<EndpointView>(endpoint);
  // The flag is narrowed to a byte first, so it reaches the callee zero-extended and never as a
  // negative value.
  return kEndpointCall(view.owner, a, view.word, static_cast<uint8_t>(view.flag), b, c, 0u);
}

bool LinkAIsState2(uint32_t owner) {
  return Link(At<LinkOwnerView>(owner).link_a).state == 2;
}

bool LinkBIsState2(uint32_t owner) {
  return Link(At<LinkOwnerView>(owner).link_b).state == 2;
}

uint32_t ResetLinkB(uint32_t owner) {
  vdk::guest::Enter<"ResetLinkB">();
  LinkOwnerView& view = At<LinkOwnerView>(owner);
  LinkRecord& link = Link(view.link_b);
  const uint32_t peer = link.peer;
  link.first = 0;
  link.second = 0;
  link.peer = 0;
  // The peer was saved and its field cleared beforehand, so the record no longer names the peer
  // when the release runs. The state and the owner's flag are cleared only after the release
  // returns, so code reached from it still sees their old values.
  if (peer != 0) RefCountedReleaseCall(peer);
  link.state = 0;
  view.link_flag = 0;
  return 0;
}

uint8_t GetLinkFlag(uint32_t owner) {
  return At<LinkOwnerView>(owner).link_flag;
}

uint32_t LinkMemberAddress(uint32_t owner) {
  return owner + kLinkOwnerMemberOffset;
}

// The read, the addition and the store are separate steps, so callers sharing an owner must
// serialise them.
void ActiveCountIncrement(uint32_t owner) {
  LinkOwnerView& view = At<LinkOwnerView>(owner);
  view.active_count = view.active_count + 1u;
}

// Needs an earlier matching increment: at 0 the unsigned count wraps to 0xFFFFFFFF.
void ActiveCountDecrement(uint32_t owner) {
  LinkOwnerView& view = At<LinkOwnerView>(owner);
  view.active_count = view.active_count - 1u;
}

uint32_t ActiveCountGet(uint32_t owner) {
  return At<LinkOwnerView>(owner).active_count;
}

uint32_t AcquireByKey(uint32_t container, uint32_t key) {
  vdk::guest::Enter<"AcquireByKey">();
  kEnter(container, key);
  const uint32_t found = kLookup(container, key);
  if (found != 0) {
    // The use is counted before the container is left, so the object is already marked as used
    // when others can enter.
    vdk::be_u32& uses = At<vdk::be_u32>(found + kFoundUseCountOffset);
    uses = uses + 1u;
  }
  // Runs for an absent key too, so each enter is paired with one leave.
  kLeave(container);
  return found;
}

bool BindAndReportPort(uint32_t socket, uint32_t block, uint32_t port_out) {
  vdk::guest::Enter<"BindAndReportPort">();
  if (SocketBind(socket, block) == 0) return false;
  // The port is read from the block only after the bind has succeeded, so the caller gets the
  // bound port and not the one it asked for.
  At<vdk::be_u16>(port_out) = static_cast<uint16_t>(At<SocketAddressBlock>(block).address.port);
  return true;
}

int32_t SetOwnerWorkerProcessor(uint32_t owner, uint32_t processor) {
  vdk::guest::Enter<"SetOwnerWorkerProcessor">();
  const uint32_t worker = At<WorkerOwnerView>(owner).worker;
  if (worker == 0) return -1;
  // The worker holds the address of a cell and the cell holds the handle, so two reads are needed,
  // and a cell address of 0 must be caught before the second.
  const uint32_t cell = At<vdk::be_u32>(worker + kWorkerThreadHandleCellOffset);
  if (cell == 0) return -1;
  return static_cast<int32_t>(vdk::kernel::XSetThreadProcessor(At<vdk::be_u32>(cell), processor));
}

uint32_t OptionalTrailer(uint32_t record) {
  return (At<uint8_t>(record) & kTrailerPresentBit) != 0 ? record + kTrailerOffset : 0;
}

}  // namespace tavo::online::foundation
