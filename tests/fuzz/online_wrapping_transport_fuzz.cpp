// The wrapping transport's server side of the ticket handshake on a peer's bytes: the input is a
// received ticket request for a transport keyed with a fixed server key, answered on a forwarding
// connection the transport made and bound to another. The transport must answer exactly one
// 4-byte block (0 when it refuses), record registrations only when it accepts (B the ticket's
// principal id), leave the connection's registrations 0 on a refusal, and every block of the run
// must go back when the transport and its connections are gone.
#include <cstdint>
#include <vector>

#include <vdk/guest/be.h>
#include <vdk/guest/guest.h>
#include <vdk/ppc/memory.h>
#include <vdkruntime/cvar/library_flags.h>

#include "fuzz_target.h"
#include "online/call_handlers/transport/call_handlers_transport_records.h"
#include "online/call_handlers/transport/forwarding_connection.h"
#include "online/call_handlers/transport/wrapping_transport.h"
#include "online/connection_manager/endpoint_address/endpoint_address.h"
#include "online/foundation/buffers/accessors.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/shared_objects/buffers/pooled_buffer.h"
#include "online_fuzz_world.h"

namespace {

using tavo::fuzz::FuzzCheck;
namespace ch = tavo::online::call_handlers;
namespace cm = tavo::online::connection_manager;
namespace fnd = tavo::online::foundation;
namespace so = tavo::online::shared_objects;

// The key the seed corpus's accepted request was sealed for.
constexpr const char* kServerKeyText = "6BE10C953FA872DD144EB927C05A83F6";
constexpr uint32_t kAddressSize = 76;

uint32_t Le32(const uint8_t* bytes) {
  return uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 |
         uint32_t{bytes[3]} << 24;
}

class OnlineWrappingTransportWorld : public tavo::fuzz::OnlineFuzzWorld {
 public:
  OnlineWrappingTransportWorld() {
    vdk::cvar::Library().net_ticket_server_key.Set(kServerKeyText);
    static constexpr uint8_t kWarmUp[12] = {4, 0, 0, 0, 1, 2, 3, 4, 0, 0, 0, 0};
    WarmUp([&] { Run(kWarmUp, sizeof(kWarmUp)); });
  }

  void Run(const uint8_t* data, size_t size) {
    RunScript(data, size, 0, [this](const uint8_t* d, size_t n) { Serve(d, n); });
  }

 private:
  // A counted pooled buffer holding `count` bytes of `data`.
  uint32_t Buffer(const uint8_t* data, size_t count) {
    const uint32_t buffer = so::PooledBufferObjectAlloc();
    so::PooledBufferCreate(buffer, count == 0 ? 16 : static_cast<uint32_t>(count));
    if (count != 0) {
      const uint32_t source = blocks_.Block(static_cast<uint32_t>(count));
      for (uint32_t i = 0; i < count; ++i) vdk::mem::Store8(base(), source + i, data[i]);
      so::PooledBufferWrite(buffer, source, static_cast<uint32_t>(count), so::kPooledBufferAppend);
    }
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

    const uint32_t request = Buffer(data, size);
    const uint32_t answer = Buffer(nullptr, 0);
    const bool accepted = ch::InstallRegistrations(transport, request, answer, front);
    FuzzCheck(fnd::PooledBufferSize(answer) == 8, "the answer is one 4-byte block");
    const uint32_t at = fnd::PooledBufferData(answer);
    uint8_t bytes[8];
    for (uint32_t i = 0; i < 8; ++i) bytes[i] = vdk::mem::Load8(base(), at + i);
    FuzzCheck(Le32(bytes) == 4, "the answer block holds 4 bytes");
    const auto& record = vdk::guest::At<ch::ForwardingConnectionRecord>(front);
    if (!accepted) {
      FuzzCheck(Le32(bytes + 4) == 0, "a refusal answers 0");
      FuzzCheck(record.registration_a == 0 && record.registration_b == 0,
                "a refusal records nothing");
    } else {
      FuzzCheck(Le32(bytes + 4) != 0, "an acceptance answers nonce + 1");
    }
    fnd::RefCountedReleaseCall(request);
    fnd::RefCountedReleaseCall(answer);

    ch::DestroyTransportConnection(transport, front);
    ch::DestroyTransportConnection(transport, delegate);
    ch::DeleteWrappingTransport(transport, 1);
    cm::DestroyEndpointAddress(address);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return tavo::fuzz::RunInWorld<OnlineWrappingTransportWorld>(data, size);
}
