// What the peer endpoint and its link-release and close operations use of the code that makes
// and serves the link: the transport, the link record, the open-link operations (made and
// stopped), the marker withdrawals, the link's two service objects and the connector's release
// and close requests. The link record, the open-link operations (open_link_operations.h), the
// transport and the markers (endpoint_links/session_transport.h) and the second service's
// detach (service_objects/service_objects.h) are wired by default; the others are installed by
// the code that owns them (a test installs doubles). A member that is null counts as absent: no transport, a link or operation
// that cannot be made (the begun caller fails with 0x8001000D), no marker withdrawn, no service
// object, a release or close that does not start, a transport only deleted, an open-link
// operation left to end by itself.
//
// Addresses are guest addresses.
#pragma once

#include <cstdint>

namespace tavo::online::remote_calls {

struct PeerEndpointNeighbours {
  // (transport, link): the transport told of its new link (its class's slot 5 where the class
  // has one; the default transport's class has only its deleting destructor, so none by default).
  void (*tell_transport_link)(uint32_t transport, uint32_t link) = nullptr;
  // (operation, caller's call id, endpoint, result_out, account name FrameworkString, password,
  // host, port, link_out, extra_out1, extra_out2, time-out ms) -> operation (count 1).
  uint32_t (*construct_open_operation)(uint32_t operation, uint32_t call_id, uint32_t endpoint,
                                       uint32_t result_out, uint32_t account_name,
                                       uint32_t password, uint32_t host, uint32_t port,
                                       uint32_t link_out, uint32_t extra_out1,
                                       uint32_t extra_out2, uint32_t timeout_ms) = nullptr;
  // (operation, caller's call id, endpoint, result_out, password, host, port, account holder,
  // data holder, link_out, time-out ms) -> operation; the holders' objects move into it.
  uint32_t (*construct_open_objects_operation)(uint32_t operation, uint32_t call_id,
                                               uint32_t endpoint, uint32_t result_out,
                                               uint32_t password, uint32_t host, uint32_t port,
                                               uint32_t account, uint32_t data,
                                               uint32_t link_out, uint32_t timeout_ms) = nullptr;
  // (endpoint) -> the open link's service client (made to hold the link), or 0.
  uint32_t (*link_service_client)(uint32_t endpoint) = nullptr;
  // (endpoint) -> the open link's second service object (bound to the link), or 0.
  uint32_t (*link_second_service)(uint32_t endpoint) = nullptr;
  // (transport, CallContext, connection) -> started: the transport's connector begins the
  // context and releases / closes (5000 ms) the connection; the context ends when it is done.
  bool (*start_connection_release)(uint32_t transport, uint32_t call, uint32_t connection) =
      nullptr;
  bool (*start_connection_close)(uint32_t transport, uint32_t call, uint32_t connection) =
      nullptr;
  // (transport): its connector shut down; the transport is deleted afterwards (its slot 0).
  void (*shut_down_transport)(uint32_t transport) = nullptr;
};

// The default set: the open-link operations' construction wired; the transport's link notice,
// the link's service getters and the connector's requests null.
PeerEndpointNeighbours DefaultPeerEndpointNeighbours();
// The installed set (a copy); replaced whole. Back to the default with the framework's state.
PeerEndpointNeighbours GetPeerEndpointNeighbours();
PeerEndpointNeighbours SetPeerEndpointNeighbours(const PeerEndpointNeighbours& neighbours);

}  // namespace tavo::online::remote_calls
