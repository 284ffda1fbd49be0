// A hostile request served by a protocol endpoint as a connection's dispatch serves it: the wire
// bytes planted as a stream of the run, an endpoint of the given class, an empty reply stream and
// its reply flag; the dispatch (slot 22) checked to read no more than the bytes held; what it left
// handed to the target's own checks; then the reply's buffer released and the endpoint destroyed.
#pragma once

#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/guest/method.h>

#include "fuzz_run_blocks.h"
#include "fuzz_target.h"
#include "online/client_proxies/client_proxies_endpoint_records.h"
#include "online/client_proxies/endpoint_methods.h"
#include "online/client_proxies/endpoints/protocol_endpoints.h"
#include "online/foundation/buffers/accessors.h"
#include "online/foundation/buffers/buffers_records.h"
#include "online/foundation/objects/objects_records.h"
#include "online/serialisation/streams/message_stream.h"
#include "online_fuzz_support.h"

namespace tavo::fuzz {

// What a dispatch left: the method number the request names (0 under 4 bytes), whether the reply
// flag was set, and the reply body's size and bytes.
struct ServedRequest {
  uint32_t method;
  bool answered;
  uint32_t written;
  uint32_t data;
  bool request_error;  // the request did not read whole
};

template <class Check>
void ServeOnEndpoint(RunBlocks& blocks, uint32_t table, const uint8_t* wire, uint32_t capacity,
                     Check&& check) {
  namespace cp = tavo::online::client_proxies;
  namespace fnd = tavo::online::foundation;
  using vdk::guest::At;
  uint32_t held = 0;
  const uint32_t request = PlantHostileStream(blocks, wire, capacity, capacity, 0, 0, held);
  const uint32_t endpoint = blocks.Block(sizeof(cp::ProtocolClientRecord));
  cp::ConstructProtocolClient(endpoint, 1);
  At<vdk::be_u32>(endpoint) = table;
  const uint32_t reply = blocks.Block(sizeof(fnd::MessageStreamRecord));
  tavo::online::serialisation::MessageStreamInit(reply);
  const uint32_t flag = blocks.Block(4);
  At<uint8_t>(flag) = 0;
  vdk::guest::CallMethod<void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      cp::kEndpointDispatchSlot, endpoint, request, reply, flag, 0u);
  FuzzCheck(At<fnd::MessageStreamRecord>(request).position <= held,
            "a dispatch reads only the bytes held");
  const uint32_t body = fnd::MessageStreamGetBuffer(reply);
  check(ServedRequest{capacity >= 4 ? (uint32_t{wire[0]} | uint32_t{wire[1]} << 8) : 0,
                      At<uint8_t>(flag) != 0, At<fnd::PooledBufferView>(body).size,
                      At<fnd::PooledBufferView>(body).data,
                      At<fnd::MessageStreamRecord>(request).error != 0});
  fnd::ResetHeldReference(reply);
  cp::DestroyProtocolClient(endpoint);
}

}  // namespace tavo::fuzz
