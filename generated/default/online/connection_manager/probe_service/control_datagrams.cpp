// The probe service's control datagrams: the message, the announcer's output and the send.
#include "online/connection_manager/probe_service/control_datagrams.h"

#include <algorithm>
#include <cstddef>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/method.h>
#include <vdkruntime/logging.h>

#include "online/connection_manager/endpoint_address/endpoint_address.h"
#include "online/connection_manager/probe_service_methods.h"
#include "online/connection_manager/probe_service/probe_service_records.h"
#include "online/foundation/buffers/accessors.h"
#include "online/foundation/framework/state.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/shared_objects/buffers/pooled_buffer.h"
#include "online/shared_objects/network/shared_objects_address_records.h"
#include "online/foundation/objects/objects_records.h"
#include "online/strings/strings_container_records.h"

namespace tavo::online::connection_manager {
namespace {

using vdk::guest::At;

inline constexpr vdk::guest::Method<kTransportHeaderSlot, uint8_t(uint32_t, uint32_t, uint32_t)>
    kTransportHeader;
inline constexpr vdk::guest::Method<kTransportSendToSlot,
                                    void(uint32_t, uint32_t, uint32_t, uint32_t)>
    kTransportSendTo;
inline constexpr vdk::guest::Method<kAnnouncerComposeSlot,
                                    void(uint32_t, uint32_t, uint32_t, uint32_t)>
    kAnnouncerCompose;

// The only scheme kind whose destination goes out through the secure-address transport.
constexpr int32_t kSecureScheme = 3;

// The first object of an ordered table of object references, or 0 when it has none.
uint32_t FirstTableObject(uint32_t table) {
  // Each link is checked against guest memory before it is followed, so a damaged table reads as
  // having no object.
  if (!vdk::guest::Holds<strings::OrderedTree>(table)) return 0;
  const strings::OrderedTree& tree = At<strings::OrderedTree>(table);
  if (tree.size == 0 || !vdk::guest::Holds<strings::TreeNode>(tree.head)) return 0;
  // The head is a sentinel, not an element: its left link leads to the first node in order. In an
  // empty tree there is no such node, which the size and nil checks catch.
  const uint32_t first = At<strings::TreeNode>(tree.head).left;
  if (!vdk::guest::Holds<strings::TreeNode>(first) || At<strings::TreeNode>(first).is_nil != 0 ||
      !vdk::guest::HoldsBytes(first + strings::kTreeElement, 4)) {
    return 0;
  }
  return At<vdk::be_u32>(first + strings::kTreeElement);
}

}  // namespace

// The buffers and the address are built only after an announcer is found, so the early return has
// nothing to release. From there on control runs straight to the two destroy calls at the end.
void SendProbeControlMessage(uint32_t transport, uint32_t announcement_table, uint8_t kind) {
  vdk::guest::Enter<"SendProbeControlMessage">();
  const uint32_t announcer = FirstTableObject(announcement_table);
  if (announcer == 0) return;
  const vdk::guest::StackLocal<shared_objects::EndpointAddressRecord> destination;
  const vdk::guest::StackLocal<foundation::PooledBufferView> message;
  ConstructEndpointAddress(destination.address());
  shared_objects::PooledBufferCreate(message.address(), kControlBufferCapacity);
  if (transport != 0) {
    const vdk::guest::StackLocal<vdk::be_u32[2]> header;  // data, length
    // The transport writes two guest words: the header's data pointer at +0 and its length at +4.
    // An answer of 0 leaves the message without a header.
    if (kTransportHeader(transport, header.address(), header.address() + 4) != 0) {
      shared_objects::PooledBufferWrite(message.address(), At<vdk::be_u32>(header.address()),
                                        At<vdk::be_u32>(header.address() + 4),
                                        shared_objects::kPooledBufferAppend);
    }
  }
  // The buffer write reads from a guest address, so the host parameter is first placed in guest
  // stack memory. Appended after the header, the kind is the last byte: a 16-byte header gives a
  // 17-byte message.
  const vdk::guest::StackLocal<vdk::be_u8> kind_byte;
  At<vdk::be_u8>(kind_byte.address()) = kind;
  shared_objects::PooledBufferWrite(message.address(), kind_byte.address(), 1,
                                    shared_objects::kPooledBufferAppend);
  if (const uint32_t output = shared_objects::PooledBufferObjectAlloc(); output != 0) {
    shared_objects::PooledBufferCreate(output, kControlBufferCapacity);
    // Runs even without a transport; in that case the composed output is dropped below.
    kAnnouncerCompose(announcer, message.address(), output, destination.address());
    // The announcer has just filled in the destination, so it is parsed before its scheme kind is
    // read.
    EnsureAddressParsed(destination.address());
    if (transport != 0 && GetAddressSchemeKind(destination.address()) == kSecureScheme) {
      // The size can exceed the storage behind it. A size of 1100 with a capacity of 1024 is cut
      // to 1024, so the transport is not told to read past the buffer.
      const uint32_t size = std::min(foundation::PooledBufferSize(output),
                                     foundation::PooledBufferCapacity(output));
      foundation::PooledBufferSetSize(output, size);
      kTransportSendTo(transport, destination.address(), foundation::PooledBufferData(output),
                       size);
    }
    // Drops this function's reference to the output; the message, which lives on the stack, is
    // destroyed directly instead.
    foundation::RefCountedReleaseCall(output);
  } else {
    VDK_LOG_WARN(foundation::OnlineLog(), "probe control message of kind {}: no output buffer",
                 kind);
  }
  shared_objects::PooledBufferDestroy(message.address());
  DestroyEndpointAddress(destination.address());
}

// The retry call job calls this up to ten times for one call, so each send builds its message
// afresh and keeps no state in the service.
void SendControlDatagram(uint32_t service) {
  vdk::guest::Enter(kSendControlDatagramEntry);
  SendProbeControlMessage(At<AddressProbeService>(service).secure_transport,
                          service + offsetof(AddressProbeService, announcers), kAddressReportKind);
}
VDK_GUEST_FUNCTION(kSendControlDatagramEntry, SendControlDatagram);

// Reached through its entry from RunProbeRound, which has already checked the own id, the
// transport and the announcement period.
void AnnounceProbeService(uint32_t service) {
  vdk::guest::Enter(kAnnounceProbeServiceEntry);
  SendProbeControlMessage(At<AddressProbeService>(service).secure_transport,
                          service + offsetof(AddressProbeService, announcers), kAnnouncementKind);
}
VDK_GUEST_FUNCTION(kAnnounceProbeServiceEntry, AnnounceProbeService);

}  // namespace tavo::online::connection_manager
