// The ticket gate's exchange endpoint on a peer's bytes: the input is a received request body of
// the ticket exchange protocol (the u32 method number and what follows it), served for a
// connection with a forwarding connection of a wrapping transport keyed with a fixed server key in
// front of it. Method 1 must be answered with 0x8001 and exactly one 4-byte block (0 when it
// refuses), registrations recorded on the forwarding connection only when it accepts; any other
// method number gets no reply and records nothing; every block of the run must go back when the
// transport and its connections are gone.
#include <cstdint>
#include <vector>

#include <vdk/guest/be.h>
#include <vdk/guest/guest.h>
#include <vdk/ppc/memory.h>
#include <vdkruntime/cvar/library_flags.h>

#include "fuzz_target.h"
#include "online/call_handlers/tickets/call_handlers_gate_records.h"
#include "online/call_handlers/transport/call_handlers_transport_records.h"
#include "online/call_handlers/transport/forwarding_connection.h"
#include "online/call_handlers/tickets/ticket_gate.h"
#include "online/call_handlers/transport/wrapping_transport.h"
#include "online/connection_manager/endpoint_address/endpoint_address.h"
#include "online/core_runtime/packets/received_buffer.h"
#include "online/foundation/buffers/accessors.h"
#include "online/foundation/objects/holder_attachments.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/serialisation/messages/call_message.h"
#include "online/shared_objects/buffers/pooled_buffer.h"
#include "online_fuzz_world.h"

namespace {

using tavo::fuzz::FuzzCheck;
namespace ch = tavo::online::call_handlers;
namespace cm = tavo::online::connection_manager;
namespace cr = tavo::online::core_runtime;
namespace fnd = tavo::online::foundation;
namespace se = tavo::online::serialisation;
namespace so = tavo::online::shared_objects;

// The key the seed corpus's accepted request was sealed for.
constexpr const char* kServerKeyText = "6BE10C953FA872DD144EB927C05A83F6";
constexpr uint32_t kAddressSize = 76;
constexpr uint32_t kMessageSize = 48;
// The length word in front of a received message and of a reply being written.
constexpr uint32_t kLengthWord = 4;

uint32_t Le32At(uint8_t* base, uint32_t at) {
  uint32_t value = 0;
  for (uint32_t i = 0; i < 4; ++i) value |= uint32_t{vdk::mem::Load8(base, at + i)} << (8 * i);
  return value;
}

class OnlineTicketExchangeWorld : public tavo::fuzz::OnlineFuzzWorld {
 public:
  OnlineTicketExchangeWorld() {
    vdk::cvar::Library().net_ticket_server_key.Set(kServerKeyText);
    static constexpr uint8_t kWarmUp[16] = {1, 0, 0, 0, 4, 0, 0, 0, 1, 2, 3, 4, 0, 0, 0, 0};
    WarmUp([&] { Run(kWarmUp, sizeof(kWarmUp)); });
  }

  void Run(const uint8_t* data, size_t size) {
    RunScript(data, size, 0, [this](const uint8_t* d, size_t n) { Serve(d, n); });
  }

 private:
  // A counted pooled buffer holding a zero length word and then `count` bytes of `data`.
  uint32_t Received(const uint8_t* data, size_t count) {
    const auto total = static_cast<uint32_t>(count) + kLengthWord;
    const uint32_t buffer = so::PooledBufferObjectAlloc();
    so::PooledBufferCreate(buffer, total);
    const uint32_t source = blocks_.Block(total);
    for (uint32_t i = 0; i < total; ++i)
      vdk::mem::Store8(base(), source + i, i < kLengthWord ? 0 : data[i - kLengthWord]);
    so::PooledBufferWrite(buffer, source, total, so::kPooledBufferAppend);
    return buffer;
  }

  void Serve(const uint8_t* data, size_t size) {
    const uint32_t transport = ch::CreateWrappingTransport();
    FuzzCheck(transport != 0, "the transport is made");
    const uint32_t address = blocks_.Block(kAddressSize);
    cm::ConstructEndpointAddress(address);
    const uint32_t front = ch::CreateConnection(transport, address);
    const uint32_t delegate = ch::CreateConnection(transport, address);
    FuzzCheck(front != 0 && delegate != 0, "the connections are made");
    ch::AttachDelegate(front, delegate);
    // The endpoint's fields the dispatch reads: no host (no current call), the transport.
    const uint32_t endpoint = blocks_.Block(sizeof(ch::TicketExchangeEndpointRecord));
    for (uint32_t i = 0; i < sizeof(ch::TicketExchangeEndpointRecord); i += 4)
      vdk::guest::At<vdk::be_u32>(endpoint + i) = 0;
    vdk::guest::At<ch::TicketExchangeEndpointRecord>(endpoint).transport = transport;

    const uint32_t buffer = Received(data, size);
    const uint32_t request = blocks_.Block(kMessageSize);
    cr::CallMessageFromBuffer(request, buffer);
    fnd::RefCountedReleaseCall(buffer);
    const uint32_t reply = blocks_.Block(kMessageSize);
    se::CallMessageInit(reply);
    const uint32_t written = blocks_.Block(4);
    vdk::guest::At<uint8_t>(written) = 0;
    ch::DispatchTicketExchange(endpoint, request, reply, written, delegate);

    const auto& record = vdk::guest::At<ch::ForwardingConnectionRecord>(front);
    const bool method_one = size >= 4 && (data[0] | data[1] << 8) == 1;
    const uint32_t body = fnd::MessageStreamGetBuffer(reply);
    const uint32_t length = body == 0 ? 0 : fnd::PooledBufferSize(body);
    if (!method_one) {
      FuzzCheck(vdk::guest::At<uint8_t>(written) == 0, "another method is not answered");
      FuzzCheck(record.registration_a == 0 && record.registration_b == 0,
                "another method records nothing");
    } else {
      FuzzCheck(vdk::guest::At<uint8_t>(written) == 1, "method 1 is answered");
      FuzzCheck(length == kLengthWord + 12, "the reply is 0x8001 and one 4-byte block");
      const uint32_t at = fnd::PooledBufferData(body) + kLengthWord;
      FuzzCheck(Le32At(base(), at) == 0x8001, "the reply number is 0x8001");
      FuzzCheck(Le32At(base(), at + 4) == 4, "the answer block holds 4 bytes");
      if (Le32At(base(), at + 8) == 0) {
        FuzzCheck(record.registration_a == 0 && record.registration_b == 0,
                  "a refusal records nothing");
      } else {
        FuzzCheck(record.registration_b != 0, "an acceptance records the principal");
      }
    }
    fnd::DetachAndReleaseHeld(reply);
    fnd::DetachAndReleaseHeld(request);

    ch::DestroyTransportConnection(transport, front);
    ch::DestroyTransportConnection(transport, delegate);
    ch::DeleteWrappingTransport(transport, 1);
    cm::DestroyEndpointAddress(address);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return tavo::fuzz::RunInWorld<OnlineTicketExchangeWorld>(data, size);
}
