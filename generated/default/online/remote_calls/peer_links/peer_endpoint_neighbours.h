// What the peer endpoint and its link-release operation would reach of code that does not exist
// yet: the link's two service objects and the connector's release, close and shut-down (no Part
// gives them a body; their owners install them, tests install doubles). A member that is null
// counts as absent: no service object, a release or close that does not start (the release chain
// goes on), a transport only deleted. Everything else the endpoint uses it calls directly.
//
// Addresses are guest addresses.
#pragma once

#include <cstdint>

namespace tavo::online::remote_calls {

struct PeerEndpointNeighbours {
  // (endpoint) -> a new link's transport in place of CreateSessionTransport (which asks the
  // endpoint's own transport factory first), for a test that brings its own transport; null:
  // CreateSessionTransport.
  uint32_t (*create_transport)(uint32_t endpoint) = nullptr;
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

// The installed set (a copy); replaced whole. The link transport's connector by default
// (DefaultPeerEndpointNeighbours, link_transport_connector.h), installed again by a framework reset.
PeerEndpointNeighbours GetPeerEndpointNeighbours();
PeerEndpointNeighbours SetPeerEndpointNeighbours(const PeerEndpointNeighbours& neighbours);

}  // namespace tavo::online::remote_calls
